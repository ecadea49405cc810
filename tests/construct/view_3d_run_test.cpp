// A new user's look at a cut-out in depth: a 40 x 30 rectangle drawn and
// machined as a cut-out outside with the shipped "End Mill 3mm" (tool 5,
// depth 1.5) into layer 2, which is made current; then the Output menu's
// "3D view": the angle panel tilted up twice, the rapid display switched to
// its hidden mode, a zoom window, the Z level 0.75; after a redraw the view
// again with both angles turned to 0, which shows the path flat in height
// colours.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "foundation/settings_file.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::Click;
using testing::Idle;

std::string Typed(const char* text) {
  return Idle(25) + "text \"" + text + "\"\n" + Idle(5) + "key Enter\n" + Idle(5);
}

int RunsDown(const platform::Surface& s, int32_t x, int32_t y1, int32_t y2,
             const std::function<bool(uint32_t)>& match) {
  int runs = 0;
  bool in = false;
  for (int32_t y = y1; y <= y2; ++y) {
    const bool m = match(s.At(x, y));
    if (m && !in) ++runs;
    in = m;
  }
  return runs;
}

bool Cyan(uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return g > 180 && b > 180 && r < 120;
}
bool Dark(uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return r < 70 && g < 70 && b < 70;
}
bool White(uint32_t p) { return (p & 0xFFFFFF) == 0xFFFFFF; }

TEST(View3DRun, CutOutSeenRotatedWithItsZLevelThenFlatInHeightColours) {
  const testing::ScriptedRun run("view3d");
  const fs::path& base = run.base;
  auto shot = [&](const char* name) { return run.Shot(name); };
  // The angle panel's buttons on an 800 x 600 screen.
  const char* up = "499 235";
  const char* down = "499 315";
  const char* left = "459 275";
  const char* mode = "499 275";
  const char* ok = "470 354";
  std::string angles0;
  for (int i = 0; i < 8; ++i) angles0 += Click(down, 5);
  for (int i = 0; i < 6; ++i) angles0 += Click(left, 5);

  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Draw, "Rectangle" at (20, 20), 40 x 30; all selected.
      Click("70 10", 5) + Click("115 181", 20) + Typed("20 20") + Typed("40 30") + Idle(10) +
      "key Ctrl+A\n" + Idle(10) +
      // Toolpath, "Machining, drilling", "Cut out outside": tool 5 into layer 2.
      Click("264 10", 10) + Click("320 198", 20) + Click("560 225", 30) + "text \"5\"\n" +
      Idle(5) + "key Enter\n" + Idle(5) + "text \"2\"\n" + Idle(5) + "key Enter\n" + Idle(5) +
      "key F1\n" + Idle(40) +
      // Layer 2 current; Output, "3D view": tilted up twice.
      Click("10 100", 20) + Click("310 10", 5) + Click("345 181", 20) + Click(up, 5) +
      Click(up, 5) + shot("panel.bmp") +
      // Rapid display 1 -> 2 -> 3 -> 0 (hidden, with the Z level); OK; a
      // zoom window around the part; the level 0.75.
      Click(mode, 5) + Click(mode, 5) + Click(mode, 5) + Click(ok, 20) + Click("72 580", 10) +
      Click("495 272", 20) + "text \"0.75\"\n" + Idle(5) + "key Enter\n" + Idle(30) +
      shot("rotated.bmp") +
      // Redraw; the 3D view again with both angles turned back to 0.
      Click("538 37", 20) + Click("310 10", 5) + Click("345 181", 20) + angles0 +
      shot("level.bmp") + Click(ok, 20) + Click("72 580", 10) + Click("495 272", 20) + Idle(20) +
      shot("flat.bmp") + "close\n";
  EXPECT_EQ(run.Run(script), 0);

  // The last angles and the level are kept in the 3D view's settings.
  std::ifstream in(run.home / "ZARN.PAR", std::ios::binary);
  const std::string par((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = size_t(GetSectionOffset(5));
  ASSERT_GT(par.size(), at + 125);
  float tilt = -1, turn = -1, level = -1;
  std::memcpy(&tilt, par.data() + at + 87, 4);
  std::memcpy(&turn, par.data() + at + 91, 4);
  std::memcpy(&level, par.data() + at + 121, 4);
  EXPECT_EQ(tilt, 0.0f);
  EXPECT_EQ(turn, 0.0f);
  EXPECT_EQ(level, 0.75f);

  platform::Surface panel, rotated, flat;
  ASSERT_EQ(platform::ReadBmpFile((base / "panel.bmp").string(), panel), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base / "rotated.bmp").string(), rotated),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base / "flat.bmp").string(), flat), platform::BmpError::None);
  // The panel's white preview left of its buttons, the shaded box in it.
  EXPECT_TRUE(White(panel.At(240, 190)));
  EXPECT_FALSE(White(panel.At(330, 260)));
  // Rotated: down through the middle of the part the lines of the Z-level
  // grid (colour 11) follow each other.
  EXPECT_GE(RunsDown(rotated, 280, 280, 590, Cyan), 10);
  // Flat: no grid; the path at its full depth is the darkest colour of the
  // palette, crossed twice (top and bottom edge of the cut-out).
  EXPECT_EQ(RunsDown(flat, 280, 100, 590, Cyan), 0);
  EXPECT_EQ(RunsDown(flat, 280, 100, 590, Dark), 2);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
