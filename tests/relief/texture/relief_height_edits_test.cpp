// Whole-relief height edits of the current relief: height replace, tilt and
// the tilt totals of the dialogs, row stagger.
#include "relief/texture/relief_height_edits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/texts.h"
#include "relief/model/files/relief_header.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "../model/relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Rows = std::vector<std::vector<int16_t>>;

class ReliefHeightEditTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    CloseTextFile();
    WriteFile(kTextFileName, testing::MakeTextFile({{8, "Write error"},
                                           {27, "Values not possible"},
                                           {28, "Read error"},
                                           {29, "Abort?"}},
                                          4200));
    OpenTextFile();
  }
  // rows x columns cells of 1 mm, step 0.01, with the header's range.
  void WriteCurrent(const Rows& rows, int16_t min, int16_t max) {
    TReliefHeader h{};
    FillReliefHeader(h, uint16_t(rows.size()), int32_t(rows[0].size()), min, max, 1, 1, 0.01f,
                     0, 0, 0, "E");
    WriteRelief(CurrentReliefName(), h, rows);
  }
  Rows Current() const { return RowsOf(CurrentReliefName(), HeaderOf(CurrentReliefName()).Columns); }
  TReliefHeader CurrentHeader() const { return HeaderOf(CurrentReliefName()); }
};

TEST_F(ReliefHeightEditTest, TiltByValuesRampsColumnsAndRowsAndLowersToZero) {
  WriteCurrent(Rows(3, std::vector<int16_t>(5, 0)), 0, 0);
  int32_t tiltX = 0, tiltY = 0;
  TiltByValues(CurrentHeader(), 0.4f, 0, tiltX, tiltY);
  EXPECT_EQ(tiltX, 40);
  EXPECT_EQ(tiltY, 0);
  ASSERT_TRUE(TiltRelief(tiltX, tiltY));
  EXPECT_EQ(Current(), Rows(3, {0, 10, 20, 30, 40}));
  EXPECT_EQ(CurrentHeader().MinHeight, 0);
  EXPECT_EQ(CurrentHeader().MaxHeight, 40);
  // The untilted relief is the backup.
  EXPECT_EQ(RowsOf(ReliefBackupName(), 5), Rows(3, std::vector<int16_t>(5, 0)));

  WriteCurrent(Rows(3, std::vector<int16_t>(5, 0)), 0, 0);
  TiltByValues(CurrentHeader(), 0.4f, 0.2f, tiltX, tiltY);
  EXPECT_EQ(tiltY, -20);
  ASSERT_TRUE(TiltRelief(tiltX, tiltY));
  EXPECT_EQ(Current(), (Rows{{20, 30, 40, 50, 60}, {10, 20, 30, 40, 50}, {0, 10, 20, 30, 40}}));
  EXPECT_EQ(CurrentHeader().MinHeight, 0);
  EXPECT_EQ(CurrentHeader().MaxHeight, 60);
}

TEST_F(ReliefHeightEditTest, TiltKeepsEmptyCellsAndLeavesThemOutOfTheRange) {
  Rows rows(3, std::vector<int16_t>(5, 0));
  rows[2][0] = kEmptyReliefCell;  // where the lowest tilted cell would be
  WriteCurrent(rows, 0, 0);
  ASSERT_TRUE(TiltRelief(40, -20));
  const Rows expected = {{20, 30, 40, 50, 60}, {10, 20, 30, 40, 50}, {-32767, 10, 20, 30, 40}};
  // Without the empty cell the least tilted cell is 10 lower down: -10.
  Rows lowered = expected;
  for (auto& r : lowered)
    for (auto& v : r)
      if (v != kEmptyReliefCell) v = int16_t(v - 10);
  EXPECT_EQ(Current(), lowered);
  EXPECT_EQ(CurrentHeader().MinHeight, 0);
  EXPECT_EQ(CurrentHeader().MaxHeight, 50);
}

TEST_F(ReliefHeightEditTest, TiltHoldsCellsToSixteenBitsAndRefusesAnImpossibleRange) {
  // The rows are lowered by the least tilted cell, so a tilt passes when the
  // tilted span fits 0..32767, even with a cell past 32767 on the way:
  // tilted 32000, 34000 / 8500, 10500, lowered by 8500.
  WriteCurrent({{32000, 32000}, {10000, 10000}}, 10000, 32000);
  ASSERT_TRUE(TiltRelief(2000, -1500));
  EXPECT_EQ(Current(), (Rows{{23500, 25500}, {0, 2000}}));
  EXPECT_EQ(CurrentHeader().MinHeight, 0);
  EXPECT_EQ(CurrentHeader().MaxHeight, 25500);

  // Each refused with text 27, the relief and its older backup as they were:
  // the header's range with both totals beyond 32767; totals of opposite
  // sign that pass the header check but span 35500 (32000, 34000 / -1500,
  // 500); a relief from -20000 to 20000 tilted by 10 (span 40010).
  struct Case {
    const char* name;
    Rows cells;
    int16_t min, max;
    int32_t tiltX, tiltY;
  } const refused[] = {
      {"the header's range", {{32000, 0}}, 0, 32000, 1000, 0},
      {"opposite totals", {{32000, 32000}, {0, 0}}, 0, 32000, 2000, -1500},
      {"a wide relief tilted a little", {{-20000, 20000}}, -20000, 20000, 10, 0},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    WriteFile(ReliefBackupName(), "older backup");
    WriteCurrent(c.cells, c.min, c.max);
    const std::string before = ReadFile(CurrentReliefName());
    bool tilted = true;
    EXPECT_EQ(testing::CountMessageBoxes([&] { tilted = TiltRelief(c.tiltX, c.tiltY); }), 1u);
    EXPECT_FALSE(tilted);
    EXPECT_EQ(LastMessageBox().text, "Values not possible");
    EXPECT_EQ(ReadFile(CurrentReliefName()), before);
    EXPECT_EQ(ReadFile(ReliefBackupName()), "older backup");
  }
}

TEST_F(ReliefHeightEditTest, TiltThatCannotReadOrWriteLeavesTheReliefAsItWas) {
  WriteCurrent(Rows(3, {0, 0, 0, 0, 0}), 0, 0);
  const std::string before = ReadFile(CurrentReliefName());
  bool tilted = true;
  uint32_t boxes = 0;
  {
    // The header fits, the 30 bytes of rows do not.
    const testing::FileSizeLimit limit(140);
    boxes = testing::CountMessageBoxes([&] { tilted = TiltRelief(40, 0); });
  }
  PendingErrorCode = 0;
  EXPECT_FALSE(tilted);
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Write error");
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
  // A relief shorter than its header: text 28 before anything is renamed.
  WriteFile(CurrentReliefName(), before.substr(0, 128 + 2 * 10 + 3));
  const std::string shortRelief = ReadFile(CurrentReliefName());
  WriteFile(ReliefBackupName(), "older backup");
  EXPECT_EQ(testing::CountMessageBoxes([&] { tilted = TiltRelief(40, 0); }), 1u);
  EXPECT_FALSE(tilted);
  EXPECT_EQ(LastMessageBox().text, "Read error");
  EXPECT_EQ(ReadFile(CurrentReliefName()), shortRelief);
  EXPECT_EQ(ReadFile(ReliefBackupName()), "older backup");
}

TEST_F(ReliefHeightEditTest, OneRowOrColumnHasNoTiltAlongIt) {
  WriteCurrent({{0, 0, 0}}, 0, 0);
  ASSERT_TRUE(TiltRelief(30, 500));
  EXPECT_EQ(Current(), (Rows{{0, 15, 30}}));
  WriteCurrent({{0}, {0}, {0}}, 0, 0);
  ASSERT_TRUE(TiltRelief(700, -20));
  EXPECT_EQ(Current(), (Rows{{20}, {10}, {0}}));
}

TEST_F(ReliefHeightEditTest, TiltTotalsOfTheDialogs) {
  // Along X: the left point 60 above the right one, 3 columns apart, on a
  // relief of 10 columns: 200 over the relief. In one column: no tilt.
  int32_t tiltX = 0, tiltY = 0;
  EXPECT_TRUE(TiltAlongX({7, 1, 40}, {4, 2, 100}, 10, tiltX));
  EXPECT_EQ(tiltX, 200);
  EXPECT_FALSE(TiltAlongX({4, 1, 40}, {4, 2, 100}, 10, tiltX));
  // Along Y: the upper point 30 below the lower one, 2 rows apart, 5 rows.
  EXPECT_TRUE(TiltAlongY({0, 1, 0}, {3, 3, 30}, 5, tiltY));
  EXPECT_EQ(tiltY, -75);
  EXPECT_FALSE(TiltAlongY({0, 3, 0}, {3, 3, 30}, 5, tiltY));
  // Three points of the plane h = 10 c + 10 r on 5 columns x 3 rows:
  // g1 = 0, g2 = 40, g3 = 60; tilt X = -40 x 5 / 4, tilt Y = -20 x 3 / 2.
  const TPickedCell plane[3] = {{0, 0, 0}, {4, 0, 40}, {0, 2, 20}};
  ASSERT_TRUE(TiltThroughThreePoints(plane, 5, 3, tiltX, tiltY));
  EXPECT_EQ(tiltX, -50);
  EXPECT_EQ(tiltY, -30);
  // One column, one row, the first two the same, or all on one line: cancelled.
  const TPickedCell column[3] = {{1, 0, 0}, {1, 1, 5}, {1, 2, 9}};
  const TPickedCell row[3] = {{0, 1, 0}, {1, 1, 5}, {2, 1, 9}};
  const TPickedCell same[3] = {{0, 0, 0}, {0, 0, 5}, {2, 1, 9}};
  const TPickedCell line[3] = {{0, 0, 0}, {1, 1, 5}, {2, 2, 9}};
  for (const auto* p : {&column, &row, &same, &line})
    EXPECT_FALSE(TiltThroughThreePoints(*p, 5, 3, tiltX, tiltY));
  // Angles: 45 degrees towards +X on 4 columns of 1 mm, step 0.01: 400.
  TReliefHeader h{};
  FillReliefHeader(h, 2, 4, 0, 0, 1, 1, 0.01f, 0, 0, 0, "A");
  TiltByAngles(h, 45, 0, tiltX, tiltY);
  EXPECT_EQ(tiltX, 400);
  EXPECT_EQ(tiltY, 0);
  // Towards +Y (90 degrees): the top rises, 2 rows of 1 mm: -200.
  TiltByAngles(h, 45, 90, tiltX, tiltY);
  EXPECT_EQ(tiltX, 0);
  EXPECT_EQ(tiltY, -200);
}

TEST_F(ReliefHeightEditTest, StaggerMovesAlternateRowsByOneCell) {
  WriteCurrent(Rows(4, {1, 2, 3}), 1, 3);
  ASSERT_TRUE(InsertStaggerColumn(1));
  EXPECT_EQ(CurrentHeader().Columns, 4);
  EXPECT_EQ(Current(), (Rows{{1, 2, 3, 3}, {1, 1, 2, 3}, {1, 2, 3, 3}, {1, 1, 2, 3}}));
  WriteCurrent({{5, 6}, {7, 8}}, 5, 8);
  ASSERT_TRUE(InsertStaggerColumn(0));
  EXPECT_EQ(Current(), (Rows{{5, 5, 6}, {7, 8, 8}}));
}

TEST_F(ReliefHeightEditTest, StaggerThatCannotWritePutsTheReliefBack) {
  WriteCurrent(Rows(4, {1, 2, 3}), 1, 3);
  const std::string before = ReadFile(CurrentReliefName());
  bool staggered = true;
  uint32_t boxes = 0;
  {
    // The header and rows 0 and 1 (8 bytes each) fit; row 2 does not.
    const testing::FileSizeLimit limit(150);
    boxes = testing::CountMessageBoxes([&] { staggered = InsertStaggerColumn(1); });
  }
  EXPECT_FALSE(staggered);
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Write error");
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
  // A relief shorter than its header: text 28, the relief as it was.
  WriteFile(CurrentReliefName(), before.substr(0, 128 + 6 * 2 + 3));
  const std::string shortRelief = ReadFile(CurrentReliefName());
  EXPECT_EQ(testing::CountMessageBoxes([&] { staggered = InsertStaggerColumn(0); }), 1u);
  EXPECT_FALSE(staggered);
  EXPECT_EQ(LastMessageBox().text, "Read error");
  EXPECT_EQ(ReadFile(CurrentReliefName()), shortRelief);
}

TEST_F(ReliefHeightEditTest, StaggerStoppedWithEscPutsTheReliefBack) {
  WriteCurrent(Rows(4, {1, 2, 3}), 1, 3);
  const std::string before = ReadFile(CurrentReliefName());
  // Esc waits, and the question that follows is answered yes.
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('J'));
  PushKey(27);
  EXPECT_FALSE(InsertStaggerColumn(0));
  EXPECT_EQ(PendingErrorCode, 1);
  PendingErrorCode = 0;
  ClearKeyQueue();
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
}

TEST_F(ReliefHeightEditTest, ReplaceSetsTheBandAndTakesTheRangeFromTheData) {
  WriteCurrent({{10, 150, 200}, {250, 100, -32767}}, -5, 999);
  ASSERT_TRUE(ReplaceHeightCells(100, 200, 7));
  EXPECT_EQ(Current(), (Rows{{10, 7, 7}, {250, 7, -32767}}));
  EXPECT_EQ(CurrentHeader().MinHeight, 7);
  EXPECT_EQ(CurrentHeader().MaxHeight, 250);
  // A lower limit above the upper one replaces nothing but still rewrites
  // the range from the data.
  WriteCurrent({{10, 150, 200}, {250, 100, 30}}, -5, 999);
  ASSERT_TRUE(ReplaceHeightCells(300, 200, 7));
  EXPECT_EQ(Current(), (Rows{{10, 150, 200}, {250, 100, 30}}));
  EXPECT_EQ(CurrentHeader().MinHeight, 10);
  EXPECT_EQ(CurrentHeader().MaxHeight, 250);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
