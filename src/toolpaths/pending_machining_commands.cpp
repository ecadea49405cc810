/*
 * Answers both commands with the same not-available call and does nothing else.
 */
#include "toolpaths/pending_machining_commands.h"

#include "shell/pending_commands.h"

namespace zarn {

void InlayMenu() { CommandNotAvailable(); }
void ContourPathsCommand() { CommandNotAvailable(); }

}  // namespace zarn
