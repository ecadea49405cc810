// A new user's run of the real program with a script: "OK" typed in the
// sign editor, the letters hatched from the Toolpath menu at a 0.5 mm step
// (answering yes to the end-distance question), then laser-hatched inside
// in three directions into layer 2. The snapshots show the dialogs with
// their explanatory pictures and the hatched letters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"
#include "machining/header_tools.h"
#include "machining/toolpath_header.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/build_paths.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::Click;
using testing::Idle;

std::string Key(const char* name, int idle = 3) { return std::string("key ") + name + "\n" + Idle(idle); }

std::vector<TElementRec> Records(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<TElementRec> out(bytes.size() / sizeof(TElementRec));
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(TElementRec));
  return out;
}

// How many drawn strokes longer than 1 run in each direction (whole
// degrees, 0 to 179).
std::map<int, int> Directions(const std::vector<TElementRec>& r) {
  std::map<int, int> out;
  for (size_t i = 1; i < r.size(); ++i) {
    if (r[i].Op != kOpDraw || (r[i - 1].Op != kOpMove && r[i - 1].Op != kOpDraw)) continue;
    const double dx = double(r[i].X) - r[i - 1].X, dy = double(r[i].Y) - r[i - 1].Y;
    if (std::hypot(dx, dy) < 1.0) continue;
    out[int(std::lround(std::atan2(dy, dx) * 180.0 / std::numbers::pi + 360.0)) % 180] += 1;
  }
  return out;
}

bool Blue(uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return b > r + 60 && b > g + 60;
}
bool Green(uint32_t p) { return ((p >> 8) & 0xFF) > ((p >> 16) & 0xFF) + 60; }
bool NotWhite(uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; }

// Separate runs of matching pixels down the column from y1 to y2.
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

TEST(MillingRun, SignLettersHatchedThenLaserHatchedInThreeDirections) {
  const testing::ScriptedRun run("millrun");
  const fs::path& base = run.base;
  const fs::path& home = run.home;
  auto shot = [&](const char* name) { return run.Shot(name); };

  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Text menu, "Text": the sign editor; "OK" typed, the editor left.
      Click("139 10", 5) + Click("172 28", 30) + "text \"OK\"\n" + Idle(20) + "key Esc\n" +
      Idle(10) + "key B\n" + Idle(30) +
      // Toolpath menu, "Hatching": on to the line spacing, 0.5 typed; OK,
      // and yes to bringing the end distance (0.5) down to half the step.
      Click("264 10", 5) + Click("297 164", 30) + Key("Tab") + Key("Tab") + Key("Tab") +
      Key("Tab") + "text \"0.5\"\n" + Idle(10) + shot("hatch.bmp") + Key("F1", 20) +
      Key("Y", 300) + shot("hatched.bmp") +
      // Toolpath menu, "Laser directions": target layer 2, side 2 (inside
      // the letters), line spacing 0.2, three directions; OK.
      Click("264 10", 5) + Click("297 232", 30) + Key("Tab") + "text \"2\"\n" + Idle(10) +
      Key("Tab") + Key("Tab") + Key("Down") + Key("Tab") + Key("Tab") + "text \"0.2\"\n" +
      Idle(10) + Key("Tab") + Key("Tab", 10) + Key("Up", 10) + shot("laser.bmp") +
      Key("F1", 400) + shot("lasered.bmp") + "close\n";
  EXPECT_EQ(run.Run(script), 0);

  // Layer 16 (the stored target): one hatch block of the tool of layer 0.
  const std::vector<TElementRec> hatch = Records(home / "Layer16.TMP");
  ASSERT_GT(hatch.size(), 13u);
  EXPECT_EQ(hatch[0].Op, kOpBoxMin);
  EXPECT_EQ(ElementRecRawZ(hatch[0]), int32_t(hatch.size()));
  EXPECT_EQ(std::bit_cast<uint32_t>(float(hatch[9].X)), KindBits(kKindHatching));
  EXPECT_GE(Directions(hatch)[0], 10);

  // Layer 2: the laser block, its lines at 0, 60 and 120 degrees.
  const std::vector<TElementRec> laser = Records(home / "Layer2.TMP");
  ASSERT_GT(laser.size(), 13u);
  EXPECT_EQ(ElementRecRawZ(laser[0]), int32_t(laser.size()));
  TToolRec tool{};
  ReadToolFromHeaderRecords(laser.data(), tool);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(tool.Name + 1), tool.Name[0]),
            "Laser 3 direction(s)");
  // Many lines in each of the three directions; the outline of the letters
  // adds at most a few strokes in any other.
  for (const auto& [angle, count] : Directions(laser)) {
    if (angle == 0 || angle == 60 || angle == 120) {
      EXPECT_GE(count, 10) << angle;
    } else {
      EXPECT_LE(count, 4) << angle;
    }
  }
  for (int a : {0, 60, 120}) EXPECT_GE(Directions(laser)[a], 10) << a;

  // The letters' outlines stay text: layer 0 holds no copy of them.
  EXPECT_TRUE(Records(home / "Layer0.TMP").empty());

  platform::Surface dialog, hatched, laserDialog, lasered;
  ASSERT_EQ(platform::ReadBmpFile((base / "hatch.bmp").string(), dialog), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base / "hatched.bmp").string(), hatched), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base / "laser.bmp").string(), laserDialog),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((base / "lasered.bmp").string(), lasered), platform::BmpError::None);
  // The line-spacing picture above the fields: its four parallel lines.
  EXPECT_EQ(RunsDown(dialog, 330, 145, 282, Blue), 4);
  // The directions picture: the star's horizontal line.
  int longest = 0;
  for (int32_t y = 236; y <= 252; ++y) {
    int n = 0;
    for (int32_t x = 260; x < 400; ++x) n += Blue(laserDialog.At(x, y)) ? 1 : 0;
    longest = std::max(longest, n);
  }
  EXPECT_GE(longest, 100);
  // Down through the O: its outline twice and the hatch lines between.
  EXPECT_GE(RunsDown(hatched, 268, 118, 168, NotWhite), 8);
  // Filled by the laser lines in the colour of layer 2.
  int green = 0;
  for (int32_t y = 125; y <= 160; ++y) green += Green(lasered.At(268, y)) ? 1 : 0;
  EXPECT_GE(green, 20);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
