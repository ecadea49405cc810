/*
 * Measures, copies, checks and repairs element files block by block, a block shorter than
 * requested marking the end. Some functions read through a TFileVar into a buffer of their own;
 * others use integer handles and the shared ElementBuffer. GetFileBox, GetFileBox3D and
 * CopyElementFileRaw bracket that work with AllocRecordBuffer(1, 1) and (1, 0), while
 * ComputeFileBox3D, ComputeFileBox3DScan and GetFileBoxInBuffer leave this to their caller. The 3D
 * extents of files and arrays share the rule in Widen3D, and the flat boxes of GetFileBox and
 * ArrayBox are those results without Z. Repair works record by record and rewrites only blocks
 * that changed.
 */
#include "drawing/element_utils.h"


#include <algorithm>
#include <climits>
#include <cstdio>
#include <cmath>
#include <numbers>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/element_ops.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "platform/files.h"
#include "ui/info_panel.h"

namespace zarn {

namespace {

// The largest count that fits the 16-bit block lengths used by the byte copy.
constexpr uint16_t kByteBlock = 65535;

// Packed record fields must not bind to references (std::min would take
// them by reference), so boxes compare by value.
float Lower(float a, float b) { return b < a ? b : a; }
// Callers pass the box value first: a NaN as second argument compares false in both helpers, so a
// damaged coordinate leaves the box as it was.
float Higher(float a, float b) { return a < b ? b : a; }
constexpr int16_t kNotClosedText = 672;
constexpr uint8_t kFrameOptionBit = 0x40;

void Widen2D(TBoxRec& box, float x, float y) {
  box.Min.X = Lower(box.Min.X, x);
  box.Min.Y = Lower(box.Min.Y, y);
  box.Max.X = Higher(box.Max.X, x);
  box.Max.Y = Higher(box.Max.Y, y);
}

// The scan rule of the 3D extents for one record.
void Widen3D(TBox3DRec& box, const TElementRec& r) {
  // Z widens the box for op 12 only. On ops 10 and 11 it may be a marker such as -10000, which
  // would ruin the depth range.
  switch (r.Op) {
    case kOpDraw3D:
      box.Min.Z = Lower(box.Min.Z, r.Z);
      box.Max.Z = Higher(box.Max.Z, r.Z);
      [[fallthrough]];
    case kOpDraw:
    case kOpMove:
    case kOpSplineGuide:
    case kOpSplineThrough:
      box.Min.X = Lower(box.Min.X, r.X);
      box.Min.Y = Lower(box.Min.Y, r.Y);
      box.Max.X = Higher(box.Max.X, r.X);
      box.Max.Y = Higher(box.Max.Y, r.Y);
      break;
    case kOpToolFeed:  // the plunge depth of a toolpath block
      // Raises Max.Z only; Min.Z is left to the op-12 points.
      box.Max.Z = Higher(box.Max.Z, r.Y);
      break;
    default:
      break;
  }
}

// Scans an open handle from its position to its end.
void ScanHandle3D(int16_t handle, TBox3DRec& box) {
  // A file whose length is an exact multiple of the block needs one more read, which returns 0
  // records and ends the loop.
  uint16_t n = 0;
  do {
    ReadElementRecords(handle, kElementBlock, n);
    if (ElementBuffer == nullptr) return;
    for (uint16_t i = 0; i < n; ++i) Widen3D(box, ElementBuffer[i]);
  } while (n == kElementBlock);
}

TBoxRec FlatBox(const TBox3DRec& b) {
  return TBoxRec{ElementToPointRec(b.Min), ElementToPointRec(b.Max)};
}

int32_t ArrayRecords(const TElementArray& a) {
  if (!a.Records || a.Count <= 0) return 0;
  // A count of 10 with a capacity of 8 gives 8, so loops over the array stay inside its storage.
  return std::min(a.Count, a.Capacity);
}

// --- Value repair ----------------------------------------------------------------

bool IsBadValue(float v) { return !std::isfinite(v) || std::fabs(v) > kElementValueLimit; }

// A bad value becomes the fallback and counts one repair.
int32_t RepairValue(float& v, float fallback = 0.0f) {
  // Exactly 100000 in either sign is still good; NaN and infinities are bad.
  if (!IsBadValue(v)) return 0;
  v = fallback;
  return 1;
}

// A value that must lie in lo..hi; anything else (NaN too) becomes 0.
int32_t RepairRange(float& v, float lo, float hi) {
  // Written as a test for being inside, because NaN fails it and so falls through to the reset.
  // The ranges passed in this unit all contain 0, so a second pass finds nothing more to repair.
  if (v >= lo && v <= hi) return 0;
  v = 0.0f;
  return 1;
}

// An angle beyond +-turn loses its whole turns; one that is not finite
// cannot be reduced and becomes 0.
int32_t RepairAngle(float& v, long double turn) {
  if (!std::isfinite(v)) {
    v = 0.0f;
    return 1;
  }
  if (std::fabs((long double)v) <= turn) return 0;
  // fmod is v - trunc(v / turn) * turn without the rounding of the product.
  float reduced = float(std::fmod((long double)v, turn));
  // Rounding to float may land on the turn itself: the same angle as 0.
  if (std::fabs((long double)reduced) > turn) reduced = 0.0f;
  // The sign is kept: with a turn of 360, 800 becomes 80 and -400 becomes -40.
  v = reduced;
  return 1;
}

}  // namespace

// --- Points ----------------------------------------------------------------------

bool SameVertex(const TElementRec& a, const TElementRec& b) { return SameXY(a.X, a.Y, b.X, b.Y); }

// --- Extents ----------------------------------------------------------------------

void ScanFileBox(const std::string& name, TBoxRec& box) {
  // Reset before opening, so an unreadable file or one without points gives the box as ResetBox
  // leaves it.
  ResetBox(box);
  TFileVar f;
  Assign(f, name);
  Reset(f, kElementRecSize, 0);
  if (!f.IsOpen()) return;
  std::vector<TElementRec> buffer(kElementBlock);
  uint16_t n = 0;
  do {
    BlockRead(f, buffer.data(), kElementBlock, n);
    for (uint16_t i = 0; i < n; ++i) {
      const TElementRec& r = buffer[i];
      // Takes op kOpMove3D but no spline points, the reverse of Widen3D, so the two scans can give
      // different XY extents for the same file.
      if (IsPositionOp(r.Op) || r.Op == kOpMove3D) Widen2D(box, r.X, r.Y);
    }
  } while (n == kElementBlock);
  Close(f);
}

void ComputeFileBox3D(const std::string& name, bool force, TBox3DRec& box) {
  ResetBox3D(box);
  int16_t h = 0;
  OpenElementFile(name, 1, h, 0);
  if (h == 0) return;
  uint16_t n = 0;
  // Two records are enough to tell whether the file starts with an extents pair.
  ReadElementRecords(h, 2, n);
  if (n == 0 || ElementBuffer == nullptr) {
    // An empty file gives an all-zero box, unlike a file that cannot be opened, which leaves the
    // box as ResetBox3D set it. A missing ElementBuffer ends here too.
    box = TBox3DRec{};
    CloseFile(h);
    return;
  }
  const bool pair = n == 2 && HasHeaderPair(ElementBuffer, 2);
  // The stored pair is believed without looking at the points; force is for callers that need the
  // extents measured.
  if (pair && !force) {
    box.Min = ElementBuffer[0];
    box.Max = ElementBuffer[1];
    CloseFile(h);
    return;
  }
  // The read above moved the position. Without a pair those two records are ordinary data and must
  // be scanned as well, so the scan goes back to 0.
  SeekElementFile(h, pair ? 2 : 0);
  ScanHandle3D(h, box);
  CloseFile(h);
}

// Measures from the first record and never takes the stored pair as the answer; Widen3D ignores
// ops 1 and 5, so a pair at the start does no harm.
void ComputeFileBox3DScan(const std::string& name, TBox3DRec& box) {
  ResetBox3D(box);
  int16_t h = 0;
  OpenElementFile(name, 1, h, 0);
  if (h == 0) return;
  ScanHandle3D(h, box);
  CloseFile(h);
}

void GetFileBoxInBuffer(const std::string& name, bool force, TBoxRec& box) {
  TBox3DRec b;
  ComputeFileBox3D(name, force, b);
  box = FlatBox(b);
}

void GetFileBox(const std::string& name, bool force, TBoxRec& box) {
  // The shared buffer has to be in place before the scan reads into it, and the second call pairs
  // with this one.
  AllocRecordBuffer(1, 1);
  GetFileBoxInBuffer(name, force, box);
  AllocRecordBuffer(1, 0);
}

void GetFileBox3D(const std::string& name, bool force, TBox3DRec& box) {
  AllocRecordBuffer(1, 1);
  ComputeFileBox3D(name, force, box);
  AllocRecordBuffer(1, 0);
}

void ArrayBox3D(const TElementArray& a, TBox3DRec& box) {
  // An array without records returns the box in this reset state.
  ResetBox3D(box);
  const int32_t n = ArrayRecords(a);
  for (int32_t i = 0; i < n; ++i) Widen3D(box, a.Records[size_t(i)]);
}

void ArrayBox(const TElementArray& a, TBoxRec& box) {
  TBox3DRec b;
  ArrayBox3D(a, b);
  box = FlatBox(b);
}

void UnionBox(const TBoxRec& a, const TBoxRec& b, TBoxRec& out) {
  const TBoxRec ca = a, cb = b;  // out may be a or b
  // Only Min.Op is carried over, from the first box; Max.Op of the result keeps what it held
  // before.
  out.Min.Op = ca.Min.Op;
  out.Min.X = Lower(ca.Min.X, cb.Min.X);
  out.Min.Y = Lower(ca.Min.Y, cb.Min.Y);
  out.Max.X = Higher(ca.Max.X, cb.Max.X);
  out.Max.Y = Higher(ca.Max.Y, cb.Max.Y);
}

void UnionBox3D(const TBox3DRec& a, const TBox3DRec& b, TBox3DRec& out) {
  const TBox3DRec ca = a, cb = b;
  out.Min.Op = ca.Min.Op;
  out.Min.X = Lower(ca.Min.X, cb.Min.X);
  out.Min.Y = Lower(ca.Min.Y, cb.Min.Y);
  out.Min.Z = Lower(ca.Min.Z, cb.Min.Z);
  out.Max.X = Higher(ca.Max.X, cb.Max.X);
  out.Max.Y = Higher(ca.Max.Y, cb.Max.Y);
  out.Max.Z = Higher(ca.Max.Z, cb.Max.Z);
}

// --- Copies -----------------------------------------------------------------------

bool CopyFileBytes(const std::string& source, const std::string& target, bool append) {
  // Creating the target anew would empty a source that is the same file.
  if (!append && platform::SameFileOnDisk(source, target)) return true;
  TFileVar in;
  Assign(in, source);
  Reset(in, 1, 0);
  if (!in.IsOpen()) return false;
  // Only what the source held at the start is copied, so appending a file
  // to itself ends.
  int64_t left = FileSize(in);
  TFileVar out;
  Assign(out, target);
  int64_t before = 0;
  if (append) {
    Reset(out, 1, 2);
    if (out.IsOpen()) {
      // The old length is both the place where appending starts and the point to return to if the
      // copy fails.
      before = FileSize64(out);
      Seek64(out, before);
    }
  } else {
    Rewrite(out, 1);
  }
  if (!out.IsOpen()) {
    Close(in);
    return false;
  }
  std::vector<uint8_t> block(kByteBlock);
  bool whole = true;
  for (;;) {
    // With 70000 bytes left this asks for 65535 and then 4465. After exactly 65535 it asks for 0,
    // and the empty round ends the loop without counting as a failure.
    const uint16_t want = uint16_t(std::clamp<int64_t>(left, 0, kByteBlock));
    uint16_t got = 0, written = 0;
    if (want > 0) BlockRead(in, block.data(), want, got);
    if (got > 0) BlockWrite(out, block.data(), got, written);
    left -= got;
    // Either a short read or a short write makes the copy incomplete.
    if (written < got || got < want) whole = false;
    if (got < kByteBlock || written < got) break;
  }
  // A failed append is cut back to the old length, so the target keeps its former content. A
  // failed plain copy leaves the part written so far.
  if (!whole && append) {
    Seek64(out, before);
    Truncate(out);
  }
  Close(out);
  Close(in);
  return whole;
}

bool CopyElementFileRaw(const std::string& source, const std::string& target) {
  if (platform::SameFileOnDisk(source, target)) return true;
  bool whole = false;
  AllocRecordBuffer(1, 1);
  int16_t in = 0;
  OpenElementFile(source, 1, in, 0);
  if (in != 0) {
    int16_t out = 0;
    OpenElementFile(target, 2, out, 0);
    if (out != 0) {
      uint16_t n = 0, written = 0;
      do {
        ReadElementRecords(in, kElementBlock, n);
        // Cleared each round, so that a final empty read leaves written equal to n and counts as a
        // complete copy.
        written = 0;
        if (n > 0) WriteElementRecords(out, n, written);
      } while (n == kElementBlock && written == n);
      // Stays false when either file could not be opened or the last write fell short.
      whole = written == n;
      CloseFile(out);
    }
    CloseFile(in);
  }
  AllocRecordBuffer(1, 0);
  return whole;
}

// Copies the records first..last, both included, to the current position of the target. A nonzero
// op replaces that of the first record, so a piece cut from the middle of a contour can begin with
// a move, op 11. Nothing reports a copy that ended early.
void CopyRecordRange(TFileVar& source, TFileVar& target, int32_t first, uint8_t op, int32_t last) {
  if (first < 0) first = 0;
  if (last < first) return;
  Seek(source, first);
  std::vector<TElementRec> buffer(kElementBlock);
  // 64 bits because the range 0..INT32_MAX holds one record more than an int32_t can count.
  int64_t left = int64_t(last) - first + 1;
  bool firstBlock = true;
  while (left > 0) {
    const uint16_t want = uint16_t(std::min<int64_t>(left, kElementBlock));
    uint16_t got = 0, written = 0;
    BlockRead(source, buffer.data(), want, got);
    if (got == 0) break;
    // Only the first record of the range is changed, not the first of each later block.
    if (firstBlock && op != 0) buffer[0].Op = op;
    firstBlock = false;
    BlockWrite(target, buffer.data(), got, written);
    left -= got;
    if (got < want || written < got) break;
  }
}

// --- Checks and names ---------------------------------------------------------------

bool CheckFileClosed(const std::string& name, bool tell) {
  bool closed = false;
  TFileVar f;
  Assign(f, name);
  Reset(f, kElementRecSize, 0);
  if (f.IsOpen()) {
    const int32_t n = FileSize(f);
    // One record would trivially match itself, so at least two are required.
    if (n >= 2) {
      TElementRec firstRec{}, lastRec{};
      uint16_t got1 = 0, got2 = 0;
      BlockRead(f, &firstRec, 1, got1);
      Seek(f, n - 1);
      BlockRead(f, &lastRec, 1, got2);
      // Compares the first and last records of the file in XY whatever their ops are; it does not
      // look for contours as ContourIsClosed does.
      closed = got1 == 1 && got2 == 1 && SameVertex(firstRec, lastRec);
    }
    Close(f);
  }
  // An unreadable or too short file counts as not closed and brings the same message.
  if (!closed && tell) ShowError(kNotClosedText);
  return closed;
}

void FrameFileName(std::string& name) {
  name.clear();
  if ((BackgroundFlags & kFrameOptionBit) == 0) return;
  if (!FileExistsQuiet(kFrameFile)) return;
  // Whole records are counted by integer division: 51 bytes make 3 and leave the name empty, 52
  // bytes make 4 and are accepted.
  if (GetFileSizeQuiet(kFrameFile) / int32_t(kElementRecSize) > 3) name = kFrameFile;
}

// --- Repair -------------------------------------------------------------------------

int32_t RepairElementRec(TElementRec& r) {
  // Packed fields cannot be bound to references: work on copies.
  float x = r.X, y = r.Y, z = r.Z;
  // Counts values, not records: a point with bad X and Y adds 2.
  int32_t n = 0;
  constexpr long double kTurn = 2.0L * std::numbers::pi_v<long double>;
  switch (r.Op) {
    case kOpBoxMin:
    case kOpHeader7:
      n += RepairValue(x) + RepairValue(y);
      r.X = x;
      r.Y = y;
      // Z holds a count or a layer number as an integer.
      if (ElementRecRawZ(r) < 0) {
        // The integer is checked by its sign alone; as a float it would say nothing about the
        // count.
        SetElementRecRawZ(r, 0);
        ++n;
      }
      return n;
    case kOpBoxMax:
    case kOpDraw:
    case kOpMove:
    case kOpDraw3D:
    case kOpBezierControl1:
    case kOpBezierControl2:
    case kOpBezierEnd:
    case kOpSplineGuide:
    case kOpSplineThrough:
    case kOpBSplineControl:
    case kOpBSplineEnd:
    case kOpMove3D:
    case kOpToolpathPoint:
    case kOpToolRadii:
    case kOpToolEmpty:
    case kOpMachiningKind:
    case kOpToolFeed:
    case kOpToolExtra:
      n += RepairValue(x) + RepairValue(y) + RepairValue(z);
      break;
    // Returns without testing Z, since the float limit has no meaning for colour bits.
    case kOpToolColour:  // Z is an RGB colour
      n += RepairValue(x) + RepairValue(y);
      r.X = x;
      r.Y = y;
      return n;
    case kOpHeader6:  // X is a factor
      // The factor falls back to 1, which changes nothing when multiplied, where 0 would wipe out
      // the values.
      n += RepairValue(x, 1.0f) + RepairValue(y) + RepairValue(z);
      break;
    case kOpArc:
      // Y and Z are the start angle and sweep in radians, so they lose whole turns instead of
      // being zeroed for their size.
      n += RepairValue(x) + RepairAngle(y, kTurn) + RepairAngle(z, kTurn);
      break;
    case kOpLayer:
      // -1 is accepted as well as 0 to 50, and a value such as 75 becomes 0. Y and Z are not
      // looked at.
      n += RepairRange(x, -1.0f, 50.0f);
      r.X = x;
      return n;
    case kOpNcRetract:  // X an angle in degrees
      n += RepairAngle(x, 360.0L) + RepairValue(y) + RepairValue(z);
      break;
    case kOpNcParameter:
      n += RepairRange(x, 0.0f, 3.0f) + RepairRange(y, 0.0f, 100.0f) + RepairValue(z);
      break;
    case kOpToolSpindle:
      n += RepairRange(x, 0.0f, 100000.0f);
      // Y has a wider limit of its own here: 500000 stays, although RepairValue would reject it.
      if (!std::isfinite(y) || std::fabs(y) > 999999.0f) {
        y = 0.0f;
        ++n;
      }
      n += RepairRange(z, 0.0f, 9999.0f);
      break;
    default:  // headers, text, section marks, pauses: nothing to check
      // Tool names lie in the bytes of X, Y and Z, so testing those as numbers could damage the
      // text.
      return 0;
  }
  r.X = x;
  r.Y = y;
  r.Z = z;
  return n;
}

void RepairElementFile(const std::string& name, int32_t& count) {
  count = 0;
  TFileVar f;
  Assign(f, name);
  Reset(f, kElementRecSize, 2);
  if (!f.IsOpen()) return;
  std::vector<TElementRec> buffer(kElementBlock);
  // Index of the first record of the current block, needed to find the way back when it must be
  // rewritten.
  int32_t position = 0;
  for (;;) {
    uint16_t n = 0;
    BlockRead(f, buffer.data(), kElementBlock, n);
    int32_t repaired = 0;
    for (uint16_t i = 0; i < n; ++i) repaired += RepairElementRec(buffer[i]);
    if (repaired > 0) {
      uint16_t written = 0;
      // Reading moved the file past the block. Writing the same n records brings it to that place
      // again, so the next read continues correctly.
      Seek(f, position);
      BlockWrite(f, buffer.data(), n, written);
      count += repaired;
      if (written < n) break;
    }
    position += n;
    if (n < kElementBlock) break;
    // Asked only between full blocks, so no block is left half repaired. Blocks already written
    // stay repaired, although the count becomes -1.
    if (CheckEscAbort()) {
      count = -1;
      break;
    }
  }
  Close(f);
}

void RepairAllLayers(int32_t& count) {
  count = 0;
  // The loop includes the last layer, so the limit is the table size minus one.
  const int16_t last = std::min<int16_t>(HighestLayer, kLayerTableSize - 1);
  for (int16_t layer = 0; layer <= last; ++layer) {
    std::string name;
    LayerFileName(layer, name);
    int32_t n = 0;
    RepairElementFile(name, n);
    // On an abort the count keeps the total of the layers finished before; neither the -1 nor the
    // repairs in the interrupted layer reach the caller.
    if (n < 0) return;
    count += n;
  }
}

void DistanceText(const TProfilePointRec& a, const TProfilePointRec& b, std::string& text) {
  const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
  // Direction from a to b in degrees, from -180 to 180. From (0, 0) to (3, 4) the text is
  // "dx=3.0000 dy=4.0000 R=5.0000 Wi=53.1301"; two equal points give an angle of 0.
  const double angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "dx=%.4f dy=%.4f R=%.4f Wi=%.4f", dx, dy,
                std::sqrt(dx * dx + dy * dy), angle);
  text = buffer;
}

}  // namespace zarn
