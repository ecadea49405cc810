#include "geometry/ring_union.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>

#include "geometry/segment_index.h"

namespace zarn {

namespace {

// Rings closer than this touch (the rounding of float coordinates).
constexpr double kTouch = 1e-5;
// How far beside a piece of an edge the winding number is taken.
constexpr double kSide = 1e-4;
// Cuts this close to each other or to an edge's end are one.
constexpr double kSameCut = 1e-7;

using Segment = SegmentIndex::Segment;

struct Edge {
  size_t Ring;
  RingPoint A, B;
};

struct Piece {
  RingPoint From, To;
};

double Gap(RingPoint p, RingPoint q) { return std::hypot(p.X - q.X, p.Y - q.Y); }

// The parameter of the foot of p on the segment a-b (clamped) and the
// distance from p to that foot.
double Foot(RingPoint p, RingPoint a, RingPoint b, double& distance) {
  const double dx = b.X - a.X, dy = b.Y - a.Y, l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / l2, 0.0, 1.0) : 0.0;
  distance = std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
  return t;
}

class Groups {
 public:
  explicit Groups(size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), size_t(0)); }
  size_t Find(size_t i) {
    while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
    return i;
  }
  void Join(size_t a, size_t b) { parent_[Find(a)] = Find(b); }

 private:
  std::vector<size_t> parent_;
};

// Looks at edge f from edge e: adds e's cuts where f meets its inside and
// tells whether the two touch at all.
bool MeetEdge(const Edge& e, const Edge& f, std::vector<double>& cuts) {
  const double len = Gap(e.A, e.B);
  bool touch = false;
  auto cutAt = [&](double t) {
    if (t * len > kSameCut && (1 - t) * len > kSameCut) cuts.push_back(t);
  };
  for (const RingPoint& q : {f.A, f.B}) {
    double d = 0;
    const double t = Foot(q, e.A, e.B, d);
    if (d <= kTouch) {
      touch = true;
      cutAt(t);
    }
  }
  for (const RingPoint& q : {e.A, e.B}) {
    double d = 0;
    Foot(q, f.A, f.B, d);
    if (d <= kTouch) touch = true;
  }
  const double ex = e.B.X - e.A.X, ey = e.B.Y - e.A.Y, fx = f.B.X - f.A.X, fy = f.B.Y - f.A.Y;
  const double den = ex * fy - ey * fx;
  if (den != 0) {
    const double gx = f.A.X - e.A.X, gy = f.A.Y - e.A.Y;
    const double t = (gx * fy - gy * fx) / den, u = (gx * ey - gy * ex) / den;
    if (t >= 0 && t <= 1 && u >= 0 && u <= 1) {
      touch = true;
      cutAt(t);
    }
  }
  return touch;
}

// Point keys of a grid a little coarser than the touching distance.
constexpr double kCell = 1e-3;
int64_t CellOf(double v) { return int64_t(std::floor(v / kCell)); }
uint64_t KeyOf(int64_t x, int64_t y) {
  return uint64_t(x) * 0x9E3779B97F4A7C15ull ^ (uint64_t(y) + 0x632BE59BD9B4E019ull);
}

class PieceEnds {
 public:
  void Add(uint32_t i, RingPoint p) { cells_[KeyOf(CellOf(p.X), CellOf(p.Y))].push_back(i); }
  template <typename Fn>
  void ForEachNear(RingPoint p, Fn&& fn) const {
    const int64_t cx = CellOf(p.X), cy = CellOf(p.Y);
    for (int64_t i = -1; i <= 1; ++i) {
      for (int64_t j = -1; j <= 1; ++j) {
        const auto it = cells_.find(KeyOf(cx + i, cy + j));
        if (it == cells_.end()) continue;
        for (uint32_t k : it->second) fn(k);
      }
    }
  }

 private:
  std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
};

// Drops the points that lie on the straight line between their neighbours.
PointRing WithoutStraightPoints(const PointRing& ring) {
  PointRing out;
  for (const RingPoint& p : ring) {
    while (out.size() >= 2) {
      const RingPoint a = out[out.size() - 2], b = out.back();
      const double cross = (b.X - a.X) * (p.Y - b.Y) - (b.Y - a.Y) * (p.X - b.X);
      const double dot = (b.X - a.X) * (p.X - b.X) + (b.Y - a.Y) * (p.Y - b.Y);
      if (std::fabs(cross) > kSameCut * Gap(a, p) || dot <= 0) break;
      out.pop_back();
    }
    out.push_back(p);
  }
  // The same where the ring closes.
  while (out.size() >= 3) {
    const RingPoint a = out[out.size() - 2], b = out.back(), c = out.front();
    const double cross = (b.X - a.X) * (c.Y - b.Y) - (b.Y - a.Y) * (c.X - b.X);
    const double dot = (b.X - a.X) * (c.X - b.X) + (b.Y - a.Y) * (c.Y - b.Y);
    if (std::fabs(cross) > kSameCut * Gap(a, c) || dot <= 0) break;
    out.pop_back();
  }
  while (out.size() >= 3) {
    const RingPoint a = out.back(), b = out[0], c = out[1];
    const double cross = (b.X - a.X) * (c.Y - b.Y) - (b.Y - a.Y) * (c.X - b.X);
    const double dot = (b.X - a.X) * (c.X - b.X) + (b.Y - a.Y) * (c.Y - b.Y);
    if (std::fabs(cross) > kSameCut * Gap(a, c) || dot <= 0) break;
    out.erase(out.begin());
  }
  return out;
}

// The outline of what the group's edges enclose, by the non-zero rule in
// the turning sense; false when the kept pieces do not close into rings.
bool TraceOutline(const std::vector<const Edge*>& edges,
                  const std::vector<std::vector<double>*>& cuts, int sense,
                  std::vector<PointRing>& out) {
  std::vector<Segment> segments;
  segments.reserve(edges.size());
  for (const Edge* e : edges) segments.push_back({e->A.X, e->A.Y, e->B.X, e->B.Y});
  const SegmentIndex winding(std::move(segments));

  // Every edge cut where others meet it; a piece belongs to the outline when
  // the material lies on one side of it only, and runs with the material on
  // its left (counter-clockwise) or right (clockwise groups).
  std::vector<Piece> kept;
  PieceEnds starts;
  for (size_t k = 0; k < edges.size(); ++k) {
    const Edge& e = *edges[k];
    std::vector<double>& t = *cuts[k];
    t.push_back(0);
    t.push_back(1);
    std::sort(t.begin(), t.end());
    const double len = Gap(e.A, e.B);
    auto at = [&](double s) {
      if (s == 0) return e.A;
      if (s == 1) return e.B;
      return RingPoint{e.A.X + s * (e.B.X - e.A.X), e.A.Y + s * (e.B.Y - e.A.Y)};
    };
    double from = 0;
    for (size_t i = 1; i < t.size(); ++i) {
      if ((t[i] - from) * len <= kSameCut) continue;
      const RingPoint a = at(from), b = at(t[i]);
      from = t[i];
      const double l = Gap(a, b);
      const double mx = (a.X + b.X) / 2, my = (a.Y + b.Y) / 2;
      const double nx = -(b.Y - a.Y) / l * kSide, ny = (b.X - a.X) / l * kSide;
      const bool left = sense * winding.Winding(mx + nx, my + ny) > 0;
      const bool right = sense * winding.Winding(mx - nx, my - ny) > 0;
      if (left == right) continue;
      const Piece p = left == (sense > 0) ? Piece{a, b} : Piece{b, a};
      // Edges that lie on each other give the piece once.
      bool twice = false;
      starts.ForEachNear(p.From, [&](uint32_t q) {
        twice = twice || (Gap(kept[q].From, p.From) <= kTouch && Gap(kept[q].To, p.To) <= kTouch);
      });
      if (twice) continue;
      starts.Add(uint32_t(kept.size()), p.From);
      kept.push_back(p);
    }
  }

  // Chained end to start; where several pieces leave one point, the one
  // turning most to the left, so that rings meeting at a corner stay apart.
  std::vector<bool> used(kept.size(), false);
  for (size_t first = 0; first < kept.size(); ++first) {
    if (used[first]) continue;
    PointRing ring{kept[first].From};
    size_t cur = first;
    for (size_t steps = 0;; ++steps) {
      used[cur] = true;
      const RingPoint end = kept[cur].To;
      if (Gap(end, ring.front()) <= kTouch) break;
      if (steps > kept.size()) return false;
      const double dx = end.X - kept[cur].From.X, dy = end.Y - kept[cur].From.Y;
      size_t next = SIZE_MAX;
      double best = -10;
      starts.ForEachNear(end, [&](uint32_t q) {
        if (used[q] || Gap(kept[q].From, end) > kTouch) return;
        const double qx = kept[q].To.X - kept[q].From.X, qy = kept[q].To.Y - kept[q].From.Y;
        const double turn = std::atan2(dx * qy - dy * qx, dx * qx + dy * qy);
        if (turn > best || (turn == best && q < next)) {
          best = turn;
          next = q;
        }
      });
      if (next == SIZE_MAX) return false;
      ring.push_back(end);
      cur = next;
    }
    PointRing clean = WithoutStraightPoints(ring);
    if (clean.size() >= 3) out.push_back(std::move(clean));
  }
  return true;
}

}  // namespace

bool UniteTouchingRings(std::vector<PointRing>& rings) {
  if (rings.size() < 2) return false;
  std::vector<Edge> edges;
  for (size_t r = 0; r < rings.size(); ++r) {
    const PointRing& ring = rings[r];
    size_t n = ring.size();
    if (n >= 2 && Gap(ring.front(), ring.back()) <= kSameCut) --n;
    if (n < 3) continue;
    for (size_t i = 0; i < n; ++i) {
      const RingPoint a = ring[i], b = ring[(i + 1) % n];
      if (!std::isfinite(a.X) || !std::isfinite(a.Y) || !std::isfinite(b.X) || !std::isfinite(b.Y))
        continue;
      if (Gap(a, b) > kSameCut) edges.push_back({r, a, b});
    }
  }
  std::vector<Segment> segments;
  segments.reserve(edges.size());
  for (const Edge& e : edges) segments.push_back({e.A.X, e.A.Y, e.B.X, e.B.Y});
  const SegmentIndex index(std::move(segments));

  // Which rings touch, and where every edge is met.
  Groups groups(rings.size());
  std::vector<std::vector<double>> cuts(edges.size());
  bool anyTouch = false;
  for (size_t i = 0; i < edges.size(); ++i) {
    const Edge& e = edges[i];
    index.ForEachNear(std::min(e.A.X, e.B.X) - kTouch, std::min(e.A.Y, e.B.Y) - kTouch,
                      std::max(e.A.X, e.B.X) + kTouch, std::max(e.A.Y, e.B.Y) + kTouch,
                      [&](uint32_t j) {
                        if (j == i) return;
                        if (MeetEdge(e, edges[j], cuts[i]) && edges[j].Ring != e.Ring) {
                          groups.Join(e.Ring, edges[j].Ring);
                          anyTouch = true;
                        }
                      });
  }
  if (!anyTouch) return false;

  // The groups of more than one ring, by their first ring.
  std::vector<size_t> members(rings.size(), 0);
  for (size_t r = 0; r < rings.size(); ++r) ++members[groups.Find(r)];
  std::vector<std::vector<size_t>> edgesOf(rings.size());
  for (size_t i = 0; i < edges.size(); ++i) {
    const size_t root = groups.Find(edges[i].Ring);
    if (members[root] >= 2) edgesOf[root].push_back(i);
  }
  std::vector<std::vector<PointRing>> outlines(rings.size());
  std::vector<bool> replaced(rings.size(), false), done(rings.size(), false);
  bool changed = false;
  for (size_t r = 0; r < rings.size(); ++r) {
    const size_t root = groups.Find(r);
    if (members[root] < 2 || done[root]) continue;
    done[root] = true;
    std::vector<const Edge*> groupEdges;
    std::vector<std::vector<double>*> groupCuts;
    double area = 0;
    for (size_t i : edgesOf[root]) {
      groupEdges.push_back(&edges[i]);
      groupCuts.push_back(&cuts[i]);
      area += edges[i].A.X * edges[i].B.Y - edges[i].B.X * edges[i].A.Y;
    }
    std::vector<PointRing> outline;
    if (!TraceOutline(groupEdges, groupCuts, area < 0 ? -1 : 1, outline)) continue;
    for (size_t q = r; q < rings.size(); ++q) {
      if (groups.Find(q) == root) replaced[q] = true;
    }
    outlines[r] = std::move(outline);
    changed = true;
  }
  if (!changed) return false;
  std::vector<PointRing> result;
  for (size_t r = 0; r < rings.size(); ++r) {
    if (!replaced[r]) {
      result.push_back(std::move(rings[r]));
      continue;
    }
    for (PointRing& ring : outlines[r]) result.push_back(std::move(ring));
  }
  rings = std::move(result);
  return true;
}

}  // namespace zarn
