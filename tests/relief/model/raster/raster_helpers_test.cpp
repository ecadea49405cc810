// Raster helpers for either cell kind: conversions, empty cells, the cell
// writers and loading and saving by kind.
#include "relief/model/raster/raster_helpers.h"

#include <limits>

#include "relief/model/files/relief_files.h"
#include "relief/model/relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using RasterHelpersTest = testing::ReliefFixture;
constexpr int16_t E = kEmptyReliefCell;

// A 16-bit raster of one row of the given cells.
TReliefRaster OneRow(const std::vector<int16_t>& cells, float step, float zOffset) {
  // A cell stands for the height count x step + zOffset, which the expected values below are
  // worked out from.
  TReliefRaster r;
  r.Header.Rows = 1;
  r.Header.Columns = uint16_t(cells.size());
  r.Header.HeightStep = step;
  r.Header.ZOffset = zOffset;
  EXPECT_TRUE(AllocReliefRaster(r));
  std::copy(cells.begin(), cells.end(), r.Rows[0].get());
  return r;
}

TEST_F(RasterHelpersTest, LoadFloatAsCountsSpansTheFileRange) {
  WriteFloatRelief("f.zrs", HeaderFloat(1, 4, 1, 3), {1.0f, 2.0f, 3.0f, kEmptyFloatCell});
  EXPECT_TRUE(IsFloatReliefFile("f.zrs"));
  TReliefRaster r;
  LoadFloatAsCounts("f.zrs", r);
  ASSERT_EQ(r.Rows.size(), 1u);
  // The range 1 to 3 is spread over 32766 counts around its middle, which becomes the offset:
  // height 1 is (1 - 2) / (2 / 32766) = -16383 and height 3 is 16383. The empty cell takes no part
  // and keeps its marker.
  EXPECT_FLOAT_EQ(+r.Header.HeightStep, 2.0f / 32766.0f);
  EXPECT_FLOAT_EQ(+r.Header.ZOffset, 2.0f);
  EXPECT_EQ(+r.Header.Format, 1);
  EXPECT_EQ(+r.Header.Flag, 1);
  EXPECT_EQ(r.Rows[0][0], -16383);
  EXPECT_EQ(r.Rows[0][1], 0);
  EXPECT_EQ(r.Rows[0][2], 16383);
  EXPECT_EQ(r.Rows[0][3], E);
  SaveReliefRaster(r, "c.zrl", false);
  // In memory the raster still carries format 1 and flag 1; the writer puts the 16-bit values into
  // the file's header.
  const TReliefHeader saved = HeaderOf("c.zrl");
  EXPECT_EQ(+saved.Format, 2);
  EXPECT_EQ(+saved.Flag, 0);
  EXPECT_FALSE(IsFloatReliefFile("c.zrl"));
  SaveRasterFile(r, "o.tmr", false);  // the object-copy writer does the same
  EXPECT_EQ(+HeaderOf("o.tmr").Format, 2);
  EXPECT_EQ(+HeaderOf("o.tmr").Flag, 0);
  // The 128 bytes of the header and four cells of 2 bytes.
  EXPECT_EQ(ReadFile("c.zrl").size(), 128u + 8u);

  // And back into a float file: the same heights, the empty cell stays.
  SaveCountsAsFloat(r, "back.zrs", false);
  TReliefRaster back;
  LoadReliefRasterAuto("back.zrs", back);
  ASSERT_EQ(back.FloatRows.size(), 1u);
  // The tolerance is finer than one count (about 0.00006), which holds because both ends of the
  // range fall on whole counts.
  EXPECT_NEAR(back.FloatRows[0][0], 1.0f, 1e-5);
  EXPECT_NEAR(back.FloatRows[0][2], 3.0f, 1e-5);
  EXPECT_EQ(back.FloatRows[0][3], kEmptyFloatCell);
}

TEST_F(RasterHelpersTest, CountConversionsClampAndKeepTheEmptyMarker) {
  TReliefRaster r = OneRow({E, 5, E}, 0.0005f, 0);
  FillEmptyCells(r, 25.0);  // count 50000
  EXPECT_EQ(r.Rows[0][0], 32767);
  EXPECT_EQ(r.Rows[0][1], 5);
  // The two ends differ: a fill height too high is clamped to 32767, one too low (here count
  // -40000) leaves the cell empty.
  TReliefRaster low = OneRow({E}, 0.001f, 0);
  FillEmptyCells(low, -40.0);  // count below -32767: nothing
  EXPECT_EQ(+low.Rows[0][0], E);

  TReliefRaster s = OneRow({0, 0}, 0.001f, 0);
  SetRasterHeight(s, 0, 0, 40.0);
  EXPECT_EQ(+s.Rows[0][0], 32767);
  SetRasterHeight(s, 1, 0, -40.0);
  EXPECT_EQ(+s.Rows[0][1], -32766);  // never the empty marker
  // Reading back gives the clamped height, about 32.767, not the 40 that was set. The step is
  // widened from float so that both sides use the same value.
  EXPECT_DOUBLE_EQ(GetRasterHeight(s, 0, 0), 32767 * double(0.001f));

  TReliefRaster row = OneRow({E, 10, E, -4}, 0.5f, 1.0f);
  std::vector<float> mm(4);
  ReadRasterRow(row, 0, mm.data());
  EXPECT_EQ(mm[0], kEmptyFloatCell);
  EXPECT_EQ(mm[1], 6.0f);
  EXPECT_EQ(mm[2], kEmptyFloatCell);
  EXPECT_EQ(mm[3], -1.0f);
  // The cells are zeroed first, so that the comparison shows the empty markers being written too
  // and not just left standing.
  std::fill(row.Rows[0].get(), row.Rows[0].get() + 4, int16_t(0));
  WriteRasterRow(row, 0, mm.data());
  EXPECT_EQ(std::vector<int16_t>(+row.Rows[0].get(), +row.Rows[0].get() + 4),
            (std::vector<int16_t>{E, 10, E, -4}));
  // Not a number becomes 0, rounding goes to the even neighbour.
  const float odd[] = {std::numeric_limits<float>::quiet_NaN(), 1.25f, 1.75f, 1e9f};
  // With offset 1 and step 0.5, 1.25 is count 0.5 and goes to 0, 1.75 is count 1.5 and goes to 2,
  // and 1e9 is clamped.
  WriteRasterRow(row, 0, odd);
  EXPECT_EQ(std::vector<int16_t>(+row.Rows[0].get(), +row.Rows[0].get() + 4),
            (std::vector<int16_t>{0, 0, 2, 32767}));
}

TEST_F(RasterHelpersTest, RangeRecomputedFromEveryCell) {
  TReliefRaster r = OneRow({E, 10, 300}, 0.5f, 2.0f);
  RecomputeRasterRange(r);
  // The empty cell counts as well: the minimum is -32767, although the lowest filled cell is 10.
  EXPECT_EQ(+r.Header.MinHeight, -32767);
  EXPECT_EQ(+r.Header.MaxHeight, 300);
  // MaxZ is 300 x 0.5 without the offset; RasterMaxHeight adds the offset of 2.
  EXPECT_FLOAT_EQ(+r.Header.MaxZ, 150.0f);
  EXPECT_DOUBLE_EQ(RasterMaxHeight(r), 152.0);
  // The height is turned back into a count: (7 - 2) / 0.5 = 10.
  SetRasterMinHeight(r, 7.0);
  EXPECT_EQ(+r.Header.MinHeight, 10);
}

TEST_F(RasterHelpersTest, CellWritersFollowTheFloatReliefMode) {
  TReliefRaster r = OneRow({E, 100, E}, 0.5f, 0);
  // Row 9 does not exist; the index is held to the last row, here row 0. The cell writers take no
  // raster but write to the row selected here, so a selection must come first.
  SelectActiveRasterRowIndex(r, 9);
  ASSERT_EQ(CurrentRasterRow, r.Rows[0].get());
  KeepHigherCell(10.0, 0, 0.5f);   // 20 over empty
  KeepHigherCell(10.0, 1, 0.5f);   // 20 under 100: stays
  KeepLowerCell(1.0, 2, 0.5f);     // an empty cell takes any height
  KeepLowerCell(60.0, 1, 0.5f);    // 120 above 100: stays
  EXPECT_EQ(std::vector<int16_t>(r.Rows[0].get(), r.Rows[0].get() + 3),
            (std::vector<int16_t>{20, 100, 2}));
  // The range is set by hand, as this writer only has to widen it: 75 / 0.5 = 150 lies above both
  // the cell and the old maximum.
  r.Header.MaxHeight = 100;
  r.Header.MinHeight = 0;
  KeepHigherCellWithRange(75.0, 1, r);
  EXPECT_EQ(r.Rows[0][1], 150);
  EXPECT_EQ(+r.Header.MaxHeight, 150);

  // From here on the writers go to CurrentFloatRow, so a float row has to be selected before the
  // next write.
  FloatReliefMode = true;
  TReliefRaster f;
  f.Header.Rows = 2;
  f.Header.Columns = 2;
  f.Header.Flag = kFloatReliefFlag;
  f.Header.CellY = 1;
  ASSERT_TRUE(AllocReliefRaster(f));
  ClearReliefRaster(f, kEmptyFloatCell);
  // At a cell height of 1 the position 0.8 belongs to row 1, not to row 0.
  SelectActiveRasterRow(f, 0.8f);
  ASSERT_EQ(CurrentFloatRow, f.FloatRows[1].get());
  // Float cells take the height itself: 3.5 is stored, not 3.5 / 0.5 = 7.
  KeepHigherCell(3.5, 0, 0.5f);
  KeepLowerCell(-2.0, 1, 0.5f);
  EXPECT_EQ(f.FloatRows[1][0], 3.5f);
  EXPECT_EQ(f.FloatRows[1][1], -2.0f);
  FillEmptyCells(f, 9.0);
  EXPECT_EQ(f.FloatRows[0][0], 9.0f);
}

TEST_F(RasterHelpersTest, LoadersBySizeAndKind) {
  TReliefRaster r;
  LoadReliefRaster("missing.zrl", r);
  // A failed load shows in the state word and leaves the raster without rows. The word is cleared
  // before the loads that are meant to succeed.
  EXPECT_EQ(GetReliefState(), 1102);
  EXPECT_FALSE(r.HasRows());
  ClearReliefState();
  WriteRelief("two.zrl", Header16(2, 2, 0, 9, 1), {{1, 2}, {3, 4}});
  LoadReliefRasterAuto("two.zrl", r);
  ASSERT_EQ(r.Rows.size(), 2u);
  EXPECT_EQ(r.Rows[1][0], 3);
  // With true the rows are written in reverse order, the last one first.
  SaveReliefRasterAuto(r, "rev.zrl", true);
  EXPECT_EQ(RowsOf("rev.zrl", 2), (std::vector<std::vector<int16_t>>{{3, 4}, {1, 2}}));
  FreeReliefRaster(r);
  EXPECT_FALSE(r.HasRows());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
