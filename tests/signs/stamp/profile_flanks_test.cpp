// Flanks along a profile curve: the contour groups the tiles take, the
// curved ring's depth and its points at the depth limit, the stepwise
// flank's outward rings before its inward ones and its rounds beyond the
// flank width.
#include "signs/stamp/profile_flanks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "geometry/correction_settings.h"
#include "geometry/record_lists.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

TEST(FlankGroups, ThreeLettersTheCounterWithItsLetter) {
  Records r;
  for (const Records& c : {Square(40, 0, 50, 10), Square(3, 3, 7, 7), Square(0, 0, 10, 10),
                           Square(20, 0, 30, 10)})
    r.insert(r.end(), c.begin(), c.end());
  const auto groups = FlankContourGroups(r);
  ASSERT_EQ(groups.size(), 3u);
  // From the top left: the letter at 0 with its counter, then 20, then 40.
  ASSERT_EQ(groups[0].size(), 10u);
  EXPECT_FLOAT_EQ(V(groups[0][0].X), 0.0f);
  EXPECT_FLOAT_EQ(V(groups[0][5].X), 3.0f);
  ASSERT_EQ(groups[1].size(), 5u);
  EXPECT_FLOAT_EQ(V(groups[1][0].X), 20.0f);
  ASSERT_EQ(groups[2].size(), 5u);
  EXPECT_FLOAT_EQ(V(groups[2][0].X), 40.0f);
}

TEST(FlankGroups, CurvedRingDepthAlongTheArc) {
  struct Case {
    float a, b, u;
    bool made;
    float depth;
  } cases[] = {
      {0.5f, 1, 0.5f, true, 0.23702f},  // R = 7.4641, 1 - sqrt(1 - 0.0625) = 0.031754
      {0.5f, 1, 1, true, 0.995f},       // reaches b, held 0.005 above it
      {0, 1, 1, false, 0},
      {1, 1, 1, false, 0},
      {-1.2f, 1, 1, false, 0},
  };
  for (const Case& c : cases) {
    float depth = 0;
    EXPECT_EQ(CurvedRingDepth(c.a, c.b, c.u, depth), c.made) << c.a;
    if (c.made) {
      EXPECT_NEAR(depth, c.depth, 1e-4) << c.a << " " << c.u;
    }
  }
}

TEST(FlankGroups, CurvedRingGetsAPointWhereItMeetsTheDepthLimit) {
  // a 0.5, b 1: R = 1 / (1 - sqrt(0.75)) = 7.464102, limit 0.995.
  // z(0.9) = R (1 - sqrt(1 - 0.2025)) = 0.798444; the limit is met at
  // u = 0.997676, t = (0.997676 - 0.9) / 0.2 = 0.488378 of the way up and
  // t = 0.511622 of the way down again.
  const std::vector<TElementRec> out = CurvedRingPaths(
      {Move(0, 0, 0.9f), Draw(10, 0, 1.1f), Draw(10, 10, 0.9f)}, 0.5f, 1, 1);
  const std::vector<TElementRec> want = {
      Move(0, 0, 0),          Draw3D(0, 0, 0.798444f),       Draw3D(4.88378f, 0, 0.995f),
      Draw3D(10, 0, 0.995f), Draw3D(10, 5.11622f, 0.995f), Draw3D(10, 10, 0.798444f)};
  ASSERT_EQ(out.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(V(out[i].Op), V(want[i].Op)) << i;
    EXPECT_NEAR(V(out[i].X), V(want[i].X), 1e-4) << i;
    EXPECT_NEAR(V(out[i].Y), V(want[i].Y), 1e-4) << i;
    EXPECT_NEAR(V(out[i].Z), V(want[i].Z), 1e-5) << i;
  }
  // A crossing 0.00003 past the point before is not repeated; a profile
  // value that makes no curve gives nothing.
  EXPECT_EQ(CurvedRingPaths({Move(0, 0, 0.99767f), Draw(1, 0, 1.2f)}, 0.5f, 1, 1).size(), 3u);
  EXPECT_TRUE(CurvedRingPaths({Move(0, 0, 0.9f), Draw(1, 0, 1.2f)}, 0, 1, 1).empty());
}

class ProfileFlank : public TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    EnsureHeadlessWindow(800, 600);
    WriteFile(kTextFileName, MakeTextFile({{28, "Too few profile points!"}}, 5000));
    OpenTextFile();
    WriteDefaultSettings();
    WorkArea.Min.X = WorkArea.Min.Y = 0;
    WorkArea.Max.X = WorkArea.Max.Y = 100;
  }
  void TearDown() override {
    CloseTextFile();
    TempProgramFolder::TearDown();
  }
  // The stepwise flank (profile value 0.5) of the square 40..60 along the
  // profile; the records of toolpath layer 11.
  static Records StepwiseFlankOfSquare(const Records& profile, float flankWidth) {
    PutRecords("VekAR12.TMP", profile);
    TCorrectionSettingsRec c{};
    ReadSection(kCorrectionSection, &c, kCorrectionSectionSize);
    c.FlankMethod = 2;
    c.FlankWidth = flankWidth;
    WriteSection(kCorrectionSection, &c, kCorrectionSectionSize);
    FlankProfileValue = 0.5f;
    PutRecords("G.TMP", Square(40, 40, 60, 60));
    MakeProfileFlank("G.TMP");
    std::string layer11;
    ToolpathLayerFileName(11, layer11);
    return GetRecords(layer11);
  }
};

TEST_F(ProfileFlank, NegativeFirstPointGivesOutwardRingsFirst) {
  // The profile: X -2, -1, 0, 1, 2 with depths 0, 0.5, 1, 1.5, 2. The
  // rings, ordered from the first one on, lie in toolpath layer 11.
  const Records rings = StepwiseFlankOfSquare(
      {Move(-2, 0), Draw(-1, 0.5f), Draw(0, 1), Draw(1, 1.5f), Draw(2, 2)}, 3);
  // The ordering links the rings into paths; along them the points outside
  // the square (1 mm out, at depth 0.5) come before those inside it.
  std::vector<std::pair<bool, float>> points;  // (outside, depth)
  for (const TElementRec& r : rings) {
    if (r.Op != kOpDraw3D) continue;
    const float x = V(r.X), y = V(r.Y);
    points.push_back({x < 40 || x > 60 || y < 40 || y > 60, V(r.Z)});
  }
  ASSERT_GE(points.size(), 8u);
  EXPECT_TRUE(points.front().first);
  EXPECT_FLOAT_EQ(points.front().second, 0.5f);
  size_t firstInside = 0;
  while (firstInside < points.size() && points[firstInside].first) ++firstInside;
  ASSERT_LT(firstInside, points.size());
  EXPECT_GT(firstInside, 3u);
  for (size_t i = firstInside; i < points.size(); ++i) {
    EXPECT_FALSE(points[i].first) << i;
    EXPECT_GT(points[i].second, 0.5f) << i;
  }
}

TEST_F(ProfileFlank, DeepProfileGoesOnInRoundsFromTheLastRing) {
  // Steps of 1 down to X 4 with a flank width of 2: the first round makes
  // the curved ring at 1 and the ring at 2 (depth 1); the second starts
  // from that ring and adds 1 and 2 more: insets 3 and 4 at depths 1.5
  // and 2 in the square 40..60.
  const Records rings = StepwiseFlankOfSquare(
      {Move(0, 0), Draw(1, 0.5f), Draw(2, 1), Draw(3, 1.5f), Draw(4, 2)}, 2);
  std::map<float, int> atDepth;
  for (const TElementRec& r : rings) {
    if (r.Op != kOpDraw3D) continue;
    const float z = V(r.Z);
    if (z < 0.9f) continue;  // the curved ring
    const float half = std::max(std::fabs(V(r.X) - 50), std::fabs(V(r.Y) - 50));
    const float want = z < 1.25f ? 8 : z < 1.75f ? 7 : 6;
    EXPECT_NEAR(half, want, 0.01f) << z;
    ++atDepth[z];
  }
  EXPECT_GE(atDepth[1.0f], 4);
  EXPECT_GE(atDepth[1.5f], 4);
  EXPECT_GE(atDepth[2.0f], 4);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
