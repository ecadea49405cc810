// A one-bit-per-cell picture of a rectangle of the drawing plane, into which
// element files are drawn as thin lines, as lines of a pen radius with round
// ends, or as fat two-by-two lines. The automatic kerning measures the free
// space between two glyphs in it. The bits live in blocks of at most 49152
// bytes, so that a large grid never needs one large allocation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn {

inline constexpr int32_t kRasterBlockBytes = 49152;
inline constexpr int32_t kRasterMaxBlocks = 500;
inline constexpr int64_t kRasterMaxBytes = 16777215;

struct TRasterCellPoint {
  int32_t Column;
  int32_t Row;
};

struct TRasterGridRec {
  float XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  float CellWidth = 0, CellHeight = 0;
  float CellsPerUnitX = 0, CellsPerUnitY = 0;
  int32_t Columns = 0, BytesPerRow = 0, Rows = 0;
  int16_t RowsPerBlock = 0;
  int32_t BytesPerBlock = 0;
  int32_t BlockCount = 0;
  int32_t BlocksAllocated = 0;
  int32_t TotalBytes = 0;
  std::vector<std::vector<uint8_t>> Blocks;
  // 0 ready, 1 empty window, 2 too large, 3 not enough memory.
  int16_t Status = 0;
  // 1 coarser cells until the grid fits, 3 status 2 when it does not.
  uint8_t FitMode = 0;
  float PenX = 0, PenY = 0;
  int32_t Column = 0, Row = 0;  // the current cell of thin drawing
  uint8_t PenUp = 1;
  uint8_t FatCells = 0;
  float PenRadius = 0;
  int32_t PreviousRadius = 0, CurrentRadius = 0;  // in cells
  int32_t PenColumn = 0, PenRow = 0;
};

void InitRasterGrid(TRasterGridRec& grid);
void FreeRasterGrid(TRasterGridRec& grid);

// The cell of a drawing point (column 0 at X min, row 0 the top row).
TRasterCellPoint RasterCellOf(const TRasterGridRec& grid, float x, float y);
bool RasterCellSet(const TRasterGridRec& grid, int32_t column, int32_t row);
// Byte b of a row (columns 8b .. 8b + 7, the first in the top bit).
uint8_t RasterRowByte(const TRasterGridRec& grid, int32_t row, int32_t b);

void RasterMoveToPixel(TRasterGridRec& grid, int32_t column, int32_t row);
// Sets every cell from the current one to the target, the current one
// excepted; the target becomes current.
void RasterLineToPixel(TRasterGridRec& grid, int32_t column, int32_t row);
void RasterPenUp(TRasterGridRec& grid, float x, float y);
// Thin line from the pen position, clipped to the window.
void RasterLineTo(TRasterGridRec& grid, float x, float y);
void RasterThickMoveTo(TRasterGridRec& grid, float x, float y, float penRadius);
void RasterThickLineTo(TRasterGridRec& grid, float x, float y, float penRadius);
// n edges over n + 1 points in cells, the last equal to the first.
void RasterFillConvexPolygon(TRasterGridRec& grid, int32_t n, const TRasterCellPoint* points);
// A round dot of `radius` cells at the current pen cell.
void RasterPenDot(TRasterGridRec& grid, int32_t radius);
// Clears rows firstRow .. lastRow, columns firstColumn up to, not
// including, lastColumn.
void RasterClearRect(TRasterGridRec& grid, int32_t firstColumn, int32_t firstRow, int32_t lastRow,
                     int32_t lastColumn);
// Draws the moves and lines of an element file: thick with a pen radius
// above 0, fat two-by-two when that radius is below half a cell, else thin.
void RasterizeElementFile(TRasterGridRec& grid, const std::string& name, bool progress,
                          float penRadius);

}  // namespace zarn
