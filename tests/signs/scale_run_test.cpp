// A scale made as a new user would, by the real program on a script: the
// scale generator from the Text menu, the origin typed, length 80 with the
// levels 10 / 5 / 1, the numbers 4 mm high from 0 in steps of 10, the scale
// written into the drawing and machined with the 30 degree V-cutter as a
// DIN/ISO program. The program holds every tick and the number strokes;
// the snapshots show the preview with its anchor marks, the level dialog
// and the scale on the plate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool White(const platform::Surface& s, int32_t x, int32_t y) {
  return (s.At(x, y) & 0xFFFFFF) == 0xFFFFFF;
}
// Any pixel of the box that is not white.
bool Marked(const platform::Surface& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x)
      if (!White(s, x, y)) return true;
  return false;
}

// One cut: a plunge at (x, y) and the feed moves after it.
struct Cut {
  float x0, y0, x1, y1;
};

std::vector<Cut> Cuts(const std::string& nc) {
  std::vector<Cut> cuts;
  std::istringstream in(nc);
  float x = 0, y = 0;
  bool down = false;
  for (std::string l; std::getline(in, l);) {
    const bool feed = l.rfind("G1", 0) == 0, rapid = l.rfind("G0", 0) == 0;
    if (!feed && !rapid) continue;
    float z = 1;
    bool hasZ = false;
    for (size_t at = 0; (at = l.find_first_of("XYZ", at)) != std::string::npos; ++at) {
      const float v = std::strtof(l.c_str() + at + 1, nullptr);
      if (l[at] == 'X') x = v;
      if (l[at] == 'Y') y = v;
      if (l[at] == 'Z') {
        z = v;
        hasZ = true;
      }
    }
    if (hasZ && z >= 0) down = false;
    if (feed && hasZ && z < 0 && !down) {
      down = true;
      cuts.push_back({x, y, x, y});
    } else if (feed && down) {
      cuts.back().x1 = x;
      cuts.back().y1 = y;
    }
  }
  return cuts;
}

TEST(ScaleRun, ScaleOfEightyMillimetresBecomesAnNcProgram) {
  const testing::ScriptedRun run("scalerun");
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Text menu, "Scale": the scale generator, straight.
      Click("139 10", 5) + Click("175 130", 30) +
      // "Origin": typed as X and Y; "Length:" 80.
      Click("700 75", 10) + "text \"10 30\"\n" + Idle(10) + "key Enter\n" + Idle(20) +
      Click("700 109", 20) + "text \"80\"\n" + Idle(10) + "key Enter\n" + Idle(20) +
      run.Shot("preview.bmp") +
      // "Level 1:" looked at and left as it is.
      Click("700 160", 20) + run.Shot("level.bmp") + "key Esc\n" + Idle(20) +
      // "Scale texts": height 4 for every line, then the numbering 0, 10.
      Click("700 313", 30) + Click("700 143", 20) + "text \"4\"\n" + Idle(10) + "key Enter\n" +
      Idle(20) + Click("700 296", 30) + "text \"0\"\n" + Idle(5) + "key Enter\n" + Idle(5) +
      "text \"10\"\n" + Idle(5) + "key Enter\n" + Idle(30) + "key B\n" + Idle(30) +
      // "Write scale".
      Click("700 415", 30) + run.Shot("plate.bmp") +
      // Toolpath menu, "Tools": tool 0, the V-cutter 30, and OK.
      Click("264 10", 5) + Click("290 28", 30) + Click("100 57", 20) + Click("602 15", 30) +
      // Output menu, "Machining output": DIN/ISO, dialect "DIN / ISO", the name JOB.
      Click("310 10", 5) + Click("368 96", 60) + Click("590 25", 40) + Click("720 104", 40) +
      Click("625 335", 40) + "text \"JOB\"\n" + Idle(20) + "key Enter\n" + Idle(60) +
      "key Esc\n" + Idle(30) + "close\n";
  ASSERT_EQ(run.Run(script), 0);

  const std::string nc = ReadAll(run.home / "JOB.TXT");
  EXPECT_NE(nc.find("V-Cutter 30"), std::string::npos);
  EXPECT_NE(nc.find("M30"), std::string::npos);
  EXPECT_EQ(testing::CheckRs274(nc), std::vector<std::string>{});

  // Every millimetre from 10 to 90 a tick up from Y 30: 8 mm at the tens,
  // 5 at the fives, 3.5 else.
  std::map<int, float> ticks;
  int strokesAbove = 0;
  for (const Cut& c : Cuts(nc)) {
    if (std::fabs(c.x0 - c.x1) < 1e-3f && std::fabs(c.y0 - 30) < 1e-3f) {
      ticks[int(std::lround(c.x0))] = c.y1 - 30;
    } else if (c.y0 >= 39.5f && c.y1 >= 39.5f && c.y0 <= 44.5f) {
      ++strokesAbove;  // the numbers stand 10 mm above the line, 4 mm high
    }
  }
  ASSERT_EQ(ticks.size(), 81u);
  for (int x = 10; x <= 90; ++x) {
    const int mm = x - 10;
    const float want = mm % 10 == 0 ? 8.0f : mm % 5 == 0 ? 5.0f : 3.5f;
    EXPECT_NEAR(ticks[x], want, 1e-3) << x;
  }
  // "0", "10", ..., "80": 17 digits of at least one stroke each.
  EXPECT_GE(strokesAbove, 17);

  platform::Surface preview, level, plate;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "preview.bmp").string(), preview),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "level.bmp").string(), level),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "plate.bmp").string(), plate),
            platform::BmpError::None);
  // The view: X 0 at pixel 40, Y 0 at pixel 596, 5.27 pixels a millimetre.
  auto px = [](float x) { return int32_t(std::lround(40 + 5.27 * x)); };
  auto py = [](float y) { return int32_t(std::lround(596 - 5.27 * y)); };
  // The preview: the tick at 10 and its anchor mark at (10, 40); nothing
  // between the ticks at 10 and 11 over the line.
  EXPECT_TRUE(Marked(preview, px(10) - 1, py(34), px(10) + 1, py(34)));
  EXPECT_TRUE(Marked(preview, px(10) - 2, py(40) - 2, px(10) + 2, py(40) + 2));
  EXPECT_FALSE(Marked(preview, px(10.5f) - 1, py(32), px(10.5f) + 1, py(32)));
  // The level dialog stands over the drawing at the top of the screen.
  EXPECT_FALSE(White(level, 300, 78));
  EXPECT_FALSE(White(level, 300, 130));
  EXPECT_TRUE(White(preview, 300, 130));
  // On the plate: the tick at 50 and the "4" of "40" above it.
  EXPECT_TRUE(Marked(plate, px(50) - 1, py(34), px(50) + 1, py(34)));
  EXPECT_TRUE(Marked(plate, px(47), py(44), px(53), py(40)));
  EXPECT_FALSE(Marked(plate, px(42), py(58), px(48), py(52)));  // nothing above them
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
