// The Archimedean spiral path of the spiral rings texture: a block of
// element records around a centre, its radius and height changing by a
// pitch per turn, optionally closed by full circles at its inner end, its
// outer end or both.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// Fills records (count records) with the spiral. Closing letter 'E' a
// circle at the inner end, 'J' at the outer end, 'K' at both, any other
// none. Angles in radians; the angle step's sign is the turning sense.
// Result 1 when the parameters make no path (count 0), else 0. A path that
// reaches StrandRecordLimit records stops there with relief state 1.
int32_t SpiralPath(std::vector<TElementRec>& records, int32_t& count, char closing,
                   float centreX, float centreY, float startRadius, float endRadius,
                   float startAngle, float angleStep, float radialPitch, float zPitch,
                   float zStart, float zEnd);

}  // namespace zarn
