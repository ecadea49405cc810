// Commands of the font editor whose own units come with later work: the
// outline font imports, the tool-path copy of a font and automatic
// kerning. Each keeps the name and signature it will have; until then the
// commands only tell the user in the status line that they are not
// available. Remove a routine here when its unit arrives.
#pragma once

#include <cstdint>

#include "fonts/font_editor.h"

namespace zarn {

// --- Conversions of foreign font files (import menu of the editor) ---------------------

void ImportType1Font(TFontEditState& state);
void ImportWindowsFont();

// --- Font-wide tools -----------------------------------------------------------------------

void ConvertToPathFont(TFontEditState& state);  // code 8978
void AutoKerningCommand(TFontEditState& state);  // code 8986

}  // namespace zarn
