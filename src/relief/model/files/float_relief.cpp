/*
 * Turns packed, 16-bit, LANG and float relief files into one float format, a header followed by
 * rows of 32-bit heights in mm, and creates, clears, copies and checks the current float relief in
 * the working folder. ConvertToFloatRelief picks the reader by extension. The 16-bit readers write
 * through FloatTarget, which must be opened, fed row by row and finished in that order, because
 * the height range is known only after the last row. The shared ReliefState word carries an Esc
 * stop or a refused source to the caller.
 */
#include "relief/model/files/float_relief.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "foundation/silent_files.h"
#include "relief/model/files/packed_relief.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/rlf_record.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr int16_t kStateUnknownKind = 1020;
constexpr int16_t kStateAborted = 1;
constexpr uint32_t kCopyBlock = 32768;
constexpr int32_t kLargestFloatColumns = 32767;
constexpr const char* kFloatReliefFile = "SRELAR0.TMR";

std::string FloatName() {
  std::string name;
  FloatReliefPath(name);
  return name;
}

// A short block counts as a failure, so a file that ends inside a row stops the caller's loop
// instead of handing on a half-filled row.
bool ReadQuiet(TFileVar& f, void* buffer, uint32_t bytes) {
  uint32_t got = 0;
  BlockReadQuiet(f, buffer, bytes, got);
  return got == bytes;
}
bool WriteQuiet(TFileVar& f, const void* buffer, uint32_t bytes) {
  uint32_t put = 0;
  BlockWriteQuiet(f, buffer, bytes, put);
  return put == bytes;
}
bool OpenQuiet(TFileVar& f, const std::string& name) {
  Assign(f, name);
  ResetFileQuiet(f, 1, 0);
  return f.IsOpen();
}
bool CreateQuiet(TFileVar& f, const std::string& name) {
  Assign(f, name);
  RewriteFileQuiet(f, 1);
  return f.IsOpen();
}

// Float rows of heights written behind a provisional header, the range of
// the heights tracked; the header is written again at the end.
class FloatTarget {
 public:
  bool Open(const std::string& name, const TReliefHeader& header) {
    h_ = header;
    if (!CreateQuiet(f_, name)) return false;
    TReliefHeader provisional = h_;
    // The provisional header holds the place in front of the rows with acceptable count fields;
    // rows, columns and cell sizes stay in h_ for Finish.
    provisional.HeightStep = 1.0f;
    provisional.MinHeight = 0;
    provisional.MaxHeight = 1;
    return WriteQuiet(f_, &provisional, sizeof provisional);
  }
  bool Row(const std::vector<float>& heights) {
    for (float v : heights) {
      // The argument order matters for a NaN height: the comparison is false, so low_ and high_
      // keep their old values.
      low_ = std::min(low_, v);
      high_ = std::max(high_, v);
    }
    return WriteQuiet(f_, heights.data(), uint32_t(heights.size() * 4));
  }
  // The float header: format and flag 10, step 1, Z offset 0 and the range
  // of the heights written (widened to the least span when asked).
  void Finish(bool widen) {
    float low = low_ <= high_ ? low_ : 0.0f, high = low_ <= high_ ? high_ : 1.0f;
    if (widen) WidenSpan(low, high);
    // The rows hold heights directly, so step 1 and offset 0 make a stored value its own height,
    // and the true range goes into MinZ and MaxZ.
    h_.Format = h_.Flag = kFloatReliefFlag;
    h_.MinHeight = 0;
    h_.MaxHeight = 1;
    h_.HeightStep = 1.0f;
    h_.ZOffset = 0.0f;
    h_.MinZ = low;
    h_.MaxZ = high;
    Seek64(f_, 0);
    WriteQuiet(f_, &h_, sizeof h_);
    CloseFileQuiet(f_);
  }
  TReliefHeader h_{};

 private:
  TFileVar f_;
  // Deliberately the wrong way round: low_ above high_ tells Finish that no height came in, and it
  // then uses the range 0 to 1.
  float low_ = 10000.0f, high_ = -10000.0f;
};

bool HasExtension(const std::string& name, const char* extension) {
  std::string ext;
  GetPathPart(name, 'E', ext);
  return ext == extension;
}

// Deletes the relief object files without reporting failures.
void DeleteReliefObjectsQuiet() {
  TSearchRec rec;
  // The current float relief SRELAR0.TMR also fits the pattern but stays, because its name has R
  // and a zero, not the letters RO.
  for (int32_t rc = FindFirstQuiet(WorkFolder + "*.TMR", kAttrAnyFile, rec); rc == 0;
       rc = SearchNext(rec))
    if (rec.name.find("RO") != std::string::npos) DeleteFileQuiet(WorkFolder + rec.name);
  FindCloseQuiet(rec);
}

// A 16-bit relief file as floats z + c x s; `widen` for packed sources,
// whose header carries no Z range.
void CountsToFloat(const std::string& source, const std::string& target, bool widen) {
  ReliefState = 0;
  TFileVar in;
  if (!OpenQuiet(in, source)) return;
  TReliefHeader h{};
  if (!ReadQuiet(in, &h, sizeof h)) {
    CloseFileQuiet(in);
    return;
  }
  // Checked before the step, the offset and the dimensions are taken from it, since they set the
  // row length of every read below.
  CheckReliefHeaderQuiet(h);
  const double step = h.HeightStep, z = h.ZOffset;
  FloatTarget out;
  if (!out.Open(target, h)) {
    CloseFileQuiet(in);
    return;
  }
  const uint32_t columns = h.Columns;
  std::vector<int16_t> counts(columns);
  std::vector<float> heights(columns);
  ReliefProgressStart(h.Rows);
  for (uint32_t r = 0; r < h.Rows; ++r) {
    if (!ReadQuiet(in, counts.data(), columns * 2)) break;
    // With offset -1 and step 0.01 a count of 250 becomes -1 + 2.5 = 1.5 mm; the sum is done in
    // double and rounded to float once.
    for (uint32_t c = 0; c < columns; ++c) heights[c] = float(z + counts[c] * step);
    if (!out.Row(heights)) break;
    ReliefProgressStep(int32_t(r + 1));
  }
  // Runs after an early break too: it closes the target and replaces the provisional header with
  // the range of the rows written.
  out.Finish(widen);
  CloseFileQuiet(in);
}

}  // namespace

void FloatReliefPath(std::string& name) { name = WorkFolder + kFloatReliefFile; }

void ConvertToFloatRelief(const std::string& source, const std::string& target) {
  if (HasExtension(source, ".ZRP"))
    PackedReliefToFloat(source, target);
  else if (HasExtension(source, ".ZRL"))
    PlainReliefToFloat(source, target);
  else if (HasExtension(source, ".ZRS"))
    CopyFloatRelief(source, target);
  else if (HasExtension(source, ".RLF"))
    RlfToFloat(source, target);
  else
    ReliefState = kStateUnknownKind;
}

void PlainReliefToFloat(const std::string& source, const std::string& target) {
  CountsToFloat(source, target, false);
}

void PackedReliefToFloat(const std::string& source, const std::string& target) {
  // The packed rows are decoded once, by the one unpacker, into a scratch
  // file of counts.
  const std::string scratch = WorkFolder + "SRELPACK.TMP";
  // A scratch file left from an earlier run would make the existence test below succeed for the
  // wrong relief.
  DeleteFileQuiet(scratch);
  const TUnpacked unpacked = UnpackPackedRelief(source, scratch);
  if (unpacked == TUnpacked::TooLarge || unpacked == TUnpacked::Stopped)
    ReliefState = kStateAborted;  // refused with its own message, or Esc
  else if (unpacked != TUnpacked::WriteFailed && FileExistsQuiet(scratch))
    CountsToFloat(scratch, target, true);
  DeleteFileQuiet(scratch);
}

void RlfToFloat(const std::string& source, const std::string& target) {
  ReliefState = 0;
  TFileVar in;
  if (!OpenQuiet(in, source)) return;
  TRlfHeader r{};
  if (!ReadQuiet(in, &r, sizeof r)) {
    CloseFileQuiet(in);
    return;
  }
  uint32_t columns = r.Columns;
  // A count with bit 15 set, such as 32768, is held to 32767 before the padded row length is
  // worked out from it.
  if (columns & 0x8000) columns = kLargestFloatColumns;
  const uint32_t rows = r.Rows, padded = RlfPaddedColumns(columns);
  const float units = r.UnitsPerMm, cell = r.CellSize;
  // The units are a divisor for each height, so zero, infinity and NaN are refused here, before
  // the target is created and its old content lost.
  if (!(std::isfinite(units) && units != 0.0f && std::isfinite(cell))) {
    ReliefState = kStateAborted;
    CloseFileQuiet(in);
    return;
  }
  TReliefHeader h{};
  FillFloatReliefHeader(h, uint16_t(rows), int32_t(columns), cell, cell, 0, 0,
                        "LANG Relief " + BareName(source));
  FloatTarget out;
  if (!out.Open(target, h)) {
    CloseFileQuiet(in);
    return;
  }
  std::vector<int16_t> values(padded);
  std::vector<float> heights(columns);
  ReliefProgressStart(int32_t(rows));
  for (uint32_t y = 0; y < rows; ++y) {
    // The whole padded row is read to bring the file to the start of the next one; only the first
    // columns values are converted.
    if (!ReadQuiet(in, values.data(), padded * 2)) break;
    // A value of 1500 at 100 units per mm becomes 15 mm.
    for (uint32_t c = 0; c < columns; ++c) heights[c] = float(values[c]) / units;
    if (!out.Row(heights)) break;
    ReliefProgressStep(int32_t(y + 1));
    if (ReliefEscPressed()) {
      ReliefState = kStateAborted;
      break;
    }
  }
  out.Finish(false);
  CloseFileQuiet(in);
}

void OpenFloatRelief(const std::string& source) { ConvertToFloatRelief(source, FloatName()); }

bool SaveFloatRelief(const std::string& target) { return CopyFloatRelief(FloatName(), target); }

bool CopyFloatRelief(const std::string& source, const std::string& target) {
  ReliefState = 0;
  TFileVar in, out;
  if (!OpenQuiet(in, source)) return false;
  // Creating the target empties it, so the source must be a different file.
  if (!CreateQuiet(out, target)) {
    CloseFileQuiet(in);
    return false;
  }
  std::vector<uint8_t> block(kCopyBlock);
  bool complete = true;
  const int64_t size = GetFileSize(source);
  // One step a block plus one for the rest: 100000 bytes give 3 + 1 = 4, three full blocks and
  // 1696 bytes. At an exact multiple the last step is an empty read, which the loop below counts
  // as well.
  ReliefProgressStart(int32_t(std::min<int64_t>(size / kCopyBlock + 1, 2147483647)));
  for (int32_t n = 1;; ++n) {
    uint32_t got = 0;
    BlockReadQuiet(in, block.data(), kCopyBlock, got);
    if (got > 0 && !WriteQuiet(out, block.data(), got)) {
      complete = false;
      break;
    }
    ReliefProgressStep(n);
    if (got < kCopyBlock) break;
  }
  CloseFileQuiet(out);
  CloseFileQuiet(in);
  // The state word was cleared at the start, so anything set in it during the copy also makes the
  // result false.
  return complete && ReliefState == 0;
}

void FillFloatReliefHeader(TReliefHeader& header, uint16_t rows, int32_t columns, float cellX,
                           float cellY, float originX, float originY, const std::string& name) {
  header = TReliefHeader{};
  header.Format = header.Flag = kFloatReliefFlag;
  header.Rows = rows;
  float cx = cellX;
  if (columns > kLargestFloatColumns) {
    // The cells widen so that the relief keeps its total width: 65534 columns of 0.1 mm become
    // 32767 columns of 0.2 mm.
    cx = float(double(cellX) * columns / kLargestFloatColumns);
    columns = kLargestFloatColumns;
  }
  header.Columns = uint16_t(std::max(columns, 0));
  header.CellX = cx;
  header.CellY = cellY;
  header.HeightStep = 1.0f;
  header.OriginX = originX;
  header.OriginY = originY;
  header.MinZ = 0.0f;
  header.MaxZ = 1.0f;
  // The name is stored with its length in byte 0 and at most 63 characters behind it; longer names
  // are cut.
  const size_t n = std::min<size_t>(name.size(), 63);
  header.Name[0] = uint8_t(n);
  std::memcpy(header.Name + 1, name.data(), n);
}

void WriteFilledFloatRelief(const TReliefHeader& header, const std::string& name, float value) {
  TFileVar out;
  if (!CreateQuiet(out, name)) return;
  WriteQuiet(out, &header, sizeof header);
  const std::vector<float> row(header.Columns, value);
  // The steps report the row number from 0, so the end of the scale is one less than the number of
  // rows.
  ReliefProgressStart(int32_t(header.Rows) - 1);
  for (int32_t r = 0; r < header.Rows; ++r) {
    if (!WriteQuiet(out, row.data(), uint32_t(row.size() * 4))) break;
    ReliefProgressStep(r);
    if (ReliefEscPressed()) {
      ReliefState = kStateAborted;
      break;
    }
  }
  CloseFileQuiet(out);
}

void NewFloatRelief(uint16_t rows, int32_t columns, float cellX, float cellY, float originX,
                    float originY, const std::string& target, float value) {
  DeleteReliefObjectsQuiet();
  TReliefHeader h{};
  FillFloatReliefHeader(h, rows, columns, cellX, cellY, originX, originY, "DEFREL");
  WriteFilledFloatRelief(h, target, value);
}

void ClearFloatRelief() {
  DeleteReliefObjectsQuiet();
  TReliefHeader h{};
  // The header must be read before the fill, which recreates the same file. It goes back as read,
  // so size, cells and origin stay and only the rows become 0.
  ReadReliefHeader(FloatName(), h);
  WriteFilledFloatRelief(h, FloatName(), 0.0f);
}

bool FloatReliefHasData() { return GetFileSize(FloatName()) > 128; }

// Asks for data and for non-zero dimensions but does not look at the format flag;
// CurrentReliefIsFloat does the opposite and goes by the flag alone.
bool FloatReliefUsable() {
  if (!FloatReliefHasData()) return false;
  TReliefHeader h{};
  if (!ReadFileHead(FloatName(), &h, sizeof h)) return false;
  return h.Rows != 0 && h.Columns != 0;
}

bool CurrentReliefIsFloat() {
  TReliefHeader h{};
  return ReadFileHead(FloatName(), &h, sizeof h) && h.Flag == kFloatReliefFlag;
}

}  // namespace zarn
