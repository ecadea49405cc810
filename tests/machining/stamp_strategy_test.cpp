/*
 * Checks a tool strategy, a block of rows that each name a tool and a role, together with its
 * checks, its tool pages and its file form. UseTools puts tools into the table, enters them in the
 * rows and refreshes the copy in tools_, which the functions under test read; a tool changed later
 * needs another ReadToolCopy before it counts. CheckStrategy may change the block as well as judge
 * it, so repeated calls in a test build on each other. The file tests compare raw bytes, which
 * fixes the layout at 1760 bytes and shows that a refused file changes neither settings, table nor
 * block.
 */
#include "machining/stamp_strategy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "foundation/settings_file.h"
#include "machining/tool_table.h"
#include "support/message_boxes.h"
#include "support/text_file.h"
#include "support/tool_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::CountMessageBoxes;
using testing::MakeTool;
using testing::MakeTextFile;
using testing::NameOf;

std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

// The string is first sized from the section table, because ReadSection fills memory the caller
// provides.
std::string Section(int16_t n) {
  std::string s(kSectionSizes[size_t(n)], '\0');
  ReadSection(n, s.data(), uint16_t(s.size()));
  return s;
}

class StampStrategyTest : public testing::ToolTableFolder {
 protected:
  void SetUp() override {
    ToolTableFolder::SetUp();
    // The text file is closed before it is replaced and opened again afterwards, so that message
    // numbers find these short texts.
    CloseTextFile();
    WriteFile(kTextFileName, MakeTextFile({{510, "No first tool"},
                                           {511, "Widths do not grow"},
                                           {4994, "Go on?"},
                                           {1553, "Finish too wide"},
                                           {1554, "Clearing needs K"},
                                           {3126, "Offset cut"},
                                           {3127, "to the tip"},
                                           {3128, "Width at shaft"},
                                           {4993, "Not a strategy file"}},
                                          5000));
    OpenTextFile();
    block_ = TStrategyBlock{};
    // Tool -1 marks an empty row; a zeroed block would name tool 0 in every row.
    for (TStrategyRow& row : block_.Rows) row = {-1, '2'};
    block_.Method = 'Z';
    block_.WidthReference = 'G';
    block_.Direction = 'E';
  }
  void TearDown() override {
    // SilentMode is global and would otherwise go on answering questions in later tests.
    SilentMode = 0;
    ToolTableFolder::TearDown();
  }
  // Tools 60, 61 ... with the tip radii (depth 1), in rows 1, 2 ... with the roles.
  void UseTools(std::initializer_list<float> tips, const std::string& roles = "") {
    int r = 0;
    for (float tip : tips) {
      SetToolRec(MakeTool({"T", 1, tip, 0, 0, 2, 1}), int16_t(60 + r));
      block_.Rows[r] = {int16_t(60 + r), uint8_t(r < int(roles.size()) ? roles[size_t(r)] : '2')};
      ++r;
    }
    ReadToolCopy(tools_);
  }
  // Checks and gives whether it was accepted, with the text of the last box
  // (empty when none was shown); Enter answers a question with yes.
  bool Check(std::string& shown) {
    bool accepted = false;
    // The box count decides whether there is a text, so an earlier box is not taken for a new one.
    const uint32_t boxes = CountMessageBoxes([&] { accepted = CheckStrategy(block_, tools_, results_); });
    shown = boxes == 0 ? "" : LastMessageBox().text;
    return accepted;
  }
  TStrategyBlock block_{};
  TToolCopy tools_{};
  TStrategyResults results_{};
};

TEST_F(StampStrategyTest, WidthsThatStopGrowingAskTheQuestion) {
  std::string shown;
  UseTools({0.1f, 0.5f, 1, 2, 3});
  EXPECT_TRUE(Check(shown));
  EXPECT_EQ(shown, "");
  EXPECT_FLOAT_EQ(float(results_[4].Width), 3);
  // Row 6 has no tool. Its result is filled all the same, with tool -1 and role '3', although the
  // row itself says '2'.
  EXPECT_EQ(int(results_[5].Tool), -1);
  EXPECT_EQ(int(results_[5].Role), int('3'));

  // The last two widths are equal, and equal already counts as not growing.
  UseTools({0.1f, 0.5f, 1, 2, 3, 3});
  EXPECT_TRUE(Check(shown));  // yes accepts
  EXPECT_EQ(shown, "Widths do not grow\r\nGo on?");
  SilentMode = 1;  // answers no
  EXPECT_FALSE(CheckStrategy(block_, tools_, results_));

  // A narrower tool in the middle stops the walk there.
  SilentMode = 0;
  UseTools({0.5f, 0.1f, 1});
  EXPECT_TRUE(Check(shown));
  EXPECT_EQ(shown, "Widths do not grow\r\nGo on?");
}

TEST_F(StampStrategyTest, RolesAndFirstRowAreChecked) {
  struct Case {
    std::vector<float> tips;
    std::string roles;
    uint8_t method;
    bool accepted;
    const char* shown;
  };
  // A finishing tool of 0.2 is refused next to 0.3 but accepted next to 0.4, where it is exactly
  // half. Two finishing rows fail even with 0.2 and 0.4. Role 'A' passes only with method 'K'.
  const Case cases[] = {
      {{0.2f, 0.3f}, "E2", 'Z', false, "Finish too wide"},
      {{0.2f, 0.4f}, "E2", 'Z', true, ""},
      {{0.2f, 0.4f}, "EE", 'Z', false, "Finish too wide"},
      {{0.2f, 0.4f}, "2A", 'Z', false, "Clearing needs K"},
      {{0.2f, 0.4f}, "2A", 'K', true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roles + char(c.method));
    // Each case starts from empty rows, since UseTools fills two of them and leaves the others.
    for (TStrategyRow& row : block_.Rows) row = {-1, '2'};
    block_.Method = c.method;
    UseTools({c.tips[0], c.tips[1]}, c.roles);
    std::string shown;
    EXPECT_EQ(Check(shown), c.accepted);
    EXPECT_EQ(shown, c.shown);
  }
  // A first row whose tool has no depth counts as no tool.
  SetToolRec(MakeTool({"T", 1, 0.2f, 0, 0, 2, 0}), 60);
  ReadToolCopy(tools_);
  std::string shown;
  EXPECT_FALSE(Check(shown));
  EXPECT_EQ(shown, "No first tool");
  EXPECT_EQ(int(results_[0].Tool), -1);
}

TEST_F(StampStrategyTest, TipOffsetDeeperThanTheTipIsCut) {
  UseTools({0.1f, 0.3f});
  block_.TipOffset = -0.5f;
  std::string shown;
  // The first check cuts the offset to the tip value 0.1, reports it and refuses, so that the
  // changed value is seen before it is used. The block now holds -0.1, and the same call then
  // accepts it.
  EXPECT_FALSE(Check(shown));
  EXPECT_FLOAT_EQ(float(block_.TipOffset), -0.1f);
  EXPECT_EQ(shown, "Offset cut\r\nto the tip");
  EXPECT_TRUE(Check(shown));  // the cut value passes
}

TEST_F(StampStrategyTest, ClearingStepFollowsTheLastToolWidth) {
  UseTools({0.1f, 0.3f});
  block_.Method = 'C';
  block_.ClearingStep = 0.1f;
  ClampClearingStep(block_, tools_);
  // The step may not be smaller than the last tool's width, so 0.1 rises to 0.3; at the other end
  // 50 comes down to 30.
  EXPECT_FLOAT_EQ(float(block_.ClearingStep), 0.3f);
  block_.ClearingStep = 50;
  ClampClearingStep(block_, tools_);
  EXPECT_FLOAT_EQ(float(block_.ClearingStep), 30);
  block_.Method = 'Z';
  block_.ClearingStep = 50;
  ClampClearingStep(block_, tools_);
  // With method 'Z' the step is left alone, even at 50.
  EXPECT_FLOAT_EQ(float(block_.ClearingStep), 50);
}

TEST_F(StampStrategyTest, ToolPagesFillTheRowsWithStationTools) {
  EXPECT_EQ(ToolPageOf(123), 120);
  // Pages hold ten tools and start at 50 at the lowest, so 12 and -1 both give 50, while 123 is
  // rounded down to 120.
  EXPECT_EQ(ToolPageOf(12), 50);
  EXPECT_EQ(ToolPageOf(-1), 50);
  EXPECT_EQ(ToolPageOf(199), 190);
  ReadToolCopy(tools_);
  FillToolPage(block_, tools_, 120);
  // With no tool on a station the page's first tool still takes row 1, so the strategy never
  // starts without a tool.
  EXPECT_EQ(int(block_.Rows[0].Tool), 120);  // no station in the page
  EXPECT_EQ(int(block_.Rows[1].Tool), -1);
  tools_[123].Station = 4;
  tools_[127].Station = 5;
  // A tool left over from an earlier page; filling has to empty this row too, as the last check
  // shows.
  block_.Rows[5].Tool = 3;
  FillToolPage(block_, tools_, 120);
  EXPECT_EQ(int(block_.Rows[0].Tool), 123);
  EXPECT_EQ(int(block_.Rows[1].Tool), 127);
  EXPECT_EQ(int(block_.Rows[2].Tool), -1);
  EXPECT_EQ(int(block_.Rows[5].Tool), -1);
}

TEST_F(StampStrategyTest, FileKeepsTheLayoutAndLoadsBack) {
  UseTools({0.1f, 0.5f});
  SetToolRec(MakeTool({"Seventy-five", 3, 0.7f, 30, 0, 2, 1}), 75);
  ReadToolCopy(tools_);
  block_.Rows[2] = {75, 'A'};
  block_.ClearingAngle = 45;
  block_.TipOffset = 0.25f;
  block_.Method = 'K';
  block_.Direction = 'V';
  TFileNote note{};
  // The note starts with a length byte, here 4 for the four letters behind it.
  note[0] = 4;
  std::memcpy(note.data() + 1, "Shop", 4);
  const std::string correction = Section(kCorrectionSection);
  ASSERT_TRUE(WriteStrategyFile(Path("S.AKV"), note, block_, tools_));

  const std::string file = ReadFile("S.AKV");
  // The parts are 204 bytes of note, 49 of strategy, 107 of correction settings and ten tool
  // records of 140: 360 + 1400 = 1760.
  ASSERT_EQ(file.size(), 1760u);
  EXPECT_EQ(file.substr(0, 204), Bytes(note.data(), 204));
  EXPECT_EQ(file.substr(204, 49), Bytes(&block_, 49));
  // The direction is the last byte of the strategy, at 204 + 48.
  EXPECT_EQ(file[252], 'V');
  EXPECT_EQ(file.substr(253, 107), correction);
  EXPECT_EQ(file.substr(360 + 2 * 140, 140), Bytes(&tools_[75], 140));
  // A row without a tool still takes its 140 bytes, filled with an initialised record, so the
  // record of row n is always at the same place.
  TToolRec empty{};
  InitToolRec(empty, 12);
  EXPECT_EQ(file.substr(360 + 3 * 140, 140), Bytes(&empty, 140));

  // Another strategy, other settings and another tool 75: loading brings
  // the file's strategy back and its row-3 tool into the table as tool 75.
  const TStrategyBlock saved = block_;
  TStrategyBlock other{};
  for (TStrategyRow& row : other.Rows) row = {-1, '3'};
  std::string changed = correction;
  // Flipping bits of one byte makes the settings differ from the file whatever they were.
  changed[0] = char(changed[0] ^ 0x5A);
  WriteSection(kCorrectionSection, changed.data(), uint16_t(changed.size()));
  SetToolRec(MakeTool({"Other", 0, 0, 0, 0, 2, 0}), 75);
  ReadToolCopy(tools_);
  ASSERT_TRUE(ReadStrategyFile(Path("S.AKV"), other, tools_));
  EXPECT_EQ(Bytes(&other, 49), Bytes(&saved, 49));
  EXPECT_EQ(Section(kCorrectionSection), correction);
  TToolRec t75{};
  GetToolRec(t75, 75);
  EXPECT_EQ(NameOf(t75), "Seventy-five");
  // Loading has to update both the table and the caller's copy, or checks made on the copy would
  // still see the other tool.
  EXPECT_EQ(NameOf(tools_[75]), "Seventy-five");
}

TEST_F(StampStrategyTest, ImplausibleToolOfAFileIsSkipped) {
  UseTools({0.1f, 0.5f});
  TStrategyFileRec rec{};
  // The record splits the 49 bytes of the strategy into a block of 48 and the direction, so both
  // are set separately.
  std::memcpy(rec.Block, &block_, 48);
  rec.Direction = 'E';
  InitCorrectionSettings(rec.Correction);
  rec.Tools[0] = MakeTool({"Good", 1, 0.2f, 0, 0, 2, 1});
  rec.Tools[1] = MakeTool({"Bad", 1, 0.2f, 120, 0, 2, 1});  // flank angle above 90
  for (int r = 2; r < kStrategyRows; ++r) InitToolRec(rec.Tools[r], 12);
  WriteFile("I.AKV", Bytes(&rec, sizeof rec));
  ASSERT_TRUE(ReadStrategyFile(Path("I.AKV"), block_, tools_));
  TToolRec t{};
  GetToolRec(t, 60);
  EXPECT_EQ(NameOf(t), "Good");
  GetToolRec(t, 61);
  // The load succeeds, tool 60 is replaced, and tool 61 keeps the record UseTools gave it.
  EXPECT_EQ(NameOf(t), "T");
}

TEST_F(StampStrategyTest, DamagedFilesAreRefusedAndChangeNothing) {
  UseTools({0.1f, 0.5f});
  TFileNote note{};
  ASSERT_TRUE(WriteStrategyFile(Path("G.AKV"), note, block_, tools_));
  const std::string good = ReadFile("G.AKV");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string badVersion = good, badTool = good, badAngle = good;
  // The first byte of the second tool record is its version; the first record stays valid, so the
  // check has to look at more than one.
  badVersion[360 + 140] = char(kToolRecVersion + 1);
  const int16_t tool500 = 500;
  // Offset 16 of the strategy holds a tool number and offset 4 an angle, both counted behind the
  // 204 bytes of note.
  std::memcpy(badTool.data() + 204 + 16, &tool500, 2);
  std::memcpy(badAngle.data() + 204 + 4, &nan, 4);
  const Case cases[] = {{"empty", ""},
                        {"short", good.substr(0, 1759)},
                        {"only the strategy", good.substr(0, 360)},
                        {"long", good + "x"},
                        {"tool record of an unknown version", badVersion},
                        {"tool number outside the table", badTool},
                        {"angle that is no number", badAngle}};
  // Settings and table differ from the file, so a partial load would show.
  std::string correction = Section(kCorrectionSection);
  correction[3] = char(correction[3] ^ 0x33);
  WriteSection(kCorrectionSection, correction.data(), uint16_t(correction.size()));
  TStrategyBlock other = block_;
  other.ClearingAngle = 12;
  other.Rows[0].Tool = 7;
  const std::string table = Section(15);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("D.AKV", c.bytes);
    // Fresh copies for each case, so that a change made by one load cannot hide in the next.
    TStrategyBlock block = other;
    TToolCopy tools = tools_;
    bool loaded = true;
    EXPECT_EQ(CountMessageBoxes([&] { loaded = ReadStrategyFile(Path("D.AKV"), block, tools); }), 1u);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(LastMessageBox().text, "Not a strategy file");
    EXPECT_EQ(Bytes(&block, 49), Bytes(&other, 49));
    EXPECT_EQ(Section(kCorrectionSection), correction);
    EXPECT_EQ(Section(15), table);
    EXPECT_EQ(Bytes(tools.data(), sizeof tools), Bytes(tools_.data(), sizeof tools_));
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
