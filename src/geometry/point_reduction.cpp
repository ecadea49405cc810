#include "geometry/point_reduction.h"

#include <algorithm>
#include <cmath>

#include "drawing/drawing_layers.h"
#include "foundation/ram_file.h"
#include "foundation/silent_files.h"
#include "geometry/engine_files.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

using Points = std::vector<TElementRec>;

constexpr int32_t kLastContourIndex = kContourPointsMax - 1;  // 49149
constexpr uint8_t kDrawFlagsCopy = 72;
// Bounds the growth loops; the tolerance outgrows any contour long before.
constexpr int kMaxGrowSteps = 400;

// Twice the area of the triangle A, P, Q.
double DoubledArea(const TElementRec& a, const TElementRec& p, const TElementRec& q) {
  return (double(a.X) - p.X) * (double(a.Y) - q.Y) - (double(a.X) - q.X) * (double(a.Y) - p.Y);
}

// Pass 1: a point is kept when the triangle it spans with the anchor and the
// next point is larger than the tolerance; a run of dropped points may keep
// its middle point as a bridge. The last point is always kept.
Points AreaPass(const TElementRec* p, size_t count, double t) {
  Points kept;
  if (count == 0) return kept;
  kept.push_back(p[0]);
  if (count == 1) return kept;
  const size_t n = count - 1;
  size_t a = 0, k = 0;
  for (size_t i = 1; i < n; ++i) {
    if (std::fabs(DoubledArea(p[a], p[i], p[i + 1])) > t) {
      kept.push_back(p[i]);
      a = k = i;
    } else if (i - k > 2) {
      const size_t m = i - (i - k) / 2;
      if (std::fabs(DoubledArea(p[a], p[m], p[i + 1])) > t) {
        kept.push_back(p[m]);
        a = k = m;
      }
    }
  }
  kept.push_back(p[n]);
  return kept;
}

// Pass 2: the deviation of each point from the line anchor -> candidate,
// measured along one axis; points within the spacing of the candidate are
// skipped; the last point is kept. With close, the result ends on a copy of
// its first point.
Points DeviationPass(const Points& q, double t, double spacing, bool close) {
  Points out;
  if (q.empty()) return out;
  out.push_back(q[0]);
  if (q.size() >= 2) {
    TElementRec a = q[0], c = q[1], r = q[1];
    double dx = double(c.X) - a.X, dy = double(c.Y) - a.Y;
    for (size_t i = 2; i < q.size(); ++i) {
      const TElementRec& p = q[i];
      if (std::fabs(double(p.X) - c.X) <= spacing && std::fabs(double(p.Y) - c.Y) <= spacing)
        continue;
      double d;
      if (dx == 0.0 && dy == 0.0) {
        // Anchor and candidate coincide: no line to measure from.
        d = std::max(std::fabs(double(p.X) - a.X), std::fabs(double(p.Y) - a.Y));
      } else if (std::fabs(dx) > std::fabs(dy)) {
        d = std::fabs(p.Y - (a.Y + dy * (double(p.X) - a.X) / dx));
      } else {
        d = std::fabs(p.X - (a.X + dx * (double(p.Y) - a.Y) / dy));
      }
      if (d > t) {
        out.push_back(r);
        a = c;
        c = p;
        dx = double(c.X) - a.X;
        dy = double(c.Y) - a.Y;
      }
      r = p;
    }
    // The last point is kept too, so an open contour keeps its last corner.
    out.push_back(r);
  }
  if (close) {
    const TElementRec& first = out.front();
    TElementRec last = out.back();
    if (last.X != first.X || last.Y != first.Y) {
      TElementRec copy = first;
      copy.Op = kOpDraw;
      if (std::fabs(double(last.X) - first.X) > spacing ||
          std::fabs(double(last.Y) - first.Y) > spacing) {
        out.push_back(copy);
      } else {
        out.back() = copy;
      }
    }
  }
  return out;
}

}  // namespace

float GrowTolerance(float tolerance, float factor) {
  return tolerance < 0.0045f ? tolerance * 3.333f : tolerance * factor;
}

void ThinContour(Points& points, float tolerance, float spacing) {
  double t = tolerance;
  for (int step = 0; step < kMaxGrowSteps; ++step) {
    const Points kept = AreaPass(points.data(), points.size(), t);
    points = DeviationPass(kept, t, spacing, true);
    if (int32_t(points.size()) <= kThinnedPointsMax) return;
    const float f = int32_t(points.size()) > kThinnedPointsMax + 500 ? 2.0f : 1.5f;
    t = GrowTolerance(float(t), f);
  }
}

bool ThinLongContour(const TElementRec* records, size_t count, float tolerance, float spacing,
                     Points& points) {
  const Points kept = AreaPass(records, count, tolerance);
  if (int32_t(kept.size()) > kLongContourAreaMax) return false;
  Points thinned = DeviationPass(kept, tolerance, spacing, false);
  if (int32_t(thinned.size()) > kLastContourIndex) return false;
  points.swap(thinned);
  return true;
}

float ScaleFromExtent(const Points& records, float scaleMode) {
  TBoxRec box;
  ResetBox(box);
  for (const TElementRec& r : records) {
    if (r.Op != kOpDraw && r.Op != kOpMove && r.Op != kOpDraw3D) continue;
    const float x = r.X, y = r.Y;
    if (x < box.Min.X) box.Min.X = x;
    if (y < box.Min.Y) box.Min.Y = y;
    if (x > box.Max.X) box.Max.X = x;
    if (y > box.Max.Y) box.Max.Y = y;
  }
  const float e = std::max(box.Max.X - box.Min.X, box.Max.Y - box.Min.Y);
  switch (int(std::nearbyint(scaleMode))) {
    case -4: return e / 500.0f;
    case -3: return e / 200.0f;
    case -2: return e / 100.0f;
    case -1: return e / 50.0f;
    default: return 1.0f;
  }
}

void ReduceContourPoints(const std::string& source, const std::string& target, int16_t pen,
                         float pointTolerance, float scaleMode, float scaleFactor, float unused) {
  (void)unused;
  if (!FileExistsQuiet(source)) return;
  if (std::nearbyint(scaleMode) == -6.0f) {
    if (!CopyFileBytesQuiet(source, target, false)) PendingErrorCode = kWorkFileWriteFailed;
    DrawElementFile(target, platform::kRop2CopyPen, pen, kDrawFlagsCopy);
    return;
  }
  Points records = LoadWorkRecords<TElementRec>(source);
  float s = std::nearbyint(scaleMode) == -5.0f ? 1.0f : ScaleFromExtent(records, scaleMode);
  if (scaleFactor > 1.0f) s *= scaleFactor;
  // A drawing without extent (all points equal) would divide by zero.
  if (!(s > 0.0f) || !std::isfinite(s)) s = 1.0f;
  if (pen > 0) ReliefSetColor(platform::kRop2CopyPen, pen);

  Points out;
  if (records.size() > 2) {
    const float t = std::max(pointTolerance, kSmallestPointTolerance);
    const float spacing = kPointSpacing / s;
    for (TElementRec& r : records) {
      r.X /= s;
      r.Y /= s;
    }
    Points contour;
    contour.reserve(1024);
    bool inside = false, havePoint0 = false;
    size_t first = 0;  // record number of the contour's move-to

    auto process = [&](size_t end) {
      Points& p = contour;
      float tl = t;
      for (int step = 0; int32_t(p.size()) - 1 >= kLastContourIndex && step < kMaxGrowSteps;
           ++step) {
        Points thinned;
        if (ThinLongContour(records.data() + first, end - first, tl, spacing, thinned)) {
          p.swap(thinned);
          if (int32_t(p.size()) - 1 < kLastContourIndex) break;
        }
        tl = GrowTolerance(tl, 2.0f);
      }
      ThinContour(p, t, spacing);
      if (p.size() < 4) return;
      for (TElementRec& q : p) {
        q.X *= s;
        q.Y *= s;
      }
      out.insert(out.end(), p.begin(), p.end());
      if (pen > 0) {
        for (const TElementRec& q : p) {
          if (q.Op == kOpMove) {
            ReliefMoveTo(q.X, q.Y);
          } else {
            ReliefLineTo(q.X, q.Y);
          }
        }
      }
    };

    for (size_t i = 0; i < records.size(); ++i) {
      const TElementRec& r = records[i];
      if (r.Op != kOpMove && r.Op != kOpDraw) continue;
      if (!inside) {
        if (r.Op == kOpMove || !havePoint0) {
          // A draw-to with no move-to before it opens its contour itself.
          contour.assign(1, r);
          contour[0].Op = kOpMove;
          havePoint0 = true;
          first = i;
          continue;
        }
        contour.resize(1);
        contour.push_back(r);
        inside = true;
        continue;
      }
      if (r.Op == kOpDraw) {
        if (int32_t(contour.size()) - 1 < kLastContourIndex) contour.push_back(r);
        continue;
      }
      if (contour.size() - 1 > 2) process(i);
      contour.assign(1, r);
      first = i;
      inside = false;
    }
    if (inside && contour.size() - 1 > 2) process(records.size());
  }
  SaveStageRecords(target, out);
}

}  // namespace zarn
