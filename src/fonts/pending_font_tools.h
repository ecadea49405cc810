// Commands of the font editor whose own units come with later work: the
// font conversions and imports, the tool-path copy of a font, automatic
// kerning and the ZEI character buffer. Each keeps the
// name and signature it will have; until then the commands only tell the
// user in the status line that they are not available, and the queries
// answer as an empty buffer would. Remove a routine here when its unit
// arrives.
#pragma once

#include <cstdint>

#include "fonts/font_editor.h"

namespace zarn {

// --- Conversions of foreign font files (import menu of the editor) ---------------------

void ImportType1Font(TFontEditState& state);
void ImportWindowsFont();
// mode 0 and 1: the two kinds of engraving-machine fonts (.BIN).
void ConvertBinFont(uint8_t mode, TFontEditState& state);
void ConvertZeiFont(TFontEditState& state);
void ConvertLz1Font(TFontEditState& state);

// --- Font-wide tools -----------------------------------------------------------------------

void ConvertToPathFont(TFontEditState& state);  // code 8978
void AutoKerningCommand(TFontEditState& state);  // code 8986

// --- The ZEI character buffer ---------------------------------------------------------------

// Whether character `index` (0 to 99) of the loaded ZEI file holds data;
// false while no ZEI file is loaded.
bool ZeiCharPresent(int32_t index);

}  // namespace zarn
