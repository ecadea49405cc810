// The surface over a control grid tried as a new user would, by the real
// program on a script: a 60 x 30 rectangle selected in the drawing, the
// relief module, "Control grid" from the VTR 2 menu, the rectangle picked
// and the creation dialog accepted with its defaults (a flat grid from the
// flat relief). In the menu the middle point of row 1 is moved by typing
// its new place, then raised five wheel steps beside the section through
// its row; the interpolation is switched to linear and the surface
// calculated. The grid is stored behind the outline's marker with the
// moved point, and the relief follows the grid lines through it.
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

// Pixels of the shot inside the box that the test counts.
int Count(const platform::Surface& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
          bool (*counts)(int r, int g, int b)) {
  int n = 0;
  for (int32_t y = y1; y < y2; ++y)
    for (int32_t x = x1; x < x2; ++x) {
      const uint32_t p = s.At(x, y);
      if (counts(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF))) ++n;
    }
  return n;
}

TEST(GridSurfaceRun, MovedAndRaisedGridPointShapesTheStoredSurface) {
  testing::ScriptedRun run("grid-surface");
  testing::WriteFlatRelief((run.home / "RELAR0.TMR").string(), kSide, 0.5f);
  testing::WriteClosedRectangle((run.home / "Layer0.TMP").string(), 20, 20, 80, 50);
  // The drawing shows 7.26 pixels a millimetre from (40, 797): the
  // rectangle's lower edge runs along y 651, the grid point (61, 35) stands
  // at (482, 542) and (65, 40) at (512, 506). The start; the rectangle
  // selected; the relief tab; VTR 2 and "Control grid"; the rectangle
  // picked; the creation dialog's OK. Menu: "Move points", the point
  // picked, "65;40" typed, a click to place it, the right button to end;
  // "Heights by mouse wheel", the point picked, five steps of 0.1, a click
  // to end the stepping, the right button; "Spline" (to linear);
  // "Calculate".
  const std::string wheel =
      "wheel 1\n" + Idle(10) + "wheel 1\n" + Idle(10) + "wheel 1\n" + Idle(10) + "wheel 1\n" +
      Idle(10) + "wheel 1\n" + Idle(30);
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) + Click("400 651", 20) +
      Click("1204 109", 300) + "key Alt+W\n" + Idle(20) + Click("264 130", 0) + "settle\n" +
      Idle(30) + Click("400 651", 60) + "settle\n" + Idle(30) + Click("714 334", 30) +
      "settle\n" + Idle(30) + run.Shot("menu.bmp") + Click("100 358", 30) +
      Click("482 542", 30) + "text \"65;40\"\n" + Idle(10) + Click("512 506", 30) +
      "click 512 506 right\n" + Idle(30) + Click("100 379", 30) + Click("512 506", 30) + wheel +
      run.Shot("wheel.bmp") + Click("512 506", 30) + "click 512 506 right\n" + Idle(30) +
      run.Shot("edited.bmp") + Click("100 316", 30) + Click("100 568", 0) + "settle\n" +
      Idle(60);
  ASSERT_EQ(run.Run(script, "1280x800"), 0);

  // The record: base 0, 4 points a row (W = 66, spacing 16.5), 3 rows
  // (round(2) raised to 3), linear, ADD.
  const std::string props = ReadWholeFile(run.home / "EIGENSCH.TMP");
  EXPECT_NE(props.find("SURFAS 0 4 3 0 4"), std::string::npos) << props;

  // The outline: the rectangle, the marker on row 0's first point, then the
  // rows (a pen-up link and four points each) from (17, 18.5) in steps of
  // 22 and 16.5. Row 1's third point moved to (65, 40) and raised to 0.5.
  const std::string layer = ReadWholeFile(run.home / "Layer15.TMP");
  ASSERT_EQ(layer.size(), 20 * sizeof(TElementRec));
  std::vector<TElementRec> r(20);
  std::memcpy(r.data(), layer.data(), layer.size());
  const float marker = r[5].Z;
  EXPECT_EQ(marker, -10001.0f);
  for (int row = 0; row < 3; ++row)
    for (int k = 0; k < 4; ++k) {
      const TElementRec p = r[size_t(6 + 5 * row + k)];
      const uint8_t op = p.Op;
      const float x = p.X, y = p.Y, z = p.Z;
      EXPECT_EQ(op, kOpDraw3D) << row << " " << k;
      const bool moved = row == 1 && k == 2;
      EXPECT_FLOAT_EQ(x, moved ? 65.0f : 17.0f + 22.0f * float(k)) << row << " " << k;
      EXPECT_FLOAT_EQ(y, moved ? 40.0f : 18.5f + 16.5f * float(row)) << row << " " << k;
      EXPECT_NEAR(z, moved ? 0.5f : 0.0f, 1e-6f) << row << " " << k;
    }

  // The linear surface; a cell row's scan line lies 0.05 above its centre.
  //  (65, 40): the look-up at 64.9999 meets row 1 at Y 39.99998 with
  //  Z 0.499998 and row 2 at 51.5 with Z 0: 0.5 (1 - 0.05 / 11.5) = 0.498, 50.
  //  (65, 45.5): 0.5 x (51.5 - 45.55) / 11.5 = 0.259, 26.
  //  (61, 35), the point's old place: at 60.9999 row 1 runs from (39, 35, 0)
  //  to (65, 40, 0.5), Y 39.231 and Z 0.423; row 0 at 18.5 with Z 0:
  //  0.423 x (35.05 - 18.5) / 20.731 = 0.338, 34.
  //  (30, 30): every grid line at 0 there.
  const std::string bytes = ReadWholeFile(run.home / "RELAR0.TMR");
  ASSERT_EQ(bytes.size(), 128u + size_t(kSide) * kSide * 2);
  auto at = [&](double x, double y) {
    const int row = kSide - 1 - int(std::lround(y / 0.5)), col = int(std::lround(x / 0.5));
    int16_t v = 0;
    std::memcpy(&v, bytes.data() + 128 + (size_t(row) * kSide + size_t(col)) * 2, 2);
    return int(v);
  };
  EXPECT_EQ(at(65, 40), 50);
  EXPECT_EQ(at(65, 45.5), 26);
  EXPECT_EQ(at(61, 35), 34);
  EXPECT_EQ(at(30, 30), 0);
  EXPECT_EQ(at(10, 10), 0);  // outside the rectangle

  // The screens: the preview's white field holds the black wire frame; the
  // wheel stepping shows the section band over the relief's columns above
  // the drawing (the highlight colour and the row in colour 12) and the
  // value box; once the editors end, band and box are gone again.
  platform::Surface menu, stepping, edited;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "menu.bmp").string(), menu),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "wheel.bmp").string(), stepping),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "edited.bmp").string(), edited),
            platform::BmpError::None);
  auto white = [](int rr, int g, int b) { return rr == 255 && g == 255 && b == 255; };
  auto dark = [](int rr, int g, int b) { return rr < 40 && g < 40 && b < 40; };
  auto yellow = [](int rr, int g, int b) { return rr > 200 && g > 200 && b < 100; };
  EXPECT_GT(Count(menu, 48, 104, 230, 246, white), 20000);
  EXPECT_GT(Count(menu, 48, 104, 230, 246, dark), 300);
  EXPECT_GT(Count(stepping, 40, 20, 766, 66, yellow), 20000);
  EXPECT_EQ(Count(edited, 40, 20, 766, 66, yellow), 0);
  EXPECT_GT(Count(stepping, 515, 486, 582, 501, white), 500);
  EXPECT_EQ(Count(edited, 515, 486, 582, 501, white), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
