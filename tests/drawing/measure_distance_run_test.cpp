// Measure distance in the whole program at 800 x 600, where the band left of
// the top buttons is 198 pixels wide: the read-out ("dx=.. dy=.. R=.. Wi=..")
// stands in the band's two rows, whole, drawn afresh on every move, and
// nothing of it reaches the ruler below the band or the buttons right of it.
#include <gtest/gtest.h>

#include <string>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/pixel_checks.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;
using testing::ToTheMainScreen;

// The band's text area; right of it (y 17 to 50) the top buttons up to the
// layer button, which shows the running command.
constexpr int32_t kBandRight = 198;
constexpr int32_t kButtonsRight = 669;

platform::Surface Screen(const testing::ScriptedRun& run, const char* name) {
  platform::Surface s;
  EXPECT_EQ(platform::ReadBmpFile((run.base / name).string(), s), platform::BmpError::None) << name;
  return s;
}

// The pointer led through points whose read-outs are longer and shorter,
// then back to `at`.
std::string Wander(const char* at) {
  std::string s;
  for (const char* p : {"60 560", "560 90", "100 100", "540 540", "300 300"})
    s += std::string("move ") + p + "\n" + Idle(5);
  return s + "move " + at + "\n" + Idle(5);
}

// What the user reads: the read-out in both rows of the band (at least
// "dx=NN.NNNN dy=NN.NNNN" and "R=NN.NNNN Wi=NN.NNNN" of ink), the same
// after the pointer wandered and came back as when it came straight, and
// the buttons right of the band as they were before the command.
void ExpectReadoutInTheBand(const platform::Surface& before, const platform::Surface& straight,
                            const platform::Surface& back) {
  EXPECT_TRUE(testing::LegibleText(back, 2, 19, kBandRight - 2, 35, 21));
  EXPECT_TRUE(testing::LegibleText(back, 2, 36, kBandRight - 2, 48, 20));
  EXPECT_EQ(testing::DifferingPixels(straight, back, 0, 17, kBandRight, 50), 0);
  EXPECT_EQ(testing::DifferingPixels(before, straight, kBandRight + 1, 17, kButtonsRight, 50), 0);
  EXPECT_EQ(testing::DifferingPixels(before, back, kBandRight + 1, 17, kButtonsRight, 50), 0);
}

TEST(MeasureDistanceRun, TheReadoutStandsWholeInTheBandAndTheRulerStaysClean) {
  const testing::ScriptedRun run("measuretape");
  // Extras, "Measure distance"; the pointer to about (50, 40) mm, from the
  // start point (0, 0) of a fresh program folder: two-digit distances.
  const char* const at = "303 386";
  const std::string script = ToTheMainScreen() + run.Shot("before.bmp") + Click("172 10", 10) +
                             Click("230 130", 10) + "move " + at + "\n" + Idle(5) +
                             run.Shot("straight.bmp") + Wander(at) + run.Shot("back.bmp") +
                             Click((std::string(at) + " right").c_str(), 10) + "close\n" +
                             Idle(20);
  ASSERT_EQ(run.Run(script), 0);
  const platform::Surface before = Screen(run, "before.bmp");
  const platform::Surface straight = Screen(run, "straight.bmp");
  const platform::Surface back = Screen(run, "back.bmp");
  ExpectReadoutInTheBand(before, straight, back);
  // The rulers below the band and left of the drawing as before the
  // command, but for the pointer's marks (at x 303 and y 386).
  EXPECT_EQ(testing::DifferingPixels(before, back, 0, 51, 302, 64), 0);
  EXPECT_EQ(testing::DifferingPixels(before, back, 304, 51, 625, 64), 0);
  EXPECT_EQ(testing::DifferingPixels(before, back, 0, 65, 36, 385), 0);
  EXPECT_EQ(testing::DifferingPixels(before, back, 0, 387, 36, 599), 0);
}

TEST(MeasureDistanceRun, TheReliefModulesReadoutTakesBothRowsAndLeavesTheButtons) {
  const testing::ScriptedRun run("measurerelief");
  // The relief tab; Objects, "Measure distance"; the first point clicked
  // near the work area's lower left corner, the pointer then about 70 mm
  // to the right and 60 mm up.
  const char* const at = "520 250";
  const std::string script = ToTheMainScreen() + Click("723 108", 100) + "settle\n" +
                             run.Shot("before.bmp") + Click("60 10", 10) + Click("118 351", 20) +
                             Click("150 550", 20) + "move " + at + "\n" + Idle(5) +
                             run.Shot("straight.bmp") + Wander(at) + run.Shot("back.bmp") +
                             Click((std::string(at) + " right").c_str(), 10) + "close\n" +
                             Idle(30);
  ASSERT_EQ(run.Run(script), 0);
  ExpectReadoutInTheBand(Screen(run, "before.bmp"), Screen(run, "straight.bmp"),
                         Screen(run, "back.bmp"));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
