// Layer milling and layer outlines of the current relief: the allowance
// share, the reduction sizes, the spacing and the information lines, the
// pass record the dialog stores, and a layer milling run with a border
// whose path lies in the widened frame and whose mark is set only with a
// path.
#include "relief/milling/relief_layer_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/settings_file.h"
#include "machining/tool_table.h"
#include "relief/milling/relief_milling_commands.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/relief_fixture.h"
#include "relief/tooling/relief_milling_helpers.h"
#include "shell/path_layers.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Tip 0.2, ball 1.0, with a station and both feeds.
TToolRec TipAndBall() {
  TToolRec t{};
  InitToolRec(t, 1);
  t.TipRadius = 0.2f;
  t.BallRadius = 1.0f;
  t.ShaftRadius = 1.5f;
  t.FeedXY = 100;
  t.PlungeFeed = 50;
  t.Station = 1;
  return t;
}

TEST(LayerMillingValues, AllowanceShareAndReductionSizes) {
  EXPECT_FLOAT_EQ(AllowanceShare(0.2f), 0.2f);
  EXPECT_FLOAT_EQ(AllowanceShare(1.0f), 0.4f);
  EXPECT_FLOAT_EQ(AllowanceShare(0.6f), 0.3f);
  // Tip 0.2 + share 0.3 = 0.5 with ball 1.0 at 40 %: 0.6 divided by the
  // level's divisor.
  const struct {
    int16_t level;
    float size;
  } milling[] = {{1, 0}, {2, 0.01875f}, {3, 0.0375f}, {4, 0.06f}, {5, 0.1f}, {6, 0.15f},
                 {0, 0.15f}};
  for (const auto& c : milling)
    EXPECT_NEAR(LayerMillingReduction(c.level, 0.5f, 1.0f, 40), c.size, 1e-6) << c.level;
  // The outlines take the tool's own tip: 0.48 / 64 for level 2, / 4 for 6.
  EXPECT_NEAR(LayerOutlineReduction(2, 0.2f, 1.0f, 40), 0.0075f, 1e-6);
  EXPECT_NEAR(LayerOutlineReduction(6, 0.2f, 1.0f, 40), 0.12f, 1e-6);
  EXPECT_EQ(LayerOutlineReduction(1, 0.2f, 1.0f, 40), 0.0f);
  // Reduced cells of 0.2 mm: (0.2 + 0.2 + 1.0) x 40 / 100.
  EXPECT_NEAR(LayerPathSpacing(0.2f, 0.2f, 1.0f, 40), 0.56f, 1e-6);
}

TEST(LayerMillingValues, InformationLines) {
  // Counts 0..1500 at step 0.004 (6 mm), 6 layers.
  TReliefHeader h{};
  h.MinHeight = 0;
  h.MaxHeight = 1500;
  h.HeightStep = 0.004f;
  const TToolRec t = TipAndBall();
  const TLayerInfo milling = LayerInfo(h, t, true, 6, 40, 0.6f);
  EXPECT_NEAR(milling.DepthPerLayer, 0.9f, 1e-5);
  EXPECT_NEAR(milling.Percent, 75.0f, 1e-3);
  EXPECT_NEAR(milling.Spacing, 0.48f, 1e-6);
  const TLayerInfo outline = LayerInfo(h, t, true, 6, 40, 0.2f);
  EXPECT_NEAR(outline.DepthPerLayer, 0.967f, 1e-3);
  EXPECT_NEAR(outline.Percent, 80.556f, 1e-3);
  EXPECT_EQ(LayerInfo(h, t, false, 6, 40, 0.2f).Percent, 0.0f);
  // Equal highest and lowest heights: no depth (less than none).
  h.MaxHeight = 0;
  EXPECT_LE(LayerInfo(h, t, true, 6, 40, 0.6f).DepthPerLayer, 0.0f);
}

TEST(LayerMillingValues, DialogValuesGoToTheirPassRecordBytes) {
  TToolPlanRec passes[3]{};
  TLayerMillingValues v;
  v.Tool = 7;
  v.Layers = 12;
  v.StepOver = 40;
  v.Border = 'J';
  v.Angle = 30.5f;
  v.Outline = 'N';
  v.Clearing = 'N';
  v.Allowance = 0.6f;
  LayerValuesToPass(v, passes[0]);
  uint8_t b[87];
  std::memcpy(b, passes, 87);
  int16_t i16;
  float f;
  std::memcpy(&i16, b + 0, 2);
  EXPECT_EQ(i16, 7);
  EXPECT_EQ(b[2], 2);
  std::memcpy(&i16, b + 5, 2);
  EXPECT_EQ(i16, 40);
  std::memcpy(&i16, b + 9, 2);
  EXPECT_EQ(i16, 12);
  EXPECT_EQ(b[12], 'J');
  EXPECT_EQ(b[13], 'N');
  std::memcpy(&f, b + 14, 4);
  EXPECT_FLOAT_EQ(f, 30.5f);
  EXPECT_EQ(b[22], 'N');
  std::memcpy(&f, b + 23, 4);
  EXPECT_FLOAT_EQ(f, 0.6f);
  const TLayerMillingValues back = LayerValuesFromPass(passes[0]);
  EXPECT_EQ(back.Tool, 7);
  EXPECT_EQ(back.Border, 'J');
  EXPECT_FLOAT_EQ(back.Allowance, 0.6f);
}

class LayerMillingCommandTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    WriteDefaultSettings();
    ZWarning = 0;
    PendingErrorCode = 0;
  }
  void TearDown() override {
    PendingErrorCode = 0;
    ReliefFixture::TearDown();
  }
  // A dome of 20 x 20 mm: 41 x 41 cells of 0.5 mm, 4 mm high (step 0.01).
  void WriteDome() {
    TReliefHeader h{};
    FillReliefHeader(h, 41, 41, 0, 400, 0.5f, 0.5f, 0.01f, 0, 0, 0, "Dome");
    std::vector<std::vector<int16_t>> rows(41, std::vector<int16_t>(41));
    for (int r = 0; r < 41; ++r)
      for (int c = 0; c < 41; ++c) {
        const double d2 = (r - 20) * (r - 20) + (c - 20) * (c - 20);
        rows[size_t(r)][size_t(c)] = int16_t(std::max(0.0, 400.0 - d2));
      }
    WriteRelief(CurrentReliefName(), h, rows);
  }
  static bool Marked() {
    std::vector<uint8_t> s(kReliefSettingsBytes);
    ReadSection(kReliefSettingsSection, s.data(), kReliefSettingsBytes);
    return s[kReliefPathMarkByte] == 1;
  }
};

TEST_F(LayerMillingCommandTest, BorderWidensTheFrameAndThePathMarksTheRelief) {
  WriteDome();
  SetToolRec(TipAndBall(), 3);
  TLayerMillingValues v;
  v.Tool = 3;
  v.Layers = 3;
  v.StepOver = 40;
  v.Border = 'J';
  v.Clearing = 'J';
  v.Allowance = 0;
  TElementRec box[2] = {{10, 0, 0, 0}, {10, 20, 20, 4}};
  EXPECT_FALSE(MarkReliefPathIfWritten(4));
  EXPECT_FALSE(Marked());
  EXPECT_EQ(MillCurrentReliefInLayers(v, TipAndBall(), box), 0);
  // The same width on all four sides: the tool's width at its depth (0),
  // the tip radius 0.2 grown by the reduced relief's 0.5-mm cells.
  const float w = -float(box[0].X);
  EXPECT_NEAR(w, 0.7f, 1e-5);
  EXPECT_FLOAT_EQ(float(box[0].Y), -w);
  EXPECT_FLOAT_EQ(float(box[1].X), 20 + w);
  EXPECT_FLOAT_EQ(float(box[1].Y), 20 + w);
  const testing::Records path = testing::GetRecords(PathLayerFileName(0));
  ASSERT_GT(path.size(), 12u);
  std::vector<float> levels;
  for (size_t i = 12; i < path.size(); ++i) {
    const float x = path[i].X, y = path[i].Y, z = path[i].Z;
    if (path[i].Op != 12) continue;
    EXPECT_GE(x, -w - 0.05f);
    EXPECT_LE(x, 20 + w + 0.05f);
    EXPECT_GE(y, -w - 0.05f);
    EXPECT_LE(y, 20 + w + 0.05f);
    if (levels.empty() || z > levels.back() + 1e-4f) levels.push_back(z);
  }
  ASSERT_FALSE(levels.empty());
  EXPECT_NEAR(levels.back(), 4.0f, 1e-4);
  EXPECT_TRUE(MarkReliefPathIfWritten(4));
  EXPECT_TRUE(Marked());
}

TEST_F(LayerMillingCommandTest, OutlinesFollowTheDomeAtEveryLayer) {
  // 6 layers of the 4-mm dome: outlines only, at 0.667 mm steps down to 4.
  WriteDome();
  SetToolRec(TipAndBall(), 3);
  TElementRec box[2] = {{10, 0, 0, 0}, {10, 20, 20, 4}};
  EXPECT_EQ(MillCurrentReliefOutlines(3, 6, 40, 0, TipAndBall(), box), 0);
  const testing::Records path = testing::GetRecords(PathLayerFileName(0));
  ASSERT_GT(path.size(), 12u);
  std::vector<float> levels;
  float previous = -1;
  for (size_t i = 12; i < path.size(); ++i) {
    const float z = path[i].Z;
    if (path[i].Op == 12 && path[i - 1].Op == 12 && std::fabs(previous - z) < 1e-4f &&
        (levels.empty() || z > levels.back() + 1e-3f))
      levels.push_back(z);
    previous = z;
  }
  ASSERT_EQ(levels.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(levels[i], 4.0f * float(i + 1) / 6, 1e-3) << i;
}

TEST_F(LayerMillingCommandTest, AReliefCutShortIsRefusedAsDamagedAndNothingIsMilled) {
  testing::OpenShippedTexts();
  // 21 rows promised, 2 there.
  TReliefHeader h{};
  FillReliefHeader(h, 21, 2, 0, 400, 1.0f, 1.0f, 0.01f, 0, 0, 0, "Cut");
  WriteRelief(CurrentReliefName(), h, {{0, 400}, {400, 0}});
  SetToolRec(TipAndBall(), 3);
  TLayerMillingValues v;
  v.Tool = 3;
  v.Layers = 3;
  TElementRec box[2] = {{10, 0, 0, 0}, {10, 1, 20, 4}};
  int32_t result = 0;
  const uint32_t boxes = testing::CountMessageBoxes([&] {
    result = MillCurrentReliefInLayers(v, TipAndBall(), box);
    ShowReliefResultMessage(result);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Relief file damaged: wrong file length!");
  EXPECT_TRUE(testing::GetRecords(PathLayerFileName(0)).empty());
}

TEST_F(LayerMillingCommandTest, ARasterOverTheLimitComputesNothing) {
  // 32000 x 32000 cells of 2 bytes pass the raster limit of 1 GiB; the file
  // need not hold them for the refusal, which goes by the header.
  TReliefHeader h{};
  FillReliefHeader(h, 32000, 32000, 0, 400, 1.0f, 1.0f, 0.01f, 0, 0, 0, "Huge");
  WriteRelief(CurrentReliefName(), h, {{0, 400}});
  SetToolRec(TipAndBall(), 3);
  TLayerMillingValues v;
  v.Tool = 3;
  v.Layers = 3;
  TElementRec box[2] = {{10, 0, 0, 0}, {10, 31999, 31999, 4}};
  int32_t result = 0;
  const uint32_t boxes = testing::CountMessageBoxes(
      [&] { result = MillCurrentReliefInLayers(v, TipAndBall(), box); });
  EXPECT_NE(result, 0);
  EXPECT_GE(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "The relief is too large!");
  EXPECT_TRUE(testing::GetRecords(PathLayerFileName(0)).empty());
  EXPECT_FALSE(MarkReliefPathIfWritten(4));
  EXPECT_FALSE(Marked());
}

TEST_F(LayerMillingCommandTest, OkStoresTheDialogValuesAndTheBorderSwitchTakesAYes) {
  // Tool 3, 3 layers, 40 %, the border switched to yes with "J"; the angle
  // row is skipped while clearing is yes; F1 is OK. Section 25 then holds
  // the values in pass 1 and the kind 2.
  WriteDome();
  SetToolRec(TipAndBall(), 3);
  std::vector<uint8_t> s25(87, 0);
  s25[0] = 0xFF;  // pass 1 unused before
  s25[1] = 0xFF;
  s25[12] = 'N';
  s25[22] = 'J';
  WriteSection(25, s25.data(), 87);
  std::deque<platform::Message> steps;
  testing::AppendTyped(steps, "3\r3\r40\rJ\r");
  for (const auto& m : testing::KeyStrokeOf("F1")) steps.push_back(m);
  testing::FieldFeed* feed = testing::UseFieldFeed(std::move(steps));
  ReliefLayerMillingCommand();
  EXPECT_EQ(feed->rescues, 0);
  ReadSection(25, s25.data(), 87);
  int16_t i16 = 0;
  std::memcpy(&i16, s25.data(), 2);
  EXPECT_EQ(i16, 3);
  EXPECT_EQ(s25[2], 2);
  std::memcpy(&i16, s25.data() + 5, 2);
  EXPECT_EQ(i16, 40);
  std::memcpy(&i16, s25.data() + 9, 2);
  EXPECT_EQ(i16, 3);
  EXPECT_EQ(s25[12], 'J');
  EXPECT_EQ(s25[22], 'J');
  EXPECT_TRUE(Marked());
  testing::SettleInput();
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
