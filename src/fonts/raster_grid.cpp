/*
 * Draws element files into a bitmap of one bit per cell, with thin lines or a round pen.
 * InitRasterGrid comes first: it derives the sizes from the window and cell size and allocates
 * blocks of whole rows; until all blocks exist, drawing has no effect and reads give zero.
 * RasterizeElementFile sends the records either to RasterPenUp and RasterLineTo, which clip and
 * step cell by cell, or to RasterThickMoveTo and RasterThickLineTo, which fill quadrilaterals and
 * dots. Both ways keep their pen state in TRasterGridRec, so the result of a call depends on those
 * before it.
 */
#include "fonts/raster_grid.h"

#include <algorithm>
#include <cmath>

#include "foundation/element_files.h"
#include "foundation/platform_helpers.h"
#include "ui/progress_bar.h"

namespace zarn {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Cells far off the grid are held here, so that no arithmetic on them can
// overflow; nothing beyond the grid is ever set.
constexpr double kCellLimit = 1.0e6;

// Clamping comes before the cast, since converting a double outside the int32_t range is
// undefined. In the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives
// 4.
int32_t RoundCell(double v) {
  if (!std::isfinite(v)) return 0;
  return int32_t(std::nearbyint(std::clamp(v, -kCellLimit, kCellLimit)));
}

// Also false while blocks are lacking, so a partly allocated or freed grid is never indexed.
bool InGrid(const TRasterGridRec& g, int32_t column, int32_t row) {
  return column >= 0 && column < g.Columns && row >= 0 && row < g.Rows &&
         g.BlocksAllocated == g.BlockCount;
}

// The caller must have checked the cell with InGrid or equal limits. A block holds whole rows, so
// the bytes of one row never lie in two blocks. The leftmost column of a byte is its highest bit:
// column 10 is byte 1, mask 0x20.
uint8_t* CellByte(TRasterGridRec& g, int32_t column, int32_t row) {
  const int32_t index = row * g.BytesPerRow + column / 8;
  return &g.Blocks[size_t(index / g.BytesPerBlock)][size_t(index % g.BytesPerBlock)];
}

void SetOne(TRasterGridRec& g, int32_t column, int32_t row) {
  if (!InGrid(g, column, row)) return;
  *CellByte(g, column, row) |= uint8_t(0x80u >> (column % 8));
}

// The current cell, and with fat cells the ones below, below right and right.
void SetCurrentCell(TRasterGridRec& g) {
  SetOne(g, g.Column, g.Row);
  if (g.FatCells == 0) return;
  SetOne(g, g.Column, g.Row + 1);
  SetOne(g, g.Column + 1, g.Row + 1);
  SetOne(g, g.Column + 1, g.Row);
}

// The three extra cells leave a margin for rounding and fat cells, and columns are rounded up to
// whole bytes: a width of 100 cells gives 103, then 104 columns in 13 bytes. A height of 50 cells
// gives 53 rows. A grid that fits in one block gets a block of just its own size.
void Sizes(TRasterGridRec& g, double w, double h) {
  int64_t columns = int64_t(w / g.CellWidth) + 3;
  columns = (columns + 7) / 8 * 8;
  const int64_t rows = int64_t(h / g.CellHeight) + 3;
  g.Columns = int32_t(columns);
  g.BytesPerRow = int32_t(columns / 8);
  g.Rows = int32_t(rows);
  g.RowsPerBlock = int16_t(std::max<int32_t>(1, kRasterBlockBytes / g.BytesPerRow));
  g.BlockCount = int32_t((rows + g.RowsPerBlock - 1) / g.RowsPerBlock);
  g.BytesPerBlock = g.BlockCount == 1 ? g.Rows * g.BytesPerRow : g.RowsPerBlock * g.BytesPerRow;
  g.TotalBytes = g.BytesPerRow * g.Rows;
}

// Cells per side that no grid may pass whatever its fit mode, so that the
// sizes stay within their fields.
constexpr double kMaxCellsPerSide = 1.0e8;

// The need is worked out in double, because the product of the two 32-bit counts may not fit in 32
// bits.
bool Oversized(const TRasterGridRec& g, double available) {
  const double needed = double(g.BlockCount) * double(g.BytesPerBlock);
  return available < needed || needed > double(kRasterMaxBytes) ||
         g.BlockCount >= kRasterMaxBlocks;
}

void ResetPen(TRasterGridRec& g) {
  g.PenX = g.PenY = 0;
  g.Column = g.Row = 0;
  g.PenUp = 1;
  g.FatCells = 0;
  g.PenRadius = 0;
  g.PreviousRadius = g.CurrentRadius = 0;
  g.PenColumn = g.PenRow = 0;
}

}  // namespace

// Leaves Status 0 for a complete grid, 1 for an unusable window or cell size, 2 for too large and
// 3 when memory ran out during allocation. Fit mode 1 enlarges the cells until the grid fits, so
// CellWidth and CellHeight may differ after the call. Mode 3 refuses a grid that free memory
// cannot hold, and other modes allocate as far as they can.
void InitRasterGrid(TRasterGridRec& g) {
  FreeRasterGrid(g);
  ResetPen(g);
  g.Status = 0;
  const double w = double(g.XMax) - g.XMin, h = double(g.YMax) - g.YMin;
  // The comparisons are written in the negative so that NaN fails them too.
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h) || !(g.CellWidth > 0) ||
      !(g.CellHeight > 0) || !std::isfinite(g.CellWidth) || !std::isfinite(g.CellHeight)) {
    g.Status = 1;
    return;
  }
  // The cells may never be so fine that the counts leave their fields.
  const double finest = std::max(w / double(g.CellWidth), h / double(g.CellHeight));
  if (finest > kMaxCellsPerSide) {
    if (g.FitMode != 1) {
      g.Status = 2;
      return;
    }
    // Both sides grow by the same factor, which keeps the cell's proportions: 4.0e8 cells along
    // the longer count give a factor of 4.
    const double f = finest / kMaxCellsPerSide;
    g.CellWidth = float(g.CellWidth * f);
    g.CellHeight = float(g.CellHeight * f);
  }
  Sizes(g, w, h);
  const double available = double(GetFreeMemory()) - 65536.0;
  if (g.FitMode == 1) {
    for (int guard = 0; guard < 64 && Oversized(g, available); ++guard) {
      const double needed = double(g.BlockCount) * double(g.BytesPerBlock);
      // The factor is the worst of three ratios. It applies to both sides, so the bytes fall by
      // about its square: a need twice the limit gives 2 and leaves roughly a quarter.
      double f = std::max({needed / std::max(available, 1.0), needed / double(kRasterMaxBytes),
                           double(g.BlockCount) / double(kRasterMaxBlocks)});
      // A factor of exactly 1 would not change anything.
      if (!(f > 1.0)) f = 1.01;
      g.CellWidth = float(g.CellWidth * f);
      g.CellHeight = float(g.CellHeight * f);
      Sizes(g, w, h);
    }
  }
  // The block table has its fixed size whatever the fit mode.
  if ((g.FitMode == 3 && Oversized(g, available)) || g.BlockCount > kRasterMaxBlocks ||
      double(g.BlockCount) * g.BytesPerBlock > double(kRasterMaxBytes)) {
    g.Status = 2;
    return;
  }
  g.Blocks.reserve(size_t(g.BlockCount));
  // Free memory is asked again before each block, and 64 KB are held back. Stopping early leaves
  // BlocksAllocated below BlockCount, which is the mark the other routines test.
  while (g.BlocksAllocated < g.BlockCount &&
         double(GetFreeMemory()) - 65536.0 > double(g.BytesPerBlock)) {
    g.Blocks.emplace_back(size_t(g.BytesPerBlock), uint8_t(0));
    ++g.BlocksAllocated;
  }
  if (g.BlocksAllocated < g.BlockCount) g.Status = 3;
  g.CellsPerUnitX = 1.0f / g.CellWidth;
  g.CellsPerUnitY = 1.0f / g.CellHeight;
}

// BlockCount keeps its value, so after a successful setup the mismatch with BlocksAllocated shuts
// off further access to the cells.
void FreeRasterGrid(TRasterGridRec& g) {
  g.Blocks.clear();
  g.Blocks.shrink_to_fit();
  g.BlocksAllocated = 0;
}

// Rows count downwards while y counts upwards. With a height of 50 cells and 53 rows, YMin falls
// on row 51 and YMax on row 1, which leaves a spare row at either end.
TRasterCellPoint RasterCellOf(const TRasterGridRec& g, float x, float y) {
  return {RoundCell((double(x) - g.XMin) * g.CellsPerUnitX),
          g.Rows - RoundCell((double(y) - g.YMin) * g.CellsPerUnitY) - 2};
}

bool RasterCellSet(const TRasterGridRec& g, int32_t column, int32_t row) {
  if (!InGrid(g, column, row)) return false;
  const int32_t index = row * g.BytesPerRow + column / 8;
  const uint8_t byte = g.Blocks[size_t(index / g.BytesPerBlock)][size_t(index % g.BytesPerBlock)];
  return (byte & (0x80u >> (column % 8))) != 0;
}

uint8_t RasterRowByte(const TRasterGridRec& g, int32_t row, int32_t b) {
  if (!InGrid(g, b * 8, row)) return 0;
  const int32_t index = row * g.BytesPerRow + b;
  return g.Blocks[size_t(index / g.BytesPerBlock)][size_t(index % g.BytesPerBlock)];
}

// The column is held to the grid but the row is not; SetOne drops cells in rows outside.
void RasterMoveToPixel(TRasterGridRec& g, int32_t column, int32_t row) {
  g.Column = std::clamp(column, 0, std::max(0, g.Columns - 1));
  g.Row = row;
  g.PenUp = 0;
}

// Steps along the longer axis and adds the slope in 16-bit fixed point, starting at one half so
// that the other axis is rounded. For 4 columns and 1 row the increment is 16384: the sum goes
// from 32768 to 49152, then 65536, so the row changes on the second step. The starting cell itself
// is not set.
void RasterLineToPixel(TRasterGridRec& g, int32_t column, int32_t row) {
  column = std::clamp(column, 0, std::max(0, g.Columns - 1));
  const int32_t dx = column - g.Column, dy = row - g.Row;
  if (dx == 0 && dy == 0) return;
  const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const int64_t ax = std::abs(int64_t(dx)), ay = std::abs(int64_t(dy));
  const bool xMajor = ay < ax;
  const int64_t major = xMajor ? ax : ay, minor = xMajor ? ay : ax;
  const int64_t increment = minor * 65536 / major;
  int64_t acc = 32768;
  for (int64_t i = 0; i < major; ++i) {
    if (xMajor) {
      g.Column += sx;
      acc += increment;
      if (acc > 65535) {
        g.Row += sy;
        acc &= 0xFFFF;
      }
    } else {
      acc += increment;
      if (acc > 65535) {
        g.Column += sx;
        acc &= 0xFFFF;
      }
      g.Row += sy;
    }
    SetCurrentCell(g);
  }
}

void RasterPenUp(TRasterGridRec& g, float x, float y) {
  g.PenX = x;
  g.PenY = y;
  g.PenUp = 1;
}

namespace {

// One bit for each side of the window; 0 means inside or on the edge.
uint8_t OutCode(const TRasterGridRec& g, double x, double y) {
  uint8_t code = 0;
  if (x < g.XMin) code |= 1;
  if (x > g.XMax) code |= 2;
  if (y < g.YMin) code |= 4;
  if (y > g.YMax) code |= 8;
  return code;
}

// Moves a point with outcode bits onto the window edge of its first bit.
void ClipPoint(const TRasterGridRec& g, uint8_t code, double& x, double& y, double ox, double oy) {
  if (code & 3) {
    const double edge = (code & 1) ? g.XMin : g.XMax;
    // The other coordinate is computed before x is overwritten, as it needs the old x. The divisor
    // is not zero, because the caller has ruled out that both points lie beyond the same edge.
    // With XMin 0, the line from (-10, 0) to (10, 20) enters at (0, 10).
    y = y + (oy - y) * (edge - x) / (ox - x);
    x = edge;
  } else {
    const double edge = (code & 4) ? g.YMin : g.YMax;
    x = x + (ox - x) * (edge - y) / (oy - y);
    y = edge;
  }
}

}  // namespace

void RasterLineTo(TRasterGridRec& g, float x, float y) {
  double x0 = g.PenX, y0 = g.PenY, x1 = x, y1 = y;
  // The pen keeps the unclipped end point, so the next segment has its true slope even if this one
  // leaves the window.
  g.PenX = x;
  g.PenY = y;
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
    g.PenUp = 1;
    return;
  }
  uint8_t c0 = OutCode(g, x0, y0), c1 = OutCode(g, x1, y1);
  // A line that comes in from outside does not continue from the last cell drawn; raising the pen
  // makes it start at the cell where it enters.
  if (c0 != 0) g.PenUp = 1;
  for (int guard = 0; (c0 | c1) != 0 && guard < 8; ++guard) {
    // Both ends beyond the same side means that nothing of the line is visible.
    if ((c0 & c1) != 0) return;
    if (c0 != 0) {
      ClipPoint(g, c0, x0, y0, x1, y1);
      c0 = OutCode(g, x0, y0);
    } else {
      ClipPoint(g, c1, x1, y1, x0, y0);
      c1 = OutCode(g, x1, y1);
    }
  }
  if ((c0 | c1) != 0) return;
  if (g.PenUp != 0) {
    const TRasterCellPoint s = RasterCellOf(g, float(x0), float(y0));
    g.Column = s.Column;
    g.Row = s.Row;
    g.PenUp = 0;
  }
  const TRasterCellPoint e = RasterCellOf(g, float(x1), float(y1));
  RasterLineToPixel(g, e.Column, e.Row);
}

// The array needs n + 1 points with the first repeated at the end, because the last edge reads
// p[n]. A polygon lying wholly in one row sets nothing, since horizontal edges are skipped.
void RasterFillConvexPolygon(TRasterGridRec& g, int32_t n, const TRasterCellPoint* p) {
  if (n < 2 || g.Rows < 2) return;
  int32_t low = p[0].Row, high = p[0].Row;
  for (int32_t i = 1; i < n; ++i) {
    low = std::min(low, p[i].Row);
    high = std::max(high, p[i].Row);
  }
  // The last grid row is never filled. A polygon entirely above or below the grid is clamped to
  // one row here, but its edges do not cross that scan line.
  low = std::clamp(low, 0, g.Rows - 2);
  high = std::clamp(high, 0, g.Rows - 2);
  for (int32_t r = low; r <= high; ++r) {
    const double scan = r == high ? r - 0.1 : r + 0.1;
    bool haveFirst = false;
    int32_t first = 0;
    for (int32_t i = 1; i <= n; ++i) {
      const TRasterCellPoint a = p[i - 1], b = p[i];
      if (a.Row == b.Row) continue;
      const double t = (scan - a.Row) / double(b.Row - a.Row);
      if (!(t > 0.0 && t < 1.0)) continue;
      const int32_t column = a.Column + int32_t(std::nearbyint(t * double(b.Column - a.Column)));
      if (!haveFirst) {
        first = column;
        haveFirst = true;
        continue;
      }
      haveFirst = false;
      // Both crossings and every cell between, held to the grid.
      const int32_t from = std::max(std::min(first, column), 0);
      const int32_t to = std::min(std::max(first, column), g.Columns - 1);
      for (int32_t c = from; c <= to; ++c) SetOne(g, c, r);
    }
  }
}

// Radius 1 is a square of 3 by 3 cells; above it the circle becomes a polygon of 8, 12 or 24
// corners. With the closing point the largest needs 25 places, the size of the array.
void RasterPenDot(TRasterGridRec& g, int32_t radius) {
  if (radius <= 0) return;
  const int32_t c = g.PenColumn, r = g.PenRow;
  if (radius == 1) {
    const TRasterCellPoint square[5] = {
        {c - 1, r - 1}, {c + 1, r - 1}, {c + 1, r + 1}, {c - 1, r + 1}, {c - 1, r - 1}};
    RasterFillConvexPolygon(g, 4, square);
    return;
  }
  radius = std::min(radius, 1000);
  const int32_t step = radius == 2 ? 45 : radius == 3 ? 30 : 15;
  TRasterCellPoint corners[25];
  int32_t n = 0;
  for (int32_t a = 0; a < 359; a += step) {
    const double rad = a * kPi / 180.0;
    corners[n++] = {c + RoundCell(radius * std::cos(rad)), r + RoundCell(radius * std::sin(rad))};
  }
  corners[n] = corners[0];
  RasterFillConvexPolygon(g, n, corners);
}

namespace {

void ThickSegment(TRasterGridRec& g, int32_t column, int32_t row) {
  const int32_t r0 = g.PreviousRadius, r1 = g.CurrentRadius;
  // With no radius at either end there is no area to fill, so the thin line routine takes over
  // from the thick pen's cell.
  if (r0 == 0 && r1 == 0) {
    RasterMoveToPixel(g, g.PenColumn, g.PenRow);
    RasterLineToPixel(g, column, row);
    g.PenColumn = column;
    g.PenRow = row;
    return;
  }
  const double dx = double(column) - g.PenColumn, dy = double(row) - g.PenRow;
  const double length = std::hypot(dx, dy);
  if (!(length > 0)) return;
  const double ux = dx / length, uy = dy / length;
  // The offsets stand at right angles to the direction. For a move of (3, 4) and radius 10 the
  // unit vector is (0.6, 0.8) and the offset (-8, 6). Different radii at the two ends give a
  // tapered quadrilateral.
  const int32_t ax = -RoundCell(r0 * uy), ay = RoundCell(r0 * ux);
  const int32_t bx = -RoundCell(r1 * uy), by = RoundCell(r1 * ux);
  const TRasterCellPoint quad[5] = {{g.PenColumn + ax, g.PenRow + ay},
                                    {column + bx, row + by},
                                    {column - bx, row - by},
                                    {g.PenColumn - ax, g.PenRow - ay},
                                    {g.PenColumn + ax, g.PenRow + ay}};
  RasterFillConvexPolygon(g, 4, quad);
  g.PenColumn = column;
  g.PenRow = row;
  // The dot rounds the end and covers the gap on the outside of a bend when the next segment
  // leaves in another direction.
  RasterPenDot(g, r1);
}

// Only the horizontal scale is used, so the pen has the same number of cells in both directions:
// 0.5 at 10 cells per unit gives 5.
int32_t RadiusCells(const TRasterGridRec& g, float radius) {
  return std::clamp(RoundCell(double(radius) * g.CellsPerUnitX), 0, 1000);
}

}  // namespace

// Nothing is drawn yet; the starting dot comes with the first line, so a move without a line
// leaves no mark.
void RasterThickMoveTo(TRasterGridRec& g, float x, float y, float penRadius) {
  g.PenX = x;
  g.PenY = y;
  g.PenRadius = penRadius;
  g.PenUp = 1;
}

void RasterThickLineTo(TRasterGridRec& g, float x, float y, float penRadius) {
  if (g.PenUp != 0) {
    const TRasterCellPoint s = RasterCellOf(g, g.PenX, g.PenY);
    g.PenColumn = s.Column;
    g.PenRow = s.Row;
    g.CurrentRadius = RadiusCells(g, g.PenRadius);
    RasterPenDot(g, g.CurrentRadius);
    g.PenUp = 0;
  }
  // The old radius must be saved before the new one is computed, as ThickSegment tapers from one
  // to the other.
  g.PreviousRadius = g.CurrentRadius;
  g.PenX = x;
  g.PenY = y;
  g.PenRadius = penRadius;
  g.CurrentRadius = RadiusCells(g, penRadius);
  const TRasterCellPoint e = RasterCellOf(g, x, y);
  ThickSegment(g, e.Column, e.Row);
}

// The last row is included but the last column is not, and the row limits stand between the column
// limits in the parameter list. Limits are cut to the grid, and an empty column range does
// nothing.
void RasterClearRect(TRasterGridRec& g, int32_t firstColumn, int32_t firstRow, int32_t lastRow,
                     int32_t lastColumn) {
  static constexpr uint8_t kLeading[8] = {0, 128, 192, 224, 240, 248, 252, 254};
  if (g.BlocksAllocated != g.BlockCount || g.Rows == 0) return;
  firstColumn = std::max(firstColumn, 0);
  lastColumn = std::min(lastColumn, g.Columns);
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, g.Rows - 1);
  if (firstColumn >= lastColumn) return;
  const int32_t b0 = firstColumn / 8, b1 = lastColumn / 8;
  // The two masks hold the bits to keep at the ends. Columns 3 to 6 lie in one byte: 224 keeps the
  // three cells before and 3 the two from column 6 on, so 227 clears columns 3, 4 and 5.
  const uint8_t keepBefore = kLeading[firstColumn % 8];
  const uint8_t keepFrom = uint8_t(~kLeading[lastColumn % 8]);
  for (int32_t r = firstRow; r <= lastRow; ++r) {
    if (b0 == b1) {
      *CellByte(g, b0 * 8, r) &= uint8_t(keepBefore | keepFrom);
      continue;
    }
    *CellByte(g, b0 * 8, r) &= keepBefore;
    for (int32_t b = b0 + 1; b < b1; ++b) *CellByte(g, b * 8, r) = 0;
    // lastColumn may be the end of the row: then there is no last byte.
    if (b1 < g.BytesPerRow) *CellByte(g, b1 * 8, r) &= keepFrom;
  }
}

// Ops 10 and 12 draw a line, 11 moves the pen, and other ops are passed over. A file that does not
// begin with op 11 continues from the pen position left by the previous call.
void RasterizeElementFile(TRasterGridRec& g, const std::string& name, bool progress,
                          float penRadius) {
  if (g.BlocksAllocated != g.BlockCount || g.BlockCount == 0) return;
  // A pen too thin for one cell is drawn as a thin line with fat cells, two by two, so that it
  // does not vanish. The flag is reset at the end and does not affect later calls.
  if (penRadius > 0 && RadiusCells(g, penRadius) == 0) {
    g.FatCells = 1;
    penRadius = 0;
  }
  // An element buffer already in use is shared and its contents are overwritten; it is released
  // here just when this call made it.
  const bool ownsBuffer = ElementBuffer == nullptr;
  if (ownsBuffer) AllocRecordBuffer(1, 1);
  int16_t h = 0;
  OpenElementFile(name, 1, h, 0);
  if (h != 0) {
    if (progress) OpenProgressBar(int32_t(std::min<int64_t>(ElementFileSize64(h), INT32_MAX)));
    int32_t done = 0;
    uint16_t n = 0;
    do {
      ReadElementRecords(h, kElementBlock, n);
      for (uint16_t i = 0; i < n; ++i) {
        const TElementRec& e = ElementBuffer[i];
        if (progress) AdvanceProgressBar(++done);
        if (!std::isfinite(e.X) || !std::isfinite(e.Y)) continue;
        if (e.Op == 10 || e.Op == 12) {
          if (penRadius > 0)
            RasterThickLineTo(g, e.X, e.Y, penRadius);
          else
            RasterLineTo(g, e.X, e.Y);
        } else if (e.Op == 11) {
          if (penRadius > 0)
            RasterThickMoveTo(g, e.X, e.Y, penRadius);
          else
            RasterPenUp(g, e.X, e.Y);
        }
      }
    } while (n == kElementBlock);
    CloseFile(h);
    if (progress) ClearProgressBar();
  }
  if (ownsBuffer) AllocRecordBuffer(1, 0);
  g.FatCells = 0;
}

}  // namespace zarn
