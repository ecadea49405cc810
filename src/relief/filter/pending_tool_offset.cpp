// Least forms (see pending_tool_offset.h).
#include "relief/filter/pending_tool_offset.h"

#include "shell/pending_commands.h"

namespace zarn {

void ReliefToolCorrectionCommand() { ShowNotAvailableNote(); }

}  // namespace zarn
