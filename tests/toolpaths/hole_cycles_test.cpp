// Hole cycles: the pecking record sequence, drilling pecked or milled
// round, holes narrower than the tool, the spiral drilling and the
// countersink's counterbore, cone and bore.
#include "toolpaths/hole_cycles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "foundation/texts.h"
#include "machining/tool_table.h"
#include "support/tool_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Records;

class HoleCycles : public testing::ToolTableFolder {
 protected:
  void SetUp() override {
    ToolTableFolder::SetUp();
    TToolRec t = testing::MakeTool({"drill", 1, 1.0f, 0, 0, 1.0f, 5.0f});
    t.PlungeFeed = 1.0f;
    t.PassDepth = 2.0f;
    t.BrZ = 1.0f;
    SetToolRec(t, 1);
  }
};

TEST_F(HoleCycles, PeckingRetractsAndReapproachesBetweenPecks) {
  PeckDrill("P.TMP", 1, 1, 3, 4, 0, 5, 2, 1, 100);
  const Records r = testing::GetRecords("P.TMP");
  const std::vector<std::pair<uint8_t, float>> want = {
      {kOpMove, 0}, {kOpDraw3D, 2}, {kOpDraw3D, 1}, {kOpDraw3D, 1.8f}, {kOpDraw3D, 4},
      {kOpDraw3D, 3}, {kOpDraw3D, 3.8f}, {kOpDraw3D, 5}};
  ASSERT_EQ(r.size(), want.size());
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(+r[i].Op, want[i].first) << i;
    EXPECT_FLOAT_EQ(+r[i].Z, want[i].second) << i;
    EXPECT_EQ(+r[i].X, 3.0f);
    EXPECT_EQ(+r[i].Y, 4.0f);
  }
  // Type 3 retracts with op 27 and ends at the surface; type 2 switches to
  // the fast feed (twice the plunge feed) before each retract.
  PeckDrill("Q.TMP", 1, 3, 0, 0, 0, 5, 2, 1, 100);
  const Records q = testing::GetRecords("Q.TMP");
  EXPECT_EQ(+q[2].Op, kOpMove3D);
  EXPECT_EQ(+q.back().Op, kOpMove3D);
  EXPECT_EQ(+q.back().Z, 0.0f);
  PeckDrill("T.TMP", 1, 2, 0, 0, 0, 5, 2, 1, 50);
  const Records t = testing::GetRecords("T.TMP");
  ASSERT_GE(t.size(), 5u);
  EXPECT_EQ(+t[1].Op, kOpDraw3D);  // the approach to the surface
  EXPECT_EQ(+t[2].Op, 155);       // feed change to half the plunge feed
  EXPECT_FLOAT_EQ(+t[2].Z, 0.5f);
  EXPECT_EQ(+t[3].Op, 156);
  EXPECT_FLOAT_EQ(+t[3].X, 0.5f);
  const auto fast = std::find_if(t.begin() + 4, t.end(),
                                 [](const TElementRec& e) { return e.Op == 155; });
  ASSERT_NE(fast, t.end());
  EXPECT_FLOAT_EQ(+fast->Z, 2.0f);
}

TEST_F(HoleCycles, DrillingPecksAtToolSizeAndMillsWiderHolesRound) {
  TToolRec tool;
  GetToolRec(tool, 1);
  const TElementRec point{kOpMove, 10, 20, -1001};
  WriteDrillHole(point, tool, -1, 1.0f, 1.0f);
  Records r = testing::GetRecords(kCycleFile);
  ASSERT_FALSE(r.empty());
  for (const TElementRec& e : r) {
    EXPECT_EQ(+e.X, 10.0f);
    EXPECT_EQ(+e.Y, 20.0f);
  }
  EXPECT_FLOAT_EQ(+r.back().Z, 5.0f);

  testing::PutRecords(kCycleFile, {});
  WriteDrillHole(point, tool, -1, 3.0f, 1.0f);
  r = testing::GetRecords(kCycleFile);
  // Without allowance: passes on the circle of radius 2 down to 5.
  double far = 0;
  for (const TElementRec& e : r) far = std::max(far, std::hypot(e.X - 10.0, e.Y - 20.0));
  EXPECT_NEAR(far, 2.0, 1e-4);
  EXPECT_FLOAT_EQ(+r.back().Z, 5.0f);

  // Narrower than the tool: the error box and nothing written.
  testing::PutRecords(kCycleFile, {});
  SilentMode = 1;
  WriteDrillHole(point, tool, -1, 0.5f, 1.0f);
  SilentMode = 0;
  EXPECT_TRUE(testing::GetRecords(kCycleFile).empty());
}

TEST_F(HoleCycles, CircleHasSeventyThreeRecordsEndingWhereItStarts) {
  const Records c = WriteCircleRecords(1, 2, 3, -1);
  ASSERT_EQ(c.size(), 73u);
  EXPECT_EQ(+c[0].Op, kOpMove);
  EXPECT_NEAR(+c.back().X, 4.0f, 1e-4);
  EXPECT_NEAR(+c.back().Y, 2.0f, 1e-4);
}

TEST_F(HoleCycles, SpiralDrillingEndsWithACircleAndAPlungeAtTheCentre) {
  TToolRec tool;
  GetToolRec(tool, 1);
  WriteSpiralDrillHole({kOpMove, 0, 0, 0}, tool, -1, 3.0f, 1.0f, 2.0f, 1.0f);
  const Records r = testing::GetRecords(kCycleFile);
  ASSERT_GT(r.size(), 72u);
  EXPECT_EQ(+r.back().Op, kOpDraw3D);
  EXPECT_EQ(+r.back().X, 0.0f);
  EXPECT_EQ(+r.back().Z, 5.0f);
  // The 72 records before the plunge are the closing circle at radius 2.
  const float bottom = +r[r.size() - 2].Z;
  for (size_t i = r.size() - 73; i + 1 < r.size(); ++i) {
    EXPECT_NEAR(std::hypot(+r[i].X, +r[i].Y), 2.0, 1e-4) << i;
    EXPECT_EQ(+r[i].Z, bottom);
  }
  EXPECT_LE(bottom, 5.0f);
}

TEST_F(HoleCycles, CountersinkWithoutCounterboreMovesConesAndBores) {
  TToolRec tool;
  GetToolRec(tool, 1);
  tool.PlungeDepth = 8.0f;
  // Counterbore 0, radius 5, cone 45 degrees, bore radius 2, tool radius 1.
  WriteCountersink({kOpMove, 0, 0, 0}, tool, -1, 0.0f, 5.0f, 45.0f, 2.0f, 1.0f);
  const Records r = testing::GetRecords(kCycleFile);
  ASSERT_GT(r.size(), 10u);
  EXPECT_EQ(+r[0].Op, kOpMove);
  EXPECT_EQ(+r[0].X, 0.0f);
  // The cone descends from radius about 4 to radius 1 at depth 3 (= c - b);
  // the bore follows down to 8 at radius 1.
  bool coneTop = false, coneBottom = false;
  for (const TElementRec& e : r) {
    const double radius = std::hypot(+e.X, +e.Y);
    if (radius > 3.8 && +e.Z < 0.2f) coneTop = true;
    if (std::fabs(radius - 1.0) < 0.05 && std::fabs(+e.Z - 3.0f) < 0.2f) coneBottom = true;
  }
  EXPECT_TRUE(coneTop);
  EXPECT_TRUE(coneBottom);
  EXPECT_FLOAT_EQ(+r.back().Z, 8.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
