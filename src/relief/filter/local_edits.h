// Edits of a part of the current relief in place, and the crest lines of
// its grooves: a rectangle ramped straight between two opposite edges, a
// rectangle whose narrow pits are closed by a flat 1 mm tool, and the apex
// lines of grooves turned into contours beside the relief objects' outlines.
#pragma once

#include <cstdint>
#include <string>

#include "relief/model/files/relief_views.h"

namespace zarn {

// Code 1718: cells of a picked rectangle become straight ramps across its
// shorter side.
void RampReliefRectangle();
// Code 1783: the narrow pits of a picked rectangle closed with a flat
// cylinder of radius 1 mm.
void CloseReliefRectangle();
// Code 1778: the crest lines of the grooves (cells that are valleys along
// more directions than the threshold) appended as contours to VekArZw.TMP;
// the relief itself is left as it was.
void ExtractCrestLinesCommand();

// Ramps in a relief file's rectangle (first/last column and row in file
// row order, top row first): a rectangle taller than wide ramps each row
// from the column left of it (column 0 when it starts there) to its last
// column, any other each column from the row above it to its last row.
// False when the file cannot be read or written.
bool RampReliefFileRectangle(const std::string& reliefName, const TReliefCellRange& cells,
                             bool draw);

// The closing of the command on a cell rectangle of the current relief,
// its last row and column included (RELAR0.BAK keeps the relief before it).
// No cell ends lower than it was, and holes stay holes.
void CloseReliefCells(TReliefCellRange cells);

// The crest lines of the command for a threshold: the groove marks of
// RELAR0.BAK into the current relief, sliced, thinned and traced in memory
// and appended to VekArZw.TMP. The caller brings the relief back.
void TraceCrestLines(int16_t threshold);

// Copies the source relief's rows into the destination's rectangle (clamped
// to the destination), every column first .. last, each cell at its
// absolute height (count x step + Z offset) in the destination's counts; a
// hole of either stays a hole. Stops at the source's end or a short read or
// write.
void PasteReliefRectangle(const std::string& destination, const std::string& source,
                          TReliefCellRange& cells);

// A marker relief of the source's size: 1000 where more lines than the
// threshold see a valley through the cell, else 0; the outer three rows and
// columns are 0. Step 0.001, range 0 .. 1000, Z offset 0.
void MarkGrooveCells(const std::string& source, const std::string& destination,
                     int16_t threshold);

// Adds 1 to count when the line A B C (outer to inner) M D E F (inner to
// outer) falls to M and rises again, by one of the four valley patterns.
void IsValleyAlongLine(int16_t a, int16_t b, int16_t c, int16_t d, int16_t e, int16_t f,
                       int16_t m, int32_t& count);

}  // namespace zarn
