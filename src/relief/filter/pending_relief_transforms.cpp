// Least forms (see pending_relief_transforms.h).
#include "relief/filter/pending_relief_transforms.h"

#include "foundation/settings_file.h"
#include "shell/pending_commands.h"

namespace zarn {

void ReliefMirrorMenu() { ShowNotAvailableNote(); }
void ReliefFilterMenu() { ShowNotAvailableNote(); }

void EnableZWarning() { ZWarning = 1; }

}  // namespace zarn
