// Least forms (see pending_local_edits.h).
#include "relief/filter/pending_local_edits.h"

#include "shell/pending_commands.h"

namespace zarn {

void RampReliefRectangle() { ShowNotAvailableNote(); }
void CloseReliefRectangle() { ShowNotAvailableNote(); }
void ExtractCrestLinesCommand() { ShowNotAvailableNote(); }

}  // namespace zarn
