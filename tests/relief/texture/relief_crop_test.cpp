// Cropping a relief to a box of cells and cutting it by contours, with the
// user's relief kept whatever the cut does.
#include "relief/texture/relief_crop.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/selection.h"
#include "foundation/element_files.h"
#include "geometry/record_lists.h"
#include "support/message_boxes.h"
#include "../model/relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ReliefCropTest : public testing::ReliefFixture {
 protected:
  // 4 rows x 5 columns, cell 0.5, step 0.02, Z offset 2, origin (10, 20);
  // counts 50 r + 10 c + 40 (r from the top row, c from the left).
  static TReliefHeader Grid45() {
    TReliefHeader h{};
    FillReliefHeader(h, 4, 5, 40, 230, 0.5f, 0.5f, 0.02f, 10.0f, 20.0f, 2.0f, "G");
    return h;
  }
  void WriteGrid(const std::string& name) const {
    std::vector<std::vector<int16_t>> rows;
    for (int r = 0; r < 4; ++r) {
      rows.emplace_back();
      for (int c = 0; c < 5; ++c) rows.back().push_back(int16_t(50 * r + 10 * c + 40));
    }
    WriteRelief(name, Grid45(), rows);
  }
  static TElementRec Rec(uint8_t op, float x, float y) {
    TElementRec r{};
    r.Op = op;
    r.X = x;
    r.Y = y;
    return r;
  }
  static std::vector<TElementRec> Square(float x1, float y1, float x2, float y2) {
    return {Rec(11, x1, y1), Rec(10, x2, y1), Rec(10, x2, y2), Rec(10, x1, y2), Rec(10, x1, y1)};
  }
};

TEST_F(ReliefCropTest, CropKeepsTheHalfOpenBoxAndEveryAbsoluteHeight) {
  WriteGrid("g.tmr");
  for (uint8_t emptyBelow : {0, 1}) {
    SCOPED_TRACE(int(emptyBelow));
    EXPECT_TRUE(RunReliefPass("g.tmr", "t.tmr", TRasterCellBox{1, 1, 4, 3}, 1, emptyBelow));
    const TReliefHeader t = HeaderOf("t.tmr");
    EXPECT_EQ(t.Columns, 3);
    EXPECT_EQ(t.Rows, 2);
    EXPECT_EQ(t.MinHeight, emptyBelow ? -1 : 0);
    EXPECT_EQ(t.MaxHeight, 70);
    EXPECT_NEAR(t.ZOffset, 4.0f, 1e-5);
    EXPECT_FLOAT_EQ(t.OriginX, 10.5f);
    EXPECT_FLOAT_EQ(t.OriginY, 20.5f);
    EXPECT_EQ(RowsOf("t.tmr", 3),
              (std::vector<std::vector<int16_t>>{{0, 10, 20}, {50, 60, 70}}));
    EXPECT_FALSE(Exists("SRELAR1.BAK"));
  }
}

TEST_F(ReliefCropTest, OneKeptColumnCropsAndNoneLeavesStateTwo) {
  WriteGrid("g.tmr");
  CropRelief("g.tmr", "t.tmr", 2, 1, 3, 3, 0, 0);
  EXPECT_EQ(ReliefState, 0);
  EXPECT_EQ(HeaderOf("t.tmr").Columns, 1);
  EXPECT_FLOAT_EQ(HeaderOf("t.tmr").OriginX, 10.0f);  // origin not moved
  EXPECT_FALSE(RunReliefPass("g.tmr", "u.tmr", TRasterCellBox{2, 1, 2, 3}, 1, 0));
  EXPECT_EQ(ReliefState, 2);
  EXPECT_FALSE(Exists("u.tmr"));
  CropRelief("missing.tmr", "u.tmr", 0, 0, 4, 3, 1, 0);
  EXPECT_NE(ReliefState, 0);
  WriteFile("short.tmr", std::string(60, '\0'));
  CropRelief("short.tmr", "u.tmr", 0, 0, 4, 3, 1, 0);
  EXPECT_EQ(ReliefState, 2);
  EXPECT_FALSE(Exists("u.tmr"));
}

TEST_F(ReliefCropTest, EmptyCellsBecomeTheNewMin) {
  TReliefHeader h = Header16(2, 3, 100, 300, 0.01f);
  WriteRelief("h.tmr", h, {{100, kEmptyReliefCell, 300}, {200, 200, 200}, {0, 0, 0}});
  CropRelief("h.tmr", "t.tmr", 0, 0, 3, 2, 0, 1);
  ASSERT_EQ(ReliefState, 0);
  EXPECT_NEAR(HeaderOf("t.tmr").ZOffset, 1.0f, 1e-6);
  EXPECT_EQ(RowsOf("t.tmr", 2), (std::vector<std::vector<int16_t>>{{0, -1}}));
}

TEST_F(ReliefCropTest, FloatCropMovesOnlyTheHeader) {
  // The box can never keep the last column or row: 3 x 4 cells, box
  // columns 1..3 and rows 0..2 keep columns 1, 2 of rows 0, 1.
  TReliefHeader h = HeaderFloat(3, 4, 0.0f, 9.0f);
  h.HeightStep = 0.5f;
  WriteFloatRelief("f.tmr", h,
                   {1.0f, kEmptyFloatCell, 9.0f, 0, 4.0f, 5.0f, 6.0f, 0, 0, 0, 0, 0});
  CropFloatRelief("f.tmr", "t.tmr", 1, 0, 3, 2, 1, 0);
  ASSERT_EQ(ReliefState, 0);
  const TReliefHeader t = HeaderOf("t.tmr");
  EXPECT_EQ(t.Columns, 2);
  EXPECT_EQ(t.Rows, 2);
  EXPECT_FLOAT_EQ(t.OriginX, 1.0f);
  EXPECT_FLOAT_EQ(t.OriginY, 1.0f);  // (3 old rows - last row 2) x 1 mm
  EXPECT_FLOAT_EQ(t.ZOffset, 5.0f);  // least 5 mm = 10 counts of 0.5
  EXPECT_EQ(t.MinHeight, 0);
  EXPECT_EQ(t.MaxHeight, 8);  // 18 - 10
  const std::string bytes = ReadFile("t.tmr");
  ASSERT_EQ(bytes.size(), 128u + 16u);
  float cells[4];
  std::memcpy(cells, bytes.data() + 128, 16);
  EXPECT_EQ(cells[0], kEmptyFloatCell);
  EXPECT_EQ(cells[1], 9.0f);
  EXPECT_EQ(cells[2], 5.0f);
  EXPECT_EQ(cells[3], 6.0f);
}

TEST_F(ReliefCropTest, CutKeepsTheCellsInsideTheContours) {
  // 6 x 6 cells of 1 mm, all 10; a square around cells 1..3 in X and Y.
  TReliefHeader h = Header16(6, 6, 10, 10, 0.1f);
  WriteRelief("r.tmr", h, std::vector<std::vector<int16_t>>(6, std::vector<int16_t>(6, 10)));
  auto square = Square(0.6f, 0.6f, 3.4f, 3.4f);
  TPointBoxRec box{};
  box.Min.X = box.Min.Y = 0.6f;
  box.Max.X = box.Max.Y = 3.4f;
  CutReliefByContours("r.tmr", "cut.tmr", square, 1, box, int32_t(square.size()));
  ASSERT_EQ(ReliefState, 0);
  const TReliefHeader t = HeaderOf("cut.tmr");
  EXPECT_EQ(t.MinHeight, -1);
  EXPECT_FALSE(Exists("SRELAR0.BAK"));
  // Cells at X, Y = 1..3 inside, kept as 0 (10 lowered to the new floor).
  const auto rows = RowsOf("cut.tmr", t.Columns);
  ASSERT_EQ(rows.size(), size_t(t.Rows));
  int inside = 0;
  for (const auto& r : rows)
    for (int16_t v : r) {
      EXPECT_TRUE(v == 0 || v == -1);
      inside += v == 0;
    }
  // The contours cover cells 1..3 both ways; the half-open box of the
  // contours' box keeps columns 1 and 2 and the rows at Y 1 and 2.
  EXPECT_EQ(t.Columns, 2);
  EXPECT_EQ(t.Rows, 2);
  EXPECT_EQ(inside, 4);
}

TEST_F(ReliefCropTest, FailedCutPutsTheUsersReliefBack) {
  UseReliefFileTexts();
  TReliefHeader h = Header16(3, 3, 0, 5, 0.1f);
  WriteRelief(CurrentReliefName(), h, {{1, 2, 3}, {4, 5, 0}, {1, 1, 1}});
  const std::string before = ReadFile(CurrentReliefName());
  SaveRecordList("VekAR1.TMP", Square(50, 50, 60, 60));  // outside the relief
  EXPECT_EQ(testing::CountMessageBoxes([] { CutReliefBySelection(0); }), 1u);
  EXPECT_EQ(ReliefState, 2);
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
  EXPECT_FALSE(Exists(ReliefBackupName()));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
