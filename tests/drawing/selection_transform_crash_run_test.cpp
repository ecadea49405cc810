// The transforms of the selection stopped, as a kill or a power loss stops
// them, before each of their file-changing calls, and the program started
// again in the same folder: after Ctrl+A the selection is the only copy of
// the user's drawing, and every contour of it stands whole, as before the
// command or as after it, never half turned or cut short. The same for the
// joins of two contours of the layer, which hold both while they work.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/crash_points.h"
#include "support/element_file_io.h"
#include "support/scripted_run.h"
#include "support/small_contour_drawing.h"
#include "support/user_records.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Click;
using testing::Idle;
using testing::Records;

const std::string kStarted = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10);
// The second start: the message about a left selection (when there is one)
// answered, then the window closed, which gives a selection back.
const std::string kRestart =
    Idle(60) + "key Enter\n" + Idle(20) + "close\n" + Idle(20) + "key Enter\n" + Idle(20);

// Layer 0: the square A (10, 10)-(20, 20); the closed polygon B about
// (55, 55), radius 20, of 5,101 records, so that a change block by block
// (5000 records a block) takes two; the triangle C.
Records Drawing() {
  Records r = testing::Square(10, 10, 20, 20);
  constexpr int kDraws = 5100;
  r.push_back(testing::Move(75, 55));
  for (int i = 1; i < kDraws; ++i) {
    const double a = 2 * 3.14159265358979323846 * i / kDraws;
    r.push_back(testing::Draw(float(55 + 20 * std::cos(a)), float(55 + 20 * std::sin(a))));
  }
  r.push_back(testing::Draw(75, 55));
  for (const TElementRec& t : Records{testing::Move(70, 10), testing::Draw(90, 10),
                                      testing::Draw(80, 25), testing::Draw(70, 10)})
    r.push_back(t);
  return r;
}

void Lay(const fs::path& home) {
  const std::string h = home.string() + "/";
  testing::PutRecords(h + "Layer0.TMP", Drawing());
  testing::PutRecords(h + "Layer1.TMP", {});
  testing::PutRecords(h + "Layer2.TMP", {});
  testing::PutRecords(h + "VekAR1.TMP", {});
}

// Every contour the user finds in the layer and the selection, sorted.
std::vector<std::string> UsersContours(const fs::path& home) {
  return testing::SortedContourBytes(testing::Layer0AndSelection(home));
}

struct Row {
  const char* name;
  std::string steps;  // after Ctrl+A, from the `stops` step on
  // Where the command takes a point (x, y): where it must be after it.
  void (*after)(double& x, double& y);
};

// The selection's box is (10, 10)-(90, 75): +90 degrees about its centre
// (50, 42.5) takes (x, y) to (50 - (y - 42.5), 42.5 + (x - 50)).
void TurnedLeft(double& x, double& y) {
  const double dx = x - 50, dy = y - 42.5;
  x = 50 - dy, y = 42.5 + dx;
}
// Mirrored about the vertical line through x = 50: x becomes 100 - x.
void MirroredAtFifty(double& x, double& y) { x = 100 - x; }
// Dragged 10 units to the right (52 pixel columns: 5.26 a unit).
void MovedTenRight(double& x, double& y) { x += 10; }

TEST(SelectionTransformCrashRun, EveryContourStandsWholeAfterAStopAtAnyCallOfTheTransform) {
  // Edit (41, 10); its Rotate (80, 300) and the menu's +90 (125, 306); its
  // Mirror (79, 317), which takes two points of the line (x = 50 is pixel
  // column 301 in the 800 x 600 window) and asks whether the old place is
  // left ("J"); its Move (78, 215) and "Move freely" (140, 242) in the menu
  // that opens, then a drag from the selection's centre.
  const Row rows[] = {
      {"Move (a drag)",
       Click("41 10", 20) + Click("78 215", 30) + Click("140 242", 30) + Click("301 300", 20) +
           "move 330 300\n" + Idle(5) + "move 353 300\n" + Idle(20) + Click("353 300", 30),
       MovedTenRight},
      {"Rotate +90", Click("41 10", 20) + Click("80 300", 30) + Click("125 306", 30), TurnedLeft},
      {"Mirror about a line",
       Click("41 10", 20) + Click("79 317", 30) + Click("301 200", 30) + Click("301 400", 30) +
           "key J\n" + Idle(30),
       MirroredAtFifty},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::CrashPointRun crash(std::string("transform-crash-") + std::to_string(&row - rows));
    const std::string script = kStarted + "key Ctrl+A\n" + Idle(20) + "stops\n" + row.steps +
                               "close\n" + Idle(20);
    const std::vector<std::string> before = testing::SortedContourBytes(Drawing());
    const testing::TUserRecords usersBefore = testing::UserRecordsLaid(crash, Lay);
    // The command run whole: every point where the command takes it.
    crash.RunWhole(Lay, script, kRestart);
    const testing::TUserRecords usersAfter = testing::UserRecordsOf(crash.Home());
    const std::vector<std::string> after = UsersContours(crash.Home());
    {
      Records expected = Drawing();
      Records found;
      for (const std::string& c : after)
        for (size_t i = 0; i < c.size(); i += sizeof(TElementRec))
          found.push_back(*reinterpret_cast<const TElementRec*>(c.data() + i));
      ASSERT_EQ(found.size(), expected.size()) << "the command did not run whole";
      // A line given by clicks lies within a pixel (0.2 units) of its place.
      constexpr double kPixel = 0.6;
      double x0 = 10, y0 = 10;
      row.after(x0, y0);
      bool squareMoved = false;
      for (const TElementRec& r : found)
        if (r.Op == kOpMove && std::fabs(r.X - x0) + std::fabs(r.Y - y0) < kPixel) squareMoved = true;
      double xs = 20, ys = 10;
      row.after(xs, ys);
      for (const TElementRec& r : found)
        if (r.Op != kOpMove && std::fabs(r.X - xs) + std::fabs(r.Y - ys) < kPixel) squareMoved = true;
      ASSERT_TRUE(squareMoved) << "the square's corner is not where the command takes it";
      ASSERT_NE(after, before);
    }
    // The transforms write only the selection file: the first write to the
    // layer is the close's give-back, which is a row of its own elsewhere.
    bool closing = false;
    uint64_t judged = 0;
    const uint64_t calls = crash.ForEveryCall(
        Lay, script, kRestart, [&](const testing::TCrashPoint& point, const fs::path& home) {
          if (point.line.find("Layer0.TMP") != std::string::npos) closing = true;
          // The whole selection is rewritten at once: all before or all
          // after, the close's give-back included.
          testing::ExpectUserRecordsOnce(usersBefore, usersAfter, home);
          if (closing) return;
          ++judged;
          EXPECT_TRUE(testing::HoldsWholeRecords(home / "Layer0.TMP"));
          EXPECT_TRUE(testing::HoldsWholeRecords(home / "VekAR1.TMP"));
          const std::vector<std::string> found = UsersContours(home);
          EXPECT_TRUE(found == before || found == after)
              << (point.stopped ? "" : "(ran to its end) ") << found.size()
              << " contours, not the drawing as before or as after the command";
        });
    EXPECT_GE(judged, 2u);
    EXPECT_LE(calls, 150u);
  }
}

// The joins of two contours of the layer at their nearby ends, stopped in
// the same way: the two lines come back as they stood or stand joined
// once, and the other contours stay as they are. Layer 0: the square A,
// the lines L1 (30, 40)-(45, 40) and L2 (46, 40)-(60, 40), whose ends lie
// one unit apart, and the triangle C.
const Records kLineOne = {testing::Move(30, 40), testing::Draw(45, 40)};
const Records kLineTwo = {testing::Move(46, 40), testing::Draw(60, 40)};
const Records kTriangle = {testing::Move(70, 10), testing::Draw(90, 10), testing::Draw(80, 25),
                           testing::Draw(70, 10)};
Records JoinDrawing() {
  return testing::Joined({testing::Square(10, 10, 20, 20), kLineOne, kLineTwo, kTriangle});
}

void LayJoin(const fs::path& home) {
  Lay(home);
  testing::PutRecords((home / "Layer0.TMP").string(), JoinDrawing());
}

// `steps` (from the `stops` step on) join L1's end to L2's start: a gap of
// one unit, so L1 runs on over a bridge to L2's start.
void ExpectTheLinesJoinedOnceOrNotAtAll(const std::string& tag, const std::string& steps) {
  const Records joined = {testing::Move(30, 40), testing::Draw(45, 40), testing::Draw(46, 40),
                          testing::Draw(60, 40)};
  const std::vector<std::string> before = testing::SortedContourBytes(JoinDrawing());
  const std::vector<std::string> after = testing::SortedContourBytes(
      testing::Joined({testing::Square(10, 10, 20, 20), kTriangle, joined}));
  testing::CrashPointRun crash(tag);
  const std::string script = kStarted + "stops\n" + steps + "close\n" + Idle(20);
  const testing::TUserRecords usersBefore = testing::UserRecordsLaid(crash, LayJoin);
  crash.RunWhole(LayJoin, script, kRestart);
  ASSERT_EQ(UsersContours(crash.Home()), after) << "the command did not run whole";
  const testing::TUserRecords usersAfter = testing::UserRecordsOf(crash.Home());
  const uint64_t calls = crash.ForEveryCall(
      LayJoin, script, kRestart, [&](const testing::TCrashPoint& point, const fs::path& home) {
        EXPECT_TRUE(testing::HoldsWholeRecords(home / "Layer0.TMP"));
        EXPECT_TRUE(testing::HoldsWholeRecords(home / "VekAR1.TMP"));
        const std::vector<std::string> found = UsersContours(home);
        EXPECT_TRUE(found == before || found == after)
            << (point.stopped ? "" : "(ran to its end) ") << found.size()
            << " contours, not the drawing as before or as after the join";
        testing::ExpectUserRecordsOnce(usersBefore, usersAfter, home);
      });
  EXPECT_LE(calls, 150u);
}

std::string At(float x, float y) { return testing::PixelAt(x, y); }

// The Nodes menu (105, 10) and its item, by its row.
std::string NodesCommand(int row) {
  return Click("105 10", 5) + "click 150 " + std::to_string(row) + "\n" + Idle(10);
}

TEST(SelectionTransformCrashRun, JoinEndPointsJoinsTheTwoLinesOnceOrLeavesThemAsTheyStood) {
  // Join end points, one click at L1's end: L2's start is the nearest end
  // left.
  ExpectTheLinesJoinedOnceOrNotAtAll(
      "join-end-points-crash", NodesCommand(300) + "click " + At(45, 40) + "\n" + Idle(20));
}

TEST(SelectionTransformCrashRun, JoinTwoLinesJoinsTheTwoLinesOnceOrLeavesThemAsTheyStood) {
  // Join two lines: L1 picked at its end, the band's point at L2's start.
  ExpectTheLinesJoinedOnceOrNotAtAll(
      "join-two-lines-crash", NodesCommand(317) + "click " + At(45, 40) + "\n" + Idle(20) +
                                  "click " + At(46, 40) + "\n" + Idle(20));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
