// Font editor commands that rewrite every character of the edited font:
// shifting all characters by a number of code places, scaling and raising
// all glyphs, and recomputing every advance width from the glyph extents
// (which also moves every glyph to the left edge). Each builds the new font
// beside the old one and lets it take the font's name only when complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fonts/font_editor.h"
#include "foundation/checked_files.h"
#include "foundation/element_records.h"

namespace zarn {

void ShiftAllCharacters();  // 8990
void ScaleAllCharacters();  // 8995

// The lines of the shift list for a shift by n places.
std::vector<std::string> ShiftListLines(const std::string& fontPath, const std::string& fontName,
                                        int32_t n);
// The code whose glyph lands on code i in a shift by n places.
int32_t ShiftSource(int32_t i, int32_t n);
// The shift of the current font: every glyph and width moves n places
// (round within 32..255); the font gets the default header. On any
// failure the original font is put back under its own name; false then.
bool ShiftFontCharacters(int32_t n);
// Scaling and raising of every glyph of the current font (the widths stay),
// then the width recomputation when asked; a backup ".BAK" is kept.
void ScaleFontCharacters(float raise, float scale, bool recompute);

// Rewrites the current font with every glyph moved to X = 0 and its width
// measured; the progress goes to text rows row and row + 1.
void RecomputeWidths(int16_t row, TFontEditState& state);
// Measures the glyph of VekAR3.TMP, moves it to X = 0, appends it to the
// open file as glyph data (the offset grows by the bytes written) and
// leaves its width in state.CharWidth.
void NormaliseGlyphToFile(TFileVar& file, int32_t& offset, TFontEditState& state);
// X := X * scale and Y := scale * (Y + raise) for every point and control
// point; an arc's radius is multiplied by scale, its angles stay.
void ScaleCharacterFile(const std::string& file, float raise, float scale);

}  // namespace zarn
