// Two small computations several relief constructions share: the standard
// unit profile shapes turned into a profile table, and the scaling of a
// construction raster so that its highest cell reaches a wanted height.
#pragma once

#include <array>
#include <cstdint>

#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// The unit profile of a shape (0 box, 1 and 3 ramp, 2 quarter round, 4
// parabola, 5 S-curve; any other number the ramp), rising from (0, 0) to
// (1, 1) and, with flat > 0, staying at 1 for a further distance flat; then
// resampled with the two factors. The heights go to the caller's array,
// the table's length, step and end height to the three results.
void UnitProfileShape(int16_t shape, float heightFactor, float lengthFactor, float flat,
                      std::array<float, kProfileSamples>& heights, float& length, float& step,
                      float& endHeight);

// The greatest filled height of the raster in mm (-9999.999 when no cell is
// filled).
float MaxFilledHeight(TReliefRaster& raster);
// Every filled cell multiplied by the factor; empty cells stay empty.
void ScaleRasterHeights(TReliefRaster& raster, float factor);
// Scales the filled cells so that the greatest becomes `height`; a raster
// whose greatest height is 0 stays as it is. A raster of negative heights
// only gets a negative factor and changes sign.
void ScaleRasterToMaxHeight(TReliefRaster& raster, float height);

}  // namespace zarn
