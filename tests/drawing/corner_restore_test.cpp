// Sharp-corner restore, shape replacement and drill points.
#include "drawing/corner_restore.h"

#include <gtest/gtest.h>

#include <cmath>

#include "drawing/transform_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;
using testing::RecordBytes;
using testing::Square;

// Tests edit layer 0 through scripted input: PutLayer writes the records, Feed supplies the typed
// pick before the command is called, and LayerRecords reads the result back.
class CornerRestoreTest : public testing::TransformFixture {
 protected:
  void SetUp() override {
    // The box half sizes are computed from ScaleX, so the base set-up runs first.
    TransformFixture::SetUp();
    // About 2 mm each way at this view's scale.
    CornerBoxHalfWidth = CornerBoxHalfHeight = int16_t(std::lround(2 * ScaleX));
  }
};

TEST_F(CornerRestoreTest, RoundedCornerBecomesSquareWithoutAQuestion) {
  PutLayer(0, {Move(50, 50), Draw(60, 60),  // another contour stays in front
               Move(0, 0), Draw(8, 0), Draw(9.5f, 0.5f), Draw(10, 2), Draw(10, 10), Draw(0, 10),
               Draw(0, 0)});
  // The box of about 2 mm around this pick holds (8,0), (9.5,0.5) and (10,2). The sides beyond
  // them lie on Y = 0 and X = 10, which cross at (10,0), the single vertex expected in their
  // place.
  Feed({Typed("9.5 0.5")});
  RestoreCorner();
  EXPECT_EQ(RecordBytes(LayerRecords(0)),
            RecordBytes({Move(50, 50), Draw(60, 60), Move(0, 0), Draw(10, 0), Draw(10, 10),
                         Draw(0, 10), Draw(0, 0)}));
}

TEST_F(CornerRestoreTest, ABoxAroundTheStartGivesAContourStartingAtTheCorner) {
  // The rounding straddles the start here, so the move-to and its closing record both fall in the
  // box. The new start must keep the depth value 6, and the contour must close on (10,0).
  PutLayer(0, {Move(9.5f, 0.5f, 6), Draw(10, 2), Draw(10, 10), Draw(0, 10), Draw(0, 0), Draw(8, 0),
               Draw(9.5f, 0.5f)});
  Feed({Typed("9.5 0.5")});
  RestoreCorner();
  EXPECT_EQ(RecordBytes(LayerRecords(0)),
            RecordBytes({Move(10, 0, 6), Draw(10, 10), Draw(0, 10), Draw(0, 0), Draw(10, 0)}));
}

TEST_F(CornerRestoreTest, TooLittleInsideTheBoxPutsTheContourBackUnchanged) {
  // A single vertex in the box is already a corner.
  const Records square = Square(0, 0, 10, 10);
  PutLayer(0, square);
  // The nearest other vertices are 10 away, far outside the box.
  Feed({Typed("10 0")});
  RestoreCorner();
  EXPECT_EQ(RecordBytes(LayerRecords(0)), RecordBytes(square));
}

TEST_F(CornerRestoreTest, OrientationOfTheLeftmostTurn) {
  EXPECT_TRUE(RecordsRunCounterClockwise(Square(0, 0, 10, 10)));
  EXPECT_FALSE(RecordsRunCounterClockwise(Square(0, 0, 10, 10, false)));
  // The leftmost point in the middle of the contour, and a triangle.
  EXPECT_TRUE(RecordsRunCounterClockwise({Move(5, 0), Draw(10, 5), Draw(5, 10), Draw(0, 5),
                                          Draw(5, 0)}));
  // The same diamond in reverse order, so only the direction differs.
  EXPECT_FALSE(RecordsRunCounterClockwise({Move(5, 0), Draw(0, 5), Draw(5, 10), Draw(10, 5),
                                           Draw(5, 0)}));
  // With three records and no closing point the expected answer is false, although this path turns
  // left.
  EXPECT_FALSE(RecordsRunCounterClockwise({Move(0, 0), Draw(1, 0), Draw(0, 1)}));
}

TEST_F(CornerRestoreTest, RectangleShapeRunsEitherWay) {
  const TBoxRec box{{1, 1, 2}, {5, 5, 4}};
  // The box spans X 1 to 5 and Y 2 to 4. Both directions start and close at (1,2); only (5,2) and
  // (1,4) change places.
  EXPECT_EQ(RecordBytes(ShapeRecords(kShapeRectangle, box, kTurnPositive)),
            RecordBytes({Move(1, 2), Draw(5, 2), Draw(5, 4), Draw(1, 4), Draw(1, 2)}));
  EXPECT_EQ(RecordBytes(ShapeRecords(kShapeRectangle, box, kTurnNegative)),
            RecordBytes({Move(1, 2), Draw(1, 4), Draw(5, 4), Draw(5, 2), Draw(1, 2)}));
  // The ellipse keeps the box's two radii.
  const Records e = ShapeRecords(kShapeEllipse, box, kTurnPositive);
  for (const TElementRec& r : e) {
    // The centre is (3,3) and the radii are 2 and 1, so points on the ellipse give a sum of 1.
    const float u = (r.X - 3) / 2, v = (r.Y - 3) / 1;
    EXPECT_NEAR(u * u + v * v, 1, 1e-3);
  }
}

TEST_F(CornerRestoreTest, AClockwiseSquareBecomesAClockwiseCircleStartingAtAngleZero) {
  PutLayer(0, Square(0, 0, 10, 10, false));
  // The pick lies midway along a side, not on a vertex.
  Feed({Typed("5 0")});
  ReplaceByShape(kShapeCircle);
  const Records c = LayerRecords(0);
  // Stops the test before c[1] and c.back() are read from too short a list.
  ASSERT_GT(c.size(), 8u);
  EXPECT_EQ(RecordBytes({c[0]}), RecordBytes({Move(10, 5)}));
  EXPECT_LT(+c[1].Y, 5);  // clockwise: downwards first from the right
  EXPECT_NEAR(+c.back().X, 10, 1e-3);
  EXPECT_NEAR(+c.back().Y, 5, 1e-3);
  for (const TElementRec& r : c) EXPECT_NEAR(std::hypot(r.X - 5, r.Y - 5), 5, 1e-3);
  EXPECT_FALSE(RecordsRunCounterClockwise(c));
  EXPECT_TRUE(Selection().empty());
  EXPECT_EQ(MouseButtonState, 2);
}

TEST_F(CornerRestoreTest, DrillPointsAtTheCentresOfTheContourBoxes) {
  // A drill point is a move-to and a draw-to at one place: the box from (10,10) to (12,14) gives
  // (11,12).
  EXPECT_EQ(RecordBytes(DrillPointRecords({Move(0, 0), Draw(4, 0), Draw(4, 2), Move(10, 10),
                                           Draw(12, 14)})),
            RecordBytes({Move(2, 1), Draw(2, 1), Move(11, 12), Draw(11, 12)}));
  PutLayer(0, {Move(50, 50), Draw(60, 60), Move(0, 0), Draw(4, 0), Draw(4, 2)});
  Feed({Typed("2 0")});
  ContoursToDrillPoints();
  EXPECT_EQ(RecordBytes(LayerRecords(0)),
            RecordBytes({Move(50, 50), Draw(60, 60), Move(2, 1), Draw(2, 1)}));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
