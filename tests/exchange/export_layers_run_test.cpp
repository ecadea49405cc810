// "Export layers" as a user reaches it, run by the real program with a
// script: a drawing with a square to engrave on layer 0, a border on layer 1
// and a pocket's helper rectangle on layer 7; Output, Machining output;
// layers 1 and 7 clicked off in the panel (they turn grey); Export, DIN/ISO.
// The NC program cuts layer 0 alone: the layers switched off are not
// machined, although layers above them stay on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "support/rs274_check.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::Click;
using testing::Idle;

void WriteLayer(const fs::path& file, float x0, float y0, float x1, float y1) {
  const TElementRec square[] = {{kOpMove, x0, y0, 0}, {kOpDraw, x1, y0, 0}, {kOpDraw, x1, y1, 0},
                                {kOpDraw, x0, y1, 0}, {kOpDraw, x0, y0, 0}};
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(square), sizeof square);
}

TEST(ExportLayersRun, TheLayersClickedOffAreNotMachined) {
  const testing::ScriptedRun run("exportlayers");
  WriteLayer(run.home / "Layer0.TMP", 40, 40, 60, 50);
  WriteLayer(run.home / "Layer1.TMP", 0, 0, 100, 100);
  WriteLayer(run.home / "Layer7.TMP", 20, 15, 80, 45);
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Output menu, "Machining output": the panel "Export layers"; the rows
      // of layer 1 ("1 V-Cutter 60") and layer 7 ("7 Ball Nose 3mm") clicked.
      Click("310 10", 5) + Click("368 96", 60) + Click("300 77", 10) + Click("300 197", 10) +
      // Export, DIN/ISO, OK for the dialect "DIN / ISO", the name JOB.
      Click("590 25", 40) + Click("720 104", 40) + Click("625 335", 40) + "text \"JOB\"\n" +
      Idle(20) + "key Enter\n" + Idle(60) + "key Esc\n" + Idle(30) + "close\n";
  EXPECT_EQ(run.Run(script), 0);

  const std::string nc = testing::ReadWholeFile(run.home / "JOB.TXT");
  ASSERT_FALSE(nc.empty());
  EXPECT_EQ(testing::CheckRs274(nc), std::vector<std::string>{}) << nc;
  // Layer 0's tool alone: neither layer 1's V-cutter 60 nor layer 7's ball nose.
  EXPECT_NE(nc.find("V-Cutter 30"), std::string::npos) << nc;
  EXPECT_EQ(nc.find("V-Cutter 60"), std::string::npos) << nc;
  EXPECT_EQ(nc.find("Ball Nose"), std::string::npos) << nc;
  // Every cut on layer 0's square: X 40 to 60, Y 40 to 50; its four sides there.
  const std::regex word("([XY])(-?[0-9.]+)");
  int cuts = 0;
  std::istringstream lines(nc);
  for (std::string l; std::getline(lines, l);) {
    if (l.rfind("G1", 0) != 0) continue;
    for (auto it = std::sregex_iterator(l.begin(), l.end(), word); it != std::sregex_iterator();
         ++it) {
      ++cuts;
      const double v = std::atof((*it)[2].str().c_str());
      EXPECT_GE(v, 40.0) << l;
      EXPECT_LE(v, (*it)[1] == "X" ? 60.0 : 50.0) << l;
    }
  }
  EXPECT_EQ(cuts, 4) << nc;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
