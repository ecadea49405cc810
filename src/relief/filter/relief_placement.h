// Where the current relief lies: its placement menu (code 1739) fits the
// work area to it, centres it on the work area or both on the origin, moves
// it, and sets its zero point in X, Y and Z from a picture of 27 points or
// a picked cell. None of these touches a cell: each rewrites the relief
// header, the work area, or both.
#pragma once

#include <cstdint>

#include "relief/model/files/relief_header.h"

namespace zarn {

// The zero point of a picked cell.
inline constexpr uint8_t kZeroPointPick = 128;

// Code 1739.
void ReliefPlacementMenu();
// The work area becomes the relief's frame (without the Z offset), saved,
// and the view fitted to it with a redraw; nothing for a degenerate frame.
void RestoreReliefView();
// The same; without redraw only the view is fitted.
void FitWorkAreaToRelief(bool redraw);
// The relief's origin moved so that its frame's centre is the work area's.
void CentreReliefOnWorkArea();
// The work area keeps its size and is centred on the origin; so is the
// relief.
void CentreWorkAreaAndRelief();
// The relief moved by the shift of the move dialog.
void MoveReliefCommand();
// The zero-point picture; the chosen point sets origin X, origin Y and the
// Z offset and switches the Z warning on.
void ReliefZeroPointCommand();
// A picked cell becomes the zero point (written by the caller); false when
// nothing was picked.
bool PickReliefZeroPoint(TReliefHeader& header);
// The zero point at a cell (column, row from the top, its raw height):
// origin X := -column x cell X, origin Y := (row - rows) x cell Y, Z offset
// := -height x step.
void ZeroPointAtCell(TReliefHeader& header, int32_t column, int32_t row, int32_t height);
// Copies the current relief to RELAR0.BAK, then writes the header over the
// current relief's; error text 8 and nothing written when the copy fails.
void WriteReliefHeaderKeepingBackup(const TReliefHeader& header);

// Code x + 4 y + 16 z: x 0 left edge, 1 centre, 2 right edge at X 0; y the
// same in Y; z 0 top, 1 middle, 2 bottom at Z 0. False (header unchanged)
// for a code whose parts are not all 0 to 2.
bool ApplyZeroPointCode(TReliefHeader& header, uint8_t code);
// The marker of a code in the picture (pixels from its top-left corner);
// any code not in the picture gives the pick point (88, 7).
void ZeroPointMarker(uint8_t code, int16_t& x, int16_t& y);
// The code the relief's frame (with the Z-warning setting) stands for:
// 128 or more when X does not fit a code.
uint8_t CurrentZeroPointCode();
// The code of the point within 3 pixels of (x, y) in the picture, in the
// order of the table with the pick point last; -1 for none.
int16_t ZeroPointAt(int16_t x, int16_t y);

}  // namespace zarn
