// A new user's run of the real program with a script: in the raster module
// a picture (a dark disc on a light ground) is loaded as the relief, the
// Sulcade is run with its default parabola wave, and the path is written
// as a DIN/ISO program. The snapshots show the dialog with the wave preview
// over the picture and the computed path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/grey_bmp.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;

// A 160 x 100 picture, 24 bits: grey 230 with a disc of grey 40, radius 30
// pixels about (110, 50) from the top left.
void WritePicture(const std::string& path) {
  testing::WriteGreyBmp(path, 160, 100,
                        [](int x, int y) { return std::hypot(x - 110, y - 50) < 30 ? 40 : 230; });
}

struct NcPoint {
  double x, y, z;
};

// The end points of the feed moves (G1, G2, G3), Z taken as it stands
// (modal) where a line leaves it out.
std::vector<NcPoint> FeedPoints(const std::string& path) {
  std::ifstream in(path);
  std::vector<NcPoint> out;
  std::string line;
  NcPoint at{0, 0, 0};
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string w;
    bool feed = false, moved = false;
    while (words >> w) {
      if (w == "G1" || w == "G2" || w == "G3") feed = true;
      if (w == "G0") feed = false;
      const char c = w[0];
      if (c == 'X' || c == 'Y' || c == 'Z') {
        const double v = std::stod(w.substr(1));
        (c == 'X' ? at.x : c == 'Y' ? at.y : at.z) = v;
        moved = moved || c != 'Z';
      }
    }
    if (feed && moved) out.push_back(at);
  }
  return out;
}

TEST(SulcadeRun, APictureBecomesWavesCutDeepestWhereItIsDark) {
  const testing::ScriptedRun run("sulcaderun");
  WritePicture((run.home / "PICTURE.BMP").string());
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Modules, "Raster picture"; "Load picture": the picture (below the
      // four folders of the program folder), Enter.
      Click("215 10", 3) + Click("262 79", 30) + Click("680 76", 30) + Click("110 190", 30) +
      "key Enter\n" + Idle(200) + "key Esc\n" + Idle(20) +  // the size dialog keeps its sizes
      // "Sulcade": the dialog over the picture; OK ("Convert").
      Click("668 229", 200) + run.Shot("dialog.bmp") + Click("620 463", 30) + "settle\n" +
      // "Output": DIN/ISO, the postprocessor's OK, the file name.
      Click("668 364", 200) + run.Shot("path.bmp") + Click("723 370", 200) +
      Click("625 335", 200) + "text \"SULC\"\n" + Idle(30) + "key Enter\n" + Idle(200) + "close\n";
  EXPECT_EQ(run.Run(script), 0);

  // The picture is 56.4 x 35.3 mm (0.3527 mm a pixel); the disc's centre
  // lies at (38.98, 17.46), its radius is 10.6 mm. The picture is 0.5 mm
  // deep: the disc is cut 0.5 mm deep, the light ground not at all.
  const std::vector<NcPoint> feed = FeedPoints((run.home / "SULC.TXT").string());
  ASSERT_GT(feed.size(), 50u);
  const double cell = 56.437 / 160, cx = 110.5 * cell, cy = (100 - 50.5) * cell;
  double deepest = 0;
  int inDisc = 0;
  for (const NcPoint& p : feed) {
    deepest = std::min(deepest, p.z);
    const double r = std::hypot(p.x - cx, p.y - cy);
    EXPECT_LT(r, 30 * cell + 1.0) << p.x << " " << p.y;
    if (p.z < -0.49 && r < 30 * cell - 1.0) ++inDisc;
  }
  EXPECT_NEAR(deepest, -0.5, 0.005);
  EXPECT_GT(inDisc, 20);

  platform::Surface dialog, path;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "dialog.bmp").string(), dialog),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "path.bmp").string(), path),
            platform::BmpError::None);
  // The dialog: its blue title bar; the yellow wave lines of the preview on
  // the light ground left of the disc.
  int blue = 0;
  for (int32_t x = 600; x < 760; ++x) {
    const uint32_t p = dialog.At(x, 145);
    blue += (p & 0xFF) > ((p >> 16) & 0xFF) + 40 ? 1 : 0;
  }
  EXPECT_GE(blue, 100);
  int yellow = 0;
  for (int32_t y = 230; y < 590; ++y)
    for (int32_t x = 10; x < 300; ++x) {
      const uint32_t p = dialog.At(x, y);
      yellow += ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) > 180 && (p & 0xFF) < 120 ? 1 : 0;
    }
  EXPECT_GE(yellow, 500);
  // The path: dark lines over the disc, none on the ground beside it.
  auto dark = [&](int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    int n = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) n += (path.At(x, y) & 0xFFFFFF) < 0x404040 ? 1 : 0;
    return n;
  };
  EXPECT_GE(dark(340, 520, 320, 500), 300);
  EXPECT_EQ(dark(20, 290, 230, 580), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
