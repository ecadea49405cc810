// Closing short holes in a raster by linear interpolation along rows and
// columns, single holes between rows, and smoothing. Every pass works in
// place and does nothing once the run has failed: the 16-bit passes while
// the pending error code is set, the dispatched ones while the relief state
// word is.
//
// A maximum gap g is the distance in cells between the two set cells that
// close a hole, so holes of up to g - 1 cells are filled.
#pragma once

#include <cstdint>

#include "relief/model/raster/relief_raster.h"

namespace zarn {

void FillRowGaps(TReliefRaster& raster, int32_t g);
void FillColumnGaps(TReliefRaster& raster, int32_t g);
void FillFloatRowGaps(TReliefRaster& raster, int32_t g);
void FillFloatColumnGaps(TReliefRaster& raster, int32_t g);
// By the flag byte: float rasters take the float passes.
void FillRowGapsAuto(TReliefRaster& raster, int32_t g);
void FillColumnGapsAuto(TReliefRaster& raster, int32_t g);
// A hole between a set cell below and above becomes their rounded mean.
void FillSingleGapsBetweenRows(TReliefRaster& raster);
// Strength 1 to 4; rows 3 to rows - 4 are smoothed from unchanged copies of
// seven rows. A raster of fewer than 8 rows is left as it is. (Some callers
// call it SmoothRasterPass.)
void SmoothRaster(TReliefRaster& raster, int32_t strength);

}  // namespace zarn
