// Merge contours in the whole program, picked as a hand picks: each set
// ended with the right button, which is pressed, held a few rounds and
// released. The second set is picked only after that release, so both sets
// reach the merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/crash_points.h"
#include "support/user_records.h"
#include "support/element_file_io.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;
using testing::ToTheMainScreen;

// The right button at the point, held three rounds, then let go.
std::string RightButtonAsAHand(const char* at) {
  return std::string("press ") + at + " right\n" + Idle(3) + "release " + at + " right\n" +
         Idle(20);
}

// Whether the contour runs once round the corners, closed onto its start.
bool IsClosedRing(const testing::Records& contour, std::vector<std::pair<float, float>> corners) {
  const size_t n = corners.size();
  if (contour.size() != n + 1 || contour.front().X != contour.back().X ||
      contour.front().Y != contour.back().Y)
    return false;
  for (int turn = 0; turn < 2; ++turn) {
    for (size_t from = 0; from < n; ++from) {
      bool same = true;
      for (size_t i = 0; i < n && same; ++i) {
        const TElementRec& r = contour[i];
        same = r.X == corners[(from + i) % n].first && r.Y == corners[(from + i) % n].second;
      }
      if (same) return true;
    }
    std::reverse(corners.begin(), corners.end());
  }
  return false;
}

TEST(MergeContoursRun, UnionOfTwoOverlappingSquaresPickedAsAHandPicks) {
  const testing::ScriptedRun run("mergeunion");
  // A first run lays out the program folder and its view of the work area.
  ASSERT_EQ(run.Run(ToTheMainScreen() + "close\n"), 0);
  const std::string home = run.home.string() + "/";
  testing::PutRecords(home + "Layer0.TMP", testing::Joined({testing::Square(20, 20, 50, 50),
                                                            testing::Square(35, 35, 65, 65)}));
  testing::PutRecords(home + "VekAR1.TMP", {});
  // Edit, "Merge contours", "Union"; set A picked on the left edge of the
  // first square (20, 30), set B on the right edge of the second (65, 56);
  // each ended with the right button.
  const std::string script = ToTheMainScreen() + Click("40 10", 10) + Click("100 351", 30) +
                             Click("447 270", 30) + Click("145 440", 20) +
                             RightButtonAsAHand("145 440") + Click("382 300", 20) +
                             RightButtonAsAHand("382 300") + "close\n" + Idle(20);
  ASSERT_EQ(run.Run(script), 0);
  // The union's outline, one closed contour, in place of the two squares
  // (from whichever corner and in whichever turn); nothing is left selected.
  const testing::Records layer = testing::GetRecords(home + "Layer0.TMP");
  const std::vector<testing::Records> contours = testing::SplitContours(layer);
  ASSERT_EQ(contours.size(), 1u) << layer.size() << " records";
  EXPECT_TRUE(IsClosedRing(contours[0], {{20, 20}, {50, 20}, {50, 35}, {65, 35},
                                         {65, 65}, {35, 65}, {35, 50}, {20, 50}}));
  EXPECT_TRUE(testing::GetRecords(home + "VekAR1.TMP").empty());
}

// The union of the two squares as the test above picks them: its outline's
// corners.
const std::vector<std::pair<float, float>> kUnionCorners = {
    {20, 20}, {50, 20}, {50, 35}, {65, 35}, {65, 65}, {35, 65}, {35, 50}, {20, 50}};

// Edit, "Merge contours", "Union"; set A picked on the left edge of the
// first square, set B on the right edge of the second, each ended with the
// right button as a hand ends it. The stops count from the Edit menu on.
const std::string kUnionPickedAsAHand =
    ToTheMainScreen() + "stops\n" + Click("40 10", 10) + Click("100 351", 30) +
    Click("447 270", 30) + Click("145 440", 20) + RightButtonAsAHand("145 440") +
    Click("382 300", 20) + RightButtonAsAHand("382 300") + "close\n" + Idle(20);

// Layer 0 holds `drawing` (the program folder laid out by a first run);
// the union runs from its Edit menu on. `result` checks, worked by hand,
// what the whole run leaves in layer 0. Stopped before each of the run's
// file calls and started again, layer 0 and the selection hold every
// record of the user's once: the drawing as before, or the whole result,
// never both and never a piece.
void ExpectTheSetsOrTheirUnion(const char* tag, const testing::Records& drawing,
                               const std::function<void(const testing::Records&)>& result) {
  namespace fs = std::filesystem;
  testing::CrashPointRun run(tag);
  const auto lay = run.AfterFirstStart([&](const fs::path& home) {
    testing::PutRecords((home / "Layer0.TMP").string(), drawing);
    testing::PutRecords((home / "VekAR1.TMP").string(), {});
  });
  const std::string restart = testing::RestartAnswered();
  const std::vector<std::string> before = testing::SortedContourBytes(drawing);
  const testing::TUserRecords usersBefore = testing::UserRecordsLaid(run, lay);
  run.RunWhole(lay, kUnionPickedAsAHand, restart);
  const testing::TUserRecords usersAfter = testing::UserRecordsOf(run.Home());
  const testing::Records whole = testing::Layer0AndSelection(run.Home());
  result(whole);
  ASSERT_FALSE(::testing::Test::HasFailure()) << "the merge's result is not as it should be";
  const std::vector<std::string> after = testing::SortedContourBytes(whole);
  bool resultSeen = false;
  // The calls on the layer, the selection and its mark, the held sets and
  // the record of the holds (a temporary beside each counts); not the
  // merge's scratch.
  run.StopOnlyAt(testing::WithStartRecords(
      {"Layer0.TMP*", "VekAR1.TMP*", "VekARA.TMP*", "VekARB.TMP*"}));
  const uint64_t calls = run.ForEveryCall(
      lay, kUnionPickedAsAHand, restart,
      [&](const testing::TCrashPoint& point, const fs::path& home) {
        EXPECT_TRUE(testing::HoldsWholeRecords(home / "Layer0.TMP"));
        EXPECT_TRUE(testing::HoldsWholeRecords(home / "VekAR1.TMP"));
        const testing::Records found = testing::Layer0AndSelection(home);
        const std::vector<std::string> contours = testing::SortedContourBytes(found);
        EXPECT_TRUE(contours == before || contours == after)
            << (point.stopped ? "" : "(ran to its end) ") << contours.size() << " contours of "
            << found.size() << " records, not the " << before.size() << " sets ("
            << drawing.size() << " records) nor the " << after.size() << " of the union ("
            << whole.size() << " records)";
        testing::ExpectUserRecordsOnce(usersBefore, usersAfter, home);
        if (contours == after) resultSeen = true;
      });
  EXPECT_LE(calls, 150u);
  EXPECT_TRUE(resultSeen);
}

TEST(MergeContoursCrashRun, UnionOfTwoSquaresPickedAsAHandGivesTheSquaresOrTheUnion) {
  ExpectTheSetsOrTheirUnion(
      "merge-crash-union",
      testing::Joined({testing::Square(20, 20, 50, 50), testing::Square(35, 35, 65, 65)}),
      [](const testing::Records& layer) {
        const std::vector<testing::Records> contours = testing::SplitContours(layer);
        ASSERT_EQ(contours.size(), 1u) << layer.size() << " records";
        EXPECT_TRUE(IsClosedRing(contours[0], kUnionCorners));
      });
}

TEST(MergeContoursCrashRun, PenUpMarkInSetAStaysAsTheUserDrewItUntilTheUnionStands) {
  // Set A: the first square, then a pen-up draw (op 10, Z -10000) to a small
  // square beside it, one contour. The merge reads it as two contours; the
  // small square lies outside set B, so the union keeps it whole.
  testing::Records setA = testing::Square(20, 20, 50, 50);
  const testing::Records small = testing::Square(70, 20, 80, 30);
  setA.push_back(testing::Draw(70, 20, -10000));
  setA.insert(setA.end(), small.begin() + 1, small.end());
  ExpectTheSetsOrTheirUnion(
      "merge-crash-pen-up", testing::Joined({setA, testing::Square(35, 35, 65, 65)}),
      [](const testing::Records& layer) {
        const std::vector<testing::Records> contours = testing::SplitContours(layer);
        ASSERT_EQ(contours.size(), 2u) << layer.size() << " records";
        const bool unionFirst = IsClosedRing(contours[0], kUnionCorners);
        EXPECT_TRUE(IsClosedRing(contours[unionFirst ? 0 : 1], kUnionCorners));
        EXPECT_TRUE(IsClosedRing(contours[unionFirst ? 1 : 0],
                                 {{70, 20}, {80, 20}, {80, 30}, {70, 30}}));
        for (const TElementRec& r : layer) EXPECT_GT(float(r.Z), -10000.0f);
      });
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
