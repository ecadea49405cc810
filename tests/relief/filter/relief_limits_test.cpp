// Limits and borders of the current relief: the cut at a lower or an upper
// count, the border by the field dialog and by the own dialog (a width of 0
// does nothing), the level taken less the Z offset, and a refused border
// that leaves the relief as it was.
#include "relief/filter/relief_limits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/relief_fixture.h"
#include "support/dialog_fixture.h"
#include "support/paced_input.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "ui/world_view.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ReliefLimitsTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    WriteDefaultSettings();
    ZWarning = 0;
    PendingErrorCode = 0;
  }
  void TearDown() override {
    testing::SettleInput();
    ZWarning = 0;
    PendingErrorCode = 0;
    ReliefFixture::TearDown();
  }
  void WriteCurrent(const std::vector<int16_t>& row, int16_t min, int16_t max, float cell,
                    float zOffset = 0) {
    TReliefHeader h{};
    FillReliefHeader(h, 1, uint16_t(row.size()), min, max, cell, cell, 0.01f, 10.0f, 20.0f,
                     zOffset, "L");
    WriteRelief(CurrentReliefName(), h, {row});
  }
  TReliefHeader Header() const {
    TReliefHeader h{};
    std::memcpy(&h, ReadFile(CurrentReliefName()).data(), sizeof h);
    return h;
  }
  std::vector<int16_t> Cells() const {
    const std::string bytes = ReadFile(CurrentReliefName());
    std::vector<int16_t> cells((bytes.size() - sizeof(TReliefHeader)) / 2);
    std::memcpy(cells.data(), bytes.data() + sizeof(TReliefHeader), cells.size() * 2);
    return cells;
  }
};

TEST_F(ReliefLimitsTest, LowerAndUpperLimitsThroughTheBackup) {
  // Lower limit at count 201 of 0..400: below 201 becomes 0, the rest drops
  // by 201.
  WriteCurrent({0, 100, 200, 201, 400}, 0, 400, 1);
  CutReliefAtLevels(201, 400, kThroughBackupBit | kLowerLimitBit);
  EXPECT_EQ(Cells(), (std::vector<int16_t>{0, 0, 0, 0, 199}));
  EXPECT_EQ(Header().MaxHeight, 199);
  EXPECT_TRUE(FileExists(ReliefBackupName()));
  // Upper limit at 121 of 0..300: everything above is cut to 121.
  WriteCurrent({0, 120, 121, 300}, 0, 300, 1);
  CutReliefAtLevels(0, 121, kThroughBackupBit);
  EXPECT_EQ(Cells(), (std::vector<int16_t>{0, 120, 121, 121}));
}

TEST_F(ReliefLimitsTest, CountLevelCountsTheZOffsetOnlyWithTheWarning) {
  TReliefHeader h{};
  FillReliefHeader(h, 1, 1, 20, 80, 1, 1, 0.01f, 0, 0, -5.0f, "Z");
  EXPECT_FLOAT_EQ(ReliefCountLevel(h, 51), 0.51f);
  ZWarning = 1;
  EXPECT_FLOAT_EQ(ReliefCountLevel(h, 20), -4.8f);
}

TEST_F(ReliefLimitsTest, BorderLevelIsTakenLessTheZOffsetWhileTheWarningIsOn) {
  // Z offset -5: the level -4.5 mm is 0.5 mm above the relief's zero, count
  // 50 of step 0.01.
  WriteCurrent({20, 80}, 0, 100, 1, -5.0f);
  ZWarning = 1;
  AddBorderToReliefFile('N', CurrentReliefName(), Path("B.TMR"), -4.5f, 1);
  const std::string bytes = ReadFile("B.TMR");
  ASSERT_EQ(bytes.size(), sizeof(TReliefHeader) + 3 * 4 * 2);
  int16_t corner;
  std::memcpy(&corner, bytes.data() + sizeof(TReliefHeader), 2);
  EXPECT_EQ(corner, 50);
  EXPECT_FLOAT_EQ(ZOffsetOfReliefFile(CurrentReliefName()), -5.0f);
}

TEST_F(ReliefLimitsTest, ARefusedBorderLeavesTheReliefAsItWas) {
  // 32000 columns widened by 500 on each side would pass 32768.
  WriteCurrent(std::vector<int16_t>(32000, 7), 0, 10, 1);
  const std::string before = ReadFile(CurrentReliefName());
  AddBorderToCurrentRelief('J', 0, 500);
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
}

TEST_F(ReliefLimitsTest, LowerLimitPickedThroughTheMenuIsLoggedUnderTheCommand) {
  // Counts 0..400 in one row of five 1-mm cells; the cell of count 200 is
  // picked and its level (count 201) accepted unchanged. The menu's
  // information lines are left blank so that its items lie at known places.
  CloseTextFile();
  WriteFile(kTextFileName, testing::MakeTextFile({{959, "Limits"},
                                                   {1211, "Extract"},
                                                   {1212, "Border"},
                                                   {1213, "Upper limit"},
                                                   {1214, "Lower limit"},
                                                   {1736, "Level"}},
                                                  4200));
  OpenTextFile();
  TReliefHeader h{};
  FillReliefHeader(h, 1, 5, 0, 400, 1, 1, 0.01f, 0, 0, 0, "L");
  WriteRelief(CurrentReliefName(), h, {{0, 100, 200, 300, 400}});
  const TScreenAreaRec area = DrawingArea();
  SetDrawingArea(TScreenAreaRec{1, 20, 60, 600, 500});
  TBoxRec frame{};
  frame.Min = {1, 0, -2};
  frame.Max = {5, 4, 2};
  FitViewToBox(frame);
  int16_t cellX = 0, cellY = 0;
  WorldToScreen(cellX, cellY, 2.0f, 0.0f);
  // The menu at (100, 200): a 40 x 40 picture column 52 wide, items from
  // 55 pixels right of its edge, 21 high, below the title band of 24.
  MouseX = 100;
  MouseY = 232;
  std::deque<platform::Message> steps;
  for (const auto& m : testing::ClickAt(170, 200 + 24 + 4 + 3 * 21 + 10)) steps.push_back(m);
  for (const auto& m : testing::ClickAt(cellX, cellY)) steps.push_back(m);
  for (const auto& m : testing::ClickAt(ScreenLastColumn - 48 + 11, 80 + 4 + 11))
    steps.push_back(m);
  testing::UseScriptedInput(std::move(steps));
  CommandCode = 1762;
  const std::string logBefore = ReadFile(SessionLogPath());
  ReliefLimitsMenu(0);
  EXPECT_EQ(Cells(), (std::vector<int16_t>{0, 0, 0, 99, 199}));
  EXPECT_EQ(Header().MaxHeight, 199);
  const std::string log = ReadFile(SessionLogPath()).substr(logBefore.size());
  EXPECT_NE(log.find("1762"), std::string::npos) << log;
  EXPECT_NE(log.find(" Grenze Unten"), std::string::npos) << log;
  CommandCode = 0;
  SetDrawingArea(area);
}

class BorderDialogTest : public testing::DialogFolder {
 protected:
  BorderDialogTest()
      : DialogFolder({{1750, "Add a border"},
                      {1751, "Border width [mm]"},
                      {1752, "Repeat the edge"},
                      {1753, "Border level [mm]"},
                      {100, "yes"},
                      {101, "no"}}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    ZWarning = 0;
    PendingErrorCode = 0;
    ReliefState = 0;
  }
  void TearDown() override {
    PendingErrorCode = 0;
    ReliefState = 0;
    DialogFolder::TearDown();
  }
  // Two rows by three columns of 0.5 mm, counts 0..60, step 0.01.
  void WriteCurrent() {
    TReliefHeader h{};
    FillReliefHeader(h, 2, 3, 0, 60, 0.5f, 0.5f, 0.01f, 10.0f, 20.0f, 0, "B");
    const int16_t cells[6] = {0, 10, 20, 30, 40, 60};
    WriteFile(CurrentReliefName(), std::string(reinterpret_cast<const char*>(&h), sizeof h) +
                                       std::string(reinterpret_cast<const char*>(cells), 12));
  }
  TReliefHeader Header() const {
    TReliefHeader h{};
    std::memcpy(&h, ReadFile(CurrentReliefName()).data(), sizeof h);
    return h;
  }
  static constexpr int32_t kOkX = 448 - 48 + 11, kOkY = 160 + 4 + 11;
};

TEST_F(BorderDialogTest, FieldDialogAddsRoundedCellsAndMovesTheOrigin) {
  // Width 1.2 on cells of 0.5 mm: Round(2.4) = 2 cells on every side, the
  // origin 1 mm further out.
  WriteCurrent();
  std::deque<platform::Message> steps;
  testing::AppendTyped(steps, "1.2\r\r\r");
  Feed(steps);
  AddBorderCommandFields();
  const TReliefHeader h = Header();
  EXPECT_EQ(h.Columns, 7);
  EXPECT_EQ(h.Rows, 6);
  EXPECT_FLOAT_EQ(h.OriginX, 9.0f);
  EXPECT_FLOAT_EQ(h.OriginY, 19.0f);
  EXPECT_EQ(feed_->rescues, 0);
}

TEST_F(BorderDialogTest, AWidthOfZeroChangesNothingInEitherDialog) {
  WriteCurrent();
  const std::string before = ReadFile(CurrentReliefName());
  std::deque<platform::Message> steps;
  testing::AppendTyped(steps, "\r\r\r");
  Feed(steps);
  AddBorderCommandFields();
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
  std::deque<platform::Message> ok;
  ClickIn(ok, kOkX, kOkY);
  Feed(ok);
  float width = 0, level = 0;
  char mode = 'N';
  uint8_t exitCode = 0;
  BorderDialog(width, level, mode, exitCode, 0, 0.6f);
  EXPECT_EQ(exitCode, kBorderCancelled);
  EXPECT_EQ(feed_->rescues, 0);
}

TEST_F(BorderDialogTest, OwnDialogTakesTheWidthOnOk) {
  std::deque<platform::Message> steps;
  testing::AppendTyped(steps, "2.5\r");
  ClickIn(steps, kOkX, kOkY);
  Feed(steps);
  float width = 0, level = 0.1f;
  char mode = 'N';
  uint8_t exitCode = 0;
  BorderDialog(width, level, mode, exitCode, 0, 0.6f);
  EXPECT_EQ(exitCode, kBorderAccepted);
  EXPECT_FLOAT_EQ(width, 2.5f);
  EXPECT_EQ(mode, 'N');
  EXPECT_FLOAT_EQ(level, 0.1f);
  EXPECT_EQ(feed_->rescues, 0);
}

TEST_F(BorderDialogTest, RepeatingTheEdgeSkipsTheLevelField) {
  // "J" repeats the edge: Enter on the switch stays on it (the level cannot
  // be entered), so OK takes the level as it was.
  std::deque<platform::Message> steps;
  testing::AppendTyped(steps, "2.5\rJ\r");
  ClickIn(steps, kOkX, kOkY);
  Feed(steps);
  float width = 0, level = 0.1f;
  char mode = 'N';
  uint8_t exitCode = 0;
  BorderDialog(width, level, mode, exitCode, 0, 0.6f);
  EXPECT_EQ(exitCode, kBorderAccepted);
  EXPECT_FLOAT_EQ(width, 2.5f);
  EXPECT_EQ(mode, 'J');
  EXPECT_FLOAT_EQ(level, 0.1f);
  EXPECT_EQ(feed_->rescues, 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
