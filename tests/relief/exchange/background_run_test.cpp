// A background picture laid under the drawing as a new user would, by the
// real program on a script: the top button's background menu, "Load
// background picture", the picture chosen in the file dialog; then the
// settings turn its level down to 3. The snapshots show the picture under
// the drawing, and darker after the settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/scripted_run.h"
#include "ui/picture_builders.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;

int Grey(const platform::Surface& s, int32_t x, int32_t y) {
  const uint32_t c = s.At(x, y);
  return int((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3;
}

TEST(BackgroundRun, PictureLiesUnderTheDrawingAndItsLevelDarkensIt) {
  const testing::ScriptedRun run("backgroundrun");
  // 240 x 160 pixels at 2835 per metre (84.7 x 56.4 mm): white with a dark
  // cross 16 pixels wide through the middle.
  testing::BmpSpec layout;
  layout.width = 240;
  layout.height = 160;
  layout.bits = 24;
  std::ofstream(run.home / "target.bmp", std::ios::binary)
      << testing::MakeBmp(layout, [](int x, int y) {
           return (x >= 112 && x < 128) || (y >= 72 && y < 88) ? 0x282828u : 0xFFFFFFu;
         });
  // The background button, item 4, the picture (the first file of the
  // list, below the four folders of the program folder) opened with Enter;
  // the picture is read and drawn row by row, each row looking for input.
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) + Click("638 38", 20) +
      Click("680 167", 30) + Click("98 190", 20) + "key Enter\n" + Idle(1500) +
      run.Shot("shown.bmp") +
      // The background button again, item 5: level 3, not inverted.
      Click("638 38", 30) + Click("680 188", 30) + "key Backspace\nkey Backspace\n" +
      "text \"3\"\n" + Idle(5) + "key Enter\n" + Idle(5) + "key N\n" + Idle(5) + "key Enter\n" +
      Idle(1500) + run.Shot("level.bmp") + Idle(10) + "close\n";
  ASSERT_EQ(run.Run(script), 0);

  platform::Surface shown, level;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "shown.bmp").string(), shown),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "level.bmp").string(), level),
            platform::BmpError::None);
  // The view fits the picture: X 0 at pixel 40, Y 0 at pixel 597, 6.8
  // pixels a millimetre. At the level of the default settings, 5 of 10, the
  // picture's white is half as bright as the drawing's own white above the
  // picture (5, 65); the cross's middle (42.3, 28.2) is darker still.
  const int cross = Grey(shown, 328, 404), white = Grey(shown, 74, 256);
  EXPECT_LT(cross, 40);
  EXPECT_GT(white, cross + 60);
  EXPECT_LT(white, 200);
  EXPECT_GT(Grey(shown, 74, 154), 240);
  // Level 3: the picture darker, the drawing's white as it was.
  EXPECT_LT(Grey(level, 74, 256), white - 25);
  EXPECT_GT(Grey(level, 74, 154), 240);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
