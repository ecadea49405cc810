// Routines over whole element files that every subsystem calls: extents
// (with or without the stored op-1/op-5 pair), unions of boxes, plain
// copies, the repair of damaged values, and two small checks.
//
// These go through the checked file layer: failures set the pending error
// code and leave a session-log line. Which records widen a box:
//   ScanFileBox                         ops 10, 11, 12, 27
//   ComputeFileBox3D and its relatives  ops 10, 11, 12, 17, 18; min and max
//                                       Z take every op-12 Z (from 0), max
//                                       Z also the Y of every op 156
#pragma once

#include <cstdint>
#include <string>

#include "foundation/checked_files.h"
#include "foundation/element_records.h"
#include "foundation/ram_file.h"
#include "platform/file_primitives.h"

namespace zarn {

// --- Points ----------------------------------------------------------------------

// The XY positions lie closer than 0.001; the ops are not looked at.
bool SameVertex(const TElementRec& a, const TElementRec& b);

// --- Extents ----------------------------------------------------------------------

// The empty box widened by every op 10, 11, 12 and 27 record; a stored
// extents pair is ignored. Reads with a private 5000-record buffer.
void ScanFileBox(const std::string& name, TBoxRec& box);
// The caller holds ElementBuffer. No record: 26 zero bytes. A file that
// begins with an op-1/op-5 pair gives that pair as stored unless force is
// set; otherwise the empty 3D box widened by the scan (from record 2 past a
// header pair, else from record 0).
void ComputeFileBox3D(const std::string& name, bool force, TBox3DRec& box);
// The scan of ComputeFileBox3D from record 0 without the header test; the
// caller holds ElementBuffer.
void ComputeFileBox3DScan(const std::string& name, TBox3DRec& box);
// ComputeFileBox3D, then the first 9 bytes of each corner; the caller holds
// ElementBuffer.
void GetFileBoxInBuffer(const std::string& name, bool force, TBoxRec& box);
// The same, allocating and freeing ElementBuffer around the call: never
// call these while holding it.
void GetFileBox(const std::string& name, bool force, TBoxRec& box);
void GetFileBox3D(const std::string& name, bool force, TBox3DRec& box);
// The scan rule over an array, from the empty 3D box.
void ArrayBox3D(const TElementArray& a, TBox3DRec& box);
void ArrayBox(const TElementArray& a, TBoxRec& box);
// Each minimum the smaller, each maximum the larger of a and b (Z too in
// the 3D form); out's first op byte is a's, its second op byte is left as
// it was. out may be a or b.
void UnionBox(const TBoxRec& a, const TBoxRec& b, TBoxRec& out);
void UnionBox3D(const TBox3DRec& a, const TBox3DRec& b, TBox3DRec& out);

// --- Copies -----------------------------------------------------------------------

// Copies the bytes in blocks of 65,535, appended behind the end of the
// existing target or into a target created anew. True when every byte
// arrived; an append that comes up short cuts the target back to its old
// length.
[[nodiscard]] bool CopyFileBytes(const std::string& source, const std::string& target,
                                 bool append);
// Creates target anew and copies the records unchanged in blocks of 5000
// through ElementBuffer, which it allocates and frees. True when every
// record arrived (a copy onto itself changes nothing and succeeds).
[[nodiscard]] bool CopyElementFileRaw(const std::string& source, const std::string& target);
// Records first..last of an open 13-byte source to the current position of
// an open 13-byte target, in blocks of at most 5000; with op not 0 the
// first record copied gets that op. Records past the end of the source are
// not copied.
void CopyRecordRange(TFileVar& source, TFileVar& target, int32_t first, uint8_t op, int32_t last);

// --- Checks and names ---------------------------------------------------------------

// True when the file holds at least two records and its first and last
// records are the same point. When false and tell is set, error text 672.
bool CheckFileClosed(const std::string& name, bool tell);
// "RAHMEN.TMP" when the frame option is on (bit 0x40 of BackgroundFlags),
// the file exists and holds more than 3 records; otherwise empty.
void FrameFileName(std::string& name);

// --- Repair -------------------------------------------------------------------------

// Repairs the values of one record by the rules of its op and returns how
// many values it changed. A bad value is not finite or beyond +-100000.
int32_t RepairElementRec(TElementRec& r);
// Checks every record of the file, 5000 at a time, and writes back in
// place each block in which something was repaired. count is the number of
// values repaired, or -1 when the user confirmed the Esc question between
// blocks (the blocks before stay repaired). A file that cannot be opened
// gives 0 (the checked layer reports it).
void RepairElementFile(const std::string& name, int32_t& count);
// RepairElementFile over the layer files 0..HighestLayer, summing the
// counts; stops at the first cancelled layer and returns the sum so far.
// Also known as CountLayerErrors.
void RepairAllLayers(int32_t& count);

// "dx=" dx " dy=" dy " R=" distance " Wi=" angle in degrees from the first
// point to the second, each with four decimals.
void DistanceText(const TProfilePointRec& a, const TProfilePointRec& b, std::string& text);

// The routines here that rename, copy or erase a file, for the source check
// that finds every move of the current relief.
inline constexpr platform::TFileRoutine kElementFileRoutines[] = {
    {"", "CopyFileBytes", platform::TFileDeed::Copy, 0},
    {"", "CopyElementFileRaw", platform::TFileDeed::Copy, 0},
};

}  // namespace zarn
