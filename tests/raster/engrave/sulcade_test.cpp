/*
 * Runs the Sulcade on a small relief with two heights and checks the number of passes, the cut
 * depths, the cutting width and the refusals. The fixture stores the settings and the tool record
 * first; RunSulcade takes no settings as arguments and leaves its path in layer 0, which the tests
 * read back as records. Depths in that path are positive downwards. The refusal tests compare
 * results and files with their state before the call.
 */
#include "raster/engrave/sulcade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "../patterns/pattern_fixture.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "machining/tool_table.h"
#include "raster/engrave/sulcade_patterns.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;

class SulcadeRunTest : public testing::PatternFixture {
 protected:
  void SetUp() override {
    PatternFixture::SetUp();
    WriteDefaultSettings();
    ZWarning = 0;
    // The tolerance at byte 89 of section 0.
    uint8_t s0[93] = {};
    // The 93 bytes end with the four of the tolerance (89 + 4). Reading them first keeps the other
    // 89 as they were when the section is written back.
    ReadSection(0, s0, sizeof s0);
    const float t = 0.01f;
    std::memcpy(s0 + 89, &t, 4);
    WriteSection(0, s0, sizeof s0);
    TSulcadeSettings s;
    // Straight lines at angle 0 with no wave height: changes of depth along a line then come from
    // the picture alone.
    s.Pattern = 1;
    s.Angle = 0;
    s.Spacing = 2;
    s.Amplitude = 0;
    s.InfeedStep = 2;
    s.ToolIndex = 3;
    WriteSulcadeSettings(s);
    // The slot must match ToolIndex above, or the run would use a different tool.
    SetToolRec(Tool(30), 3);
    ToolpathLayerFileName(0, layer_);
  }
  static TToolRec Tool(float flank) {
    TToolRec t{};
    InitToolRec(t, 0);
    t.TipRadius = 0.1f;
    t.FlankAngle = flank;
    t.Station = 1;
    return t;
  }
  // A picture 20 x 10 mm: the left half high (count 75), the right half
  // low (count 0), step 0.1: 7.5 mm deep.
  void WritePicture() {
    std::vector<std::vector<int16_t>> rows(10, std::vector<int16_t>(20, 0));
    for (auto& r : rows)
      for (int c = 0; c < 10; ++c) r[size_t(c)] = 75;
    WriteSteppedRelief("RELAR0.TMR", rows);
  }
  std::string layer_;
};

TEST_F(SulcadeRunTest, PassesFollowThePictureDepthAndTheInfeedStep) {
  const struct {
    float depth, infeed;
    int32_t passes;
  } cases[] = {{7.5f, 2, 4}, {10, 1, 11}, {250, 0.1f, 99}, {300, 0.1f, 99}, {0, 1, 1}};
  // The counts follow the whole part of depth / infeed plus one, at most 99: 7.5 / 2 = 3.75 gives
  // 4, and the exact 10 / 1 still gives 11. Depth 0 keeps one pass, while 250 / 0.1 = 2500 meets
  // the limit. An infeed of 0 gives no passes and one message.
  for (const auto& c : cases) EXPECT_EQ(SulcadePassCount(c.depth, c.infeed), c.passes) << c.depth;
  const uint32_t boxes = testing::CountMessageBoxes([] { EXPECT_EQ(SulcadePassCount(5, 0), 0); });
  EXPECT_EQ(boxes, 1u);
}

TEST_F(SulcadeRunTest, TheRunCutsInBandsDeepestWhereThePictureIsLow) {
  WritePicture();
  const std::string relief = ReadFile("RELAR0.TMR");
  float depth = 0;
  ASSERT_TRUE(RunSulcade(depth));
  EXPECT_FLOAT_EQ(depth, 7.5f);
  EXPECT_FALSE(Exists("SRELAR1.TMR"));
  EXPECT_EQ(ReadFile("RELAR0.TMR"), relief);
  const Records r = GetRecords(layer_);
  ASSERT_GT(r.size(), 12u);
  // Four bands of 1.875 mm: each caps the deep half at its bottom.
  std::set<long> depths;
  float deepest = 0;
  for (size_t i = 12; i < r.size(); ++i) {
    if (r[i].Op != kOpDraw3D) continue;
    // Rounded to whole thousandths, so that the caps can be looked up exactly despite float error.
    depths.insert(std::lround(r[i].Z * 1000));
    deepest = std::max(deepest, float(r[i].Z));
    // The deep cuts lie in the right half of the picture.
    if (r[i].Z > 1) {
      // The low half starts at column 10; the limit of 9 leaves room for the transition from
      // column 9.
      EXPECT_GT(float(r[i].X), 9.0f);
    }
  }
  // The band bottoms are 1.875, 3.75, 5.625 and 7.5 mm. The first three caps lie 0.01 mm deeper,
  // which equals the tolerance set in SetUp (1875 + 10 = 1885); the last is the picture's full
  // depth.
  for (long cap : {1885L, 3760L, 5635L, 7500L}) EXPECT_EQ(depths.count(cap), 1u) << cap;
  EXPECT_NEAR(deepest, 7.5f, 1e-4);
}

TEST_F(SulcadeRunTest, AnUnusableToolStopsBeforeAnyFileIsTouchedButLayerZeroIsEmptied) {
  WritePicture();
  // Only the flank angle changes, from 30 to 3, so with a valid picture in place the refusal is
  // due to the tool.
  SetToolRec(Tool(3), 3);
  PutRecords(layer_, {Move(1, 1), testing::Draw(2, 2)});  // an earlier method's path
  uint8_t before[kRasterSettingsSize];
  ReadSection(kRasterSettingsSection, before, kRasterSettingsSize);
  const std::string relief = ReadFile("RELAR0.TMR");
  float depth = 0;
  bool done = true;
  const uint32_t boxes = testing::CountMessageBoxes([&] { done = RunSulcade(depth); });
  EXPECT_FALSE(done);
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "This tool cannot engrave a Sulcade!");
  // The refused run reports 20, not the picture's 7.5 mm.
  EXPECT_FLOAT_EQ(depth, 20.0f);
  EXPECT_TRUE(Exists(layer_));
  EXPECT_EQ(ReadFile(layer_).size(), 0u);
  EXPECT_FALSE(Exists("SRELAR1.TMR"));
  EXPECT_FALSE(Exists("VekAR1.TMP"));
  EXPECT_EQ(ReadFile("RELAR0.TMR"), relief);
  uint8_t after[kRasterSettingsSize];
  ReadSection(kRasterSettingsSection, after, kRasterSettingsSize);
  EXPECT_EQ(std::memcmp(before, after, kRasterSettingsSize), 0);
}

TEST_F(SulcadeRunTest, WithoutAReliefTheCommandSaysSoAndKeepsTwenty) {
  // Starting from 0 and true shows that the command itself sets both the 20 and the failure.
  float value = 0;
  bool done = true;
  const uint32_t boxes = testing::CountMessageBoxes([&] { done = SulcadeCommand(value); });
  EXPECT_FALSE(done);
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "No data!");
  EXPECT_FLOAT_EQ(value, 20.0f);
}

TEST_F(SulcadeRunTest, TheCuttingWidthGrowsWithTheDepthTimesTheLineWidth) {
  // A 30 degree flank with a 0.1 mm tip: 2 (0.1 + d tan 30) wide at depth d.
  const TToolRec t = Tool(30);
  // By that formula the cut is about 2.51 mm wide at depth 2 and 1.35 mm at depth 1. The second
  // argument is a percentage: 150 must give 1.5 times the result for 100.
  const float at2 = ToolWidthPercent(t, 100, 2);
  EXPECT_GT(at2, ToolWidthPercent(t, 100, 1));
  EXPECT_FLOAT_EQ(ToolWidthPercent(t, 150, 2), 1.5f * at2);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
