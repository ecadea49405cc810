// The relief tool-correction command: the dialog's start from the stored
// pass values, what OK stores and runs, a tool that lacks a value, and the
// relief brought back when the correction is stopped by Escape.
#include "relief/milling/tool_correction_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "machining/tool_table.h"
#include "relief/model/files/relief_header.h"
#include "relief/tooling/tool_shape_filter.h"
#include "support/dialog_fixture.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Clicks OK in the dialog, presses Escape once the relief has been moved to
// its backup (the correction is running, the view no longer drawn) and
// answers the abort question with yes.
class EscapeDuringCorrection : public testing::PacedInput {
 public:
  EscapeDuringCorrection(std::string current, std::string backup,
                         std::deque<platform::Message> clicks)
      : PacedInput(std::move(clicks), nullptr, {}, testing::Pacing(false, true, 20000)),
        current_(std::move(current)), backup_(std::move(backup)) {}
  // The base class queues the scripted clicks first; the two additions go behind whatever it
  // queued in the same poll.
  void Poll(std::deque<platform::Message>& queue, uint32_t waiting) override {
    PacedInput::Poll(queue, waiting);
    const uint32_t shown = LastMessageBox().shownCount;
    // A count that moved since the last poll means a new message box, so the J goes out once per
    // box and not at each poll. The count starts at its value on construction, which keeps boxes
    // of earlier tests from being answered.
    if (shown != answered_) {
      answered_ = shown;
      queue.push_back(platform::Message{MainWindow, platform::kMsgChar, uint8_t('J'), 1, 0});
    }
    // Current file gone and backup present together mean that the relief has been moved. Polling
    // goes on after that, so sent_ keeps Escape to a single keystroke.
    if (sent_ || std::filesystem::exists(current_) || !std::filesystem::exists(backup_)) return;
    sent_ = true;
    for (const auto& m : testing::KeyStrokeOf("Esc")) queue.push_back(m);
  }

 private:
  std::string current_, backup_;
  bool sent_ = false;
  uint32_t answered_ = LastMessageBox().shownCount;
};

class ToolCorrectionCommandTest : public testing::DialogFolder {
 protected:
  ToolCorrectionCommandTest()
      : DialogFolder({{29, "Abort the current operation?"},
                      {58, "Invalid values or data!"},
                      {673, "Full resolution"},
                      {681, "Relief tool correction"},
                      {682, "Tool"},
                      {683, "Correction kind"},
                      {1034, "The tool has no changer station!"},
                      {3178, "There is no relief yet!"},
                      {4105, "The relief is too large!"}},
                     4200) {}
  void SetUp() override {
    DialogFolder::SetUp();
    ReliefState = 0;
  }
  // ToolShapeThreads and ReliefState are globals that outlive the fixture. The Escape test sets
  // the thread count to 1, which would otherwise carry over into later tests.
  void TearDown() override {
    ToolShapeThreads = 0;
    ReliefState = 0;
    DialogFolder::TearDown();
  }
  // The OK icon of the dialog's title bar.
  static constexpr int32_t kOkX = 448 - 48 + 11, kOkY = 160 + 4 + 11;

  // Station 0 gives a tool without a changer station, which the command refuses; the tests that
  // expect a correction pass 2 or 4.
  static TToolRec Ball(float radius, uint16_t station) {
    TToolRec t{};
    InitToolRec(t, 1);
    t.BallRadius = radius;
    t.ShaftRadius = radius;
    t.FeedXY = 100;
    t.PlungeFeed = 50;
    t.Station = station;
    return t;
  }
  // The current relief: rows x columns cells, counts 0 with a raised band.
  void WriteCurrentRelief(uint16_t rows, uint16_t columns, float cell) {
    TReliefHeader h{};
    FillReliefHeader(h, rows, columns, 0, 300, cell, cell, 0.01f, 0, 0, 0, "Letter");
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    std::vector<int16_t> row(columns, 0);
    // The band covers the middle third: with 9 columns it is columns 3 to 5, with 1200 columns 400
    // to 799. Its 300 counts at a step of 0.01 are 3 mm and match the maximum given to the header.
    for (uint16_t c = columns / 3; c < 2 * columns / 3; ++c) row[c] = 300;
    for (uint16_t r = 0; r < rows; ++r)
      bytes += std::string(reinterpret_cast<const char*>(row.data()), size_t(columns) * 2);
    WriteFile("RELAR0.TMR", bytes);
  }
  static std::vector<uint8_t> PassSection() {
    std::vector<uint8_t> s(kReliefPassBytes);
    ReadSection(kReliefPassSection, s.data(), kReliefPassBytes);
    return s;
  }
  static void StorePass(int16_t tool, uint8_t kind, char answer) {
    // The section is read whole and written back whole, so bytes other than the tool (0 and 1),
    // the kind (2) and the answer (11) keep their values.
    std::vector<uint8_t> s = PassSection();
    std::memcpy(s.data(), &tool, 2);
    s[2] = kind;
    s[11] = uint8_t(answer);
    WriteSection(kReliefPassSection, s.data(), kReliefPassBytes);
  }
  static int16_t StoredTool() {
    const std::vector<uint8_t> s = PassSection();
    int16_t t;
    std::memcpy(&t, s.data(), 2);
    return t;
  }
  TReliefHeader CurrentHeader() const {
    TReliefHeader h{};
    // The file must hold at least a full header, as the copy takes sizeof h bytes without asking
    // for the length.
    std::memcpy(&h, ReadFile("RELAR0.TMR").data(), sizeof h);
    return h;
  }
};

TEST_F(ToolCorrectionCommandTest, AnUnsetStoredToolIsShownAsToolZero) {
  SetToolRec(Ball(0.5f, 2), 0);
  // Nothing is typed before OK, so the 0 found in the section afterwards can only come from what
  // the dialog made of -3. Tool 0 gets a station above so that the correction can run.
  StorePass(-3, 2, 'J');
  WriteCurrentRelief(9, 9, 0.5f);
  std::deque<platform::Message> steps;
  ClickIn(steps, kOkX, kOkY);
  Feed(steps);
  ReliefToolCorrectionCommand();
  EXPECT_EQ(StoredTool(), 0);
  EXPECT_EQ(CurrentHeader().Format, 255);  // corrected with tool 0
  EXPECT_EQ(feed_->rescues, 0);
}

TEST_F(ToolCorrectionCommandTest, OkStoresTheChoicesAndReducesForAnswerNo) {
  SetToolRec(Ball(0.6f, 4), 12);
  // All three stored values differ from those typed below (12, 3 and N), so finding the typed ones
  // later proves that OK wrote them.
  StorePass(0, 2, 'J');
  // 1200 columns of 0.075 mm: a quarter of the ball, 0.15 mm, is two cells.
  WriteCurrentRelief(4, 1200, 0.075f);
  const std::string before = ReadFile("RELAR0.TMR");
  std::deque<platform::Message> steps;
  testing::AppendTyped(steps, "12");
  Key(steps, "Enter");
  testing::AppendTyped(steps, "3");
  Key(steps, "Enter");
  testing::AppendTyped(steps, "N");
  ClickIn(steps, kOkX, kOkY);
  Feed(steps);
  ReliefToolCorrectionCommand();
  const std::vector<uint8_t> s = PassSection();
  EXPECT_EQ(StoredTool(), 12);
  EXPECT_EQ(s[2], 3);
  EXPECT_EQ(s[11], 'N');
  const TReliefHeader h = CurrentHeader();
  // A quarter of the radius 0.6 is 0.15 mm, twice the cell of 0.075 mm. Two columns therefore
  // become one: 1200 / 2 = 600, each 0.15 mm wide.
  EXPECT_EQ(h.Columns, 600);
  EXPECT_FLOAT_EQ(h.CellX, 0.15f);
  // The backup keeps the relief at full resolution, byte for byte; the reduction shows only in the
  // new current file.
  EXPECT_TRUE(ReadFile("RELAR0.BAK") == before);
  EXPECT_EQ(feed_->rescues, 0);
}

TEST_F(ToolCorrectionCommandTest, AToolWithoutChangerStationCancelsAndChangesNothing) {
  SetToolRec(Ball(0.6f, 0), 12);
  StorePass(12, 3, 'J');
  WriteCurrentRelief(9, 9, 0.5f);
  const std::vector<uint8_t> section = PassSection();
  const std::string relief = ReadFile("RELAR0.TMR");
  std::deque<platform::Message> steps;
  ClickIn(steps, kOkX, kOkY);
  // The click on OK raises the message box, and the Enter queued behind it is there to close that
  // box.
  Key(steps, "Enter");
  Feed(steps);
  const uint32_t shown = LastMessageBox().shownCount;
  ReliefToolCorrectionCommand();
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_EQ(LastMessageBox().text, "The tool has no changer station!");
  EXPECT_EQ(PassSection(), section);
  EXPECT_TRUE(ReadFile("RELAR0.TMR") == relief);
  // No backup means that the command gave up before it moved the relief, not that it moved it and
  // brought it back.
  EXPECT_FALSE(std::filesystem::exists(Path("RELAR0.BAK")));
}

TEST_F(ToolCorrectionCommandTest, ACorrectionStoppedByEscapeBringsTheReliefBack) {
  SetToolRec(Ball(0.5f, 2), 3);
  StorePass(3, 2, 'J');
  // With 400 rows and a question after every eight, there are about 50 chances to notice Escape
  // before the correction is finished.
  WriteCurrentRelief(400, 30, 0.5f);
  const std::string relief = ReadFile("RELAR0.TMR");
  // One thread: Escape is asked after every eight rows.
  ToolShapeThreads = 1;
  std::deque<platform::Message> click = testing::ClickAt(kOkX, kOkY);
  click.push_front(testing::MoveTo(790, 590));
  // A fixed list of steps cannot wait for the relief to be moved, so this test installs its own
  // input source instead of calling Feed.
  testing::UseInput(std::make_unique<EscapeDuringCorrection>(Path("RELAR0.TMR"),
                                                             Path("RELAR0.BAK"), click));
  ReliefToolCorrectionCommand();
  // A finished correction would leave 255 here, as in the first test.
  EXPECT_EQ(CurrentHeader().Format, 2);
  EXPECT_TRUE(ReadFile("RELAR0.TMR") == relief);
  EXPECT_EQ(ReliefState, 0);
}


}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
