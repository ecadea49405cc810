// Automatic class kerning: every pair of characters of the current font
// that both have a kerning class is drawn side by side into a raster grid,
// and the free space between the two glyphs gives the pair's value. One
// factor, kept in the font header, sets how tight the result is.
#pragma once

#include <cstdint>

#include "fonts/font_editor.h"

namespace zarn {

// The measuring band: rows 0 to 157 of the grid, the junction just left of
// X = 10 where the first glyph ends and the second begins.
inline constexpr int32_t kKerningScanRows = 158;
inline constexpr int32_t kKerningJunction = 129;
inline constexpr int16_t kTextKerningTitle = 420;

// The value of one pair in tenths of a font unit from the gaps of the scan
// rows (cells from the junction to the ink, left and right), the areas of
// the two measured halves in cells, and the factor.
int32_t KerningPairValue(const int32_t* leftGaps, const int32_t* rightGaps, int32_t rows,
                         double leftArea, double rightArea, double cellsPerUnit, float factor);

// The kerning factor as the header stores it: the low eight bits of
// round(factor * 100).
uint8_t KerningFactorByte(float factor);

// Computes every class pair of the current font and writes the header and
// the class block into its file; Esc stops early and keeps what is done.
void RunAutoKerning(TFontEditState& state, float factor);
// The import's step: the editor's font, factor 0.2.
void ImportKerningStep(TFontEditState& state);
// The editor's command with the factor dialog.
void AutoKerningCommand(TFontEditState& state);

}  // namespace zarn
