// The milling diagnosis (command 1784) tried as a new user would, by the
// real program on a script: a relief with a dome and a narrow groove as
// the current relief, the relief module entered from the Modules menu, the
// diagnosis chosen from the Milling menu by its letter, the shipped ball
// tool 7 at 30 % step-over, and one click on the relief. The four panels
// of the side window show the section, its offset, the cut surface and
// the remainder; the snapshot shows them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "relief/model/files/relief_header.h"
#include "support/pixel_checks.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Click;
using testing::Idle;

constexpr int kRows = 160, kColumns = 200;

// 200 x 160 cells of 0.1 mm, step 0.001: a dome of 3 mm on a 6 mm radius
// and a groove 0.3 mm wide and 1 mm deep across it.
std::string DomeRelief() {
  TReliefHeader h{};
  FillReliefHeader(h, kRows, kColumns, 0, 3000, 0.1f, 0.1f, 0.001f, 0, 0, 0, "Dome");
  std::string b(reinterpret_cast<const char*>(&h), sizeof h);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const double x = (c - 100) * 0.1, y = (r - 80) * 0.1;
      const double d2 = x * x + y * y;
      double z = d2 < 36 ? std::sqrt(36 - d2) * 0.5 : 0;
      if (std::fabs(x - 1.0) < 0.15 && z > 1) z -= 1;
      const int16_t v = int16_t(std::lround(z * 1000));
      b.append(reinterpret_cast<const char*>(&v), 2);
    }
  return b;
}

TEST(MillingDiagnosisRun, TheFourPanelsShowWhatABallLeaves) {
  testing::ScriptedRun run("milling-diagnosis");
  std::ofstream(run.home / "RELAR0.TMR", std::ios::binary) << DomeRelief();
  std::string script = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10);
  script += Click("215 10", 10) + Click("242 130", 60) + "settle 40\n";  // Modules, Relief
  script += Click("152 10", 20) + Click("206 181", 20);  // Milling, Milling diagnosis
  script += "settle 40\n";
  script += "text \"7\"\nkey Enter\n" + Idle(10);         // the ball nose tool
  script += "text \"30\"\n" + Idle(5) + "key F1\n" + Idle(30);
  script += "move 100 560\n" + Idle(10);                 // over the dome
  script += Click("100 560", 10) + "settle 40\n" + run.Shot("diagnosis.bmp");
  script += Click("100 560 right", 20);
  ASSERT_EQ(run.Run(script), 0);
  EXPECT_EQ(testing::ReadWholeFile(run.base / "stdout.txt").find("script step"), std::string::npos);
  // The relief is only looked at.
  EXPECT_EQ(testing::ReadWholeFile(run.home / "RELAR0.TMR"), DomeRelief());
  platform::Surface shot;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "diagnosis.bmp").string(), shot),
            platform::BmpError::None);
  // The side window (from X 624 of 800) holds four panels of pictures: in
  // each panel's upper half the shading or the heights give many greys.
  for (const int y : {130, 250, 370, 490}) {
    std::set<platform::Pixel> greys;
    for (int x = 640; x < 780; ++x) greys.insert(shot.At(x, y));
    EXPECT_GT(greys.size(), 10u) << y;
  }
  // The band, written again on every pass of the loop, still says how to
  // leave: "Left: show the section;" (23 cells from x 8) in row 1, "right:
  // end" (10 cells) in row 2 and nothing right of it.
  EXPECT_TRUE(testing::LegibleText(shot, 8, 19, 191, 34, 20));
  EXPECT_TRUE(testing::LegibleText(shot, 8, 35, 87, 48, 8));
  EXPECT_FALSE(testing::LegibleText(shot, 96, 35, 191, 48, 1));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
