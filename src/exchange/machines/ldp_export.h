// Project files of an engraving-machine driver (".LDP"): the draw and move
// records of all toolpath blocks of a machining file, then one table entry
// per tool block (tool values, the block's record range, the work area, the
// path length and the colour).
#pragma once

#include <string>

namespace zarn {

// Export 3130: the menu of new name, remembered name and choosing that name.
void ExportLdpProject(const std::string& elementFileName);
// Writes the project; false when nothing was written (an empty file or
// name, more than 100 tool blocks, a failed write).
bool WriteLdpProject(const std::string& elementFileName, const std::string& ldpFileName);

}  // namespace zarn
