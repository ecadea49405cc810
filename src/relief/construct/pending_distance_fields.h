// The distance-field constructions and smoothing that the relief module
// reaches before their units arrive: each shows the "not available" note.
// The contour distance fill that the shape library stamps with is here in a
// least form: every inside cell tries every segment for its distance.
// Delete this file when they are built.
#pragma once

#include <cstdint>

#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// Code 1722
void ContourDistanceCommand(uint8_t isNew);
// Code 1773
void ProfileSmoothingCommand(uint8_t isNew);
// Code 1728
void GradientCommand(uint8_t isNew);
// Code 1770
void VaultCommand(uint8_t isNew);
// Code 1807
void RadiusProfileCommand(uint8_t isNew);
// Code 1811
void BallSurfaceCommand(uint8_t isNew);

// The contour distance fill (shortest distance, no frame, every column)
// over the closed contours of VekAR1.TMP: every inside cell gets the
// profile's height at its distance from the contours, plus the base,
// where that is greater than the cell's value.
void ContourDistanceFill(TReliefRaster& raster, int32_t& row, const TProfileTableRec& profile,
                         uint8_t show, float base);

}  // namespace zarn
