// Widening reliefs by a border, the floor of the current relief and the
// rebase of a relief file's heights.
#include "relief/texture/relief_border_floor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/silent_files.h"
#include "relief/model/files/relief_header.h"
#include "support/paced_input.h"
#include "../model/kept_relief_cases.h"
#include "../model/relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ReliefBorderFloorTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
  }
  // rows x columns cells of 1 mm whose counts are r x 100 + c.
  void WriteNumbered(const std::string& name, uint16_t rows, uint16_t columns, float cell) {
    TReliefHeader h{};
    FillReliefHeader(h, rows, columns, 0, int16_t((rows - 1) * 100 + columns - 1), cell, cell,
                     0.01f, 3.0f, 4.0f, 0.5f, "N");
    std::vector<std::vector<int16_t>> cells(rows, std::vector<int16_t>(columns));
    for (uint16_t r = 0; r < rows; ++r)
      for (uint16_t c = 0; c < columns; ++c) cells[r][c] = int16_t(r * 100 + c);
    WriteRelief(name, h, cells);
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  std::vector<float> FloatCells(const std::string& name) const {
    const std::string bytes = ReadFile(name);
    std::vector<float> cells((bytes.size() - 128) / 4);
    std::memcpy(cells.data(), bytes.data() + 128, cells.size() * 4);
    return cells;
  }
};

TEST_F(ReliefBorderFloorTest, EdgeBorderRepeatsTheEdgeCellsAndMovesTheOrigin) {
  WriteNumbered("SRC.ZRL", 20, 40, 0.25f);
  ExtendReliefBorder("SRC.ZRL", "DST.ZRL", 'J', 0, 1.0f);
  EXPECT_EQ(ReliefState, 0);
  const TReliefHeader src = HeaderOf("SRC.ZRL"), t = HeaderOf("DST.ZRL");
  EXPECT_EQ(t.Columns, 48);
  EXPECT_EQ(t.Rows, 28);
  EXPECT_FLOAT_EQ(t.OriginX, 2.0f);
  EXPECT_FLOAT_EQ(t.OriginY, 3.0f);
  EXPECT_EQ(t.MinHeight, src.MinHeight);
  EXPECT_EQ(t.MaxHeight, src.MaxHeight);
  EXPECT_FLOAT_EQ(t.HeightStep, src.HeightStep);
  EXPECT_FLOAT_EQ(t.ZOffset, src.ZOffset);
  const auto rows = RowsOf("DST.ZRL", 48);
  ASSERT_EQ(rows.size(), 28u);
  // Target row k shows source row k - 4, the top border the first source
  // row and the bottom border the last.
  for (int k = 0; k < 28; ++k) {
    const int s = std::clamp(k - 4, 0, 19);
    for (int c = 0; c < 48; ++c) {
      const int sc = std::clamp(c - 4, 0, 39);
      ASSERT_EQ(rows[size_t(k)][size_t(c)], s * 100 + sc) << "row " << k << " column " << c;
    }
  }
}

TEST_F(ReliefBorderFloorTest, FixedBorderTakesTheHeightHeldToTheRange) {
  // 2 x 3 cells of 1 mm, counts 0..102, step 0.01: 5 mm is above the max.
  WriteNumbered("SRC.ZRL", 2, 3, 1.0f);
  // A width of 0 still adds one cell on every side.
  ExtendReliefBorder("SRC.ZRL", "DST.ZRL", 'N', 5.0f, 0);
  EXPECT_EQ(ReliefState, 0);
  const std::vector<std::vector<int16_t>> expected = {{102, 102, 102, 102, 102},
                                                      {102, 0, 1, 2, 102},
                                                      {102, 100, 101, 102, 102},
                                                      {102, 102, 102, 102, 102}};
  EXPECT_EQ(RowsOf("DST.ZRL", 5), expected);
  EXPECT_FLOAT_EQ(HeaderOf("DST.ZRL").OriginX, 2.0f);
}

TEST_F(ReliefBorderFloorTest, TooManyColumnsGiveStateFourAndNoTarget) {
  // Cells of 0.5 mm and a 1 mm border: 2 columns on each side.
  WriteNumbered("SRC.ZRL", 1, 32765, 0.5f);
  ExtendReliefBorder("SRC.ZRL", "DST.ZRL", 'J', 0, 1.0f);
  EXPECT_EQ(ReliefState, 4);
  EXPECT_FALSE(Exists("DST.ZRL"));
  ExtendFloatReliefBorder("SRC.ZRL", "DST.ZRL", 1.0f, 0, 'J');
  EXPECT_EQ(ReliefState, 4);
  EXPECT_FALSE(Exists("DST.ZRL"));
  WriteNumbered("SRC.ZRL", 1, 32764, 0.5f);
  ExtendReliefBorder("SRC.ZRL", "DST.ZRL", 'J', 0, 1.0f);
  EXPECT_EQ(ReliefState, 0);
  EXPECT_EQ(HeaderOf("DST.ZRL").Columns, 32768);
}

TEST_F(ReliefBorderFloorTest, ShortSourcesLeaveNoTarget) {
  // A float source of 6 rows x 4 columns cut inside its fifth row.
  TReliefHeader h = HeaderFloat(6, 4, 0, 23);
  std::vector<float> cells(24);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = float(i);
  WriteFloatRelief("F.ZRL", h, cells);
  const std::string whole = ReadFile("F.ZRL");
  WriteFile("F.ZRL", whole.substr(0, 128 + 4 * 16 + 8));
  ExtendFloatReliefBorder("F.ZRL", "FD.ZRL", 1.0f, 0, 'J');
  EXPECT_EQ(ReliefState, 1011);
  EXPECT_FALSE(Exists("FD.ZRL"));
  // The same for a 16-bit source and for the rebase.
  WriteNumbered("SRC.ZRL", 6, 4, 1.0f);
  WriteFile("SRC.ZRL", ReadFile("SRC.ZRL").substr(0, 128 + 2 * 4 * 4 + 2));
  ExtendReliefBorder("SRC.ZRL", "DST.ZRL", 'J', 0, 1.0f);
  EXPECT_EQ(ReliefState, 1011);
  EXPECT_FALSE(Exists("DST.ZRL"));
  RebaseReliefHeights("SRC.ZRL", "DST.ZRL", 0, 0, 1000);
  EXPECT_EQ(ReliefState, 1011);
  EXPECT_FALSE(Exists("DST.ZRL"));
  // A missing source: the open fails, nothing is written.
  RebaseReliefHeights("NONE.ZRL", "DST.ZRL", 0, 0, 1000);
  EXPECT_NE(ReliefState, 0);
  EXPECT_FALSE(Exists("DST.ZRL"));
}

TEST_F(ReliefBorderFloorTest, FloatBorderUsesOneCountAndKeepsTheRange) {
  // 2 x 2 float cells of 1 x 0.5 mm, a 1 mm border: one cell in X, and the
  // same count in Y although the cells are half as high.
  TReliefHeader h = HeaderFloat(2, 2, 1.5f, 4.5f);
  h.CellY = 0.5f;
  WriteFloatRelief("F.ZRL", h, {1.5f, 2.5f, 3.5f, 4.5f});
  ExtendFloatReliefBorder("F.ZRL", "FD.ZRL", 1.0f, -7.25f, 'N');
  EXPECT_EQ(ReliefState, 0);
  const TReliefHeader t = HeaderOf("FD.ZRL");
  EXPECT_EQ(t.Rows, 4);
  EXPECT_EQ(t.Columns, 4);
  EXPECT_FLOAT_EQ(t.OriginX, -1.0f);
  EXPECT_FLOAT_EQ(t.OriginY, -1.0f);
  EXPECT_FLOAT_EQ(t.MinZ, 1.5f);
  EXPECT_FLOAT_EQ(t.MaxZ, 4.5f);
  const float f = -7.25f;  // not held to the range
  const std::vector<float> expected = {f, f, f, f, f, 1.5f, 2.5f, f,
                                       f, 3.5f, 4.5f, f, f, f, f, f};
  EXPECT_EQ(FloatCells("FD.ZRL"), expected);
}

TEST_F(ReliefBorderFloorTest, FloorRaisesLowCellsAndPutsTheTopAtZeroZ) {
  TReliefHeader h{};
  FillReliefHeader(h, 2, 3, 0, 400, 1, 1, 0.01f, 0, 0, 0, "F");
  WriteRelief(CurrentReliefName(), h, {{0, 50, 100}, {101, 400, 250}});
  // 25 % of the 4 mm range: 1 mm, count 100.
  EXPECT_TRUE(RaiseToFloor(CurrentReliefName(), 1.0f));
  const TReliefHeader t = HeaderOf(CurrentReliefName());
  EXPECT_EQ(t.MinHeight, 100);
  EXPECT_EQ(t.MaxHeight, 400);
  EXPECT_FLOAT_EQ(t.MinZ, 1.0f);
  EXPECT_FLOAT_EQ(t.ZOffset, -4.0f);
  const std::vector<std::vector<int16_t>> raised = {{100, 100, 100}, {101, 400, 250}};
  EXPECT_EQ(RowsOf(CurrentReliefName(), 3), raised);
  // A floor beyond the top makes the relief flat at its max.
  RaiseToFloor(CurrentReliefName(), 9.0f);
  const std::vector<std::vector<int16_t>> flat = {{400, 400, 400}, {400, 400, 400}};
  EXPECT_EQ(RowsOf(CurrentReliefName(), 3), flat);
}

TEST_F(ReliefBorderFloorTest, FloorThatCannotReadOrWriteLeavesTheReliefAsItWas) {
  // 4 rows of 3 cells (6 bytes a row), step 0.01: a floor of 1 mm raises
  // cells of rows 0, 2 and 3.
  TReliefHeader h{};
  FillReliefHeader(h, 4, 3, 0, 400, 1, 1, 0.01f, 0, 0, 0, "F");
  WriteRelief(CurrentReliefName(), h, {{0, 50, 100}, {101, 400, 250}, {10, 20, 30}, {400, 0, 5}});
  const std::string whole = ReadFile(CurrentReliefName());
  TReliefHeader noRows = h;
  noRows.Rows = 0;
  testing::ExpectReliefKept(
      {
          // The header and rows 0 and 1 fit, rows 2 and 3 do not.
          {"a write failing after two rows", whole, 128 + 2 * 6, "Error writing the file!"},
          {"a relief cut inside row 2", whole.substr(0, 128 + 2 * 6 + 3), RLIM_INFINITY,
           "The file cannot be read!"},
          {"a header of no rows", Bytes(&noRows, sizeof noRows) + whole.substr(128),
           RLIM_INFINITY, "The file cannot be read!"},
      },
      [] { EXPECT_FALSE(RaiseToFloor(CurrentReliefName(), 1.0f)); });
}

TEST_F(ReliefBorderFloorTest, FloorValueIsTakenAboveTheLowestPointAndCancelKeepsIt) {
  TReliefHeader h{};
  FillReliefHeader(h, 1, 2, 50, 450, 1, 1, 0.01f, 0, 0, 0, "F");
  WriteRelief(CurrentReliefName(), h, {{50, 450}});
  // Enter takes the start value 0: the floor is the lowest point, 0.5 mm.
  testing::UseScriptedInput(testing::KeyStrokeOf("Enter"));
  float floor = -1;
  EXPECT_TRUE(AskFloorHeight(1, floor));
  testing::SettleInput();
  EXPECT_FLOAT_EQ(floor, 0.5f);
  testing::UseScriptedInput(testing::KeyStrokeOf("Esc"));
  EXPECT_FALSE(AskFloorHeight(0, floor));
  testing::SettleInput();
}

TEST_F(ReliefBorderFloorTest, RebaseLowersHoldsAndHalves) {
  TReliefHeader h{};
  FillReliefHeader(h, 1, 4, 150, 6000, 1, 1, 0.01f, 0, 0, 2.0f, "R");
  WriteRelief("SRC.ZRL", h, {{150, 200, 3000, 6000}});
  RebaseReliefHeights("SRC.ZRL", "DST.ZRL", 200, 0, 5200);
  EXPECT_EQ(ReliefState, 0);
  EXPECT_EQ(RowsOf("DST.ZRL", 4), (std::vector<std::vector<int16_t>>{{0, 0, 2800, 5000}}));
  TReliefHeader t = HeaderOf("DST.ZRL");
  EXPECT_EQ(t.MinHeight, 0);
  EXPECT_EQ(t.MaxHeight, 5000);
  EXPECT_FLOAT_EQ(t.ZOffset, 2.0f);
  // Empty below: cells at or below the base become -1, and so does the min.
  RebaseReliefHeights("SRC.ZRL", "DST.ZRL", 200, 1, 5200);
  EXPECT_EQ(RowsOf("DST.ZRL", 4), (std::vector<std::vector<int16_t>>{{-1, -1, 2800, 5000}}));
  EXPECT_EQ(HeaderOf("DST.ZRL").MinHeight, -1);
  // Base 3000, top 40000: span 37000 halves to 18500, base 1500, the step
  // doubles; 4001 / 2 = 2000, less 1500.
  WriteRelief("SRC.ZRL", h, {{4001, -5, 32767, 3001}});
  RebaseReliefHeights("SRC.ZRL", "DST.ZRL", 3000, 0, 40000);
  EXPECT_EQ(RowsOf("DST.ZRL", 4), (std::vector<std::vector<int16_t>>{{500, 0, 14883, 0}}));
  t = HeaderOf("DST.ZRL");
  EXPECT_EQ(t.MaxHeight, 18500);
  EXPECT_FLOAT_EQ(t.HeightStep, 0.02f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
