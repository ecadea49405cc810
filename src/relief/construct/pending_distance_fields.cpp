// Least forms (see pending_distance_fields.h).
#include "relief/construct/pending_distance_fields.h"

#include "shell/pending_commands.h"

namespace zarn {

void ContourDistanceCommand(uint8_t) { ShowNotAvailableNote(); }
void ProfileSmoothingCommand(uint8_t) { ShowNotAvailableNote(); }
void GradientCommand(uint8_t) { ShowNotAvailableNote(); }
void VaultCommand(uint8_t) { ShowNotAvailableNote(); }
void RadiusProfileCommand(uint8_t) { ShowNotAvailableNote(); }
void BallSurfaceCommand(uint8_t) { ShowNotAvailableNote(); }

}  // namespace zarn
