// The surface over a control grid ("SURFAS", relief module command 1726):
// a closed contour filled with a free-form surface through a rectangular
// grid of points with heights, either linear between the grid lines or
// smoothed through the points with splines. The grid rides behind the split
// marker of the object's outline (control_grid.h for its making and
// editing).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/element_records.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// The spline table of one computation: F[x][y] at entry x * 251 + y, the
// samples over the contour's box 5 per grid segment in each direction.
inline constexpr int32_t kSplineTableSide = 251;
struct TGridSplineTable {
  std::vector<float> F;
  int32_t SamplesX = 0, SamplesY = 0;  // nX and nY
  double MinX = 0, MinY = 0, StepX = 0, StepY = 0;
};

// The table from the grid records (rows of a move-to and `columns` points)
// over the box. Fewer than 2 columns or rows give no samples.
TGridSplineTable BuildGridSplineTable(const std::vector<TElementRec>& grid, int16_t columns,
                                      int16_t rows, const TBoxRec& box);
// The bilinear look-up of the table at (x, y).
double SplineTableHeight(const TGridSplineTable& table, double x, double y);
// The linear height at (x, y) between the crossings of the grid lines above
// and below it; false when either is missing.
bool GridLineHeight(const std::vector<TElementRec>& grid, double x, double y, double& height);

// The heights into the raster (all cells empty) from the contours of
// VekAR1.TMP and the grid of VekAR2.TMP: every inside cell overwritten by
// the surface plus the base (interpolation 0 linear, 1 spline).
void FillGridSurface(TReliefRaster& raster, int16_t columns, int16_t rows,
                     uint8_t interpolation, float base, bool show);
// The whole computation: a construction raster, the surface, the merge by
// mode.
void ComputeGridSurface(int16_t columns, int16_t rows, uint8_t interpolation, float base,
                        uint8_t mode, uint8_t show);

// The command (isNew 1 from the relief module, 0 re-edit) and the
// recompute of object n.
void GridSurfaceCommand(uint8_t isNew);
void RecomputeGridSurface(int32_t n);

}  // namespace zarn
