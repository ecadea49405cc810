// The distance-field constructions and smoothing that the relief module
// reaches before their units arrive: each shows the "not available" note.
// Delete this file when they are built.
#pragma once

#include <cstdint>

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

}  // namespace zarn
