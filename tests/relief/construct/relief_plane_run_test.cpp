// The plane through three typed points (command 1721) tried as a new user
// would, by the real program on a script: a 40 x 20 rectangle selected in
// the drawing, the relief module, "Plane, 3 points" from the VTR menu, the
// rectangle picked, then in the menu each point moved by typing its X;Y
// and each height typed into its spinner, and "Calculate". The object
// keeps the typed points, and the cells inside the rectangle lie on the
// plane through them.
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

TEST(ReliefPlaneRun, TypedPointsAndHeightsSpanThePlaneOverTheRectangle) {
  testing::ScriptedRun run("relief-plane");
  testing::WriteFlatRelief((run.home / "RELAR0.TMR").string(), 200, 0.5f);
  testing::WriteClosedRectangle((run.home / "Layer0.TMP").string(), 20, 20, 60, 40);
  // The drawing shows 7.26 pixels a millimetre from (40, 797): the
  // rectangle's lower edge runs along y 651. The menu lists P1, Z1, P2,
  // Z2, P3, Z3 from y 107, 21 pixels apart, and "Calculate" at y 485. A
  // point takes its typed "X;Y" with a click in the drawing; a height its
  // typed value with Enter.
  auto point = [](int y, const char* typed) {
    return Click(("120 " + std::to_string(y)).c_str(), 20) + "text \"" + typed + "\"\n" +
           Idle(10) + Click("900 700", 30);
  };
  auto height = [](int y, const char* typed) {
    return Click(("120 " + std::to_string(y)).c_str(), 20) + "text \"" + typed + "\"\n" +
           Idle(5) + "key Enter\n" + Idle(30);
  };
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) + Click("400 651", 20) +
      Click("1204 109", 300) + "key Alt+V\n" + Idle(20) + Click("244 28", 0) + "settle\n" +
      Idle(30) + Click("400 651", 60) + "settle\n" + Idle(30) + point(107, "10;30") +
      height(128, "1") + point(149, "70;30") + height(170, "4") + point(191, "10;10") +
      height(212, "2") + run.Shot("menu.bmp") + Click("94 485", 0) + "settle\n" + Idle(60) +
      run.Shot("plane.bmp");
  ASSERT_EQ(run.Run(script, "1280x800"), 0);

  // The object: the typed points with their heights, ADD, absolute.
  const std::string props = ReadWholeFile(run.home / "EIGENSCH.TMP");
  EXPECT_NE(props.find(" 10 30 1 70 30 4 10 10 2 4 a 0 0 0"), std::string::npos) << props;

  // The plane through (10, 30, 1), (70, 30, 4) and (10, 10, 2) rises 0.05
  // a millimetre in X and falls 0.05 in Y: z = 1 + 0.05 (x - 10) -
  // 0.05 (y - 30). The scan line of a row lies a tenth of a cell (0.05)
  // above it, so a cell takes round(100 + 5 (x - 10) - 5 (y - 30) - 0.25)
  // counts of 0.01; the scan line of row 40 lies above the rectangle and
  // sets nothing, as do the cells outside it.
  const std::string bytes = ReadWholeFile(run.home / "RELAR0.TMR");
  ASSERT_EQ(bytes.size(), 128u + 200u * 200u * 2u);
  testing::ExpectReliefCounts(bytes, {{20, 20, 200},
                                      {60, 20, 400},
                                      {40, 30, 250},
                                      {20, 39.5, 102},
                                      {60, 39.5, 302},
                                      {40, 40, 0},
                                      {19.5, 30, 0},
                                      {60.5, 30, 0},
                                      {40, 19.5, 0}});

  // The menu's screen: the red numbered markers at the typed points, P1 at
  // (113, 579), P2 at (548, 579) and P3 at (113, 724), none left at the
  // rectangle's corner (20, 40), where P1 stood before.
  platform::Surface menu;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "menu.bmp").string(), menu),
            platform::BmpError::None);
  EXPECT_GT(testing::RedPixels(menu, 98, 560, 125, 585), 10);
  EXPECT_GT(testing::RedPixels(menu, 533, 560, 560, 585), 10);
  EXPECT_GT(testing::RedPixels(menu, 98, 705, 125, 730), 10);
  EXPECT_EQ(testing::RedPixels(menu, 170, 485, 197, 510), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
