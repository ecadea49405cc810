// The paths of Illustrator files, and of EPS and PostScript files written
// in the same dialect, read straight from their text: the prolog is
// skipped, numbers and path operators are read line by line, and painted
// paths are appended to the drawing, one drawing layer per Illustrator
// layer. PostScript is not interpreted; unknown words skip their line.
#pragma once

#include <string>

namespace zarn {

// Import entry (command 3006): asks for the file (last import folder),
// refuses PDF files and reads the paths into the target.
void ImportPostScriptVectors(const std::string& target);
// False, with a warning, for a file that begins "%PDF" or cannot be opened.
bool CheckNotPdf(const std::string& name);
// Reads the paths of the file into the target (and the layer files after
// it). steps: line segments per curve; 0 or less keeps curve records.
void ReadAiPaths(const std::string& file, const std::string& target, int steps);

}  // namespace zarn
