// Touching up the current relief by hand, cell by cell: the profile of the
// row under the cursor drawn above the drawing area (and kept as a polyline
// on request), the cell editor (set, fill up, cut down, add, subtract, move
// a fifth towards the top or towards zero), the ramp between two picked
// cells and the window brush (mean, maximum or minimum of a 2 x 2, 3 x 3 or
// 4 x 4 window).
//
// The editing tools write into the current relief file in place, after a
// copy of it to RELAR0.BAK, repaint every changed cell in its new height
// colour and end with the right mouse button. A relief shorter than its
// header is refused (error text 28) before anything is written. Cells are addressed as the
// pickers do: column from the left, row from the top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn {

class TReliefCellFile;

// Command 1710: the row profile band while the mouse moves over the relief;
// the middle button offers to keep the row's profile as a polyline.
void RowProfileCommand();
// Appends the whole stored row `row` of the open relief to VekArZw.TMP as a
// move-to and draw-tos, one vertex per column: X at the column, Y = origin Y
// + h x step, Z 0. False when the row could not be read or written.
bool ExportRowProfile(TReliefCellFile& file, int32_t row);

// Command 1711: the cell editor's menu until it is cancelled.
void CellEditCommand();
// Modes 0 set, 1 fill up to, 2 cut down to the reference, 3 add it (at most
// the header's max), 4 subtract it (at least 0), 5 a fifth towards the max,
// 6 a fifth towards 0 (divisions truncated towards zero).
void CellEditTool(int16_t mode);
// The new value of a cell v under a mode with the reference r.
int32_t CellEditValue(int16_t mode, int32_t v, int32_t r, int32_t max);

// Command 1712: two picks, then linear heights between them.
void RampLineCommand();
struct TRampCell {
  int32_t Column, Row, Height;
};
// The cells the ramp from (c1, r1, h1) to (c2, r2, h2) sets, in order: the
// cells strictly between the two picks, or only the second pick when the
// picks are neighbours or the same cell.
std::vector<TRampCell> RampCells(int32_t c1, int32_t r1, int32_t h1, int32_t c2, int32_t r2,
                                 int32_t h2);

// Command 1713: the brush menu, then the brush.
void BrushWindowCommand();
// Brush modes: 1 mean, 2 maximum, 3 minimum. The menu leaves the mode as it
// was when cancelled; its fourth item steps the size 2 -> 3 -> 4 -> 2.
void WindowBrushMenu(int16_t& mode, int16_t& size);
void WindowBrushTool(int16_t mode, int16_t size);
// The window of a size under the cursor cell, kept inside the relief: its
// top-left cell is one column left and one row up of the cursor, moved left
// or up where the window would reach past the last column or row.
struct TBrushWindow {
  int32_t Column, Row, Width, Height;
};
TBrushWindow BrushWindowAt(int32_t column, int32_t row, int16_t size, int32_t columns,
                           int32_t rows);
// The value a brush writes over a window's cells.
int32_t WindowBrushValue(int16_t mode, const std::vector<int16_t>& cells);

}  // namespace zarn
