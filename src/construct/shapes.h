// Closed shapes built from a few inputs: ellipses (by centre and radii or by
// the two corners of their box), regular polygons, stars with two radii and
// rectangles (by corners, by centre and corner, by centre and size, by
// corner and offsets), and the polygon menu that also offers the frame of
// the work area and the shaped rectangles of the slot unit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

struct TConstructionState;

// Texts.
constexpr uint16_t kTextShapeCentre = 8320;
constexpr uint16_t kTextCountAndAngle = 33;
constexpr uint16_t kTextOuterRadius = 61;
constexpr uint16_t kTextInnerRadius = 60;
constexpr uint16_t kTextEllipseRadii = 24;
constexpr uint16_t kTextRectangleSize = 22;
constexpr uint16_t kTextRectangleFirstCorner = 8321;
constexpr uint16_t kTextRectangleCorner = 8322;

// Polygon kinds: 1 vertex first and circumradius, 2 side first and
// circumradius, 3 vertex first and inradius, 4 side first and inradius.
// The closed outline: n + 1 points, the last on the first.
std::vector<TProfilePointRec> PolygonPoints(uint8_t kind, int n, float angleDegrees, float radius,
                                            float cx, float cy);
// 2n + 1 points from the typed angle in steps of pi / n: even vertices on
// the second radius, odd ones on the first, the last on the first.
std::vector<TProfilePointRec> StarPoints(int n, float angleDegrees, float r1, float r2, float cx,
                                         float cy);
// The records of a rectangle with the first corner (X1, Y1) in box.Min and
// the other in box.Max: the closed polyline (flag 1) or op 11 at the lower
// left with Z -1 and op 24 with the size (flag 0).
std::vector<TElementRec> RectangleRecords(const TBoxRec& box, uint8_t flag);
// The count and angle of a polygon or star from the typed text: true when
// 3 <= n <= 20 (n rounded) and |angle| < 360.
bool ParseCountAndAngle(const std::string& text, int& n, float& angleDegrees);

void EllipseCentreRadii(TConstructionState& s, uint8_t flag);  // codes 96, 234
void EllipseTwoCorners(TConstructionState& s, uint8_t flag);   // codes 97, 235
void ConstructPolygon(TConstructionState& s, uint8_t kind);    // codes 109-112
void ConstructStar(TConstructionState& s);                     // code 122
// Kinds: 0 centre + corner, 1 centre + size, 2 corner + offsets, 3 corner + corner.
void ConstructRectangle(TConstructionState& s, uint8_t kind, uint8_t flag);  // 118-121, 230-233
void PolygonMenu(TConstructionState& s);                       // code 132

// Writes the rectangle's records in the layer colour (or only draws them
// with write flag false) and sets LastPoint.
void WriteRectangle(TConstructionState& s, const TBoxRec& box, uint8_t flag);

}  // namespace zarn
