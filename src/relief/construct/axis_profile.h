// The profile around an axis inside contours ("KOZYLI", relief module
// command 1729): the picked closed contours filled with a surface whose
// height is the profile curve's over the distance from an axis segment (a
// single point gives a body of revolution). The axis is drawn or taken from
// a segment of the free contours.
#pragma once

#include <cstdint>

#include "relief/construct/profile_line.h"

namespace zarn {

void AxisProfileCommand(uint8_t newObject);
// The profile of SPVERL.TMP around the axis, over the selection's
// contours; merged by the mode.
void ComputeAxisProfile(const TRidgeLine& axis, uint8_t mode, uint8_t show, float base);
void RecomputeAxisProfile(int32_t n);

}  // namespace zarn
