// The layer milling (command 1760) tried as a new user would, by the real
// program on a script: a dome of 20 x 20 mm as the current relief, the
// relief module entered from the Modules menu, the layer milling chosen from
// the Milling menu with the shipped ball tool 7 in 3 layers, then the path
// output through the export menu in dialect 0. The NC program holds three
// layers at increasing depth, each entered by a ramp, and every cut lies in
// the relief's frame; the snapshots show the dialog and the paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "relief/model/files/relief_header.h"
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

// 41 x 41 cells of 0.5 mm (20 x 20 mm), step 0.01: a dome 4 mm high.
std::string Dome() {
  TReliefHeader h{};
  FillReliefHeader(h, 41, 41, 0, 400, 0.5f, 0.5f, 0.01f, 0, 0, 0, "Dome");
  std::string b(reinterpret_cast<const char*>(&h), sizeof h);
  for (int r = 0; r < 41; ++r)
    for (int c = 0; c < 41; ++c) {
      const double d2 = (r - 20) * (r - 20) + (c - 20) * (c - 20);
      const int16_t v = int16_t(std::max(0.0, 400.0 - d2));
      b.append(reinterpret_cast<const char*>(&v), 2);
    }
  return b;
}

TEST(LayerMillingRun, ThreeRampedLayersOfADomeGoOut) {
  testing::ScriptedRun run("layer-milling");
  std::ofstream(run.home / "RELAR0.TMR", std::ios::binary) << Dome();
  std::string script = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10);
  script += Click("215 10", 10) + Click("242 130", 60);  // Modules, Relief
  script += Click("152 10", 20) + Click("200 62", 40);   // Milling, Layer milling
  script += "text \"7\"\nkey Enter\n" + Idle(10);        // the ball nose tool
  script += "text \"3\"\nkey Enter\n" + Idle(10) + run.Shot("dialog.bmp");
  script += Click("411 175", 20) + "settle\n" + Idle(20) + run.Shot("paths.bmp");
  script += Click("152 10", 20) + Click("200 198", 40);  // Milling, Path output
  script += Click("722 204", 30) + Click("625 335", 30);  // DIN/ISO, the first dialect
  script += "text \"" + (run.base / "DOME.TXT").string() + "\"\n" + Idle(10) + "key Enter\n" +
            Idle(60) + "key Esc\n" + Idle(30) + "close\n";
  ASSERT_EQ(run.Run(script), 0);
  EXPECT_EQ(ReadAll(run.base / "stdout.txt").find("script step"), std::string::npos);
  const std::string nc = ReadAll(run.base / "DOME.TXT");
  ASSERT_FALSE(nc.empty());
  EXPECT_EQ(testing::CheckRs274(nc), std::vector<std::string>{});

  // 4 mm in 3 layers: depths 1.333, 2.667 and 4, reached in that order;
  // each layer is entered by a ramp (a feed move in X or Y and Z at once);
  // no cut leaves the relief's frame, X and Y 0 to 20.
  const std::regex word("([XYZ])(-?[0-9.]+)");
  std::vector<double> depths;
  int ramps = 0;
  std::istringstream lines(nc);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("G1", 0) != 0 && line.rfind("G2", 0) != 0 && line.rfind("G3", 0) != 0) continue;
    bool xy = false, z = false;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), word); it != std::sregex_iterator();
         ++it) {
      const double v = std::atof((*it)[2].str().c_str());
      if ((*it)[1] == "Z") {
        z = true;
        if (depths.empty() || v < depths.back() - 1e-3) depths.push_back(v);
      } else {
        xy = true;
        EXPECT_GE(v, -0.05) << line;
        EXPECT_LE(v, 20.05) << line;
      }
    }
    if (xy && z) ++ramps;
  }
  ASSERT_FALSE(depths.empty());
  EXPECT_NEAR(depths.back(), -4.0, 1e-3);
  auto reached = [&](double d) {
    for (size_t i = 0; i < depths.size(); ++i)
      if (std::fabs(depths[i] - d) < 2e-3) return int(i);
    return -1;
  };
  EXPECT_GE(reached(-1.333), 0);
  EXPECT_LT(reached(-1.333), reached(-2.667));
  EXPECT_LT(reached(-2.667), reached(-4.0));
  EXPECT_GE(ramps, 3);

  // The snapshots: the dialog with its information lines, the paths drawn.
  platform::Surface dialog, paths;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "dialog.bmp").string(), dialog),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "paths.bmp").string(), paths),
            platform::BmpError::None);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
