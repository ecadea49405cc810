// The relief 3D exchange commands that the relief module reaches before
// their units arrive: each shows the "not available" note. Delete this file
// when they are built.
#pragma once

#include <cstdint>

namespace zarn {

// Code 3314
void ExportReliefDxfCommand();
// Code 3316
void ConverterImportMenu();

}  // namespace zarn
