// Circular arcs in an NC program. An arc-fitted path describes an arc as an
// arc record (centre X, Y; Z 0 clockwise, any other value counter-clockwise)
// followed by the cut record that carries its end point; the arc starts at
// the last written position and stays in the machining plane.
#pragma once

#include "ncout/nc_writer_state.h"

namespace zarn {

// True when the arc from NcLastPos to the end record about the arc record's
// centre can be written as an arc: every value finite and within the
// coordinate range, a radius a controller takes, and the end on the circle
// of the start within the controllers' tolerance. A damaged arc goes out as
// a straight feed to its end instead; it is never guessed into another arc.
bool ArcIsWritable(const TNcWriterState& nc, const TElementRec& end, const TElementRec& arc);
// Writes one arc from NcLastPos to the end record about the arc record's
// centre with the feed, in the running dialect's form; keeps the path
// length and the last position.
void WriteArc(TNcWriterState& nc, const TElementRec& end, float feed, const TElementRec& arc);

// The length of the arc from NcLastPos to (ex, ey) about (cx, cy); an end
// equal to the start is a full circle.
float ArcLength(bool ccw, float ex, float ey, float cx, float cy, const TNcWriterState& nc);
// The point halfway along that arc.
void ArcMidPoint(bool ccw, float& mx, float& my, float ex, float ey, float cx, float cy,
                 const TNcWriterState& nc);
// Rounds an arc end coordinate to 1/1000 or 1/10000 by dialect.
void RoundArcCoordinate(float& v, const TNcWriterState& nc);

}  // namespace zarn
