// Selection moves that the end of the session and the module rows need
// before the selection commands arrive: the selection back into a layer
// file, and the selection parked in the intermediate file "VekArZw.TMP"
// while a module runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drawing/selection.h"

namespace zarn {

inline constexpr const char* kIntermediateFileName = "VekArZw.TMP";


// --- Services of the fonts, signs, files and system-summary subsystems ------
// Least forms until their own units arrive.

// The RAM-file slots: the RAM files keep their headers in their callers'
// storage, so there is no table to clear.
void ResetRamFileTable();

}  // namespace zarn
