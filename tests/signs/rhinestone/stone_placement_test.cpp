// Stones along contours: the spacing modes and growth of the walk, the
// closed-contour rule, the overlap rule (the grid against every pair), the
// stone list's size and the stone points written into the layer.
#include "signs/rhinestone/stone_placement.h"

#include <gtest/gtest.h>

#include <random>

#include "signs/rhinestone/rhinestone_params.h"
#include "signs/rhinestone/stone_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

class StonePlacement : public StoneFolder {};

std::vector<float> WalkX(float length, float distance, int16_t mode, float growth) {
  Records line{Move(0, 0), Draw(length, 0)};
  Records out;
  PlaceStonesAlongContour(line, growth, distance, mode, out);
  std::vector<float> x;
  for (const TElementRec& r : out) {
    EXPECT_EQ(V(r.Op), kOpDraw);
    EXPECT_FLOAT_EQ(V(r.Y), 0);
    x.push_back(V(r.X));
  }
  return x;
}

TEST(StoneWalk, SpacingModesAlongALine) {
  // Modes 1 to 3 raise the end's running length by 0.002, so a stone at
  // running length p lies at p x L / (L + 0.002).
  struct Case {
    float length, distance;
    int16_t mode;
    std::vector<float> x;
  } cases[] = {
      {12, 5, 0, {0, 5, 10}},
      {12, 5, 3, {0, 48 / 12.002f, 96 / 12.002f, 144 / 12.002f}},  // 3 gaps of 4
      {10.2f, 5, 3, {0, 52.02f / 10.202f, 104.04f / 10.202f}},    // 2 gaps of 5.1
      {10, 3, 1, {0, 33.3333f / 10.002f, 66.6667f / 10.002f, 100 / 10.002f}},
      {10, 3, 2, {0, 33.3333f / 10.002f, 66.6667f / 10.002f, 100 / 10.002f}},
      {10, 3, 3, {0, 25 / 10.002f, 50 / 10.002f, 75 / 10.002f, 100 / 10.002f}},
      {9.1f, 3, 3, {0, 27.6033f / 9.102f, 55.2067f / 9.102f, 82.81f / 9.102f}},
      {0.005f, 1, 0, {}},  // shorter than 0.01: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.length << " / " << c.distance << " mode " << c.mode);
    const std::vector<float> x = WalkX(c.length, c.distance, c.mode, 1.0f);
    ASSERT_EQ(x.size(), c.x.size());
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], c.x[i], 2e-4);
  }
}

TEST(StoneWalk, GrowthAddsToEveryGapAndShrinksToOnePercent) {
  // Distance 3, growth 1.2: already the first gap is grown.
  std::vector<float> x = WalkX(20, 3, 1, 1.2f);
  const std::vector<float> grown = {0, 3.2f, 6.6f, 10.2f, 14.0f, 18.0f};
  ASSERT_EQ(x.size(), grown.size());
  for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], grown[i], 1e-4);

  // Distance 1, growth 0.8: 0.8, 0.6, 0.4, 0.2, then 1 % of the distance.
  Records line{Move(0, 0), Draw(2.05f, 0)}, out;
  const TStoneWalk walk = PlaceStonesAlongContour(line, 0.8f, 1, 0, out);
  EXPECT_TRUE(walk.Shrunk);
  const std::vector<float> gaps = {0.8f, 0.6f, 0.4f, 0.2f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f};
  ASSERT_EQ(out.size(), gaps.size() + 1);
  for (size_t i = 0; i < gaps.size(); ++i)
    EXPECT_NEAR(V(out[i + 1].X) - V(out[i].X), gaps[i], 1e-5);
}

TEST_F(StonePlacement, ShrunkSpacingWarnsOncePerContour) {
  TStoneList list;
  const uint32_t boxes = CountMessageBoxes([&] {
    PlaceStonesAlongContours({Move(0, 0), Draw(2.05f, 0)}, 1, 0, 0.8f, list);
  });
  EXPECT_EQ(boxes, 1u);
  EXPECT_NE(LastMessageBox().text.find("Spacing shrunk"), std::string::npos);
  EXPECT_EQ(list.Stones.size(), 10u);
}

TEST_F(StonePlacement, ClosedSquareGetsOneStoneOnItsStartingCorner) {
  TStoneList list;
  PlaceStonesAlongContours(Square(0, 0, 10, 10), 5, 0, 1.0f, list);
  // Perimeter 40 at 5: positions 0..40, the last one back on the start.
  ASSERT_EQ(list.Stones.size(), 8u);
  int onStart = 0;
  for (const TStoneRec& s : list.Stones) onStart += (s.X == 0 && s.Y == 0) ? 1 : 0;
  EXPECT_EQ(onStart, 1);
}

TEST(StoneOverlap, OnlyTheLastOfARowSurvives) {
  // Four stones 0.6 d apart: each of the first three has a later one
  // closer than d, the fourth has none.
  std::vector<TStoneRec> s = {{0, 0, 1}, {0.6f, 0, 1}, {1.2f, 0, 1}, {1.8f, 0, 1}};
  RemoveOverlappingStones(s, 1.0f);
  EXPECT_EQ(s[0].Weight, -1.0f);
  EXPECT_EQ(s[1].Weight, -1.0f);
  EXPECT_EQ(s[2].Weight, -1.0f);
  EXPECT_EQ(s[3].Weight, 1.0f);
  // Exactly d apart is not closer than d.
  std::vector<TStoneRec> apart = {{0, 0, 1}, {1, 0, 1}};
  RemoveOverlappingStones(apart, 1.0f);
  EXPECT_EQ(apart[0].Weight, 1.0f);
}

TEST(StoneOverlap, GridDeletesTheSameStonesAsEveryPair) {
  std::mt19937 gen(83);
  std::uniform_real_distribution<float> at(-40.0f, 40.0f);
  for (float d : {0.4f, 1.0f, 2.5f, 7.0f}) {
    std::vector<TStoneRec> grid;
    for (int i = 0; i < 4000; ++i) grid.push_back({at(gen), at(gen), 1});
    std::vector<TStoneRec> pairs = grid;
    RemoveOverlappingStones(grid, d);
    RemoveOverlappingStonesPairwise(pairs, d);
    int deleted = 0;
    for (size_t i = 0; i < grid.size(); ++i) {
      ASSERT_EQ(grid[i].Weight, pairs[i].Weight) << "d " << d << " stone " << i;
      deleted += grid[i].Weight < 0 ? 1 : 0;
    }
    EXPECT_GT(deleted, 0) << d;
  }
}

TEST_F(StonePlacement, ListStopsAtItsSizeOverAllContoursWithOneWarning) {
  // Three lines of 100,001 stones each; the list takes 200,000.
  const Records lines = {Move(0, 0),  Draw(100000, 0), Move(0, 10),
                         Draw(100000, 10), Move(0, 20), Draw(100000, 20)};
  TStoneList list;
  const uint32_t boxes =
      CountMessageBoxes([&] { PlaceStonesAlongContours(lines, 1, 0, 1.0f, list); });
  EXPECT_EQ(list.Stones.size(), 200000u);
  EXPECT_TRUE(list.Full);
  EXPECT_EQ(boxes, 1u);
  EXPECT_NE(LastMessageBox().text.find("Too many"), std::string::npos);
  EXPECT_EQ(list.Stones.back().Y, 10.0f);
}

TEST_F(StonePlacement, StonesAreAppendedAsPointPairsBehindTheLayer) {
  const std::string layer = Layer(16);
  PutRecords("VekAR1.TMP", {Move(0, 0), Draw(4, 0)});
  PutRecords(layer, {Move(50, 50), Draw(60, 50)});
  TRhinestoneParamRec p{};
  ReadRhinestoneParams(p);  // distance 2, diameter 1, mode 1, growth 1
  LayStonesAlongFile(p, "VekAR1.TMP", layer);
  const Records out = GetRecords(layer);
  ASSERT_EQ(out.size(), 2u + 6u);
  EXPECT_EQ(V(out[1].X), 60);
  const float x[3] = {0, 2 * 4 / 4.002f, 4 * 4 / 4.002f};
  for (int i = 0; i < 3; ++i) {
    const TElementRec& m = out[size_t(2 + 2 * i)];
    const TElementRec& d = out[size_t(3 + 2 * i)];
    EXPECT_EQ(V(m.Op), kOpMove);
    EXPECT_EQ(V(d.Op), kOpDraw);
    EXPECT_NEAR(V(m.X), x[i], 1e-4);
    EXPECT_EQ(V(m.X), V(d.X));
    EXPECT_EQ(V(m.Y), V(d.Y));
    EXPECT_EQ(V(d.Z), 0);
  }
}

TEST_F(StonePlacement, ADiameterAboveTheDistanceIsStoredBelowIt) {
  TRhinestoneParamRec p{};
  ReadRhinestoneParams(p);
  p.Distance = 2.5f;
  p.Diameter = 4.0f;
  p.SizeMode = 7;
  FinishPlacementParams(p);
  TRhinestoneParamRec back{};
  ReadRhinestoneParams(back);
  EXPECT_FLOAT_EQ(back.Diameter, 2.49f);
  EXPECT_EQ(back.SizeMode, 0);
  EXPECT_EQ(back.Weight, 1.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
