// The program folder and the working folder.
#pragma once

#include <string>

namespace zarn {

// Both end in a path separator. The program keeps its settings, texts, menus,
// log and work files there.
extern std::string ProgramFolder;
extern std::string WorkFolder;

}  // namespace zarn
