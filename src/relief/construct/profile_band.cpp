#include "relief/construct/profile_band.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/checked_files.h"
#include "geometry/basic_geometry.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/model/raster/raster_gaps.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr int32_t kQuadTries = 6;
constexpr int32_t kProgressFrom = 100;

struct TSegment {
  float AX, AY, BX, BY;
};

// The draw segments of the whole block, and a grid over them: each grid
// cell lists, in their original order, the segments whose box grown by the
// search reach touches it, so that a cell's candidates include every
// segment that can be within reach, visited in the order of a full search.
class TSegmentIndex {
 public:
  // reach: the distance beyond which no segment is wanted.
  TSegmentIndex(std::span<const TElementRec> records, int32_t count, float reach, bool grid) {
    for (int32_t i = 1; i < count; ++i) {
      const TElementRec& b = records[size_t(i)];
      if (b.Op != kOpDraw && b.Op != kOpDraw3D) continue;
      const TElementRec& a = records[size_t(i - 1)];
      const float ax = a.X, ay = a.Y, bx = b.X, by = b.Y;  // packed records: copies
      segments_.push_back({ax, ay, bx, by});
      boxes_.push_back({std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)});
    }
    if (!grid || segments_.empty()) return;
    // A little wider than the reach, so that a segment whose rounded
    // distance falls below the reach is listed whatever the rounding.
    const double r = double(reach) * 1.001 + 1e-6;
    float x0 = segments_[0].AX, y0 = segments_[0].AY, x1 = x0, y1 = y0;
    for (const TBox& b : boxes_) {
      x0 = std::min(x0, b.X0);
      x1 = std::max(x1, b.X1);
      y0 = std::min(y0, b.Y0);
      y1 = std::max(y1, b.Y1);
    }
    x0_ = double(x0) - r;
    y0_ = double(y0) - r;
    const double w = double(x1) - x0 + 2 * r, h = double(y1) - y0 + 2 * r;
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return;
    // About as many grid cells as segments, each at least half the reach
    // wide: a cell's list then holds little more than the segments within
    // reach of it. Long segments crossing many cells widen the grid until
    // the lists stay within bounds.
    double side = std::max(std::sqrt(w * h / double(segments_.size())), r / 2);
    for (;;) {
      nx_ = int32_t(std::clamp(std::ceil(w / side), 1.0, 4096.0));
      ny_ = int32_t(std::clamp(std::ceil(h / side), 1.0, 4096.0));
      sx_ = w / nx_;
      sy_ = h / ny_;
      int64_t entries = 0;
      for (const TBox& b : boxes_)
        entries += int64_t(Column(b.X1 + r) - Column(b.X0 - r) + 1) *
                   int64_t(Row(b.Y1 + r) - Row(b.Y0 - r) + 1);
      if (entries <= kMaxEntries || (nx_ == 1 && ny_ == 1)) break;
      side *= 2;
    }
    // The lists one after the other: first[c] .. first[c + 1] for grid cell c.
    first_.assign(size_t(nx_) * size_t(ny_) + 1, 0);
    auto each = [&](int32_t k, auto&& f) {
      const TBox& b = boxes_[size_t(k)];
      const int32_t c0 = Column(b.X0 - r), c1 = Column(b.X1 + r);
      const int32_t r0 = Row(b.Y0 - r), r1 = Row(b.Y1 + r);
      for (int32_t y = r0; y <= r1; ++y)
        for (int32_t c = c0; c <= c1; ++c) f(size_t(y) * size_t(nx_) + size_t(c));
    };
    const int32_t n = int32_t(segments_.size());
    for (int32_t k = 0; k < n; ++k) each(k, [&](size_t c) { ++first_[c + 1]; });
    for (size_t c = 1; c < first_.size(); ++c) first_[c] += first_[c - 1];
    lists_.resize(first_.back());
    std::vector<uint32_t> fill(first_.begin(), first_.end() - 1);
    for (int32_t k = 0; k < n; ++k) each(k, [&](size_t c) { lists_[fill[c]++] = k; });
    grid_ = true;
  }

  // The nearest segment whose perpendicular foot falls inside it, closer
  // than the reach (squared); the first one on a tie. -1 for none.
  int32_t Nearest(float x, float y, float reach2, float& distance2) const {
    int32_t best = -1;
    float bestD = reach2;
    auto visit = [&](int32_t k) {
      // A segment whose box lies farther than the best so far cannot be
      // nearer: passed over without the exact distance (with a margin for
      // that distance's rounding, so no tie is lost).
      const TBox& b = boxes_[size_t(k)];
      const double gx = std::max({double(b.X0) - x, 0.0, double(x) - b.X1});
      const double gy = std::max({double(b.Y0) - y, 0.0, double(y) - b.Y1});
      if (gx * gx + gy * gy > double(bestD) * 1.0001 + 1e-12) return;
      const TSegment& s = segments_[size_t(k)];
      // The same distance in double first: far from the exact one's
      // roundings only by parts in 10^15 of the coordinates, so a foot
      // clearly outside or a distance clearly beyond the best so far
      // settles the segment without the exact (long double) one.
      const double dx = double(s.BX) - s.AX, dy = double(s.BY) - s.AY;
      const double len2 = dx * dx + dy * dy;
      if (len2 > 1e-12 && len2 < 1e12) {
        const double ex = double(x) - s.AX, ey = double(y) - s.AY;
        const double t = (ex * dx + ey * dy) / len2;
        if (t < -1e-6 || t > 1 + 1e-6) return;
        const double fx = s.AX + t * dx - x, fy = s.AY + t * dy - y;
        const double scale = std::fabs(double(x)) + std::fabs(double(y)) + 1.0;
        if (fx * fx + fy * fy > double(bestD) * (1 + 1e-6) + 1e-20 * scale * scale) return;
      }
      bool inside = false;
      const float d2 = PerpendicularDistanceSq(PointXY{s.AX, s.AY}, PointXY{s.BX, s.BY}, x, y,
                                               inside);
      if (inside && d2 < bestD) {
        bestD = d2;
        best = k;
      }
    };
    if (grid_) {
      const double gx = (double(x) - x0_) / sx_, gy = (double(y) - y0_) / sy_;
      if (gx < 0 || gy < 0 || gx >= nx_ || gy >= ny_) return -1;
      const size_t c = size_t(int32_t(gy)) * size_t(nx_) + size_t(int32_t(gx));
      for (uint32_t e = first_[c]; e < first_[c + 1]; ++e) visit(lists_[e]);
    } else {
      for (int32_t k = 0; k < int32_t(segments_.size()); ++k) visit(k);
    }
    distance2 = bestD;
    return best;
  }
  const TSegment& operator[](int32_t k) const { return segments_[size_t(k)]; }

 private:
  struct TBox {
    float X0, Y0, X1, Y1;
  };
  static constexpr int64_t kMaxEntries = int64_t(1) << 25;

  int32_t Column(double x) const {
    return std::clamp(int32_t(std::floor((x - x0_) / sx_)), 0, nx_ - 1);
  }
  int32_t Row(double y) const {
    return std::clamp(int32_t(std::floor((y - y0_) / sy_)), 0, ny_ - 1);
  }

  std::vector<TSegment> segments_;
  std::vector<TBox> boxes_;
  bool grid_ = false;
  double x0_ = 0, y0_ = 0, sx_ = 1, sy_ = 1;
  int32_t nx_ = 0, ny_ = 0;
  std::vector<uint32_t> first_;
  std::vector<int32_t> lists_;
};

// Cross product of the line direction and the point taken from the line's
// start: at least 0 counts as left.
double Side(double ax, double ay, double bx, double by, double px, double py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

struct TBand {
  std::span<const TElementRec> Records;
  const TProfileTableRec& Profile;
  TReliefRaster& Raster;
  const TSegmentIndex& Index;
  bool Right = false;
  bool Show = false;
  float Base = 0;
  int32_t RowIndex = 0;

  bool OnBandSide(double cross) const { return Right ? cross < 0 : cross >= 0; }
  int32_t Columns() const { return std::min<int32_t>(Raster.Header.Columns, Raster.CellColumns); }

  void Raise(int16_t* row, int32_t column, double height) const {
    const int16_t v = HeightToCount(height + Base, Raster.Header.HeightStep);
    if (v > row[column]) row[column] = v;
  }

  // The wedge of the profile's circle around M on the band's side of both
  // lines L1 (from l1 to M) and L2 (from M to l2).
  void Wedge(TQuadCorner m, TQuadCorner l1, TQuadCorner l2) {
    const TReliefHeader& h = Raster.Header;
    const double length = Profile.Length, l2sq = length * length;
    TBoxRec box{};
    box.Min = {kOpBoxMin, float(m.X - length), float(m.Y - length)};
    box.Max = {kOpBoxMax, float(m.X + length), float(m.Y + length)};
    double top = 0, bottom = 0;
    ScanLineRange(top, bottom, Raster, box);
    if (!(h.CellY > 0) || !std::isfinite(top) || !std::isfinite(bottom)) return;
    const int32_t columns = Columns();
    const double lines = std::floor((top - bottom) / h.CellY);
    for (double k = 0; k <= lines; ++k) {
      const float y = float(top - k * h.CellY);
      const double dy = double(y) - m.Y, dy2 = dy * dy;
      if (dy2 > l2sq) continue;
      const double c = std::sqrt(l2sq - dy2);
      const double firstReal = std::trunc((m.X - c - h.OriginX) / h.CellX);
      const int32_t first = firstReal < 0 ? 0 : int32_t(std::min(firstReal, 1e9));
      if (first >= columns - 1) continue;
      int32_t last = RoundCellIndex((m.X + c - h.OriginX) / h.CellX);
      if (last < 0) continue;
      if (last > columns - 1) last = columns - 1;
      RasterRowAt(Raster, RowIndex, y);
      int16_t* row = CurrentRasterRow;
      if (row == nullptr) return;
      for (int32_t i = first; i <= last; ++i) {
        const double x = double(h.OriginX) + double(i) * h.CellX;
        const double ex = x - m.X, d2 = ex * ex + dy2;
        if (d2 > l2sq) continue;
        if (!OnBandSide(Side(l1.X, l1.Y, m.X, m.Y, x, y)) ||
            !OnBandSide(Side(m.X, m.Y, l2.X, l2.Y, x, y)))
          continue;
        Raise(row, i, ProfileNearestHeight(Profile, float(std::sqrt(d2))));
      }
      if (Show) DrawRasterSpanScreen(Raster, first, last, WorldToScreenY(y));
    }
  }

  void Quad(const TQuadCorners& quad) {
    const TReliefHeader& h = Raster.Header;
    const int32_t columns = Columns();
    const float length = Profile.Length;
    // A cell whose nearest segment lies at the length or farther gets
    // nothing (its height is 0), so no segment beyond it is looked for.
    const float reach2 = length * length;
    ScanProfileQuad(Raster, quad, h.CellY / 20.0f, kQuadTries, [&](float xa, float xb, float y) {
      const float lo = std::min(xa, xb), hi = std::max(xa, xb);
      int32_t first = RoundCellIndex((double(lo) - h.OriginX) / h.CellX);
      if (first < 0) first = 0;
      if (first >= columns - 1) return;
      int32_t last = RoundCellIndex((double(hi) - h.OriginX) / h.CellX);
      if (last < 0) return;
      last = std::min(last + 1, columns - 1);
      RasterRowAt(Raster, RowIndex, y);
      int16_t* row = CurrentRasterRow;
      if (row == nullptr) return;
      for (int32_t i = first; i <= last; ++i) {
        const float x = float(double(h.OriginX) + double(i) * h.CellX);
        float d2 = 0;
        const int32_t k = Index.Nearest(x, y, reach2, d2);
        if (k < 0) continue;
        const TSegment& s = Index[k];
        if (!OnBandSide(Side(s.AX, s.AY, s.BX, s.BY, x, y))) continue;
        const float d = std::sqrt(d2);
        const float height = d >= length ? 0.0f : ProfileHeightAt(Profile, d);
        if (height > 0) Raise(row, i, height);
      }
      if (Show) DrawRasterSpanScreen(Raster, first, last, WorldToScreenY(y));
    });
  }
};

struct TQuadState {
  TQuadCorners Corners{};
  float NX = 0, NY = 0;  // the signed normal of the reach
  bool Valid = false;
};

bool IsDraw(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }
bool IsStart(uint8_t op) { return op == kOpMove || op == kOpMove3D; }

void RunBand(std::span<const TElementRec> records, int32_t count, uint8_t rightSide, uint8_t show,
             float base, uint8_t roundEnds, const TProfileTableRec& profile,
             TReliefRaster& raster, bool grid) {
  count = std::clamp<int32_t>(count, 0, int32_t(records.size()));
  const float length = profile.Length;
  if (!(length > 0) || raster.Rows.empty()) return;
  const TReliefHeader& h = raster.Header;
  const float minLength = (h.CellX + h.CellY) / 4.0f;
  const float signedReach = rightSide != 0 ? -length : length;
  const TSegmentIndex index(records, count, length, grid);
  TBand band{records, profile, raster, index, rightSide != 0, show != 0, base};
  const bool progress = count > kProgressFrom;
  if (progress) OpenProgressBar(count - 1);

  auto build = [&](const TElementRec& a, const TElementRec& b, TQuadState& q) {
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (!(len > minLength)) {
      q.Valid = false;
      return;
    }
    q.NX = float(signedReach * -dy / len);
    q.NY = float(signedReach * dx / len);
    q.Corners = {{{a.X, a.Y}, {b.X, b.Y}, {b.X + q.NX, b.Y + q.NY}, {a.X + q.NX, a.Y + q.NY}}};
    q.Valid = true;
  };

  int32_t start = 0;
  while (start < count && PendingErrorCode == 0) {
    int32_t end = start + 1;
    while (end < count && !IsStart(records[size_t(end)].Op)) ++end;
    const int32_t n = end - start;
    if (n >= 2) {
      const TElementRec& firstRec = records[size_t(start)];
      const TElementRec& lastRec = records[size_t(end - 1)];
      const bool closed = SamePoint(PointXY{firstRec.X, firstRec.Y}, PointXY{lastRec.X, lastRec.Y});
      TQuadState current, next, lastBuilt;
      bool havePrev = false;
      TElementRec prev{};
      bool firstSegment = true;
      // The record after index i in the walk: at the contour's last record,
      // the contour's second record.
      auto following = [&](int32_t i) -> const TElementRec& {
        return records[size_t(i + 1 < end ? i + 1 : start + 1)];
      };
      for (int32_t i = start; i < end && PendingErrorCode == 0; ++i) {
        if (progress) AdvanceProgressBarTimed(i);
        const TElementRec& rec = records[size_t(i)];
        const bool last = i == end - 1;
        if (IsStart(rec.Op)) {
          prev = rec;
          havePrev = true;
          build(rec, following(i), next);
          if (next.Valid) lastBuilt = next;
        } else if (IsDraw(rec.Op) && havePrev) {
          current = next;
          if (last && !closed)
            next.Valid = false;
          else
            build(rec, following(i), next);
          if (next.Valid) lastBuilt = next;
          const double dx = double(rec.X) - prev.X, dy = double(rec.Y) - prev.Y;
          const double len = std::sqrt(dx * dx + dy * dy);
          // The reach of this segment: its own quad's, else the last one built.
          const TQuadState& own = current.Valid ? current : lastBuilt;
          if (firstSegment && !closed && roundEnds && len > 0) {
            const TQuadCorner e{float(prev.X - length * dx / len), float(prev.Y - length * dy / len)};
            band.Wedge({prev.X, prev.Y}, e, {prev.X + own.NX, prev.Y + own.NY});
          }
          if (current.Valid) band.Quad(current.Corners);
          if (!(last && !closed)) {
            const TElementRec& c = following(i);
            const bool right = IsPointRightOfLine(prev.X, prev.Y, rec.X, rec.Y, c.X, c.Y);
            if ((right && rightSide == 0) || (!right && rightSide != 0)) {
              const TQuadState& after = next.Valid ? next : lastBuilt;
              band.Wedge({rec.X, rec.Y}, {rec.X + own.NX, rec.Y + own.NY},
                         {rec.X + after.NX, rec.Y + after.NY});
            }
          }
          if (last && !closed && roundEnds && len > 0) {
            const TQuadCorner e{float(rec.X + length * dx / len), float(rec.Y + length * dy / len)};
            band.Wedge({rec.X, rec.Y}, {rec.X + own.NX, rec.Y + own.NY}, e);
          }
          firstSegment = false;
          prev = rec;
        }
        if (CheckEscAbort()) PendingErrorCode = 1;
      }
    }
    start = end;
  }
  FillRowGaps(raster, 2);
  FillColumnGaps(raster, 2);
}

}  // namespace

void SweepProfileBand(std::span<const TElementRec> records, int32_t count, uint8_t rightSide,
                      uint8_t show, float base, uint8_t roundEnds,
                      const TProfileTableRec& profile, TReliefRaster& raster) {
  RunBand(records, count, rightSide, show, base, roundEnds, profile, raster, true);
}

void SweepProfileBandUnindexed(std::span<const TElementRec> records, int32_t count,
                               uint8_t rightSide, uint8_t show, float base, uint8_t roundEnds,
                               const TProfileTableRec& profile, TReliefRaster& raster) {
  RunBand(records, count, rightSide, show, base, roundEnds, profile, raster, false);
}

}  // namespace zarn
