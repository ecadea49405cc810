// Points, polylines and lines: start and draw-to points, drilling points,
// 3D points, polylines with letter keys, continuous polylines, single
// lines, lines by typed values and freehand lines, each appended to the
// current layer through the construction state.
#pragma once

#include <cstdint>

namespace zarn {

struct TConstructionState;
struct TProfilePointRec;

void PlaceMovePoint(TConstructionState& s);   // code 104
void PlaceDrillPoint(TConstructionState& s);  // code 94
void PolylinePoint(TConstructionState& s);    // code 105
void PositionPoint(TConstructionState& s);    // code 93
void Place3DPoint(TConstructionState& s);     // code 131
void ContinuousPolyline(TConstructionState& s);  // code 123
void SingleLine(TConstructionState& s);       // code 106
void FreehandLine(TConstructionState& s);     // code 107
// Kinds 1-7 (dX dY; R Wi; R Wi in 15° steps; R dX; R dY; Wi dX; Wi dY).
void LineByValues(TConstructionState& s, uint8_t kind, uint8_t op);
void LineMenu(TConstructionState& s);         // code 135

// The point of a line kind from L and the two typed values; the mouse point
// gives the sign of kinds 4 and 5. False when kinds 4 and 5 have no length
// beyond the offset.
bool LinePointByValues(uint8_t kind, const TProfilePointRec& last, float v1, float v2,
                       const TProfilePointRec& mouse, TProfilePointRec& point);
// The moving point turned onto the nearest 15° direction from L.
void TurnTo15Degrees(const TProfilePointRec& last, TProfilePointRec& point);
// The readout angle of the vector (degrees).
float ReadoutAngle(float dx, float dy);

}  // namespace zarn
