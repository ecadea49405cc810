// "Outline offset" puts the outline of the selection's closed contours into
// the layer in place of the selection: alone when the source is removed,
// behind the source when it is kept. Stopped before each of its
// file-changing calls in turn, as a kill stops it, and started again in the
// same folder, the layer holds the source (given back) or the whole result,
// never both and never a torn piece of the result.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <ostream>
#include <string>

#include "support/crash_points.h"
#include "support/element_file_io.h"
#include "support/small_contour_drawing.h"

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

struct OutlineCase {
  const char* name;
  bool keepSource;
};
void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.name; }

class OutlineOffsetCrashRun : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(OutlineOffsetCrashRun, TheSourceOrItsResultStandsNeverBoth) {
  const bool keep = GetParam().keepSource;
  const testing::Records square = testing::Square(10, 10, 30, 30);
  const std::string source = testing::RecordBytes(square);
  testing::CrashPointRun run(std::string("outline-offset-") + GetParam().name);
  const auto lay = [&](const fs::path& home) {
    testing::PutRecords((home / "Layer0.TMP").string(), square);
    testing::PutRecords((home / "VekAR1.TMP").string(), {});
  };
  // Ctrl+A; the Output tab's "Outline offset". Its menu opens beside the
  // pointer and again beside each click, an item k at 6 + 21 (k - 1)
  // pixels below it: 2 mm; outside and round as they come; the source kept
  // or removed (item 4 toggles it); OK (item 5).
  const std::string keepToggle = keep ? "" : "click 500 460\n" + Idle(20);
  const std::string ok = keep ? "click 500 481\n" : "click 570 550\n";
  const std::string script = testing::ToTheMainScreen() + "key Ctrl+A\n" + Idle(10) +
                             "click 310 10\n" + Idle(5) + "click 368 385\n" + Idle(20) +
                             "click 430 391\n" + Idle(25) + "text \"2\"\n" + Idle(5) +
                             "key Enter\n" + Idle(20) + keepToggle + "stops\n" + ok + Idle(30) +
                             "close\n" + Idle(20);
  const std::string restart = Idle(80) + "close\n" + Idle(20);
  run.RunWhole(lay, script, restart);
  const std::string whole = testing::ReadWholeFile(run.Home() / "Layer0.TMP");
  // The result: the source first when it is kept, then one closed contour
  // running 2 mm outside the square all round. Round corners are chords of
  // at most 20 degrees that never come nearer than the distance: their ends
  // lie at most 2 / cos(10 degrees) out.
  ASSERT_EQ(whole.compare(0, source.size(), source) == 0, keep)
      << "the layer of " << whole.size() << " bytes";
  const testing::Records all = testing::GetRecords((run.Home() / "Layer0.TMP").string());
  const testing::Records outline(all.begin() + (keep ? long(square.size()) : 0), all.end());
  ASSERT_EQ(testing::SplitContours(outline).size(), 1u);
  ASSERT_GT(outline.size(), square.size());
  EXPECT_EQ(float(outline.front().X), float(outline.back().X));
  EXPECT_EQ(float(outline.front().Y), float(outline.back().Y));
  const double farthest = 2 / std::cos(10 * std::numbers::pi / 180) + 0.001;
  for (const TElementRec& r : outline) {
    const double d = FromSquare(r.X, r.Y, 10, 30);
    EXPECT_TRUE(d > 2 - 0.01 && d < farthest) << float(r.X) << " " << float(r.Y) << ": " << d;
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
        if (layer == whole) resultSeen = true;
      });
  EXPECT_GT(calls, 0u);
  EXPECT_TRUE(resultSeen);
}

INSTANTIATE_TEST_SUITE_P(Branches, OutlineOffsetCrashRun,
                         ::testing::Values(OutlineCase{"SourceRemoved", false},
                                           OutlineCase{"SourceKept", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
