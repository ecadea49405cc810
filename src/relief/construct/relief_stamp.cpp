#include "relief/construct/relief_stamp.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "geometry/basic_geometry.h"
#include "geometry/record_lists.h"
#include "machining/vector_optimisation.h"
#include "platform/window.h"
#include "relief/model/files/packed_relief.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/raster_helpers.h"
#include "ui/buttons.h"
#include "ui/file_selection.h"
#include "ui/info_panel.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/progress_bar.h"
#include "ui/relief_bridge.h"
#include "ui/relief_previews.h"
#include "ui/world_view.h"

namespace zarn {

TReliefStampServices& ReliefStampServices() {
  static TReliefStampServices services;
  return services;
}

void ResetReliefStampServices() { ReliefStampServices() = TReliefStampServices{}; }

namespace {

constexpr const char* kContourFile = "VekAR2.TMP";
constexpr uint16_t kWriteErrorText = 8;
// Sources up to this size are held whole while they are stamped.
constexpr uint64_t kWholeSourceBytes = uint64_t(256) << 20;

TElementRec Point(uint8_t op, double x, double y) {
  TElementRec r{};
  r.Op = op;
  r.X = float(x);
  r.Y = float(y);
  r.Z = 0;
  return r;
}

bool Finite(const TElementRec& r) {
  return std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z);
}

// A count from a height ratio, held to +-1e6; NaN, which no judged source
// gives, counts 0 rather than reaching a conversion to an integer.
int32_t RoundedCount(double v) {
  if (std::isnan(v)) return 0;
  return int32_t(std::nearbyint(std::clamp(v, -1.0e6, 1.0e6)));
}

bool Positive(float v) { return std::isfinite(v) && v > 0.0f; }

// What a stamp's header must hold before any cell is read: cells of a size
// and a finite range (a float stamp's in mm, a 16-bit stamp's step and Z
// offset). Anything else would stamp noise or nothing.
bool StampHeaderUsable(const TReliefHeader& h) {
  if (!Positive(h.CellX) || !Positive(h.CellY) || !std::isfinite(h.ZOffset) ||
      !std::isfinite(h.MinZ) || !std::isfinite(h.MaxZ))
    return false;
  return h.Flag == kFloatReliefFlag ? h.MinZ <= h.MaxZ : Positive(h.HeightStep);
}

void RotateAboutP(TElementRec& r, const TElementRec& P, float theta) {
  float x = r.X, y = r.Y;
  RotatePointAbout(x, y, PointXY(P.X, P.Y), theta);
  r.X = x;
  r.Y = y;
}

// The source relief: its header with the origin taken as 0 (its Z offset
// kept: a cell's height is count x step + Z offset), and its stored rows
// read on demand into two buffers that are kept, so neighbouring samples
// reuse them.
class SourceRows {
 public:
  bool Open(const std::string& name) {
    if (!OpenByteFile(file_, name, 0)) return false;
    if (!ReadExactly(file_, &h_, sizeof h_) || !StampHeaderUsable(h_)) {
      Close(file_);
      return false;
    }
    h_.OriginX = h_.OriginY = 0;
    CheckReliefHeaderNoWarning(h_);
    inverseX_ = 1.0 / h_.CellX;
    inverseY_ = 1.0 / h_.CellY;
    // A turned stamp walks across the source rows: a source of moderate
    // size is read whole, so no row is read twice; a larger one goes
    // through the two row buffers.
    const uint64_t bytes = uint64_t(h_.Rows) * h_.Columns * 2;
    if (bytes <= kWholeSourceBytes) {
      all_.assign(size_t(h_.Rows) * h_.Columns, kEmptyReliefCell);
      uint32_t got = 0;
      if (!all_.empty()) BlockRdL(file_, all_.data(), uint32_t(bytes), got);
      whole_ = true;
      return true;
    }
    for (auto& b : rows_) b.assign(h_.Columns, int16_t(-1));
    return true;
  }
  ~SourceRows() {
    if (file_.IsOpen()) Close(file_);
  }
  const TReliefHeader& Header() const { return h_; }
  // Rows j and j + 1 counted from the bottom, each read only when neither
  // buffer holds it; a row that cannot be read is all empty.
  void Pair(int32_t j, const int16_t*& low, const int16_t*& up) {
    if (whole_) {
      low = all_.data() + size_t(h_.Rows - 1 - j) * h_.Columns;
      up = low - h_.Columns;
      return;
    }
    int sl = Find(j), su = Find(j + 1);
    if (sl < 0) {
      sl = su == 0 ? 1 : 0;
      Load(sl, j);
    }
    if (su < 0) {
      su = 1 - sl;
      Load(su, j + 1);
    }
    low = rows_[size_t(sl)].data();
    up = rows_[size_t(su)].data();
  }
  // The bilinear sample of the counts at (xs, ys) mm from the lower-left
  // corner, times f, plus z0 (the Z offset in the same units): the height
  // to stamp. -1 outside the relief or next to an empty cell.
  int32_t Sample(double xs, double ys, double f, double z0) {
    const double u = xs * inverseX_ - 0.001, w = ys * inverseY_ - 0.001;
    if (!(u > -1.0 && u < double(h_.Columns)) || !(w > -1.0 && w < double(h_.Rows))) return -1;
    const int32_t a = int32_t(u), j = int32_t(w);  // Trunc
    if (a < 0 || a >= int32_t(h_.Columns) - 1 || j < 0 || j >= int32_t(h_.Rows) - 1) return -1;
    const int16_t* low = nullptr;
    const int16_t* up = nullptr;
    Pair(j, low, up);
    const int32_t c00 = low[a], c10 = low[a + 1], c01 = up[a], c11 = up[a + 1];
    if (c00 < kLowestSetCell || c10 < kLowestSetCell || c01 < kLowestSetCell ||
        c11 < kLowestSetCell)
      return -1;
    const double fx = xs * inverseX_ - a, fy = ys * inverseY_ - j;
    const double lower = c00 + fx * (c10 - c00);
    const double upper = c01 + fx * (c11 - c01);
    const double v = (lower + fy * (upper - lower)) * f + z0;
    return RoundedCount(v);
  }

 private:
  int Find(int32_t j) const {
    for (int k = 0; k < 2; ++k)
      if (index_[size_t(k)] == j) return k;
    return -1;
  }
  void Load(int k, int32_t j) {
    index_[size_t(k)] = j;
    std::vector<int16_t>& b = rows_[size_t(k)];
    const int64_t stored = int64_t(h_.Rows) - 1 - j;
    Seek64(file_, int64_t(sizeof h_) + stored * int64_t(h_.Columns) * 2);
    if (!ReadExactly(file_, b.data(), uint32_t(b.size() * 2)))
      std::fill(b.begin(), b.end(), kEmptyReliefCell);
  }

  TFileVar file_;
  TReliefHeader h_{};
  std::array<std::vector<int16_t>, 2> rows_;
  std::array<int32_t, 2> index_{-2, -2};
  std::vector<int16_t> all_;
  bool whole_ = false;
  double inverseX_ = 1, inverseY_ = 1;
};

// The stamp of the relief file inside the rectangle (five records) into
// the raster: each cell at its own height (count x step + Z offset) times
// sZ, where that is above 0, raised by P.Z. A copy whose counts start at its
// lowest height (a float stamp's, a range fitted into the counts) holds that
// height as its Z offset; a 16-bit file copied as it is holds its heights
// in its counts already and is not lifted again.
// The number of cells whose height was cut at the raster's limit.
int64_t StampRectangle(TReliefRaster& raster, int32_t& rowIndex, const TElementRec* rect,
                       const TElementRec& P, const TElementRec& S, float theta,
                       const std::string& reliefFile, uint8_t show, bool progress) {
  if (!Finite(P) || !Finite(S) || !std::isfinite(theta) || raster.Rows.empty()) return 0;
  const TReliefHeader& t = raster.Header;
  TElementRec frame[2];
  ReliefFrame(t, frame, false);
  // Plain floats: the records' fields are packed.
  float x1 = rect[0].X, y1 = rect[0].Y, x2 = x1, y2 = y1;
  for (int i = 1; i < 5; ++i) {
    const float x = rect[i].X, y = rect[i].Y;
    x1 = std::min(x1, x);
    x2 = std::max(x2, x);
    y1 = std::min(y1, y);
    y2 = std::max(y2, y);
  }
  const float fx1 = frame[0].X, fy1 = frame[0].Y, fx2 = frame[1].X, fy2 = frame[1].Y;
  TPointBoxRec box{};
  box.Min.X = std::max(x1, fx1);
  box.Min.Y = std::max(y1, fy1);
  box.Max.X = std::min(x2, fx2);
  box.Max.Y = std::min(y2, fy2);
  if (!(box.Min.X <= box.Max.X) || !(box.Min.Y <= box.Max.Y)) return 0;

  SourceRows source;
  if (!source.Open(reliefFile)) return 0;
  const TReliefHeader& s = source.Header();
  const double f = double(s.HeightStep) / t.HeightStep * S.Z;
  const double z0 = double(s.ZOffset) / t.HeightStep * S.Z;
  const int32_t o = RoundedCount(double(P.Z) / t.HeightStep);

  const double cosT = std::cos(double(theta)), sinT = std::sin(double(theta));
  double top = 0, bottom = 0;
  ScanLineRange(top, bottom, raster, box);
  const double cellY = t.CellY;
  const int32_t lines = int32_t(std::clamp((top - bottom) / cellY + 1, 1.0, 1.0e7));
  if (progress) ReliefProgressStart(lines);
  std::vector<TCrossingRec> list;
  const std::span<const TElementRec> records(rect, 5);
  const int32_t columns = t.Columns;
  int32_t line = 0;
  int64_t cut = 0;
  for (double y = top; y >= bottom - cellY * 0.001; y -= cellY, ++line) {
    int16_t crossings = 0;
    ScanRowCrossings(records, 5, list, crossings, float(cellY / 20), float(y));
    if (crossings > 1) {
      RasterRowAt(raster, rowIndex, float(y));
      int16_t* cells = CurrentRasterRow;
      for (;;) {
        int32_t a = 0, b = 0;
        HighestCrossing(list, crossings, a);
        if (a >= crossings) break;
        list[size_t(a)].Flag = 0;
        HighestCrossing(list, crossings, b);
        if (b >= crossings) break;
        list[size_t(b)].Flag = 0;
        const double xMax = list[size_t(a)].Value, xMin = list[size_t(b)].Value;
        int32_t first = RoundCellIndex((xMin - t.OriginX) / t.CellX);
        int32_t last = RoundCellIndex((xMax - t.OriginX) / t.CellX);
        if (first < 0) first = 0;
        if (first >= columns - 1 || last < 0) continue;
        if (last > columns - 1) last = columns - 1;
        // The source position runs linearly along the span: the cell's
        // point turned back by theta about P, in the relief's own mm.
        const double dx0 = double(t.OriginX) + double(first) * t.CellX - P.X;
        const double dy = double(float(y)) - P.Y;
        for (int32_t i = first; i <= last; ++i) {
          const double dx = dx0 + double(i - first) * t.CellX;
          const double xs = (dx * cosT + dy * sinT) / S.X;
          const double ys = (dy * cosT - dx * sinT) / S.Y;
          if (!std::isfinite(xs) || !std::isfinite(ys)) continue;
          const int32_t v = source.Sample(xs, ys, f, z0);
          if (v <= 0) continue;
          const int32_t value = std::clamp(v + o, -32766, 32767);
          if (value != v + o) ++cut;
          if (value > cells[i]) cells[i] = int16_t(value);
        }
        if (show != 0) DrawRasterSpanScreen(raster, first, last, WorldToScreenY(float(y)));
      }
    }
    if (progress) ReliefProgressStep(line);
    if (CheckEscAbort()) {
      PendingErrorCode = 1;
      break;
    }
  }
  // The bar goes with the stamp, not with the next read-out.
  if (progress) ClearProgressBar();
  return cut;
}

}  // namespace

void ReliefOutline(const TElementRec& P, const TElementRec& S, const TReliefBox& E,
                   bool withContours, int32_t& count, std::vector<TElementRec>& outline,
                   float theta) {
  outline.clear();
  const double ax = double(P.X) + E[0].X, ay = double(P.Y) + E[0].Y;
  const double bx = ax + (double(E[1].X) - E[0].X) * S.X;
  const double by = ay + (double(E[1].Y) - E[0].Y) * S.Y;
  const double c = ScaleX > 0 ? 1.0 / ScaleX : 0.0;
  for (int k = 0; k < 3; ++k) {
    const double d = c * k;
    const double x1 = ax + d, y1 = ay + d, x2 = bx - d, y2 = by - d;
    outline.push_back(Point(11, x1, y1));
    outline.push_back(Point(10, x2, y1));
    outline.push_back(Point(10, x2, y2));
    outline.push_back(Point(10, x1, y2));
    outline.push_back(Point(10, x1, y1));
  }
  if (withContours) {
    std::vector<TElementRec> lines = LoadRecordList(kContourFile);
    if (lines.size() > size_t(kOutlineContourRecords)) lines.resize(kOutlineContourRecords);
    for (TElementRec r : lines) {
      r.X = float((double(r.X) - E[0].X) * S.X + P.X);
      r.Y = float((double(r.Y) - E[0].Y) * S.Y + P.Y);
      r.Z = 0;
      outline.push_back(r);
    }
  }
  for (TElementRec& r : outline) RotateAboutP(r, P, theta);
  count = int32_t(outline.size());
}

void StampReliefFile(TReliefRaster& raster, int32_t& rowIndex, const TElementRec& P,
                     uint8_t show, const TReliefBox& E, const std::string& reliefFile,
                     const TElementRec& S, float theta) {
  std::vector<TElementRec> outline;
  int32_t count = 0;
  ReliefOutline(P, S, E, false, count, outline, theta);
  StampRectangle(raster, rowIndex, outline.data(), P, S, theta, reliefFile, show, false);
}

void StampReliefFileCentred(TReliefRaster& raster, int32_t& rowIndex, const TElementRec& P,
                            uint8_t show, const TReliefBox& E, const std::string& reliefFile,
                            const TElementRec& S, float theta) {
  float dx = -(E[1].X - E[0].X) / 2 * S.X, dy = -(E[1].Y - E[0].Y) / 2 * S.Y;
  RotatePointAbout(dx, dy, PointXY(0, 0), theta);
  TElementRec moved = P;
  moved.X += dx;
  moved.Y += dy;
  StampReliefFile(raster, rowIndex, moved, show, E, reliefFile, S, theta);
}

bool StampOutline(const TElementRec& P, const TElementRec& S, uint8_t mode,
                  const std::vector<TElementRec>& outline, uint8_t show,
                  const std::string& reliefFile, float theta) {
  if (outline.size() < 5) return false;
  TReliefHeader before{};
  ReadCurrentReliefHeader(before);
  TReliefRaster raster;
  int32_t copyFlag = 0;
  ReliefRasterCreate(raster, copyFlag);
  int32_t row = 0;
  int64_t cut = 0;
  if (PendingErrorCode == 0)
    cut = StampRectangle(raster, row, outline.data(), P, S, theta, reliefFile, show, true);
  const bool stamped = PendingErrorCode == 0;
  if (!ReliefRasterFinish(raster, copyFlag, mode) || !stamped) return false;
  // Cut in the stamp, or by the combining (an added stamp over high
  // heights): the relief reaches a limit it did not reach before.
  TReliefHeader after{};
  ReadCurrentReliefHeader(after);
  const auto atLimit = [](const TReliefHeader& h) {
    return h.MaxHeight >= 32767 || h.MinHeight <= kLowestSetCell;
  };
  return cut > 0 || (atLimit(after) && !atLimit(before));
}

void ChooseReliefFile(std::string& name) {
  // Section 13 holds the folder as a short string, shared with the relief
  // open and save: read and written through the same routines.
  name.clear();
  ReliefFileRoutines().SelectFileName(LastReliefFolder(), "", 13, 0, name);
  if (!name.empty()) StoreLastReliefFolder(name);
}

namespace {

constexpr uint16_t kStampDamagedText = 58;
// The highest count of a float stamp's working copy.
constexpr int32_t kTopStampCount = 32766;

enum class TWorkingCopy { Made, Missing, Damaged, Told, Stopped, WriteFailed };

// A float cell that holds a height: not the empty mark, not NaN, finite.
bool SetFloatCell(float v) { return std::isfinite(v) && v > kEmptyFloatCell; }

// The lowest and highest set cell of a float relief file (0 and 0 when it
// has none); false when a row cannot be read.
bool FloatCellRange(TFileVar& in, const TReliefHeader& f, double& low, double& high) {
  std::vector<float> heights(f.Columns);
  low = std::numeric_limits<double>::infinity();
  high = -low;
  Seek64(in, sizeof f);
  for (uint32_t r = 0; r < f.Rows; ++r) {
    if (!ReadExactly(in, heights.data(), uint32_t(heights.size() * 4))) return false;
    for (const float v : heights)
      if (SetFloatCell(v)) {
        low = std::min(low, double(v));
        high = std::max(high, double(v));
      }
  }
  if (low > high) low = high = 0;
  return true;
}

// A float stamp as 16-bit counts from its lowest height up: count x step
// above the lowest set cell, which the copy holds as its Z offset, so it
// stamps the heights its 16-bit twin stamps. The range is that of the
// cells: the header's min Z may be the empty mark itself. The top count is
// that of the highest height: a flat stamp has no Z extent. Empty, NaN and
// infinite cells stay empty.
TWorkingCopy FloatStampToCounts(const std::string& source, const TReliefHeader& f) {
  if (!ReliefCellsAllowed(f.Rows, f.Columns)) {
    RefuseRaster();
    return TWorkingCopy::Told;
  }
  TFileVar in, out;
  if (!OpenByteFile(in, source, 0)) return TWorkingCopy::Damaged;
  double low = 0, high = 0;
  if (!FloatCellRange(in, f, low, high)) {
    Close(in);
    return TWorkingCopy::Damaged;
  }
  const double step = std::max(high - low, 0.01) / kTopStampCount;
  TReliefHeader h = f;
  h.Format = 2;
  h.Flag = 0;
  h.HeightStep = float(step);
  h.ZOffset = float(low);
  h.MinHeight = 0;
  h.MaxHeight =
      int16_t(std::clamp(std::nearbyint((high - low) / step), 0.0, double(kTopStampCount)));
  h.MinZ = 0;
  h.MaxZ = float(high - low);
  if (!CreateByteFile(out, kWorkingReliefName)) {
    Close(in);
    return TWorkingCopy::WriteFailed;
  }
  Seek64(in, sizeof h);
  bool written = WriteExactly(out, &h, sizeof h), read = true;
  std::vector<float> heights(f.Columns);
  std::vector<int16_t> counts(f.Columns);
  for (uint32_t r = 0; r < f.Rows && written; ++r) {
    if (!ReadExactly(in, heights.data(), uint32_t(heights.size() * 4))) {
      read = false;
      break;
    }
    for (size_t c = 0; c < heights.size(); ++c) {
      const float v = heights[c];
      counts[c] = !SetFloatCell(v)
                      ? kEmptyReliefCell
                      : int16_t(std::clamp(std::nearbyint((double(v) - low) / step), 0.0,
                                           double(kTopStampCount)));
    }
    written = WriteExactly(out, counts.data(), uint32_t(counts.size() * 2));
  }
  Close(out);
  Close(in);
  if (!written) return TWorkingCopy::WriteFailed;
  return read ? TWorkingCopy::Made : TWorkingCopy::Damaged;
}

// RELAR2.TMR from the stamp file, which is judged as it lies on disk: the
// working copy is always whole, so only the source can tell a stamp cut
// short or a header without sizes.
TWorkingCopy WriteWorkingCopy(const std::string& source) {
  if (!FileExists(source)) return TWorkingCopy::Missing;
  std::string extension;
  GetPathPart(source, 'E', extension);
  for (char& ch : extension) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  TReliefHeader stored{};
  if (extension == ".ZRP") {
    if (!ReadPackedReliefHeader(source, stored) || !StampHeaderUsable(stored))
      return TWorkingCopy::Damaged;
    switch (UnpackPackedRelief(source, kWorkingReliefName)) {
      case TUnpacked::Whole: return TWorkingCopy::Made;
      case TUnpacked::TooLarge: return TWorkingCopy::Told;
      case TUnpacked::Stopped: return TWorkingCopy::Stopped;
      case TUnpacked::WriteFailed: return TWorkingCopy::WriteFailed;
      default: return TWorkingCopy::Damaged;
    }
  }
  if (!ReadFileHead(source, &stored, sizeof stored) || !ReliefFileComplete(source) ||
      !StampHeaderUsable(stored))
    return TWorkingCopy::Damaged;
  if (stored.Flag == kFloatReliefFlag) return FloatStampToCounts(source, stored);
  // The source was found whole: a copy that fails is a write that failed,
  // which the copy has said (text 8); the caller stops.
  if (!CopyFileBlocks(source, kWorkingReliefName)) return TWorkingCopy::Made;
  PendingErrorCode = 1;
  return TWorkingCopy::Told;
}

// A range that counts a hole (as a rescan of every cell leaves it in a
// saved relief's header) is counted again over the set cells: a hole spans
// no height, and would widen the stamp's Z extent and its refit.
void LeaveHolesOutOfRange(const std::string& name) {
  TReliefHeader h{};
  ReadReliefFileHeader(name, h);
  if (h.MinHeight < kLowestSetCell) UpdateReliefSetCellRange(name);
}

}  // namespace

void MakeWorkingRelief(std::string& name) {
  const std::string source = name;
  name.clear();
  // Whatever an earlier stamp, the milling diagnosis or a local edit left
  // under the working name is never taken for this stamp.
  DeleteFileIfExists(kWorkingReliefName);
  switch (WriteWorkingCopy(source)) {
    case TWorkingCopy::Made:
      LeaveHolesOutOfRange(kWorkingReliefName);
      FitReliefHeightRange(kWorkingReliefName);
      name = kWorkingReliefName;
      return;
    case TWorkingCopy::Damaged:
      ShowError(kStampDamagedText);
      break;
    case TWorkingCopy::WriteFailed:
      // A full disk, not a damaged stamp: said here, and the caller stops.
      ShowError(kWriteErrorText);
      PendingErrorCode = 1;
      break;
    default:  // missing, stopped with Esc, or refused with its own message
      break;
  }
  DeleteFileIfExists(kWorkingReliefName);
}

void MirrorWorkingRelief(const std::string& name, uint8_t flags) {
  TReliefStampServices& services = ReliefStampServices();
  std::string backup;
  MakeBakName(name, backup);
  for (int bit = 0; bit < 3; ++bit) {
    if ((flags & (1 << bit)) == 0) continue;
    RenameWorkFile(name, backup);
    if (PendingErrorCode != 0) return;
    if (bit == 2) {
      if (services.MirrorFile) services.MirrorFile(backup, name, 1);
    } else if (services.MirrorAny) {
      services.MirrorAny(backup, name, bit == 0 ? 3 : 2);
    }
    if (!FileExists(name)) RenameWorkFile(backup, name);
  }
  // The mirrors count every cell into the range; the stamp's Z extent is
  // what its set cells span.
  if ((flags & 7) != 0) UpdateReliefSetCellRange(name);
}

void ReliefFileBox(const std::string& name, TReliefBox& E) {
  TReliefHeader h{};
  ReadReliefFileHeader(name, h);
  h.OriginX = h.OriginY = h.ZOffset = 0;
  TElementRec box[2];
  ReliefFrame(h, box, false);
  E[0] = box[0];
  E[1] = box[1];
  // The frame's least Z extent is for showing it; a stamp's Z extent is
  // what its counts span, none for a flat stamp, which is then not scaled.
  const float low = E[0].Z, high = float(double(h.MaxHeight) * h.HeightStep);
  E[1].Z = std::max(low, high);
}

void ZeroReliefOrigin(const std::string& name) {
  if (!FileExists(name)) return;
  TFileVar f;
  TReliefHeader h{};
  if (!OpenByteFile(f, name, 2)) return;
  if (ReadExactly(f, &h, sizeof h)) {
    CheckReliefHeaderNoWarning(h);
    if (std::fabs(h.OriginX) > 0.0001f || std::fabs(h.OriginY) > 0.0001f) {
      h.OriginX = h.OriginY = 0;
      Seek64(f, 0);
      WriteExactly(f, &h, sizeof h);
    }
  }
  Close(f);
}

void ReliefPreviewPanel(const TWindowRec& panel, const std::string& titleFile,
                        const std::string& reliefFile) {
  std::string title;
  GetPathPart(titleFile, 'N', title);
  std::string extension;
  GetPathPart(titleFile, 'E', extension);
  DrawGradientPanel(panel.X1, panel.Y1, panel.X2, panel.Y2, title + extension);
  const TButtonRec box = ActiveButton(panel.X1 + 4, panel.Y1 + 28, panel.X2 - 4, panel.Y2 - 4);
  std::string kind;
  GetPathPart(reliefFile, 'E', kind);
  for (char& ch : kind) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  std::string shown = reliefFile;
  if (kind == ".ZRP") {
    UnpackPackedRelief(reliefFile, kWorkingReliefName);
    shown = kWorkingReliefName;
  }
  if (kind == ".ZRS")
    PreviewFloatRelief(shown, box);
  else
    FramedReliefPreview(shown, box);
  TReliefBox E;
  ReliefFileBox(shown, E);
  std::string w, h;
  RealToText(0, 3, w, E[1].X - E[0].X);
  RealToText(0, 3, h, E[1].Y - E[0].Y);
  const std::string size = w + "mm x " + h + "mm";
  SetColor(13);
  // Text stays see-through, as the layer buttons drawn later expect.
  SetTransparentText(true);
  OutTextXY(box.X2 - 2 - int32_t(size.size()) * 8, box.Y1 + 1, size);
}

int32_t ContourReductionFactor(int64_t cells) {
  if (cells <= 250000) return 1;
  const int64_t k = cells / 250000;
  return k == 1 ? 2 : int32_t(std::min<int64_t>(k, 50));
}

void ReliefContourLines(const std::string& reliefFile) {
  TReliefHeader h{};
  ReadReliefFileHeader(reliefFile, h);
  std::string source = reliefFile;
  const int32_t factor = ContourReductionFactor(int64_t(h.Rows) * h.Columns);
  TReliefStampServices& services = ReliefStampServices();
  if (factor > 1 && services.Reduce) {
    services.Reduce(factor, factor, reliefFile, kWorkingReliefBackup);
    if (PendingErrorCode == 0 && FileExists(kWorkingReliefBackup)) {
      source = kWorkingReliefBackup;
      ReadReliefFileHeader(source, h);
    }
  }
  std::vector<TElementRec> lines;
  if (services.TraceLevel && h.HeightStep > 0) {
    for (int i = 1; i <= 8 && PendingErrorCode == 0; ++i) {
      const double l = h.MinHeight + (double(h.MaxHeight) - h.MinHeight) / 8 * i;
      const float d = float(l * h.HeightStep + h.ZOffset);
      const std::vector<TElementRec> level = services.TraceLevel(source, d);
      lines.insert(lines.end(), level.begin(), level.end());
    }
  }
  SaveRecordList(kContourFile, lines);
  // Silent (colour 256); grid 1.05 x 25.4 / 2000, no line shorter than a cell.
  OptimizeVectorFile(kContourFile, 3, 0, 0.013335f, h.CellX, 0.00016129f, 0.05f, 0.002f, 256);
  if (source != reliefFile) DeleteFileIfExists(source);
  ReliefProgressRange(0);
}

void DrawOutlineXor(const std::vector<TElementRec>& outline, int32_t count) {
  count = std::min<int32_t>(count, int32_t(outline.size()));
  SetColorMode(platform::kRop2XorPen, 15);
  SetDrawingViewPort();
  std::vector<int32_t> points;
  auto flush = [&] {
    if (points.size() >= 4) DrawPolyline(int32_t(points.size() / 2), points.data());
    points.clear();
  };
  for (int32_t i = 0; i < count; ++i) {
    const TElementRec& r = outline[size_t(i)];
    if (r.Op == 11) flush();
    // The viewport's origin is the drawing area's corner.
    points.push_back(WorldToScreenX(r.X) - ScreenLeft);
    points.push_back(WorldToScreenY(r.Y) - ScreenTop);
    if (points.size() >= 2 * 7999) {
      const int32_t x = points[points.size() - 2], y = points.back();
      flush();
      points = {x, y};
    }
  }
  flush();
  SetFullViewPort();
  SetColorMode(platform::kRop2CopyPen, 15);
}

}  // namespace zarn
