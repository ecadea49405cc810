// Element files as plain text: one line per record, a two-letter code for
// its op, then X, Y and Z.
#pragma once

#include <string>

namespace zarn {

// Export entry: nothing when the source holds fewer than 2 records;
// otherwise asks for the target (".TXT", last export folder) and writes.
void ExportAsciiVectors(const std::string& source);
// Writes the text (arcs fitted first when the export arc tolerance is set);
// false, with error text 8, when the target could not be written.
bool WriteAsciiVectors(const std::string& source, const std::string& target);

// Import entry: asks for the text (".TXT", last import folder) and appends
// its geometry and layer switches to the target element file.
void ImportAsciiVectors(const std::string& target);
// Reads the text into the target; a line with a missing or malformed value
// stops the reading with error text 28 after the lines before it.
void ReadAsciiVectors(const std::string& text, const std::string& target);

}  // namespace zarn
