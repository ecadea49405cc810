// The text-cell grid of the program's own interface: cells 8 pixels wide and
// 16 high, as on a text screen. Status texts, field labels and list rows are
// written into it on a coloured box, in a normal and a highlighted (inverted)
// form. A few control characters are drawn as small symbols (arrows,
// triangles, bars) so that texts can carry them.
//
// Also here: the two acoustic signals and the trailing-blank trim that many
// callers share.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

constexpr int32_t kCellWidth = 8;
constexpr int32_t kCellHeight = 16;
// The box of row r spans y = 16 r + 4 .. 16 r + 15; its text starts at 16 r + 5.
constexpr int32_t kCellBoxTop = 4;
constexpr int32_t kCellBoxBottom = 15;
constexpr int32_t kCellTextTop = 5;
// Box colour number that stands for the scheme's panel colour (an RGB value).
constexpr int16_t kPanelFillColourNumber = 260;
// Grey value of the symbol pixels, whatever the text colour.
constexpr uint8_t kSymbolGrey = 12;

// The symbol of a control character: up to 7 rows of 8 pixels, bit 7 the
// leftmost. Null for codes that are not symbols.
const uint8_t* SymbolGlyph(uint8_t code);

// Draws the text cell by cell from (x, y), the top of the text: characters
// 32..94 and 96..255 in the current font and text colour, "_" as a line
// across its cell at row 8, the symbol codes as their glyphs; every other
// code below 32 leaves its cell empty.
void DrawTextWithSymbols(int32_t x, int32_t y, const std::string& text);

// Box and text at (column, row). Normal: box in colour2, text in colour1;
// highlighted, swapped. Box colour 260 is filled with the panel colour. An
// empty text writes nothing, not even its box.
void WriteTextCell(int16_t column, int16_t row, const std::string& text, bool highlighted,
                   int16_t colour1, int16_t colour2);
// WriteTextCell not highlighted, then copy mode again.
void WriteTextCellPlain(int16_t column, int16_t row, const std::string& text, int16_t colour1,
                        int16_t colour2);
// The text only, in colour1 (colour2 when highlighted), then copy mode again.
void WriteTextCellTransparent(int16_t column, int16_t row, const std::string& text,
                              bool highlighted, int16_t colour1, int16_t colour2);
// Fills the boxes of `count` cells from (column, row) with an RGB colour.
void ClearTextCells(int16_t column, int16_t row, int16_t count, uint32_t rgb);
// The text only, in rgb1 (rgb2 when highlighted).
void WriteTextCellRGB(int16_t column, int16_t row, const std::string& text, bool highlighted,
                      uint32_t rgb1, uint32_t rgb2);
// The boxes cleared in rgb2 (rgb1 when highlighted), then WriteTextCellRGB.
void WriteTextCellRGBBox(int16_t column, int16_t row, const std::string& text, bool highlighted,
                         uint32_t rgb1, uint32_t rgb2);

// Removes the blanks at the end of the text.
void TrimRight(std::string& text);

// The beep of the sound mode: 1 the simple beep, 2 the warning beep, any
// other mode nothing.
void Beep();
// Unless sound is off (mode 3): the attention sound event, and the beep when
// that event plays nothing.
void SignalAttention();

}  // namespace zarn
