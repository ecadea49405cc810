// The work area (the sign blank or the material outline) edited in a dialog:
// as four coordinates or as width and height with one of nine origin
// positions, with its margins and display flags, and four actions that fit
// the work area to the drawing, centre the drawing in it, centre it on the
// origin, or move the drawing interactively.
#pragma once

#include <cstdint>

#include "foundation/element_records.h"

namespace zarn {

// Options of WorkAreaDialog: bits 0-1 0 all rows, 1 no frame-file row, 2 or
// 3 no margin rows; bit 2 the action buttons do nothing; bit 3 the origin
// grid replaces the picture; bit 7 no redraw after OK.
void WorkAreaDialog(uint8_t options);
// Code 20: the dialog with the options of the module mode.
void WorkAreaCommand();
uint8_t WorkAreaOptionsForMode(int16_t moduleMode);

// Which point of the box lies on the origin: "L", "Z" or "R" (76, 90, 82)
// for the left edge, the middle or the right edge, plus 0, 64 or 128 for
// the bottom edge, the middle or the top edge; 0 when none does.
uint8_t WorkAreaOriginCode(const TBoxRec& box);
// The origin-grid button (19-27) of a code, 28 for code 0.
int WorkAreaOriginButton(uint8_t code);
// The box of a width and height placed by an origin button (19-27).
TBoxRec BoxForOriginButton(int button, float width, float height);

void FitWorkAreaToDrawing(bool allLayers);
void CentreDrawingInWorkArea(bool allLayers);
void CentreWorkAreaOnOrigin();
// Stores the edited work area; false (error shown, the box of the start
// back) when it has no size.
bool ApplyWorkArea();

}  // namespace zarn
