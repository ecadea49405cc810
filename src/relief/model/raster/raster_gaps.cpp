/*
 * Repairs and smooths raster cells in place. The row and column gap passes rest on FillLine, which
 * walks one line of cells and interpolates across short holes; rows are handed to it directly,
 * columns by way of a copy in FillColumns. The Auto forms pick the cell kind from the raster's
 * flag and look at ReliefState, while the separate 16-bit passes look at PendingErrorCode.
 * Smoothing reads from a moving window of seven unchanged row copies, so a smoothed row does not
 * influence its neighbours.
 */
#include "relief/model/raster/raster_gaps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/silent_files.h"
#include "relief/model/raster/raster_helpers.h"
#include "ui/progress_bar.h"

namespace zarn {

namespace {

bool IsEmptyCell(int16_t v) { return v == kEmptyReliefCell; }
bool IsEmptyCell(float v) { return v <= kEmptyFloatCell; }

// Walks one line of cells (cell i at line[i * stride]) and closes every
// hole whose closing set cells are at most g apart: counts are rounded,
// floats keep the exact linear values.
template <typename Cell>
void FillLine(Cell* line, int32_t count, ptrdiff_t stride, int32_t g) {
  // Empty cells before the first set cell and after the last one have no second end to interpolate
  // from and stay empty.
  bool seenSet = false, inHole = false;
  int32_t i0 = 0;
  Cell b = 0;
  for (int32_t i = 0; i < count; ++i) {
    const Cell v = line[i * stride];
    if (!seenSet) {
      seenSet = !IsEmptyCell(v);
      continue;
    }
    if (!inHole) {
      if (IsEmptyCell(v)) {
        inHole = true;
        i0 = i - 1;
        b = line[i0 * stride];
      }
      continue;
    }
    if (IsEmptyCell(v)) continue;
    inHole = false;
    // i0 is the last set cell before the hole and b its value. With cells 10, empty, empty, 16 and
    // g 3, i - i0 is 3, q is 2 and the hole becomes 12, 14; with g 2 it stays open and the walk
    // goes on from the 16.
    if (i - i0 > g) continue;
    const float q = float(double(v) - double(b)) / float(i - i0);
    for (int32_t k = 1; k < i - i0; ++k) {
      if constexpr (std::is_same_v<Cell, float>)
        line[(i0 + k) * stride] = b + float(k) * q;
      else
        line[(i0 + k) * stride] = HeightToCount(double(k) * q + b);
    }
  }
}

// Columns walk a copy, since rows are separate allocations.
template <typename Cell, typename Fill>
void FillColumns(std::vector<TRasterRow<Cell>>& rows, int32_t columns, int32_t g,
                 Fill fill) {
  std::vector<Cell> column(rows.size());
  for (int32_t c = 0; c < columns; ++c) {
    for (size_t r = 0; r < rows.size(); ++r) column[r] = rows[r][size_t(c)];
    fill(column.data(), int32_t(rows.size()), 1, g);
    for (size_t r = 0; r < rows.size(); ++r) rows[r][size_t(c)] = column[r];
  }
}

bool IsSet(int32_t v) { return v >= kLowestSetCell; }

// Smooths row t in place from the window copies w[0..6] (w[3] the row
// itself, w[3 - d] the row d below, w[3 + d] the row d above).
void SmoothRow(int16_t* x, const std::vector<std::vector<int16_t>>& w, int32_t columns,
               int32_t s) {
  // x keeps the result of the passes so far, while the neighbours and the tests for set cells use
  // the copies. With a centre of 100 and neighbours of 120, diagonal(1) gives 110 and
  // horizontal(1) then 115, so later passes weigh more.
  const int16_t* centre = w[3].data();
  auto diagonal = [&](int32_t d) {
    const int16_t* below = w[size_t(3 - d)].data();
    const int16_t* above = w[size_t(3 + d)].data();
    for (int32_t i = d; i <= columns - 1 - d; ++i) {
      if (!IsSet(centre[i]) || !IsSet(below[i - d]) || !IsSet(below[i + d]) ||
          !IsSet(above[i - d]) || !IsSet(above[i + d]))
        continue;
      const float m1 = float(below[i - d] + below[i + d]) / 2.0f;
      const float m2 = float(above[i - d] + above[i + d]) / 2.0f;
      const float m = (m1 + m2) / 2.0f;
      x[i] = HeightToCount((double(x[i]) + m) / 2.0);
    }
  };
  auto pair = [&](const int16_t* u, const int16_t* v, int32_t du, int32_t from) {
    for (int32_t i = from; i <= columns - 1 - from; ++i) {
      if (!IsSet(centre[i]) || !IsSet(u[i - du]) || !IsSet(v[i + du])) continue;
      const int32_t mean = HeightToCount((double(u[i - du]) + v[i + du]) / 2.0);
      // Integer division drops the half towards zero: 110 and 121 give 115, -110 and -121 give
      // -115.
      x[i] = int16_t((int32_t(x[i]) + mean) / 2);
    }
  };
  auto horizontal = [&](int32_t d) { pair(centre, centre, d, d); };
  // With du 0 both neighbours lie in the cell's own column; from 1 leaves the two edge columns
  // alone.
  auto vertical = [&](int32_t d) { pair(w[size_t(3 - d)].data(), w[size_t(3 + d)].data(), 0, 1); };
  diagonal(1);
  if (s > 1) diagonal(2);
  if (s > 2) diagonal(3);
  horizontal(1);
  vertical(1);
  if (s > 1) {
    horizontal(2);
    vertical(2);
  }
  if (s > 2) {
    horizontal(3);
    vertical(3);
  }
  // The window reaches three rows up and down, so distance 4 exists along the row alone.
  if (s > 3) horizontal(4);
}

}  // namespace

void FillRowGaps(TReliefRaster& raster, int32_t g) {
  if (PendingErrorCode > 0) return;
  for (auto& row : raster.Rows) FillLine<int16_t>(row.get(), raster.CellColumns, 1, g);
}

void FillColumnGaps(TReliefRaster& raster, int32_t g) {
  if (PendingErrorCode > 0) return;
  FillColumns(raster.Rows, raster.CellColumns, g, FillLine<int16_t>);
}

void FillFloatRowGaps(TReliefRaster& raster, int32_t g) {
  for (auto& row : raster.FloatRows) FillLine<float>(row.get(), raster.CellColumns, 1, g);
}

void FillFloatColumnGaps(TReliefRaster& raster, int32_t g) {
  FillColumns(raster.FloatRows, raster.CellColumns, g, FillLine<float>);
}

// The 16-bit rows are walked here rather than through FillRowGaps, which would also stop on
// PendingErrorCode.
void FillRowGapsAuto(TReliefRaster& raster, int32_t g) {
  if (ReliefState > 0) return;
  if (IsFloatRaster(raster))
    FillFloatRowGaps(raster, g);
  else
    for (auto& row : raster.Rows) FillLine<int16_t>(row.get(), raster.CellColumns, 1, g);
}

void FillColumnGapsAuto(TReliefRaster& raster, int32_t g) {
  if (ReliefState > 0) return;
  if (IsFloatRaster(raster))
    FillFloatColumnGaps(raster, g);
  else
    FillColumns(raster.Rows, raster.CellColumns, g, FillLine<int16_t>);
}

void FillSingleGapsBetweenRows(TReliefRaster& raster) {
  if (PendingErrorCode > 0) return;
  const int32_t rows = int32_t(raster.Rows.size());
  if (rows < 3) return;
  // Working in place does not let a fill spread upwards: of two empty cells one above the other,
  // each sees the other and both stay empty.
  for (int32_t r = 1; r <= rows - 2; ++r) {
    const int16_t* below = raster.Rows[size_t(r - 1)].get();
    const int16_t* above = raster.Rows[size_t(r + 1)].get();
    int16_t* row = raster.Rows[size_t(r)].get();
    for (int32_t c = 1; c <= raster.CellColumns - 2; ++c)
      if (row[c] == kEmptyReliefCell && IsSet(below[c]) && IsSet(above[c]))
        row[c] = HeightToCount((double(below[c]) + above[c]) / 2.0);
  }
}

void SmoothRaster(TReliefRaster& raster, int32_t strength) {
  if (PendingErrorCode > 0) return;
  const int32_t rows = int32_t(raster.Rows.size());
  const int32_t columns = raster.CellColumns;
  if (rows < 8) return;
  const int32_t s = std::clamp(strength, 1, 4);
  OpenProgressBar(rows);
  std::vector<std::vector<int16_t>> window(7, std::vector<int16_t>(size_t(columns)));
  for (int32_t j = 0; j < 7; ++j)
    std::copy_n(raster.Rows[size_t(j)].get(), columns, window[size_t(j)].begin());
  SmoothRow(raster.Rows[3].get(), window, columns, s);
  for (int32_t i = 7; i < rows; ++i) {
    // Row i is copied while still unchanged, as smoothing trails three rows behind: at i 7 the
    // window holds rows 1 to 7 and row 4 is smoothed.
    std::rotate(window.begin(), window.begin() + 1, window.end());
    std::copy_n(raster.Rows[size_t(i)].get(), columns, window[6].begin());
    SmoothRow(raster.Rows[size_t(i - 3)].get(), window, columns, s);
    AdvanceProgressBarTimed(i);
  }
}

}  // namespace zarn
