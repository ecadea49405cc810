// The plane-geometry toolbox most subsystems share: normals, intersections,
// distances with the coincidence tolerance of 0.001, rotation, the turning
// sense of a contour, the cutting radius of a tool at its depth and a few
// numeric helpers. The arc and curve generators and the circle and arc
// construction are in arc_points.h, included here.
//
// Several routines exist under two or more names because different parts
// of the program call them so; the twins behave identically. Arithmetic
// runs in long double, results are stored as floats.
#pragma once

#include <cstdint>

#include "drawing/element_ops.h"  // kCoincidenceTolerance
#include "foundation/element_records.h"
#include "foundation/record_defaults.h"
#include "geometry/arc_points.h"

namespace zarn {

// --- Lines, vectors and points ------------------------------------------------------

// The left-hand normal of the line (x1, y1)-(x2, y2) scaled to length;
// (0, 0) for a zero-length line.
void NormalVector(float x1, float y1, float x2, float y2, float length, float& nx, float& ny);
// The crossing of segments A and B. False when they are parallel (cross
// product exactly 0; x and y are then left alone) or when the crossing lies
// outside either segment (ends included); x and y hold the crossing of the
// two lines in that case.
bool SegmentIntersection(float a0x, float a0y, float a1x, float a1y, float b0x, float b0y,
                         float b1x, float b1y, float& x, float& y);
// The crossing of the lines A0A1 and B0B1 as parameters ta (0 at A0, 1 at
// A1) and tb (on B); false when the cross product of the directions is
// exactly 0.
bool CrossParameters(long double a0x, long double a0y, long double a1x, long double a1y,
                     long double b0x, long double b0y, long double b1x, long double b1y,
                     long double& ta, long double& tb);
// The crossing of the two lines through the segments; false, with x and y
// left alone, when they are parallel.
bool LineIntersection(float a0x, float a0y, float a1x, float a1y, float b0x, float b0y,
                      float b1x, float b1y, float& x, float& y);
// The squared distance from P to the foot of its perpendicular on AB;
// inside is set when the foot lies on the segment (parameter in [0, 1]).
// For a zero-length segment inside is clear and the squared distance to A
// is returned.
float PerpendicularDistanceSq(PointXY a, PointXY b, float px, float py, bool& inside);
// The nearest point of segment AB to P; false (x, y untouched) for a
// zero-length segment.
bool NearestPointOnSegment(PointXY a, PointXY b, float px, float py, float& x, float& y);
// Right: (x2 - x1)(py - y1) - (y2 - y1)(px - x1) <= 0 (collinear counts as
// right); left: > 0.
bool IsPointRightOfLine(float x1, float y1, float x2, float y2, float px, float py);
bool IsPointLeftOfLine(float x1, float y1, float x2, float y2, float px, float py);
// False for a zero-length leg; true when one leg is more than ten times
// the other; else true when |u1 + u2|^2 < threshold for the unit
// directions of P0P1 and P1P2.
bool IsSharpTurn(PointXY p0, PointXY p1, PointXY p2, float threshold);
// The corner test of three element points under its other name: the same
// answer as IsSharpTurn with the limit as threshold.
bool IsCornerPoint(PointXY a, PointXY b, PointXY c, float limit);
// 4 sin^2((pi - angle) / 2), angle in degrees: the IsSharpTurn threshold
// for a turn whose legs enclose that angle.
float TurnThresholdForAngle(float degrees);
// Rotates (x, y) in place about the centre, counter-clockwise for positive
// angles.
void RotatePointAbout(float& x, float& y, PointXY centre, float angle);
void RotateAboutPoint(float& x, float& y, PointXY centre, float angle);
// Rotates a vector about the origin.
void RotateVector(float& x, float& y, float angle);
// out becomes op 10 at the midpoint; out's Z is left alone.
void MidPointRec(PointXY a, PointXY b, TElementRec& out);
// Op, X and Y copied, Z = 0.
void ElementFromPoint(const TProfilePointRec& point, TElementRec& out);
void ElementFromPoint(const TElementRec& point, TElementRec& out);
void CopyPointRec(const TProfilePointRec& source, TProfilePointRec& target);
void SwapFloats(float& a, float& b);
void SwapPointers(void*& a, void*& b);

// --- Distances and tolerances ---------------------------------------------------------

float PointDistance(PointXY a, PointXY b);
float Distance2D(PointXY a, PointXY b);
float VertexDistance(PointXY a, PointXY b);
float VertexDistance2D(PointXY a, PointXY b);
float PointDistance3D(const TElementRec& a, const TElementRec& b);
// XY distance below 0.001.
bool SamePoint(PointXY a, PointXY b);
bool Coincident2D(PointXY a, PointXY b);
bool SameVertex(PointXY a, PointXY b);
// |dx| and |dy| both below 0.001.
bool NearlySamePoint(PointXY a, PointXY b);
// dx / dy from A to B; 0 when |dy| < 0.0001.
float InverseSlope(PointXY a, PointXY b);
// A plunge from A down to B steeper than 5:1 (A above 0.001 and the drop
// above 0.001 and above five times the XY distance).
bool IsSteepPlunge(const TElementRec& a, const TElementRec& b);
// Rounds to n decimals for n = 1..5, to an integer for any other n;
// halves go to the even neighbour.
void RoundToDecimals(float& value, int32_t n);

// --- Trigonometry --------------------------------------------------------------------------

// tan x, exactly 0 for x = 0.
float SafeTan(float x);
float TanOrZero(float x);
// arcsin x computed as arctan(x / sqrt(1 - x^2)); +-pi/2 at +-1 (and for
// values beyond, which have no arc sine).
float SafeArcSin(float x);
float ArcSinOf(float x);

// --- Contour sense -------------------------------------------------------------------------

// TRUE WHEN THE CONTOUR TURNS COUNTER-CLOCKWISE (positive area, Y up),
// despite the name, which the callers have always used. Decided at the
// leftmost draw point (op 10 or 12, first of equal minima) from its
// neighbours; false for n <= 3, when that point is record 0 or when there
// is no draw point.
bool ContourIsClockwise(const TElementRec* records, int32_t n);

// --- Tool ---------------------------------------------------------------------------------

// The cutting radius of the tool at its plunge depth (a negative depth is
// set to 0 in the record). WidthLimited is set when the radius had to be
// limited to the shaft radius by the flank, else cleared.
float ToolWidthAtDepth(TToolRec& tool);

// --- Plane --------------------------------------------------------------------------------

// The plane through (P0, v0), (P1, v1), (P2, v2): its rise across the box's
// width (riseX) and height (riseY). False, with the outputs untouched, when
// two points nearly coincide, the points are collinear (their inverse
// slopes agree within 0.001), or the leftmost point is not left of the
// box's right edge.
bool PlaneRiseAcrossBox(PointXY p0, PointXY p1, PointXY p2, float v0, float v1, float v2,
                        const TBoxRec& box, float& riseX, float& riseY);

// The direction of a segment in (0, 2 pi]: a segment along +X has 2 pi, a
// zero-length segment pi.
double SegmentDirection(double dx, double dy);

}  // namespace zarn
