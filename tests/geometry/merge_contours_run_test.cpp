// Merge contours in the whole program, picked as a hand picks: each set
// ended with the right button, which is pressed, held a few rounds and
// released. The second set is picked only after that release, so both sets
// reach the merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
