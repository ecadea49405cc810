// The overview window: the starting box, paging, growing and shrinking the
// view rectangle, and a run that is cancelled or picks a new view.
#include "shell/overview.h"

#include <gtest/gtest.h>

#include "drawing/drawing_file_fixture.h"
#include "foundation/drawing_device.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::Message;

TBoxRec Box(float x1, float y1, float x2, float y2) {
  return TBoxRec{{kOpBoxMin, x1, y1}, {kOpBoxMax, x2, y2}};
}

TEST(OverviewTest, StartBoxIsTheViewOrTheTopLeftPart) {
  const TBoxRec work = Box(0, 0, 100, 50);
  const TBoxRec small = OverviewStartBox(Box(10, 10, 30, 20), work);
  EXPECT_FLOAT_EQ(small.Min.X, 10);
  EXPECT_FLOAT_EQ(small.Max.Y, 20);
  // Zoomed out to the whole work area: the top-left 40 %.
  const TBoxRec whole = OverviewStartBox(Box(-5, -5, 105, 55), work);
  EXPECT_FLOAT_EQ(whole.Min.X, 0);
  EXPECT_FLOAT_EQ(whole.Max.X, 40);
  EXPECT_FLOAT_EQ(whole.Min.Y, 30);
  EXPECT_FLOAT_EQ(whole.Max.Y, 50);
}

TEST(OverviewTest, GrowAndShrinkStopAtTheirLimits) {
  const TBoxRec work = Box(0, 0, 100, 50);
  TOverviewRect r{50, 25, 10, 5};
  for (int i = 0; i < 100; ++i) OverviewGrow(r, work);
  EXPECT_FLOAT_EQ(r.HalfWidth, 100);  // twice half the work area
  EXPECT_FLOAT_EQ(r.HalfHeight, 50);
  for (int i = 0; i < 200; ++i) OverviewShrink(r, work);
  EXPECT_FLOAT_EQ(r.HalfWidth, 2.5f);  // 5 % of half the work area
  EXPECT_FLOAT_EQ(r.HalfHeight, 1.25f);
}

TEST(OverviewTest, PagingWrapsToTheNextRowAndBackToTheTop) {
  // Three rectangles wide, two high.
  const TBoxRec work = Box(0, 0, 60, 40);
  TOverviewRect r{10, 30, 10, 10};
  std::vector<std::pair<float, float>> seen;
  for (int i = 0; i < 7; ++i) {
    OverviewNextPage(r, work);
    seen.emplace_back(r.CentreX, r.CentreY);
  }
  const std::vector<std::pair<float, float>> expected = {
      {30, 30}, {50, 30}, {10, 10}, {30, 10}, {50, 10}, {10, 30}, {30, 30}};
  EXPECT_EQ(seen, expected);
  // Backwards: past the left edge to the right end of the row above, past
  // the top to the bottom.
  r = {10, 30, 10, 10};
  OverviewPreviousPage(r, work);
  EXPECT_FLOAT_EQ(r.CentreX, 50);
  EXPECT_FLOAT_EQ(r.CentreY, 10);
  r = {10, 10, 10, 10};
  OverviewPreviousPage(r, work);
  EXPECT_FLOAT_EQ(r.CentreX, 50);
  EXPECT_FLOAT_EQ(r.CentreY, 30);
}

class OverviewRunTest : public testing::DrawingFileFixture {
 protected:
  void SetUp() override {
    DrawingFileFixture::SetUp();
    WorkArea = Box(0, 0, 200, 100);
    TScreenAreaRec area{0, 0, 50, 799, 599};
    SetDrawingArea(area);
    FitViewToBox(Box(20, 20, 60, 40));
    StoredView = Box(20, 20, 60, 40);
  }
};

TEST_F(OverviewRunTest, RightClickCancelsALeftClickPicksTheBoxUnderIt) {
  const float left = ViewLeft, top = ViewTop;
  TBoxRec box = StoredView;
  uint8_t exitCode = 0;
  const TButtonRec cancel = ActiveButton(500, 100, 520, 120);
  std::deque<Message> steps = {testing::MoveTo(300, 300)};
  testing::RightClick(steps);
  testing::UseFieldFeed(steps);
  OverviewWindow(200, 150, 600, 350, cancel, box, exitCode);
  EXPECT_EQ(exitCode, 3);
  EXPECT_FLOAT_EQ(ViewLeft, left);
  EXPECT_FLOAT_EQ(ViewTop, top);
  EXPECT_EQ(ScreenRight, 799);
  EXPECT_FLOAT_EQ(box.Min.X, 20);

  // The middle of the inner rectangle lies near the middle of the work area
  // (the fit leaves a few pixels of margin at the left and bottom).
  steps = {testing::MoveTo(400, 250), testing::MoveTo(400, 250)};
  testing::Click(steps, 400, 250);
  testing::UseFieldFeed(steps);
  OverviewWindow(200, 150, 600, 350, cancel, box, exitCode);
  EXPECT_EQ(exitCode, 2);
  EXPECT_NEAR((box.Min.X + box.Max.X) / 2, 100, 4.0);
  EXPECT_NEAR((box.Min.Y + box.Max.Y) / 2, 50, 4.0);
  EXPECT_NEAR(box.Max.X - box.Min.X, 40, 0.01);
  EXPECT_FLOAT_EQ(ViewLeft, left);  // the view itself changes only in the command
}

TEST_F(OverviewRunTest, ASmallDrawingAreaOpensNothing) {
  TScreenAreaRec area{0, 0, 50, 40, 90};  // a quarter is 10 pixels
  SetDrawingArea(area);
  const uint32_t before = platform::Framebuffer().pixels.size();
  const std::vector<platform::Pixel> pixels = platform::Framebuffer().pixels;
  OverviewCommand();
  EXPECT_EQ(platform::Framebuffer().pixels.size(), before);
  EXPECT_EQ(platform::Framebuffer().pixels, pixels);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
