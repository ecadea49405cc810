// The tiled output as a user reaches it, run by the real program with a
// script: a DIN/ISO program drawing a rectangle 90 mm wide is imported, then
// "Export max. field" of the File page's export icons: the layers as they
// stand, tiles of 60 x 100 mm overlapping by 10 mm from the bottom-left
// corner (the drawing is one and a half tiles wide), and each tile sent to
// the DIN/ISO writer in its first dialect under a name of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::Click;
using testing::Idle;

std::string Key(const char* name, int idle = 5) { return std::string("key ") + name + "\n" + Idle(idle); }

// Empties the number field the editor stands in and types the value.
std::string Retype(const char* value) {
  std::string s = "key End\n";
  for (int i = 0; i < 8; ++i) s += "key Backspace\n";
  return s + "text \"" + value + "\"\n" + Idle(5) + Key("Enter");
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Dark(uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 110; }

TEST(TiledOutputRun, ADrawingWiderThanATileGoesOutAsOneProgramPerTile) {
  const testing::ScriptedRun run("tilerun");
  const fs::path program = run.base / "RECT.NC";
  std::ofstream(program) << "%\nN10 G0 X5 Y20 Z2\nN20 G1 Z-1 F300\nN30 G1 X95\nN40 G1 Y40\n"
                            "N50 G1 X5\nN60 G1 Y20\nN70 G0 Z2\nN80 M30\n";
  std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // File menu, Import, the full list, DIN/ISO; the program, 2D.
      Click("15 10", 10) + Click("60 130", 20) + Click("185 199", 20) + Click("320 542", 30) +
      "text \"" + program.string() + "\"\n" + Idle(10) + Key("Enter", 30) + Key("Enter", 2) +
      Key("N", 2) + Click("507 254", 40) +
      // The export icon "Export max. field"; the layer panel's Export.
      Click("698 333", 30) + Click("590 25", 60) +
      // The tile dialog: width 60, height 100, overlap X 10 as it is,
      // overlap Y 0; the bottom-left corner.
      Click("740 136", 10) + Retype("60") + Retype("100") + Key("Enter") + Retype("0") +
      Click("680 264", 20) + run.Shot("tiles.bmp") + Click("668 320", 30);
  // Each tile: yes, DIN/ISO from the export menu, the first dialect, a name.
  for (int n = 1; n <= 2; ++n)
    script += Key("Y", 30) + Click("723 324", 30) + Click("625 335", 30) + "text \"" +
              (run.base / ("TILE" + std::to_string(n) + ".TXT")).string() + "\"\n" + Idle(10) +
              Key("Enter", 60) + (n == 1 ? Click("783 317", 30) : Key("Esc", 30));
  script += "close\n";
  EXPECT_EQ(run.Run(script), 0);

  // One program per tile; every coordinate inside the tile, which is where
  // the machine's table lies: X 0 to 60, Y 0 to 100. The first tile holds
  // the rectangle's left part up to the tile's edge, the second its right
  // part from X 50 (now 0) to X 95 (now 45).
  const std::regex word("([XY])(-?[0-9.]+)");
  for (int n = 1; n <= 2; ++n) {
    const std::string text = Read(run.base / ("TILE" + std::to_string(n) + ".TXT"));
    ASSERT_FALSE(text.empty()) << n;
    EXPECT_NE(text.find("G1 X"), std::string::npos) << text;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it) {
      const double v = std::atof((*it)[2].str().c_str());
      EXPECT_GE(v, 0.0) << n << " " << it->str();
      EXPECT_LE(v, (*it)[1] == "X" ? 60.0 : 100.0) << n << " " << it->str();
    }
    EXPECT_NE(text.find(n == 1 ? "G1 X60" : "G1 X45"), std::string::npos) << text;
  }

  // The dialog's picture (5.27 pixels a millimetre, X 0 at pixel 39, Y 0
  // at 595): the rectangle under the tiles, the strip both tiles share
  // (X 50 to 60) hatched with vertical lines, and the tile numbers.
  platform::Surface shot;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "tiles.bmp").string(), shot), platform::BmpError::None);
  auto px = [](double x) { return int32_t(std::lround(39.4 + 5.27 * x)); };
  auto py = [](double y) { return int32_t(std::lround(594.7 - 5.27 * y)); };
  auto darkNear = [&](int32_t x, int32_t y) {
    for (int32_t dy = -2; dy <= 2; ++dy)
      if (Dark(shot.At(x, y + dy))) return true;
    return false;
  };
  EXPECT_TRUE(darkNear(px(25), py(40)));
  EXPECT_TRUE(darkNear(px(80), py(20)));
  EXPECT_FALSE(Dark(shot.At(px(25), py(30))));
  int lines = 0;
  bool in = false;
  for (int32_t x = px(50) + 2; x < px(60) - 1; ++x) {
    const bool d = Dark(shot.At(x, py(70)));
    if (d && !in) ++lines;
    in = d;
  }
  EXPECT_GE(lines, 5);
  // Outside the strip, no hatching.
  EXPECT_FALSE(Dark(shot.At(px(30), py(70))));
  EXPECT_FALSE(Dark(shot.At(px(75), py(70))));
  // The first tile's number at its top-left corner.
  auto darkIn = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int n = 0;
    for (int32_t y = y1; y <= y2; ++y)
      for (int32_t x = x1; x <= x2; ++x) n += Dark(shot.At(x, y)) ? 1 : 0;
    return n;
  };
  EXPECT_GT(darkIn(px(0) + 3, py(100) + 2, px(0) + 12, py(100) + 14), 3);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
