/*
 * Checks the hole positions of the drill patterns, the limits on rows and matrices, and the
 * finished drilling block of one command. The first two tests call the calculating functions
 * directly and need no files or dialogs. The last one runs in a folder fixture that prepares undo
 * stores, a tool, the machining values and the work area, queues the key that answers the dialog
 * and then reads the target layer back from its file. Point lists are compared index by index, so
 * the order in which holes are drilled counts as much as their places.
 */
#include "toolpaths/drill_patterns.h"

#include <gtest/gtest.h>

#include <cmath>

#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/tool_fixture.h"
#include "toolpaths/contour_machining.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::GetRecords;
using testing::Records;

// The size check leaves this helper on a mismatch, so the loop cannot read past the end of got;
// the calling test still goes on to its next pattern.
void ExpectPoints(const std::vector<TProfilePointRec>& got,
                  const std::vector<std::pair<float, float>>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].X, want[i].first, 1e-4) << what << " point " << i;
    EXPECT_NEAR(got[i].Y, want[i].second, 1e-4) << what << " point " << i;
  }
}

TEST(DrillPatterns, PointsOfEachPatternInTheirOrder) {
  // The third argument is a diameter: 20 puts the holes 10 from the centre. The first lies at 90
  // degrees and the rest follow counter-clockwise.
  ExpectPoints(PolarPatternPoints(0, 0, 20, 90, 4), {{0, 10}, {-10, 0}, {0, -10}, {10, 0}},
               "polar");
  // Every second row runs backwards, so the tool steps from (1,0) straight up to (1,1) instead of
  // returning to X 0.
  ExpectPoints(MatrixPatternPoints(0, 0, 2, 3, 1, 1),
               {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}}, "matrix");
  ExpectPoints(MatrixPatternPoints(5, 5, 4, 1, 2400, 0), {{5, 5}, {2405, 5}, {4805, 5}, {7205, 5}},
               "row");
  // Y order 2 with X order 1: code 3, every row forward from the bottom.
  EXPECT_EQ(StaggeredOrderCode(1, 2), 3);
  // The second row begins at 5, half the step of 10, and has one hole fewer than the first, hence
  // three points for 2 x 2.
  ExpectPoints(StaggeredPatternPoints(0, 0, 2, 2, 10, 10, 50, 3), {{0, 0}, {10, 0}, {5, 10}},
               "staggered 2 x 2");
  ExpectPoints(StaggeredPatternPoints(0, 0, 3, 2, 10, 10, 50, 3),
               {{0, 0}, {10, 0}, {20, 0}, {5, 10}, {15, 10}}, "staggered 3 x 2");
  // Code 5 (Y order 1, X order 3) starts at the top row and snakes.
  EXPECT_EQ(StaggeredOrderCode(3, 1), 5);
  ExpectPoints(StaggeredPatternPoints(0, 0, 3, 2, 10, 10, 50, 5),
               {{0, 10}, {10, 10}, {20, 10}, {15, 0}, {5, 0}}, "staggered snaking");
  TBoxRec area{};
  area.Min = {kOpBoxMin, -50, -20};
  area.Max = {kOpBoxMax, 50, 20};
  // The distances 5 and 8 are taken inwards along X and Y: -50 + 5 = -45 and -20 + 8 = -12.
  ExpectPoints(CornerPatternPoints(area, 5, 8, false), {{-45, -12}, {45, -12}, {45, 12}, {-45, 12}},
               "corners");
  ExpectPoints(CornerPatternPoints(area, 5, 8, true),
               {{-45, -12}, {0, -12}, {45, -12}, {45, 0}, {45, 12}, {0, 12}, {-45, 12}, {-45, 0}},
               "corners and middles");
  // The closing point of a closed square is no vertex of its own.
  ExpectPoints(CollectPolygonVertices(testing::Square(0, 0, 4, 4)),
               {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, "vertices");
}

TEST(DrillPatterns, RowsAndMatricesOutsideTheLimitsAreRefused) {
  struct Case {
    int32_t columns, rows;
    float dx, dy;
    uint16_t result;
  } cases[] = {
      {4, 1, 2400, 0, 0},                     // last hole at +7200
      {4, 1, 3000, 0, kTextPatternRefused},   // extent 12000
      {4, 1, 0, 0, kTextPatternRefused},      // both steps 0
      {1, 1, 5, 5, kTextPatternRefused},      // one hole
      {999, 999, 1, 1, kTextPatternRefused},  // 998,001 points: more than the list holds
      {256, 256, 1, 1, 0},                    // 65,536 exactly
      {257, 256, 1, 1, kTextPatternRefused},
      {0, 3, 1, 1, 1},  // a count of 0: cancelled silently
  };
  // 257 x 256 is 65,792 points, the first row count past the 65,536 that still pass.
  for (const Case& c : cases)
    EXPECT_EQ(CheckMatrixPattern(c.columns, c.rows, c.dx, c.dy), c.result)
        << c.columns << " x " << c.rows << " step " << c.dx << ", " << c.dy;
}

class DrillPatternWriteTest : public testing::DialogFolder {
 protected:
  DrillPatternWriteTest() : DialogFolder({{1425, "The hole is smaller than the tool"}}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    AllocUndoStores();
    TToolRec t = testing::MakeTool({"Drill", 2, 1, 0, 0, 4, 3});
    t.FeedXY = 1;
    t.PlungeFeed = 1;
    SetToolRec(t, 7);
    // Reading the stored values first keeps the fields this test does not set.
    TMachiningValues v = ReadMachiningValues();
    v.Tool = 7;
    v.TargetLayer = 4;
    v.HoleDiameter = 2;
    WriteMachiningValues(v);
    WorkArea.Min = {kOpBoxMin, 0, 0};
    WorkArea.Max = {kOpBoxMax, 40, 20};
  }
  void TearDown() override {
    FreeUndoStores();
    DialogFolder::TearDown();
  }
};

TEST_F(DrillPatternWriteTest, TheWorkAreaCentreIsPeckedInOneBlockOfTheTargetLayer) {
  std::deque<platform::Message> steps;
  Key(steps, "F1");
  // The key must be queued before the command starts, because the call returns only after its
  // dialog has been answered.
  Feed(std::move(steps));
  DrillWorkAreaCentre();
  std::string name;
  LayerFileName(4, name);
  const Records r = GetRecords(name);
  ASSERT_GT(r.size(), 13u);
  EXPECT_EQ(+r.front().Op, +kOpBoxMin);
  // The count in the header takes in the whole block, from the header itself to the block end.
  EXPECT_EQ(HeaderRecordCount(r.front()), int32_t(r.size()));
  EXPECT_EQ(+r.back().Op, +kOpBlockEnd);
  EXPECT_FLOAT_EQ(r[9].X, kKindDrilling);  // op 155: machining kind 70
  float deepest = 0;
  // The loop starts behind the leading records and stops before the block end. Each move or draw
  // must stay at (20, 10), the middle of the 40 x 20 work area; Z grows with depth, so the largest
  // value is the deepest peck.
  for (size_t i = 12; i + 1 < r.size(); ++i) {
    if (r[i].Op != kOpMove && r[i].Op != kOpDraw && r[i].Op != kOpDraw3D) continue;
    EXPECT_FLOAT_EQ(r[i].X, 20) << i;
    EXPECT_FLOAT_EQ(r[i].Y, 10) << i;
    if (r[i].Op == kOpDraw3D && r[i].Z > deepest) deepest = r[i].Z;
  }
  EXPECT_FLOAT_EQ(deepest, 3);
  // The whole command takes a single undo level.
  EXPECT_EQ(UndoLevelsInUse(), 1);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
