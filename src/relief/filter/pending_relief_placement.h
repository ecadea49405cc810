// The relief size, placement and extract commands that the relief module
// reaches before their units arrive: each shows the "not available" note.
// Delete this file when they are built.
#pragma once

#include <cstdint>

namespace zarn {

// Code 1709
void ReliefVolumeCommand();
// Code 1739
void ReliefPlacementMenu();
// Code 1740 (with 0)
void ReliefScaleMenu(uint8_t keepView);
// Code 1749
void ReliefZPositionMenu();
// Code 1767
void ExtractWithLimitsCommand();
// Code 1780
void ReliefDifferenceCommand();
// Code 1802
void RuledSurfaceMenu();
// Code 1813 (with 1)
void ScaleMirrorTiltMenu(uint8_t isNew);

}  // namespace zarn
