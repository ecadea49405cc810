/*
 * Steps arcs, ellipses and Bezier curves into point records in a caller's buffer, and finds
 * circles and arcs from points. The arc generators pack their arguments into a TArcSpec, pick a
 * step rate by rule A or rule B and hand both to StepArc, while the Bezier generators share one
 * weighted-sum routine. Both paths reset the counter first and write through PutPoint, which
 * enforces the record limit, so a call replaces what the buffer held. The constructions rest on
 * CentreOf3 for the centre and AngleOnCircle for the angles. A sweep's sign then comes from a
 * cross product, because the two angles alone do not tell which way round the arc runs.
 */
#include "geometry/arc_points.h"
#include "geometry/arc_point_count.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/settings_file.h"
#include "geometry/basic_geometry.h"

namespace zarn {

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;
constexpr long double kTwoPi = 2.0L * kPi;

// The records a generator may write: the buffer, but never more than 1000.
template <typename Rec>
size_t WriteLimit(std::span<Rec> buffer) {
  return std::min(buffer.size(), size_t(kCurvePointsMax));
}

// Writes one point record unless the limit is reached.
template <typename Count>
void PutPoint(std::span<TElementRec> buffer, Count& count, uint8_t op, long double x,
              long double y, long double z) {
  // The test for a negative count matters for the 32-bit counters, where a cast to size_t would
  // otherwise turn it into a huge index.
  if (count < 0 || size_t(count) >= WriteLimit(buffer)) return;
  buffer[size_t(count)] = TElementRec{op, float(x), float(y), float(z)};
  ++count;
}
template <typename Count>
void PutPoint(std::span<TProfilePointRec> buffer, Count& count, uint8_t op, long double x,
              long double y, long double /*z*/) {
  if (count < 0 || size_t(count) >= WriteLimit(buffer)) return;
  buffer[size_t(count)] = TProfilePointRec{op, float(x), float(y)};
  ++count;
}

// Segments per radian wanted for the radii: (|rx| + |ry|) / 8 * ArcResolution.
long double WantedRate(float radiusX, float radiusY, long double& radiusSum) {
  radiusSum = std::fabs(static_cast<long double>(radiusX)) + std::fabs(static_cast<long double>(radiusY));
  return radiusSum / kArcStepDivisor * static_cast<long double>(ArcResolution);
}

// The rate of a wanted rate above ArcStepMax.
long double LargeRate(long double radiusSum) {
  // At 159 segments per radian a full turn makes about 999.03 steps, rounded to 999, which stays
  // within the 1000 records a generator may write.
  return radiusSum > kLargeArcRadiusSum ? kLargeArcRate : static_cast<long double>(ArcStepMax);
}

// Steps the arc at rate g (segments per radian, sign ignored) from the
// start angle through the sweep; sparse drops intermediate points within
// 0.001 of the last kept one.
template <typename Rec, typename Count>
void StepArc(const TArcSpec& arc, long double g, bool sparse, std::span<Rec> buffer,
             Count& count) {
  count = 0;
  const long double rx = arc.RadiusX;
  const long double ry = arc.RadiusY;
  const long double a0 = arc.StartAngle;
  const long double sweep = arc.Sweep;
  const long double z = arc.Z;
  long double t = sweep * g;
  // For a negative sweep both signs flip, so the step count is positive while i / g still walks
  // backwards. With sweep -1 and g 10, t becomes 10 and g -10, and the points lie at a0 - 0.1, a0
  // - 0.2 and so on.
  if (t < 0) {
    g = -g;
    t = -t;
  }
  // The centre is not passed in; it follows from the start point and its angle. A start angle that
  // does not fit the start point therefore shifts the whole curve instead of bending it.
  const long double cx = static_cast<long double>(arc.StartX) - rx * std::cos(a0);
  const long double cy = static_cast<long double>(arc.StartY) - ry * std::sin(a0);
  long double lastX = arc.StartX;
  long double lastY = arc.StartY;
  // The distance is taken to the last kept point, not the last computed one, so many tiny steps
  // add up until one is kept.
  auto put = [&](long double a, bool always) {
    const long double x = cx + rx * std::cos(a);
    const long double y = cy + ry * std::sin(a);
    if (sparse && !always && std::hypot(x - lastX, y - lastY) < kCoincidenceTolerance) return;
    PutPoint(buffer, count, kOpDraw, x, y, z);
    lastX = x;
    lastY = y;
  };
  const size_t limit = WriteLimit(buffer);
  if (t > 2) {
    // Halves round to even, like the rest of the program's rounding.
    const long double steps = std::nearbyint(t);
    // Points are spaced 1 / g apart, not sweep / steps, so the last piece absorbs the remainder.
    // With t = 10.4 there are 9 inner points and a last piece of 1.4 steps; with t = 10.6 there
    // are 10 and a last piece of 0.6.
    for (long double i = 1; i <= steps - 1; i += 1) {
      if (size_t(count) >= limit) break;  // the rest would be dropped anyway
      put(a0 + i / g, false);
    }
  } else if (t > 1.5L) {
    put(a0 + sweep / 2, false);
  }
  // The end point skips the sparse test, so the curve closes on its exact end even when the last
  // kept point is nearer than 0.001. In a full buffer it is dropped like any other point.
  put(a0 + sweep, true);
}

// The rate for large radii replaces the maximum rather than being held by it, so the result can
// exceed ArcStepMax.
long double RateRuleA(const TArcSpec& arc) {
  long double h = 0;
  const long double l = WantedRate(arc.RadiusX, arc.RadiusY, h);
  if (l > static_cast<long double>(ArcStepMax)) return LargeRate(h);
  return std::max(l, static_cast<long double>(ArcStepMin));
}

// A wanted rate above ArcStepMax returns early and so skips the ten-step floor below. Otherwise a
// short arc is refined: sweep 0.5 at rate 10 would give 5 steps, so the rate becomes 20.
long double RateRuleB(const TArcSpec& arc) {
  long double h = 0;
  const long double l = WantedRate(arc.RadiusX, arc.RadiusY, h);
  if (l > static_cast<long double>(ArcStepMax)) return LargeRate(h);
  long double g = std::max(l, static_cast<long double>(ArcStepMin));
  const long double sweep = std::fabs(static_cast<long double>(arc.Sweep));
  // At least ten steps; a zero sweep has no steps to raise.
  if (sweep > 0 && sweep * g < 10) g = 10 / sweep;
  return g;
}

TArcSpec MakeArc(float startX, float startY, float z, float radiusX, float radiusY,
                 float startAngle, float sweep) {
  return TArcSpec{startX, startY, z, radiusX, radiusY, startAngle, sweep};
}

// Angle of a point about a centre, arc cosine based as PointAngleOnCircle.
long double AngleOnCircle(long double px, long double py, long double cx, long double r,
                          long double cy) {
  // A zero radius with the point on the centre gives 0 / 0, which fails both comparisons below and
  // so ends in the last branch with angle 0.
  const long double g = (px - cx) / r;
  long double a;
  if (std::fabs(g) < 1)
    a = std::acos(g);
  else if (g <= -1)
    a = kPi;
  else
    a = 0;  // g >= 1, and a radius of 0 with the point on the centre
  // The arc cosine covers only the upper half, so points below the centre are mirrored. For (0,
  // -1) about the origin with radius 1 it gives pi / 2, which becomes 3 pi / 2.
  if (py < cy) a = kTwoPi - a;
  return a;
}

// Brings a sweep of more than a full turn back by one turn.
long double FoldSweep(long double s) {
  // A sweep of exactly one turn is kept, which lets a full circle survive. One correction is
  // enough because callers pass a difference of two angles within one turn, plus or minus one
  // turn.
  if (s > kTwoPi) return s - kTwoPi;
  if (s < -kTwoPi) return s + kTwoPi;
  return s;
}

// Centre of the circle through three points (P0 already raised), false for
// collinear points.
bool CentreOf3(long double x0, long double y0, PointXY p1, PointXY p2, long double& cx,
               long double& cy) {
  // The chords are described by dx / dy, so neither P1 nor P2 may be level with P0; callers run
  // RaiseLevelY first. For (0, 0), (1, 1), (0, 2) the inverse slopes are 1 and 0, the midpoints
  // (0.5, 0.5) and (0, 1), and the centre comes out as (0, 1).
  const long double dx1 = p1.X - x0, dy1 = p1.Y - y0;
  const long double dx2 = p2.X - x0, dy2 = p2.Y - y0;
  const long double s1 = dx1 / dy1;  // inverse slopes of the chords
  const long double s2 = dx2 / dy2;
  // Both chords start at P0, so equal inverse slopes mean that the three points share a line.
  if (s1 == s2) return false;
  // Midpoints of the chords P0-P1 and P0-P2.
  const long double m1x = x0 + dx1 / 2, m1y = y0 + dy1 / 2;
  const long double m2x = x0 + dx2 / 2, m2y = y0 + dy2 / 2;
  // The bisector of chord i is y = my - s (x - mx).
  cx = (m2y - m1y + s2 * m2x - s1 * m1x) / (s2 - s1);
  cy = m1y - s1 * (cx - m1x);
  // Catches divisions by a zero dy or by a vanishing slope difference that the equality test let
  // through; they are reported as collinear.
  return std::isfinite(cx) && std::isfinite(cy);
}

// P0's Y raised by 0.001 while it is level with P1 or P2.
float RaiseLevelY(float y0, PointXY p1, PointXY p2) {
  // The loop has to be bounded: from about 32768 up, a float is too coarse to take a step of
  // 0.001, so Y would never change. A Y still level afterwards leaves CentreOf3 without a finite
  // centre.
  for (int guard = 0; guard < 100000 && (y0 == p1.Y || y0 == p2.Y); ++guard)
    y0 = float(static_cast<long double>(y0) + kCoincidenceTolerance);
  return y0;
}

// Writes the raised Y back into the caller's P0, so the returned radius and angles match the
// changed point, not the one passed in. A sweep of 0 marks both failures, collinear points and a
// radius over the limit; ArcOvershootPoint relies on that.
template <typename P>
void ArcThrough3(P& p0, PointXY p1, PointXY p2, float& radius, float& startAngle,
                 float& sweep) {
  p0.Y = RaiseLevelY(p0.Y, p1, p2);
  const long double x0 = p0.X, y0 = p0.Y;
  long double cx = 0, cy = 0;
  if (!CentreOf3(x0, y0, p1, p2, cx, cy)) {
    radius = kCollinearRadius;
    startAngle = 0;
    sweep = 0;
    return;
  }
  const long double r = std::hypot(x0 - cx, y0 - cy);
  if (r > static_cast<long double>(kHugeRadiusLimit)) {
    radius = kHugeRadius;
    startAngle = 0;
    sweep = 0;
    return;
  }
  const long double a0 = AngleOnCircle(x0, y0, cx, r, cy);
  const long double a2 = AngleOnCircle(p2.X, p2.Y, cx, r, cy);
  // Positive when P0-P1-P2 turns left. One turn is added or taken off to force the sweep into that
  // direction, then folded back if it is too much. For (0, 0), (1, 1), (0, 2) the angles are 3 pi
  // / 2 and pi / 2, the turn is left, and -pi + 2 pi gives a sweep of pi.
  const long double cross = (p1.X - x0) * (p2.Y - y0) - (p1.Y - y0) * (p2.X - x0);
  const long double s = cross > 0 ? a2 - a0 + kTwoPi : a2 - a0 - kTwoPi;
  radius = float(r);
  startAngle = float(a0);
  sweep = float(FoldSweep(s));
}

// Start angle and short-way sweep of P0 to P1 about C on radius r.
void AnglesAbout(PointXY p0, PointXY c, PointXY p1, long double r, float& startAngle,
                 float& sweep) {
  const long double a0 = AngleOnCircle(p0.X, p0.Y, c.X, r, c.Y);
  const long double a1 = AngleOnCircle(p1.X, p1.Y, c.X, r, c.Y);
  // The sign tells on which side of the spoke C-P0 the end point lies, which is the short way
  // round. From angle 0 to 3 pi / 2 it is negative, so the sweep is -pi / 2. A zero product counts
  // as counter-clockwise: opposite points give +pi and coinciding ones a full turn.
  const long double cross = (static_cast<long double>(p0.X) - c.X) * (static_cast<long double>(p1.Y) - c.Y) -
                            (static_cast<long double>(p0.Y) - c.Y) * (static_cast<long double>(p1.X) - c.X);
  const long double s = cross < 0 ? a1 - a0 - kTwoPi : a1 - a0 + kTwoPi;
  startAngle = float(a0);
  sweep = float(FoldSweep(s));
}

// Sums the control points with Bernstein weights: binomial coefficient times t^k times u^(degree -
// k). At i = n, t is exactly 1 and u 0, so the last control point is hit without rounding drift. A
// quadratic with n = 2 weighs its points 0.25, 0.5, 0.25 and then writes the end. zPoints is read
// only when withZ is set, so the flat curves may pass null.
template <typename P>
void BezierGenerate(const P* points, int degree, int32_t n, uint8_t op, bool withZ,
                    const TElementRec* zPoints, auto buffer, auto& count) {
  count = 0;
  if (n <= 0) return;
  static constexpr long double kBinomial[5][5] = {
      {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};
  const size_t limit = WriteLimit(buffer);
  for (int32_t i = 1; i <= n && size_t(count) < limit; ++i) {
    const long double t = static_cast<long double>(i) / n;
    const long double u = 1 - t;
    long double x = 0, y = 0, z = 0;
    for (int k = 0; k <= degree; ++k) {
      long double w = kBinomial[degree][k];
      for (int j = 0; j < k; ++j) w *= t;
      for (int j = k; j < degree; ++j) w *= u;
      x += w * points[k].X;
      y += w * points[k].Y;
      if (withZ) z += w * zPoints[k].Z;
    }
    PutPoint(buffer, count, op, x, y, z);
  }
}

}  // namespace

// --- Arc generators -------------------------------------------------------------------

void AppendArcPoints(const TArcSpec& arc, std::span<TElementRec> buffer, uint16_t& count) {
  StepArc(arc, RateRuleA(arc), false, buffer, count);
}

void AppendArcPoints(float startX, float startY, float z, float radiusX, float radiusY,
                     float startAngle, float sweep, std::span<TElementRec> buffer,
                     uint16_t& count) {
  AppendArcPoints(MakeArc(startX, startY, z, radiusX, radiusY, startAngle, sweep), buffer, count);
}

// Must stay in step with StepArc and rule A: above 2 there are round(t) - 1 inner points plus the
// end, so t = 10.4 gives 10, t = 1.8 gives 2 and t = 1 gives 1. The cap is applied before the
// conversion to an integer, which could not hold a huge t.
int32_t ArcPointCount(float radiusX, float radiusY, float sweep) {
  const TArcSpec arc = MakeArc(0, 0, 0, radiusX, radiusY, 0, sweep);
  const long double t = std::fabs(static_cast<long double>(sweep) * RateRuleA(arc));
  if (!std::isfinite(t)) return kCurvePointsMax;
  if (t > 2) return int32_t(std::min<long double>(std::nearbyint(t), kCurvePointsMax));
  return t > 1.5L ? 2 : 1;
}

void AppendArcPointsLong(float startX, float startY, float z, float radiusX, float radiusY,
                         float startAngle, float sweep, std::span<TElementRec> buffer,
                         int32_t& count) {
  const TArcSpec arc = MakeArc(startX, startY, z, radiusX, radiusY, startAngle, sweep);
  StepArc(arc, RateRuleA(arc), false, buffer, count);
}

void ArcPoints(const TArcSpec& arc, std::span<TElementRec> buffer, uint16_t& count) {
  AppendArcPoints(arc, buffer, count);
}

void ArcPoints(float startX, float startY, float z, float radiusX, float radiusY,
               float startAngle, float sweep, std::span<TElementRec> buffer, uint16_t& count) {
  AppendArcPoints(MakeArc(startX, startY, z, radiusX, radiusY, startAngle, sweep), buffer, count);
}

// StepArc is told to drop close points here, so the number written can be lower than the ten steps
// rule B asks for.
void AppendArcPointsSparse(const TArcSpec& arc, std::span<TElementRec> buffer, uint16_t& count) {
  StepArc(arc, RateRuleB(arc), true, buffer, count);
}

void AppendArcPointsSparse(const TArcSpec& arc, std::span<TProfilePointRec> buffer,
                           uint16_t& count) {
  StepArc(arc, RateRuleB(arc), true, buffer, count);
}

void AppendArcPointsSparse(float startX, float startY, float z, float radiusX, float radiusY,
                           float startAngle, float sweep, std::span<TElementRec> buffer,
                           uint16_t& count) {
  AppendArcPointsSparse(MakeArc(startX, startY, z, radiusX, radiusY, startAngle, sweep), buffer,
                        count);
}

// AppendArcPoints leaves out the start point, so the contour opens on the first stepped point, one
// step past the middle of the right edge. A zero-sized box collapses to its centre.
void AppendBoxEllipse(const TBoxRec& box, std::span<TElementRec> buffer, uint16_t& count) {
  const long double rx = (static_cast<long double>(box.Max.X) - box.Min.X) / 2;
  const long double ry = (static_cast<long double>(box.Max.Y) - box.Min.Y) / 2;
  const long double midY = (static_cast<long double>(box.Max.Y) + box.Min.Y) / 2;
  const TArcSpec arc{box.Max.X, float(midY), 0.0f, float(rx), float(ry), 0.0f,
                     float(kTwoPi)};
  AppendArcPoints(arc, buffer, count);
  if (count == 0) return;
  // Copied before slot 0 becomes a move, so the closing record stays a draw. At the large-arc rate
  // the turn takes 999 records and the closing one fills the 1000th slot; a buffer that is already
  // full gets no closing record.
  const TElementRec first = buffer[0];
  if (count < WriteLimit(buffer)) buffer[count++] = first;
  buffer[0].Op = kOpMove;
}

// --- Bezier generators ----------------------------------------------------------------------

void AppendCubicBezier(PointXY p0, PointXY p1, PointXY p2, PointXY p3, int32_t n,
                       std::span<TElementRec> buffer, uint16_t& count) {
  const PointXY p[4] = {p0, p1, p2, p3};
  BezierGenerate(p, 3, n, kOpDraw, false, nullptr, buffer, count);
}

void CubicBezierPoints(PointXY p0, PointXY p1, PointXY p2, PointXY p3, int32_t n,
                       std::span<TElementRec> buffer, uint16_t& count) {
  AppendCubicBezier(p0, p1, p2, p3, n, buffer, count);
}

void AppendCubicBezierProfile(PointXY p0, PointXY p1, PointXY p2, PointXY p3, int32_t n,
                              std::span<TProfilePointRec> buffer, int32_t& count) {
  const PointXY p[4] = {p0, p1, p2, p3};
  BezierGenerate(p, 3, n, kOpDraw, false, nullptr, buffer, count);
}

void AppendQuadBezier(PointXY p0, PointXY p1, PointXY p2, int32_t n,
                      std::span<TElementRec> buffer, uint16_t& count) {
  const PointXY p[3] = {p0, p1, p2};
  BezierGenerate(p, 2, n, kOpDraw, false, nullptr, buffer, count);
}

void QuadBezierPoints(PointXY p0, PointXY p1, PointXY p2, int32_t n,
                      std::span<TElementRec> buffer, uint16_t& count) {
  AppendQuadBezier(p0, p1, p2, n, buffer, count);
}

// Z travels separately because PointXY carries only X and Y.
void QuadBezierPoints3D(const TElementRec& p0, const TElementRec& p1, const TElementRec& p2,
                        int32_t n, std::span<TElementRec> buffer, uint16_t& count) {
  const PointXY p[3] = {p0, p1, p2};
  const TElementRec z[3] = {p0, p1, p2};
  BezierGenerate(p, 2, n, kOpDraw3D, true, z, buffer, count);
}

void AppendQuarticBezier(PointXY p0, PointXY p1, PointXY p2, PointXY p3, PointXY p4, int32_t n,
                         std::span<TElementRec> buffer, uint16_t& count) {
  const PointXY p[5] = {p0, p1, p2, p3, p4};
  BezierGenerate(p, 4, n, kOpDraw, false, nullptr, buffer, count);
}

// --- Arc and circle construction -----------------------------------------------------------

void ArcEndPoint(float x0, float y0, float r, float a0, float sweep, float& x, float& y) {
  // The centre cancels out, so only the difference of cosines and sines is added to the start, and
  // a zero sweep returns the start itself. From (1, 0) with r = 1, a0 = 0 and a quarter turn the
  // result is (0, 1).
  const long double a = static_cast<long double>(a0);
  const long double e = a + sweep;
  x = float(x0 + r * (std::cos(e) - std::cos(a)));
  y = float(y0 + r * (std::sin(e) - std::sin(a)));
}

void ArcPointAtAngle(float x0, float y0, float r, float a0, float a, float& x, float& y) {
  const long double s = a0;
  const long double e = a;
  x = float(x0 + r * (std::cos(e) - std::cos(s)));
  y = float(y0 + r * (std::sin(e) - std::sin(s)));
}

float PointAngleOnCircle(float px, float py, float cx, float r, float cy) {
  return float(AngleOnCircle(px, py, cx, r, cy));
}

// Unlike ArcThrough3Points this puts no upper limit on the radius. Callers must check for op 0
// before using the centre.
TElementRec CircleThrough3Points(PointXY p0, PointXY p1, PointXY p2) {
  const float y0 = RaiseLevelY(p0.Y, p1, p2);
  long double cx = 0, cy = 0;
  if (!CentreOf3(p0.X, y0, p1, p2, cx, cy)) return TElementRec{kOpEmpty, 0.0f, 0.0f, kCollinearRadius};
  const long double r = std::hypot(p0.X - cx, y0 - cy);
  return TElementRec{kOpDraw, float(cx), float(cy), float(r)};
}

void ArcThrough3Points(TElementRec& p0, PointXY p1, PointXY p2, float& radius,
                       float& startAngle, float& sweep) {
  ArcThrough3(p0, p1, p2, radius, startAngle, sweep);
}

void ArcThrough3Points(TProfilePointRec& p0, PointXY p1, PointXY p2, float& radius,
                       float& startAngle, float& sweep) {
  ArcThrough3(p0, p1, p2, radius, startAngle, sweep);
}

// Takes the centre last, whereas ArcAnglesFromCentre takes it second; all three are PointXY, so
// the compiler will not catch a swap.
void ArcFromCentre(PointXY p0, PointXY p1, PointXY c, float& radius, float& startAngle,
                   float& sweep) {
  long double r = std::hypot(static_cast<long double>(c.X) - p0.X, static_cast<long double>(c.Y) - p0.Y);
  if (r > static_cast<long double>(kHugeRadiusLimit)) r = kHugeRadius;
  radius = float(r);
  AnglesAbout(p0, c, p1, r, startAngle, sweep);
}

void ArcAnglesFromCentre(PointXY p0, PointXY c, PointXY p1, float r, float& startAngle,
                         float& sweep) {
  AnglesAbout(p0, c, p1, r, startAngle, sweep);
}

void ArcOvershootPoint(PointXY p0, PointXY p1, PointXY p2, bool atStart, TElementRec& point) {
  constexpr long double kOneDegree = kPi / 180;
  constexpr long double kMinOffset = 0.02L;
  // Works on a copy, since ArcThrough3Points may raise its Y. The distances below are measured
  // from this copy, which is the point that lies on the computed circle.
  TProfilePointRec start{kOpDraw, p0.X, p0.Y};
  float r = 0, a0 = 0, sweep = 0;
  ArcThrough3Points(start, p1, p2, r, a0, sweep);
  // The arc's own end the point must keep away from.
  const long double ex = atStart ? start.X : p2.X;
  const long double ey = atStart ? start.Y : p2.Y;
  long double x, y;
  if (sweep == 0) {
    // No arc through the points: go on along the line by 0.02.
    long double dx = atStart ? static_cast<long double>(p0.X) - p1.X : static_cast<long double>(p2.X) - p1.X;
    long double dy = atStart ? static_cast<long double>(p0.Y) - p1.Y : static_cast<long double>(p2.Y) - p1.Y;
    // Scaling by the larger component gives an offset of 0.02 in that axis. Coinciding points have
    // no direction, so the offset stays 0 and the result is the end point itself.
    const long double m = std::max(std::fabs(dx), std::fabs(dy));
    if (m > 0) {
      dx *= kMinOffset / m;
      dy *= kMinOffset / m;
    }
    x = ex + dx;
    y = ey + dy;
  } else {
    // Before the start the point goes against the sweep, beyond the end it goes along with it.
    const long double dir = sweep > 0 ? 1.0L : -1.0L;
    const long double a = atStart ? a0 - dir * kOneDegree : static_cast<long double>(a0) + sweep + dir * kOneDegree;
    const long double cx = start.X - r * std::cos(static_cast<long double>(a0));
    const long double cy = start.Y - r * std::sin(static_cast<long double>(a0));
    x = cx + r * std::cos(a);
    y = cy + r * std::sin(a);
  }
  const long double ox = x - ex, oy = y - ey;
  const long double m = std::max(std::fabs(ox), std::fabs(oy));
  // One degree on a radius of 1 is only about 0.0175, so small arcs need the push. It runs along
  // the straight offset, so the point then leaves the circle slightly. A zero offset is excluded
  // because it would be a divisor.
  if (m < kMinOffset && m > 0) {
    x = ex + ox * (kMinOffset / m);
    y = ey + oy * (kMinOffset / m);
  }
  point.Op = kOpDraw;
  point.X = float(x);
  point.Y = float(y);
}

TElementRec ArcOvershootPoint(PointXY p0, PointXY p1, PointXY p2, bool atStart) {
  // Z has to be set here because the other overload does not write it.
  TElementRec point{kOpDraw, 0.0f, 0.0f, 0.0f};
  ArcOvershootPoint(p0, p1, p2, atStart, point);
  return point;
}

float RadialDeviation(const TElementRec& circle, PointXY point) {
  // Points inside and outside the circle count alike: with radius 5.5 about the origin, (3, 4)
  // lies at distance 5 and deviates by 0.5.
  const long double d = std::hypot(static_cast<long double>(circle.X) - point.X,
                                   static_cast<long double>(circle.Y) - point.Y);
  return float(std::fabs(circle.Z - d));
}

}  // namespace zarn
