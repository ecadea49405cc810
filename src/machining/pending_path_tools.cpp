/*
 * Both services show the not-available note and ignore their arguments.
 */
#include "machining/pending_path_tools.h"

#include "shell/pending_commands.h"

namespace zarn {

void PathToolTypeMenu(const std::string&) { ShowNotAvailableNote(); }

void SmoothPathFile(const std::string&, float) { ShowNotAvailableNote(); }

}  // namespace zarn
