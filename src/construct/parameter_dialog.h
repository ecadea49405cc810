// The parameter dialog with a picture: the machining commands ask in it for
// the tool, the layer and up to four numbers of one operation, beside an
// explanatory picture of the operation and the side view of the tool. Also
// the two small field dialogs over the drilling and milling settings.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ui/own_windows.h"

namespace zarn {

// One value group: its title and the caller's value, edited in place
// within [Min, Max] with 3 decimals. A group without a value is not shown.
struct TParameterGroup {
  std::string Title;
  float* Value = nullptr;
  float Max = 0;
  float Min = 0;
};
using TParameterGroups = std::array<TParameterGroup, 4>;

// Exit codes of the dialog.
inline constexpr uint8_t kParameterAccepted = 8;
inline constexpr uint8_t kParameterCancelled = 3;

// Runs the dialog. tool 0..199, or negative for the fixed-tool form: the
// tool is then the current layer's number, it can be edited in the tool table
// but not changed, and the layer row is hidden. The values are edited in
// the caller's variables even when the dialog is cancelled (exit 3); exit 8
// when accepted.
void ParameterDialogWithPicture(const std::string& title, const std::string& picture,
                                int16_t pictureWidth, int16_t pictureHeight, int16_t& tool,
                                int16_t& layer, const TParameterGroups& groups, uint8_t count,
                                uint8_t& exit);

// The row the keys move to from `row` (1 tool, 2 layer, 4..7 the groups;
// row 3 is passed over): Enter (2) and Tab (5) forward while below
// count + 3, with no groups from row 1 to row 2 only; Up (4) back, not above
// the first editable row; other codes stay. In the fixed-tool form the
// layer row is passed over as well.
int16_t NextParameterRow(int16_t row, uint8_t exit, uint8_t count, int16_t firstRow);
// The row index a click at y selects: (y - top - 112) div 16 within
// 0..count + 2; the accept of the field just left moves on from it.
int16_t ClickedParameterRow(int16_t y, int16_t top, uint8_t count);

// Draws tool n of the tool table (settings section 15) with its pass values
// into the column from x to the window's right edge - 4, top + 4 to
// bottom - 4.
void DrawDialogToolPicture(const TWindowRec& window, int16_t x, int16_t tool);

// The field dialogs over settings section 35: the drilling and milling
// parameters, and the five of them the milling-property menu offers.
void MachiningParameterDialog();
void ContourParameterDialog();

}  // namespace zarn
