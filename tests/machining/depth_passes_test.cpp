#include "machining/depth_passes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "machining/toolpath_header.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"
#include "support/tool_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Draw3D;
using testing::GetRecords;
using testing::MakeTool;
using testing::Move;
using testing::PutRecords;
using testing::Records;

void ExpectRecords(const Records& got, const Records& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(+got[i].Op, +want[i].Op) << i;
    EXPECT_NEAR(got[i].X, want[i].X, 1e-4) << i;
    EXPECT_NEAR(got[i].Y, want[i].Y, 1e-4) << i;
    EXPECT_NEAR(got[i].Z, want[i].Z, 1e-4) << i;
  }
}

// The depth of each pass: the Z of the op-12 records that follow each move.
std::vector<float> PassDepths(const Records& r) {
  std::vector<float> depths;
  for (size_t i = 0; i + 1 < r.size(); ++i)
    if (r[i].Op == kOpMove && r[i + 1].Op == kOpDraw3D) depths.push_back(float(r[i + 1].Z));
  return depths;
}

class DepthPassesTest : public testing::MachiningDialogFolder {
 protected:
  void SetUp() override {
    MachiningDialogFolder::SetUp();
    PutRecords("IN.TMP", {Move(0, 0), Draw(10, 0), Draw(10, 10)});
  }
  std::vector<float> Passes(int32_t count, float layerDepth, float full, uint8_t mode,
                            const TToolRec& tool, float angle = 90) {
    PutRecords("OUT.TMP", {});
    bool abort = true;
    WriteDepthPasses("IN.TMP", "OUT.TMP", count, abort, true, tool, angle, layerDepth, 0, full, 0,
                     mode);
    EXPECT_FALSE(abort);
    return PassDepths(GetRecords("OUT.TMP"));
  }
};

TEST(LayerCountTest, CountsLayersWithTheToleranceAndLimits) {
  struct Case {
    float depth, layer;
    int32_t count;
  } cases[] = {{2.001f, 2, 1}, {5, 2, 3}, {4, 2, 2}, {4.01f, 2, 3}, {0.001f, 2, 1},
               {100000, 0.01f, 999}, {5, 0, 1}, {5, -1, 1}};
  for (const Case& c : cases) EXPECT_EQ(LayerCount(c.depth, c.layer), c.count) << c.depth;
}

TEST_F(DepthPassesTest, EqualStepsAndLayersOfTheLayerDepth) {
  const TToolRec tool = MakeTool({.tip = 0.5f, .depth = 5});
  // Division 1: three equal layers of 5/3.
  const std::vector<float> equal = Passes(LayerCount(5, 2), 2, 5, 'L', tool);
  ASSERT_EQ(equal.size(), 3u);
  EXPECT_NEAR(equal[0], 5.0f / 3, 1e-4);
  EXPECT_NEAR(equal[1], 10.0f / 3, 1e-4);
  EXPECT_NEAR(equal[2], 5, 1e-4);
  // Division 2 (pass count 0): full layers of 2 and the rest.
  const std::vector<float> layered = Passes(0, 2, 5, 'L', tool);
  ASSERT_EQ(layered.size(), 3u);
  EXPECT_NEAR(layered[0], 2, 1e-4);
  EXPECT_NEAR(layered[1], 4, 1e-4);
  EXPECT_NEAR(layered[2], 5, 1e-4);
  // A remainder of 0.002 or less is not a layer of its own.
  EXPECT_EQ(Passes(0, 2, 4.0015f, 'L', tool).size(), 2u);
}

TEST_F(DepthPassesTest, PassCountZeroWithLayerDepthZeroIsOnePass) {
  // The infeed table that the dialog never edited: this must end.
  const std::vector<float> depths = Passes(0, 0, 3, 'L', MakeTool({.depth = 3}));
  ASSERT_EQ(depths.size(), 1u);
  EXPECT_NEAR(depths[0], 3, 1e-4);
}

TEST_F(DepthPassesTest, VModeRemovesEqualCrossSections) {
  const TToolRec tool = MakeTool({.tip = 0.2f, .flank = 30, .depth = 4});
  const std::vector<float> depths = Passes(4, 0, 4, 'V', tool);
  ASSERT_EQ(depths.size(), 4u);
  // The groove's cross-section down to z: tan(flank) z^2 + tip z.
  const double e = std::tan(30 * std::numbers::pi / 180);
  auto area = [&](double z) { return e * z * z + 0.2 * z; };
  double previous = 0;
  for (size_t k = 0; k < depths.size(); ++k) {
    EXPECT_NEAR(area(depths[k]) - previous, area(4) / 4, 1e-3) << k;
    previous = area(depths[k]);
  }
  EXPECT_NEAR(depths.back(), 4, 1e-4);
  // A flank angle below 1 degree runs as equal steps.
  const std::vector<float> flat = Passes(4, 0, 4, 'V', MakeTool({.tip = 0.2f, .flank = 0.5f,
                                                                  .depth = 4}));
  ASSERT_EQ(flat.size(), 4u);
  EXPECT_NEAR(flat[0], 1, 1e-4);
  EXPECT_NEAR(flat[1], 2, 1e-4);
}

TEST_F(DepthPassesTest, PassFileDropsAFirstMoveAndAddsTheMirrorDepth) {
  PutRecords("IN.TMP", {Move(5, 5), Move(0, 0), Draw(10, 0), Draw3D(10, 10, 2)});
  PutRecords("OUT.TMP", {});
  bool abort = false;
  WriteDepthPasses("IN.TMP", "OUT.TMP", 1, abort, true, MakeTool({.depth = 2}), 90, 0, 0.5f, 2, 0,
                   'L');
  ExpectRecords(GetRecords("OUT.TMP"), {Move(0, 0), Draw3D(0, 0, 2.5f), Draw3D(10, 0, 2.5f),
                                        Draw3D(10, 10, 2.5f)});
}

TEST_F(DepthPassesTest, SteepOrVerticalPlungesAreNotRamped) {
  const TToolRec tool = MakeTool({.depth = 2});
  for (float angle : {90.0f, 89.8f}) {
    PutRecords("OUT.TMP", {});
    bool abort = false;
    // One pass of 1 mm: at 89.8 degrees the ramp would be about 0.0035 long.
    WriteDepthPasses("IN.TMP", "OUT.TMP", 1, abort, true, tool, angle, 0, 0, 1, 0, 'L');
    ExpectRecords(GetRecords("OUT.TMP"),
                  {Move(0, 0), Draw3D(0, 0, 1), Draw3D(10, 0, 1), Draw3D(10, 10, 1)});
  }
}

TEST_F(DepthPassesTest, RampOnASquareGoesDownForwardAndBack) {
  PutRecords("SQ.TMP", testing::Square(0, 0, 10, 10));
  PutRecords("OUT.TMP", {});
  // Ramp length 4: the tool reaches depth 1 at 2 mm along and back at the start.
  AppendRampedPass("SQ.TMP", "OUT.TMP", 4, 1, 0);
  ExpectRecords(GetRecords("OUT.TMP"),
                {Move(0, 0), Draw3D(0, 0, 0), Draw3D(2, 0, 0.5f), Draw3D(0, 0, 1), Draw(2, 0, 1),
                 Draw(10, 0, 1), Draw(10, 10, 1), Draw(0, 10, 1), Draw(0, 0, 1)});
}

TEST_F(DepthPassesTest, ShortContourIsRampedOverItsOwnLength) {
  PutRecords("SQ.TMP", testing::Square(0, 0, 1, 1));
  PutRecords("OUT.TMP", {});
  AppendRampedPass("SQ.TMP", "OUT.TMP", 20, 2, 0);
  const Records r = GetRecords("OUT.TMP");
  // Move, start point, four points forward (half way down at the contour's
  // end), four back (full depth at the start), then the contour at depth.
  ASSERT_EQ(r.size(), 14u);
  EXPECT_EQ(+r[0].Op, +kOpMove);
  EXPECT_NEAR(r[5].Z, 1, 1e-4);
  EXPECT_NEAR(r[9].Z, 2, 1e-4);
  EXPECT_NEAR(r[9].X, 0, 1e-4);
  for (size_t i = 10; i < r.size(); ++i) EXPECT_NEAR(r[i].Z, 2, 1e-4) << i;
}

TEST_F(DepthPassesTest, ShallowFirstDrawAwayFromTheMoveIsNotRamped) {
  // Threshold T = 0 + max(1 / 5, 0.05) = 0.2; the first draw lies 0.01 away at 0.1.
  const Records in = {Move(0, 0), Draw3D(0.01f, 0, 0.1f), Draw3D(5, 0, 0.1f)};
  PutRecords("IN.TMP", in);
  PutRecords("OUT.TMP", {});
  AppendRampedPass("IN.TMP", "OUT.TMP", 4, 1, 0);
  ExpectRecords(GetRecords("OUT.TMP"), in);
}

TEST_F(DepthPassesTest, ShiftDepthsMovesOnlyThreeDimensionalPoints) {
  PutRecords("IN.TMP", {Move(0, 0, 1), Draw(1, 0, 1), Draw3D(2, 0, 1), {kOpMove3D, 3, 0, 1}});
  PutRecords("OUT.TMP", {});
  ShiftDepths("IN.TMP", "OUT.TMP", 0.5f);
  ExpectRecords(GetRecords("OUT.TMP"),
                {Move(0, 0, 1), Draw(1, 0, 1), Draw3D(2, 0, 1.5f), {kOpMove3D, 3, 0, 1.5f}});
}

TEST_F(DepthPassesTest, SpiralDescendsAlongTheLoopAndRefusesOpenContours) {
  PutRecords("SQ.TMP", testing::Square(0, 0, 10, 10));
  PutRecords("OUT.TMP", {});
  bool abort = false;
  WriteSpiralPasses("SQ.TMP", "OUT.TMP", 2, abort, 0, 0, 2, 0);
  ASSERT_FALSE(abort);
  const Records r = GetRecords("OUT.TMP");
  // One move, two descending loops and one loop at the full depth.
  ASSERT_EQ(r.size(), 1u + 3 * 4);
  EXPECT_NEAR(r[1].Z, 0.25f, 1e-4);  // a quarter of the way round the first loop
  EXPECT_NEAR(r[4].Z, 1, 1e-4);
  EXPECT_NEAR(r[5].Z, 1.25f, 1e-4);
  EXPECT_NEAR(r[8].Z, 2, 1e-4);
  for (size_t i = 9; i < r.size(); ++i) EXPECT_NEAR(r[i].Z, 2, 1e-4);

  PutRecords("OPEN.TMP", {Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 10)});
  EXPECT_EQ(testing::CountMessageBoxes(
                [&] { WriteSpiralPasses("OPEN.TMP", "OUT.TMP", 2, abort, 0, 0, 2, 0); }),
            1u);
  EXPECT_TRUE(abort);
}

TEST_F(DepthPassesTest, CompleteBlockHeadersCountsBoxesAndClosesBlocks) {
  const TToolRec tool = MakeTool({.name = "V", .station = 1, .depth = 1});
  TElementFileHeader h;
  BuildElementFileHeader(0, tool, h, KindBits(kKindContour));
  Records file(h.Records, h.Records + 12);
  file.push_back(Move(1, 2));
  file.push_back(Draw(4, 6));
  file.push_back({kOpBlockEnd, 0, 0, 0});
  file.insert(file.end(), h.Records, h.Records + 12);  // a second block without its op 9
  file.push_back(Move(-1, 0));
  file.push_back(Draw3D(3, 3, 1));
  PutRecords("P.TMP", file);
  CompleteBlockHeaders("P.TMP");
  const Records r = GetRecords("P.TMP");
  ASSERT_EQ(r.size(), file.size() + 1);
  EXPECT_EQ(HeaderRecordCount(r[0]), 15);
  EXPECT_FLOAT_EQ(r[0].X, 1);
  EXPECT_FLOAT_EQ(r[0].Y, 2);
  EXPECT_FLOAT_EQ(r[1].X, 4);
  EXPECT_FLOAT_EQ(r[1].Y, 6);
  EXPECT_EQ(HeaderRecordCount(r[15]), 15);
  EXPECT_FLOAT_EQ(r[15].X, -1);
  EXPECT_EQ(+r.back().Op, +kOpBlockEnd);
}

// Toolpath layer 0 with one block 2 deep, and an infeed table of one
// vertical pass per layer except `passes` for layer 0.
std::string PutInfeedLayer(int16_t passes) {
  const TToolRec tool = MakeTool({.name = "V", .station = 1, .tip = 0.1f, .depth = 2});
  std::string layer;
  ToolpathLayerFileName(0, layer);
  PutRecords(layer, {});
  int32_t start = 0;
  testing::AppendToolBlock(layer, tool, 0, {Move(0, 0), Draw(10, 0)}, TBoxRec{}, start);
  TInfeedTableRec table{};
  for (int n = 0; n < kInfeedLayers; ++n) {
    table.Passes[n] = 1;
    table.StepMode[n] = 'L';
    table.PlungeAngle[n] = 90;
  }
  table.Passes[0] = passes;
  WriteSection(kInfeedSection, &table, sizeof table);
  return layer;
}

TEST_F(DepthPassesTest, LayerInfeedMarksPassesAndClosesTheBlock) {
  const std::string layer = PutInfeedLayer(2);
  ApplyLayerInfeed(false);
  const Records r = GetRecords(layer);
  ASSERT_GE(r.size(), 13u);
  EXPECT_EQ(+r[9].Op, 155);
  EXPECT_FLOAT_EQ(r[9].Y, 1.0f);
  EXPECT_EQ(HeaderRecordCount(r[0]), int32_t(r.size()));
  EXPECT_EQ(+r.back().Op, +kOpBlockEnd);
  EXPECT_EQ(PassDepths(r), (std::vector<float>{1, 2}));
  // A second run finds the marker, says so and leaves the layer alone.
  EXPECT_EQ(testing::CountMessageBoxes([] { ApplyLayerInfeed(false); }), 1u);
  EXPECT_EQ(GetRecords(layer).size(), r.size());
}

TEST_F(DepthPassesTest, EditedInfeedTableIsStoredAndApplied) {
  const std::string layer = PutInfeedLayer(1);
  FeedKeys({"Backspace", "Backspace", "Backspace", "Backspace", "Backspace", "Backspace",
            "Backspace", "Backspace", "4", "F1"});
  ApplyLayerInfeed(true);
  TInfeedTableRec table{};
  ReadSection(kInfeedSection, &table, sizeof table);
  EXPECT_EQ(int(table.Passes[0]), 4);
  EXPECT_EQ(PassDepths(GetRecords(layer)), (std::vector<float>{0.5f, 1, 1.5f, 2}));
}

TEST_F(DepthPassesTest, CancelledInfeedDialogChangesNothing) {
  const std::string layer = PutInfeedLayer(3);
  const size_t before = GetRecords(layer).size();
  FeedKeys({"Esc"});
  ApplyLayerInfeed(true);
  EXPECT_EQ(GetRecords(layer).size(), before);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
