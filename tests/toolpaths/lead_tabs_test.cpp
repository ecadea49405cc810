// Lead moves and holding tabs on a picked contour, and the toolpath block
// they are taken from and given back to.
#include <gtest/gtest.h>

#include <cmath>

#include "drawing/selection.h"
#include "foundation/element_file_utils.h"
#include "geometry/record_lists.h"
#include "machining/toolpath_header.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "support/tool_fixture.h"
#include "toolpaths/contour_machining.h"
#include "toolpaths/holding_tabs.h"
#include "toolpaths/lead_moves.h"
#include "toolpaths/picked_contours.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Draw3D;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;

class LeadTabsTest : public testing::ToolTableFolder {
 protected:
  void SetUp() override {
    ToolTableFolder::SetUp();
    WriteFile(kTextFileName, testing::MakeTextFile({{2361, "The contour is too short"},
                                                    {2362, "A tab is there already"},
                                                    {1508, "The contour is not closed"}},
                                                   5000));
    CloseTextFile();
    OpenTextFile();
  }
  static TToolRec Tool(float tip, float depth) {
    TToolRec t = testing::MakeTool({"Cutter", 1, tip, 0, 0, 4, depth});
    t.FeedXY = 1;
    return t;
  }
};

TEST_F(LeadTabsTest, TangentialLeadArcEndsInTheClickedPointAndTheContourRunsOn) {
  // Type 1, factor 1.5, arc 60, tip 2, side 1: R = 3, centre (10, -3); the
  // arc starts 60 degrees before F on that circle at (10 - 3 sin 60, -3 +
  // 3 cos 60) and runs clockwise into (10, 0).
  TLeadPick pick;
  pick.Contour = testing::Square(0, 0, 20, 20);
  pick.Index = 1;
  pick.Foot = Draw(10, 0);
  TLeadSettings s;
  s.Type = 1;
  s.RadiusFactor = 1.5f;
  s.ArcAngle = 60;
  s.Side = 1;
  const Records r = LeadContour(pick, s, Tool(2, 1));
  ASSERT_GE(r.size(), 8u);
  EXPECT_EQ(+r[0].Op, +kOpMove);
  EXPECT_NEAR(r[0].X, 10 - 3 * std::sqrt(3.0) / 2, 1e-3);  // 7.402
  EXPECT_NEAR(r[0].Y, -1.5, 1e-3);
  // The arc: on the circle, the angle about the centre falling to 90 degrees.
  size_t i = 1;
  double lastAngle = 150;
  for (; i < r.size() && !(std::fabs(r[i].X - 10) < 1e-4 && std::fabs(r[i].Y) < 1e-4); ++i) {
    EXPECT_NEAR(std::hypot(r[i].X - 10.0, r[i].Y + 3.0), 3, 1e-3) << i;
    const double angle = std::atan2(r[i].Y + 3.0, r[i].X - 10.0) * 180 / std::numbers::pi;
    EXPECT_LT(angle, lastAngle) << i;
    lastAngle = angle;
  }
  ASSERT_LT(i, r.size());
  const Records tail(r.begin() + long(i) + 1, r.end());
  const float want[5][2] = {{20, 0}, {20, 20}, {0, 20}, {0, 0}, {10, 0}};
  ASSERT_EQ(tail.size(), 5u);
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(+tail[k].Op, +kOpDraw) << k;
    EXPECT_FLOAT_EQ(tail[k].X, want[k][0]) << k;
    EXPECT_FLOAT_EQ(tail[k].Y, want[k][1]) << k;
  }
}

TEST_F(LeadTabsTest, RampLeadStartsTwiceItsLengthBackAndReachesTheClickAtDepth) {
  // Ramp angle 45 and depth 2: L = tan(45) * 2 = 2, so the ramp starts 4 back
  // along the contour, at (6, 0), and reaches (10, 0) at depth 2.
  TLeadPick pick;
  pick.Contour = testing::Square(0, 0, 20, 20);
  pick.Index = 1;
  pick.Foot = Draw(10, 0);
  TLeadSettings s;
  s.Type = 3;
  s.RampAngle = 45;
  const Records r = LeadContour(pick, s, Tool(2, 2));
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(+r[0].Op, +kOpMove);
  EXPECT_NEAR(r[0].X, 6, 1e-4);
  EXPECT_NEAR(r[0].Y, 0, 1e-4);
  size_t k = 1;
  while (k < r.size() && !(r[k].Op == kOpDraw3D && std::fabs(r[k].Z - 2) < 1e-4)) ++k;
  ASSERT_LT(k, r.size());
  EXPECT_NEAR(r[k].X, 10, 1e-4);
  EXPECT_NEAR(r[k].Y, 0, 1e-4);
  // Then the contour round to the click.
  EXPECT_FLOAT_EQ(r.back().X, 10);
  EXPECT_FLOAT_EQ(r.back().Y, 0);
}

TEST_F(LeadTabsTest, EndStretchFeedIsWrittenOnlyWhenItReducesTheFeed) {
  TLeadPick pick;
  pick.Contour = testing::Square(0, 0, 20, 20);
  pick.Index = 1;
  pick.Foot = Draw(10, 0);
  TLeadSettings s;
  auto feedRecords = [&](float percent, float length) {
    TMachiningValues v = ReadMachiningValues();
    v.EndFeedPercent = percent;
    v.EndLength = length;
    WriteMachiningValues(v);
    int n = 0;
    for (const TElementRec& e : LeadContour(pick, s, Tool(2, 1)))
      if (e.Op == kOpToolFirst + 6) ++n;
    return n;
  };
  EXPECT_EQ(feedRecords(100, 5), 0);
  EXPECT_EQ(feedRecords(50, 0), 0);
  // The reduced feed 5 before the end and the full feed after the leads.
  EXPECT_EQ(feedRecords(50, 5), 2);
}

TEST_F(LeadTabsTest, TabValuesAndTheTabBeforeTheClickedPoint) {
  TTabSettings s{2, 0.5f, 1};
  float length = 0, top = 0;
  ASSERT_TRUE(TabToolValues(Tool(0.5f, 3), s, length, top));
  EXPECT_FLOAT_EQ(length, 3);
  EXPECT_FLOAT_EQ(top, 2.5f);
  // Too short: 3 x 3 is 12 long, not above 5 x 3.
  EXPECT_EQ(testing::CountMessageBoxes(
                [&] { EXPECT_FALSE(CheckTabContour(testing::Square(0, 0, 3, 3), length)); }),
            1u);
  EXPECT_NE(LastMessageBox().text.find("too short"), std::string::npos);
  const Records square = testing::Square(0, 0, 10, 10);
  EXPECT_TRUE(CheckTabContour(square, length));
  // Clicked at (10, 5) on the segment ending in record 2.
  TElementRec foot{};
  ASSERT_TRUE(TabFootPoint(square[1], square[2], {kOpDraw, 10.4f, 5}, foot));
  EXPECT_FLOAT_EQ(foot.X, 10);
  EXPECT_FLOAT_EQ(foot.Y, 5);
  bool hadTab = true;
  const Records r = TabBeforePickedPoint(square, 2, foot, 3, top, length, hadTab);
  EXPECT_FALSE(hadTab);
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(+r.front().Op, +kOpMove);
  EXPECT_FLOAT_EQ(r.front().X, 10);
  EXPECT_FLOAT_EQ(r.front().Y, 5);
  EXPECT_FLOAT_EQ(r.back().X, 10);
  EXPECT_FLOAT_EQ(r.back().Y, 5);
  Records raised;
  for (const TElementRec& e : r)
    if (e.Op == kOpDraw3D) raised.push_back(e);
  ASSERT_EQ(raised.size(), 2u);
  EXPECT_FLOAT_EQ(raised[0].X, 10);
  EXPECT_FLOAT_EQ(raised[0].Y, 2);
  EXPECT_FLOAT_EQ(raised[1].Y, 5);
  for (const TElementRec& e : raised) EXPECT_FLOAT_EQ(e.Z, 2.5f);
  // A second tab on that stretch is refused.
  EXPECT_EQ(testing::CountMessageBoxes([&] {
              const Records again = TabAtContourEnd(r, top, length, hadTab);
              EXPECT_EQ(again.size(), r.size());
            }),
            1u);
  EXPECT_TRUE(hadTab);
  EXPECT_NE(LastMessageBox().text.find("already"), std::string::npos);
}

TEST_F(LeadTabsTest, MarkerStripIsAClosedBandBesideTheTabPlace) {
  // Width 2, tip 0.5: the tab place runs 1.5 either side of the click at
  // (10, 5), from (10, 3.5) to (10, 6.5). Cut width (tan 0 x 2.5 + 0.5) x 2
  // = 1: the strip lies 1 and 1.02 beside that stretch.
  TTabSettings s{2, 0.5f, 4};
  const Records square = testing::Square(0, 0, 10, 10);
  const Records strip = TabMarkerStrip(square, 2, Draw(10, 5), Tool(0.5f, 3), s);
  ASSERT_GE(strip.size(), 5u);
  EXPECT_EQ(+strip.front().Op, +kOpMove);
  EXPECT_FLOAT_EQ(strip.back().X, strip.front().X);
  EXPECT_FLOAT_EQ(strip.back().Y, strip.front().Y);
  const float side = strip.front().X > 10 ? 1.0f : -1.0f;
  for (const TElementRec& e : strip) {
    const float x = e.X, y = e.Y, off = (x - 10) * side;
    EXPECT_TRUE(std::fabs(off - 1) < 1e-3 || std::fabs(off - 1.02f) < 1e-3) << x << " " << y;
    EXPECT_GE(y, 3.5f - 1e-3);
    EXPECT_LE(y, 6.5f + 1e-3);
  }
}

TEST_F(LeadTabsTest, TabsOnAllContoursOfAToolpathLayerUseEachBlocksToolAndKeepCountsRight) {
  const std::string layer = "Layer4.TMP";
  PutRecords(layer, {});
  // Block 1: tip 0.5, depth 3; block 2: tip 1, depth 2. Width 1, height 0.5.
  testing::AppendHeaderBlock(layer, Tool(0.5f, 3), testing::Square(0, 0, 20, 20));
  const int32_t second =
      testing::AppendHeaderBlock(layer, Tool(1, 2), testing::Square(0, 0, 30, 30));
  const Records all = TabsOnAllRecords(GetRecords(layer), true, TTabSettings{1, 0.5f, 3}, {});
  // Each block still closes with op 9 and counts its own records.
  size_t op1 = 0;
  int blocks = 0;
  std::vector<float> depths;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].Op == kOpBoxMin) op1 = i;
    if (all[i].Op == kOpDraw3D) depths.push_back(float(all[i].Z) + 0);
    if (all[i].Op == kOpBlockEnd) {
      EXPECT_EQ(HeaderRecordCount(all[op1]), int32_t(i - op1 + 1));
      ++blocks;
    }
  }
  EXPECT_EQ(blocks, 2);
  EXPECT_GT(all.size(), GetRecords(layer).size());
  // Tab tops 2.5 and 1.5, from each block's tool.
  ASSERT_FALSE(depths.empty());
  EXPECT_FLOAT_EQ(depths.front(), 2.5f);
  EXPECT_FLOAT_EQ(depths.back(), 1.5f);
  (void)second;
}

TEST_F(LeadTabsTest, ABlockGivenBackIsClosedWithItsNewCountAndBox) {
  const std::string layer = "Layer6.TMP";
  PutRecords(layer, {Move(100, 100), Draw(101, 101)});
  testing::AppendHeaderBlock(layer, Tool(1, 1), testing::Square(0, 0, 10, 10));
  TElementFileHeader header{};
  ASSERT_TRUE(TakePickedBlock(layer, {kOpDraw, 10, 5}, header));
  EXPECT_EQ(GetRecords(layer).size(), 2u);
  const int32_t start = ReturnPickedBlock(layer, header);
  EXPECT_EQ(start, 2);
  // A new contour behind what came back, wider than the old box.
  ASSERT_TRUE(AppendRecordList(layer, {Move(-5, 0), Draw(15, 0)}));
  CloseReturnedBlock(layer, header, start);
  const Records r = GetRecords(layer);
  ASSERT_EQ(r.size(), 2u + 12u + 5u + 2u + 1u);
  EXPECT_EQ(+r.back().Op, +kOpBlockEnd);
  EXPECT_EQ(HeaderRecordCount(r[2]), int32_t(r.size() - 2));
  EXPECT_FLOAT_EQ(r[2].X, -5);  // lower-left
  EXPECT_FLOAT_EQ(r[3].X, 15);  // upper-right
  EXPECT_FLOAT_EQ(r[3].Y, 10);
}

// The take writes the layer without the block beside it and renames it
// over the layer; a write that cannot be whole shows text 8 and leaves the
// layer as it was and nothing taken.
TEST_F(LeadTabsTest, ABlockThatCannotBeTakenWholeLeavesTheLayerAsItWas) {
  const std::string layer = "Layer6.TMP";
  PutRecords(layer, {});
  testing::AppendHeaderBlock(layer, Tool(1, 1), testing::Square(0, 0, 10, 10));
  Records longPath = {Move(100, 0)};
  for (int i = 1; i <= 300; ++i) longPath.push_back(Draw(100 + float(i), 0));
  testing::AppendHeaderBlock(layer, Tool(1, 1), longPath);
  const Records before = GetRecords(layer);
  TElementFileHeader header{};
  bool taken = true;
  {
    // Room for the taken block, none for the rest of the layer beside it.
    const testing::FileSizeLimit full(100 * kElementRecSize);
    EXPECT_EQ(testing::CountMessageBoxes([&] { taken = TakePickedBlock(layer, {kOpDraw, 10, 5}, header); }),
              1u);
  }
  EXPECT_FALSE(taken);
  EXPECT_EQ(testing::RecordBytes(GetRecords(layer)), testing::RecordBytes(before));
  EXPECT_TRUE(GetRecords(kPickedBlockFile).empty());
  // With room the block leaves the layer whole.
  ASSERT_TRUE(TakePickedBlock(layer, {kOpDraw, 10, 5}, header));
  EXPECT_EQ(GetRecords(layer).size(), before.size() - 18);
  EXPECT_EQ(GetRecords(kPickedBlockFile).size(), 5u);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
