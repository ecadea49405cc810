// The relief filters tried as a new user would, by the real program on a
// script: the raster module's wizard loads a small grey picture as the
// relief, its step 2 opens the filter menu and smooths 7 x 7, its step 3
// opens the mirror menu and mirrors in X. The snapshots show both menus and
// the smoothed, mirrored relief; the relief files show both steps ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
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

void Put32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 255);
}

// 48 x 32 grey pixels: a ramp from left to right, and a raised "L" of grey
// 240 (a bar in columns 6..13, rows 4..27 from the top, and a foot in rows
// 20..27 to column 29).
std::string GreyPicture() {
  const int w = 48, h = 32, pad = 48;
  std::string b = "BM";
  Put32(b, 14 + 40 + 1024 + pad * h);
  Put32(b, 0);
  Put32(b, 14 + 40 + 1024);
  Put32(b, 40);
  Put32(b, w);
  Put32(b, h);
  b += char(1), b += char(0), b += char(8), b += char(0);
  Put32(b, 0);
  Put32(b, pad * h);
  Put32(b, 3937);
  Put32(b, 3937);
  Put32(b, 256);
  Put32(b, 0);
  for (int i = 0; i < 256; ++i) b += char(i), b += char(i), b += char(i), b += char(0);
  for (int row = h - 1; row >= 0; --row)
    for (int x = 0; x < w; ++x) {
      const bool bar = x >= 6 && x < 14 && row >= 4 && row < 28;
      const bool foot = x >= 6 && x < 30 && row >= 20 && row < 28;
      b += char(bar || foot ? 240 : x * 100 / w);
    }
  return b;
}

// Stored row r of a 16-bit relief file of 48 columns.
std::vector<int16_t> Row(const std::string& relief, int r) {
  std::vector<int16_t> cells(48);
  std::memcpy(cells.data(), relief.data() + 128 + r * 96, 96);
  return cells;
}

TEST(ReliefFilterRun, WizardSmoothsAndMirrorsTheLoadedPicture) {
  testing::ScriptedRun run("relief-filter");
  std::ofstream(run.home / "GREY.BMP", std::ios::binary) << GreyPicture();
  std::string script = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10);
  script += Click("215 10", 10) + Click("262 79", 40);  // Modules, Raster picture
  script += Click("683 92", 30);                        // Raster wizard
  script += Click("525 217", 30);                       // 1 Load picture
  // The picture's size dialog keeps the sizes it proposes.
  script += "text \"GREY.BMP\"\nkey Enter\n" + Idle(200) + "key Esc\n" + Idle(20);
  script += Click("508 238", 30) + run.Shot("filters.bmp");  // 2 Filter
  script += Click("663 307", 200);                           // Smooth (strong)
  script += Click("509 259", 30) + run.Shot("mirror.bmp");   // 3 Mirror
  script += Click("568 265", 200) + run.Shot("result.bmp");  // Mirror in X
  ASSERT_EQ(run.Run(script), 0);
  EXPECT_EQ(ReadAll(run.base / "stdout.txt").find("script step"), std::string::npos);

  // The undo store keeps the relief before each step, the latest first:
  // the smoothed relief, then the picture.
  const std::string mirrored = ReadAll(run.home / "RELAR0.TMR");
  const std::string picture = ReadAll(run.home / "RelSichU1.TMP");
  const std::string smoothed = ReadAll(run.home / "RelSichU0.TMP");
  ASSERT_EQ(mirrored.size(), 128u + 48 * 32 * 2);
  ASSERT_EQ(picture.size(), mirrored.size());
  ASSERT_EQ(smoothed.size(), mirrored.size());
  for (int r = 0; r < 32; ++r) {
    std::vector<int16_t> row = Row(smoothed, r);
    std::reverse(row.begin(), row.end());
    EXPECT_EQ(Row(mirrored, r), row) << r;
  }
  // Beside the bar the picture rises to the right (29 < 33); smoothed, the
  // bar's height spreads over column 14 and it stands above column 16.
  const std::vector<int16_t> raw = Row(picture, 12), middle = Row(smoothed, 12);
  EXPECT_LT(raw[14], raw[16]);
  EXPECT_GT(middle[14], middle[16]);

  platform::Surface filters, mirror, result;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "filters.bmp").string(), filters),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "mirror.bmp").string(), mirror),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "result.bmp").string(), result),
            platform::BmpError::None);
  // The menus stand where their snapshots show them: the filter menu over
  // the wizard, the mirror menu beside it; once closed, the relief is back.
  EXPECT_NE(filters.At(700, 250), mirror.At(700, 250));
  EXPECT_NE(mirror.At(600, 241), result.At(600, 241));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
