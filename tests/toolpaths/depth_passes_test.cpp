// Depth passes: the depths of the passes, the ramps at their starts, the
// way between passes, holding tabs and the finishing path with its leads.
#include "toolpaths/depth_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Records;

class DepthPasses : public testing::TempProgramFolder {
 protected:
  // The square (0,0)-(10,10) milled in passes into OUT.TMP.
  Records Mill(float infeed, float finalDepth, float rampAngle, bool stayDown,
               uint16_t tabs = 0, float tabWidth = 0, float tabThickness = 0) {
    testing::PutRecords("IN.TMP", testing::Square(0, 0, 10, 10));
    testing::PutRecords("OUT.TMP", {});
    WriteInfeedPasses("IN.TMP", "", "OUT.TMP", 0, finalDepth, finalDepth, infeed, rampAngle, 0,
                      'E', stayDown, true, tabs, 0.0f, tabWidth, tabThickness);
    return testing::GetRecords("OUT.TMP");
  }
};

// The depths at which the contour's far corner is passed, in order.
std::vector<float> CornerDepths(const Records& r, float x, float y) {
  std::vector<float> z;
  for (const TElementRec& e : r)
    if (e.Op == kOpDraw3D && e.X == x && e.Y == y) z.push_back(+e.Z);
  return z;
}

TEST_F(DepthPasses, InfeedTwoToFiveGivesPassesAtTwoFourAndFive) {
  const Records r = Mill(2, 5, 0, false);
  EXPECT_EQ(CornerDepths(r, 10, 10), (std::vector<float>{2, 4, 5}));
  // Without stay-down every pass starts with a move at Z 0 and a plunge to
  // the depth reached before; a ramp angle of 0 gives no ramp.
  ASSERT_GE(r.size(), 3u);
  EXPECT_EQ(+r[0].Op, kOpMove);
  EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const TElementRec& e) { return +e.Op == kOpMove; }),
            3);
  for (size_t i = 1; i < r.size(); ++i) {
    if (r[i].Op != kOpMove) continue;
    EXPECT_EQ(+r[i].Z, 0.0f);
    ASSERT_LT(i + 1, r.size());
    EXPECT_EQ(+r[i + 1].Op, kOpDraw3D);
    EXPECT_TRUE(+r[i + 1].Z == 2.0f || +r[i + 1].Z == 4.0f) << i;
  }
  // Stay-down keeps the tool in the material between the passes.
  const Records down = Mill(2, 5, 0, true);
  EXPECT_EQ(std::count_if(down.begin(), down.end(),
                          [](const TElementRec& e) { return +e.Op == kOpMove; }),
            1);
  EXPECT_EQ(CornerDepths(down, 10, 10), (std::vector<float>{2, 4, 5}));
}

TEST_F(DepthPasses, RampsGoThereAndBackExceptOnTheClosedLastPass) {
  // 45 degrees and a step of 2: the ramp is 2 long.
  const Records r = Mill(2, 4, 45, true);
  ASSERT_GE(r.size(), 4u);
  EXPECT_EQ(+r[0].Op, kOpMove);
  EXPECT_FLOAT_EQ(+r[1].X, 2);
  EXPECT_FLOAT_EQ(+r[1].Z, 1);  // half the step at the far end
  EXPECT_FLOAT_EQ(+r[2].X, 0);
  EXPECT_FLOAT_EQ(+r[2].Z, 2);  // the full step back at the start
  // The last pass ramps down on the contour's end, from 4 before the end.
  const auto at = std::find_if(r.begin() + 3, r.end(), [](const TElementRec& e) {
    return e.X == 0 && std::fabs(e.Y - 4) < 1e-4 && e.Z == 2;
  });
  ASSERT_NE(at, r.end());
  EXPECT_EQ(+((at + 1)->X), 0);
  EXPECT_EQ(+((at + 1)->Y), 0);
  EXPECT_FLOAT_EQ(+((at + 1)->Z), 4);
}

TEST_F(DepthPasses, HoldingTabsLiftOnlyTheDeepPasses) {
  // One tab towards +X, 2 wide, 1 thick: the last pass (5) rides at 4 over
  // the right edge between Y 4 and 6; the pass at 2 is not touched.
  const Records r = Mill(2, 5, 0, false, 1, 2, 1);
  bool sawTabEdge = false;
  for (size_t i = 1; i < r.size(); ++i) {
    const TElementRec& e = r[i];
    if (e.Op != kOpDraw3D || e.X != 10) continue;
    if (e.Y > 4.001f && e.Y < 5.999f) {
      EXPECT_LE(+e.Z, 4.0f) << +e.Y;
    }
    if (std::fabs(e.Y - 4) < 1e-4 && e.Z == 4) sawTabEdge = true;
  }
  EXPECT_TRUE(sawTabEdge);
  EXPECT_EQ(CornerDepths(r, 10, 10).back(), 5.0f);
  // The first pass crosses the tab at its own depth.
  EXPECT_EQ(CornerDepths(r, 10, 10).front(), 2.0f);
}

TEST_F(DepthPasses, FinishingPathFollowsBetweenLeadsAtFullDepth) {
  testing::PutRecords("IN.TMP", testing::Square(1, 1, 9, 9));
  testing::PutRecords("FIN.TMP", testing::Square(0, 0, 10, 10));
  WriteInfeedPasses("IN.TMP", "FIN.TMP", "OUT.TMP", 0, 4, 5, 2, 0, 0, 'L', true, true, 0, 0, 0, 0);
  const Records r = testing::GetRecords("OUT.TMP");
  // After the passes: the lead-in (setoff point and five curve points),
  // the five finishing records, the lead-out (six points), all at 5.
  ASSERT_GE(r.size(), 17u);
  const Records tail(r.end() - 17, r.end());
  for (const TElementRec& e : tail) EXPECT_EQ(+e.Z, 5.0f);
  EXPECT_EQ(+tail[6].X, 0);
  EXPECT_EQ(+tail[6].Y, 0);
  EXPECT_EQ(+tail[10].X, 0);
  EXPECT_EQ(+tail[10].Y, 0);
  // The setoff point lies off the finishing contour.
  EXPECT_TRUE(+tail[0].X != 0 && +tail[0].Y != 0);
  // A finishing file of one record gives neither leads nor path.
  testing::PutRecords("FIN.TMP", {testing::Move(0, 0)});
  testing::PutRecords("OUT.TMP", {});
  WriteInfeedPasses("IN.TMP", "FIN.TMP", "OUT.TMP", 0, 4, 5, 2, 0, 0, 'L', true, true, 0, 0, 0, 0);
  for (const TElementRec& e : testing::GetRecords("OUT.TMP")) EXPECT_LE(+e.Z, 4.0f);
}

TEST_F(DepthPasses, InfeedsThatCannotAdvanceEndTheRunAnyway) {
  // No infeed: one pass to the depth.
  EXPECT_EQ(CornerDepths(Mill(0, 3, 20, false), 10, 10), (std::vector<float>{3}));
  // An infeed far too fine: at most 10000 passes, the last one at the depth.
  const std::vector<float> fine = CornerDepths(Mill(1e-9f, 3, 0, true), 10, 10);
  EXPECT_LE(fine.size(), 10001u);
  EXPECT_EQ(fine.back(), 3.0f);
  // A depth that is not a number writes nothing.
  EXPECT_TRUE(Mill(1, std::numeric_limits<float>::quiet_NaN(), 0, true).empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
