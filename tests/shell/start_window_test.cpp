// The start window: its layout, the flag that switches it off, and the
// choices that leave the drawing alone.
#include "shell/start_window.h"

#include <gtest/gtest.h>

#include "drawing/drawing_file_fixture.h"
#include "foundation/drawing_device.h"
#include "shell/help_menu.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;

TEST(StartWindowTest, LayoutAndHits) {
  const TStartWindowLayout l = LayOutStartWindow(800, 600);
  EXPECT_EQ(l.X1, 160);
  EXPECT_EQ(l.Y1, 122);
  EXPECT_EQ(l.X2 - l.X1 + 1, 480);
  EXPECT_EQ(l.Y2 - l.Y1 + 1, 355);
  for (int i = 0; i < kStartChoices; ++i) {
    EXPECT_EQ(StartChoiceAt(l, l.Images[i].X1 + 5, l.Images[i].Y1 + 5), i + 1);
    EXPECT_EQ(StartChoiceAt(l, l.Labels[i].X1 + 40, l.Labels[i].Y1 + 5), i + 1);
  }
  EXPECT_EQ(StartChoiceAt(l, l.X1 + 5, l.Y1 + 5), 0);
  EXPECT_LE(l.Images[5].Y2, l.Y2);
}

class StartWindowRunTest : public testing::DrawingFileFixture {};

TEST_F(StartWindowRunTest, FlagChoicesAndClosing) {
  PutLayer(0, {Move(0, 0), Draw(3, 3)});
  const std::vector<platform::Pixel> before = platform::Framebuffer().pixels;
  // Switched off: nothing is shown.
  SetStartWindowWanted(false);
  ShowStartWindow();
  EXPECT_EQ(platform::Framebuffer().pixels, before);
  // Shown, and closed with its close box or the right button: no choice runs.
  SetStartWindowWanted(true);
  const TStartWindowLayout l = LayOutStartWindow(ScreenLastColumn + 1, ScreenLastRow + 1);
  std::deque<platform::Message> steps = {testing::MoveTo(5, 5)};
  testing::Click(steps, (l.Close.X1 + l.Close.X2) / 2, (l.Close.Y1 + l.Close.Y2) / 2);
  testing::UseFieldFeed(steps);
  ShowStartWindow();
  EXPECT_TRUE(StartWindowWanted());
  EXPECT_EQ(platform::Framebuffer().pixels, before);  // the screen is as it was
  // "Do not show again": the flag goes, the drawing stays.
  steps = {testing::MoveTo(5, 5)};
  testing::Click(steps, l.Labels[5].X1 + 40, l.Labels[5].Y1 + 5);
  testing::UseFieldFeed(steps);
  ShowStartWindow();
  EXPECT_FALSE(StartWindowWanted());
  EXPECT_EQ(Layer(0).size(), 26u);
  // "Go on with the last drawing" keeps everything as well.
  RunStartChoice(3);
  EXPECT_EQ(Layer(0).size(), 26u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
