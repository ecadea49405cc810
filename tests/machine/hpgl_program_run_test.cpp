// The HP-GL plot file and the HP-GL import end to end in the real program:
// a circle drawn through the Draw menu, written by File -> Export with
// HP-GL as the remembered export format, and read back by File -> Import.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/dispatch/exchange_menus.h"
#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "support/element_file_io.h"
#include "support/plot_fixture.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Idle;

std::string Typed(const char* text) {
  return Idle(25) + "text \"" + text + "\"\n" + Idle(5) + "key Enter\n" + Idle(5);
}

TEST(HpglProgramRun, ACircleGoesOutAsAPlotFileAndComesBack) {
  testing::ScriptedRun run("hpgl-run");
  // A fresh settings file whose remembered export is the HP-GL plot file.
  WriteDefaultSettings();
  RememberExport(3103);
  // Both file dialogs open in the program folder.
  for (int16_t section : {int16_t(11), int16_t(50)}) {
    uint8_t folder[256] = {};
    const std::string home = run.home.string() + "/";
    folder[0] = uint8_t(home.size());
    std::copy(home.begin(), home.end(), folder + 1);
    WriteSection(section, folder, sizeof folder);
  }
  std::ofstream(run.home / "ZARN.PAR", std::ios::binary)
      .write(reinterpret_cast<const char*>(SettingsBlock.bytes), kSettingsSize);

  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Draw menu, "Circle centre/rad.": centre (50, 50), radius 20.
      "click 70 10\n" + Idle(5) + "click 133 283\n" + Idle(20) + Typed("50 50") + Typed("20") +
      Idle(10) + "key Esc\n" + Idle(10) +
      // File, Export: the plot file named PLOT.
      "click 15 10\n" + Idle(5) + "click 60 147\n" + Idle(40) + Typed("PLOT") + Idle(60) +
      // File, Import, HP-GL, the plot file.
      "click 15 10\n" + Idle(5) + "click 60 130\n" + Idle(30) + "click 190 157\n" + Idle(30) +
      Typed("PLOT.PLT") + Idle(60) + "close\n";
  EXPECT_EQ(run.Run(script), 0);
  const std::string plot = [&] {
    std::ifstream in(run.home / "PLOT.PLT", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  const std::vector<std::string> lines = testing::CrLfLines(plot);
  ASSERT_GE(lines.size(), 10u) << plot;
  // The start, the pen of layer 0, one pen-up move to the circle and its
  // points, 20 mm (800 units of 0.025 mm) from the centre (50, 50).
  EXPECT_EQ(lines[0], "IN;");
  EXPECT_EQ(lines[1].substr(0, 2), "VS");
  EXPECT_EQ(lines[2], "SP1;");
  ASSERT_EQ(lines[3].substr(0, 2), "PU");
  size_t draws = 0;
  for (size_t i = 4; i < lines.size() && lines[i].substr(0, 2) == "PD"; ++i) {
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "PD%d %d;", &x, &y), 2) << lines[i];
    EXPECT_NEAR(std::hypot(x - 2000, y - 2000), 800, 1.5) << lines[i];
    ++draws;
  }
  EXPECT_GT(draws, 20u);
  EXPECT_EQ(lines.size(), 4 + draws + 2);  // then "PU0 0;" and "SP0;"

  // Layer 0 holds the drawn circle and behind it the one read back, each
  // point within one plotter step of the circle; the closing "PU0 0;" comes
  // back as a move to the origin.
  const testing::Records layer = testing::GetRecords((run.home / "Layer0.TMP").string());
  ASSERT_FALSE(layer.empty());
  EXPECT_EQ(+layer.back().Op, kOpMove);
  EXPECT_EQ(float(layer.back().X), 0.0f);
  EXPECT_EQ(float(layer.back().Y), 0.0f);
  size_t moves = 0, back = 0;
  for (size_t i = 0; i + 1 < layer.size(); ++i) {
    const TElementRec& r = layer[i];
    if (r.Op == kOpMove) ++moves;
    if (moves < 2) continue;
    EXPECT_NEAR(std::hypot(r.X - 50.0, r.Y - 50.0), 20, 0.025 + 0.002);
    ++back;
  }
  EXPECT_EQ(moves, 2u);
  EXPECT_EQ(back, draws + 1);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
