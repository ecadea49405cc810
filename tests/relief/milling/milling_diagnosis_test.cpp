// The milling diagnosis: the path step rule, the dialog's stored step-over,
// the section held inside the relief, and what a ball tool leaves of a
// narrow pit (ideal cut surface) worked out by hand.
#include "relief/milling/milling_diagnosis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "foundation/settings_file.h"
#include "machining/tool_table.h"
#include "relief/model/files/relief_header.h"
#include "support/dialog_fixture.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "support/tool_fixture.h"
#include "toolpaths/milling_plan.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TEST(DiagnosisPathStepTest, StepAndStepOverFollowTheRule) {
  struct Case {
    float tip, ball, stepOver, cellY;
    float step, stepOverAfter;
  } cases[] = {
      // 3 x 50 % = 1.5 is above 20 cells of 0.05: 1.0, i.e. 33.3 %.
      {1, 2, 50, 0.05f, 1.0f, 100.0f / 3.0f},
      // 3 x 0.02 % = 0.0006: at most 0.001, so the ideal surface (0 %).
      {1, 2, 0.02f, 0.05f, 0.0006f, 0},
      // Within the rule: kept.
      {0, 1, 10, 0.1f, 0.1f, 10},
      // Step-over 0.
      {1, 2, 0, 0.05f, 0, 0},
  };
  for (const Case& c : cases) {
    TReliefHeader h{};
    h.CellX = h.CellY = c.cellY;
    TToolRec tool{};
    tool.TipRadius = c.tip;
    tool.BallRadius = c.ball;
    float stepOver = c.stepOver;
    EXPECT_NEAR(DiagnosisPathStep(h, tool, stepOver), c.step, 1e-6) << c.stepOver;
    EXPECT_NEAR(stepOver, c.stepOverAfter, 1e-4) << c.stepOver;
  }
}

class MillingDiagnosisTest : public testing::DialogFolder {
 protected:
  MillingDiagnosisTest()
      : DialogFolder({{8, "Error writing the file!"}, {2810, "Milling diagnosis"}}, 3000) {}

  void WriteRelief(const std::string& name, uint16_t rows, uint16_t columns, float cell,
                   const std::vector<int16_t>& cells, int16_t min, int16_t max) {
    TReliefHeader h{};
    FillReliefHeader(h, rows, columns, min, max, cell, cell, 0.001f, 10.0f, 20.0f, 0, "Part");
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    bytes.append(reinterpret_cast<const char*>(cells.data()), cells.size() * 2);
    WriteFile(name, bytes);
  }
  static int16_t At(const TReliefRaster& r, int32_t column, int32_t row) {
    return r.Rows[size_t(row)][size_t(column)];
  }
};

TEST_F(MillingDiagnosisTest, TheDialogStoresTheLoweredStepOver) {
  // Cells of 0.05 mm; tool 1: tip 1, ball 2, station 1; section 25 asks 50 %.
  WriteRelief("RELAR0.TMR", 2, 2, 0.05f, {0, 0, 0, 0}, 0, 0);
  SetToolRec(testing::MakeTool({"Ball", 1, 1, 0, 2, 3, 0}), 1);
  TToolPlanRec plan{};
  ReadSection(kDiagnosisSection, &plan, sizeof plan);
  plan.Tool = 1;
  plan.StepOver = 50;
  WriteSection(kDiagnosisSection, &plan, sizeof plan);
  std::deque<platform::Message> steps;
  Key(steps, "F1");  // accept from the first row
  Feed(steps);
  int16_t tool = -1;
  float stepOver = -1;
  uint8_t exit = 0;
  MillingDiagnosisDialog(tool, stepOver, exit);
  EXPECT_EQ(exit, 1);
  EXPECT_EQ(tool, 1);
  EXPECT_NEAR(stepOver, 100.0f / 3.0f, 1e-3);
  ReadSection(kDiagnosisSection, &plan, sizeof plan);
  const int16_t storedTool = plan.Tool, storedStepOver = plan.StepOver;  // packed
  EXPECT_EQ(storedTool, 1);
  EXPECT_EQ(storedStepOver, 33);
}

TEST_F(MillingDiagnosisTest, TheSectionIsHeldInsideTheRelief) {
  // 10 columns x 8 rows, cell = 100 x row (from the top) + column.
  std::vector<int16_t> cells;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 10; ++c) cells.push_back(int16_t(100 * r + c));
  WriteRelief("R.TMR", 8, 10, 1.0f, cells, 0, 709);
  struct Case {
    int32_t column, row, left, top;
  } cases[] = {
      {0, 0, 0, 0},   // a click at the upper left corner: K = L = 2 cells in
      {9, 7, 5, 3},   // the lower right: column 10 - 2 - 1, row 8 - 2 - 1
      {4, 3, 2, 1},   // inside: the section's corner 2 cells up and left
  };
  for (const Case& c : cases) {
    TReliefRaster s;
    ASSERT_TRUE(ReadDiagnosisSection(Path("R.TMR"), c.column, c.row, 2, 2, s));
    ASSERT_EQ(s.Header.Columns, 4);
    ASSERT_EQ(s.Header.Rows, 4);
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(At(s, k, r), 100 * (c.top + r) + c.left + k) << c.column << " " << c.row;
    // The section lies where its cells lie: origin X 10 + left, origin Y
    // 20 + (8 - top - 4).
    EXPECT_FLOAT_EQ(s.Header.OriginX, 10.0f + float(c.left));
    EXPECT_FLOAT_EQ(s.Header.OriginY, 20.0f + float(8 - c.top - 4));
    EXPECT_EQ(s.Header.MinHeight, 100 * c.top + c.left);
    EXPECT_EQ(s.Header.MaxHeight, 100 * (c.top + 3) + c.left + 3);
    EXPECT_NEAR(DiagnosisHeightRange(s), 0.303, 1e-6);
  }
  TReliefRaster none;
  EXPECT_FALSE(ReadDiagnosisSection(Path("MISSING.TMR"), 3, 3, 2, 2, none));
}

TEST_F(MillingDiagnosisTest, ABallLeavesWhatANarrowPitHides) {
  // 13 x 13 cells of 1 mm at 1 mm (1000 counts of 0.001), the middle cell a
  // pit at 0. A ball of radius 2 over the pit rests on the four cells next
  // to it (1 mm off the axis, where the ball rises 2 - sqrt(3) = 0.268):
  // its tip stays at 0.732. The diagonal cells (sqrt 2 off, rise 0.586)
  // hold it less. The ideal cut surface is that same 0.732 over the pit and
  // 1 elsewhere, so 0.732 mm of the pit's depth remains (section - cut).
  std::vector<int16_t> cells(169, 1000);
  cells[6 * 13 + 6] = 0;
  WriteRelief("R.TMR", 13, 13, 1.0f, cells, 0, 1000);
  TDiagnosisRasters d;
  ASSERT_TRUE(ReadDiagnosisSection(Path("R.TMR"), 6, 6, 6, 6, d.Section));
  ASSERT_EQ(d.Section.Header.Columns, 12);
  // K = L = 6: columns and rows 0 to 11, the pit at (6, 6).
  const TToolRec ball = testing::MakeTool({"Ball", 1, 0, 0, 2, 2, 0});
  DiagnoseSection(d, ball, 0.0f);
  ASSERT_TRUE(d.OffsetDone);
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 12; ++c) {
      const bool pit = r == 6 && c == 6;
      EXPECT_NEAR(At(d.Offset, c, r), pit ? 732 : 1000, 1) << c << " " << r;
      EXPECT_NEAR(At(d.Cut, c, r), pit ? 732 : 1000, 1) << c << " " << r;
      EXPECT_NEAR(At(d.Remainder, c, r), pit ? -732 : 0, 1) << c << " " << r;
    }
  // Panels 3 and 4 show at least the section's range of 1 mm.
  EXPECT_NEAR(DiagnosisHeightRange(d.Section), 1.0, 1e-6);
  EXPECT_GE(DiagnosisHeightRange(d.Cut), 1.0 - 1e-6);
  EXPECT_GE(DiagnosisHeightRange(d.Remainder), 1.0 - 1e-6);
}

// The section (128 + 288 bytes) where 300 may be written: the write error,
// and no offset of an older section.
TEST_F(MillingDiagnosisTest, ASectionTheDiskCannotHoldIsToldAndNotDiagnosed) {
  WriteRelief("R.TMR", 13, 13, 1.0f, std::vector<int16_t>(169, 1000), 0, 1000);
  TDiagnosisRasters d;
  ASSERT_TRUE(ReadDiagnosisSection(Path("R.TMR"), 6, 6, 6, 6, d.Section));
  const TToolRec ball = testing::MakeTool({"Ball", 1, 0, 0, 2, 2, 0});
  uint32_t boxes = 0;
  {
    testing::FileSizeLimit disk(300);
    boxes = testing::CountMessageBoxes([&] { DiagnoseSection(d, ball, 0.0f); });
  }
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
  EXPECT_FALSE(d.OffsetDone);
  EXPECT_FALSE(d.Offset.HasRows());
  EXPECT_FALSE(d.Cut.HasRows());
  EXPECT_FALSE(d.Remainder.HasRows());
  FreeRaster(d.Section);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
