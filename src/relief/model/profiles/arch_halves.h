// One half of an arch profile: a cubic Bezier between an end point and the
// vertex over a given half-width, with the end's vertical edge. The arch
// profile editor joins two halves into one cross-section.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/element_records.h"
#include "geometry/arc_points.h"

namespace zarn {

inline constexpr uint8_t kArchLeftHalf = 0;
inline constexpr uint8_t kArchRightHalf = 1;
inline constexpr int32_t kArchCurvePoints = 20;

// The four control points of a half's curve, in the half's own X (0 to the
// half-width).
struct TArchHandles {
  PointXY P0, P1, P2, P3;
};

// The left half: a move-to at (0, 0), a draw to (0, end height) when that
// is above 0, then 20 curve points to (w, vertex height). The right half: a
// move-to at (0, vertex height), 20 curve points to (w, end height), then a
// draw to (w, 0) when the end height is above 0. Arms: m = sqrt(w^2 +
// vertex^2) / 3; along X at most w, along Y at most vertex - end height.
// Angles in degrees. False (no points) for values that are not finite or a
// half-width not above 0.
bool BuildArchHalf(uint8_t half, float endHeight, float endAngle, float vertexHeight,
                   float vertexAngle, float halfWidth, std::vector<TElementRec>& points,
                   TArchHandles* handles = nullptr);

}  // namespace zarn
