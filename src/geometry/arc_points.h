// Arcs, ellipses and Bezier curves turned into draw-to records, and the
// construction of circles and arcs from points.
//
// The generators fill a caller-supplied buffer from its first slot and
// return the number of records written in a counter that they start at 0.
// The start point of a curve is never written, its end point always is,
// but no generator writes more than kCurvePointsMax records (nor more than
// the buffer holds): further points are dropped silently.
//
// Arithmetic runs in long double; only the results are stored as floats.
// Angles are radians. The arc-step settings (ArcResolution, ArcStepMin,
// ArcStepMax) are read from the settings globals on every call.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/element_records.h"

namespace zarn {

constexpr int32_t kCurvePointsMax = 1000;
// Wanted segments per radian = (|radius X| + |radius Y|) / 8 * ArcResolution.
constexpr long double kArcStepDivisor = 8.0L;
// The rate of arcs too large for ArcStepMax: 999 segments per full turn.
constexpr long double kLargeArcRate = 159.0L;
constexpr long double kLargeArcRadiusSum = 500.0L;
// The result of three collinear points, and of radii too large to use.
constexpr float kCollinearRadius = 9999.999f;
constexpr float kHugeRadiusLimit = 99999.999f;
constexpr float kHugeRadius = 100000.0f;

// A point as the geometry routines read it: X and Y of an element record or
// of a 9-byte point record (only X and Y are ever read).
struct PointXY {
  float X = 0.0f;
  float Y = 0.0f;
  constexpr PointXY() = default;
  constexpr PointXY(float x, float y) : X(x), Y(y) {}
  PointXY(const TElementRec& r) : X(r.X), Y(r.Y) {}       // NOLINT: implicit by design
  PointXY(const TProfilePointRec& r) : X(r.X), Y(r.Y) {}  // NOLINT: implicit by design
};

// The arguments of the arc generators in one place, for callers that hold
// them in another order.
struct TArcSpec {
  float StartX = 0.0f;
  float StartY = 0.0f;
  float Z = 0.0f;
  float RadiusX = 0.0f;
  float RadiusY = 0.0f;
  float StartAngle = 0.0f;  // angle of the start point seen from the centre
  float Sweep = 0.0f;       // signed, positive counter-clockwise
};

// --- Arc generators -------------------------------------------------------------

// Step rule A: the rate g (segments per radian) is the wanted rate held
// between ArcStepMin and ArcStepMax (159 for radii summing above 500 when
// the wanted rate exceeds ArcStepMax); t = |sweep * g| steps: above 2
// there are round(t) - 1 intermediate points spaced 1/g apart, above 1.5
// one in the middle of the sweep, else none. Then the end point. Every
// record is op 10 with the given Z.
void AppendArcPoints(float startX, float startY, float z, float radiusX, float radiusY,
                     float startAngle, float sweep, std::span<TElementRec> buffer,
                     uint16_t& count);
void AppendArcPoints(const TArcSpec& arc, std::span<TElementRec> buffer, uint16_t& count);
// The same with a 32-bit counter.
void AppendArcPointsLong(float startX, float startY, float z, float radiusX, float radiusY,
                         float startAngle, float sweep, std::span<TElementRec> buffer,
                         int32_t& count);
// Twin of AppendArcPoints.
void ArcPoints(float startX, float startY, float z, float radiusX, float radiusY,
               float startAngle, float sweep, std::span<TElementRec> buffer, uint16_t& count);
void ArcPoints(const TArcSpec& arc, std::span<TElementRec> buffer, uint16_t& count);

// Step rule B: like rule A, but a rate within ArcStepMax is raised so that
// the arc gets at least ten steps, and an intermediate point closer than
// 0.001 to the last kept point is not kept. The end point always is.
void AppendArcPointsSparse(float startX, float startY, float z, float radiusX, float radiusY,
                           float startAngle, float sweep, std::span<TElementRec> buffer,
                           uint16_t& count);
void AppendArcPointsSparse(const TArcSpec& arc, std::span<TElementRec> buffer, uint16_t& count);
// The same points as 9-byte op-10 records (the form of profile files).
void AppendArcPointsSparse(const TArcSpec& arc, std::span<TProfilePointRec> buffer,
                           uint16_t& count);

// The ellipse inscribed in the box as a closed contour: an op-11 record at
// the right edge's middle, then op-10 records round (step rule A, Z = 0)
// back to it.
void AppendBoxEllipse(const TBoxRec& box, std::span<TElementRec> buffer, uint16_t& count);

// --- Bezier generators ------------------------------------------------------------
// n points at t = i/n, i = 1..n (the start point is not written); n <= 0
// writes nothing. Op 10 and Z = 0 unless stated.

void AppendCubicBezier(PointXY p0, PointXY p1, PointXY p2, PointXY p3, int32_t n,
                       std::span<TElementRec> buffer, uint16_t& count);
void CubicBezierPoints(PointXY p0, PointXY p1, PointXY p2, PointXY p3, int32_t n,
                       std::span<TElementRec> buffer, uint16_t& count);
void AppendCubicBezierProfile(PointXY p0, PointXY p1, PointXY p2, PointXY p3, int32_t n,
                              std::span<TProfilePointRec> buffer, int32_t& count);
void AppendQuadBezier(PointXY p0, PointXY p1, PointXY p2, int32_t n,
                      std::span<TElementRec> buffer, uint16_t& count);
void QuadBezierPoints(PointXY p0, PointXY p1, PointXY p2, int32_t n,
                      std::span<TElementRec> buffer, uint16_t& count);
// X, Y and Z interpolated; op 12.
void QuadBezierPoints3D(const TElementRec& p0, const TElementRec& p1, const TElementRec& p2,
                        int32_t n, std::span<TElementRec> buffer, uint16_t& count);
void AppendQuarticBezier(PointXY p0, PointXY p1, PointXY p2, PointXY p3, PointXY p4, int32_t n,
                         std::span<TElementRec> buffer, uint16_t& count);

// --- Arc and circle construction ---------------------------------------------------

// The end of the arc of radius r that starts at (x0, y0) under angle a0.
void ArcEndPoint(float x0, float y0, float r, float a0, float sweep, float& x, float& y);
// The point at angle a of the same circle.
void ArcPointAtAngle(float x0, float y0, float r, float a0, float a, float& x, float& y);
// The angle in [0, 2 pi) of a point seen from the centre (cx, cy) of a
// circle of radius r, from the arc cosine of (px - cx) / r held to [-1, 1]
// (so a point off the circle gets the angle of its X alone). Note the
// argument order: the centre's X, the radius, then the centre's Y.
float PointAngleOnCircle(float px, float py, float cx, float r, float cy);

// Op 10 with the centre in X and Y and the radius in Z; collinear points
// give op 0, X = Y = 0 and Z = 9999.999. Where P1 or P2 lies level with P0,
// P0 is raised by 0.001 (on a copy) until it no longer does.
TElementRec CircleThrough3Points(PointXY p0, PointXY p1, PointXY p2);
// The arc from P0 through P1 to P2: a left turn P0-P1-P2 gives a sweep in
// (0, 2 pi], a right turn one in [-2 pi, 0). P0 is raised like in
// CircleThrough3Points, and the caller's P0 keeps the change. Collinear
// points give radius 9999.999 and zero angles, a radius above 99999.999
// gives 100000 and zero angles.
void ArcThrough3Points(TElementRec& p0, PointXY p1, PointXY p2, float& radius,
                       float& startAngle, float& sweep);
void ArcThrough3Points(TProfilePointRec& p0, PointXY p1, PointXY p2, float& radius,
                       float& startAngle, float& sweep);
// The arc about C from P0 to P1 the short way round; radius |C - P0|
// (above 99999.999 it becomes 100000).
void ArcFromCentre(PointXY p0, PointXY p1, PointXY c, float& radius, float& startAngle,
                   float& sweep);
// The same with the radius given.
void ArcAnglesFromCentre(PointXY p0, PointXY c, PointXY p1, float r, float& startAngle,
                         float& sweep);
// The point of the arc through the three points one degree before its
// start (atStart) or beyond its end, pushed out until it lies at least 0.02
// from that end point in the larger of |dx| and |dy|. Writes op 10, X and
// Y into point and leaves its Z alone. Collinear points have no arc: the
// line P0-P1 (P1-P2 at the end) is extended by 0.02 instead.
void ArcOvershootPoint(PointXY p0, PointXY p1, PointXY p2, bool atStart, TElementRec& point);
// The same, returned with Z = 0.
TElementRec ArcOvershootPoint(PointXY p0, PointXY p1, PointXY p2, bool atStart);
// |circle.Z - distance(circle.XY, point)| of a circle as CircleThrough3Points
// returns it.
float RadialDeviation(const TElementRec& circle, PointXY point);

}  // namespace zarn
