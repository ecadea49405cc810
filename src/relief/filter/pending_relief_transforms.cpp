// Least forms (see pending_relief_transforms.h).
#include "relief/filter/pending_relief_transforms.h"

#include "shell/pending_commands.h"

namespace zarn {

void ReliefMirrorMenu() { ShowNotAvailableNote(); }
void ReliefFilterMenu() { ShowNotAvailableNote(); }

}  // namespace zarn
