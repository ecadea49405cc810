// Commands that rewrite the selection file by other means than a whole
// replacement beside it (in place, or by a rename of a file of their own
// over it) while it holds the user's contours, already cut out of their
// layer. Stopped before each of their file-changing calls in turn, as a kill
// stops them, and started again in the same folder, every contour of the
// selection stands whole in its layer: as before the command or as its
// result, never lost, never both, no torn piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/crash_points.h"
#include "support/element_file_io.h"
#include "support/scripted_run.h"
#include "support/user_records.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Click;
using testing::Idle;
using testing::Records;

bool IsPoint(const TElementRec& r) {
  return r.Op == kOpMove || r.Op == kOpDraw || r.Op == kOpDraw3D;
}

// How far (x, y) lies from the segment (ax, ay)-(bx, by).
double FromSegment(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// Every contour of the records ends where it starts.
void ExpectClosed(const Records& records) {
  for (const Records& c : testing::SplitContours(records)) {
    ASSERT_GE(c.size(), 3u);
    EXPECT_LT(std::hypot(c.back().X - c.front().X, c.back().Y - c.front().Y), 0.001)
        << "an open contour of " << c.size() << " records";
  }
}

// Layer 0 holds `drawing`, selected whole by Ctrl+A; `command` (from the
// `stops` step on) changes the selection. `result` checks, worked by hand,
// what the command leaves in layer 0 when it runs whole. After every stop
// and a second start, layer 0 and the selection hold the drawing's contours
// as before the command or as that result.
void ExpectTheSelectionAsBeforeOrAsTheResult(testing::CrashPointRun& run,
                                             const testing::CrashPointRun::TLay& lay,
                                             const Records& drawing, const std::string& command,
                                             const std::function<void(const Records&)>& result,
                                             const std::vector<std::string>& stopOnlyAt = {}) {
  const std::string script = testing::ToTheMainScreen() + "key Ctrl+A\n" + Idle(20) + "stops\n" +
                             command + "close\n" + Idle(20);
  const std::string restart = testing::RestartAnswered();
  const std::vector<std::string> before = testing::SortedContourBytes(drawing);
  const testing::TUserRecords usersBefore = testing::UserRecordsLaid(run, lay);
  run.RunWhole(lay, script, restart);
  const testing::TUserRecords usersAfter = testing::UserRecordsOf(run.Home());
  const Records whole = testing::Layer0AndSelection(run.Home());
  const std::vector<std::string> after = testing::SortedContourBytes(whole);
  ASSERT_NE(after, before) << "the command did not run";
  result(whole);
  ASSERT_FALSE(::testing::Test::HasFailure()) << "the command's result is not as it should be";
  bool resultSeen = false;
  if (!stopOnlyAt.empty()) run.StopOnlyAt(stopOnlyAt);
  const uint64_t calls = run.ForEveryCall(
      lay, script, restart, [&](const testing::TCrashPoint& point, const fs::path& home) {
        EXPECT_TRUE(testing::HoldsWholeRecords(home / "Layer0.TMP"));
        EXPECT_TRUE(testing::HoldsWholeRecords(home / "VekAR1.TMP"));
        const Records found = testing::Layer0AndSelection(home);
        const std::vector<std::string> contours = testing::SortedContourBytes(found);
        EXPECT_TRUE(contours == before || contours == after)
            << (point.stopped ? "" : "(ran to its end) ") << contours.size() << " contours of "
            << found.size() << " records, not the " << before.size() << " before the command ("
            << drawing.size() << " records) nor the " << after.size() << " of its result ("
            << whole.size() << " records)";
        testing::ExpectUserRecordsOnce(usersBefore, usersAfter, home);
        if (contours == after) resultSeen = true;
      });
  EXPECT_LE(calls, 150u);
  EXPECT_TRUE(resultSeen);
}

void LayDrawing(const fs::path& home, const Records& drawing) {
  testing::PutRecords((home / "Layer0.TMP").string(), drawing);
  testing::PutRecords((home / "Layer1.TMP").string(), {});
  testing::PutRecords((home / "VekAR1.TMP").string(), {});
}

// The Nodes menu's "Split contours" row, which the menu file of the test
// has run the command under test.
const std::string kSplitContoursRow = Click("105 10", 5) + Click("150 351", 20);

TEST(SelectionRewriteCrashRun, StrokesToOutlinesGivesTheStrokesOrTheirOutlines) {
  // Two strokes 20 apart; outlined 2 wide, each becomes a closed contour
  // about it, 1 from it all round (its round ends fitted within 0.02).
  const Records drawing = {testing::Move(10, 10), testing::Draw(40, 10), testing::Move(10, 30),
                           testing::Draw(40, 30)};
  testing::CrashPointRun run("rewrite-crash-strokes");
  const auto lay = run.WithMenuRow(
      [&](const fs::path& home) { LayDrawing(home, drawing); }, "Split contours ", 639, 56);
  ASSERT_TRUE(lay);
  ExpectTheSelectionAsBeforeOrAsTheResult(
      run, lay, drawing, kSplitContoursRow + "text \"2\"\n" + Idle(5) + "key Enter\n" + Idle(60),
      [](const Records& result) {
        ASSERT_EQ(testing::SplitContours(result).size(), 2u);
        ExpectClosed(result);
        for (const TElementRec& r : result) {
          ASSERT_TRUE(IsPoint(r));
          const double d = std::min(FromSegment(r.X, r.Y, 10, 10, 40, 10),
                                    FromSegment(r.X, r.Y, 10, 30, 40, 30));
          EXPECT_NEAR(d, 1.0, 0.02) << "(" << testing::V(r.X) << ", " << testing::V(r.Y) << ")";
        }
      },
      // The calls on the layer, the selection and the records that describe
      // them (a temporary beside each counts); not the outline's work files.
      testing::WithStartRecords({"Layer0.TMP*", "VekAR1.TMP*"}));
}

// The square (10, 10)-(20, 20), counter-clockwise.
const Records kSquare = testing::Square(10, 10, 20, 20);

TEST(SelectionRewriteCrashRun, OutlineGivesTheSquareOrItsOutlineTwoAway) {
  testing::CrashPointRun run("rewrite-crash-outline");
  const auto lay = run.WithMenuRow(
      [&](const fs::path& home) { LayDrawing(home, kSquare); }, "Split contours ", 639, 712);
  ASSERT_TRUE(lay);
  // The outline takes the square's place: each side moved 2 outwards, its
  // corners kept sharp, the same sense and start corner.
  const Records outline = testing::Square(8, 8, 22, 22);
  ExpectTheSelectionAsBeforeOrAsTheResult(
      run, lay, kSquare, kSplitContoursRow + Idle(40), [&](const Records& result) {
        EXPECT_EQ(testing::RecordBytes(result), testing::RecordBytes(outline));
      });
}

TEST(SelectionRewriteCrashRun, ZCourseGivesTheLineFlatOrRisingFromOneToFour) {
  // A line 60 long: (10, 10), (40, 10), (40, 40).
  const Records line = {testing::Move(10, 10), testing::Draw(40, 10), testing::Draw(40, 40)};
  testing::CrashPointRun run("rewrite-crash-zcourse");
  const auto lay = run.WithMenuRow(
      [&](const fs::path& home) { LayDrawing(home, line); }, "Split contours ", 639, 708);
  ASSERT_TRUE(lay);
  // Depth 1 at the start and 4 at the end: the start point gets a 3D draw
  // of its own, and the depth grows with the length run, 2.5 at the corner
  // (30 of 60: half the rise).
  const Records rising = {testing::Move(10, 10), testing::Draw3D(10, 10, 1),
                          testing::Draw3D(40, 10, 2.5f), testing::Draw3D(40, 40, 4)};
  ExpectTheSelectionAsBeforeOrAsTheResult(
      run, lay, line,
      kSplitContoursRow + "text \"1\"\n" + Idle(5) + "key Tab\n" + Idle(5) + "text \"4\"\n" +
          Idle(5) + "key F1\n" + Idle(40),
      [&](const Records& result) {
        ASSERT_EQ(result.size(), rising.size());
        for (size_t i = 0; i < rising.size(); ++i) {
          EXPECT_EQ(result[i].Op, rising[i].Op) << i;
          EXPECT_NEAR(result[i].X, rising[i].X, 1e-4) << i;
          EXPECT_NEAR(result[i].Y, rising[i].Y, 1e-4) << i;
          EXPECT_NEAR(result[i].Z, rising[i].Z, 1e-4) << i;
        }
      });
}

TEST(SelectionRewriteCrashRun, SmoothPathsWithPreReduceGivesThePolygonOrItsSmoothedCurve) {
  // A 12-gon about (55, 55), radius 15, 30 degrees a corner. Its corners
  // lie on the grid the reduction snaps to (steps of the float 0.001) and
  // none is near enough to a line through its neighbours to go, so the
  // reduction before the smoothing leaves it as it is.
  constexpr double kPi = 3.14159265358979323846;
  const auto onGrid = [](double v) { return float(std::nearbyint(v / 0.001f) * 0.001f); };
  Records polygon;
  for (int i = 0; i <= 12; ++i) {
    const double a = 2 * kPi * (i % 12) / 12;
    const float x = onGrid(55 + 15 * std::cos(a)), y = onGrid(55 + 15 * std::sin(a));
    polygon.push_back(i == 0 ? testing::Move(x, y) : testing::Draw(x, y));
  }
  testing::CrashPointRun run("rewrite-crash-smooth");
  const auto lay = [&](const fs::path& home) { LayDrawing(home, polygon); };
  // The Nodes menu's "Smooth paths": 1000 dots an inch, mode 2, pre-reduce
  // on, OK.
  const std::string command = Click("105 10", 5) + Click("150 419", 20) + "text \"1000\"\n" +
                              Idle(5) + "key Tab\n" + Idle(5) + "text \"2\"\n" + Idle(5) +
                              "key Tab\n" + Idle(5) + "key J\n" + Idle(5) + "key F1\n" + Idle(60);
  // The smoothed curve rounds every corner of the polygon but the one it
  // starts and ends at: no other corner stands in it, it keeps within the
  // corners' circle and within 1 of it, with more points than the polygon.
  ExpectTheSelectionAsBeforeOrAsTheResult(run, lay, polygon, command, [&](const Records& result) {
    ASSERT_EQ(testing::SplitContours(result).size(), 1u);
    EXPECT_GT(result.size(), polygon.size());
    ExpectClosed(result);
    for (const TElementRec& r : result) {
      const double d = std::hypot(r.X - 55.0, r.Y - 55.0);
      EXPECT_TRUE(d > 14 && d < 15.01)
          << "(" << testing::V(r.X) << ", " << testing::V(r.Y) << ") " << d;
      for (size_t i = 1; i + 1 < polygon.size(); ++i)
        EXPECT_GT(std::hypot(r.X - polygon[i].X, r.Y - polygon[i].Y), 0.01)
            << "the corner (" << testing::V(polygon[i].X) << ", " << testing::V(polygon[i].Y)
            << ") stands";
    }
  });
}

TEST(SelectionRewriteCrashRun, CutOutsideGivesTheSquareOrItClockwiseMarked) {
  testing::CrashPointRun run("rewrite-crash-cut-outside");
  const auto lay = [&](const fs::path& home) { LayDrawing(home, kSquare); };
  // The Toolpath menu's "Machining property", "Cut out outside" in the
  // menu that opens: the square turned clockwise (its records in reverse
  // order) takes the selection's place, its move carrying the outside cut's
  // mark (Z -2), and goes back to the layer.
  const Records marked = {testing::Move(10, 10, -2), testing::Draw(10, 20), testing::Draw(20, 20),
                          testing::Draw(20, 10), testing::Draw(10, 10)};
  ExpectTheSelectionAsBeforeOrAsTheResult(
      run, lay, kSquare, Click("264 10", 5) + Click("297 62", 30) + Click("608 89", 40),
      [&](const Records& result) {
        EXPECT_EQ(testing::RecordBytes(result), testing::RecordBytes(marked));
      });
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
