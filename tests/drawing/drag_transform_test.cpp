// The drag transform with typed values and the pointer.
#include "drawing/drag_transform.h"

#include <gtest/gtest.h>

#include "drawing/transform_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;
using testing::RecordBytes;
using testing::Square;

class DragTransformTest : public testing::TransformFixture {};

TEST_F(DragTransformTest, TypedValuesStretchAndSlant) {
  // Mode 3 with 200: X distances from the box corner double, Y stays.
  Select({Move(1, 1), Draw(3, 1), Draw(3, 4)});
  Feed({Typed("200")});
  DragTransform(kDragStretchX, kPlaceMove);
  EXPECT_EQ(RecordBytes(Selection()), RecordBytes({Move(1, 1), Draw(5, 1), Draw(5, 4)}));
  // Mode 5 with 45: a point one unit above the reference moves by -1 in X.
  Select({Move(2, 2), Draw(2, 3), Draw(4, 2)});
  Feed({Typed("45")});
  DragTransform(kDragSlant, kPlaceMove);
  const Records r = Selection();
  EXPECT_NEAR(r[1].X, 1, 1e-6);
  EXPECT_EQ(+r[1].Y, 3);
  EXPECT_EQ(+r[2].X, 4);
  // Mode 2 with 50 about the lower-left corner.
  Select({Move(2, 2), Draw(6, 10)});
  Feed({Typed("50")});
  DragTransform(kDragScale, kPlaceMove);
  EXPECT_EQ(RecordBytes(Selection()), RecordBytes({Move(2, 2), Draw(4, 6)}));
}

TEST_F(DragTransformTest, CopyMoveLeavesTheOriginalAndUndoRestoresIt) {
  PutLayer(0, {Move(50, 50), Draw(60, 60)});
  Select(Square(0, 0, 10, 10));
  const std::string layer = Layer(0), selection = ReadFile(kSelectionFileName);
  // The reference point typed, then the offset.
  Feed({Typed("0 0"), Typed("5 -2")});
  DragTransform(kDragMove, kPlaceCopy);
  EXPECT_EQ(RecordBytes(Selection()), RecordBytes(Square(5, -2, 15, 8)));
  Records expected = {Move(50, 50), Draw(60, 60)};
  for (const TElementRec& e : Square(0, 0, 10, 10)) expected.push_back(e);
  EXPECT_EQ(RecordBytes(LayerRecords(0)), RecordBytes(expected));
  ASSERT_TRUE(UndoRedo(0));
  EXPECT_EQ(Layer(0), layer);
  EXPECT_EQ(ReadFile(kSelectionFileName), selection);
}

TEST_F(DragTransformTest, AbsoluteMoveAlongXAndCancelledInsert) {
  // Along X with an absolute position: the reference lands on X = 30.
  Select(Square(0, 0, 10, 10));
  Feed({Typed("10 10"), Typed("30")});
  DragTransform(kDragMoveX | kDragAbsolute, kPlaceMove);
  EXPECT_EQ(RecordBytes(Selection()), RecordBytes(Square(20, 0, 30, 10)));
  // Inserted elements carry the marker as reference; the right button drops them.
  Select({TElementRec{kOpMove, 0, 0, -3}, Move(1, 1), Draw(2, 2)});
  testing::UseScriptedInput(testing::RightClickAt(300, 300));
  DragTransform(kDragMove | kDragAbsolute, kPlaceInsert);
  EXPECT_EQ(SelectionActive, 0);
  EXPECT_TRUE(Selection().empty());
  EXPECT_TRUE(LayerRecords(0).empty());
}

TEST_F(DragTransformTest, RotationByPointerStraightAboveTurnsNothing) {
  Select(Square(10, 10, 20, 20));
  const std::string before = ReadFile(kSelectionFileName);
  const platform::Point ref = Pixel(10, 10);
  Feed({testing::ClickAt(ref.x, ref.y), testing::ClickAt(ref.x, ref.y - 100)});
  DragTransform(kDragRotate, kPlaceMove);
  EXPECT_EQ(ReadFile(kSelectionFileName), before);
  // A typed angle of 90 turns about the typed reference point.
  Feed({Typed("10 10"), Typed("90")});
  DragTransform(kDragRotate, kPlaceMove);
  const Records r = Selection();
  EXPECT_NEAR(r[1].X, 10, 1e-4);
  EXPECT_NEAR(r[1].Y, 20, 1e-4);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
