// Cutting closed contours along a chord, bridging to an island, and
// splitting contours at vertices.
#include "drawing/contour_cutting.h"

#include <gtest/gtest.h>

#include "drawing/transform_fixture.h"
#include "support/file_size_limit.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Draw3D;
using testing::Move;
using testing::Records;
using testing::RecordBytes;
using testing::Square;

class ContourCuttingTest : public testing::TransformFixture {};

TEST_F(ContourCuttingTest, SquareCutAtOppositeCornersGivesTwoClosedTriangles) {
  PutLayer(0, Square(0, 0, 10, 10));
  // The click at the start finds the square's last record (the move-to
  // carries the vertex rule's penalty), so the chord starts there.
  Feed({Typed("0 0"), Typed("10 10")});
  SplitClosedContour();
  EXPECT_EQ(RecordBytes(LayerRecords(0)),
            RecordBytes({Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 0),  //
                         Move(10, 10), Draw(0, 10), Draw(0, 0), Draw(10, 10)}));
  EXPECT_TRUE(Selection().empty());
  EXPECT_EQ(SelectionActive, 0);
}

TEST_F(ContourCuttingTest, TheSameVertexTwiceOrACancelLeavesTheContour) {
  PutLayer(0, Square(0, 0, 10, 10));
  Feed({Typed("10 0"), Typed("10 0")});
  SplitClosedContour();
  EXPECT_EQ(RecordBytes(LayerRecords(0)), RecordBytes(Square(0, 0, 10, 10)));
  const platform::Point away = Pixel(50, 50);
  Feed({Typed("10 0"), testing::RightClickAt(away.x, away.y)});
  SplitClosedContour();
  EXPECT_EQ(RecordBytes(LayerRecords(0)), RecordBytes(Square(0, 0, 10, 10)));
  EXPECT_TRUE(Selection().empty());
}

TEST_F(ContourCuttingTest, AnOpenContourIsRefusedAndGoesBack) {
  const Records open = {Move(0, 0), Draw(10, 0), Draw(10, 10)};
  PutLayer(0, open);
  // The Enter answers the error box.
  Feed({Typed("10 0"), Typed("")});
  const uint32_t boxes = LastMessageBox().shownCount;
  SplitClosedContour();
  EXPECT_EQ(LastMessageBox().shownCount, boxes + 1);
  EXPECT_EQ(RecordBytes(LayerRecords(0)), RecordBytes(open));
}

TEST_F(ContourCuttingTest, BridgingAnIslandRunsTheBridgeTwice) {
  // The island is given counter-clockwise; as a hole it is run clockwise.
  Records layer = Square(0, 0, 30, 30);
  for (const TElementRec& r : Square(10, 10, 20, 20)) layer.push_back(r);
  PutLayer(0, layer);
  Feed({Typed("0 0"), Typed("10 10")});
  SplitClosedContour();
  EXPECT_EQ(RecordBytes(LayerRecords(0)),
            RecordBytes({Move(0, 0), Draw(30, 0), Draw(30, 30), Draw(0, 30), Draw(0, 0),
                         Draw(10, 10), Draw(10, 20), Draw(20, 20), Draw(20, 10), Draw(10, 10),
                         Draw(0, 0)}));
  EXPECT_TRUE(Selection().empty());
}

TEST_F(ContourCuttingTest, BridgeFromInsideTheContours) {
  // V1 and V2 in the middle of their contours: round the first from V1,
  // over the bridge, round the second from V2 and back.
  const Records first = Square(0, 0, 4, 4), second = {Move(6, 0), Draw(6, 2), Draw(8, 2),
                                                       Draw(6, 0)};
  EXPECT_EQ(RecordBytes(BridgeRecords(first, 2, second, 1)),
            RecordBytes({Move(4, 4), Draw(0, 4), Draw(0, 0), Draw(0, 0), Draw(4, 0),
                         Draw(4, 4), Draw(6, 2), Draw(8, 2), Draw(6, 0), Draw(6, 0),
                         Draw(6, 2), Draw(4, 4)}));
}

TEST_F(ContourCuttingTest, SplittingAtPointsByBoxAndByReach) {
  const Records layer = {Move(0, 0),     Draw(5, 0),     Draw3D(10, 0, 2), TElementRec{9, 0, 0, 0},
                         Move(10, -5),   Draw(10, 0),    Draw(10, 5)};
  TSplitPick box;
  box.BoxMode = true;
  box.Box = TBoxRec{{1, 4, -1}, {5, 10, 5}};  // (5,0), (10,0) twice and (10,5), edges included
  // The last record never splits; op 9 is dropped; the split at the first
  // contour's end would begin a piece of no length there, which is left out.
  EXPECT_EQ(RecordBytes(SplitRecordsAtPoints(layer, box)),
            RecordBytes({Move(0, 0), Draw(5, 0), Move(5, 0), Draw3D(10, 0, 2), Move(10, -5),
                         Draw(10, 0), Move(10, 0), Draw(10, 5)}));
  TSplitPick click;
  click.X = 10.05f, click.Y = 0, click.Reach = 0.1f;
  EXPECT_EQ(RecordBytes(SplitRecordsAtPoints(layer, click)),
            RecordBytes({Move(0, 0), Draw(5, 0), Draw3D(10, 0, 2), Move(10, -5), Draw(10, 0),
                         Move(10, 0), Draw(10, 5)}));
}

// Splits leave no piece without a segment: no lone move-to at a closed
// contour's end or on a contour of no length, which stays the point it was.
TEST_F(ContourCuttingTest, SplittingLeavesNoPieceWithoutASegment) {
  const Records layer = {Move(5, 5),  Draw(5, 5),   Draw(5, 5),   Move(0, 0),   Draw(5, 0),
                         Draw(5, 5),  Draw(0, 5),   Draw(0, 0),   Move(5, 5),   Draw3D(5, 5, 1),
                         Draw3D(5, 5, -1), Move(20, 20), Draw(30, 20)};
  TSplitPick box;
  box.BoxMode = true;
  box.Box = TBoxRec{{1, -1, -1}, {5, 6, 6}};  // every point of the first three contours
  EXPECT_EQ(RecordBytes(SplitRecordsAtPoints(layer, box)),
            RecordBytes({Move(5, 5), Draw(5, 5), Draw(5, 5),              // a point stays
                         Move(0, 0), Draw(5, 0), Move(5, 0), Draw(5, 5),  // the square in sides
                         Move(5, 5), Draw(0, 5), Move(0, 5), Draw(0, 0),
                         // a plunge holds a segment in depth: its piece stays
                         Move(5, 5), Draw3D(5, 5, 1), Draw3D(5, 5, -1),
                         Move(20, 20), Draw(30, 20)}));
}

TEST_F(ContourCuttingTest, AClickAtASharedVertexSplitsEveryContourThere) {
  PutLayer(0, {Move(0, 0), Draw(10, 0), Draw(20, 0), Move(10, -5), Draw(10, 0), Draw(10, 5)});
  const platform::Point at = Pixel(10, 0);
  Feed({testing::ClickAt(at.x, at.y)});
  SplitContoursAtPoints();
  EXPECT_EQ(RecordBytes(LayerRecords(0)),
            RecordBytes({Move(0, 0), Draw(10, 0), Move(10, 0), Draw(20, 0), Move(10, -5),
                         Draw(10, 0), Move(10, 0), Draw(10, 5)}));
  EXPECT_TRUE(Selection().empty());
  EXPECT_EQ(SelectionActive, 0);
}

TEST_F(ContourCuttingTest, ASplitThatCannotBeWrittenKeepsEveryContour) {
  const Records first = {Move(0, 0), Draw(10, 0), Draw(20, 0)};
  const Records second = {Move(10, -5), Draw(10, 0), Draw(10, 5)};
  Records layer = first;
  layer.insert(layer.end(), second.begin(), second.end());
  PutLayer(0, layer);
  const platform::Point at = Pixel(10, 0);
  // The split layer (8 records) no longer fits; the Enter answers the error.
  Feed({testing::ClickAt(at.x, at.y), Typed("")});
  {
    testing::FileSizeLimit limit(7 * sizeof(TElementRec));
    SplitContoursAtPoints();
  }
  // Both contours are still there whole (the picked one back at the end).
  const auto contours = testing::SplitContours(LayerRecords(0));
  ASSERT_EQ(contours.size(), 2u);
  EXPECT_EQ(RecordBytes(contours[0]), RecordBytes(second));
  EXPECT_EQ(RecordBytes(contours[1]), RecordBytes(first));
  EXPECT_TRUE(Selection().empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
