// Macro files of the drafting programs that trade drawings as text lines
// of two-letter commands (.MCR): lines, points, two-point circles and
// three-point arcs.
#pragma once

#include <string>

namespace zarn {

// Export entry: asks for the target (".MCR", last export folder) and
// writes the source there; nothing when the source holds fewer than 2
// records.
void ExportCaddMacro(const std::string& source);
// Writes the macro; false when the target could not be written (error
// text 8 is then shown and the target stays as it was).
bool WriteMcrFile(const std::string& target, const std::string& source);

// Import entry: asks for the macro (".MCR", last import folder) and
// appends its geometry to the target element file.
void ImportCaddMacro(const std::string& target);
// Reads the macro's lines, points, circles and arcs into the target.
void ReadMcrFile(const std::string& macro, const std::string& target);

}  // namespace zarn
