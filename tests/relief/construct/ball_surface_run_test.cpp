// The ball surface tried as a new user would, by the real program on a
// script: a 60 x 30 rectangle selected in the drawing (the relief view
// shows and picks only what was selected before), the relief module, "Ball
// surface" from the VTR 2 menu, the rectangle picked on its edge, the menu
// shown with the fitted outline and the centre marker, then "Calculate".
// The object is stored with the fit through the rectangle's corners, the
// relief holds the cap, and the outline and the marker are gone from the
// calculated relief.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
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
using testing::ReadWholeFile;

constexpr int kSide = 200;  // cells of 0.5 mm: the work area of 100 x 100 mm

int Grey(uint32_t p) { return int(p & 0xFF); }

TEST(BallSurfaceRun, FittedCapOverARectangleIsStoredAndRaised) {
  testing::ScriptedRun run("ball-surface");
  testing::WriteFlatRelief((run.home / "RELAR0.TMR").string(), kSide, 0.5f);
  testing::WriteClosedRectangle((run.home / "Layer0.TMP").string(), 20, 20, 80, 50);
  // The drawing shows 7.26 pixels a millimetre from (40, 797): the
  // rectangle's lower edge runs along y 651, its centre (50, 35) stands at
  // (403, 542). The start; the rectangle selected; the relief tab; VTR 2
  // and "Ball surface"; the rectangle picked; the menu shot; "Calculate".
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) + Click("400 651", 20) +
      Click("1204 109", 300) + "key Alt+W\n" + Idle(20) + Click("264 113", 0) + "settle\n" +
      Idle(30) + Click("400 651", 60) + "settle\n" + Idle(30) + run.Shot("menu.bmp") +
      Click("94 401", 0) + "settle\n" + Idle(60) + "move 900 300\nsettle\n" + Idle(20) +
      run.Shot("ball.bmp");
  ASSERT_EQ(run.Run(script, "1280x800"), 0);

  // The fit: k0 = 0.5, the corners (30, 15) from the centre lie on the
  // 45-degree vertex of the quarter ellipse (0.7071, 0.3536), so
  // s = 33.541 / 0.7906 = 42.426, a = 42.426, b = 21.213; with h 1,
  // RY = (450 + 1) / 2 = 225.5 and RX = 2 RY = 451; min(RX, RY) above 50
  // gives w 3. Kind 2, reserved 1, L 0, ADD.
  const std::string props = ReadWholeFile(run.home / "EIGENSCH.TMP");
  EXPECT_NE(props.find("BALLFL 1 2 1 3 0 50 35 451 225.5 4"), std::string::npos) << props;

  // The cap: farther than the profile's 3 mm from the edge the edge factor
  // is the profile's end height 1, so a cell takes
  // sqrt(RY^2 - u^2 - dy^2) - (RY - 1) with u = (x - 50) / 2 and dy from
  // the scan line, 0.05 above the cell's centre.
  //  (50, 35): dy 0.05, 1.0 -> 100;
  //  (50, 45): dy 10.05, sqrt(50850.25 - 101.0025) - 224.5 = 0.776 -> 78;
  //  (30, 30): u -10, dy -4.95, sqrt(50850.25 - 124.5025) - 224.5 = 0.724 -> 72.
  const std::string bytes = ReadWholeFile(run.home / "RELAR0.TMR");
  ASSERT_EQ(bytes.size(), 128u + size_t(kSide) * kSide * 2);
  auto at = [&](double x, double y) {
    const int row = kSide - 1 - int(std::lround(y / 0.5)), col = int(std::lround(x / 0.5));
    int16_t v = 0;
    std::memcpy(&v, bytes.data() + 128 + (size_t(row) * kSide + size_t(col)) * 2, 2);
    return int(v);
  };
  EXPECT_EQ(at(50, 35), 100);
  EXPECT_EQ(at(50, 45), 78);
  EXPECT_EQ(at(30, 30), 72);
  EXPECT_EQ(at(10, 10), 0);  // outside the rectangle

  // The menu's screen: the numbered marker in red at the centre, and the
  // XOR outline (the footprint, half axes 42.4 and 21.2) crossing column
  // 557 (X 71.2) near y 408 (Y 53.4) over the flat relief's grey.
  platform::Surface menu, ball;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "menu.bmp").string(), menu),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "ball.bmp").string(), ball),
            platform::BmpError::None);
  int red = 0;
  for (int32_t y = 525; y < 550; ++y)
    for (int32_t x = 390; x < 420; ++x) {
      const uint32_t p = menu.At(x, y);
      if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) ++red;
    }
  EXPECT_GT(red, 20);
  auto outlineCrossing = [](const platform::Surface& s) {
    int marks = 0;
    for (int32_t y = 398; y < 418; ++y)
      if (std::abs(Grey(s.At(557, y)) - Grey(s.At(557, y - 4))) > 8 &&
          std::abs(Grey(s.At(557, y)) - Grey(s.At(557, y + 4))) > 8)
        ++marks;
    return marks;
  };
  EXPECT_GE(outlineCrossing(menu), 1);
  // Calculated: outline and marker are gone (no red at the centre, the
  // column smooth again).
  int redAfter = 0;
  for (int32_t y = 525; y < 550; ++y)
    for (int32_t x = 390; x < 420; ++x) {
      const uint32_t p = ball.At(x, y);
      if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) ++redAfter;
    }
  EXPECT_EQ(redAfter, 0);
  EXPECT_EQ(outlineCrossing(ball), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
