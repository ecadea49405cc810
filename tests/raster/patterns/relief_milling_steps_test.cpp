// The relief-milling steps: the reduction size and the cell allowance of the
// layer steps, the letters each step mills, the offset with an allowance,
// the work files gone afterwards, and the wizard's readers.
#include "raster/patterns/relief_milling_steps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "pattern_fixture.h"
#include "relief/tooling/tool_shape_filter.h"
#include "shell/path_layers.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::GetRecords;

class ReliefMillingStepsTest : public testing::PatternFixture {
 protected:
  void TearDown() override {
    ZWarning = 0;
    PatternFixture::TearDown();
  }
  static TToolRec Tool(float tip, float ball, float shaft) {
    TToolRec t{};
    InitToolRec(t, 1);
    t.TipRadius = tip;
    t.BallRadius = ball;
    t.ShaftRadius = shaft;
    return t;
  }
  // rows x columns cells of the sizes, counts 0 with one raised block.
  void WritePlate(const std::string& name, uint16_t rows, uint16_t columns, float cellX,
                  float cellY) {
    std::vector<std::vector<int16_t>> cells(rows, std::vector<int16_t>(columns, 0));
    for (int r = rows / 3; r < 2 * rows / 3; ++r)
      for (int c = columns / 3; c < 2 * columns / 3; ++c) cells[size_t(r)][size_t(c)] = 200;
    TReliefHeader h{};
    FillReliefHeader(h, rows, columns, 0, 200, cellX, cellY, 0.01f, 0, 0, 0, "Plate");
    WriteRelief(name, h, cells);
  }
  TReliefHeader HeaderOf(const std::string& name) const {
    TReliefHeader h{};
    std::memcpy(&h, ReadFile(name).data(), sizeof h);
    return h;
  }
  static std::string NameOf(const TReliefHeader& h) {
    return std::string(reinterpret_cast<const char*>(h.Name + 1), h.Name[0]);
  }
  bool WorkFilesGone() const {
    return !std::filesystem::exists(MillingWorkReliefName()) &&
           !std::filesystem::exists(MillingWorkCopyName());
  }
  void MillLayer2(char letter) {
    MillReliefLayer2(Path("plate.TMR"), "", Tool(0.5f, 0.5f, 1.0f), 100, 0, 0, 2, letter, 'A',
                     100, 0, 90, 1, 0, 0, 0, TCorrectionSettingsRec{}, 0.01f);
  }
  void MillLayer0(char letter) {
    // The block letters fill the regions of the contours.
    testing::PutRecords("VekArZw.TMP", testing::Square(1, 1, 11, 11));
    MillReliefLayer0(Path("plate.TMR"), "VekArZw.TMP", Tool(0.5f, 0.5f, 1.0f), 100, 0, 0, 0, 2, 0, letter,
                     'A', 100, 0, 90, 1, 0, 0, 0, TCorrectionSettingsRec{}, 0.01f);
  }
};

TEST_F(ReliefMillingStepsTest, TheReduceSwitchReducesForAQuarterOfTheStepOverShare) {
  // Ball 1.0 and tip 0.2 at 50 %: 1.2 x 50 / 100 / 4 = 0.15 mm, two cells of
  // 0.075 mm; 1200 columns allow a factor of Round(1200 / 600) = 2.
  testing::OpenShippedTexts();  // the relief name in the words shown
  WritePlate("wide.TMR", 4, 1200, 0.075f, 0.075f);
  const TToolRec tool = Tool(0.2f, 1.0f, 1.5f);
  ASSERT_TRUE(PrepareMillingRelief(Path("wide.TMR"), tool, 50, 1, 2));
  const TReliefHeader reduced = HeaderOf(MillingWorkCopyName());
  EXPECT_EQ(reduced.Columns, 600);
  EXPECT_FLOAT_EQ(reduced.CellX, 0.15f);
  // Mode 2 widens shaft and tip by once the larger cell.
  EXPECT_EQ(NameOf(HeaderOf(MillingWorkReliefName())),
            "Tool: Tip=0.35mm Ball=1.00mm Flank=0.00\xB0 Shank=1.65mm");
  // The switch clear copies the relief unchanged.
  ASSERT_TRUE(PrepareMillingRelief(Path("wide.TMR"), tool, 50, 0, 2));
  EXPECT_TRUE(ReadFile(MillingWorkCopyName()) == ReadFile("wide.TMR"));

  // Mode 0 on cells of 0.3 x 0.4 widens by twice the larger cell, 0.8.
  WritePlate("coarse.TMR", 9, 9, 0.3f, 0.4f);
  ASSERT_TRUE(PrepareMillingRelief(Path("coarse.TMR"), tool, 50, 0, 0));
  EXPECT_EQ(NameOf(HeaderOf(MillingWorkReliefName())),
            "Tool: Tip=1.00mm Ball=1.00mm Flank=0.00\xB0 Shank=2.30mm");
}

TEST_F(ReliefMillingStepsTest, EachStepMillsItsOwnLettersAndLeavesNoWorkFiles) {
  WritePlate("plate.TMR", 12, 12, 1.0f, 1.0f);
  // "Q" is no letter of the layer-2 step: its layer holds the header only.
  MillLayer2('Q');
  EXPECT_EQ(GetRecords(PathLayerFileName(2)).size(), 12u);
  EXPECT_TRUE(WorkFilesGone());
  MillLayer2('H');
  EXPECT_GT(GetRecords(PathLayerFileName(2)).size(), 12u);
  EXPECT_TRUE(WorkFilesGone());
  // The layer-0 step mills "Q" as a block letter.
  MillLayer0('Q');
  EXPECT_GT(GetRecords(PathLayerFileName(0)).size(), 12u);
  EXPECT_TRUE(WorkFilesGone());
  MillReliefLayer1(Path("plate.TMR"), "", Tool(0.5f, 0.5f, 1.0f), 100, 0, 0, 2, 'G', 'A', 0, 90,
                   1, 0, 0, 0, TCorrectionSettingsRec{}, 0.01f);
  EXPECT_EQ(GetRecords(PathLayerFileName(1)).size(), 12u);
  EXPECT_TRUE(WorkFilesGone());

  // A failed offset writes no layer and leaves its state for the caller.
  std::filesystem::remove(PathLayerFileName(2));
  MillReliefLayer2(Path("missing.TMR"), "", Tool(0.5f, 0.5f, 1.0f), 100, 0, 0, 2, 'H', 'A', 100,
                   0, 90, 1, 0, 0, 0, TCorrectionSettingsRec{}, 0.01f);
  EXPECT_FALSE(std::filesystem::exists(PathLayerFileName(2)));
  EXPECT_EQ(TakeReliefResult(), 4);
  EXPECT_TRUE(WorkFilesGone());
}

TEST_F(ReliefMillingStepsTest, TheAllowanceReducesBeforeTheOffset) {
  testing::OpenShippedTexts();  // the relief name in the words shown
  WritePlate("wide.TMR", 4, 1200, 0.075f, 0.075f);
  // (0.6 + 0) / 4 = 0.15 mm: two cells.
  ToolShapeReliefWithAllowance(Path("wide.TMR"), Path("out.TMR"), 0, 0, 0.6f, 0.6f, 2, 1);
  EXPECT_EQ(TakeReliefResult(), 0);
  EXPECT_EQ(HeaderOf("out.TMR").Columns, 600);
  EXPECT_EQ(NameOf(HeaderOf("out.TMR")), "Tool: Tip=0.15mm Ball=0.60mm Flank=0.00\xB0 Shank=0.75mm");
  EXPECT_TRUE(WorkFilesGone());
  ToolShapeReliefWithAllowance(Path("wide.TMR"), Path("full.TMR"), 0, 0, 0.6f, 0.6f, 2, 0);
  EXPECT_EQ(TakeReliefResult(), 0);
  EXPECT_EQ(HeaderOf("full.TMR").Columns, 1200);
}

TEST_F(ReliefMillingStepsTest, WizardReaders) {
  std::vector<uint8_t> s0(120);
  ReadSection(0, s0.data(), uint16_t(s0.size()));
  const float zOffset = -0.25f, ramp = 12.5f, tolerance = 0.02f;
  std::memcpy(s0.data() + 85, &zOffset, 4);
  std::memcpy(s0.data() + 71, &ramp, 4);
  std::memcpy(s0.data() + 93, &tolerance, 4);
  WriteSection(0, s0.data(), uint16_t(s0.size()));
  std::vector<uint8_t> s5(100);
  ReadSection(5, s5.data(), uint16_t(s5.size()));
  const float angle = 90;
  std::memcpy(s5.data() + 82, &angle, 4);
  WriteSection(5, s5.data(), uint16_t(s5.size()));
  EXPECT_EQ(GetWizardZOffset(), 0.0f);
  EXPECT_EQ(GetWizardRampAngle(), 12.5f);
  EXPECT_EQ(GetLinePatternValue(), 0.02f);
  EXPECT_FLOAT_EQ(GetWizardAngle(), 1.5707964f);

  for (uint8_t sw : {0, 1}) {
    ZWarning = sw;
    TElementRec frame[2] = {{10, 0, 0, -3}, {10, 5, 5, 1.5f}};
    WizardDepthRange(frame);
    EXPECT_FLOAT_EQ(frame[0].Z, sw ? -1.5f : 0.0f);
    EXPECT_FLOAT_EQ(frame[1].Z, sw ? 3.0f : 4.5f);
  }
  ZWarning = 0;
  TElementRec frame[2] = {{10, 0, 0, 2}, {10, 5, 5, 7}};
  WizardDepthRange(frame);
  EXPECT_FLOAT_EQ(frame[1].Z, 5.0f);

  EXPECT_EQ(WizardReliefName(), CurrentReliefName());
  WriteFile("VekArZw.TMP", "abc");
  EXPECT_EQ(CheckContourFile(), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
