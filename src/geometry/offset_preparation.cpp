/*
 * Turns the contours of an element file into rings of segments and, entry for entry, the same
 * segments moved by the offset distance, then has the regions traced from them.
 * PrepareContourOffset resets the shared OffsetEngine, loads the contours, builds the grid and
 * starts the tracing. During loading StoreContour takes each ring through shifting, jittering,
 * corner shaping and offsetting, in that order. A PendingErrorCode above 0 ends the run at the
 * next check. Rings, offsets and grid are freed at the end, while Points, Bounds and Index stay in
 * OffsetEngine.
 */
#include "geometry/offset_preparation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/ram_file.h"
#include "geometry/engine_files.h"
#include "geometry/point_reduction.h"
#include "geometry/ring_union.h"
#include "platform/canvas.h"
#include "ui/relief_bridge.h"

namespace zarn {

TOffsetEngine OffsetEngine;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kSamePointStep = 0.003;    // consecutive points closer in X and Y merge
constexpr double kAxisNear = 0.0005;        // a segment this close to an axis is tilted
constexpr double kAxisTilt = 0.001;
constexpr double kShift = 0.0002;           // the ring moves away from the offset side
constexpr double kShiftFar = 0.00022;
constexpr double kJitterStep = 0.000424241680439;
constexpr double kJitterWrap = 0.00155555;
// For unit directions |u1 + u2|^2 is 2 + 2 cos(turn): 4 when straight on, 3.532 at 40 degrees, 2
// at a right angle.
constexpr double kSharpTurn = 3.532;        // |u1 + u2|^2 below this: turn above about 40 degrees
constexpr double kOneDegree = 0.01745329;
constexpr double kArcRadius = 0.001;        // corner arcs and how far inside their centre lies
// Uncapped, the centre lies 0.001 / cos(turn / 2) from the corner: 0.0014 at a right angle, more
// than this cap for turns beyond about 108 degrees.
constexpr double kArcCentreMax = 0.0017;
constexpr double kDeterminantMin = 1e-19;
constexpr float kStartTolerance = 0.0005f;
constexpr float kStepLimit = 0.6981317f;    // 40 degrees
constexpr float kStepGrowth = 0.0872664626f;  // 5 degrees
constexpr float kSmallestStep = 0.001f;
constexpr double kJoinAfter = 0.1;          // joins need s > 0.1 and u < 0.9
constexpr double kJoinBefore = 0.9;
constexpr int16_t kEngineColour = 12;
constexpr int kMaxShapeRounds = 200;

double Wrapped(double a) {  // into (-pi, pi]
  while (a > kPi) a -= kTwoPi;
  while (a <= -kPi) a += kTwoPi;
  return a;
}

// The left normal of (dx, dy) scaled to the length; (0, 0) for a null vector.
void LeftNormal(double dx, double dy, double length, double& nx, double& ny) {
  // A negative length gives the right side, which is how callers pick the side. (3, 4) with length
  // 10 gives (-8, 6).
  const double l = std::hypot(dx, dy);
  if (l == 0.0) {
    nx = ny = 0.0;
    return;
  }
  nx = -dy / l * length;
  ny = dx / l * length;
}

// Corner i of the ring between the lines prev -> v and v -> next, both moved
// by the shift; the midpoint of the two moved copies of v where the lines do
// not meet well.
void ShiftedCorner(double px, double py, double vx, double vy, double nx, double ny,
                   double shift, double& ox, double& oy) {
  double n1x, n1y, n2x, n2y;
  LeftNormal(vx - px, vy - py, shift, n1x, n1y);
  LeftNormal(nx - vx, ny - vy, shift, n2x, n2y);
  const double ax = px + n1x, ay = py + n1y;  // line 1: a + p (b - a)
  const double bx = vx + n1x, by = vy + n1y;
  const double cx = vx + n2x, cy = vy + n2y;  // line 2: c + q (d - c)
  const double dx = nx + n2x, dy = ny + n2y;
  const double ux = bx - ax, uy = by - ay, wx = dx - cx, wy = dy - cy;
  const double det = ux * wy - uy * wx;
  const double midX = (bx + cx) / 2.0, midY = (by + cy) / 2.0;
  if (det == 0.0) {
    ox = midX;
    oy = midY;
    return;
  }
  const double p = ((cx - ax) * wy - (cy - ay) * wx) / det;
  const double q = ((cx - ax) * uy - (cy - ay) * ux) / det;
  const double ix = ax + p * ux, iy = ay + p * uy;
  // A crossing within both segments is taken as it is, one outside them only near the moved
  // corner. With the shift 0.0002 a right angle puts it 0.0002 away, below 0.00022; turns above
  // about 95 degrees exceed that and get the midpoint, so a sharp tip does not shoot out.
  const bool inside = p > 0.0 && p <= 1.0 && q > 0.0 && q <= 1.0;
  if (!inside && std::hypot(ix - bx, iy - by) >= kShiftFar) {
    ox = midX;
    oy = midY;
    return;
  }
  ox = ix;
  oy = iy;
}

struct Loader {
  int32_t entryCode = 0;
  float cornerAngle = 0.0f;
  float angleLimit = 0.0f;
  std::vector<TEngineVertexRec> points;  // OffsetEngine.Points
};

// Adds one ring of points to OffsetEngine as a contour. ShiftContour and JitterCorners need the
// closing entry that repeats the first point; ShapeCorners and OffsetContourTable treat the table
// as cyclic and need it gone, hence the pop_back between them.
void StoreContour(Loader& ld, TOffsetTable& ring) {
  TOffsetEngine& e = OffsetEngine;
  if (ring.size() < 2) return;
  // The ring ends on its first point; one that stopped short is closed here.
  const TOffsetEntryRec first = ring.front();
  const TOffsetEntryRec last = ring.back();
  // The first point may have been tilted by 0.001 while loading, so the closing point is
  // recognised within 0.003 and then set to it exactly.
  if (std::fabs(last.X - first.X) > kSamePointStep || std::fabs(last.Y - first.Y) > kSamePointStep) {
    ring.push_back(first);
  } else {
    ring.back().X = first.X;
    ring.back().Y = first.Y;
  }
  if (ring.size() < 4) return;  // fewer than three corners: nothing to offset
  ShiftContour(ring, e.SideFlag, kShift);
  JitterCorners(ring);
  ring.pop_back();

  float step = std::max(ld.cornerAngle, kSmallestStep);
  float tolerance = kStartTolerance;
  for (int round = 0;; ++round) {
    PendingErrorCode = ld.entryCode;
    ShapeCorners(ring, e.SideFlag, step, ld.angleLimit);
    if (PendingErrorCode != kOffsetContourTooLong) break;
    if (round >= kMaxShapeRounds) {  // cannot happen: the thinning leaves fewer points each round
      PendingErrorCode = ld.entryCode;
      return;
    }
    // Rounding needed too many entries: the next try uses coarser arcs, 5 degrees more per round
    // up to about 40, on a thinned ring. Arcs left by the failed round are thinned with the rest.
    tolerance = GrowTolerance(tolerance, 1.5f);
    if (step < kStepLimit) step += kStepGrowth;
    RethinContourTable(ring, tolerance);
    if (ring.size() < 3) {
      PendingErrorCode = ld.entryCode;
      return;
    }
  }
  if (PendingErrorCode > 0) return;

  // Noted before the total grows. With the end mark that LoadOffsetContours adds, contours of 6
  // and 4 segments give 0, 6, 10.
  e.FirstSegment.push_back(e.TotalSegments);
  for (size_t i = 0; i < ring.size(); ++i)
    ld.points.push_back({uint8_t(i == 0 ? kOpMove : kOpDraw), ring[i].X, ring[i].Y, 0.0});
  e.Offsets.push_back(OffsetContourTable(ring, e.SideFlag, e.Distance));
  e.Contours.push_back(ring);
  if (int32_t(e.Offsets.size()) > kContoursMax - 1) PendingErrorCode = kOffsetTooManyContours;
  if (PendingErrorCode <= 0) {
    e.TotalSegments += int32_t(ring.size());
    ReliefProgressStep(e.TotalSegments);
    ReliefSetColor(platform::kRop2CopyPen, kEngineColour);
    ReliefEscPressed();
  }
}

void LoadOffsetContours(const std::string& source, float cornerAngle, float angleLimit) {
  TOffsetEngine& e = OffsetEngine;
  Loader ld;
  ld.entryCode = int16_t(PendingErrorCode);
  ld.cornerAngle = cornerAngle;
  ld.angleLimit = angleLimit;
  e.CellSize = 1.1f * e.Distance;
  e.TotalSegments = 0;
  e.FirstSegment.clear();
  e.Contours.clear();
  e.Offsets.clear();

  TElementArray a;
  LoadElementArrayQuiet(source, a);
  if (a.Count < 4) {
    PendingErrorCode = kOffsetNoData;
    return;
  }
  ReliefProgressStart(a.Count);
  // The contours as read: a move-to starts one (one whose point is no
  // number starts an empty one); points that are no number are skipped.
  std::vector<PointRing> read;
  for (int32_t i = 0; i < a.Count; ++i) {
    const TElementRec& r = a.Records[size_t(i)];
    if (r.Op != kOpDraw && r.Op != kOpMove) continue;
    const RingPoint p{r.X, r.Y};
    const bool finite = std::isfinite(p.X) && std::isfinite(p.Y);
    if (r.Op == kOpMove || read.empty()) read.emplace_back();
    if (finite) read.back().push_back(p);
  }
  // Islands that touch or overlap are one piece of material: the engine
  // gets their common outline.
  UniteTouchingRings(read);
  TOffsetTable ring;
  ring.reserve(4096);
  for (const PointRing& points : read) {
    if (PendingErrorCode > 0) break;
    ring.clear();
    for (const RingPoint& q : points) {
      TOffsetEntryRec p{};
      p.X = q.X;
      p.Y = q.Y;
      if (!ring.empty()) {
        TOffsetEntryRec& l = ring.back();
        const double dx = std::fabs(p.X - l.X), dy = std::fabs(p.Y - l.Y);
        if (dx <= kSamePointStep && dy <= kSamePointStep) continue;
        // Keeps segments off the exact vertical and horizontal by moving the previous point: a
        // difference between -0.0005 and 0.0005 ends up between -0.0015 and -0.0005. The other
        // difference is above 0.003 here, or the point would have been skipped.
        if (dx < kAxisNear) {
          l.X += kAxisTilt;
        } else if (dy < kAxisNear) {
          l.Y += kAxisTilt;
        }
      }
      ring.push_back(p);
      if (int32_t(ring.size()) >= kContourEntriesMax + 1) {
        PendingErrorCode = kOffsetContourTooLong;
        break;
      }
    }
    if (ring.size() > 2 && PendingErrorCode <= 0) StoreContour(ld, ring);
  }
  if (PendingErrorCode <= 0) e.FirstSegment.push_back(e.TotalSegments);
  // A last move-to ends the list, so after a complete load Points has one record more than there
  // are segments.
  ld.points.push_back({kOpMove, 0.0, 0.0, 0.0});
  e.Points = std::move(ld.points);
}

}  // namespace

// Slope is the smaller difference over the larger, so it stays within -1 .. 1, and Steep tells
// which axis leads. (-3, 4) is steep with slope -0.75 and direction pi / 2 + 0.6435 = 2.214. A
// null vector gets slope 0 and direction pi / 2.
void ComputeDerived(TOffsetEntryRec& e, double nextX, double nextY) {
  e.DX = nextX - e.X;
  e.DY = nextY - e.Y;
  e.Steep = std::fabs(e.DY) >= std::fabs(e.DX) ? 1 : 0;
  double a;
  if (e.Steep == 0) {
    const double slope = e.DX != 0.0 ? e.DY / e.DX : 0.0;
    e.Slope = float(slope);
    a = std::atan(slope);
    if (e.DX >= 0.0) {
      if (e.DY < 0.0) a += kTwoPi;
    } else {
      a += kPi;
    }
  } else {
    const double slope = e.DY != 0.0 ? e.DX / e.DY : 0.0;
    e.Slope = float(slope);
    a = (e.DY >= 0.0 ? kPi / 2.0 : 3.0 * kPi / 2.0) - std::atan(slope);
  }
  if (a >= kTwoPi) a -= kTwoPi;
  if (a < 0.0) a += kTwoPi;
  e.Direction = float(a);
}

void ComputeDerived(TOffsetTable& ring, size_t i) {
  const size_t n = ring.size();
  if (n == 0) return;
  // Entry 0 follows the last one, so a closing entry must be gone by now; it would make a null
  // segment.
  const TOffsetEntryRec& next = ring[(i + 1) % n];
  ComputeDerived(ring[i], next.X, next.Y);
}

// The ring must not be empty and must end on a copy of its first point. Corners are computed from
// a copy of the table, because the previous corner has already been replaced when the next one is
// due.
void ShiftContour(TOffsetTable& ring, uint8_t sideFlag, double distance) {
  const size_t m = ring.size() - 1;  // index of the closing entry
  if (m < 2) return;
  const double shift = sideFlag == 0 ? distance : -distance;
  const TOffsetTable copy = ring;
  for (size_t i = 0; i < m; ++i) {
    const TOffsetEntryRec& p = copy[i == 0 ? m - 1 : i - 1];
    const TOffsetEntryRec& v = copy[i];
    const TOffsetEntryRec& n = copy[i + 1];
    double x = 0, y = 0;
    ShiftedCorner(p.X, p.Y, v.X, v.Y, n.X, n.Y, shift, x, y);
    ring[i].X = x;
    ring[i].Y = y;
  }
  ring[m].X = ring[0].X;
  ring[m].Y = ring[0].Y;
}

void JitterCorners(TOffsetTable& ring) {
  const size_t m = ring.size() - 1;
  if (m < 2) return;
  double q = kJitterStep;
  for (size_t i = 0; i < m; ++i) {
    const TOffsetEntryRec& p = ring[i == 0 ? m - 1 : i - 1];
    TOffsetEntryRec& v = ring[i];
    const TOffsetEntryRec& n = ring[i + 1];
    const double l1 = std::hypot(v.X - p.X, v.Y - p.Y), l2 = std::hypot(n.X - v.X, n.Y - v.Y);
    if (l1 == 0.0 || l2 == 0.0) continue;
    const double sx = (v.X - p.X) / l1 + (n.X - v.X) / l2;
    const double sy = (v.Y - p.Y) / l1 + (n.Y - v.Y) / l2;
    if (sx * sx + sy * sy >= kSharpTurn) continue;
    v.X += q;
    v.Y += q;
    // The closing entry follows corner 0 at once, because the last corner reads it as its
    // successor.
    if (i == 0) {
      ring[m].X = v.X;
      ring[m].Y = v.Y;
    }
    // The moves run 0.000424, 0.000848, 0.001273, 0.000141 and on, so successive sharp corners are
    // moved by different amounts.
    q += kJitterStep;
    if (i != 0 && q >= kJitterWrap) q -= kJitterWrap;
  }
}

// Compares each segment's direction with the previous one's. Where the offset side lies inside the
// turn, the corner only gets a kind; where it lies outside, a turn of at least the step becomes a
// tiny arc, so that the offset bends in small steps. When entries run out it sets
// kOffsetContourTooLong and leaves the ring partly shaped.
void ShapeCorners(TOffsetTable& ring, uint8_t sideFlag, float stepAngle, float angleLimit) {
  size_t n = ring.size();
  if (n < 3) return;
  for (size_t i = 0; i < n; ++i) ComputeDerived(ring, i);
  const double step = std::max<double>(stepAngle, kSmallestStep);
  double c = ring[n - 1].Direction;
  bool prevRounded = false;
  TOffsetEntryRec prevCopy{};
  size_t b = 0;
  while (b < n) {
    const TOffsetEntryRec orig = ring[b];
    const double m = Wrapped(double(orig.Direction) - c);
    // With the offset on the left (sideFlag not 0) a left turn, m > 0, brings the moved segments
    // across each other. Kind 0 is a turn below one degree, 1 one above angleLimit, 2 the rest.
    const bool concave = (m > 0.0) == (sideFlag != 0);
    if (concave) {
      const double am = std::fabs(m);
      ring[b].CornerKind = am < kOneDegree ? 0 : (am > angleLimit ? 1 : 2);
      prevRounded = false;
      c = orig.Direction;
      ++b;
      continue;
    }
    ring[b].CornerKind = 0;
    if (std::fabs(m) < step) {
      prevRounded = false;
      c = orig.Direction;
      ++b;
      continue;
    }
    // The previous segment and this one, both moved toward the inside.
    const TOffsetEntryRec& prev = prevRounded ? prevCopy : ring[(b + n - 1) % n];
    // prev may refer into the ring, so it must not be read after the insert below.
    const double inward = sideFlag != 0 ? -kArcRadius : kArcRadius;
    double n1x, n1y, n2x, n2y;
    LeftNormal(prev.DX, prev.DY, inward, n1x, n1y);
    LeftNormal(orig.DX, orig.DY, inward, n2x, n2y);
    const double ax = prev.X + n1x, ay = prev.Y + n1y;
    const double cx = orig.X + n2x, cy = orig.Y + n2y;
    double det = prev.DX * orig.DY - prev.DY * orig.DX;
    // A segment that turns straight back has no crossing; the tiny divisor gives a far point,
    // which the cap below pulls in to 0.0017 from the corner.
    if (std::fabs(det) < kDeterminantMin) det = kDeterminantMin;
    const double s = ((cx - ax) * orig.DY - (cy - ay) * orig.DX) / det;
    double px = ax + s * prev.DX, py = ay + s * prev.DY;
    const double dist = std::hypot(px - orig.X, py - orig.Y);
    if (dist > kArcCentreMax) {
      px = orig.X + (px - orig.X) * kArcCentreMax / dist;
      py = orig.Y + (py - orig.Y) * kArcCentreMax / dist;
    }
    // A right angle with a step of 0.7 gives k = 3 parts of 30 degrees, thus 4 points: the
    // corner's own entry is reused and 3 are inserted.
    const size_t k = size_t(std::fabs(m) / step) + 1;
    if (n + k > size_t(kContourEntriesMax)) {
      PendingErrorCode = kOffsetContourTooLong;
      return;
    }
    ring.insert(ring.begin() + long(b) + 1, k, TOffsetEntryRec{});
    n = ring.size();
    // The arc runs from the previous segment's normal on the offset side to that of this segment.
    const double a0 = c + (sideFlag != 0 ? kPi / 2.0 : -kPi / 2.0);
    for (size_t j = 0; j <= k; ++j) {
      const double a = a0 + double(j) * m / double(k);
      TOffsetEntryRec& e = ring[b + j];
      e = TOffsetEntryRec{};
      e.X = px + kArcRadius * std::cos(a);
      e.Y = py + kArcRadius * std::sin(a);
      e.CornerKind = 0;
    }
    // The previous segment now ends on the arc's first point, and the last arc entry carries the
    // rest of the original segment.
    ComputeDerived(ring, (b + n - 1) % n);
    for (size_t j = 0; j <= k; ++j) ComputeDerived(ring, b + j);
    prevRounded = true;
    // The arc has overwritten this segment's start, but the next corner needs the segment as it
    // was.
    prevCopy = orig;
    c = orig.Direction;
    b += k + 1;
  }
}

// The points pass through floats, and kinds and derived values are lost, so ShapeCorners has to
// run again afterwards.
void RethinContourTable(TOffsetTable& ring, float tolerance) {
  size_t n = std::min<size_t>(ring.size(), size_t(kContourEntriesMax));
  std::vector<TElementRec> points(n);
  for (size_t i = 0; i < n; ++i)
    points[i] = {uint8_t(i == 0 ? kOpMove : kOpDraw), float(ring[i].X), float(ring[i].Y), 0.0f};
  if (n > 0) ReliefMoveTo(points[0].X, points[0].Y);
  ThinContour(points, tolerance, kPointSpacing);
  ring.clear();
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    TOffsetEntryRec e{};
    e.X = points[i].X;
    e.Y = points[i].Y;
    ring.push_back(e);
  }
}

// Moves each segment along its normal, then joins neighbours at corners of kind 0; at kinds 1 and
// 2 they stay unjoined. It also widens the engine's bounds by the ring and the offset, and the
// grid is sized from these.
TOffsetTable OffsetContourTable(const TOffsetTable& ring, uint8_t sideFlag, double distance) {
  TOffsetEngine& st = OffsetEngine;
  auto widen = [&st](double x, double y) {
    st.Xmin = std::min(st.Xmin, x);
    st.Ymin = std::min(st.Ymin, y);
    st.Xmax = std::max(st.Xmax, x);
    st.Ymax = std::max(st.Ymax, y);
  };
  TOffsetTable out = ring;
  const size_t n = out.size();
  for (TOffsetEntryRec& e : out) {
    widen(e.X, e.Y);
    double nx, ny;
    LeftNormal(e.DX, e.DY, sideFlag != 0 ? distance : -distance, nx, ny);
    e.X += nx;
    e.Y += ny;
  }
  for (size_t i = 0; i < n; ++i) {
    TOffsetEntryRec& cur = out[i];
    if (cur.CornerKind != 0) continue;
    TOffsetEntryRec& prev = out[(i + n - 1) % n];
    const double g = prev.DX * cur.DY - prev.DY * cur.DX;
    if (g == 0.0) continue;
    const double tx = cur.X - prev.X, ty = cur.Y - prev.Y;
    // s is the crossing's place on the previous segment, u on this one. (0, 0) + (10, 0) and (9,
    // -1) + (0, 10) give s = 0.9 and u = 0.1: they meet at (9, 0), and both are 9 long afterwards.
    const double s = (tx * cur.DY - ty * cur.DX) / g;
    const double u = (tx * prev.DY - ty * prev.DX) / g;
    if (!(s > kJoinAfter && u < kJoinBefore)) continue;
    const double ix = prev.X + s * prev.DX, iy = prev.Y + s * prev.DY;
    const double endX = cur.X + cur.DX, endY = cur.Y + cur.DY;
    cur.X = ix;
    cur.Y = iy;
    cur.DX = endX - ix;
    cur.DY = endY - iy;
    prev.DX = ix - prev.X;
    prev.DY = iy - prev.Y;
  }
  // Makes the last segment end exactly on the start of the first, even when the join at entry 0
  // was passed over.
  if (n > 0 && out[0].CornerKind == 0) {
    out[n - 1].DX = out[0].X - out[n - 1].X;
    out[n - 1].DY = out[0].Y - out[n - 1].Y;
  }
  for (TOffsetEntryRec& e : out) {
    ComputeDerived(e, e.X + e.DX, e.Y + e.DY);
    widen(e.X, e.Y);
    widen(e.X + e.DX, e.Y + e.DY);
  }
  return out;
}

void PrepareContourOffset(const std::string& source, uint8_t side, float distance,
                          float cornerAngle, float angleLimit) {
  TOffsetEngine& e = OffsetEngine;
  e.Points.clear();
  e.Bounds.clear();
  e.Index.clear();
  e.Distance = distance;
  // Side 1 becomes 0, an offset to the right of the direction of travel; side 0 becomes 1, to the
  // left.
  e.SideFlag = side ^ 1;
  // The bounds start inverted; if no contour widens them, BuildSegmentGrid sets them to 0.
  e.Xmin = e.Ymin = 1000000.0;
  e.Xmax = e.Ymax = -1000000.0;
  // A distance that is no number or not above 0 has nothing to prepare.
  if (!(distance > 0.0f) || !std::isfinite(distance)) {
    PendingErrorCode = kOffsetNoData;
    return;
  }
  LoadOffsetContours(source, cornerAngle, angleLimit);
  if (PendingErrorCode <= 0) {
    ReliefProgressStart(e.TotalSegments);
    ReliefSetColor(platform::kRop2CopyPen, kEngineColour);
    BuildSegmentGrid();
    if (PendingErrorCode <= 0) {
      ReliefProgressStart(e.TotalSegments);
      ReliefSetColor(platform::kRop2CopyPen, kEngineColour);
      TraceSegmentRegions();
    }
    // A run that stops after loading leaves no boundaries of an earlier one.
    // Written only here, not emptied up front: each rewrite of a work file
    // costs a wait on a busy disk.
    if (PendingErrorCode > 0) {
      e.Bounds.clear();
      e.Index.clear();
      SaveWorkRecords<TEngineVertexRec>(kOffsetBoundaryFile, nullptr, 0);
      SaveWorkRecords<int32_t>(kOffsetIndexFile, nullptr, 0);
    }
  }
  // Reached after a failed load, grid or trace as well, so the working tables do not outlive the
  // run.
  FreeSegmentGrid();
  e.Contours.clear();
  e.Offsets.clear();
  e.FirstSegment.clear();
  e.Contours.shrink_to_fit();
  e.Offsets.shrink_to_fit();
}

}  // namespace zarn
