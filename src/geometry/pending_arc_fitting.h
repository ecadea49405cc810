// Arc fitting, whose own unit is not in this version yet. Until it arrives
// FitArcs copies the source records to the target unchanged: the points
// stay as they are, which every caller accepts (an unsmoothed path).
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Mode flags, maximum sweep per piece, tolerance and maximum radius are
// taken and not used yet. An empty or missing source writes no target.
void FitArcs(const std::string& source, const std::string& target, uint8_t mode, float maxSweep,
             float tolerance, float maxRadius);

}  // namespace zarn
