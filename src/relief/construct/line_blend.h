// The profile blend along a line ("LINVER", relief module command 1717): a
// band along one picked two-point line whose cross-section blends from a
// first profile curve at the start point to a second at the end point; the
// half width runs linearly from the first profile's length to the second's.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Settings section 52: the last values of the dialog.
inline constexpr int16_t kLineBlendSection = 52;
inline constexpr uint16_t kLineBlendSectionSize = 517;

void LineBlendCommand(uint8_t newObject);
// The band over the line of the selection's two records; merged by the mode.
void ComputeLineBlend(const std::string& profile0, const std::string& profile1, uint8_t mode,
                      uint8_t show, float base);
void RecomputeLineBlend(int32_t n);

}  // namespace zarn
