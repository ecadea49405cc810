// Least forms of the format and device entries that the import/export
// dispatcher reaches and whose own units are not in this version yet. Each
// says "not available in this version" on the status line and changes
// nothing else.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Exports and devices.
void ExportLg1Layers(const std::string& fileName);
void ExportZ2R(const std::string& fileName);

}  // namespace zarn
