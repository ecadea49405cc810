// A new user's runs of the real program with a script. Quick raster
// milling: a small grey picture with a dark disc is loaded, sized to
// 60 x 40 mm, hatched by the quick menu, placed at its lower-left corner in
// the zero-point chooser and written as an NC program. Then the same
// picture hatched in the raster module with crossed lines to the edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/grey_bmp.h"
#include "support/rs274_check.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;

// A 48 x 32 picture, 24 bits: grey rising from 40 at the left to 220 at
// the right, with a disc of grey 30 of radius 8 pixels about (30, 16).
void WritePicture(const std::string& path) {
  testing::WriteGreyBmp(path, 48, 32, [](int x, int y) {
    return std::hypot(x - 30, y - 16) < 8 ? 30 : 40 + 180 * x / 47;
  });
}

std::string Start() { return Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10); }

platform::Surface Shot(const testing::ScriptedRun& run, const char* name) {
  platform::Surface s;
  EXPECT_EQ(platform::ReadBmpFile((run.base / name).string(), s), platform::BmpError::None)
      << name;
  return s;
}

int Count(const platform::Surface& s, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
          bool (*test)(uint32_t)) {
  int n = 0;
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) n += test(s.At(x, y) & 0xFFFFFF) ? 1 : 0;
  return n;
}

bool IsBlue(uint32_t p) { return (p & 0xFF) > ((p >> 16) & 0xFF) + 40; }
bool IsDark(uint32_t p) { return p < 0x404040; }

TEST(QuickRasterRun, APictureBecomesAnNcProgramAtTheChosenCorner) {
  const testing::ScriptedRun run("quickraster");
  WritePicture((run.home / "GREY.BMP").string());
  const std::string script =
      Start() +
      // Output, "Quick raster": the picture file by its name.
      "key Alt+O\n" + Idle(5) + Click("355 266", 30) + "text \"GREY.BMP\"\n" + Idle(5) +
      "key Enter\n" + "settle\n" + Idle(40) +
      // The size window: proportions "No" (N, then Enter as in every form),
      // 60 x 40 mm, OK.
      "key Up\n" + Idle(5) + "key N\n" + Idle(5) + "key Enter\n" + Idle(5) + "text \"60\"\n" + Idle(3) + "key Enter\n" +
      Idle(5) + "text \"40\"\n" + Idle(3) + "key Enter\n" + Idle(5) + run.Shot("size.bmp") +
      Click("488 254", 0) + "settle\n" + Idle(40) + run.Shot("menu.bmp") +
      // The quick menu's "Apply"; the chooser opens on the hatched job.
      Click("468 375", 0) + "settle\n" + Idle(40) +
      // "ul", the chooser's OK, "J", the program's name.
      Click("175 425", 20) + run.Shot("chooser.bmp") + Click("608 577", 30) +
      run.Shot("relief.bmp") + "key J\n" + Idle(30) + "text \"QUICK\"\n" + Idle(5) +
      "key Enter\n" + "settle\n" + Idle(20) + "close\n";
  EXPECT_EQ(run.Run(script), 0);

  const std::string nc = testing::ReadWholeFile(run.home / "QUICK.NC");
  ASSERT_FALSE(nc.empty());
  // The dialect opens with its controller's own start marker, which is no
  // RS-274 block; everything after it must be.
  std::string blocks = nc;
  const size_t marker = blocks.find("%12345*%");
  ASSERT_NE(marker, std::string::npos);
  blocks.erase(marker, blocks.find('\n', marker) - marker);
  EXPECT_EQ(testing::CheckRs274(blocks), std::vector<std::string>{});
  // The depth is the spindle word of this dialect: S = depth x 15000, so a
  // depth of 1 mm is S15000. X and Y are modal.
  std::istringstream lines(nc);
  std::string line;
  double x = 0, y = 0, xMin = 1e9, yMin = 1e9, xMax = -1e9, yMax = -1e9, sMax = 0;
  int cuts = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("G1", 0) != 0) continue;
    std::istringstream words(line);
    std::string w;
    double s = -1;
    while (words >> w) {
      if (w[0] == 'X') x = std::stod(w.substr(1));
      if (w[0] == 'Y') y = std::stod(w.substr(1));
      if (w[0] == 'S') s = std::stod(w.substr(1));
    }
    xMin = std::min(xMin, x), xMax = std::max(xMax, x);
    yMin = std::min(yMin, y), yMax = std::max(yMax, y);
    if (s >= 0) {
      EXPECT_LE(s, 15000) << line;
      sMax = std::max(sMax, s);
      cuts += s > 0 ? 1 : 0;
    }
  }
  EXPECT_GT(cuts, 20);
  EXPECT_NEAR(xMin, 0, 0.001);
  EXPECT_NEAR(yMin, 0, 0.001);
  EXPECT_LE(xMax, 60.001);
  EXPECT_LE(yMax, 40.001);
  EXPECT_GT(sMax, 0.9 * 15000);

  // The size window (blue title band), the quick menu with its picture and
  // the information window, the chooser with "ul" marked, and the relief.
  const platform::Surface size = Shot(run, "size.bmp"), menu = Shot(run, "menu.bmp");
  const platform::Surface chooser = Shot(run, "chooser.bmp"), relief = Shot(run, "relief.bmp");
  EXPECT_GE(Count(size, 260, 245, 470, 262, IsBlue), 1000);
  EXPECT_GE(Count(menu, 335, 245, 410, 350, IsDark), 50);       // the menu's picture
  EXPECT_GE(Count(menu, 525, 5, 795, 24, IsBlue), 2000);        // the information caption
  // "ul" is filled in the marked colour (light blue), "ur" is not.
  auto marked = [](uint32_t p) { return p == 0xF0C8A0 || p == 0xA0C8F0; };
  EXPECT_GE(Count(chooser, 160, 410, 190, 440, marked), 200);
  EXPECT_EQ(Count(chooser, 518, 410, 548, 440, marked), 0);
  // The preview shows the hatching in black on white.
  EXPECT_GE(Count(chooser, 180, 200, 520, 400, IsDark), 2000);
  EXPECT_GE(Count(relief, 40, 220, 600, 590, IsDark), 2000);
}

TEST(QuickRasterRun, TheRasterModuleHatchesThePictureWithCrossedLines) {
  const testing::ScriptedRun run("rasterhatch");
  WritePicture((run.home / "GREY.BMP").string());
  const std::string script =
      Start() +
      // Modules, "Raster picture"; "Load picture": the picture (below the
      // four folders of the program folder), Enter.
      Click("215 10", 3) + Click("262 79", 30) + Click("680 76", 30) + Click("110 190", 30) +
      "key Enter\n" + "settle\n" + Idle(40) + "key Esc\n" + Idle(20) +  // the size dialog
      // "Picture hatching": the pattern row, "Crossed lines to edge", Apply.
      Click("688 212", 40) + Click("530 312", 30) + Click("410 364", 30) + run.Shot("full.bmp") +
      Click("468 418", 0) + "settle\n" + Idle(60) + run.Shot("hatched.bmp") + "close\n";
  EXPECT_EQ(run.Run(script), 0);
  const platform::Surface full = Shot(run, "full.bmp"), hatched = Shot(run, "hatched.bmp");
  EXPECT_GE(Count(full, 525, 5, 795, 24, IsBlue), 2000);
  // Deep (dark) crossed lines over the dark left part and the disc; the
  // light right edge of the picture is hardly cut.
  EXPECT_GE(Count(hatched, 10, 200, 200, 590, IsDark), 3000);
  EXPECT_GE(Count(hatched, 300, 320, 480, 460, IsDark), 1000);
  EXPECT_LT(Count(hatched, 560, 200, 615, 590, IsDark), 100);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
