// The document named on the command line, opened once the program has
// started (just before the main loop), and the .Z2R export.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn {

// The first argument, when its extension (any case) is ".SLD", ".LG1" or
// ".Z2R" and the file exists, replaces the drawing, unless the user wants
// the current one saved first and then cancels. Anything else is ignored
// without a message.
void OpenStartupDocument(const std::vector<std::string>& arguments);

// Settings section 9: the folder of the last .Z2R export.
inline constexpr int16_t kZ2RFolderSection = 9;
inline constexpr uint8_t kFileKindZ2R = 3;
// Exports 3110 and 3111: asks for the .Z2R file, offers to drop the layer
// switches from the element file itself, then writes its records as 9-byte
// point records (op, X, Y; Z is dropped).
void ExportZ2R(const std::string& fileName);
// The element file's records as the .Z2R file target, written whole through
// a temporary file or not at all; false when not written.
bool WriteZ2RFile(const std::string& fileName, const std::string& target);

}  // namespace zarn
