// The character-level commands of the font editor: the advance width set
// with a vertical guide line, a chosen X made the left edge of a glyph,
// glyphs moved, copied and emptied inside the edited font, glyphs copied
// from one font into another, and the dialog that renames the font. The
// glyph being worked on travels in the character file VekAR3.TMP.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

void SetAdvanceWidth();      // 8977
void SetLeftEdgeCommand();   // 8976
void TransferCharacters(uint8_t mode);  // 8980 (mode 0 move), 8981 (mode 1 copy)
void DeleteCharacters();     // 8982
void CopyFromFontCommand();  // 8983
void FontNameDialog();       // 8987

// The glyph copy between two fonts once both are chosen: refused with text
// 391 when they are the same font.
void CopyCharactersBetweenFonts(const std::string& source, const std::string& target);

// Subtracts dx from the X of every point and control point of the
// character file (arc radii stay).
void ShiftCharacterX(float dx);

// The width the guide line proposes for a pointer X: a multiple of 0.1,
// never below 0.
float ProposedWidth(float mouseX);
// The snap values of a glyph: the X of every op 10, 11, 16 and 18 record and
// the X of every arc's end point, at most 10000 of them.
std::vector<float> CollectSnapValues(const std::vector<TElementRec>& records);
inline constexpr size_t kMaxSnapValues = 10000;
// The snap value nearest to x (the first of equal ones); x when none.
float NearestSnapValue(const std::vector<float>& values, float x);
// The next code above `code` with a glyph in the current font; 256 when none.
int32_t NextDefinedCharacter(int32_t code);
// Writes the font name into the header of a font file, through a temporary
// file; false when the file holds no complete header or cannot be written.
bool RewriteFontName(const std::string& path, const std::string& name);

}  // namespace zarn
