// The region of every segment: the points on the offset side within the
// largest distance D that are nearer to this segment than to any other. The
// region is what remains of the swept area between the segment S and its
// offset copy S' once every neighbour C has taken the part of the two swept
// areas' overlap that lies nearer to C. Its upper boundary, seen from S,
// stays in memory and goes to "VekAR6.TMP" with each point's distance from
// S's line as a fraction T of D; the third stage cuts it at any level.
//
// The boundary is found in the segment's own frame (u along S, t toward the
// offset side) as the lowest of the upper edge of the swept area and the
// lower edges of the parts the neighbours take, all convex polygons.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/checked_files.h"
#include "foundation/element_records.h"
#include "geometry/engine_files.h"
#include "geometry/offset_preparation.h"
#include "platform/canvas.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kParallel = 0.01745329;  // segments within 1 degree do not bound each other
constexpr int16_t kEngineColour = 12;
constexpr int32_t kPollEvery = 64;
constexpr double kOnSegment = 1e-9;       // t below this (times D) lies on S
constexpr double kTieWidth = 0.003;      // behind another edge as far as in front of S, within this
constexpr double kNoiseWidth = 1e-9;      // boundary pieces narrower than this (times S's length) go

struct UV {
  double u, t;
};
using Polygon = std::vector<UV>;

// One linear piece of the boundary function t(u) over u0 < u1.
struct Piece {
  double u0, t0, u1, t1;
  double At(double u) const { return t0 + (t1 - t0) * (u - u0) / (u1 - u0); }
};
using Profile = std::vector<Piece>;

double Wrapped(double a) {
  while (a > kPi) a -= 2.0 * kPi;
  while (a <= -kPi) a += 2.0 * kPi;
  return a;
}

struct Frame {
  double x0, y0, ex, ey, nx, ny;
  UV Local(double x, double y) const {
    const double dx = x - x0, dy = y - y0;
    return {dx * ex + dy * ey, dx * nx + dy * ny};
  }
};

// The swept area straightened: a projective map of the segment's frame in
// which the two connectors become vertical lines and lines parallel to S
// stay horizontal, so that every line from a point of S to the matching
// point of S' is vertical and "first met on the way up from S" becomes a
// lower envelope. Lines stay lines, and the map keeps orientation and the
// order of t. With parallel connectors it is a shear.
struct Fan {
  bool shear = true;
  double slope = 0;          // shear: u of the start connector per unit t
  double uO = 0, tO = 0, sgn = 1;  // projective: apex of the connectors

  Fan(double length, UV q0, UV q1, double d) {
    double top = q1.u - q0.u;
    const double scale = std::max({length, std::fabs(top), 1e-300});
    if (std::fabs(top - length) <= 1e-9 * scale) {
      slope = q0.u / d;
      return;
    }
    shear = false;
    top = std::max(top, 1e-9 * length);  // a collapsed S' keeps its apex just above
    tO = -length * d / (top - length);
    uO = q0.u * tO / d;
    sgn = tO < 0 ? -1.0 : 1.0;
  }
  UV To(UV p) const {
    if (shear) return {p.u - p.t * slope, p.t};
    const double k = 1.0 / (sgn * (tO - p.t));
    return {(p.u - uO) * k, p.t * k};
  }
  UV From(UV q) const {
    if (shear) return {q.u + q.t * slope, q.t};
    const double t = sgn * q.t * tO / (1.0 + sgn * q.t);
    return {uO + q.u * sgn * (tO - t), t};
  }
};

// The normal toward the offset side of (dx, dy), unit length.
void OffsetNormal(double dx, double dy, uint8_t sideFlag, double& nx, double& ny) {
  const double l = std::hypot(dx, dy);
  if (l == 0.0) {
    nx = ny = 0.0;
    return;
  }
  if (sideFlag != 0) {
    nx = -dy / l;
    ny = dx / l;
  } else {
    nx = dy / l;
    ny = -dx / l;
  }
}

// The swept area of a segment in the frame: S, its end connector, S' and its
// start connector, counter-clockwise. An offset copy that came out reversed
// (its joins overlap) shrinks to its middle.
Polygon SweptArea(const Frame& f, const TOffsetEntryRec& s, const TOffsetEntryRec& o) {
  const UV a = f.Local(s.X, s.Y), b = f.Local(s.X + s.DX, s.Y + s.DY);
  UV q0 = f.Local(o.X, o.Y), q1 = f.Local(o.X + o.DX, o.Y + o.DY);
  const double along = (q1.u - q0.u) * (b.u - a.u) + (q1.t - q0.t) * (b.t - a.t);
  if (along < 0.0) q0 = q1 = {(q0.u + q1.u) / 2.0, (q0.t + q1.t) / 2.0};
  return {a, b, q1, q0};
}

// The strip behind a segment (on the side away from the offset) as deep as
// the distance, counter-clockwise in the frame.
Polygon BackArea(const Frame& f, const TOffsetEntryRec& c, double nx, double ny, double d) {
  const double bx = c.X - d * nx, by = c.Y - d * ny;
  return {f.Local(c.X, c.Y), f.Local(bx, by), f.Local(bx + c.DX, by + c.DY), f.Local(c.X + c.DX, c.Y + c.DY)};
}

// Keeps the part of the polygon where a u + b t + c <= 0.
Polygon ClipHalfPlane(const Polygon& poly, double a, double b, double c) {
  Polygon out;
  const size_t n = poly.size();
  if (n == 0) return out;
  out.reserve(n + 2);
  for (size_t i = 0; i < n; ++i) {
    const UV& p = poly[i];
    const UV& q = poly[(i + 1) % n];
    const double vp = a * p.u + b * p.t + c, vq = a * q.u + b * q.t + c;
    if (vp <= 0.0) out.push_back(p);
    if ((vp < 0.0 && vq > 0.0) || (vp > 0.0 && vq < 0.0)) {
      const double k = vp / (vp - vq);
      out.push_back({p.u + k * (q.u - p.u), p.t + k * (q.t - p.t)});
    }
  }
  return out;
}

// Keeps the part inside the convex, counter-clockwise polygon.
Polygon ClipConvex(Polygon poly, const Polygon& clip) {
  const size_t n = clip.size();
  for (size_t i = 0; i < n && poly.size() >= 3; ++i) {
    const UV& p = clip[i];
    const UV& q = clip[(i + 1) % n];
    const double dx = q.u - p.u, dt = q.t - p.t;
    if (dx == 0.0 && dt == 0.0) continue;
    // Inside is left of p -> q: dx (t - p.t) - dt (u - p.u) >= 0.
    poly = ClipHalfPlane(poly, dt, -dx, dx * p.t - dt * p.u);
  }
  return poly;
}

// The lower chain of a convex counter-clockwise polygon as pieces over
// increasing u: from its leftmost (lowest) to its rightmost (lowest) vertex.
Profile LowerChain(const Polygon& poly) {
  Profile out;
  const size_t n = poly.size();
  if (n < 2) return out;
  size_t lo = 0, hi = 0;
  for (size_t i = 1; i < n; ++i) {
    const UV& p = poly[i];
    if (p.u < poly[lo].u || (p.u == poly[lo].u && p.t < poly[lo].t)) lo = i;
    if (p.u > poly[hi].u || (p.u == poly[hi].u && p.t < poly[hi].t)) hi = i;
  }
  for (size_t i = lo; i != hi; i = (i + 1) % n) {
    const UV& p = poly[i];
    const UV& q = poly[(i + 1) % n];
    if (q.u > p.u) out.push_back({p.u, p.t, q.u, q.t});
  }
  return out;
}

// f := min(f, g) where g is defined over its own pieces only. Pieces
// narrower than the width are rounding noise where two edges meet at one
// point, and are left out.
void LowerEnvelope(Profile& f, const Profile& g, double width) {
  if (g.empty()) return;
  const double g0 = g.front().u0, g1 = g.back().u1;
  Profile out;
  out.reserve(f.size() + 2 * g.size() + 4);
  auto emit = [&out, width](double u0, double t0, double u1, double t1) {
    if (u1 - u0 > width) out.push_back({u0, t0, u1, t1});
  };
  size_t gi = 0;
  for (const Piece& p : f) {
    if (p.u1 <= g0 || p.u0 >= g1) {
      out.push_back(p);
      continue;
    }
    const double a = std::max(p.u0, g0), b = std::min(p.u1, g1);
    if (a > p.u0) emit(p.u0, p.t0, a, p.At(a));
    while (gi < g.size() && g[gi].u1 <= a) ++gi;
    for (size_t k = gi; k < g.size() && g[k].u0 < b; ++k) {
      const Piece& q = g[k];
      const double x0 = std::max(a, q.u0), x1 = std::min(b, q.u1);
      if (!(x1 > x0)) continue;
      const double f0 = p.At(x0), f1 = p.At(x1), h0 = q.At(x0), h1 = q.At(x1);
      const double d0 = h0 - f0, d1 = h1 - f1;
      if (d0 >= 0.0 && d1 >= 0.0) {
        emit(x0, f0, x1, f1);
      } else if (d0 <= 0.0 && d1 <= 0.0) {
        emit(x0, h0, x1, h1);
      } else {
        const double xm = x0 + (x1 - x0) * d0 / (d0 - d1);
        const double tm = f0 + (f1 - f0) * (xm - x0) / (x1 - x0);
        if (d0 < 0.0) {
          emit(x0, h0, xm, tm);
          emit(xm, tm, x1, f1);
        } else {
          emit(x0, f0, xm, tm);
          emit(xm, tm, x1, h1);
        }
      }
    }
    if (b < p.u1) emit(b, p.At(b), p.u1, p.t1);
  }
  f.swap(out);
}

struct Writer {
  std::vector<TEngineVertexRec> records;
  std::vector<int32_t> index;
  bool firstOfContour = false;
  TEngineVertexRec contourFirst{};
  bool haveContourFirst = false;

  void Put(double x, double y, double t) {
    const uint8_t op = firstOfContour ? kOpMove : kOpDraw;
    records.push_back({op, x, y, t});
    if (firstOfContour) {
      contourFirst = records.back();
      haveContourFirst = true;
    }
    firstOfContour = false;
    if (PendingErrorCode >= -1) {
      if (op == kOpMove) {
        ReliefMoveTo(float(x), float(y));
      } else {
        ReliefLineTo(float(x), float(y));
      }
    }
  }
};

// Each segment's contour, place in it and swept-area box, by segment
// number: looked up once a candidate instead of once a pair.
struct SegmentIndex {
  struct Box {
    double x0, y0, x1, y1;
  };
  std::vector<int32_t> contour, place;
  std::vector<Box> box;   // the swept area
  std::vector<Box> back;  // the strip behind the segment, as deep as D

  void Build() {
    const TOffsetEngine& e = OffsetEngine;
    const size_t total = size_t(std::max(e.TotalSegments, 0));
    contour.resize(total);
    place.resize(total);
    box.resize(total);
    back.resize(total);
    for (size_t n = 0; n < e.Contours.size(); ++n) {
      for (size_t i = 0; i < e.Contours[n].size(); ++i) {
        const size_t g = size_t(e.FirstSegment[n]) + i;
        if (g >= total) return;
        const TOffsetEntryRec& s = e.Contours[n][i];
        const TOffsetEntryRec& o = e.Offsets[n][i];
        contour[g] = int32_t(n);
        place[g] = int32_t(i);
        box[g] = {std::min({s.X, s.X + s.DX, o.X, o.X + o.DX}), std::min({s.Y, s.Y + s.DY, o.Y, o.Y + o.DY}),
                  std::max({s.X, s.X + s.DX, o.X, o.X + o.DX}), std::max({s.Y, s.Y + s.DY, o.Y, o.Y + o.DY})};
        double nx, ny;
        OffsetNormal(s.DX, s.DY, e.SideFlag, nx, ny);
        const double bx = s.X - e.Distance * nx, by = s.Y - e.Distance * ny;
        back[g] = {std::min({s.X, s.X + s.DX, bx, bx + s.DX}), std::min({s.Y, s.Y + s.DY, by, by + s.DY}),
                   std::max({s.X, s.X + s.DX, bx, bx + s.DX}), std::max({s.Y, s.Y + s.DY, by, by + s.DY})};
      }
    }
  }
};

// Traces one segment's region and writes its boundary.
void TraceRegion(size_t n, size_t i, const std::vector<int32_t>& candidates,
                 const SegmentIndex& index, Writer& w) {
  const TOffsetEngine& e = OffsetEngine;
  const TOffsetTable& ring = e.Contours[n];
  const TOffsetEntryRec& s = ring[i];
  const TOffsetEntryRec& o = e.Offsets[n][i];
  const size_t len = ring.size();
  const int32_t number = e.FirstSegment[n] + int32_t(i);
  const double length = std::hypot(s.DX, s.DY);
  if (length == 0.0) return;
  const double dist = e.Distance;
  Frame f{s.X, s.Y, s.DX / length, s.DY / length, 0.0, 0.0};
  OffsetNormal(s.DX, s.DY, e.SideFlag, f.nx, f.ny);
  const Polygon swept = SweptArea(f, s, o);
  const SegmentIndex::Box sb = index.box[size_t(number)];

  const Fan fan(length, swept[3], swept[2], dist);
  const UV top0 = fan.To(swept[3]), top1 = fan.To(swept[2]);
  Profile h;
  if (top1.u > top0.u) h.push_back({top0.u, top0.t, top1.u, top1.t});
  const double noise = kNoiseWidth * std::max(top1.u - top0.u, 1e-300);
  int32_t taken = 0;
  for (const int32_t c : candidates) {
    if (c == number || c < 0 || size_t(c) >= index.box.size()) continue;
    const SegmentIndex::Box& cb = index.box[size_t(c)];
    const SegmentIndex::Box& kb = index.back[size_t(c)];
    const bool front = !(cb.x0 > sb.x1 || cb.x1 < sb.x0 || cb.y0 > sb.y1 || cb.y1 < sb.y0);
    const bool behind = !(kb.x0 > sb.x1 || kb.x1 < sb.x0 || kb.y0 > sb.y1 || kb.y1 < sb.y0);
    if (!front && !behind) continue;
    const size_t cn = size_t(index.contour[size_t(c)]);
    const size_t ci = size_t(index.place[size_t(c)]);
    if (cn == n) {
      if (ci == (i + 1) % len && ring[ci].CornerKind == 0) continue;
      if ((ci + 1) % len == i && s.CornerKind == 0) continue;
    }
    const TOffsetEntryRec& cs = e.Contours[cn][ci];
    const TOffsetEntryRec& co = e.Offsets[cn][ci];
    double cnx, cny;
    OffsetNormal(cs.DX, cs.DY, e.SideFlag, cnx, cny);
    // t_C = (P - C0) . nC with P = S0 + u e + t n.
    const double al = f.ex * cnx + f.ey * cny;
    const double be = f.nx * cnx + f.ny * cny;
    const double ga = (s.X - cs.X) * cnx + (s.Y - cs.Y) * cny;
    auto take = [&](Polygon& z) {
      if (++taken > kCandidateTableMax) {
        PendingErrorCode = kOffsetCandidateTableFull;
        ReliefSetColor(platform::kRop2CopyPen, 13);
        ReliefMoveTo(float(s.X), float(s.Y));
        ReliefLineTo(float(s.X + s.DX), float(s.Y + s.DY));
        return false;
      }
      for (UV& v : z) v = fan.To(v);
      LowerEnvelope(h, LowerChain(z), noise);
      return true;
    };
    // Behind C lies C's material: what of S's swept area lies there, no
    // farther behind C than in front of S, is nearer to the material's
    // boundary than to S (this is where touching islands meet).
    if (behind) {
      Polygon z = ClipConvex(swept, BackArea(f, cs, cnx, cny, dist));
      // Edges that lie on each other tie; the engine's own nudges of the
      // corners (up to a few thousandths) must not undo that, so the tie
      // is as wide as the step below which points merge, and goes to the
      // material.
      if (z.size() >= 3) z = ClipHalfPlane(z, -al, -be - 1.0, -ga - kTieWidth);
      if (z.size() >= 3 && !take(z)) return;
    }
    // The part of both swept areas nearer to C's line than to S's.
    const double a = Wrapped(double(cs.Direction) - double(s.Direction));
    if (!front || std::fabs(a) < kParallel) continue;
    Polygon z = ClipConvex(swept, SweptArea(f, cs, co));
    if (z.size() < 3) continue;
    z = ClipHalfPlane(z, al, be - 1.0, ga);
    if (z.size() >= 3 && !take(z)) return;
  }

  // The boundary points over increasing u.
  std::vector<UV> pts;
  pts.reserve(h.size() + 1);
  for (const Piece& p : h) {
    if (pts.empty() || pts.back().u != p.u0 || pts.back().t != p.t0) pts.push_back({p.u0, p.t0});
    pts.push_back({p.u1, p.t1});
  }
  // Runs along one line need only their ends.
  std::vector<UV> thin;
  thin.reserve(pts.size());
  for (const UV& p : pts) {
    if (thin.size() >= 2) {
      const UV& a = thin[thin.size() - 2];
      const UV& b = thin.back();
      const double cross = (b.u - a.u) * (p.t - a.t) - (b.t - a.t) * (p.u - a.u);
      if (std::fabs(cross) <= 1e-12 * (1.0 + std::fabs(p.u - a.u)) && p.u >= b.u && b.u >= a.u &&
          (b.u > a.u || p.u == b.u)) {
        thin.back() = p;
        continue;
      }
    }
    thin.push_back(p);
  }
  for (UV& p : thin) p = fan.From(p);
  size_t from = 0, to = thin.size();
  const double onS = kOnSegment * dist;
  const uint8_t endKind = ring[(i + 1) % len].CornerKind;
  if (s.CornerKind == 2 && to > from && thin[from].t < onS && std::fabs(thin[from].u) < onS) ++from;
  if (endKind == 2 && to > from && thin[to - 1].t < onS && std::fabs(thin[to - 1].u - length) < onS) --to;
  if (int32_t(to - from) > kChainPointsMax) {
    PendingErrorCode = kOffsetChainTooLong;
    return;
  }
  for (size_t k = from; k < to; ++k) {
    const UV& p = thin[k];
    // No point of the region lies beyond D; rounding must not lift one above level 1.
    w.Put(f.x0 + p.u * f.ex + p.t * f.nx, f.y0 + p.u * f.ey + p.t * f.ny, std::min(p.t / dist, 1.0));
  }
}

}  // namespace

void TraceSegmentRegions() {
  const TOffsetEngine& e = OffsetEngine;
  Writer w;
  w.records.reserve(size_t(e.TotalSegments) * 3 + 16);
  w.index.reserve(size_t(e.TotalSegments) + 1);
  std::vector<int32_t> candidates;
  SegmentIndex index;
  index.Build();
  for (size_t n = 0; n < e.Contours.size() && PendingErrorCode <= 0; ++n) {
    const TOffsetTable& ring = e.Contours[n];
    w.haveContourFirst = false;
    for (size_t i = 0; i < ring.size(); ++i) {
      w.index.push_back(int32_t(w.records.size()));
      if (i == 0) w.firstOfContour = true;
      // Progress and the Esc test pump the window's messages: every few
      // dozen segments is often enough to answer at once.
      const int32_t number = e.FirstSegment[n] + int32_t(i);
      if (number % kPollEvery == 0) {
        ReliefProgressStep(number);
        ReliefSetColor(platform::kRop2CopyPen, kEngineColour);
        ReliefEscPressed();
      }
      if (PendingErrorCode > 0) break;
      CollectSegmentCandidates(ring[i], e.Offsets[n][i], candidates);
      if (PendingErrorCode > 0) break;
      TraceRegion(n, i, candidates, index, w);
      if (PendingErrorCode > 0) break;
    }
    if (PendingErrorCode > 0) break;
    if (w.haveContourFirst) {
      TEngineVertexRec again = w.contourFirst;
      again.Op = kOpDraw;
      w.records.push_back(again);
    }
  }
  if (PendingErrorCode > 0) return;
  if (w.haveContourFirst) {
    TEngineVertexRec again = w.contourFirst;
    again.Op = kOpMove;
    w.records.push_back(again);
  }
  w.index.push_back(int32_t(w.records.size()));
  if (!SaveStageRecords(kOffsetBoundaryFile, w.records) ||
      !SaveStageRecords(kOffsetIndexFile, w.index)) {
    return;
  }
  OffsetEngine.Bounds = std::move(w.records);
  OffsetEngine.Index = std::move(w.index);
}

}  // namespace zarn
