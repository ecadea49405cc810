// How many points an arc expands to, without building them: for readers
// that must bound what a file will become before they expand it.
#pragma once

#include <cstdint>

namespace zarn {

// The number of records AppendArcPoints (geometry/arc_points.h) writes for
// these radii and sweep, at most kCurvePointsMax; it follows the arc-step
// settings as the generator does.
int32_t ArcPointCount(float radiusX, float radiusY, float sweep);

}  // namespace zarn
