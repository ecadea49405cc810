// The profile sweeps the relief module reaches before their units arrive:
// each shows the "not available" note. Delete this file when they are built.
#pragma once

#include <cstdint>

namespace zarn {

// Code 1724
void ReliefPathTool(uint8_t isNew);
// Code 1803 (the relief one; code 74's drawing command takes no argument)
void ContourOffsetCommand(uint8_t isNew);

}  // namespace zarn
