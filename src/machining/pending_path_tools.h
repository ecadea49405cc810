// Least forms of the path-file tool services that the export aids offer
// before their own issue builds them: each shows the "not available" note
// and leaves the file as it is.
#pragma once

#include <string>

namespace zarn {

// Tool-type changes for the blocks of a path file.
void PathToolTypeMenu(const std::string& fileName);
// Smooths the paths of the file in place within the tolerance.
void SmoothPathFile(const std::string& fileName, float tolerance);

}  // namespace zarn
