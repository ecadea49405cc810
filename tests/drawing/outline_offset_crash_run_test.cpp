// The offset commands of the Output menu put their result into the layer in
// place of the selection: "Outline offset" the outline of the selection's
// closed contours (behind the source when it is kept), "Radius correction"
// and "Offset path" the path at the distance. Stopped before each of its file-changing calls in
// turn, as a kill stops it, and started again in the same folder, the layer
// holds the source (given back) or the whole result, never both and never a
// torn piece of the result.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <ostream>
#include <string>

#include "support/crash_points.h"
#include "support/element_file_io.h"
#include "support/small_contour_drawing.h"
#include "support/user_records.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Idle;

// How far the point lies from the square's boundary, negative inside.
double FromSquare(float x, float y, float lo, float hi) {
  const double dx = std::fmax(double(lo) - x, double(x) - hi);
  const double dy = std::fmax(double(lo) - y, double(y) - hi);
  if (dx <= 0 && dy <= 0) return std::fmax(dx, dy);
  return std::hypot(std::fmax(dx, 0.0), std::fmax(dy, 0.0));
}

// Round corners are chords of at most 20 degrees that never come nearer
// than the distance: their ends lie at most d / cos(10 degrees) out; a
// sharp corner outside reaches d sqrt 2.
const double kRoundFar = 2 / std::cos(10 * std::numbers::pi / 180) + 0.001;
const double kSharpFar = 2 * std::sqrt(2.0) + 0.001;

struct OffsetCase {
  const char* name;
  // After Ctrl+A: the clicks up to the last step, then that step (which the
  // stops count from).
  std::string clicks;
  std::string last;
  bool keepSource;  // the result starts with the source's bytes
  // Every point of the result's one contour (behind the kept source) lies
  // 2 mm outside the square, and no farther out than this.
  double farthest;
};
void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.name; }

class OutlineOffsetCrashRun : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(OutlineOffsetCrashRun, TheSourceOrItsResultStandsNeverBoth) {
  const OffsetCase& c = GetParam();
  const testing::Records square = testing::Square(10, 10, 30, 30);
  const std::string source = testing::RecordBytes(square);
  testing::CrashPointRun run(std::string("outline-offset-") + c.name);
  const auto lay = [&](const fs::path& home) {
    testing::PutRecords((home / "Layer0.TMP").string(), square);
    testing::PutRecords((home / "VekAR1.TMP").string(), {});
  };
  const std::string script = testing::ToTheMainScreen() + "key Ctrl+A\n" + Idle(10) +
                             "click 310 10\n" + Idle(5) + c.clicks + "stops\n" + c.last +
                             Idle(30) + "close\n" + Idle(20);
  const std::string restart = Idle(80) + "close\n" + Idle(20);
  const testing::TUserRecords usersBefore = testing::UserRecordsLaid(run, lay);
  run.RunWhole(lay, script, restart);
  const testing::TUserRecords usersAfter = testing::UserRecordsOf(run.Home());
  const std::string whole = testing::ReadWholeFile(run.Home() / "Layer0.TMP");
  ASSERT_EQ(whole.compare(0, source.size(), source) == 0, c.keepSource)
      << "the layer of " << whole.size() << " bytes";
  const testing::Records all = testing::GetRecords((run.Home() / "Layer0.TMP").string());
  const testing::Records result(all.begin() + (c.keepSource ? long(square.size()) : 0), all.end());
  ASSERT_EQ(testing::SplitContours(result).size(), 1u);
  ASSERT_GT(result.size(), square.size());
  EXPECT_EQ(float(result.front().X), float(result.back().X));
  EXPECT_EQ(float(result.front().Y), float(result.back().Y));
  for (const TElementRec& r : result) {
    const double d = FromSquare(r.X, r.Y, 10, 30);
    EXPECT_TRUE(d > 2 - 0.01 && d < c.farthest) << float(r.X) << " " << float(r.Y) << ": " << d;
  }
  bool resultSeen = false;
  const uint64_t calls = run.ForEveryCall(
      lay, script, restart, [&](const testing::TCrashPoint& point, const fs::path& home) {
        const std::string layer = testing::ReadWholeFile(home / "Layer0.TMP");
        EXPECT_TRUE(layer == source || layer == whole)
            << (point.stopped ? "" : "(ran to its end) ") << "layer 0 of " << layer.size()
            << " bytes (the result has " << whole.size() << "): the source "
            << testing::TimesIn(layer, source) << " times";
        EXPECT_EQ(fs::file_size(home / "VekAR1.TMP"), 0u);
        testing::ExpectUserRecordsOnce(usersBefore, usersAfter, home);
        if (layer == whole) resultSeen = true;
      });
  EXPECT_GT(calls, 0u);
  EXPECT_TRUE(resultSeen);
}

// The Output menu opens below its tab, its rows 17 pixels apart ("Radius
// correction" at 334, "Offset path" at 368, "Outline offset" at 385). The
// outline's own menu opens beside the pointer and again beside each click,
// an item k at 6 + 21 (k - 1) pixels below it. The distance is 2 mm
// throughout.
const std::string kOutlineMenu = "click 368 385\n" + Idle(20) + "click 430 391\n" + Idle(25) +
                                 "text \"2\"\n" + Idle(5) + "key Enter\n" + Idle(20);
// "Radius correction" and "Offset path" ask the distance alone.
std::string AskedDistance(int row) {
  return "click 368 " + std::to_string(row) + "\n" + Idle(20) + "text \"2\"\n" + Idle(5);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, OutlineOffsetCrashRun,
    ::testing::Values(
        // Outside and round as they come; the source kept or removed (item 4
        // toggles it); OK (item 5).
        OffsetCase{"OutlineSourceRemoved", kOutlineMenu + "click 500 460\n" + Idle(20),
                   "click 570 550\n", false, kRoundFar},
        OffsetCase{"OutlineSourceKept", kOutlineMenu, "click 500 481\n", true, kRoundFar},
        // The path 2 mm outside the square, its corners round or sharp as
        // the settings have them.
        OffsetCase{"RadiusCorrection", AskedDistance(334), "key Enter\n", false, kSharpFar},
        OffsetCase{"OffsetPath", AskedDistance(368), "key Enter\n", false, kSharpFar}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
