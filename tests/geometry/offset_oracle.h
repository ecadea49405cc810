// Independent checks of offset results: distances of result points from the
// input contours, point-in-material, signed areas and crossings, all worked
// out here from the plain geometry, not from the engine's own tables.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/element_file_io.h"

namespace zarn::testing {

struct Pt {
  double x, y;
};
using Ring = std::vector<Pt>;

inline std::vector<Ring> Rings(const Records& records) {
  std::vector<Ring> out;
  for (const Records& c : SplitContours(records)) {
    Ring r;
    for (const TElementRec& p : c) r.push_back({p.X, p.Y});
    out.push_back(r);
  }
  return out;
}

// Records of closed rings: a move-to, draw-tos and the first point again.
inline Records ToRecords(const std::vector<Ring>& rings) {
  Records out;
  for (const Ring& r : rings) {
    for (size_t i = 0; i < r.size(); ++i)
      out.push_back(i == 0 ? Move(float(r[i].x), float(r[i].y)) : Draw(float(r[i].x), float(r[i].y)));
    out.push_back(Draw(float(r[0].x), float(r[0].y)));
  }
  return out;
}

inline double SegmentDistance(Pt p, Pt a, Pt b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Distance from p to the nearest edge of the rings (each ring closed).
inline double BoundaryDistance(Pt p, const std::vector<Ring>& rings) {
  double best = 1e300;
  for (const Ring& r : rings)
    for (size_t i = 0; i < r.size(); ++i)
      best = std::min(best, SegmentDistance(p, r[i], r[(i + 1) % r.size()]));
  return best;
}

// Even-odd point in the rings.
inline bool Inside(Pt p, const std::vector<Ring>& rings) {
  bool in = false;
  for (const Ring& r : rings)
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
      if ((r[i].y > p.y) != (r[j].y > p.y) &&
          p.x < (r[j].x - r[i].x) * (p.y - r[i].y) / (r[j].y - r[i].y) + r[i].x)
        in = !in;
  return in;
}

// Islands: rings that each bound material of their own, touching or
// overlapping one another. A point is material when it lies in any ring.
inline bool InsideAny(Pt p, const std::vector<Ring>& rings) {
  return std::any_of(rings.begin(), rings.end(), [&](const Ring& r) { return Inside(p, {r}); });
}

// The parts of the islands' edges that bound their union: each edge cut
// where other edges meet it, and a part kept where material lies on one
// side of it only (looked at 1e-4 beside its middle).
inline std::vector<std::pair<Pt, Pt>> UnionBoundary(const std::vector<Ring>& rings) {
  struct E {
    Pt a, b;
  };
  std::vector<E> edges;
  for (const Ring& r : rings)
    for (size_t i = 0; i < r.size(); ++i) edges.push_back({r[i], r[(i + 1) % r.size()]});
  std::vector<std::pair<Pt, Pt>> out;
  for (const E& e : edges) {
    const double dx = e.b.x - e.a.x, dy = e.b.y - e.a.y, l2 = dx * dx + dy * dy;
    if (l2 == 0) continue;
    std::vector<double> cuts{0, 1};
    for (const E& f : edges) {
      for (const Pt& q : {f.a, f.b}) {  // ends of other edges on this one
        const double t = ((q.x - e.a.x) * dx + (q.y - e.a.y) * dy) / l2;
        const double off = std::fabs((q.x - e.a.x) * dy - (q.y - e.a.y) * dx);
        if (t > 0 && t < 1 && off < 1e-9) cuts.push_back(t);
      }
      const double fx = f.b.x - f.a.x, fy = f.b.y - f.a.y, den = dx * fy - dy * fx;
      if (den == 0) continue;
      const double gx = f.a.x - e.a.x, gy = f.a.y - e.a.y;
      const double t = (gx * fy - gy * fx) / den, u = (gx * dy - gy * dx) / den;
      if (t > 0 && t < 1 && u >= 0 && u <= 1) cuts.push_back(t);
    }
    std::sort(cuts.begin(), cuts.end());
    const double l = std::sqrt(l2), nx = -dy / l * 1e-4, ny = dx / l * 1e-4;
    for (size_t i = 1; i < cuts.size(); ++i) {
      if (cuts[i] - cuts[i - 1] < 1e-12) continue;
      const Pt a{e.a.x + cuts[i - 1] * dx, e.a.y + cuts[i - 1] * dy};
      const Pt b{e.a.x + cuts[i] * dx, e.a.y + cuts[i] * dy};
      const Pt m{(a.x + b.x) / 2, (a.y + b.y) / 2};
      if (InsideAny({m.x + nx, m.y + ny}, rings) != InsideAny({m.x - nx, m.y - ny}, rings))
        out.emplace_back(a, b);
    }
  }
  return out;
}

inline double DistanceToParts(Pt p, const std::vector<std::pair<Pt, Pt>>& parts) {
  double best = 1e300;
  for (const auto& [a, b] : parts) best = std::min(best, SegmentDistance(p, a, b));
  return best;
}

inline double SignedArea(const Ring& r) {
  double a = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    const Pt& p = r[i];
    const Pt& q = r[(i + 1) % r.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2.0;
}

inline double TotalArea(const std::vector<Ring>& rings) {
  double a = 0;
  for (const Ring& r : rings) a += SignedArea(r);
  return a;
}

// Proper crossings between edges of the result (edges sharing an end point
// within the tolerance do not count).
inline int Crossings(const std::vector<Ring>& rings, double tolerance = 1e-4) {
  struct E {
    Pt a, b;
  };
  std::vector<E> edges;
  for (const Ring& r : rings)
    for (size_t i = 0; i + 1 < r.size(); ++i) edges.push_back({r[i], r[i + 1]});
  auto near = [tolerance](Pt p, Pt q) { return std::hypot(p.x - q.x, p.y - q.y) <= tolerance; };
  auto cross = [](Pt o, Pt a, Pt b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  int count = 0;
  for (size_t i = 0; i < edges.size(); ++i) {
    for (size_t j = i + 1; j < edges.size(); ++j) {
      const E& e = edges[i];
      const E& f = edges[j];
      if (near(e.a, f.a) || near(e.a, f.b) || near(e.b, f.a) || near(e.b, f.b)) continue;
      const double d1 = cross(e.a, e.b, f.a), d2 = cross(e.a, e.b, f.b);
      const double d3 = cross(f.a, f.b, e.a), d4 = cross(f.a, f.b, e.b);
      if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        ++count;
    }
  }
  return count;
}

}  // namespace zarn::testing
