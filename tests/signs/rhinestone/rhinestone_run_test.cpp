// A new user's run of the real program: a 60 x 40 rectangle in layer 0 gets
// stones along it (distance 3, diameter 2.8, into layer 2) from the
// rhinestone menu, the stones become circles of 2.8, and the drawing is
// written as a DIN/ISO program. The snapshots show the menu with its
// picture, the stones on the rectangle and the circles.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/rs274_check.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::Click;
using testing::Idle;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Dark(const platform::Surface& s, int32_t x, int32_t y) {
  const uint32_t p = s.At(x, y);
  return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 450;
}

TEST(RhinestoneRun, StonesAlongARectangleBecomeCirclesInTheNcProgram) {
  const testing::ScriptedRun run("stonerun");
  const std::vector<TElementRec> rectangle = {{kOpMove, 20, 20, 0},
                                              {kOpDraw, 80, 20, 0},
                                              {kOpDraw, 80, 60, 0},
                                              {kOpDraw, 20, 60, 0},
                                              {kOpDraw, 20, 20, 0}};
  std::ofstream(run.home / "Layer0.TMP", std::ios::binary)
      .write(reinterpret_cast<const char*>(rectangle.data()),
             std::streamsize(rectangle.size() * sizeof(TElementRec)));
  const std::string tab = "key Tab\n" + Idle(5);
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // The Draw menu opened and closed brings the drawing page to the
      // side panel; its "Rhinestone layout" opens the menu.
      Click("70 10", 5) + "key Esc\n" + Idle(5) + Click("697 301", 20) + run.Shot("menu.bmp") +
      // "Stones along lines": distance 3, diameter 2.8, layer 2; OK.
      Click("680 152", 30) + "text \"3\"\n" + Idle(5) + tab + "text \"2.8\"\n" + Idle(5) + tab +
      tab + tab + "text \"2\"\n" + Idle(5) + "key F1\n" + Idle(40) + run.Shot("stones.bmp") +
      // "Stones to circles" of 2.8 on that layer.
      Click("697 301", 20) + Click("680 244", 30) + "text \"2.8\"\n" + Idle(5) + tab +
      "key F1\n" + Idle(40) + run.Shot("circles.bmp") +
      // Output, "Machining output": Export, DIN/ISO, dialect 0, the name JOB.
      Click("310 10", 5) + Click("368 96", 60) + Click("590 25", 40) + Click("720 104", 40) +
      Click("625 335", 40) + "text \"JOB\"\n" + Idle(20) + "key Enter\n" + Idle(60) +
      "key Esc\n" + Idle(30) + "close\n";
  EXPECT_EQ(run.Run(script), 0);

  // Perimeter 200 at distance 3, nearest whole fit: 67 gaps of 2.985, the
  // stone on the closing corner left out. Three corners bring two stones
  // closer than 2.8 (at running lengths 59.70 / 62.69, 98.51 / 101.49 and
  // 158.21 / 161.19); the earlier of each goes: 64 stones.
  const std::string layerBytes = ReadAll(run.home / "Layer2.TMP");
  std::vector<TElementRec> layer(layerBytes.size() / sizeof(TElementRec));
  std::memcpy(layer.data(), layerBytes.data(), layer.size() * sizeof(TElementRec));
  int circles = 0;
  for (const TElementRec& r : layer) circles += r.Op == kOpMove ? 1 : 0;
  EXPECT_EQ(circles, 64);
  ASSERT_FALSE(layer.empty());
  EXPECT_EQ(uint8_t(layer[0].Op), kOpMove);
  EXPECT_NEAR(float(layer[0].X), 21.4f, 1e-3);  // the first stone (20, 20) + radius
  EXPECT_NEAR(float(layer[0].Y), 20.0f, 1e-3);

  // The program: the rectangle with tool 1, then one plunge per circle with
  // the tool of layer 2.
  const std::string nc = ReadAll(run.home / "JOB.TXT");
  const size_t second = nc.find("N2 T3");
  ASSERT_NE(second, std::string::npos) << nc;
  std::istringstream in(nc.substr(second));
  int plunges = 0;
  for (std::string l; std::getline(in, l);)
    if (l.rfind("G1 Z-", 0) == 0) ++plunges;
  EXPECT_EQ(plunges, 64);
  const size_t first = nc.find("G0 X21.4", second);
  ASSERT_NE(first, std::string::npos);
  EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(nc[first + 8])));
  EXPECT_EQ(testing::CheckRs274(nc), std::vector<std::string>{}) << nc;

  platform::Surface menu, stones, rings;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "menu.bmp").string(), menu), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "stones.bmp").string(), stones),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "circles.bmp").string(), rings),
            platform::BmpError::None);
  // The menu's picture: the tan template sheet left of the items, with
  // the blue stones on it.
  int tan = 0, blue = 0;
  for (int32_t y = 151; y <= 211; ++y)
    for (int32_t x = 550; x <= 595; ++x) {
      const uint32_t p = menu.At(x, y);
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      tan += r > 150 && g > 100 && b < 170 && r > b + 40 ? 1 : 0;
      blue += b > r + 60 ? 1 : 0;
    }
  EXPECT_GE(tan, 1500);
  EXPECT_GE(blue, 40);
  // A stone mark at (22.985, 20): 5.27 pixels a millimetre from x 20 at
  // pixel 145, its ring above and below the rectangle's edge at row 491.
  EXPECT_TRUE(Dark(stones, 160, 488));
  EXPECT_TRUE(Dark(stones, 160, 494));
  EXPECT_FALSE(Dark(stones, 168, 494));  // between two stones
  // The circle of 1.4 around it reaches 7 pixels below the edge.
  EXPECT_TRUE(Dark(rings, 160, 498));
  EXPECT_FALSE(Dark(stones, 160, 498));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
