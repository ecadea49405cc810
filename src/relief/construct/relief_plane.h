// The inclined plane ("SCHRÄG", relief module commands 1721 and 1777): the
// inside of the picked closed contours raised to the plane through three
// points, or to the surface stretched over four, interpolated row by row
// between the lines of its edges. The contours decide where cells are set,
// the points the heights. A point height at or below -9999 stands for the
// relief's height under the point, taken when computing.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/element_records.h"
#include "machining/relief_properties.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// Pending codes of the plane kernels: too few records, unusable points.
inline constexpr int32_t kTooFewRecordsCode = 1103;
inline constexpr int32_t kUnusablePointsCode = 1104;

// The command: newObject 1 for a new object, 0 to re-edit; threePoints 1
// from command 1721 (and re-edit, where the stored P4 decides), 0 from 1777.
void ReliefPlaneCommand(uint8_t newObject, uint8_t threePoints);
// Load the selection, resolve the points (relative ones by the selection
// box's lower-left corner, "?" heights from the relief), run the kernel,
// merge by the mode and report the kernel's code. Resolved heights are kept
// in the points (a new object stores them).
void ComputePlaneThreePoints(TInclinedPlaneProps& points, uint8_t mode, char letter, uint8_t show);
void ComputePlaneFourPoints(TInclinedPlaneProps& points, uint8_t mode, char letter, uint8_t show);
// The kernels on absolute points: the plane of P1, P2, P3 spanned linearly
// between each span's crossings (overwriting), or the four-point surface
// (keeping the higher value). They leave 1103 or 1104 pending on refusal.
void PlaneFill(TReliefRaster& raster, std::span<const TElementRec> records, int32_t count,
               const TBoxRec& box, const TInclinedPlaneProps& points, uint8_t show);
void QuadFill(TReliefRaster& raster, std::span<const TElementRec> records, int32_t count,
              const TBoxRec& box, const TInclinedPlaneProps& points, uint8_t show);
// Shows the warning of a pending 1103 or 1104 and clears the code; other
// codes stay for the caller.
void ReportPlaneCode();
// The recompute of object n (its outline in the selection).
void RecomputeReliefPlane(int32_t n);

}  // namespace zarn
