// Least forms (see pending_object_lifecycle.h).
#include "relief/construct/pending_object_lifecycle.h"

#include "shell/pending_commands.h"

namespace zarn {


void ObjectOrderCommand() { ShowNotAvailableNote(); }
void ReliefObjectListCommand() { ShowNotAvailableNote(); }
void ReplaceOutlineCommand() { ShowNotAvailableNote(); }
void LayerInsertCommand(uint8_t) { ShowNotAvailableNote(); }

}  // namespace zarn
