// Gap filling and smoothing of rasters.
#include "relief/model/raster/raster_gaps.h"

#include "foundation/checked_files.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using RasterGapsTest = testing::ReliefFixture;
using Grid = std::vector<std::vector<int16_t>>;
constexpr int16_t E = kEmptyReliefCell;

// A 16-bit raster whose row r (from the bottom) is grid[r].
TReliefRaster Raster(const Grid& grid) {
  TReliefRaster r;
  r.Header.Rows = uint16_t(grid.size());
  // The first row sets the width, so the grid needs at least one row and no row may be longer than
  // the first: the copy below runs to the end of each grid row.
  r.Header.Columns = uint16_t(grid[0].size());
  r.Header.HeightStep = 1;
  EXPECT_TRUE(AllocReliefRaster(r));
  for (size_t i = 0; i < grid.size(); ++i) std::copy(grid[i].begin(), grid[i].end(), r.Rows[i].get());
  return r;
}

Grid Cells(const TReliefRaster& r) {
  Grid g;
  for (const auto& row : r.Rows) g.emplace_back(row.get(), row.get() + r.CellColumns);
  return g;
}

// A hole of n cells between two filled ones closes when n + 1 <= g: the three cells from 7 to -5
// need g = 4 and then fall by 3 a cell, to 4, 1 and -2. Empty cells at either end have a filled
// neighbour on one side only and stay.
TEST_F(RasterGapsTest, RowGapsCloseHolesUpToGMinusOneCells) {
  const struct {
    std::vector<int16_t> row;
    int32_t g;
    std::vector<int16_t> result;
  } cases[] = {
      {{7, E, E, E, -5, E}, 4, {7, 4, 1, -2, -5, E}},
      {{7, E, E, E, -5, E}, 3, {7, E, E, E, -5, E}},
      {{0, E, 3}, 2, {0, 2, 3}},  // 1.5 to even
      {{1, E, 4}, 2, {1, 2, 4}},  // 2.5 to even
      {{E, 10, E, E, 40, E}, 3, {E, 10, 20, 30, 40, E}},
      {{E, 10, E, E, 40, E}, 2, {E, 10, E, E, 40, E}},
  };
  for (const auto& c : cases) {
    TReliefRaster r = Raster({c.row});
    FillRowGaps(r, c.g);
    EXPECT_EQ(Cells(r)[0], c.result) << c.g;
    // Columns are filled the same way, read from row 0 upwards.
    Grid column;
    for (int16_t v : c.row) column.push_back({v});
    TReliefRaster t = Raster(column);
    FillColumnGaps(t, c.g);
    for (size_t i = 0; i < c.result.size(); ++i) EXPECT_EQ(+t.Rows[i][0], c.result[i]);
  }
  // Nothing while a failure is pending.
  TReliefRaster r = Raster({{0, E, 3}});
  PendingErrorCode = 1;
  FillRowGaps(r, 2);
  FillColumnGaps(r, 2);
  EXPECT_EQ(Cells(r)[0], (std::vector<int16_t>{0, E, 3}));
}

TEST_F(RasterGapsTest, FloatGapsHoldExactLinearValues) {
  TReliefRaster r;
  r.Header.Rows = 1;
  r.Header.Columns = 5;
  r.Header.Flag = kFloatReliefFlag;
  ASSERT_TRUE(AllocReliefRaster(r));
  const float row[] = {0.0f, kEmptyFloatCell, kEmptyFloatCell, 1.0f, kEmptyFloatCell};
  std::copy(row, row + 5, r.FloatRows[0].get());
  ReliefState = 1;
  FillRowGapsAuto(r, 3);  // gated by the relief state word
  EXPECT_EQ(r.FloatRows[0][1], kEmptyFloatCell);
  ReliefState = 0;
  // The filled cells 0 and 3 are 3 apart, just within g = 3. Float cells hold the thirds without
  // rounding to counts.
  FillRowGapsAuto(r, 3);
  const float q = 1.0f / 3.0f;
  EXPECT_EQ(r.FloatRows[0][1], q);
  EXPECT_EQ(r.FloatRows[0][2], 2.0f * q);
  EXPECT_EQ(r.FloatRows[0][4], kEmptyFloatCell);
}

TEST_F(RasterGapsTest, SingleGapsBetweenRows) {
  // Row 1 gets the mean of its two neighbour rows: -7 and -4 give -5.5, stored as -6; 10 and 13
  // give 11.5, stored as 12. Column 3 has one filled neighbour and stays empty, as do the outer
  // columns with 0 on both sides.
  TReliefRaster r = Raster({{0, -7, 10, 2, 0},
                            {E, E, E, E, E},
                            {0, -4, 13, E, 0}});
  FillSingleGapsBetweenRows(r);
  EXPECT_EQ(Cells(r)[1], (std::vector<int16_t>{E, -6, 12, E, E}));
  // Here the empty row is the last one, with a neighbour row on one side only.
  TReliefRaster two = Raster({{1, 1, 1}, {E, E, E}});
  FillSingleGapsBetweenRows(two);
  EXPECT_EQ(Cells(two)[1], (std::vector<int16_t>{E, E, E}));
}

TEST_F(RasterGapsTest, SmoothingSpreadsAPeak) {
  Grid grid(9, std::vector<int16_t>(9, 0));
  grid[4][4] = 100;
  TReliefRaster r = Raster(grid);
  SmoothRaster(r, 1);
  Grid expected(9, std::vector<int16_t>(9, 0));
  // Rows and columns are not interchangeable in the result: the peak leaves 12 to its left and
  // right but 25 in the rows next to it.
  expected[4][3] = expected[4][4] = expected[4][5] = 12;
  expected[3] = expected[5] = {0, 0, 0, 3, 25, 3, 0, 0, 0};
  EXPECT_EQ(Cells(r), expected);
}

TEST_F(RasterGapsTest, SmoothingKeepsPlanesAndShortRasters) {
  for (int32_t strength = 0; strength <= 5; ++strength) {
    Grid plane(12, std::vector<int16_t>(14));
    // On a plane the mean of two opposite neighbours is the cell itself, so averaging over such
    // pairs changes nothing.
    for (int row = 0; row < 12; ++row)
      for (int col = 0; col < 14; ++col) plane[size_t(row)][size_t(col)] = int16_t(3 * col - 5 * row);
    TReliefRaster r = Raster(plane);
    SmoothRaster(r, strength);
    EXPECT_EQ(Cells(r), plane) << strength;
  }
  // Seven rows are too few: the peak stays at 100 even with strength 4.
  Grid seven(7, std::vector<int16_t>(5, 0));
  seven[3][2] = 100;
  TReliefRaster r = Raster(seven);
  SmoothRaster(r, 4);
  EXPECT_EQ(Cells(r), seven);
}

TEST_F(RasterGapsTest, SmoothingSkipsStepsThatReadEmptyCells) {
  Grid grid(9, std::vector<int16_t>(9, 0));
  grid[4][4] = 100;
  // One empty cell in each direction is enough to break the pair: this one the vertical, the next
  // the horizontal. The four corners still hold 0.
  grid[5][4] = E;
  grid[4][3] = E;
  TReliefRaster r = Raster(grid);
  SmoothRaster(r, 1);
  const Grid after = Cells(r);
  // Row 4, column 4: the diagonal step (no empty corner) halves it to 50;
  // the horizontal and vertical pairs read an empty cell and are skipped.
  EXPECT_EQ(after[4][4], 50);
  EXPECT_EQ(after[5][4], E);  // an empty centre stays
  EXPECT_EQ(after[4][3], E);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
