// The row profile as a user reaches it, by the real program on a script:
// the relief tab, a relief file opened, "Row profile" in the side menu and
// the pointer moved over two rows of the relief. The snapshot shows the
// profile band above the drawing area with the second row's curve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "relief/model/files/relief_header.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;

// 60 rows x 80 columns of 1 mm at (10, 10), step 0.01, counts 0..1000:
// 500 + 500 sin(c / 10) cos(r / 8), r counted from the top.
void WriteWave(const std::string& path) {
  TReliefHeader h{};
  FillReliefHeader(h, 60, 80, 0, 1000, 1, 1, 0.01f, 10, 10, 0, "WAVE");
  std::vector<int16_t> cells;
  for (int r = 0; r < 60; ++r)
    for (int c = 0; c < 80; ++c)
      cells.push_back(int16_t(std::clamp(
          int(500 + 500 * std::sin(c / 10.0) * std::cos(r / 8.0)), 0, 1000)));
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&h), sizeof h);
  out.write(reinterpret_cast<const char*>(cells.data()), std::streamsize(cells.size() * 2));
}

bool Red(uint32_t c) {
  return (c >> 16 & 0xFF) > 150 && (c >> 8 & 0xFF) < 100 && (c & 0xFF) < 100;
}

TEST(ReliefEditingRun, RowProfileShowsTheRowUnderThePointerAboveTheDrawing) {
  const testing::ScriptedRun run("rowprofilerun");
  WriteWave((run.home / "WAVE.ZRL").string());
  // The relief tab, "Open relief", the file (the first file of the list,
  // below the four folders the program folder holds: the wizard's samples,
  // icons, PROJECT and ZMedia) with Enter; then "Row profile" (first row
  // of the textures, second icon)
  // and the pointer over world Y 56 (row 13, nearly flat) and then over
  // world Y 37 (row 32, which swings from about 170 to 830).
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) + Click("723 108", 20) +
      Click("672 173", 30) + Click("98 190", 10) + "key Enter\n" + Idle(200) +
      Click("672 365", 20) + "move 300 300\n" + Idle(10) + "move 300 400\n" + Idle(10) +
      run.Shot("profile.bmp") + "click 300 400 right\n" + Idle(10) + "close\n";
  ASSERT_EQ(run.Run(script), 0);
  platform::Surface shot;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "profile.bmp").string(), shot),
            platform::BmpError::None);
  // The view shows the relief from pixel 89 to 510 (5.31 pixels a mm, X 0
  // at pixel 47); the band lies above the drawing area (top at 63).
  auto curveY = [&](int32_t x) {
    for (int32_t y = 0; y < 63; ++y)
      if (Red(shot.At(x, y))) return y;
    return -1;
  };
  int32_t drawn = 0, top = 63, bottom = 0;
  for (int32_t x = 90; x < 510; ++x) {
    const int32_t y = curveY(x);
    if (y < 0) continue;
    ++drawn;
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  EXPECT_GT(drawn, 400);
  // Row 32's swing of about 660 counts at 57 / 1000 pixels a count; row 13
  // would swing by 3 pixels only.
  EXPECT_GT(bottom - top, 30);
  // Low at column 16 (X 26, pixel 185), high at column 47 (X 57, pixel 350).
  EXPECT_GT(curveY(185), curveY(350) + 25);
  // Nothing of the curve below the band.
  for (int32_t x = 90; x < 510; x += 7) EXPECT_FALSE(Red(shot.At(x, 200))) << x;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
