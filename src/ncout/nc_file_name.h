// The NC file: the extension each controller dialect expects, the naming
// rules of the controllers that take only numbered programs, and the save
// dialog that asks for the file before the writer starts.
#pragma once

#include <cstdint>
#include <string>

#include "ncout/nc_settings.h"

namespace zarn {

// The settings section that keeps the last export folder (a short string).
constexpr int16_t kExportFolderSection = 11;

// The extension with its dot, or empty (dialects 12, 62, 102, 103, 119 and
// every number outside 0 to 119). Dialect 0 takes its own from the setup.
std::string NcExtension(int16_t dialect, const TExternalSetupRec& setup);
// The same with section 14 read from the settings.
std::string NcExtension(int16_t dialect);

// Dialects 14 and 32: the name part must be one or more digits; otherwise a
// warning and false.
bool CheckDigitsName(const std::string& name);
// Dialect 62: an "O" and up to four digits are expected; a name that does
// not fit is warned about and still used (the result is always true).
bool CheckONumberName(const std::string& name);

// Asks for the NC file in the last export folder with the dialect's
// extension. On return `name` is the chosen path (at most maxLength
// characters), or empty when the user cancelled or the name was refused; an
// accepted name becomes the last export folder and `AutoExportDataFile`.
void NcFileName(std::string& name, int32_t maxLength, uint8_t dialect);

}  // namespace zarn
