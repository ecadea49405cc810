// The document named on the command line, opened once the program has
// started (just before the main loop).
#pragma once

#include <string>
#include <vector>

namespace zarn {

// The first argument, when its extension (any case) is ".SLD", ".LG1" or
// ".Z2R" and the file exists, replaces the drawing, unless the user wants
// the current one saved first and then cancels. Anything else is ignored
// without a message.
void OpenStartupDocument(const std::vector<std::string>& arguments);

}  // namespace zarn
