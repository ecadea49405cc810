#include "shell/pending_startup.h"

namespace zarn {

// --- Later subsystems -------------------------------------------------------

void ResetRamFileTable() {}

}  // namespace zarn
