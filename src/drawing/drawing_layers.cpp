/*
 * Keeps the layer and work files in the working folder and moves element records between files and
 * memory without showing any message. Single file steps run through small helpers that turn an I/O
 * failure into a ReliefState code, and callers learn the outcome from counts, empty arrays or a
 * bool. Both record conversions and the plain byte copy share one batch loop, ConvertRecords,
 * which differs only in record types, batch size and converter. Box scans load the whole file into
 * a TElementArray first, so they depend on its rule that an array is either complete or empty.
 */
#include "drawing/drawing_layers.h"


#include <algorithm>
#include <cctype>
#include <climits>
#include <new>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "platform/files.h"

namespace zarn {

std::string ReliefDrawingLayerFile = "VekArZw.TMP";

namespace {

constexpr uint32_t kByteBlock = 65535;

// Packed record fields must not bind to references (std::min would take
// them by reference), so boxes compare by value.
float Lower(float a, float b) { return b < a ? b : a; }
float Higher(float a, float b) { return a < b ? b : a; }
constexpr uint32_t kConvertBatch = 2000;

// Picks up the I/O result of an unchecked primitive: a failure becomes the
// relief state, nothing else.
bool QuietStepFailed(int16_t code) {
  // The result is fetched and cleared in one go, so one failure is counted once. Success leaves
  // ReliefState alone, so a code from an earlier step stays visible to the caller.
  const int16_t io = LastIOResult;
  LastIOResult = 0;
  if (io == 0) return false;
  ReliefState = code;
  return true;
}

// The size of an open file in its records, 0 after a failure.
int64_t QuietFileSize(TFileVar& f) {
  // Cleared first, so that a result left by an earlier call is not taken for a failure of this
  // one.
  LastIOResult = 0;
  const int64_t n = unchecked::FileSize(f);
  return QuietStepFailed(kErrPosition) ? 0 : n;
}

bool QuietSeek(TFileVar& f, int64_t record) {
  LastIOResult = 0;
  unchecked::Seek(f, record);
  return !QuietStepFailed(kErrPosition);
}

// Cuts at the current file position, so the caller must seek first. A failure shows only in
// ReliefState.
void QuietTruncate(TFileVar& f) {
  LastIOResult = 0;
  unchecked::Truncate(f);
  QuietStepFailed(kErrPosition);
}

// Opens the target of a copy: behind the end of an existing file when
// appending, else created anew. False when it could not be opened.
bool OpenCopyTarget(TFileVar& target, const std::string& name, uint32_t recordSize, bool append) {
  target.name = name;
  if (append) {
    ResetFileQuiet(target, recordSize, 2);
    if (!target.IsOpen()) return false;
    // Sizes and positions count whole records: with 13-byte records a file of 30 bytes counts 2,
    // so writing starts at byte 26 and covers the 4 torn bytes.
    return QuietSeek(target, QuietFileSize(target));
  }
  RewriteFileQuiet(target, recordSize);
  return target.IsOpen();
}

// A NaN coordinate fails the comparisons in Lower and Higher, which then return the box's own
// value, so such a point does not change the box.
void Widen(TBoxRec& box, float x, float y) {
  box.Min.X = Lower(box.Min.X, x);
  box.Min.Y = Lower(box.Min.Y, y);
  box.Max.X = Higher(box.Max.X, x);
  box.Max.Y = Higher(box.Max.Y, y);
}

// Copies records of one size into records of another size, batch by batch.
// Only the records the source held when the copy began are taken, so a
// source that is also the target cannot grow under the copy for ever.
// True when every record arrived; an append that comes up short cuts the
// target back to its old length.
template <typename In, typename Out, uint32_t kBatch, typename Convert>
bool ConvertRecords(const std::string& source, const std::string& target, bool append,
                    Convert convert) {
  // The source is opened before the target, so a missing source returns false with the target
  // neither created nor emptied.
  TFileVar in;
  in.name = source;
  ResetFileQuiet(in, sizeof(In), 0);
  if (!in.IsOpen()) return false;
  int64_t left = QuietFileSize(in);
  TFileVar out;
  if (!OpenCopyTarget(out, target, sizeof(Out), append)) {
    CloseFileQuiet(in);
    return false;
  }
  const int64_t before = append ? QuietFileSize(out) : 0;
  std::vector<In> batch(kBatch);
  std::vector<Out> converted(kBatch);
  bool whole = true;
  for (;;) {
    // With 4500 records and a batch of 2000 the passes want 2000, 2000 and 500, and the short
    // third pass ends the loop. With exactly 4000 a third pass wants 0, reads nothing and ends it
    // with the copy still whole.
    const uint32_t want = uint32_t(std::min<int64_t>(kBatch, std::max<int64_t>(left, 0)));
    uint32_t got = 0;
    if (want > 0) BlockReadQuiet(in, batch.data(), want, got);
    for (uint32_t i = 0; i < got; ++i) converted[i] = convert(batch[i]);
    uint32_t written = 0;
    if (got > 0) BlockWriteQuiet(out, converted.data(), got, written);
    left -= got;
    // Fewer written than read means the target failed; fewer read than wanted means the source
    // did. Either one spoils the whole copy.
    if (written < got || got < want) whole = false;
    if (got < kBatch || written < got) break;
  }
  // The cut depends on the seek having worked, since truncating at any other position would leave
  // the wrong length. A target created anew is not cut: after a failure it keeps the records that
  // arrived.
  if (!whole && append && QuietSeek(out, before)) QuietTruncate(out);
  CloseFileQuiet(out);
  CloseFileQuiet(in);
  return whole;
}

}  // namespace

// --- Layers ---------------------------------------------------------------------

void UpdateReliefDrawingLayerFile() { LayerFileName(ReliefDrawingLayer, ReliefDrawingLayerFile); }

std::string LayerFileNameBare(int32_t n) {
  if (n > HighestLayer) n = HighestLayer;
  if (n < 0) n = 0;
  return "Layer" + std::to_string(n) + ".TMP";
}

std::string ToolpathLayerFileNameBare(int32_t n) {
  return "WLayer" + std::to_string(n).substr(0, 2) + ".TMP";
}

std::string ScratchFileName(int32_t n) { return "VekAR" + std::to_string(n) + ".TMP"; }

void EnsureWorkFiles() {
  static constexpr const char* kStartFiles[] = {
      kSelectionFile, kReadoutScratchFile, "RELAR0.TMR", kPropertiesFile,
      kFrameFile,     kTextLineFile,       "ZS07.TMP",   kIntermediateFile,
  };
  for (const char* name : kStartFiles) EnsureFileExists(WorkFolder + name);
  // The smaller of the two limits holds, so a HighestLayer beyond the layer table creates no files
  // past its last slot.
  const int16_t last = std::min<int16_t>(HighestLayer, kLayerTableSize - 1);
  for (int16_t n = 0; n <= last; ++n) {
    std::string layer;
    LayerFileName(n, layer);
    EnsureFileExists(layer);
  }
}

// --- Boxes and records ----------------------------------------------------------

void ResetBox(TBoxRec& box) {
  // The box starts inside out, so the first point sets both corners: after (3, 4) the minimum and
  // the maximum are both (3, 4). A minimum still above the maximum means that no point was met.
  box.Min = {kOpBoxMin, kEmptyBoxLow, kEmptyBoxLow};
  box.Max = {kOpBoxMax, kEmptyBoxHigh, kEmptyBoxHigh};
}

void ResetBox3D(TBox3DRec& box) {
  box.Min = {kOpBoxMin, kEmptyBoxLow, kEmptyBoxLow, 0.0f};
  box.Max = {kOpBoxMax, kEmptyBoxHigh, kEmptyBoxHigh, 0.0f};
}

void ZeroElementRec(TElementRec& r) { r = TElementRec{0, 0.0f, 0.0f, 0.0f}; }

void GrowBox(TBoxRec& box, float margin) {
  box.Min.X -= margin;
  box.Min.Y -= margin;
  box.Max.X += margin;
  box.Max.Y += margin;
}

void UnionBoxQuiet(const TBoxRec& a, const TBoxRec& b, TBoxRec& out) {
  const TBoxRec ca = a, cb = b;  // out may be a or b
  out.Min.Op = ca.Min.Op;
  out.Min.X = Lower(ca.Min.X, cb.Min.X);
  out.Min.Y = Lower(ca.Min.Y, cb.Min.Y);
  out.Max.X = Higher(ca.Max.X, cb.Max.X);
  out.Max.Y = Higher(ca.Max.Y, cb.Max.Y);
}

// --- Element arrays ---------------------------------------------------------------

void AllocElementArrayQuiet(TElementArray& a) {
  // The old records go before the new block is requested, so their contents never carry over. The
  // caller sets Count beforehand; a negative Count becomes 0.
  a.Records.reset();
  a.Capacity = 0;
  if (a.Count <= 0) {
    a.Count = 0;
    return;
  }
  // The trailing parentheses zero the new records, and nothrow makes a lack of memory a null
  // pointer, which callers see as Count 0.
  a.Records.reset(new (std::nothrow) TElementRec[size_t(a.Count)]());
  if (!a.Records) {
    a.Count = 0;
    return;
  }
  a.Capacity = a.Count;
}

void FreeElementArrayQuiet(TElementArray& a) {
  a.Records.reset();
  a.Count = 0;
  a.Capacity = 0;
}

void LoadElementArrayQuiet(const std::string& name, TElementArray& a) {
  // Emptied before the open, so every early way out leaves an empty array and not the records of a
  // previous file.
  FreeElementArrayQuiet(a);
  TFileVar f;
  f.name = name;
  ResetFileQuiet(f, kElementRecSize, 0);
  if (!f.IsOpen()) return;
  const int64_t size = QuietFileSize(f);
  // Count is a 32-bit number, so a file with more records than it can hold is left unloaded.
  if (size > 0 && size <= INT32_MAX) {
    a.Count = int32_t(size);
    AllocElementArrayQuiet(a);
    // Count is tested again because a failed allocation has just set it to 0.
    if (a.Count > 0) {
      uint32_t got = 0;
      BlockReadQuiet(f, a.Records.get(), uint32_t(a.Count), got);
      if (got < uint32_t(a.Count)) FreeElementArrayQuiet(a);
    }
  }
  CloseFileQuiet(f);
}

namespace {

// Keeps a write inside the allocated block when Count was changed without a new allocation: Count
// 10 with Capacity 6 gives 6.
uint32_t StoredRecords(const TElementArray& a) {
  if (!a.Records || a.Count <= 0) return 0;
  return uint32_t(std::min(a.Count, a.Capacity));
}

}  // namespace

void SaveElementArrayQuiet(const std::string& name, const TElementArray& a, uint32_t& written) {
  written = 0;
  TFileVar f;
  f.name = name;
  // The old contents are gone from here on, even when the array is empty. Since written is 0 both
  // for an empty array and for a failed open, callers compare it with the count they expect.
  RewriteFileQuiet(f, kElementRecSize);
  if (!f.IsOpen()) return;
  const uint32_t n = StoredRecords(a);
  if (n > 0) BlockWriteQuiet(f, a.Records.get(), n, written);
  CloseFileQuiet(f);
}

bool AppendElementArrayQuiet(const std::string& name, const TElementArray& a, uint32_t& written) {
  written = 0;
  TFileVar f;
  f.name = name;
  ResetFileQuiet(f, kElementRecSize, 2);
  if (!f.IsOpen()) return false;
  // A torn record at the end is overwritten and cut away with the rest.
  const int64_t before = QuietFileSize(f);
  const uint32_t n = StoredRecords(a);
  bool whole = false;
  if (QuietSeek(f, before)) {
    if (n > 0) BlockWriteQuiet(f, a.Records.get(), n, written);
    // An empty array counts as whole: 0 records written equals 0 asked for.
    whole = written == n;
    // A short write leaves the file as it was: no part of the array.
    if (!whole) {
      written = 0;
      QuietSeek(f, before);
    }
    // One cut serves both outcomes: behind the new records after a full write, at the old end
    // after a short one.
    QuietTruncate(f);
  }
  CloseFileQuiet(f);
  return whole;
}

// --- Files ------------------------------------------------------------------------

void ScanFileBoxQuiet(const std::string& name, TBoxRec& box) {
  // A file that is missing, unreadable or without point records leaves the box in this inside-out
  // state.
  ResetBox(box);
  TElementArray a;
  LoadElementArrayQuiet(name, a);
  for (int32_t i = 0; i < a.Count; ++i) {
    const TElementRec& r = a.Records[size_t(i)];
    if (r.Op == kOpDraw || r.Op == kOpMove || r.Op == kOpDraw3D) Widen(box, r.X, r.Y);
  }
}

bool ElementsOutsideBox(const std::string& name, const TBoxRec& box) {
  TElementArray a;
  LoadElementArrayQuiet(name, a);
  for (int32_t i = 0; i < a.Count; ++i) {
    const TElementRec& r = a.Records[size_t(i)];
    if (r.Op != kOpDraw && r.Op != kOpMove && r.Op != kOpDraw3D) continue;
    // Points exactly on an edge count as inside. An empty or unreadable file never gets here and
    // gives false.
    if (r.X < box.Min.X || r.X > box.Max.X || r.Y < box.Min.Y || r.Y > box.Max.Y) return true;
  }
  return false;
}

bool CopyFileBytesQuiet(const std::string& source, const std::string& target, bool append) {
  // A file copied over itself stays as it is; creating the target anew
  // would empty the source first.
  if (!append && platform::SameFileOnDisk(source, target)) return true;
  return ConvertRecords<uint8_t, uint8_t, kByteBlock>(source, target, append,
                                                      [](uint8_t b) { return b; });
}

bool CopyPointsToElements(const std::string& source, const std::string& target, bool append) {
  if (!append && platform::SameFileOnDisk(source, target)) return true;
  return ConvertRecords<TProfilePointRec, TElementRec, kConvertBatch>(
      source, target, append,
      [](const TProfilePointRec& p) { return TElementRec{p.Op, p.X, p.Y, 0.0f}; });
}

// Z is dropped, so elements taken to points and back return with Z 0. Three elements shrink from
// 39 bytes to 27.
bool CopyElementsToPoints(const std::string& source, const std::string& target, bool append) {
  if (!append && platform::SameFileOnDisk(source, target)) return true;
  return ConvertRecords<TElementRec, TProfilePointRec, kConvertBatch>(
      source, target, append,
      [](const TElementRec& r) { return TProfilePointRec{r.Op, r.X, r.Y}; });
}

uint8_t VectorFileKind(const std::string& name) {
  std::string upper = name;
  // The cast keeps bytes above 127 from reaching toupper as negative values, which it does not
  // accept.
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  const auto has = [&](const char* part) { return upper.find(part) != std::string::npos; };
  // The text is searched for anywhere in the name, folders included, and this test comes first:
  // "A.TMP.Z2R" is kind 0, not 1.
  if (has(".LG1") || has(".TMP")) return 0;
  if (has(".Z2R") || has(".PLI")) return 1;
  return 2;
}

bool ConvertVectorFile(const std::string& source, const std::string& target, uint8_t flags) {
  const uint8_t from = VectorFileKind(source);
  const uint8_t to = VectorFileKind(target);
  if (from == 2 || to == 2) {
    ReliefState = 1;
    return false;
  }
  // The bit works in reverse: flags 0 appends and so needs an existing target, flags 1 creates the
  // target anew.
  const bool append = (flags & 0x01) == 0;
  if (from == to) return CopyFileBytesQuiet(source, target, append);
  // Only kinds 0 and 1 are left and they differ, so a source of kind 1 holds 9-byte points and the
  // other case holds 13-byte elements.
  if (from == 1) return CopyPointsToElements(source, target, append);
  return CopyElementsToPoints(source, target, append);
}

int32_t CountElementRecordsQuiet(const std::string& name) {
  TFileVar f;
  f.name = name;
  ResetFileQuiet(f, kElementRecSize, 0);
  if (!f.IsOpen()) return 0;
  const int64_t n = QuietFileSize(f);
  CloseFileQuiet(f);
  return int32_t(std::min<int64_t>(n, INT32_MAX));
}

void CreateEmptyFileQuiet(const std::string& name) {
  TFileVar f;
  f.name = name;
  RewriteFileQuiet(f, 1);
  if (f.IsOpen()) CloseFileQuiet(f);
}

bool FileExistsOrMatches(const std::string& name) {
  std::string part, extension;
  FileNamePart(name, 'N', part);
  FileNamePart(name, 'E', extension);
  // Only a part that is wholly a wildcard starts a search; a name part such as "AB*" is handed to
  // FileExistsQuiet as it stands.
  if (part == "*" || extension == ".*") {
    TSearchRec rec;
    const bool found = FindFirstQuiet(name, kAttrAnyFile, rec) == 0;
    FindCloseQuiet(rec);
    return found;
  }
  return FileExistsQuiet(name);
}

void EraseFileIfPresent(const std::string& name) {
  if (!FileExistsOrMatches(name)) return;
  TFileVar f;
  f.name = name;
  unchecked::Erase(f);
  // Clears the result without setting ReliefState, unlike the other routines here, so a caller
  // that must know whether the file went has to look for it again.
  LastIOResult = 0;
}

}  // namespace zarn
