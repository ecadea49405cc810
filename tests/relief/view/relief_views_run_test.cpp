// The relief's views tried as a user would, by the real program on a script
// from an empty program folder: a raised block opened in the relief module,
// its height lines, then the render menu: the light dialog, the angle panel,
// a render and the rendered picture saved as BMP; on leaving the menu the
// relief is back byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/pixel_checks.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;
using testing::ReadWholeFile;

TEST(ReliefViewsRun, HeightLinesLightAngleRenderAndBmpThenTheReliefBack) {
  const testing::ScriptedRun run("relief-views");
  // 80 x 60 cells of 0.5 mm; a block 2 mm high over columns 20..59, rows
  // 15..44.
  const std::string relief = (run.base / "Block.ZRL").string();
  testing::WriteReliefFrom(relief, 60, 80, 0.5f, "Block", [](int r, int c) {
    return c >= 20 && c < 60 && r >= 15 && r < 45 ? 200 : 0;
  });
  // The relief tab; "Open relief"; the block.
  std::string script = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
                       Click("723 109", 100) + Click("672 173", 60) + "text \"" + relief +
                       "\"\n" + Idle(5) + "key Enter\nsettle\n" + Idle(30);
  // Milling, "Height lines" (17th row); Milling, "Render" (18th row).
  script += "key Alt+M\n" + Idle(20) + "click 203 300\nsettle\n" + Idle(20) +
            run.Shot("heights.bmp") + "key Alt+M\n" + Idle(20) + "click 203 317\nsettle\n" +
            Idle(20);
  // "Light": the left arrow once (WX 30 to 20 degrees), OK.
  script += Click("248 344", 30) + run.Shot("light.bmp") + Click("773 236", 20) +
            run.Shot("light-turned.bmp") + Click("705 316", 20) + "settle\n" + Idle(20);
  // "View direction": turned once, then Esc, which renders from above.
  script += Click("270 323", 30) + run.Shot("angle.bmp") + Click("453 234", 20) +
            run.Shot("angle-turned.bmp") + Click("527 354", 20) + "settle\n" + Idle(20);
  // "Drawing" renders; "Save as BMP picture" to OUT; Escape leaves the menu.
  script += Click("256 428", 10) + "settle\n" + Idle(20) + run.Shot("rendered.bmp") +
            Click("285 449", 30) + "text \"OUT\"\nkey Enter\nsettle\n" + Idle(20) +
            "key Esc\nsettle\n" + Idle(20) + "close\n";
  ASSERT_EQ(run.Run(script), 0);
  EXPECT_EQ(ReadWholeFile(run.base / "stdout.txt").find("script step"), std::string::npos);

  // Leaving the render menu puts the relief back as it was opened.
  EXPECT_EQ(ReadWholeFile(run.home / "RELAR0.TMR"), ReadWholeFile(relief));

  auto read = [&](const char* name) {
    platform::Surface s;
    EXPECT_EQ(platform::ReadBmpFile((run.base / name).string(), s), platform::BmpError::None)
        << name;
    return s;
  };
  const platform::Surface heights = read("heights.bmp"), light = read("light.bmp"),
                          lightTurned = read("light-turned.bmp"), angle = read("angle.bmp"),
                          angleTurned = read("angle-turned.bmp"),
                          rendered = read("rendered.bmp");
  ASSERT_EQ(heights.width, 800);
  // Height lines: the block's edge is the only change of height, so a row
  // and a column through the block each cross two lines, 40 and 30 cells
  // apart at the same scale.
  auto dark = [](uint32_t p) {
    return ((p >> 16) & 0xFF) < 90 && ((p >> 8) & 0xFF) < 90 && (p & 0xFF) < 90;
  };
  std::vector<int> across, down;
  for (int x = 40; x < 620; ++x)
    if (dark(heights.At(x, 280))) across.push_back(x);
  for (int y = 70; y < 596; ++y)
    if (dark(heights.At(326, y))) down.push_back(y);
  ASSERT_EQ(across.size(), 2u);
  ASSERT_EQ(down.size(), 2u);
  EXPECT_NEAR((across[1] - across[0]) * 30.0 / 40.0, down[1] - down[0], 2.0);
  // The light dialog's WX line changes with the arrow, its A and WY lines
  // do not (the pointer's cross runs down x 773, and the A line's top pixel
  // row is drawn anew); the angle panel's read-out changes with its turn.
  EXPECT_GT(testing::DifferingPixels(light, lightTurned, 720, 142, 765, 156), 0);
  EXPECT_EQ(testing::DifferingPixels(light, lightTurned, 675, 130, 765, 140), 0);
  EXPECT_EQ(testing::DifferingPixels(light, lightTurned, 675, 158, 765, 172), 0);
  EXPECT_GT(testing::DifferingPixels(angle, angleTurned, 480, 180, 535, 214), 0);
  EXPECT_GT(testing::DifferingPixels(angle, rendered, 230, 180, 430, 370), 1000);

  // The rendered picture: 80 x 60 in 8 bits, 0.5 mm cells = 2000 pixels a
  // metre, the bottom row first. The floor and the block's top both face
  // straight up: the same grey. The light stands left of and above the
  // relief (WX 20, WY -30), so the block's left and top walls are lighter
  // than the flat, its right and bottom walls darker.
  const std::string bmp = ReadWholeFile(run.home / "OUT.BMP");
  ASSERT_EQ(bmp.size(), 1078u + 80 * 60);
  auto le32 = [&](size_t at) {
    return uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 |
           uint32_t(uint8_t(bmp[at + 2])) << 16 | uint32_t(uint8_t(bmp[at + 3])) << 24;
  };
  EXPECT_EQ(le32(18), 80u);
  EXPECT_EQ(le32(22), 60u);
  EXPECT_EQ(le32(38), 2000u);
  auto grey = [&](int row, int column) {  // row 0 the top, as the relief stores it
    return int(uint8_t(bmp[1078 + 80 * (59 - row) + column]));
  };
  const int flat = grey(59, 0);
  EXPECT_EQ(grey(0, 79), flat);
  EXPECT_EQ(grey(29, 40), flat);
  EXPECT_GT(grey(15, 40), flat);  // top wall
  EXPECT_GT(grey(29, 20), flat);  // left wall
  EXPECT_LT(grey(44, 40), flat);  // bottom wall
  EXPECT_LT(grey(29, 59), flat);  // right wall
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
