// Whole-relief height edits of the current 16-bit relief (command 1719):
// replacing every height of a band by one value, tilting the relief by a
// linear ramp (given by values, by angle and direction, or so that two or
// three picked points become level) and staggering alternate rows by one
// inserted column.
//
// Every edit renames the current relief to RELAR0.BAK first and writes the
// new relief under the current name, row by row; an edit that fails on the
// way puts RELAR0.BAK back, so the relief is never left half written.
#pragma once

#include <cstdint>

namespace zarn {

struct TReliefHeader;

// Command 1719: the menu of the edits below.
void ReliefHeightMenuCommand();

// Collects a height band from the cells the user sweeps over with the left
// button, asks for its limits and the new height, and replaces.
void ReplaceHeightRange();
// Every cell with lower <= v <= upper becomes the value; the header's min
// and max are taken from the cells written (empty cells left out). False,
// with the relief as it was, when the rewrite failed.
bool ReplaceHeightCells(int32_t lower, int32_t upper, int32_t value);

// Adds Round(l x tiltY / (rows - 1)) + Round(i x tiltX / (columns - 1)) to
// cell (row l from the top, column i), each tilted cell held to
// -32766..32767 and empty cells kept empty, then lowers the relief so that
// its lowest cell is 0 (header min 0). Error text 27 and no change when the
// header's range plus both totals leaves the 16-bit range; false then and
// when the rewrite failed (relief as it was).
bool TiltRelief(int32_t tiltX, int32_t tiltY);

// The tilt dialogs: 1 two points along X, 2 two points along Y, 3 three
// points, 4 values, 5 angles. Runs the dialog, then TiltRelief and a
// redraw unless it was cancelled or both totals are 0.
void TiltCommand(int16_t kind);

// The totals the tilt dialogs compute; false where the input gives no tilt
// (picks in one column or row, points on one line).
struct TPickedCell {
  int32_t Column, Row, Height;
};
bool TiltAlongX(const TPickedCell& a, const TPickedCell& b, int32_t columns, int32_t& tiltX);
bool TiltAlongY(const TPickedCell& a, const TPickedCell& b, int32_t rows, int32_t& tiltY);
bool TiltThroughThreePoints(const TPickedCell (&p)[3], int32_t columns, int32_t rows,
                            int32_t& tiltX, int32_t& tiltY);
// a: mm of change from the left to the right edge; b: from bottom to top.
void TiltByValues(const TReliefHeader& h, float a, float b, int32_t& tiltX, int32_t& tiltY);
// The tilt angle and its direction in degrees.
void TiltByAngles(const TReliefHeader& h, float angle, float direction, int32_t& tiltX,
                  int32_t& tiltY);

// The stagger window with its two choices (the relief object files are
// deleted when it opens).
void StaggerRowsMenu();
// One more column: rows whose number from the top has the parity move one
// cell right and repeat their first cell in column 0, the others repeat
// their last cell in the new last column. A short read (text 28), a short
// write (text 8) or Esc puts the relief back as it was; false then.
bool InsertStaggerColumn(uint8_t parity);

}  // namespace zarn
