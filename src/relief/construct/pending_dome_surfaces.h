// The domes, guide-curve, directional and mirrored profile surfaces that the
// relief module reaches before their units arrive: each shows the "not
// available" note. Delete this file when they are built.
#pragma once

#include <cstdint>

namespace zarn {

// Code 1727
void DomeCommand();
// Code 1820
void GuideCurveSurfaceCommand(uint8_t isNew);
// Code 1808
void DirectionalCommand(uint8_t isNew);
// Code 1735
void MirrorProfileTool(uint8_t isNew);

}  // namespace zarn
