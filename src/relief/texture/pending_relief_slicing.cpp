/*
 * Answers both commands with the not-available note and ignores the argument.
 */
#include "relief/texture/pending_relief_slicing.h"
#include "shell/pending_commands.h"
namespace zarn {
void ReliefInsertTool() { ShowNotAvailableNote(); }
void Effect3DCommand(uint8_t) { ShowNotAvailableNote(); }
}  // namespace zarn
