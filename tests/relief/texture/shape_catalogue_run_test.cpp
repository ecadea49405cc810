// The shape list in a run of the whole program: from the relief module's
// texture menu to the picture catalogue, browsed to shape 23, whose picture
// shows a ring.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "relief/model/files/relief_header.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;

// A flat relief of 20 x 20 cells of 1 mm: small, so the view draws quickly.

bool Tan(platform::Pixel p) {
  const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return r > 190 && r < 240 && g > 140 && g < 195 && b > 80 && b < 130;
}
bool White(platform::Pixel p) { return (p & 0xFFFFFF) == 0xFFFFFF; }

TEST(ShapeCatalogueRun, ShapeTwentyThreeShowsARing) {
  testing::ScriptedRun run("shape-catalogue");
  testing::WriteFlatRelief((run.home / "RELAR0.TMR").string(), 20, 1.0f);
  // The start, the relief tab, the texture menu's button, "Ornament points"
  // (the shape list), the shape number entry (the catalogue), 22 times
  // "next shape".
  std::string script = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
                       Click("1204 109", 400) + Click("1125 333", 400) +
                       Click("1180 507", 100) + Click("100 107", 50);
  for (int i = 0; i < 22; ++i) script += Click("100 107", 10);
  script += run.Shot("catalogue.bmp") + "key Esc\n" + Idle(10) + "key Esc\n" + Idle(10);
  ASSERT_EQ(run.Run(script, "1280x800"), 0);
  platform::Surface shot;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "catalogue.bmp").string(), shot),
            platform::BmpError::None);
  // The tan pixels of the picture in the catalogue window at the right, and
  // the hole in their middle.
  int32_t x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1, tan = 0;
  for (int32_t y = 118; y < 222; ++y)
    for (int32_t x = 1108; x < 1274; ++x)
      if (Tan(shot.At(x, y))) {
        ++tan;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  ASSERT_GT(tan, 300);
  const int32_t cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  EXPECT_NEAR(x1 - x0, y1 - y0, 3);  // round
  EXPECT_TRUE(White(shot.At(cx, cy)));  // with a hole
  EXPECT_TRUE(White(shot.At(cx + (x1 - x0) / 6, cy)));
  EXPECT_TRUE(Tan(shot.At(x1 - 3, cy))) << x0 << " " << x1 << " " << y0 << " " << y1;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
