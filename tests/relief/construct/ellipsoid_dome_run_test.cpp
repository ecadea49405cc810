// The dome (command 1727) tried as a new user would, by the real program on
// a script: a flat relief over the work area, the relief module, "Dome" from
// the VTR 2 menu, its "Values" dialog with H 3 and RX, RY 5 typed in, then
// "Calculate". The relief holds the cap around the view's centre, the object
// is stored as "ELLIPS -3 5 5 4", the view shows the shaded cap and the
// object list shows its row.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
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
using testing::ReadWholeFile;

constexpr int kSide = 200;  // cells of 0.5 mm: the work area of 100 x 100 mm

TEST(EllipsoidDomeRun, ValuesTypedInTheFieldDialogRaiseACapAroundTheViewCentre) {
  testing::ScriptedRun run("dome-values");
  testing::WriteFlatRelief((run.home / "RELAR0.TMR").string(), kSide, 0.5f);
  // The start; the relief tab; VTR 2 and "Dome"; "Values"; centre X and Y
  // kept, H, RX and RY typed; the dialog accepted; "Calculate"; the object
  // list from the Objects menu. The relief view redraws row by row after a
  // menu of the bar closes and looks for Escape at every row; those looks
  // take idle rounds and would take the click meant for the dome menu,
  // which shows only after the redraw: the script settles first, as a user
  // waits for the menu to show.
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) + Click("1204 109", 300) +
      "key Alt+W\n" + Idle(20) + Click("250 28", 0) + "settle\n" + Idle(20) +
      Click("88 212", 20) +
      "key Tab\nkey Tab\ntext \"3\"\nkey Tab\ntext \"5\"\nkey Tab\ntext \"5\"\nkey Enter\n" +
      Idle(20) + "settle\n" + run.Shot("menu.bmp") + Click("94 380", 0) + "settle\n" + Idle(60) +
      run.Shot("dome.bmp") + "key Alt+O\n" + Idle(20) + Click("100 181", 60) +
      run.Shot("list.bmp");
  ASSERT_EQ(run.Run(script, "1280x800"), 0);

  // The object: its line, and its outline (the centre) in the relief's
  // drawing layer, 15.
  const std::string props = ReadWholeFile(run.home / "EIGENSCH.TMP");
  EXPECT_NE(props.find("ELLIPS -3 5 5 4"), std::string::npos) << props;
  const std::string layer = ReadWholeFile(run.home / "Layer15.TMP");
  ASSERT_GE(layer.size(), 2 * sizeof(TElementRec));
  TElementRec centre{};
  std::memcpy(&centre, layer.data() + layer.size() - 2 * sizeof(TElementRec), sizeof centre);
  const uint8_t op = centre.Op;
  const double cx = centre.X, cy = centre.Y;  // packed fields, read by value
  ASSERT_EQ(op, kOpMove);
  // The view's centre lies well inside the relief.
  ASSERT_GT(cx, 10.0);
  ASSERT_LT(cx, 90.0);
  ASSERT_GT(cy, 10.0);
  ASSERT_LT(cy, 90.0);

  // The relief: the cap of a sphere of radius 5 whose top stands 3 above the
  // base circle of radius sqrt(25 - 4) = 4.583; at a distance r from the
  // centre it is sqrt(25 - r^2) - 2 high (4 mm out: 1 mm, 100 counts).
  const std::string bytes = ReadWholeFile(run.home / "RELAR0.TMR");
  ASSERT_EQ(bytes.size(), 128u + size_t(kSide) * kSide * 2);
  int inside = 0;
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) {
      int16_t v = 0;
      std::memcpy(&v, bytes.data() + 128 + (size_t(r) * kSide + size_t(c)) * 2, 2);
      const double dx = c * 0.5 - cx, dy = (kSide - 1 - r) * 0.5 - cy;
      const double r2 = dx * dx + dy * dy;
      const double expected = r2 < 21 ? (std::sqrt(25 - r2) - 2) / 0.01 : 0;
      ASSERT_NEAR(v, expected, 1.0) << c * 0.5 << " " << (kSide - 1 - r) * 0.5;
      if (v > 0) ++inside;
    }
  // About pi 4.583^2 / 0.25 = 264 cells.
  EXPECT_GT(inside, 240);
  EXPECT_LT(inside, 290);

  // The view: the shaded cap where the dome's centre stands on the screen
  // (the middle of the drawing area), the flat grey far from it.
  platform::Surface shot;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "dome.bmp").string(), shot),
            platform::BmpError::None);
  std::set<uint32_t> cap, flat;
  for (int32_t y = 412; y < 452; ++y)
    for (int32_t x = 545; x < 585; ++x) cap.insert(shot.At(x, y) & 0xFFFFFF);
  for (int32_t y = 600; y < 700; ++y)
    for (int32_t x = 150; x < 250; ++x) flat.insert(shot.At(x, y) & 0xFFFFFF);
  EXPECT_GT(cap.size(), 20u);
  EXPECT_LE(flat.size(), 2u);

  // The object list: one row, in the list's red, where an empty list is white.
  platform::Surface list;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "list.bmp").string(), list),
            platform::BmpError::None);
  int red = 0;
  for (int32_t y = 245; y < 262; ++y)
    for (int32_t x = 960; x < 1090; ++x) {
      const uint32_t p = list.At(x, y);
      const int rr = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
      if (rr > 150 && g < 100 && b < 100) ++red;
    }
  EXPECT_GT(red, 30);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
