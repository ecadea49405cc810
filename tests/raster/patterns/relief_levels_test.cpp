#include "raster/patterns/relief_levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/settings_file.h"
#include "raster/engrave/raster_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Records;

TReliefLevelParams Range(float low, float high, int16_t levels, float allowance) {
  TReliefLevelParams p;
  p.DepthRange[0] = {10, 0, 0, low};
  p.DepthRange[1] = {10, 10, 10, high};
  p.LevelCount = levels;
  p.Allowance = allowance;
  p.Header.HeightStep = 0.01f;
  return p;
}

TEST(ReliefLevelPlan, CutsLevelsDownToTheAllowance) {
  // (10 - 0 - 0.5) / 4 = 2.375 a level; slices 0.5 below each cut, the last
  // halfway between its cut and the deepest depth.
  const std::vector<TReliefLevel> plan = ReliefLevelPlan(Range(0, 10, 4, 0.5f));
  const float cuts[4] = {2.375f, 4.75f, 7.125f, 9.5f};
  const float slices[4] = {2.875f, 5.25f, 7.625f, 9.75f};
  const float tops[4] = {0, 2.375f, 4.75f, 7.125f};
  ASSERT_EQ(plan.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(plan[i].Cut, cuts[i], 1e-5) << i;
    EXPECT_NEAR(plan[i].Slice, slices[i], 1e-5) << i;
    EXPECT_NEAR(plan[i].Top, tops[i], 1e-5) << i;
    EXPECT_EQ(plan[i].Last, i == 3) << i;
  }
  EXPECT_EQ(ReliefLevelPlan(Range(0, 10, 1200, 0)).size(), 1000u);
  EXPECT_TRUE(ReliefLevelPlan(Range(0, 10, 0, 0)).empty());
  EXPECT_TRUE(ReliefLevelPlan(Range(0, 10, 4, 10)).empty());
  // A shallowest depth above Z 0 starts at 0.
  EXPECT_NEAR(ReliefLevelPlan(Range(-2, 10, 4, 0))[0].Cut, 2.5f, 1e-5);
}

class ReliefLevelsRunTest : public testing::RasterFixture {};

TEST_F(ReliefLevelsRunTest, ContoursOfEachLevelGoToThePathAndTheScanStays) {
  // A 20 x 20 relief of 0.5 mm cells, step 0.1: a plateau of 10 (1 mm) in
  // the middle of a floor of 0. Depths below the highest cell: the plateau
  // reaches every level of 0..1 mm, so every level follows its outline.
  std::vector<std::vector<int16_t>> rows(20, std::vector<int16_t>(20, 0));
  for (int r = 5; r < 15; ++r)
    for (int c = 5; c < 15; ++c) rows[size_t(r)][size_t(c)] = 10;
  TReliefHeader h = Header16(20, 20, 0, 10, 0.1f);
  h.CellX = h.CellY = 0.5f;
  WriteRelief("RELIEF.TMR", h, rows);
  WriteFile("Scan0.TMP", std::string("\x55\xAA\x55\xAA", 4));
  std::vector<uint8_t> section8(kSectionSizes[8]);
  ReadSection(8, section8.data(), uint16_t(section8.size()));
  testing::PutRecords(Path("PATH.TMP"), {});
  TReliefLevelParams p = Range(0, 1, 2, 0);
  p.DepthRange[1].X = p.DepthRange[1].Y = 9.5f;
  p.Header = h;
  p.Strategy = 'S';
  MillReliefLevels(Path("RELIEF.TMR"), Path("PATH.TMP"), p);
  EXPECT_EQ(ReadFile("Scan0.TMP"), std::string("\x55\xAA\x55\xAA", 4));
  std::vector<uint8_t> after(section8.size());
  ReadSection(8, after.data(), uint16_t(after.size()));
  EXPECT_EQ(after, section8);
  // Two levels (cuts 0.5 and 1.0), each the plateau's outline at its depth.
  const Records path = testing::GetRecords(Path("PATH.TMP"));
  ASSERT_GT(path.size(), 8u);
  std::vector<float> depths;
  for (const TElementRec& r : path) {
    if (r.Op != 12) continue;
    const float x = r.X, y = r.Y, z = r.Z;
    EXPECT_GT(x, 1.5f);  // around the plateau (X and Y 2.5 to 7), not the floor
    EXPECT_LT(x, 8.0f);
    EXPECT_GT(y, 1.5f);
    EXPECT_LT(y, 8.0f);
    if (depths.empty() || std::fabs(depths.back() - z) > 1e-4f) depths.push_back(z);
  }
  EXPECT_EQ(depths, (std::vector<float>{0.5f, 1.0f}));
}

TEST_F(ReliefLevelsRunTest, LinesAndRingsClearAroundTheCrossSection) {
  // The plateau of the run above, one level (cut 1.0): strategy 'N' hatches
  // the box around the plateau at step 0.5 (angle 0, lines along X),
  // strategy 'J' rings it; both cut at depth 1.0, and no cut enters the
  // plateau (X and Y 2.5 to 7).
  std::vector<std::vector<int16_t>> rows(20, std::vector<int16_t>(20, 0));
  for (int r = 5; r < 15; ++r)
    for (int c = 5; c < 15; ++c) rows[size_t(r)][size_t(c)] = 10;
  TReliefHeader h = Header16(20, 20, 0, 10, 0.1f);
  h.CellX = h.CellY = 0.5f;
  WriteRelief("RELIEF.TMR", h, rows);
  for (char strategy : {'N', 'J'}) {
    testing::PutRecords(Path("PATH.TMP"), {});
    TReliefLevelParams p = Range(0, 1, 1, 0);
    p.DepthRange[1].X = p.DepthRange[1].Y = 9.5f;
    p.Header = h;
    p.Strategy = strategy;
    p.Step = 0.5f;
    MillReliefLevels(Path("RELIEF.TMR"), Path("PATH.TMP"), p);
    const Records path = testing::GetRecords(Path("PATH.TMP"));
    int cutsAround = 0, inside = 0;
    for (const TElementRec& r : path) {
      if (r.Op != 12) continue;
      const float x = r.X, y = r.Y, z = r.Z;
      EXPECT_FLOAT_EQ(z, 1.0f) << strategy;
      if (x > 3.0f && x < 6.5f && y > 3.0f && y < 6.5f) ++inside;
      if (x < 2.0f || y < 2.0f) ++cutsAround;
    }
    EXPECT_GT(cutsAround, 4) << strategy;
    EXPECT_EQ(inside, 0) << strategy;
    EXPECT_EQ(PendingErrorCode, 0) << strategy;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
