// Least forms (see pending_relief_render.h).
#include "relief/filter/pending_relief_render.h"

#include "shell/pending_commands.h"

namespace zarn {

bool ReliefViewSettingsMenu() { ShowNotAvailableNote(); return false; }
void ShowHeightLineView() { ShowNotAvailableNote(); }
void RenderMenu() { ShowNotAvailableNote(); }

}  // namespace zarn
