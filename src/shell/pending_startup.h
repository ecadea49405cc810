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

// The program's version line: product name and version ("Zarn 8.011").
std::string GetVersionLine();
// The system summary under log number 1090. No performance assessment is
// kept on this system, so the fields are empty and the third line says so.
void LogSystemSummary();
// Shows a text file to the user when it exists (the text editor comes with
// the form dialogs; until then the text is shown in a message box).
void EditTextFileIfExists(const std::string& fileName);
// The RAM-file slots: the RAM files keep their headers in their callers'
// storage, so there is no table to clear.
void ResetRamFileTable();

}  // namespace zarn
