// The box and point turning of the texture editing, in the least form the
// stone raster needs until that module arrives; move it to its own unit
// (and delete it here) when that is built. The two texture commands at the
// end are the relief module's least forms of the same module: each shows the
// "not available" note.
#pragma once

#include <cstdint>

#include "foundation/element_records.h"
#include "geometry/arc_points.h"

namespace zarn {

// Grows the box by the margin on every side; for an angle other than 0 the
// box becomes the box of its four corners turned by the angle (radians)
// about its centre.
void GrowAndTurnBox(TBoxRec& box, float margin, float angle);

// Turns the point records (ops 10, 11, 12 and 27) about the centre.
void RotatePointsAbout(TElementRec* records, int32_t count, PointXY centre, float angle);

// Code 1801 (with 1)
void EllipsePointsCommand(uint8_t isNew);
// Code 1814 (with 1)
void HammeredSurfaceCommand(uint8_t isNew);

}  // namespace zarn
