// The Nodes tools pick a contour out of the layer into the selection file,
// append what they build from it to the layer and then drop the pick. Stopped
// before each of their file-changing calls in turn, as a kill stops them, and
// started again in the same folder, the picked contour stands in the layer
// once, whole, as before the command or replaced by its result: never both,
// never a torn piece of either.
#include <gtest/gtest.h>

#include <filesystem>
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
using testing::TimesIn;

// The second start: whatever it tells is left unanswered, the window closed.
const std::string kRestart = Idle(80) + "close\n" + Idle(20);

std::string At(float x, float y) { return testing::PixelAt(x, y); }

// A Nodes tool's steps from the pick on, by its item in the Nodes menu.
struct TNodesTool {
  const char* name;
  int menuRow;        // the item's y pixel
  bool replaces;      // false: the pick goes back unchanged
  std::string (*steps)();
};

void PrintTo(const TNodesTool& tool, std::ostream* out) { *out << tool.name; }

class PickReplacementCrashRun : public ::testing::TestWithParam<TNodesTool> {};

TEST_P(PickReplacementCrashRun, ThePickedContourStandsOnceAsBeforeOrAsReplaced) {
  const TNodesTool& tool = GetParam();
  // B of 5,101 records, so that an append of it, or of what replaces it,
  // takes two blocks (5,000 records a block) and a stop can come between.
  const testing::SmallContourDrawing d(5101);
  const std::string a = testing::RecordBytes(d.A), b = testing::RecordBytes(d.B),
                    c = testing::RecordBytes(d.C);
  testing::CrashPointRun run(std::string("pick-replacement-") + std::to_string(tool.menuRow));
  const auto lay = [&](const fs::path& home) { d.Write(home); };
  // The Nodes menu, the command, then the crash points armed before the pick.
  const std::string script = testing::ToTheMainScreen() + "click 105 10\n" + Idle(5) +
                             "click 150 " + std::to_string(tool.menuRow) + "\n" + Idle(10) +
                             "stops\n" + tool.steps() + Idle(30) + "close\n" + Idle(20);
  // Run whole, the command leaves A, C and what replaced B behind them.
  const testing::TUserRecords usersBefore = testing::UserRecordsLaid(run, lay);
  run.RunWhole(lay, script, kRestart);
  const testing::TUserRecords usersAfter = testing::UserRecordsOf(run.Home());
  const std::string whole = testing::ReadWholeFile(run.Home() / "Layer0.TMP");
  ASSERT_EQ(whole.substr(0, a.size() + c.size()), a + c) << "B was not picked";
  const std::string result = whole.substr(a.size() + c.size());
  if (tool.replaces) ASSERT_NE(result, b) << "the command changed nothing";
  else ASSERT_EQ(result, b);
  bool replacedSeen = false;
  const uint64_t calls = run.ForEveryCall(
      lay, script, kRestart, [&](const testing::TCrashPoint& point, const fs::path& home) {
        const std::string layer = testing::ReadWholeFile(home / "Layer0.TMP");
        EXPECT_EQ(TimesIn(layer, d.A), 1u);
        EXPECT_EQ(TimesIn(layer, d.C), 1u);
        const size_t before = TimesIn(layer, d.B);
        const size_t after = tool.replaces ? TimesIn(layer, result) : 0;
        EXPECT_EQ(before + after, 1u) << (point.stopped ? "" : "(ran to its end) ") << "B "
                                      << before << " times, its result " << after << " times";
        EXPECT_EQ(layer.size(), a.size() + c.size() + (after ? result.size() : b.size()))
            << "a torn piece or other records in layer 0";
        EXPECT_EQ(fs::file_size(home / "VekAR1.TMP"), 0u);
        testing::ExpectUserRecordsOnce(usersBefore, usersAfter, home);
        if (after == 1) replacedSeen = true;
      });
  EXPECT_GT(calls, 0u);
  EXPECT_EQ(replacedSeen, tool.replaces);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, PickReplacementCrashRun,
    ::testing::Values(
        // Insert node (617): a click on B's segment, then the new vertex
        // placed with a left click beside it.
        TNodesTool{"InsertNode", 45, true,
                   [] {
                     return "click " + At(70, 55) + "\n" + Idle(20) + "click " + At(80, 60) +
                            "\n";
                   }},
        // Cut closed contour (631): B's right-hand vertex, then its
        // left-hand one: B cut along the chord between them into two.
        TNodesTool{"CutClosedContour", 368, true,
                   [] {
                     return "click " + At(70, 55) + "\n" + Idle(20) + "click " + At(40, 55) +
                            "\n";
                   }},
        // Start point (607): B picked, then the new start refused with the
        // right button: B goes back as it was.
        TNodesTool{"StartPointRefused", 96, false,
                   [] {
                     return "click " + At(70, 55) + "\n" + Idle(20) + "click " + At(40, 55) +
                            " right\n";
                   }}),
    [](const ::testing::TestParamInfo<TNodesTool>& info) { return std::string(info.param.name); });

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
