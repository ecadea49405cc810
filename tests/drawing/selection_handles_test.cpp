// The handles around the selection: a drag of a corner scales the selection
// from the opposite corner, a drag inside the frame moves it, and either ends
// exactly where the pointer was let go.
#include "drawing/selection_handles.h"

#include <gtest/gtest.h>

#include "drawing/selection_transform.h"
#include "drawing/transform_fixture.h"
#include "foundation/settings_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::LeftDown;
using testing::LeftUp;
using testing::Move;
using testing::MoveWithLeft;
using testing::RecordBytes;
using testing::Square;

class SelectionHandlesTest : public testing::TransformFixture {
 protected:
  void SetUp() override {
    TransformFixture::SetUp();
    // Four pixels a millimetre from the world origin at the drawing area's
    // lower left corner (35, 580): a pixel is a quarter millimetre, so every
    // pixel below is an exact world point.
    ScaleX = ScaleY = 4.0f;
    ViewLeft = ViewBottom = 0.0f;
    ViewRight = float(ScreenRight - ScreenLeft) / ScaleX;
    ViewTop = float(ScreenBottom - ScreenTop) / ScaleY;
    GridActive = 0;
    ShowHandles = 1;
  }
  static int16_t Px(float x) { return int16_t(35 + 4 * x); }
  static int16_t Py(float y) { return int16_t(580 - 4 * y); }

  // Presses the left button at the world point (as the main input loop has
  // seen it when it calls HandleClick), then hands over the rest of the drag.
  void PressAt(float x, float y, std::deque<platform::Message> rest) {
    PressAtPixel(Px(x), Py(y), std::move(rest));
  }
  // The handle squares stand just outside the box: a press on one is a few
  // pixels off its box point.
  void PressAtPixel(int16_t px, int16_t py, std::deque<platform::Message> rest) {
    std::deque<platform::Message> steps{LeftDown(px, py)};
    for (auto& m : rest) steps.push_back(m);
    platform::UseHeadlessBackend(1024, 768);  // the last drag's input is used up
    testing::SettleInput();
    // A message every second look for input, counted by this backend: some
    // arrive while a poll reads the keys after it has read the pointer.
    testing::PacingRules rules = testing::Pacing(false, true);
    rules.waits = 1;
    testing::UseInput(std::make_unique<testing::PacedInput>(testing::AsSteps(std::move(steps)),
                                                            std::move(rules)));
    do PollInput();
    while (MouseButtonState != kButtonLeft);
    ASSERT_EQ(MouseX, px);
    ASSERT_EQ(MouseY, py);
  }

  TBoxRec Box() {
    TBoxRec box;
    SelectionBox(box);
    return box;
  }
};

TEST_F(SelectionHandlesTest, ACornerDragScalesFromTheOppositeCornerToWhereItWasLetGo) {
  // The top-right handle of (20, 20)-(60, 40) dragged to (80, 50): factor 1.5.
  // The pointer moves in steps, and the button comes up at the last one.
  Select(Square(20, 20, 60, 40));
  TBoxRec box = Box();
  TSelectionHandles handles;
  ComputeHandles(box, handles);
  PressAtPixel(int16_t(Px(60) + 3), int16_t(Py(40) - 3),
                    {MoveWithLeft(Px(65), Py(42.5f)), MoveWithLeft(Px(70), Py(45)),
                MoveWithLeft(Px(75), Py(47.5f)), MoveWithLeft(Px(80), Py(50)),
                LeftUp(Px(80), Py(50))});
  ASSERT_TRUE(HandleClick(handles, box, true));
  EXPECT_EQ(RecordBytes(Selection()), RecordBytes(Square(20, 20, 80, 50)));
  EXPECT_EQ(+box.Min.X, 20.0f);
  EXPECT_EQ(+box.Min.Y, 20.0f);
  EXPECT_EQ(+box.Max.X, 80.0f);
  EXPECT_EQ(+box.Max.Y, 50.0f);

  // The bottom-middle handle (Y only): the button comes up at a place the
  // pointer had not been reported at before; the release's place counts.
  // From (20, 20)-(80, 50) down to y = 5: fy = (50 - 5) / 30 = 1.5.
  handles = TSelectionHandles{};
  ComputeHandles(box, handles);
  PressAtPixel(Px(50), int16_t(Py(20) + 3), {MoveWithLeft(Px(50), Py(15)), LeftUp(Px(50), Py(5))});
  ASSERT_TRUE(HandleClick(handles, box, true));
  EXPECT_EQ(RecordBytes(Selection()), RecordBytes(Square(20, 5, 80, 50)));
}

TEST_F(SelectionHandlesTest, AFrameDragMovesBySteppedPointerMovesToTheRelease) {
  // Inside the frame of (20, 20)-(60, 40), a drag of (+10, -10) in steps.
  Select(Square(20, 20, 60, 40));
  TBoxRec box = Box();
  TSelectionHandles handles;
  ComputeHandles(box, handles);
  PressAt(30, 30,
          {MoveWithLeft(Px(32.5f), Py(27.5f)), MoveWithLeft(Px(35), Py(25)),
           MoveWithLeft(Px(37.5f), Py(22.5f)), MoveWithLeft(Px(40), Py(20)), LeftUp(Px(40), Py(20))});
  ASSERT_TRUE(HandleClick(handles, box, true));
  EXPECT_EQ(RecordBytes(Selection()), RecordBytes(Square(30, 10, 70, 30)));

  // Again, with the button let go beyond the last reported move: (-5, +2.5).
  ComputeHandles(box, handles);
  PressAt(50, 20, {MoveWithLeft(Px(47.5f), Py(21.25f)), LeftUp(Px(45), Py(22.5f))});
  ASSERT_TRUE(HandleClick(handles, box, true));
  EXPECT_EQ(RecordBytes(Selection()), RecordBytes(Square(25, 12.5f, 65, 32.5f)));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
