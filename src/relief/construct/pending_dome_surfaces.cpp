// Least forms (see pending_dome_surfaces.h).
#include "relief/construct/pending_dome_surfaces.h"

#include "shell/pending_commands.h"

namespace zarn {

void DomeCommand() { ShowNotAvailableNote(); }
void GuideCurveSurfaceCommand(uint8_t) { ShowNotAvailableNote(); }
void DirectionalCommand(uint8_t) { ShowNotAvailableNote(); }
void MirrorProfileTool(uint8_t) { ShowNotAvailableNote(); }

}  // namespace zarn
