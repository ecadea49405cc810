// The segment tools and the shortening of a contour's end to a line.
#include "drawing/segment_tools.h"

#include <gtest/gtest.h>

#include "drawing/transform_fixture.h"
#include "drawing/wide_line_strokes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;
using testing::RecordBytes;

// Checks the segment geometry first on plain records and then through the commands that use it.
// The direct tests cover the corner through a crossing, the parallel copy, the gathering without
// duplicates and the moving of a contour's end. The command tests put records into layer 0, feed
// typed points as picks and compare the layer and the selection afterwards. Shortening rewrites
// the layer, while the corner and the chained contour are left in the selection.
class SegmentToolsTest : public testing::TransformFixture {};

// A segment is a pair of records, a move-to at its start and a draw-to at its end.
TSegment Seg(float x0, float y0, float x1, float y1) {
  return TSegment{Move(x0, y0), Draw(x1, y1)};
}

// Here u and v place the crossing along a and b, 0 at the start and 1 at the end. For the first
// case it is (20,0), so u = 20 / 10 = 2 and v = 10 / 20 = 0.5. With u > 1 the corner runs from a's
// start to an end of b; otherwise it runs from an end of b to a's end.
TEST_F(SegmentToolsTest, CornerRunsFromFarEndsThroughTheCrossing) {
  const TSegment a = Seg(0, 0, 10, 0);
  struct Case {
    TSegment b;
    Records corner;
  };
  const Case cases[] = {
      {Seg(20, -10, 20, 10), {Move(0, 0), Draw(20, 0), Draw(20, -10)}},  // u > 1, v > 0
      {Seg(20, 5, 20, 10), {Move(0, 0), Draw(20, 0), Draw(20, 10)}},     // u > 1, v <= 0
      {Seg(5, 10, 5, 5), {Move(5, 10), Draw(5, 0), Draw(10, 0)}},        // u <= 1, v > 1
      {Seg(5, -5, 5, 5), {Move(5, 5), Draw(5, 0), Draw(10, 0)}},         // u <= 1, v <= 1
  };
  for (const Case& c : cases) {
    Records corner;
    ASSERT_TRUE(CornerPolyline(a, c.b, corner));
    EXPECT_EQ(RecordBytes(corner), RecordBytes(c.corner));
  }
  Records corner;
  // Parallel segments have no crossing, so there is no corner to build.
  EXPECT_FALSE(CornerPolyline(a, Seg(0, 5, 10, 5), corner));
}

TEST_F(SegmentToolsTest, ParallelSegmentGoesRightForAPositiveDistance) {
  const TSegment s{TElementRec{kOpMove, 0, 0, 1}, TElementRec{kOpDraw, 10, 0, 2}};
  // Along +X the right-hand side is -Y, hence y = -2. Each record keeps its own op and Z.
  EXPECT_EQ(RecordBytes({ParallelSegmentOf(s, 2)[0], ParallelSegmentOf(s, 2)[1]}),
            RecordBytes({TElementRec{kOpMove, 0, -2, 1}, TElementRec{kOpDraw, 10, -2, 2}}));
  EXPECT_EQ(+ParallelSegmentOf(s, -2)[1].Y, 2);
}

TEST_F(SegmentToolsTest, ASegmentIsGatheredOnceInEitherDirection) {
  Records list;
  EXPECT_TRUE(AddSegmentOnce(list, Seg(0, 0, 10, 0)));
  EXPECT_FALSE(AddSegmentOnce(list, Seg(0, 0, 10, 0)));
  // Reversed and off by 0.0005 in Y, this still counts as the first segment.
  EXPECT_FALSE(AddSegmentOnce(list, Seg(10, 0.0005f, 0, 0)));
  // Sharing the end point (10,0) does not make a segment a duplicate; both ends have to match.
  EXPECT_TRUE(AddSegmentOnce(list, Seg(10, 0, 10, 10)));
  EXPECT_EQ(list.size(), 4u);
}

TEST_F(SegmentToolsTest, EndMovesTheGapShortOfTheLine) {
  const TSegment line = Seg(10, -10, 10, 10);
  struct Case {
    const char* what;
    Records contour;
    uint8_t kind;
    Records moved;
  };
  // The line crosses at x = 10 and the gap is 1, measured towards the end's neighbour: 10 - 1 = 9
  // from the left, 10 + 1 = 11 from the right. In the last case 9 would lie past the neighbour at
  // 9.5, so the end stops on it. The kind selects the end: kOpMove the first point, kOpDraw the
  // last.
  const Case cases[] = {
      {"crossing end is shortened", {Move(0, 0), Draw(15, 0)}, kOpDraw, {Move(0, 0), Draw(9, 0)}},
      {"short end is extended", {Move(0, 0), Draw(5, 0)}, kOpDraw, {Move(0, 0), Draw(9, 0)}},
      {"start on the far side", {Move(15, 0, 3), Draw(30, 0)}, kOpMove,
       {Move(11, 0, 3), Draw(30, 0)}},
      {"neighbour within the gap", {Move(9.5f, 0), Draw(12, 0)}, kOpDraw,
       {Move(9.5f, 0), Draw(9.5f, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Records contour = c.contour;
    ASSERT_TRUE(MoveEndBeforeLine(contour, line, c.kind, 1.0f));
    EXPECT_EQ(RecordBytes(contour), RecordBytes(c.moved));
  }
  Records parallel = {Move(0, 0), Draw(0, 5)};
  EXPECT_FALSE(MoveEndBeforeLine(parallel, line, kOpDraw, 1.0f));
  // A lone point has no neighbour to give the direction of the move.
  Records single = {Move(0, 0)};
  EXPECT_FALSE(MoveEndBeforeLine(single, line, kOpDraw, 1.0f));
}

TEST_F(SegmentToolsTest, ShortenToLineChangesOnlyThePickedContour) {
  WriteWideLineSettings(TWideLineSettings{2, 2, 1.0f});
  PutLayer(0, {Move(10, -10), Draw(10, 10), Move(0, 0), Draw(15, 0)});
  Feed({Typed("15 0")});
  ShortenToLine();
  EXPECT_EQ(RecordBytes(LayerRecords(0)),
            RecordBytes({Move(10, -10), Draw(10, 10), Move(0, 0), Draw(9, 0)}));
  EXPECT_TRUE(Selection().empty());
}

TEST_F(SegmentToolsTest, CornerAndContourFromPickedSegmentsGoIntoTheSelection) {
  const Records layer = {Move(0, 0), Draw(10, 0), Move(20, -10), Draw(20, 10)};
  PutLayer(0, layer);
  // The picks just identify the segments: (20,5) lies on the upper half, yet the corner ends at
  // (20,-10).
  Feed({Typed("5 0"), Typed("20 5")});
  CornerFromSegments();
  EXPECT_EQ(RecordBytes(Selection()), RecordBytes({Move(0, 0), Draw(20, 0), Draw(20, -10)}));
  EXPECT_EQ(SelectionActive, 1);
  EXPECT_EQ(RecordBytes(LayerRecords(0)), RecordBytes(layer));

  // The same segment picked twice counts once; the chain closes the
  // three sides into one triangle.
  SelectionActive = 0;
  PutLayer(0, {Move(0, 0), Draw(10, 0), Move(10, 0), Draw(10, 10), Move(10, 10), Draw(0, 0)});
  const platform::Point away = Pixel(50, 50);
  // The point (4,4) lies on the diagonal side; the right click ends the picking.
  Feed({Typed("5 0"), Typed("5 0"), Typed("10 5"), Typed("4 4"),
        testing::RightClickAt(away.x, away.y)});
  ContourFromSegments();
  const Records chained = Selection();
  // Three sides sharing their ends give three corners plus the repeated first one. Which corner
  // comes first is left open.
  ASSERT_EQ(chained.size(), 4u);
  EXPECT_EQ(chained[0].Op, kOpMove);
  EXPECT_EQ(+chained[0].X, +chained[3].X);
  EXPECT_EQ(+chained[0].Y, +chained[3].Y);
  EXPECT_EQ(SelectionActive, 1);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
