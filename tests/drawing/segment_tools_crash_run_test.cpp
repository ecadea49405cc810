// "Contour from segments" (Nodes, Segment tools) leaves the contour it
// chains from the picked edges selected: records of the command's making
// that stand nowhere else, and so the user's. Stopped before each file call
// of the command, as a kill stops it, and started again in the same folder,
// layer 0 and the selection hold the square as before or with the new
// contour beside it; stopped once the contour stands selected (the close's
// calls), always with the contour.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/crash_points.h"
#include "support/user_records.h"
#include "support/element_file_io.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Click;
using testing::Idle;
using testing::Records;

// The square (20, 20)-(50, 50) as the first start's view draws it.
const Records kSquare = testing::Square(20, 20, 50, 50);

// Nodes, "Segment tools", "Contour from segments"; the bottom, right and
// top edges of the square clicked, the right button (pressed, held, let go)
// ends the picking; the chaining's warning that the contour is not closed
// answered.
const std::string kContourFromThreeEdges =
    Click("105 10", 5) + Click("150 436", 20) + Click("240 484", 20) + Click("224 491", 10) +
    Click("303 412", 10) + Click("224 333", 10) + "press 400 200 right\n" + Idle(3) +
    "release 400 200 right\n" + Idle(20) + "key Enter\n" + Idle(40);

// The new contour: the three edges chained, from one open end to the other.
void ExpectTheThreeEdges(const Records& contour) {
  ASSERT_EQ(contour.size(), 4u);
  const Records path = {testing::Move(20, 50), testing::Draw(50, 50), testing::Draw(50, 20),
                        testing::Draw(20, 20)};
  const Records back = {testing::Move(20, 20), testing::Draw(50, 20), testing::Draw(50, 50),
                        testing::Draw(20, 50)};
  const std::string bytes = testing::RecordBytes(contour);
  EXPECT_TRUE(bytes == testing::RecordBytes(path) || bytes == testing::RecordBytes(back));
}

class SegmentToolsCrashRun : public ::testing::Test {
 protected:
  // `stopsFirst`: the stops count from the command on, else from the close
  // that follows it (once the command has waited for input, done).
  void Row(bool stopsFirst) {
    testing::CrashPointRun run(stopsFirst ? "segments-crash-command" : "segments-crash-selected");
    const auto lay = run.AfterFirstStart([](const fs::path& home) {
      testing::PutRecords((home / "Layer0.TMP").string(), kSquare);
      testing::PutRecords((home / "VekAR1.TMP").string(), {});
    });
    const std::string script = testing::ToTheMainScreen() + (stopsFirst ? "stops\n" : "") +
                               kContourFromThreeEdges + (stopsFirst ? "" : "settle\nstops\n") +
                               "close\n" + Idle(20);
    const std::string restart = testing::RestartAnswered();
    const testing::TUserRecords usersBefore = testing::UserRecordsLaid(run, lay);
    run.RunWhole(lay, script, restart);
    const testing::TUserRecords usersAfter = testing::UserRecordsOf(run.Home());
    const Records whole = testing::Layer0AndSelection(run.Home());
    const std::vector<Records> contours = testing::SplitContours(whole);
    ASSERT_EQ(contours.size(), 2u) << whole.size() << " records";
    EXPECT_EQ(testing::RecordBytes(contours[0]), testing::RecordBytes(kSquare));
    ExpectTheThreeEdges(contours[1]);
    ASSERT_FALSE(HasFailure()) << "the command's result is not as it should be";
    const std::vector<std::string> before = testing::SortedContourBytes(kSquare);
    const std::vector<std::string> after = testing::SortedContourBytes(whole);
    // The calls on the layer, the selection and the records that describe
    // them (a temporary beside each counts); not the undo store's or the
    // chaining's.
    run.StopOnlyAt(testing::WithStartRecords({"Layer0.TMP*", "VekAR1.TMP*"}));
    const uint64_t calls = run.ForEveryCall(
        lay, script, restart, [&](const testing::TCrashPoint& point, const fs::path& home) {
          EXPECT_TRUE(testing::HoldsWholeRecords(home / "Layer0.TMP"));
          EXPECT_TRUE(testing::HoldsWholeRecords(home / "VekAR1.TMP"));
          const Records found = testing::Layer0AndSelection(home);
          const std::vector<std::string> now = testing::SortedContourBytes(found);
          EXPECT_TRUE(now == after || (stopsFirst && now == before))
              << (point.stopped ? "" : "(ran to its end) ") << now.size() << " contours of "
              << found.size() << " records";
          // Before the command the contour does not exist: a stop after it
          // must find it whole.
          if (stopsFirst) testing::ExpectUserRecordsOnce(usersBefore, usersAfter, home);
          else testing::ExpectUserRecordsOnce(usersAfter, usersAfter, home);
        });
    EXPECT_GT(calls, 0u);
    EXPECT_LE(calls, 100u);
  }
};

TEST_F(SegmentToolsCrashRun, ContourFromSegmentsStandsAsBeforeOrWithTheNewContour) { Row(true); }

TEST_F(SegmentToolsCrashRun, ContourFromSegmentsLeftSelectedOutlivesAKill) { Row(false); }

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
