// Least forms (see pending_profile_sweeps.h).
#include "relief/construct/pending_profile_sweeps.h"

#include "shell/pending_commands.h"

namespace zarn {

void ReliefPathTool(uint8_t) { ShowNotAvailableNote(); }
void ContourOffsetCommand(uint8_t) { ShowNotAvailableNote(); }

}  // namespace zarn
