// Small pictures of the program's vector files for the file dialog's
// preview pane and the library browser's tiles. Drawing is relative to the
// current viewport: (0, 0) is the box's top-left corner.
#pragma once

#include <string>
#include <vector>

#include "ui/buttons.h"

namespace zarn {

// The text of a project file: up to four lines of at most 50 characters
// (LF ignored, CR ends a line); none when the first byte is not 2.
std::vector<std::string> ReadProjectNote(const std::string& path);
// Writes those lines in black, each cut to fit the box, 14 pixels apart.
void DrawProjectNote(const std::string& path, const TButtonRec& box);

}  // namespace zarn
