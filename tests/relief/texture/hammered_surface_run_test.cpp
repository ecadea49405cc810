// The hammered surface in a run of the whole program: a square selected in
// the drawing, the relief module, "Hammered surface" from the Textures menu,
// the square picked and the menu accepted with its defaults. The marks lie
// inside the square, in the relief file and in the relief view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "foundation/element_records.h"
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

constexpr int kSide = 80;  // cells of 0.5 mm: 40 x 40 mm

// The square (5, 5)-(35, 35) as the drawing's only contour.

TEST(HammeredSurfaceRun, DefaultMarksFillThePickedSquare) {
  testing::ScriptedRun run("hammered-surface");
  testing::WriteFlatRelief((run.home / "RELAR0.TMR").string(), kSide, 0.5f);
  testing::WriteClosedRectangle((run.home / "Layer0.TMP").string(), 5, 5, 35, 35);
  // The start; the square selected by its left side; the relief tab; the
  // Textures menu and "Hammered surface"; the square picked by its bottom
  // side; "Calculate" at the end of the menu.
  const std::string script = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
                             Click("76 651", 20) + Click("1204 109", 300) + "key Alt+T\n" +
                             Idle(20) + Click("166 62", 60) + Click("150 760", 60) +
                             Click("94 485", 0) + "settle\n" + Idle(60) + "move 900 300\nsettle\n" +
                             Idle(60) + run.Shot("marks.bmp");
  ASSERT_EQ(run.Run(script, "1280x800"), 0);
  // The relief: marks inside the square only (cell centres at 0.5 mm steps;
  // rows stored top first).
  std::ifstream in(run.home / "RELAR0.TMR", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 128u + kSide * kSide * 2);
  int raised = 0;
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) {
      int16_t v = 0;
      std::memcpy(&v, bytes.data() + 128 + (size_t(r) * kSide + size_t(c)) * 2, 2);
      const double x = c * 0.5, y = (kSide - 1 - r) * 0.5;
      if (x < 4.9 || x > 35.1 || y < 4.9 || y > 35.1) {
        EXPECT_EQ(v, 0) << x << " " << y;
      } else if (v > 0) {
        ++raised;
      }
    }
  EXPECT_GT(raised, 50 * 50);
  // The view: shades inside the square; beside it the flat relief's grey,
  // within a few levels of the shading.
  platform::Surface shot;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "marks.bmp").string(), shot),
            platform::BmpError::None);
  std::set<uint32_t> inside;
  int low = 255, high = 0;
  for (int32_t y = 560; y < 740; ++y) {
    for (int32_t x = 90; x < 270; ++x) inside.insert(shot.At(x, y) & 0xFFFFFF);
    for (int32_t x = 45; x < 68; ++x) {
      const uint32_t p = shot.At(x, y);
      for (int shift : {0, 8, 16}) {
        low = std::min(low, int((p >> shift) & 0xFF));
        high = std::max(high, int((p >> shift) & 0xFF));
      }
    }
  }
  EXPECT_GT(inside.size(), 10u);
  EXPECT_LE(high - low, 4);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
