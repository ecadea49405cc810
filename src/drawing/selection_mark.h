// The selection's user mark on disk. The selection file is written directly
// in many places (a job, an import, a rendered copy use it as scratch), so a
// start after a kill cannot tell from the file alone whether it holds the
// user's contours. The mark beside it says so: the selection file's size and
// digest as the routine that moved the user's records into it left it, and
// the layer it belongs to. Only a selection whose bytes still match are the
// user's; anything else is scratch.
//
// The mark also carries the step under way, so that an end at any instant
// leaves the work as before the step or as after it:
//  - a cut (records appended to the selection, then cut out of their file,
//    which is replaced whole): the source's size before and after says
//    which side of the cut the end came; before it, the appended records go;
//  - a give-back (the selection appended to a file): the file's size before
//    the append, to which the start cuts it back before giving back again;
//  - a replacement (a result built from the selection appended to a file in
//    its place, then the selection dropped): also the stamp of the result's
//    bytes. The file holding all of them behind its recorded size says the
//    selection lives on in them; anything shorter is cut off, and the
//    selection goes back as before the command.
// A change of the selection file that no step records (a general routine
// handed the selection rewrites it in place, or renames its result over
// it) finds the user's bytes kept whole beside it first, the mark naming
// the copy; the next marking drops the copy, and a start (or a close) that
// finds the selection changed and never marked puts the copy back: the
// selection as before the command.
// The mark is written beside and renamed, never torn.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/record_names.h"  // kSelectionMarkFileName, kSelectionKeptFileName

namespace zarn {

// The leading bytes of a file: their count and a 64-bit digest (FNV-1a).
struct TBytesStamp {
  int64_t Size = 0;
  uint64_t Digest = 0;
  bool operator==(const TBytesStamp&) const = default;
};

struct TSelectionMark {
  TBytesStamp Selection;  // the user's records, from the file's start
  int16_t Layer = 0;      // the layer they belong to
  // A cut under way: the source file, its byte size before and after the
  // cut, and the selection before the append (Prior: its mark then, Size 0
  // when the selection held nothing of the user's).
  std::string CutSource;
  int64_t CutBefore = -1, CutAfter = -1;
  TBytesStamp Prior;
  // A give-back under way: the target and its byte size before the append.
  std::string AppendTarget;
  int64_t AppendFrom = -1;
  // The append is a replacement: the stamp of the result it appends (Size 0
  // for a give-back).
  TBytesStamp Replacement;
  // A rewrite of the selection under way: its new bytes, also the user's.
  TBytesStamp Rewritten;
  // The bytes `Selection` stamps stand whole in the kept copy.
  bool Kept = false;
};

std::string SelectionMarkPath();

// The stamp of the first `size` bytes of the file (the whole file with -1);
// false when the file is missing or shorter. Leading bytes stamped once
// (or as a mark was written) are not read again while their file stands
// unchanged: a command digests the selection at most once.
bool StampLeadingBytes(const std::string& name, int64_t size, TBytesStamp& stamp);
// The stamp of the `size` bytes from `from` on; false when the file is
// missing or ends before them.
bool StampBytesAt(const std::string& name, int64_t from, int64_t size, TBytesStamp& stamp);
// The stamp of bytes in memory, as StampLeadingBytes has them in a file.
TBytesStamp StampOfBytes(const void* bytes, size_t size);
// Whether the bytes of `file` from `from` to its end are the leading bytes
// of `other` (false where `file` holds nothing from there on).
bool TailBeginsFile(const std::string& file, int64_t from, const std::string& other);
// A routine that has just written the named file whole and holds the stamp
// of its bytes (stamped as it wrote them) hands it on, so that the next
// stamp of the file is not read back; a stamp of another length than the
// file's is not taken. Any later change of the file drops it as usual.
void KnowStampOfWrittenFile(const std::string& name, const TBytesStamp& stamp);
// Before the file layer changes the named file: what is known of its bytes
// and of the mark it may hold goes.
void ForgetWhatIsKnownOf(const std::string& name);
// The reads of a file's bytes the stamps have made so far (the benchmark and
// the tests count them per command).
uint64_t FileDigestsMade();

// The mark as it stands on disk; false when there is none or it cannot be
// read (a hostile or foreign file reads as none). A step naming a file a
// record may not name (SafeRecordedName) is dropped; the selection's stamp
// and layer stay. Read once while the file stands unchanged.
bool ReadSelectionMark(TSelectionMark& mark);
// A mark that keeps no copy drops the one an earlier mark kept.
[[nodiscard]] bool WriteSelectionMark(const TSelectionMark& mark);
// The bytes of the mark on disk.
std::string SelectionMarkText(const TSelectionMark& mark);
void RemoveSelectionMark();

// The selection file's bytes are the user's as marked: it begins with the
// marked bytes (or the rewritten ones). Anything behind them was appended
// by no marking routine.
bool SelectionMatchesMark(const TSelectionMark& mark);
bool SelectionMarkedOnDisk();

// Before a change of the selection file from byte `at` on (-1: all of it)
// that no step records: when the file holds the user's bytes as marked and
// the change reaches into them, they are copied whole beside it and the
// mark names the copy. Changes behind the user's bytes need none (a start
// drops what stands behind them), nor does a `rename` of bytes the mark
// has noted as rewritten. Without room the change goes on as before,
// unguarded.
void KeepSelectionBeforeChange(int64_t at, bool rename);
// The kept copy put back over a selection changed since and never marked
// (true then); a selection that matches its mark drops the copy.
bool PutBackKeptSelection();

// The user's selection as its mark leaves it after an end at any instant:
// a cut the end came before taken back, a torn append cut off its target
// (a replacement that stands whole drops the selection instead), bytes
// behind the marked ones dropped. False when the selection file holds
// nothing of the user's; `layer` is the one it belongs to.
bool SettleMarkedSelection(int16_t& layer);

}  // namespace zarn
