/*
 * Turns outside data into reliefs along two paths. Point text is parsed line by line into an
 * element file of move-tos and draw-tos, and such a file can then be drawn into a raster whose
 * gaps are filled before it is saved. Grey bitmaps skip the raster and are converted row by row
 * into a float relief file. ReliefState links the steps: the imports start it at 0, a positive
 * value stops the loops, and the reliefs are saved or put in place only while it is 0.
 */
#include "relief/model/raster/relief_imports.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_files.h"
#include "foundation/silent_files.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/quiet_lines.h"
#include "relief/model/raster/raster_gaps.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr size_t kRecordBlock = 5000;
// Applies to coordinates already multiplied by their factors.
constexpr double kSamePoint = 0.001;

// --- Point text --------------------------------------------------------------------

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Serves both to find a number's first character and to run on through it, which is why signs and
// E count here.
bool StartsNumber(char c) { return IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'E'; }

// One line: up to three numbers, each times its factor, and whether a
// new-polyline mark was met. A number that cannot be read or is not finite
// ends the line.
struct TPointLine {
  // The first Numbers entries were read; the others stay 0.
  double Values[3] = {0, 0, 0};
  int Numbers = 0;
  bool NewPolyline = false;
};

// Letters and separators before a number are skipped. With factors of 1, "M01 1.5,2e1,3" sets the
// mark, drops three characters and yields 1.5, 20 and 3. Reading stops at the third number, so a
// mark behind it is not seen.
TPointLine ParsePointLine(std::string rest, const float (&factors)[3]) {
  TPointLine out;
  while (out.Numbers < 3) {
    const size_t blank = rest.find_first_not_of(' ');
    rest.erase(0, blank == std::string::npos ? rest.size() : blank);
    if (rest.empty()) break;
    if (rest[0] == 'M') {
      out.NewPolyline = true;
      rest.erase(0, std::min<size_t>(3, rest.size()));
      continue;
    }
    // Must come before the test for a plain N, which would strip the first letter; the E of what
    // is left would then be taken for the start of a number and end the line.
    if (rest.compare(0, 6, "NEWROW") == 0) {
      out.NewPolyline = true;
      rest.erase(0, 6);
      continue;
    }
    if (rest[0] == 'N') {
      rest.erase(0, 1);
      continue;
    }
    size_t at = 0;
    while (at < rest.size() && !StartsNumber(rest[at])) ++at;
    if (at == rest.size()) break;
    size_t end = at;
    // A lower-case exponent letter belongs to the number as the upper-case
    // one does, when it follows a digit.
    while (end < rest.size() &&
           (StartsNumber(rest[end]) || (rest[end] == 'e' && end > at && IsDigit(rest[end - 1]))))
      ++end;
    const std::string text = rest.substr(at, end - at);
    // Also takes the one character behind the number, normally its separator.
    rest.erase(0, std::min(end + 1, rest.size()));
    int32_t errorPos = 0;
    const double v = StrToFloatQuiet(text, errorPos) * factors[out.Numbers];
    // Element records store floats, whose largest value is about 3.4e38, so larger results are
    // refused before the narrowing in RecordWriter.
    if (errorPos != 0 || !std::isfinite(v) || std::fabs(v) > 3.0e38) break;
    out.Values[out.Numbers++] = v;
  }
  return out;
}

// The element records of an import, written in blocks of 5000.
class RecordWriter {
 public:
  // Holds the file by reference, so the file must stay open as long as the writer is used. There
  // is no flush on destruction: the last block is lost unless Flush is called before the file is
  // closed.
  explicit RecordWriter(TFileVar& out) : out_(out) { buffer_.reserve(kRecordBlock); }
  void Add(uint8_t op, double x, double y, double z) {
    if (buffer_.size() >= kRecordBlock) Flush();
    buffer_.push_back({op, float(x), float(y), float(z)});
  }
  void Flush() {
    if (!buffer_.empty()) {
      uint32_t n = 0;
      BlockWriteQuiet(out_, buffer_.data(), uint32_t(buffer_.size()), n);
      // Counts what the write reported, not what was handed over, so Written tells the records
      // that reached the file.
      written_ += int32_t(n);
    }
    buffer_.clear();
  }
  int32_t Written() const { return written_; }

 private:
  TFileVar& out_;
  std::vector<TElementRec> buffer_;
  int32_t written_ = 0;
};

// Decides for a point that is not the remembered one: 1 continue, 2 new
// polyline, 0 add nothing.
using PointRule = std::function<int(double x, double y, double lastX, double lastY)>;

// The reading loop both point imports share; onMove counts the move-tos.
void ReadPointText(const std::string& textFile, const std::string& elementFile,
                   const float (&factors)[3], const PointRule& rule, int32_t& count,
                   int32_t* moves) {
  // The outcome is left in ReliefState: 1 after Esc, 2 for a text below 2 bytes, 3 for a line
  // without three numbers or a mark, 1001 when the text cannot be opened.
  ReliefState = 0;
  count = 0;
  if (moves) *moves = 0;
  const int32_t size = GetFileSizeQuiet(textFile);
  if (size < 2) {
    ReliefState = 2;
    return;
  }
  QuietLineReader in;
  if (!in.Open(textFile)) {
    ReliefState = 1001;
    return;
  }
  TFileVar out;
  Assign(out, elementFile);
  RewriteFileQuiet(out, kElementRecSize);
  if (!out.IsOpen()) return;
  RecordWriter writer(out);
  ReliefProgressStart(size);
  int32_t progress = 0;
  // Set from the start, so the first point opens a polyline without any mark in the text.
  bool mark = true;
  double lastX = 0, lastY = 0;
  // The move carries the point's own height: the gridding draws it as a
  // cell, and Z 0 there would stand out as a spike at every line start.
  auto startPolyline = [&](double x, double y, double z) {
    // The first point is written twice, as move and as draw, so each polyline adds one record
    // beyond its points: 5 points in 2 polylines give 7 records.
    writer.Add(kOpMove, x, y, z);
    writer.Add(kOpDraw3D, x, y, z);
    if (moves) ++*moves;
  };
  std::string line;
  while (ReliefState <= 0 && in.Next(line)) {
    if (line.empty()) continue;
    // The bar was opened with the file size, so each line counts its characters plus 2 for the
    // line end.
    progress += int32_t(line.size()) + 2;
    ReliefProgressStep(progress);
    const TPointLine p = ParsePointLine(line, factors);
    if (p.NewPolyline) mark = true;
    if (p.Numbers < 3) {
      // A line with just a mark is valid: the mark stays set until the next full point, which then
      // starts the polyline.
      if (!p.NewPolyline) ReliefState = 3;
    } else {
      const double x = p.Values[0], y = p.Values[1], z = p.Values[2];
      if (mark) {
        startPolyline(x, y, z);
        mark = false;
        lastX = x;
        // The distance is taken from the last point kept, not the last one read, so tiny steps add
        // up: at 0.0004 each, the third is kept. Height is not compared, so a second point at the
        // same place is dropped even if its Z differs.
        lastY = y;
      } else if (std::fabs(x - lastX) > kSamePoint || std::fabs(y - lastY) > kSamePoint) {
        const int decision = rule(x, y, lastX, lastY);
        if (decision == 1) writer.Add(kOpDraw3D, x, y, z);
        if (decision == 2) startPolyline(x, y, z);
        if (decision != 0) {
          lastX = x;
          lastY = y;
        }
      }
    }
    if (ReliefState <= 0 && ReliefEscPressed()) ReliefState = 1;
  }
  writer.Flush();
  CloseFileQuiet(out);
  // A stopped import reports 0 records, although the element file may already hold some.
  count = ReliefState > 0 ? 0 : writer.Written();
}

// --- Lines into a raster -----------------------------------------------------------

struct TGridPoint {
  int32_t Column = 0, Row = 0;
  double Height = 0;
};

class GridDrawer {
 public:
  GridDrawer(TReliefRaster& raster, uint8_t cellMode) : raster_(raster), mode_(cellMode) {
    // The smaller of the header's and the allocated column count bounds every write.
    rows_ = raster.RowCount();
    columns_ = std::min<int32_t>(int32_t(raster.Header.Columns), raster.CellColumns);
    // Matches row_, which starts at 0; Write selects a row only when it differs from row_.
    SelectActiveRasterRowIndex(raster, 0);
  }
  // DrawGridLine: every cell between the last point and (c, r), heights
  // linear along the longer axis.
  void LineTo(int32_t c, int32_t r, double h) {
    c = std::clamp(c, 0, std::max(columns_ - 1, 0));
    r = std::clamp(r, 0, std::max(rows_ - 1, 0));
    // Rasters that are not float hold counts of HeightStep, so the height is limited to 32767
    // steps either way: with a step of 0.01, to +-327.67.
    if (!IsFloatRaster(raster_)) {
      const double limit = 32767.0 * raster_.Header.HeightStep;
      h = std::clamp(h, -std::fabs(limit), std::fabs(limit));
    }
    const int32_t dc = c - last_.Column, dr = r - last_.Row;
    // Keeps the sign of the longer axis. From (2, 5) at height 10 to (6, 7) at 14, g is 4, and m =
    // 2 gives q = 0.5, cell (4, 6) at height 12. Stepping along the longer axis leaves no hole in
    // the line.
    const int32_t g = std::abs(dc) > std::abs(dr) ? dc : dr;
    if (std::abs(g) > 1) {
      const int32_t sign = g > 0 ? 1 : -1;
      for (int32_t m = sign; m != g; m += sign) {
        const double q = double(m) / g;
        Write(RoundCellIndex(last_.Column + q * dc), RoundCellIndex(last_.Row + q * dr),
              last_.Height + q * (h - last_.Height));
      }
    }
    Write(c, r, h);
    last_ = {c, r, h};
  }
  void MoveTo(int32_t c, int32_t r, double h) {
    // Setting the last point to the target first makes both distances 0 in LineTo, so a single
    // cell is written and no line is drawn from the previous contour.
    last_ = {std::clamp(c, 0, std::max(columns_ - 1, 0)), std::clamp(r, 0, std::max(rows_ - 1, 0)), h};
    LineTo(c, r, h);
  }

 private:
  void Write(int32_t c, int32_t r, double h) {
    // The cell writers take no raster and work on the selected row, so the row must be switched
    // before they are called.
    if (r != row_) {
      SelectActiveRasterRowIndex(raster_, r);
      row_ = r;
    }
    // With no columns the clamping still yields column 0, which this test turns away.
    if (c < 0 || c >= columns_) return;
    // Where lines cross, mode 2 keeps the lower height and any other mode the higher one.
    if (mode_ == 2)
      KeepLowerCell(h, c, raster_.Header.HeightStep);
    else
      KeepHigherCell(h, c, raster_.Header.HeightStep);
  }

  TReliefRaster& raster_;
  uint8_t mode_;
  int32_t rows_ = 0, columns_ = 0;
  int32_t row_ = 0;
  // End of the last line drawn; before any MoveTo it is cell (0, 0) at height 0.
  TGridPoint last_;
};

// --- Grey pictures -----------------------------------------------------------------

constexpr size_t kBmpHeaderBytes = 1078;

struct TBmpLayout {
  int32_t Width = 0, Height = 0;  // height > 0
  bool TopDown = false;
  uint32_t Offset = 0, RowBytes = 0;
  int32_t PixelsPerMetreX = 1, PixelsPerMetreY = 1;
};

int32_t Int32At(const uint8_t* p) { return int32_t(LoadUInt32LE(p)); }
uint16_t UInt16At(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Every check before anything is written: the header's own tests, a height
// other than 0, and the pixel rows inside the file.
bool CheckBmp(const uint8_t* b, int64_t fileSize, TBmpLayout& out) {
  // Reads bytes up to offset 45 without a length check; the caller makes sure that the whole
  // header block was read.
  if (UInt16At(b) != 19778 || UInt16At(b + 26) != 1 || UInt16At(b + 28) != 8 ||
      LoadUInt32LE(b + 30) != 0)
    return false;
  const int32_t width = Int32At(b + 18), height = Int32At(b + 22);
  // INT32_MIN is refused because its absolute value does not fit an int32_t. A negative height is
  // valid and marks rows stored from the top down.
  if (width <= 0 || width > 8191 || height == 0 || height == INT32_MIN) return false;
  out.Width = width;
  out.TopDown = height < 0;
  out.Height = std::abs(height);
  if (out.Height > 65535) return false;
  // Stored rows are padded to a multiple of 4 bytes: width 5 takes 8.
  out.RowBytes = (uint32_t(width) + 3) / 4 * 4;
  out.Offset = LoadUInt32LE(b + 10);
  // Summed in 64 bits, since the offset comes from the file and can be near the 32-bit limit.
  if (out.Offset == 0 || int64_t(out.Offset) + int64_t(out.RowBytes) * out.Height > fileSize)
    return false;
  // A resolution of 0 or less becomes 1, so the cell size can be divided by it.
  out.PixelsPerMetreX = std::max(Int32At(b + 38), 1);
  out.PixelsPerMetreY = std::max(Int32At(b + 42), 1);
  return true;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Rules 2 to 5 start a new polyline when x or y steps back the given way: with rule 2, x values 0,
// 10, 20, 0 break at the last. Other rules join points until a mark. The comparison sees scaled
// values, so a negative factor turns the direction round.
void ImportPointText(const std::string& textFile, const std::string& elementFile,
                     int32_t rowRule, float factorX, float factorY, float factorZ,
                     int32_t& count) {
  const float factors[3] = {factorX, factorY, factorZ};
  ReadPointText(textFile, elementFile, factors,
                [rowRule](double x, double y, double lastX, double lastY) {
                  bool fresh = false;
                  switch (rowRule) {
                    case 2: fresh = x < lastX; break;
                    case 3: fresh = x > lastX; break;
                    case 4: fresh = y < lastY; break;
                    case 5: fresh = y > lastY; break;
                    default: break;
                  }
                  return fresh ? 2 : 1;
                },
                count, nullptr);
}

void ImportPointTextUniform(const std::string& textFile, const std::string& elementFile,
                            float factor, int32_t rowRule, int32_t& count) {
  ImportPointText(textFile, elementFile, rowRule, factor, factor, factor, count);
}

// Rule 1 follows a row while y stays within 0.001, rule 2 a column while x does; leaving it starts
// a new polyline. Any other rule keeps just the first point after each mark. lineCount receives
// the number of polylines.
void ImportPointTextByAxis(const std::string& textFile, const std::string& elementFile,
                           int32_t rowRule, float factor, int32_t& recordCount,
                           int32_t& lineCount) {
  const float factors[3] = {factor, factor, factor};
  ReadPointText(textFile, elementFile, factors,
                [rowRule](double x, double y, double lastX, double lastY) {
                  if (rowRule == 1) return std::fabs(y - lastY) <= kSamePoint ? 1 : 2;
                  if (rowRule == 2) return std::fabs(x - lastX) <= kSamePoint ? 1 : 2;
                  return 0;
                },
                recordCount, &lineCount);
}

// The relief file must exist already, since its header sets the size of the raster. Heights are
// taken downwards from the top of the box: with Max.Z 10, a record at Z 3 gives height 7.
void ElementFileToRelief(const std::string& elementFile, const TBox3DRec& box,
                         const std::string& reliefFile, const std::string& reliefName,
                         double clearValue, int32_t rowGap, int32_t columnGap, uint8_t cellMode) {
  ReliefState = 0;
  TReliefRaster raster;
  ReadReliefHeader(reliefFile, raster.Header);
  if (ReliefState > 0) return;
  // The cell writers pick the current row by the float relief mode; a relief
  // of the other kind would take no cell, so it is refused.
  if ((raster.Header.Flag == kFloatReliefFlag) != FloatReliefMode) {
    ReliefState = 3;
    return;
  }
  if (!AllocReliefRaster(raster)) return;
  ClearReliefRaster(raster, clearValue);
  const int32_t rows = raster.RowCount();
  const int32_t columns = std::min<int32_t>(int32_t(raster.Header.Columns), raster.CellColumns);
  const double minX = box.Min.X, minY = box.Min.Y, maxZ = box.Max.Z;
  // The first and last columns lie on the box edges: 0 to 100 over 101 columns is a step of 1, so
  // x = 37.2 falls in column 37. One column or a box without width gives 0, and everything goes to
  // column 0. Points outside the box land in the edge cells.
  const double columnStep = columns > 1 ? (double(box.Max.X) - minX) / (columns - 1) : 0.0;
  const double rowStep = rows > 1 ? (double(box.Max.Y) - minY) / (rows - 1) : 0.0;
  auto column = [&](float x) {
    return columnStep > 0 ? std::clamp(RoundCellIndex((x - minX) / columnStep), 0, columns - 1) : 0;
  };
  auto row = [&](float y) {
    return rowStep > 0 ? std::clamp(RoundCellIndex((y - minY) / rowStep), 0, rows - 1) : 0;
  };
  // The name is a length byte followed by up to 63 characters; clearing it first leaves no rest of
  // a longer old name.
  std::memset(raster.Header.Name, 0, sizeof raster.Header.Name);
  const size_t n = std::min<size_t>(reliefName.size(), 63);
  raster.Header.Name[0] = uint8_t(n);
  std::memcpy(raster.Header.Name + 1, reliefName.data(), n);
  WriteReliefHeader(reliefFile, raster.Header);

  TFileVar in;
  Assign(in, elementFile);
  ResetFileQuiet(in, kElementRecSize, 0);
  if (in.IsOpen()) {
    ReliefProgressStart(int32_t(std::clamp<int64_t>(unchecked::FileSize(in), 0, INT32_MAX)));
    GridDrawer grid(raster, cellMode);
    // Height offset for kOpDraw records, which do not use their own Z; a record with Op 156 sets
    // it for those that follow.
    double shift = 0;
    std::vector<TElementRec> block(kRecordBlock);
    uint32_t got = 0;
    int64_t done = 0;
    do {
      BlockReadQuiet(in, block.data(), uint32_t(kRecordBlock), got);
      for (uint32_t i = 0; i < got && ReliefState <= 0; ++i) {
        const TElementRec& r = block[i];
        // A record with a NaN or infinity is passed over whole, so the next draw continues from
        // the last valid point.
        const bool finite = std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z);
        if (finite) {
          switch (r.Op) {
            case kOpMove:
            // A line starts at its point's own height, whatever its sign:
            // a start drawn at 0 would win every first cell under the
            // lower rule.
            case kOpMove3D: grid.MoveTo(column(r.X), row(r.Y), maxZ - r.Z); break;
            case kOpDraw: grid.LineTo(column(r.X), row(r.Y), maxZ - shift); break;
            case kOpDraw3D: grid.LineTo(column(r.X), row(r.Y), maxZ - r.Z); break;
            case 156: shift = r.Y; break;
            default: break;
          }
        }
        // The progress bar and the Esc key are served once in 16 records, skipped ones included.
        if (++done % 16 == 0) {
          ReliefProgressStep(int32_t(std::min<int64_t>(done, INT32_MAX)));
          if (ReliefEscPressed()) ReliefState = 1;
        }
      }
    } while (got == kRecordBlock && ReliefState <= 0);
    CloseFileQuiet(in);
  }
  if (ReliefState == 0) {
    // If either gap passes 2, both directions are filled with the caller's values; otherwise rows
    // alone are filled, with 2.
    if (rowGap > 2 || columnGap > 2) {
      FillRowGapsAuto(raster, rowGap);
      FillColumnGapsAuto(raster, columnGap);
    } else {
      FillRowGapsAuto(raster, 2);
    }
    // Runs after the gap fills, which need the empty cells still recognisable. The range is
    // recomputed afterwards so that the saved header fits the final cells.
    FillEmptyCells(raster, double(raster.Header.MinZ) - raster.Header.ZOffset);
    RecomputeRasterRange(raster);
    SaveReliefRasterAuto(raster, reliefFile, true);
  }
  FreeReliefRaster(raster);
}

// Mind the argument order: Y comes before X for origin and cell size, and the maximum count before
// the minimum.
void BuildFloatHeader(TReliefHeader& h, uint16_t rows, int32_t columns, const std::string& name,
                      float zOffset, float originY, float originX, float heightStep, float cellY,
                      float cellX, int16_t maxCount, int16_t minCount) {
  h.Format = kFloatReliefFlag;
  h.Flag = kFloatReliefFlag;
  h.Rows = rows;
  if (columns > 32767) {
    // Widens the cells so that the relief keeps its total width: 65534 columns of 0.5 become 32767
    // columns of 1.0.
    cellX = float(double(cellX) / 32767.0 * columns);
    columns = 32767;
  }
  h.Columns = uint16_t(std::max(columns, 0));
  h.CellX = cellX;
  h.CellY = cellY;
  h.HeightStep = heightStep;
  h.OriginX = originX;
  h.OriginY = originY;
  h.ZOffset = zOffset;
  h.MinHeight = minCount;
  h.MaxHeight = maxCount;
  // The height range follows from the counts: a step of 0.01 and a maximum of 255 give 2.55.
  h.MinZ = float(double(heightStep) * minCount);
  h.MaxZ = float(double(heightStep) * maxCount);
  std::memset(h.Reserved, 0, sizeof h.Reserved);
  h.Tag[0] = 0;
  std::memset(h.Name, 0, sizeof h.Name);
  const size_t n = std::min<size_t>(name.size(), 63);
  h.Name[0] = uint8_t(n);
  std::memcpy(h.Name + 1, name.data(), n);
}

// The pixel byte itself gives the height, 0.01 per step, without a look at the palette: 200
// becomes 2.0.
void GreyBmpToFloatRelief(const std::string& pictureFile, const std::string& reliefFile) {
  ReliefState = 0;
  TFileVar in;
  Assign(in, pictureFile);
  ResetFileQuiet(in, 1, 0);
  if (!in.IsOpen()) return;
  uint8_t head[kBmpHeaderBytes];
  uint32_t got = 0;
  BlockReadQuiet(in, head, uint32_t(kBmpHeaderBytes), got);
  TBmpLayout bmp;
  if (got < kBmpHeaderBytes || !CheckBmp(head, unchecked::FileSize(in), bmp)) {
    CloseFileQuiet(in);
    ReliefState = 3;
    return;
  }
  TReliefHeader h{};
  // Cell sizes are 1000 divided by the pixels per metre, so 2000 gives 0.5. The range 0 to 255 is
  // provisional until the pixels have been read.
  BuildFloatHeader(h, uint16_t(bmp.Height), bmp.Width, BaseName(pictureFile), 0, 0, 0, 0.01f,
                   float(1000.0 / bmp.PixelsPerMetreY), float(1000.0 / bmp.PixelsPerMetreX), 255, 0);
  // Written beside the relief file and put in its place when complete.
  const std::string temporary = reliefFile + "~";
  TFileVar out;
  Assign(out, temporary);
  // The record size is one float, so the row writes below count heights and not bytes.
  RewriteFileQuiet(out, 4);
  if (!out.IsOpen()) {
    CloseFileQuiet(in);
    return;
  }
  WriteOpenReliefHeader(out, h);
  ReliefProgressStart(bmp.Height);
  std::vector<uint8_t> bytes(bmp.RowBytes);
  std::vector<float> heights(size_t(bmp.Width));
  // Starts reversed, so the first pixel sets both ends.
  int32_t low = 255, high = 0;
  for (int32_t i = 0; i < bmp.Height && ReliefState <= 0; ++i) {
    // The top row first: the last stored row of a bottom-up picture.
    const int32_t stored = bmp.TopDown ? i : bmp.Height - 1 - i;
    unchecked::Seek(in, int64_t(bmp.Offset) + int64_t(stored) * bmp.RowBytes);
    got = 0;
    // After a failed seek nothing is read and got stays 0, so the error ends in the short-row
    // check below. Clearing LastIOResult keeps it from reaching later file calls.
    if (LastIOResult == 0) BlockReadQuiet(in, bytes.data(), bmp.RowBytes, got);
    LastIOResult = 0;
    if (got < bmp.RowBytes) {
      ReliefState = 3;
      break;
    }
    for (int32_t c = 0; c < bmp.Width; ++c) {
      const uint8_t b = bytes[size_t(c)];
      heights[size_t(c)] = float(b) * 0.01f;
      low = std::min<int32_t>(low, b);
      high = std::max<int32_t>(high, b);
    }
    uint32_t written = 0;
    BlockWriteQuiet(out, heights.data(), uint32_t(bmp.Width), written);
    ReliefProgressStep(i + 1);
    if (ReliefEscPressed()) ReliefState = 1;
  }
  CloseFileQuiet(in);
  if (ReliefState == 0) {
    // With a height step of 0.01 the grey values serve directly as counts: a lowest grey of 20
    // gives MinHeight 20 and MinZ 0.2.
    h.MinHeight = int16_t(low);
    h.MaxHeight = int16_t(high);
    h.MinZ = float(low * 0.01);
    h.MaxZ = float(high * 0.01);
    // Replaces the provisional header now that the true range is known.
    WriteOpenReliefHeader(out, h);
  }
  // Closed before the file is renamed or deleted. After Esc or a short row the temporary file goes
  // and an existing relief stays as it was.
  CloseFileQuiet(out);
  if (ReliefState == 0)
    RenameFileQuiet(temporary, reliefFile);
  else
    DeleteFileQuiet(temporary);
}

}  // namespace zarn
