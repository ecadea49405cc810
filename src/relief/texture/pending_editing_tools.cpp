// Least forms (see pending_editing_tools.h).
#include "relief/texture/pending_editing_tools.h"

#include "shell/pending_commands.h"

namespace zarn {

// These six definitions let callers of the header link; the whole effect of each one is the call
// to ShowNotAvailableNote.
void RowProfileCommand() { ShowNotAvailableNote(); }
void CellEditCommand() { ShowNotAvailableNote(); }
void RampLineCommand() { ShowNotAvailableNote(); }
void BrushWindowCommand() { ShowNotAvailableNote(); }
void ReliefHeightMenuCommand() { ShowNotAvailableNote(); }
void ReliefFloorCommand() { ShowNotAvailableNote(); }

}  // namespace zarn
