/*
 * Provides the small plane-geometry helpers: crossings, distances, coincidence tests, rotations,
 * rounding, turn and contour sense, and the width a tool cuts at a depth. Float inputs are mostly
 * widened to long double for the arithmetic and narrowed only in the result. Several public
 * functions are thin fronts for one shared helper, such as Dist, RotateAbout or CrossParameters,
 * so a change there reaches them all. Functions that return false for degenerate input can leave
 * their output arguments unwritten, so callers must test the result first.
 */
#include "geometry/basic_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace zarn {

namespace {

using LD = long double;
constexpr LD kPi = std::numbers::pi_v<long double>;
// Returned by a crossing search that found no inner crossing.
constexpr LD kNoCrossing = 10000.0L;

// Differences are formed after widening, so nearby points with large coordinates do not lose
// digits here.
LD Dist(PointXY a, PointXY b) {
  return std::hypot(LD(b.X) - a.X, LD(b.Y) - a.Y);
}

// The polar angle the rotations use: arctan(dy/dx), plus pi for dx < 0;
// +-pi/2 on the Y axis.
LD PolarAngle(LD dx, LD dy) {
  // A zero vector ends up at -pi / 2, which has no effect in RotateAbout because its radius is 0
  // as well. The arc tangent alone covers only the right half-plane: (-1, 1) gives -pi / 4, and
  // adding pi makes it 3 pi / 4.
  if (dx == 0) return dy > 0 ? kPi / 2 : -kPi / 2;
  LD a = std::atan(dy / dx);
  if (dx < 0) a += kPi;
  return a;
}

void RotateAbout(float& x, float& y, LD cx, LD cy, LD angle) {
  const LD dx = LD(x) - cx, dy = LD(y) - cy;
  const LD r = std::hypot(dx, dy);
  const LD a = PolarAngle(dx, dy) + angle;
  x = float(cx + r * std::cos(a));
  y = float(cy + r * std::sin(a));
}

// X at which segment p->q crosses the level y strictly inside; 10000 when
// it does not.
LD CrossingX(const TElementRec& p, const TElementRec& q, LD level) {
  const LD dy = LD(q.Y) - p.Y;
  if (dy == 0) return kNoCrossing;
  const LD t = (level - p.Y) / dy;
  // Written as a negated range test so that a t that is not a number also counts as no crossing.
  // Touching an end of the segment does not count either.
  if (!(t > 0 && t < 1)) return kNoCrossing;
  return p.X + t * (LD(q.X) - p.X);
}

bool IsDrawOp(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

}  // namespace

// Finds where the two infinite lines meet, as fractions along A and B; 0 to 1 lies within the
// segment. For A (0, 0)-(2, 0) and B (1, -1)-(1, 1) the denominator is 4 and both fractions are
// 0.5. Parallel lines and zero-length segments give false and leave ta and tb unset.
bool CrossParameters(LD a0x, LD a0y, LD a1x, LD a1y, LD b0x, LD b0y, LD b1x, LD b1y, LD& ta,
                     LD& tb) {
  const LD dax = a1x - a0x, day = a1y - a0y;
  const LD dbx = b1x - b0x, dby = b1y - b0y;
  const LD den = dax * dby - day * dbx;
  if (den == 0) return false;
  const LD ex = b0x - a0x, ey = b0y - a0y;
  ta = (ex * dby - ey * dbx) / den;
  tb = (ex * day - ey * dax) / den;
  return true;
}

// --- Lines, vectors and points ------------------------------------------------------

void NormalVector(float x1, float y1, float x2, float y2, float length, float& nx, float& ny) {
  // The normal points to the left of the direction from point 1 to point 2: (1, 0) gives (0,
  // length). A negative length turns it to the right.
  const LD dx = LD(x2) - x1, dy = LD(y2) - y1;
  const LD d = std::hypot(dx, dy);
  if (d == 0) {
    nx = 0;
    ny = 0;
    return;
  }
  nx = float(-dy / d * length);
  ny = float(dx / d * length);
}

// Writes x and y whenever the lines meet, even if the meeting point is outside the segments and
// the result is false. Shared end points count as a hit, while overlapping segments on one line do
// not.
bool SegmentIntersection(float a0x, float a0y, float a1x, float a1y, float b0x, float b0y,
                         float b1x, float b1y, float& x, float& y) {
  LD ta = 0, tb = 0;
  if (!CrossParameters(a0x, a0y, a1x, a1y, b0x, b0y, b1x, b1y, ta, tb)) return false;
  x = float(a0x + ta * (LD(a1x) - a0x));
  y = float(a0y + ta * (LD(a1y) - a0y));
  return ta >= 0 && ta <= 1 && tb >= 0 && tb <= 1;
}

bool LineIntersection(float a0x, float a0y, float a1x, float a1y, float b0x, float b0y,
                      float b1x, float b1y, float& x, float& y) {
  LD ta = 0, tb = 0;
  if (!CrossParameters(a0x, a0y, a1x, a1y, b0x, b0y, b1x, b1y, ta, tb)) return false;
  x = float(a0x + ta * (LD(a1x) - a0x));
  y = float(a0y + ta * (LD(a1y) - a0y));
  return true;
}

// The distance is to the infinite line, and inside tells whether the foot lies on the segment. For
// the segment (0, 0)-(2, 0) and the point (3, 1), t is 1.5, the result 1 and inside false. With a
// zero-length segment it is the squared distance to that point.
float PerpendicularDistanceSq(PointXY a, PointXY b, float px, float py, bool& inside) {
  inside = false;
  const LD dx = LD(b.X) - a.X, dy = LD(b.Y) - a.Y;
  const LD len2 = dx * dx + dy * dy;
  const LD ex = LD(px) - a.X, ey = LD(py) - a.Y;
  if (len2 == 0) return float(ex * ex + ey * ey);
  const LD t = (ex * dx + ey * dy) / len2;
  const LD fx = a.X + t * dx - px, fy = a.Y + t * dy - py;
  inside = t >= 0 && t <= 1;
  return float(fx * fx + fy * fy);
}

bool NearestPointOnSegment(PointXY a, PointXY b, float px, float py, float& x, float& y) {
  const LD dx = LD(b.X) - a.X, dy = LD(b.Y) - a.Y;
  const LD len2 = dx * dx + dy * dy;
  if (len2 == 0) return false;
  // The fraction along the segment is clamped, so points beyond an end snap to the stored end
  // coordinates without rounding.
  const LD t = ((LD(px) - a.X) * dx + (LD(py) - a.Y) * dy) / len2;
  if (t > 1) {
    x = b.X;
    y = b.Y;
  } else if (t < 0) {
    x = a.X;
    y = a.Y;
  } else {
    x = float(a.X + t * dx);
    y = float(a.Y + t * dy);
  }
  return true;
}

// Points on the line count as right, and IsPointLeftOfLine is strict, so finite input satisfies
// exactly one of the two.
bool IsPointRightOfLine(float x1, float y1, float x2, float y2, float px, float py) {
  return (LD(x2) - x1) * (LD(py) - y1) - (LD(y2) - y1) * (LD(px) - x1) <= 0;
}

bool IsPointLeftOfLine(float x1, float y1, float x2, float y2, float px, float py) {
  return (LD(x2) - x1) * (LD(py) - y1) - (LD(y2) - y1) * (LD(px) - x1) > 0;
}

bool IsSharpTurn(PointXY p0, PointXY p1, PointXY p2, float threshold) {
  const LD l1 = Dist(p0, p1), l2 = Dist(p1, p2);
  if (l1 == 0 || l2 == 0) return false;
  // A length ratio above 10 counts as sharp whatever the angle, even when the points run straight
  // on.
  if (std::max(l1, l2) > 10 * std::min(l1, l2)) return true;
  // The sum of the two unit directions has the squared length 2 + 2 cos(turn): 4 straight on, 2 at
  // a right angle and 0 on reversal. A smaller value therefore means a sharper turn.
  const LD sx = (LD(p1.X) - p0.X) / l1 + (LD(p2.X) - p1.X) / l2;
  const LD sy = (LD(p1.Y) - p0.Y) / l1 + (LD(p2.Y) - p1.Y) / l2;
  return sx * sx + sy * sy < threshold;
}

bool IsCornerPoint(PointXY a, PointXY b, PointXY c, float limit) {
  return IsSharpTurn(a, b, c, limit);
}

// Converts a turning angle into the measure IsSharpTurn compares with, as 4 sin^2((pi - angle) /
// 2) equals 2 + 2 cos(angle). 90 degrees gives 2 and 60 degrees gives 3.
float TurnThresholdForAngle(float degrees) {
  const LD s = std::sin((kPi - LD(degrees) * kPi / 180) / 2);
  return float(4 * s * s);
}

void RotatePointAbout(float& x, float& y, PointXY centre, float angle) {
  RotateAbout(x, y, centre.X, centre.Y, angle);
}

void RotateAboutPoint(float& x, float& y, PointXY centre, float angle) {
  RotateAbout(x, y, centre.X, centre.Y, angle);
}

void RotateVector(float& x, float& y, float angle) { RotateAbout(x, y, 0, 0, angle); }

// Z of the output record is left as it was.
void MidPointRec(PointXY a, PointXY b, TElementRec& out) {
  out.Op = kOpDraw;
  out.X = float((LD(a.X) + b.X) / 2);
  out.Y = float((LD(a.Y) + b.Y) / 2);
}

void ElementFromPoint(const TProfilePointRec& point, TElementRec& out) {
  out = TElementRec{point.Op, point.X, point.Y, 0.0f};
}

void ElementFromPoint(const TElementRec& point, TElementRec& out) {
  out = TElementRec{point.Op, point.X, point.Y, 0.0f};
}

void CopyPointRec(const TProfilePointRec& source, TProfilePointRec& target) { target = source; }

void SwapFloats(float& a, float& b) { std::swap(a, b); }

void SwapPointers(void*& a, void*& b) { std::swap(a, b); }

// --- Distances and tolerances -----------------------------------------------------------

float PointDistance(PointXY a, PointXY b) { return float(Dist(a, b)); }
float Distance2D(PointXY a, PointXY b) { return float(Dist(a, b)); }
float VertexDistance(PointXY a, PointXY b) { return float(Dist(a, b)); }
float VertexDistance2D(PointXY a, PointXY b) { return float(Dist(a, b)); }

float PointDistance3D(const TElementRec& a, const TElementRec& b) {
  const LD dx = LD(b.X) - a.X, dy = LD(b.Y) - a.Y, dz = LD(b.Z) - a.Z;
  return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

bool SamePoint(PointXY a, PointXY b) { return Dist(a, b) < kCoincidenceTolerance; }
bool Coincident2D(PointXY a, PointXY b) { return Dist(a, b) < kCoincidenceTolerance; }
bool SameVertex(PointXY a, PointXY b) { return Dist(a, b) < kCoincidenceTolerance; }

// Tests each axis on its own, so it is slightly wider than SamePoint: an offset of 0.0009 in both
// axes passes here but has a distance of about 0.0013.
bool NearlySamePoint(PointXY a, PointXY b) {
  return std::fabs(LD(b.X) - a.X) < kCoincidenceTolerance &&
         std::fabs(LD(b.Y) - a.Y) < kCoincidenceTolerance;
}

float InverseSlope(PointXY a, PointXY b) {
  const LD dy = LD(b.Y) - a.Y;
  // A nearly level segment returns 0, the same value as a vertical one, so callers cannot tell the
  // two apart by the result.
  if (std::fabs(dy) < 0.0001L) return 0.0f;
  return float((LD(b.X) - a.X) / dy);
}

// The start must lie above Z 0.001 and the drop must exceed five times the horizontal travel: over
// a travel of 1, a drop of 6 is steep and 5 is not. A rising move gives a negative drop and fails.
bool IsSteepPlunge(const TElementRec& a, const TElementRec& b) {
  const LD drop = LD(a.Z) - b.Z;
  if (std::fabs(drop) <= kCoincidenceTolerance || LD(a.Z) <= kCoincidenceTolerance) return false;
  return drop > 5 * Dist(a, b);
}

// A digit count outside 1 to 5 rounds to a whole number. With n = 2, 0.125 becomes 12.5, then 12,
// then 0.12.
void RoundToDecimals(float& value, int32_t n) {
  // nearbyint rounds halves to even in the default rounding mode.
  if (n >= 1 && n <= 5) {
    LD p = 1;
    for (int32_t i = 0; i < n; ++i) p *= 10;
    value = float(std::nearbyint(LD(value) * p) / p);
  } else {
    value = float(std::nearbyint(LD(value)));
  }
}

// --- Trigonometry ------------------------------------------------------------------------

float SafeTan(float x) {
  if (x == 0) return 0.0f;
  return float(std::tan(LD(x)));
}

float TanOrZero(float x) { return SafeTan(x); }

float SafeArcSin(float x) {
  // The limits are handled first because the root below would become 0 or imaginary there.
  if (x >= 1) return float(kPi / 2);
  if (x <= -1) return float(-kPi / 2);
  if (!(x == x)) return x;  // not a number stays so
  return float(std::atan(LD(x) / std::sqrt(1 - LD(x) * x)));
}

// Does not clamp, unlike SafeArcSin: an argument beyond 1 or -1 yields a value that is not a
// number.
float ArcSinOf(float x) { return float(std::asin(LD(x))); }

// --- Contour sense ----------------------------------------------------------------------

bool ContourIsClockwise(const TElementRec* records, int32_t n) {
  if (records == nullptr || n <= 3) return false;
  int32_t best = -1;
  float bestX = 10000.0f;
  for (int32_t i = 0; i < n; ++i) {
    if (IsDrawOp(records[i].Op) && records[i].X < bestX) {
      bestX = records[i].X;
      best = i;
    }
  }
  // The point needs a predecessor, so index 0 is as unusable as no point found.
  if (best <= 0) return false;
  // Moving on past the last record continues at record 1: record 0 is the
  // move-to, the same place as the last point of a closed contour.
  auto advance = [n](int32_t i) { return i + 1 >= n ? 1 : i + 1; };
  int32_t i = best;
  const TElementRec prev = records[i - 1];
  TElementRec cur = records[i];
  // A contour of one point repeated has no sense; n steps see every record.
  int32_t guard = 0;
  // Repeated points would make an edge of no length, so cur moves on until it differs from prev,
  // and next until it differs from cur.
  while (SamePoint(cur, prev)) {
    if (++guard > n) return false;
    i = advance(i);
    cur = records[i];
  }
  i = advance(i);
  TElementRec next = records[i];
  while (SamePoint(next, cur)) {
    if (++guard > 2 * n) return false;
    i = advance(i);
    next = records[i];
  }
  // The level halfway up an edge crosses that edge for certain. If the first edge is level, the
  // second supplies it; the edge that misses the level gets 10000 and so loses the comparison.
  const LD level = cur.Y != prev.Y ? (LD(cur.Y) + prev.Y) / 2 : (LD(cur.Y) + next.Y) / 2;
  const LD x1 = CrossingX(prev, cur, level);
  const LD x2 = CrossingX(cur, next, level);
  if (x1 < x2) return prev.Y > cur.Y;
  return cur.Y > next.Y;
}

// --- Tool -----------------------------------------------------------------------------

float ToolWidthAtDepth(TToolRec& tool) {
  // Changes the caller's record: the flag is reset on each call and a negative plunge depth is
  // stored back as 0.
  tool.WidthLimited = 0;
  if (tool.PlungeDepth < 0) tool.PlungeDepth = 0;
  const LD depth = tool.PlungeDepth;
  const LD tip = tool.TipRadius;
  const LD flank = tool.FlankAngle;
  const LD ball = tool.BallRadius;
  const LD shaft = tool.ShaftRadius;
  LD w = tip;
  LD a = 0;
  if (ball > 0) {
    // This ratio is the sine of the ball angle at which the width reaches the shaft. The ball ends
    // at that angle or where the flank takes over, whichever comes first, and a is the height it
    // covers.
    const LD b = (shaft - tip) / ball;
    LD c = (90 - flank) * kPi / 180;
    if (b < 1) c = std::min(c, std::asin(std::max(b, LD(0))));
    a = (1 - std::cos(c)) * ball;
    // With tip 0, ball 5 and depth 1, inside the ball, the width is sqrt(25 - 16) = 3.
    if (a > depth) {
      // Still within the ball: the width of its cap at the depth.
      w = tip + std::sqrt(ball * ball - (ball - depth) * (ball - depth));
      return float(std::min(w, shaft));
    }
    w = tip + std::sin(c) * ball;
  }
  // Only the depth above the ball widens along the flank. Without a ball, tip 1, flank 45 degrees
  // and depth 2 give 3; a shaft of 2.5 then limits it and sets the flag.
  if (flank > 0) w += std::tan(flank * kPi / 180) * (depth - a);
  if (w > shaft) {
    w = shaft;
    tool.WidthLimited = 1;
  }
  return float(w);
}

// --- Plane ----------------------------------------------------------------------------

bool PlaneRiseAcrossBox(PointXY p0, PointXY p1, PointXY p2, float v0, float v1, float v2,
                        const TBoxRec& box, float& riseX, float& riseY) {
  if (NearlySamePoint(p0, p1) || NearlySamePoint(p0, p2) || NearlySamePoint(p1, p2)) return false;
  // Equal inverse slopes on all three sides mean the points lie on one line and span no plane.
  const LD s01 = InverseSlope(p0, p1), s02 = InverseSlope(p0, p2), s12 = InverseSlope(p1, p2);
  if (std::fabs(s01 - s02) < kCoincidenceTolerance && std::fabs(s01 - s12) < kCoincidenceTolerance &&
      std::fabs(s02 - s12) < kCoincidenceTolerance)
    return false;
  const float leftX = std::min({p0.X, p1.X, p2.X});
  if (!(leftX < box.Max.X)) return false;
  // v = a x + b y + c through the three points; the rises are the slopes
  // times the box's extents.
  const LD dx1 = LD(p1.X) - p0.X, dy1 = LD(p1.Y) - p0.Y, dv1 = LD(v1) - v0;
  const LD dx2 = LD(p2.X) - p0.X, dy2 = LD(p2.Y) - p0.Y, dv2 = LD(v2) - v0;
  // Twice the signed area of the triangle. For (0, 0), (1, 0), (0, 1) with values 0, 2, 3 it is 1
  // and the slopes are 2 and 3, so a box of 10 by 10 rises by 20 and 30.
  const LD det = dx1 * dy2 - dx2 * dy1;
  if (det == 0) return false;
  const LD a = (dv1 * dy2 - dv2 * dy1) / det;
  const LD b = (dx1 * dv2 - dx2 * dv1) / det;
  riseX = float(a * (LD(box.Max.X) - box.Min.X));
  riseY = float(b * (LD(box.Max.Y) - box.Min.Y));
  return true;
}

// Angles run counter-clockwise in (0, 2 pi], so straight right is 2 pi, not 0, and a zero vector
// gives pi. The axes are settled first, which keeps the divisions below free of zeros; (1, -1)
// reaches the last line and gives 7 pi / 4.
double SegmentDirection(double dx, double dy) {
  constexpr double pi = std::numbers::pi;
  if (dx == 0 && dy == 0) return pi;
  if (dy == 0) return dx > 0 ? 2 * pi : pi;
  if (dx == 0) return dy > 0 ? pi / 2 : 3 * pi / 2;
  if (dx > 0 && dy > 0) return std::atan(std::fabs(dy / dx));
  if (dx < 0 && dy > 0) return pi / 2 + std::atan(std::fabs(dx / dy));
  if (dx < 0) return pi + std::atan(std::fabs(dy / dx));
  return 3 * pi / 2 + std::atan(std::fabs(dx / dy));
}


}  // namespace zarn
