// The relief object list as a user meets it, by the real program on a
// script from an empty program folder: three domes made one after another
// from the VTR 2 menu on a flat relief, then "Object list" from the Objects
// menu and one step down. The list shows the three objects, one row each,
// and the second row is the highlighted one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/pixel_checks.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;
using testing::ReadWholeFile;

TEST(ReliefObjectListRun, ThreeObjectsShowAsThreeRowsWithTheMiddleOneHighlighted) {
  testing::ScriptedRun run("object-list");
  testing::WriteFlatRelief((run.home / "RELAR0.TMR").string(), 200, 0.5f);
  const std::string dome = testing::DomeByValues();
  const std::string script = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
                             Click("1204 109", 300) + dome + dome + dome + "key Alt+O\n" +
                             Idle(20) + Click("100 181", 60) + "key Down\n" + Idle(20) +
                             run.Shot("list.bmp");
  ASSERT_EQ(run.Run(script, "1280x800"), 0);

  // Three objects stored, one after another.
  const std::string props = ReadWholeFile(run.home / "EIGENSCH.TMP");
  EXPECT_EQ(props, "#000001\r\nELLIPS -3 5 5 4\r\n#000002\r\nELLIPS -3 5 5 4\r\n"
                   "#000003\r\nELLIPS -3 5 5 4\r\n")
      << props;

  // The list window stands left of the side panel; its rows are 16 pixels
  // apart, centred in its list field: with three rows, from y 232 on. A row
  // holds ink (its number, pictures and summary); the highlighted one draws
  // its text in red.
  platform::Surface shot;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "list.bmp").string(), shot),
            platform::BmpError::None);
  constexpr int32_t kLeft = 914, kRight = 1100, kFirstRow = 232, kPitch = 16;
  auto count = [&](int32_t y1, int32_t y2, auto&& which) {
    int n = 0;
    for (int32_t y = y1; y < y2; ++y)
      for (int32_t x = kLeft; x <= kRight; ++x)
        if (which(shot.At(x, y))) ++n;
    return n;
  };
  auto red = [](uint32_t p) {
    return ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
  };
  auto ink = [](uint32_t p) { return testing::Luminance(p) < 100; };
  for (int row = 0; row < 3; ++row) {
    const int32_t top = kFirstRow + kPitch * row;
    SCOPED_TRACE(row);
    EXPECT_GT(count(top, top + kPitch, ink) + count(top, top + kPitch, red), 60);
    if (row == 1)
      EXPECT_GT(count(top, top + kPitch, red), 60);
    else
      EXPECT_EQ(count(top, top + kPitch, red), 0);
  }
  // No fourth row, nothing above the first one in the list field.
  EXPECT_EQ(count(kFirstRow + 3 * kPitch, 385, ink), 0);
  EXPECT_EQ(count(120, kFirstRow, ink), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
