#include "relief/construct/sculpt_brush.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <system_error>
#include <thread>

#include "drawing/selection.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "machining/property_store.h"
#include "machining/surface_properties.h"
#include "platform/files.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/profile_smoothing.h"
#include "relief/construct/relief_stamp.h"
#include "relief/construct/sculpt_brush_rows.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/info_panel.h"
#include "ui/picture_menus.h"
#include "ui/spinners.h"

namespace zarn {

int32_t SculptThreads = 0;

namespace {

constexpr const char* kSelection = "VekAR1.TMP";
constexpr int16_t kKindCode = -958;
constexpr uint8_t kInactiveBit = 128;
constexpr double kPi = std::numbers::pi;
constexpr float kHeightFloor = 0.0005f;
constexpr int16_t kTooManyText = 1097;
constexpr int16_t kStampMissingText = 9685;

// Menu texts.
constexpr int16_t kBrushText = 8250;
constexpr int16_t kReliefText = 697;
constexpr int16_t kRadiusText = 3113;
constexpr int16_t kSizeXText = 1982;
constexpr int16_t kSizeYText = 1983;
constexpr int16_t kPlateauText = 8251;
constexpr int16_t kAngleText = 1000;
constexpr int16_t kTurnText = 3467;
constexpr int16_t kPeakText = 1980;
constexpr int16_t kLevelText = 1969;
constexpr int16_t kYesText = 8252;
constexpr int16_t kNoText = 8253;
constexpr int16_t kTitleText = 9678, kPointText = 9679, kEllipseText = 8302, kSmoothText = 1350;
constexpr int16_t kErrorText = 3382, kUnchangedText = 9680, kPointSizeText = 9681;
constexpr int16_t kHeightText = 8255, kMethodText = 9682, kProfileText = 9683;
constexpr int16_t kNoProfileText = 9684, kLinearText = 2570, kParabolaText = 2571;
constexpr int16_t kCubicText = 2572;
constexpr int16_t kSpinnerRow = 6;
// Entries drawn for the brush kinds they act on, and the others.
constexpr uint8_t kActiveColours = 17, kPassiveColours = 19;

enum : int32_t {
  kItemBrush = 1, kItemFile, kItemRadius, kItemMethod, kItemSizeX, kItemSizeY, kItemHeight,
  kItemPlateau, kItemAngle, kItemTurn, kItemProfile, kItemPeakX, kItemPeakY, kItemLevel
};

bool IsDraw(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

// --- The brush positions ----------------------------------------------------------

void PolylinePositions(const std::vector<TElementRec>& line, float spacing,
                       std::vector<TBrushPoint>& out, bool& full) {
  std::vector<double> run(line.size(), 0.0);
  for (size_t k = 1; k < line.size(); ++k)
    run[k] = run[k - 1] + std::hypot(double(line[k].X) - line[k - 1].X,
                                     double(line[k].Y) - line[k - 1].Y);
  auto at = [&](size_t k, double fraction) {
    const TElementRec& a = line[k - 1];
    const TElementRec& b = line[k];
    fraction = std::clamp(fraction, 0.0, 1.0);
    TBrushPoint p;
    p.Point = TElementRec{kOpDraw, float(a.X + (double(b.X) - a.X) * fraction),
                          float(a.Y + (double(b.Y) - a.Y) * fraction),
                          float(a.Z + (double(b.Z) - a.Z) * fraction)};
    p.Angle = float(SegmentDirection(double(b.X) - a.X, double(b.Y) - a.Y));
    return p;
  };
  auto push = [&](const TBrushPoint& p) {
    if (out.size() >= kMostBrushPositions) {
      full = true;
      return false;
    }
    out.push_back(p);
    return true;
  };
  const double length = run.back();
  const double total = length + 0.002;
  const double n = std::nearbyint(total / double(spacing));
  if (n < 1) {
    // Too short for one step: its start and its end.
    push(at(1, 0)) && push(at(line.size() - 1, 1));
    return;
  }
  const double step = total / n;
  size_t k = 1;
  for (int64_t i = 0; i <= int64_t(n); ++i) {
    const double s = double(i) * step;
    // The running length of the last point counts 0.002 more.
    while (k + 1 < line.size() && run[k] < s) ++k;
    const double segment = run[k] - run[k - 1];
    if (!push(at(k, segment > 0 ? (s - run[k - 1]) / segment : 1.0))) return;
  }
}

// --- The brush ---------------------------------------------------------------------

// The profile read at fraction t of its length.
float ProfileAt(const TProfileTableRec& p, double t) {
  if (t >= 1) return p.EndHeight;
  const int64_t i = int64_t(t * p.Length / p.Step);
  if (i < 0) return p.Heights[0];
  if (i >= kProfileSamples) return p.EndHeight;
  return p.Heights[size_t(i)];
}

// Round to the nearest count (halves to even, as nearbyint in the default
// rounding mode) without the library call: below 2^51 the sum with
// 1.5 x 2^52 rounds exactly so; then held to the 16-bit range.
int16_t ClampCount(double count) {
  constexpr double kRound = 6755399441055744.0;
  if (!(std::fabs(count) < 32767.0)) return int16_t(count > 0 ? 32767 : -32767);
  return int16_t((count + kRound) - kRound);
}

// What one run stamps, set up once.
struct TStamper {
  TStamper(TReliefRaster& raster, const TSculptBrush& brush, bool show)
      : Raster(raster), B(brush), Show(show) {}

  TReliefRaster& Raster;
  TSculptBrush B;
  bool Show = false;
  std::unique_ptr<TProfileTableRec> Table = std::make_unique<TProfileTableRec>();
  float TableZ = -1;  // the |Z| the table was built for (methods 1 and 2)
  float TableHeight = std::numeric_limits<float>::quiet_NaN();  // the height it holds
  std::string Work;   // the stamp relief's working copy
  TReliefBox Box{};
  int32_t RowIndex = 0;
  // The rows this stamper writes: every row, or one band of a threaded run.
  int32_t BandFirst = 0, BandLast = std::numeric_limits<int32_t>::max();

  // The profile table for a brush height and Y size. The table's heights
  // are the shape's heights times the height factor and its length and step
  // the shape's times the length factor, one multiplication each; so the
  // shape, built once at factors 1, scaled here gives the very table a
  // rebuild would, without the shape and its resampling at every position.
  std::unique_ptr<TProfileTableRec> Unit;
  void BuildTable(float height, float sizeY) {
    const float plateau = B.Plateau;
    const bool point = B.Kind == kBrushPoint;
    if (!Unit) {
      Unit = std::make_unique<TProfileTableRec>();
      if (point)
        BuildStandardProfileTable(B.Profile + 128, *Unit, 1.0f, plateau, 1.0f, 1.0f);
      else
        BuildStandardProfileTable(B.Profile, *Unit, 1.0f, plateau, 1 / (plateau + 1), 1.0f);
    }
    const float lengthFactor = point ? sizeY / (plateau + 1) : 1.0f;
    TProfileTableRec& t = *Table;
    for (size_t j = 0; j < t.Heights.size(); ++j) t.Heights[j] = height * Unit->Heights[j];
    t.Length = Unit->Length * lengthFactor;
    t.Step = Unit->Step * lengthFactor;
    t.EndHeight = Unit->EndHeight * height;
    TableHeight = height;
  }

  // The elliptical brush in bulk (sculpt_brush_rows): the cells of a run of
  // rows gathered, their table indices and counts worked in two passes, and
  // the greater counts kept. Its table is the unit shape's, the height
  // applied per cell as the table would (the elliptical brush's table does
  // not depend on its size), so a new depth costs no table.
  std::vector<float> UnitHeights;  // the shape's samples, its end, a zero
  std::vector<double> ColumnX;     // origin X + column x cell X
  std::vector<double> FlatX, FlatY;
  std::vector<int32_t> IndexY, IndexX, Counts;
  struct TSpan {
    int32_t Row, First, Count;
  };
  std::vector<TSpan> Spans;
  static constexpr int32_t kLanes = 8;  // the runs are padded to whole vectors

  bool BulkEllipse(float height, float base) const {
    const TReliefHeader& h = Raster.Header;
    const double length = Unit->Length, step = Unit->Step;
    // Strictly inside (-1, 1) both peak factors are positive.
    return !Raster.Rows.empty() && std::fabs(B.PeakX) < 1 && std::fabs(B.PeakY) < 1 &&
           length > 0 && step > 0 && std::isfinite(length) && length / step < 9999.5 &&
           std::isfinite(height) && std::isfinite(base) && h.HeightStep > 0 &&
           std::isfinite(h.HeightStep);
  }

  void FlushSpans(const TEllipseBrushFrame& frame, float height, float base, int32_t total) {
    const int32_t padded = (total + kLanes - 1) / kLanes * kLanes;
    std::fill(FlatX.begin() + total, FlatX.begin() + padded, 0.0);
    std::fill(FlatY.begin() + total, FlatY.begin() + padded, 0.0);
    EllipseBrushIndices(padded, FlatX.data(), FlatY.data(), frame, IndexY.data(), IndexX.data());
    EllipseBrushCounts(padded, IndexY.data(), IndexX.data(), UnitHeights.data(), height, base,
                       Raster.Header.HeightStep, Counts.data());
    const int32_t* counts = Counts.data();
    for (const TSpan& span : Spans) {
      KeepGreaterCounts(span.Count, counts, Raster.Rows[size_t(span.Row)].get() + span.First);
      counts += span.Count;
    }
    Spans.clear();
  }

  void Point(const TElementRec& at, float rx, float ry, float base) {
    const TReliefHeader& h = Raster.Header;
    const int32_t columns = std::min<int32_t>(int32_t(h.Columns), Raster.CellColumns);
    const int32_t rows = Raster.RowCount();
    const double cx = h.CellX, cy = h.CellY, step = h.HeightStep;
    const int32_t r0 = std::max<int32_t>(
        BandFirst, std::max<int32_t>(0, int32_t(std::ceil((at.Y - ry - h.OriginY) / cy))));
    const int32_t r1 = std::min<int32_t>(
        BandLast, std::min<int32_t>(rows - 1, int32_t(std::floor((at.Y + ry - h.OriginY) / cy))));
    const TProfileTableRec& t = *Table;
    const double x0 = double(at.X) - h.OriginX;
    for (int32_t r = r0; r <= r1; ++r) {
      const double dy = h.OriginY + r * cy - at.Y;
      if (std::fabs(dy) > ry) continue;
      const double hw = std::sqrt(std::max(0.0, 1 - (dy / ry) * (dy / ry))) * rx;
      const int32_t c1 = std::max<int32_t>(0, int32_t(std::nearbyint((x0 - hw) / cx)));
      const int32_t c2 = std::min<int32_t>(columns - 1, int32_t(std::nearbyint((x0 + hw) / cx)));
      int16_t* cells = Raster.Rows[size_t(r)].get();
      for (int32_t i = c1; i <= c2; ++i) {
        const double f = (i * cx - x0) * ry / rx;
        const double d = std::sqrt(dy * dy + f * f);
        if (d > t.Length) continue;
        const int64_t k = int64_t(d / t.Step);
        const float v = k < kProfileSamples ? t.Heights[size_t(k)] : t.EndHeight;
        if (v <= kHeightFloor) continue;
        cells[i] = std::max(cells[i], ClampCount((double(v) + base) / step));
      }
    }
  }

  void Ellipse(const TElementRec& at, float rx, float ry, float height, float base, double u) {
    const TReliefHeader& h = Raster.Header;
    if (rx < h.CellX || ry < h.CellY) return;
    const int32_t columns = std::min<int32_t>(int32_t(h.Columns), Raster.CellColumns);
    const int32_t rows = Raster.RowCount();
    const double cx = h.CellX, cy = h.CellY, step = h.HeightStep;
    const double c = std::cos(u), s = std::sin(u);
    const double irx = 1.0 / (double(rx) * rx), iry = 1.0 / (double(ry) * ry);
    // The turned ellipse row by row: a quadratic in dx for each row.
    const double A = c * c * irx + s * s * iry;
    const double reachY = std::sqrt(double(rx) * rx * s * s + double(ry) * ry * c * c);
    const int32_t r0 = std::max<int32_t>(
        BandFirst, std::max<int32_t>(0, int32_t(std::ceil((at.Y - reachY - h.OriginY) / cy))));
    const int32_t r1 = std::min<int32_t>(
        BandLast,
        std::min<int32_t>(rows - 1, int32_t(std::floor((at.Y + reachY - h.OriginY) / cy))));
    const bool bulk = BulkEllipse(height, base) && columns > 0;
    TEllipseBrushFrame frame;
    int32_t total = 0, capacity = 0;
    if (bulk) {
      frame = {c, s, rx, ry, 1 + B.PeakY, 1 - B.PeakY, 1 + B.PeakX, 1 - B.PeakX,
               Unit->Length, Unit->Step};
      if (ColumnX.size() != size_t(columns)) {
        ColumnX.resize(size_t(columns));
        for (int32_t i = 0; i < columns; ++i) ColumnX[size_t(i)] = h.OriginX + i * cx;
      }
      if (UnitHeights.empty()) {
        UnitHeights.assign(Unit->Heights.begin(), Unit->Heights.end());
        UnitHeights.push_back(Unit->EndHeight);
        UnitHeights.push_back(0);
      }
      // A run holds at least one whole row; wider brushes flush more often.
      capacity = std::max(columns, 4096);
      const size_t room = size_t(capacity + kLanes);
      if (FlatX.size() < room) {
        FlatX.resize(room), FlatY.resize(room);
        IndexY.resize(room), IndexX.resize(room), Counts.resize(room);
      }
    } else if (!(TableHeight == height)) {
      BuildTable(height, ry);
    }
    const TProfileTableRec& t = *Table;
    for (int32_t r = r0; r <= r1; ++r) {
      const double dy = h.OriginY + r * cy - at.Y;
      const double Bq = 2 * dy * c * s * (irx - iry);
      const double Cq = dy * dy * (s * s * irx + c * c * iry) - 1;
      const double disc = Bq * Bq - 4 * A * Cq;
      if (disc < 0) continue;
      const double root = std::sqrt(disc);
      const double xl = at.X + (-Bq - root) / (2 * A), xr = at.X + (-Bq + root) / (2 * A);
      const int32_t cl = std::max<int32_t>(0, int32_t(std::nearbyint((xl - h.OriginX) / cx)));
      const int32_t cr =
          std::min<int32_t>(columns - 1, int32_t(std::nearbyint((xr - h.OriginX) / cx)));
      if (bulk) {
        if (cr < cl) continue;
        const int32_t n = cr - cl + 1;
        if (total + n > capacity) {
          FlushSpans(frame, height, base, total);
          total = 0;
        }
        EllipseBrushRow(n, ColumnX.data() + cl, at.X, dy, FlatX.data() + total,
                        FlatY.data() + total);
        Spans.push_back({r, cl, n});
        total += n;
        continue;
      }
      int16_t* cells = Raster.Rows[size_t(r)].get();
      for (int32_t i = cl; i <= cr; ++i) {
        const double dx = h.OriginX + i * cx - at.X;
        // Into the brush frame: turned by -u.
        const double xb = dx * c + dy * s, yb = -dx * s + dy * c;
        const float v = EllipseBrushHeight(t, rx, ry, B.PeakX, B.PeakY, xb, yb);
        cells[i] = std::max(cells[i], ClampCount((double(v) + base) / step));
      }
    }
    if (total > 0) FlushSpans(frame, height, base, total);
  }

  void Relief(const TElementRec& at, float sizeX, float sizeY, float height, float base,
              double u) {
    const double w = double(Box[1].X) - Box[0].X, hh = double(Box[1].Y) - Box[0].Y;
    const double zr = double(Box[1].Z) - Box[0].Z;
    if (!(w > 0) || !(hh > 0)) return;
    // The stamp's Z extent becomes the brush height; a flat stamp has none
    // to scale and stamps its own height.
    const TElementRec scale{kOpDraw, float(2 * sizeX / w), float(2 * sizeY / hh),
                            zr > 0 ? float(height / zr) : 1.0f};
    StampReliefFileCentred(Raster, RowIndex, TElementRec{kOpDraw, at.X, at.Y, base},
                           Show ? 1 : 0, Box, Work, scale, float(u));
  }

  // The brush's size, height and base at a position, by the 3D method.
  void Measures(const TBrushPoint& p, float& sizeX, float& sizeY, float& height,
                float& base) const {
    const float z = std::max(std::fabs(p.Point.Z), 0.01f);
    sizeX = B.SizeX, sizeY = B.SizeY, height = B.Height, base = B.Level;
    switch (B.Method) {
      case kMethodSize: sizeX *= z; sizeY *= z; height *= z; break;
      case kMethodHeight: height *= z; break;
      case kMethodBase: base = B.Level * z; break;
      default: break;
    }
  }

  // The rows a position may reach (the point and the elliptical brush
  // reach no farther than their greater half-axis from the centre), a row
  // wider on each side than the exact span worked out when stamping. The
  // point brush works its span in float, the elliptical one in double:
  // the wider of both.
  void ReachedRows(const TBrushPoint& p, int32_t& first, int32_t& last) const {
    float sizeX = 0, sizeY = 0, height = 0, base = 0;
    Measures(p, sizeX, sizeY, height, base);
    const TReliefHeader& h = Raster.Header;
    const float reach = std::max(sizeX, sizeY), y = p.Point.Y;
    const double cy = h.CellY;
    const double lo = std::min(std::floor(double(y - reach - h.OriginY) / cy),
                               std::floor((double(y) - reach - h.OriginY) / cy)) - 1;
    const double hi = std::max(std::ceil(double(y + reach - h.OriginY) / cy),
                               std::ceil((double(y) + reach - h.OriginY) / cy)) + 1;
    const double rows = Raster.RowCount();
    // Far positions reach no row; those not a number every row (their
    // stamp decides).
    first = lo >= 0 ? (lo < rows ? int32_t(lo) : int32_t(rows)) : 0;
    last = hi < rows ? (hi >= 0 ? int32_t(hi) : -1) : int32_t(rows) - 1;
  }

  void Stamp(const TBrushPoint& p) {
    const float z = std::max(std::fabs(p.Point.Z), 0.01f);
    float sizeX = 0, sizeY = 0, height = 0, base = 0;
    Measures(p, sizeX, sizeY, height, base);
    // Equal depths along a line keep the table of the last position. The
    // elliptical brush builds its table only where it needs one.
    if ((B.Method == kMethodSize || B.Method == kMethodHeight) && B.Kind == kBrushPoint &&
        z != TableZ) {
      BuildTable(height, sizeY);
      TableZ = z;
    }
    double u = double(B.Angle) * kPi / 180;
    if (B.Turn != 0) u += p.Angle;
    switch (B.Kind) {
      case kBrushPoint: Point(p.Point, sizeX, sizeY, base); break;
      case kBrushRelief: Relief(p.Point, sizeX, sizeY, height, base, u); break;
      default: Ellipse(p.Point, sizeX, sizeY, height, base, u); break;
    }
  }
};

// --- Threads ------------------------------------------------------------------------

constexpr int32_t kMostThreads = 8;
// Bands are handed out a few per thread so that a thread held up by other
// work delays the run by less; narrower bands cost more than they save, as
// do threads for runs of fewer cell visits than this.
constexpr int32_t kBandsPerThread = 3;
constexpr int32_t kRowsPerBand = 4;
constexpr double kLeastThreadedCells = 1 << 19;
// A row's own cost in cells, beside its span.
constexpr double kRowCost = 16;

// The rows each position may reach, and where the bands start.
struct TBands {
  std::vector<std::pair<int32_t, int32_t>> Reach;  // per position
  std::vector<int32_t> Starts{0};                  // and one past the last row
  int32_t Threads = 1;
};

// A position's cells spread evenly over the rows its (turned) ellipse
// crosses, the rows held in load as differences: the ellipse's area over
// its rows, with a row's own cost.
void AddRowLoads(const TStamper& s, const TBrushPoint& p, std::vector<double>& load) {
  float rx = 0, ry = 0, height = 0, base = 0;
  s.Measures(p, rx, ry, height, base);
  const TReliefHeader& h = s.Raster.Header;
  double u = 0;
  if (s.B.Kind != kBrushPoint) u = double(s.B.Angle) * kPi / 180 + (s.B.Turn != 0 ? p.Angle : 0);
  const double c = std::cos(u), sn = std::sin(u);
  const double reachY = std::sqrt(double(rx) * rx * sn * sn + double(ry) * ry * c * c);
  const double y = double(p.Point.Y) - h.OriginY;
  const double lo = std::max(0.0, std::ceil((y - reachY) / h.CellY));
  const double hi = std::min(double(s.Raster.RowCount() - 1), std::floor((y + reachY) / h.CellY));
  if (!(lo <= hi)) return;
  const double cells = kPi * double(rx) * ry / (h.CellX * h.CellY) / (hi - lo + 1) + kRowCost;
  if (!std::isfinite(cells)) return;
  load[size_t(lo)] += cells;
  load[size_t(hi) + 1] -= cells;
}

// One band when the run is small or one thread is asked for; else bands
// of about equal cells over the rows the positions reach.
TBands CutBands(const TStamper& s, const std::vector<TBrushPoint>& path) {
  const int32_t rows = s.Raster.RowCount();
  TBands bands;
  const int32_t asked = SculptThreads > 0
                            ? SculptThreads
                            : std::min<int32_t>(kMostThreads,
                                                int32_t(std::thread::hardware_concurrency()));
  // The relief file brush reads its stamp file as it goes: one thread.
  if (asked <= 1 || rows <= 1 || path.empty() || s.B.Kind == kBrushRelief) {
    bands.Starts.push_back(rows);
    return bands;
  }
  std::vector<double> load(size_t(rows) + 1, 0.0);
  for (const TBrushPoint& p : path) AddRowLoads(s, p, load);
  // Per row, then running.
  double row = 0, total = 0;
  int32_t reached = 0;
  for (int32_t r = 0; r < rows; ++r) {
    row += load[size_t(r)];
    if (row > 0.5) ++reached;
    load[size_t(r)] = total += std::max(row, 0.0);
  }
  const int32_t threads = SculptThreads <= 0 && total < kLeastThreadedCells ? 1 : asked;
  const int32_t count = std::min(threads * kBandsPerThread, std::max(1, reached / kRowsPerBand));
  if (threads <= 1 || count <= 1) {
    bands.Starts.push_back(rows);
    return bands;
  }
  int32_t r = 0;
  for (int32_t k = 1; k < count; ++k) {
    const double share = total * k / count;
    while (r < rows - 1 && load[size_t(r)] < share) ++r;
    if (r + 1 > bands.Starts.back() && r + 1 < rows) bands.Starts.push_back(r + 1);
  }
  bands.Starts.push_back(rows);
  bands.Threads = std::min<int32_t>(threads, int32_t(bands.Starts.size()) - 1);
  bands.Reach.reserve(path.size());
  for (const TBrushPoint& p : path) {
    int32_t first = 0, last = 0;
    s.ReachedRows(p, first, last);
    bands.Reach.emplace_back(first, last);
  }
  return bands;
}

// Stamps every position in order, the progress moving and Escape asked on
// this thread. With several bands each band takes every position that
// reaches it, in order, and writes its own rows only, so each cell sees the
// same stamps in the same order as on one thread, and the result is the
// same bit for bit whichever thread stamps a band.
void StampPath(TStamper& s, const std::vector<TBrushPoint>& path, const TBands& bands,
               const std::function<void(TStamper&)>& prepare) {
  const size_t count = bands.Starts.size() - 1;
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  const double n = double(path.size());
  double start = 0, factor = 0;
  ProgressPercentStart(start, factor, n * double(count), 0);
  auto work = [&](TStamper& w, bool main) {
    for (size_t band = next++; band < count; band = next++) {
      w.BandFirst = bands.Starts[band];
      w.BandLast = bands.Starts[band + 1] - 1;
      const bool whole = count == 1;
      for (size_t i = 0; i < path.size(); ++i) {
        if (stop.load(std::memory_order_relaxed)) return;
        const bool reaches = whole || (bands.Reach[i].second >= w.BandFirst &&
                                       bands.Reach[i].first <= w.BandLast);
        if (reaches) w.Stamp(path[i]);
        if (!main || !(reaches || (i & 63) == 0)) continue;
        // The bands handed out so far, the earlier ones counted as done.
        if ((i & 63) == 0)
          ProgressPercentStep(factor, start, double(next.load() - 1) * n + double(i));
        if (PendingErrorCode == 0 && CheckEscAbort()) PendingErrorCode = 1;
        if (PendingErrorCode != 0) {
          stop = true;
          return;
        }
      }
    }
  };
  std::vector<std::unique_ptr<TStamper>> others;
  std::vector<std::thread> pool;
  for (int32_t t = 1; t < bands.Threads; ++t) {
    others.push_back(std::make_unique<TStamper>(s.Raster, s.B, s.Show));
    prepare(*others.back());
    try {
      pool.emplace_back(work, std::ref(*others.back()), false);
    } catch (const std::system_error&) {
      break;  // the threads there are take every band
    }
  }
  work(s, true);
  for (std::thread& t : pool) t.join();
}

// --- The command -------------------------------------------------------------------

struct TSculptValues {
  TSculptBrush Brush;
  uint8_t Mode = 1;
};

TSculptValues& Values() {
  static TSculptValues v;
  return v;
}

void FromProps(const TSculptProps& p, TSculptValues& v) {
  TSculptBrush& b = v.Brush;
  b.Kind = p.Source;
  b.File = p.File;
  b.SmoothRadius = p.Value3;
  b.Method = p.Method;
  b.SizeX = p.Value5;
  b.SizeY = p.Value6;
  b.Height = p.Height;
  b.Plateau = p.Value8;
  b.Angle = p.Angle;
  b.Turn = p.Value10;
  b.Profile = p.Gradient;
  b.PeakX = p.X;
  b.PeakY = p.Y;
  b.Level = p.LowerLimit;
  v.Mode = uint8_t(p.Mode);
}

TSculptProps ToProps(const TSculptValues& v) {
  const TSculptBrush& b = v.Brush;
  TSculptProps p;
  p.Source = b.Kind;
  p.File = b.File;
  p.Value3 = b.SmoothRadius;
  p.Method = b.Method;
  p.Value5 = b.SizeX;
  p.Value6 = b.SizeY;
  p.Height = b.Height;
  p.Value8 = b.Plateau;
  p.Angle = b.Angle;
  p.Value10 = b.Turn;
  p.Gradient = b.Profile;
  p.X = b.PeakX;
  p.Y = b.PeakY;
  p.LowerLimit = b.Level;
  p.Mode = v.Mode;
  return p;
}

std::string BrushName(int16_t kind) {
  switch (kind) {
    case kBrushPoint: return GetText(kPointText, -20);
    case kBrushRelief: return GetText(kReliefText, -20);
    case kBrushEllipse: return GetText(kEllipseText, -20);
    case kBrushSmooth: return GetText(kSmoothText, -20);
    default: return GetText(kErrorText, -20);
  }
}

std::string MethodName(int16_t method) {
  switch (method) {
    case kMethodNone: return GetText(kUnchangedText, -20);
    case kMethodSize: return GetText(kPointSizeText, -20);
    case kMethodHeight: return GetText(kHeightText, -20);
    case kMethodBase: return GetText(kLevelText, -20);
    default: return GetText(kErrorText, -20);
  }
}

void ProfileNameAndPicture(int16_t kind, std::string& name, std::string& picture) {
  switch (kind) {
    case 0: name = GetText(kNoProfileText, -20), picture = "RelSprung"; break;
    case 1: name = GetText(kLinearText, -20), picture = "RelLLin"; break;
    case 2: name = GetText(kRadiusText, -20), picture = "_RELLRADIUS"; break;
    case 4: name = GetText(kParabolaText, -20), picture = "RelLParab"; break;
    case 5: name = GetText(kCubicText, -20), picture = "RelLCUBIC"; break;
    default: name = GetText(kErrorText, -20), picture = ""; break;
  }
}

int16_t NextProfile(int16_t kind) {
  switch (kind) {
    case 0: return 1;
    case 1: return 2;
    case 2:
    case 3: return 4;
    case 4: return 5;
    default: return 0;
  }
}

// The file's name without folder and extension.
std::string BareName(const std::string& file) {
  std::string name = platform::ToHostPath(file);
  const size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::string Value(float v) { return ConstructionValueText(v); }

TConstructionKind CommandKind() {
  TSculptValues& v = Values();
  TSculptBrush& b = v.Brush;
  TConstructionKind k;
  k.Row = FindReliefKind(kKindCode);
  k.Title = GetText(kTitleText, -20);
  k.Shape = kAnyShape;
  k.Op12Mode = 1;
  k.Join = TPenUpJoin::kAfterRaster;
  k.Mode = &v.Mode;
  k.CombineOptions = (kItemLevel + 1) | kCombineInvert | kCombineScale | kCombineAndClear;
  k.Read = [&v](int32_t n) {
    TSculptProps p;
    if (n <= 0 || !ReadSculptProperties(n, p)) p = TSculptProps{};
    FromProps(p, v);
    // A stamp file that has gone is told once on re-edit.
    if (n > 0) StampReliefCheck(v.Brush.Kind, v.Brush.File);
  };
  k.Entries = [&b](TMenuRec& menu, const TConstructionRun&) {
    auto entry = [&menu](int32_t item, std::string text, std::string picture, bool active) {
      menu.Items[size_t(item)] = std::move(text);
      menu.Icons[size_t(item)] = std::move(picture);
      menu.Colours[size_t(item)] = active ? kActiveColours : kPassiveColours;
    };
    const bool point = b.Kind == kBrushPoint, relief = b.Kind == kBrushRelief;
    const bool ellipse = b.Kind == kBrushEllipse || b.Kind == kBrushSmooth;
    entry(kItemBrush, GetText(kBrushText, -20) + ":" + BrushName(b.Kind), "Relief", true);
    entry(kItemFile, GetText(kReliefText, -20) + ":\"" + BareName(b.File) + "\"", "Relief",
          relief);
    entry(kItemRadius, GetText(kRadiusText, -20) + ":" + Value(b.SmoothRadius), "BAHNGLAE",
          b.Kind == kBrushSmooth);
    entry(kItemMethod, GetText(kMethodText, -20) + ":" + MethodName(b.Method), "Relief", true);
    entry(kItemSizeX, GetText(kSizeXText, -20) + ":" + Value(b.SizeX), "ProjER", true);
    entry(kItemSizeY, GetText(kSizeYText, -20) + ":" + Value(b.SizeY), "ProjER", true);
    entry(kItemHeight, GetText(kHeightText, -20) + ":" + Value(b.Height), "ProjEZ", true);
    entry(kItemPlateau, GetText(kPlateauText, -20) + ":" + Value(b.Plateau), "RelSpiegFla",
          point || ellipse);
    entry(kItemAngle, GetText(kAngleText, -20) + ":" + Value(b.Angle), "DreheWagger",
          !point && b.Kind >= 0 && b.Kind <= 3);
    entry(kItemTurn, GetText(kTurnText, -20) + ":" + GetText(b.Turn != 0 ? kYesText : kNoText, -8),
          "DREHEN", !point && b.Kind >= 0 && b.Kind <= 3);
    std::string profile, picture;
    ProfileNameAndPicture(b.Profile, profile, picture);
    entry(kItemProfile, GetText(kProfileText, -20) + ":" + profile, picture, point || ellipse);
    entry(kItemPeakX, GetText(kPeakText, -20) + " X:" + Value(b.PeakX), "PPosEingabe", ellipse);
    entry(kItemPeakY, GetText(kPeakText, -20) + " Y:" + Value(b.PeakY), "PPosEingabe", ellipse);
    entry(kItemLevel, GetText(kLevelText, -20) + ":" + Value(b.Level), "GrenzeUnten", true);
    return int32_t(kItemLevel);
  };
  k.Choose = [&b](int32_t item, TConstructionRun&) {
    uint8_t exit = 0;
    auto spin = [&exit](const std::string& caption, float& value, float min, float max,
                        float step) {
      AskRealSpinner(caption, kSpinnerRow, value, min, max, step, exit);
    };
    switch (item) {
      case kItemBrush: b.Kind = int16_t(b.Kind >= 0 && b.Kind < 3 ? b.Kind + 1 : 0); break;
      case kItemFile:
        if (b.Kind == kBrushRelief) {
          std::string chosen;
          ChooseReliefFile(chosen);
          if (!chosen.empty()) b.File = chosen;
        }
        break;
      case kItemRadius:
        if (b.Kind == kBrushSmooth) spin(GetText(kRadiusText, -20), b.SmoothRadius, 0.01f, 100, 0.1f);
        break;
      case kItemMethod: b.Method = int16_t(b.Method >= 0 && b.Method < 3 ? b.Method + 1 : 0); break;
      case kItemSizeX: spin(GetText(kSizeXText, -20), b.SizeX, 0.01f, 100, 0.1f); break;
      case kItemSizeY: spin(GetText(kSizeYText, -20), b.SizeY, 0.01f, 100, 0.1f); break;
      case kItemHeight: spin(GetText(kHeightText, -20), b.Height, 0.01f, 100, 0.1f); break;
      case kItemPlateau: spin(GetText(kPlateauText, -20), b.Plateau, 0, 0.9f, 0.1f); break;
      case kItemAngle: spin(GetText(kAngleText, -20), b.Angle, -180, 180, 1); break;
      case kItemTurn: b.Turn = b.Turn != 0 ? 0 : 1; break;
      case kItemProfile: b.Profile = NextProfile(b.Profile); break;
      case kItemPeakX: spin(GetText(kPeakText, -20) + "X", b.PeakX, -0.9f, 0.9f, 0.1f); break;
      case kItemPeakY: spin(GetText(kPeakText, -20) + "Y", b.PeakY, -0.9f, 0.9f, 0.1f); break;
      case kItemLevel:
        ReliefPickers().InputHeightOrPick(GetText(kLevelText, -25), b.Level, kSpinnerRow, 0);
        break;
      default: break;
    }
  };
  k.Kernel = [&b](TReliefRaster& raster, TConstructionRun& run) {
    // A new object whose stamp file is missing is stored uncomputed.
    if (run.NewObject != 0 && !StampReliefCheck(b.Kind, b.File)) return;
    SculptIntoRaster(raster, b, false);
  };
  k.Write = [&v] { WriteSculptProperties(kSelection, ToProps(v)); };
  return k;
}

}  // namespace

std::vector<TBrushPoint> BrushPathPoints(const std::vector<TElementRec>& records, float spacing) {
  std::vector<TBrushPoint> out;
  bool full = false;
  std::vector<TElementRec> line;
  auto flush = [&] {
    if (line.size() >= 2 && !full) PolylinePositions(line, spacing, out, full);
    line.clear();
  };
  for (const TElementRec& r : records) {
    if (r.Op == kOpMove) {
      flush();
      line.push_back(r);
    } else if (IsDraw(r.Op)) {
      line.push_back(r);
    }
  }
  flush();
  if (full) ShowWarning(GetText(kTooManyText, -39));
  return out;
}

bool StampReliefCheck(int16_t brushKind, std::string& fileName) {
  if (brushKind != kBrushRelief) return true;
  if (!fileName.empty()) {
    // A stored Windows path is found through the host's name mapping.
    const std::string found = platform::FindFileCaseInsensitive(platform::ToHostPath(fileName));
    if (!found.empty()) return true;
  }
  ShowErrorText(GetText(kStampMissingText, -39));
  fileName.clear();
  return false;
}

float EllipseBrushHeight(const TProfileTableRec& profile, float rx, float ry, float ox, float oy,
                         double x, double y) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  if (ax >= rx || ay >= ry) return 0;
  // Across Y: the half-chord at x, rising from the edge to the ridge at oy d.
  const double d = std::sqrt(1 - (ax / rx) * (ax / rx)) * ry;
  if (d <= 0) return 0;
  double e = std::fabs(d + y), g = d * (1 + oy);
  const double ty = e <= g ? e / g : std::fabs(y - d) / (d * (1 - oy));
  // Across X likewise.
  const double c = std::sqrt(1 - (ay / ry) * (ay / ry)) * rx;
  if (c <= 0) return 0;
  e = std::fabs(c + x), g = c * (1 + ox);
  const double tx = e <= g ? e / g : std::fabs(x - c) / (c * (1 - ox));
  const double py = ProfileAt(profile, ty), px = ProfileAt(profile, tx);
  return float(std::sqrt(std::max(0.0, py * px)));
}

void SculptIntoRaster(TReliefRaster& raster, TSculptBrush b, bool show) {
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  records.resize(size_t(std::max(count, 0)));
  PendingErrorCode = 0;
  b.Plateau = std::min(b.Plateau, 0.9f);
  const TReliefHeader& h = raster.Header;
  const float spacing = h.CellX + h.CellY;
  const std::vector<TBrushPoint> path = BrushPathPoints(records, spacing);
  TStamper s(raster, b, show);
  TSculptBrush& sb = s.B;
  switch (sb.Kind) {
    case kBrushPoint:
      sb.Angle = 0, sb.Turn = 0, sb.File.clear(), sb.PeakX = sb.PeakY = 0, sb.SmoothRadius = 0;
      s.BuildTable(sb.Height, sb.SizeY);
      break;
    case kBrushRelief:
      sb.PeakX = sb.PeakY = 0, sb.SmoothRadius = 0;
      if (!StampReliefCheck(sb.Kind, sb.File)) {
        PendingErrorCode = 1;
        break;
      }
      s.Work = platform::FindFileCaseInsensitive(platform::ToHostPath(sb.File));
      MakeWorkingRelief(s.Work);
      if (s.Work.empty()) {
        // There, but no relief could be read from it: told already.
        PendingErrorCode = 1;
        break;
      }
      ReliefFileBox(s.Work, s.Box);
      break;
    case kBrushSmooth:
      // A radius that small comes only from a stored record: nothing is done.
      if (sb.SmoothRadius < 0.01f) {
        PendingErrorCode = 1;
        break;
      }
      [[fallthrough]];
    default:
      sb.Angle = std::clamp(sb.Angle, -180.0f, 180.0f);
      sb.File.clear();
      if (sb.Kind != kBrushSmooth) sb.SmoothRadius = 0;
      s.BuildTable(sb.Height, sb.SizeY);
      break;
  }
  if (PendingErrorCode != 0) return;
  StampPath(s, path, CutBands(s, path),
            [&sb](TStamper& w) { w.BuildTable(sb.Height, sb.SizeY); });
  if (PendingErrorCode != 0) return;
  if (sb.Kind == kBrushSmooth && !path.empty()) {
    TReliefRaster source;
    LoadRasterFileReversed(CurrentReliefName(), source);
    VariableRadiusSmoothing(source, raster, 5, false, 1.0f, sb.SmoothRadius);
  }
}

void SculptKernel(const TSculptBrush& brush, bool show, uint8_t mode) {
  TReliefRaster raster;
  int32_t copyFlag = 0;
  ReliefRasterCreate(raster, copyFlag);
  if (PendingErrorCode == 0) SculptIntoRaster(raster, brush, show);
  ReliefRasterFinish(raster, copyFlag, mode);
}

void SculptCommand(uint8_t isNew) { RunConstructionCommand(CommandKind(), isNew); }

void SculptRecompute(int32_t n) {
  TConstructionKind k = CommandKind();
  TSculptValues& v = Values();
  k.Read = [&v](int32_t object) {
    TSculptProps p;
    if (!ReadSculptProperties(object, p)) p = TSculptProps{};
    FromProps(p, v);
    // A stamp file that has gone is told and the object passed over, as an
    // inactive one is (this copy of the values is never stored).
    if (!StampReliefCheck(v.Brush.Kind, v.Brush.File)) v.Mode |= kInactiveBit;
  };
  RunRecomputeFrame(k, n);
}

}  // namespace zarn
