// Two views of a whole stroke font: the overview, which sets every glyph of
// the edited font in rows across the view with its character beside it, and
// the character picker, a window of 7 x 32 cells (one per code 32 to 255)
// from which the user picks a character with the mouse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fonts/font_editor.h"
#include "ui/buttons.h"

namespace zarn {

// --- Overview --------------------------------------------------------------------------

// Where the overview puts one glyph (font units, the origin of the glyph).
struct TOverviewPlace {
  uint16_t Code;
  float X;
  float Y;
};

// The layout of the current font: the row count n (the view shows (0, 0) to
// (24 n, 16 n)) and the place of every glyph that fits.
std::vector<TOverviewPlace> FontOverviewLayout(int32_t& rows);

// Draws the overview of the record's font; without a loaded font the error
// box of text 390.
void ShowFontOverview(TFontEditState& state);

// A world view of its own on a screen rectangle: (left, bottom) at its
// bottom left corner, `scale` pixels per unit. Callers keep the view state
// (SaveViewState) and put it back afterwards.
void UseOwnView(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float left, float bottom,
                float scale);

// --- Character picker --------------------------------------------------------------------

inline constexpr int16_t kPickerWidth = 656;   // right edge = view left + 657
inline constexpr int16_t kPickerHeight = 253;  // bottom edge = top of the drawing area + 254
inline constexpr int16_t kPickerCellWidth = 20;
inline constexpr int16_t kPickerCellHeight = 31;
// What the picker answers besides a character code.
inline constexpr uint8_t kPickerRightButton = 0;
inline constexpr uint8_t kPickerCancelButton = 31;

// The cells of the picker window with its top left corner at (left, top):
// record 1 the cancel button, records 2 to 225 the characters 32 to 255
// (index 0 is unused). Selectable cells have State 1; the character cells
// only when `selectable` says so.
struct TPickerCells {
  TButtonRec Cells[226];
};
TPickerCells PickerCells(int16_t left, int16_t top, const std::vector<bool>& selectable);

// The label of a candidate in the title bar: "#", the code in three
// places, two blanks and the character in single quotes.
std::string PickerLabel(uint8_t code);

// Shows the picker for the font and leaves the picked code in `character`:
// 0 for the right mouse button, 31 for the cancel button. A screen too
// small for the window only shows a warning and leaves `character` alone.
void ChooseCharacterFromGrid(const std::string& fontFile, uint8_t& character);

}  // namespace zarn
