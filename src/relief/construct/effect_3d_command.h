// The command of the 3D effect (relief kind "FLAE3D", command 1805): the
// construction frame with the effect's menu (form, depth and angles with a
// live wireframe preview, position, Z scale, lower limit), its record and
// its recompute.
#pragma once

#include <cstdint>

#include "machining/surface_properties.h"

namespace zarn {

// newObject 1: a new object from picked contours; 0: re-edit of the
// object whose outline is in the selection.
void Effect3DCommand(uint8_t newObject);
// The recompute routine of object n.
void RecomputeEffect3D(int32_t n);

// The values a new 3D effect starts from: COPY, not the frame's ADD.
TEffect3DProps NewEffect3DValues();

}  // namespace zarn
