// Stones over an area: the raster (regular, growing, random), the area's
// least edge distance and a pattern clipped to the outline.
#include "signs/rhinestone/stone_fills.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "foundation/settings_file.h"
#include "signs/rhinestone/stone_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

class StoneFills : public StoneFolder {
 protected:
  TRhinestoneParamRec Params() {
    TRhinestoneParamRec p{};
    ReadRhinestoneParams(p);
    p.AlongOutline = 'N';
    p.Angle = 0;
    p.Seed = 0;
    p.Growth = 1;
    p.RowFactor = 1;
    p.Diameter = 1;
    return p;
  }
};

TBoxRec Box(float x0, float y0, float x1, float y1) {
  TBoxRec b{};
  b.Min = TProfilePointRec{1, x0, y0};
  b.Max = TProfilePointRec{5, x1, y1};
  return b;
}

TEST_F(StoneFills, RegularRasterStartsHalfAStepInAndKeepsOnlyInsidePoints) {
  PutRecords("VekAR1.TMP", Square(0, 0, 10, 10));
  TRhinestoneParamRec p = Params();
  p.Distance = 2;
  p.RowDistance = 3;
  LayStoneRaster(p, "VekAR1.TMP", Layer(16));
  // Columns 1, 3, 5, 7, 9 (11 lies outside); rows 8.5, 5.5, 2.5 (-0.5
  // lies outside).
  std::set<std::pair<float, float>> got, want;
  const Records out = GetRecords(Layer(16));
  ASSERT_EQ(out.size() % 2, 0u);
  for (size_t i = 0; i < out.size(); i += 2) got.insert({V(out[i].X), V(out[i].Y)});
  for (float y : {8.5f, 5.5f, 2.5f})
    for (float x : {1.0f, 3.0f, 5.0f, 7.0f, 9.0f}) want.insert({x, y});
  EXPECT_EQ(got, want);
}

TEST_F(StoneFills, ColumnFactorGrowsEachRowFromTheStoneDistance) {
  bool full = false;
  const Records r = BuildStoneRaster(Box(0, 0, 20, 6), 0, 0, 1.1f, 1.0f, 3, 2, full);
  EXPECT_FALSE(full);
  // Gaps 2.2, 2.42, 2.662, 2.9282 ... each row starting again at x = 1.
  const float gaps[4] = {2.2f, 2.42f, 2.662f, 2.9282f};
  int rows = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    if (i > 0 && r[i].Y == r[i - 1].Y) continue;
    ++rows;
    EXPECT_FLOAT_EQ(V(r[i].X), 1.0f);
    ASSERT_LT(i + 4, r.size());
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(V(r[i + k + 1].X) - V(r[i + k].X), gaps[k], 1e-4);
  }
  EXPECT_EQ(rows, 3);  // 4.5, 1.5, -1.5

  // A factor below 1 holds the step at 1 % of the distance and ends.
  uint32_t boxes = 0;
  Records shrinking;
  boxes = CountMessageBoxes(
      [&] { shrinking = BuildStoneRaster(Box(0, 0, 100, 3), 0, 0, 0.1f, 1.0f, 3, 2, full); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_FALSE(full);
  ASSERT_GT(shrinking.size(), 3u);
  EXPECT_NEAR(V(shrinking[3].X) - V(shrinking[2].X), 0.02f, 1e-5);
}

TEST_F(StoneFills, ASeededRasterIsTheSameEveryRun) {
  PutRecords("VekAR1.TMP", Square(0, 0, 40, 30));
  TRhinestoneParamRec p = Params();
  p.Distance = 2;
  p.RowDistance = 2;
  p.Growth = 1.3f;
  p.RowFactor = 0.8f;
  p.Diameter = 0.5f;
  p.Seed = 7;
  LayStoneRaster(p, "VekAR1.TMP", Layer(16));
  LayStoneRaster(p, "VekAR1.TMP", Layer(17));
  p.Seed = 8;
  LayStoneRaster(p, "VekAR1.TMP", Layer(18));
  const std::string a = ReadFile(Layer(16)), b = ReadFile(Layer(17)), c = ReadFile(Layer(18));
  EXPECT_GT(a.size(), 100u);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // The generator's numbers are its own: fixed for a seed on every build.
  TStoneRandom g(7), h(7);
  for (int i = 0; i < 5; ++i) {
    const double u = g.Next();
    EXPECT_EQ(u, h.Next());
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
  }
}

TEST_F(StoneFills, AreaRingsStartAtLeastEdgeDistanceInside) {
  PutRecords("VekAR1.TMP", Square(0, 0, 20, 20));
  TRhinestoneParamRec p = Params();
  p.GuideKind = 3;
  p.EdgeDistance = 0;
  p.Distance = 4;
  p.KeepSource = 'N';
  ASSERT_TRUE(BuildAreaGuideLines(3, p));
  const Records guide = GetRecords(kStoneGuideFile);
  ASSERT_FALSE(guide.empty());
  float lo = 1e9f, hi = -1e9f;
  for (const TElementRec& r : guide) {
    if (r.Op != kOpDraw && r.Op != kOpMove) continue;
    lo = std::min({lo, V(r.X), V(r.Y)});
    hi = std::max({hi, V(r.X), V(r.Y)});
  }
  // Within the offset engine's point tolerance, clear of the outline itself.
  EXPECT_NEAR(lo, 0.02f, 5e-3);
  EXPECT_NEAR(hi, 19.98f, 5e-3);
}

TEST_F(StoneFills, PatternCentredOutsideKeepsOnlyInsidePieces) {
  PutRecords("VekAR1.TMP", Square(0, 0, 10, 10));
  // Radius 10 x 0.7075 + 0.5 from a centre 2 left of the square.
  float cy = 5, cx = -2;
  BuildPatternGuideLines(2, "VekAR1.TMP", kStoneGuideFile, 'N', 0, 4, cy, cx);
  const Records guide = GetRecords(kStoneGuideFile);
  ASSERT_GT(guide.size(), 4u);
  for (const TElementRec& r : guide) {
    if (r.Op != kOpDraw && r.Op != kOpMove) continue;
    EXPECT_GE(V(r.X), -1e-3);
    EXPECT_LE(V(r.X), 10 + 1e-3);
    EXPECT_GE(V(r.Y), -1e-3);
    EXPECT_LE(V(r.Y), 10 + 1e-3);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
