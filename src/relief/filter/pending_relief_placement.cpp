// Least forms (see pending_relief_placement.h).
#include "relief/filter/pending_relief_placement.h"

#include "shell/pending_commands.h"

namespace zarn {

void ReliefVolumeCommand() { ShowNotAvailableNote(); }
void ReliefPlacementMenu() { ShowNotAvailableNote(); }
void ReliefScaleMenu(uint8_t) { ShowNotAvailableNote(); }
void ReliefZPositionMenu() { ShowNotAvailableNote(); }
void ExtractWithLimitsCommand() { ShowNotAvailableNote(); }
void ReliefDifferenceCommand() { ShowNotAvailableNote(); }
void RuledSurfaceMenu() { ShowNotAvailableNote(); }
void ScaleMirrorTiltMenu(uint8_t) { ShowNotAvailableNote(); }

}  // namespace zarn
