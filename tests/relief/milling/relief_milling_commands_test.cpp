// The relief milling commands: the output's three refusals and the hand-off
// to the save command, the line-by-line pass's defaults and tool slot, the
// path mark left unset when no pass is used, and the flank warning shown
// once per command with the mark set behind a written path.
#include "relief/milling/relief_milling_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "exchange/dispatch/import_export.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/silent_files.h"
#include "machining/tool_table.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_header.h"
#include "relief/tooling/relief_milling_helpers.h"
#include "shell/path_layers.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ReliefMillingCommandsTest : public testing::DialogFolder {
 protected:
  ReliefMillingCommandsTest()
      : DialogFolder({{42, "No data!"},
                      {1254, "No relief toolpath!"},
                      {2614, "Flank warning"},
                      {2615, "second line"},
                      {2616, "third line"},
                      {3178, "There is no relief yet!"}}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    ZWarning = 0;
    PendingErrorCode = 0;
    ReliefState = 0;
  }
  void TearDown() override {
    ResetExchangeRoutines();
    ResetReliefMillingRoutines();
    PendingErrorCode = 0;
    ReliefState = 0;
    CommandCode = 0;
    DialogFolder::TearDown();
  }
  // A 10 x 10 relief of 1-mm cells with a ridge (counts 0..200, step 0.01).
  void WriteCurrent() {
    TReliefHeader h{};
    FillReliefHeader(h, 10, 10, 0, 200, 1, 1, 0.01f, 0, 0, 0, "R");
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    for (int r = 0; r < 10; ++r)
      for (int c = 0; c < 10; ++c) {
        const int16_t v = int16_t(c >= 3 && c <= 6 ? 200 : 0);
        bytes += std::string(reinterpret_cast<const char*>(&v), 2);
      }
    WriteFile(CurrentReliefName(), bytes);
  }
  static std::vector<uint8_t> Section25() {
    std::vector<uint8_t> s(87);
    ReadSection(kReliefPassesSection, s.data(), 87);
    return s;
  }
  static void StorePasses(int16_t t1, int16_t t2, int16_t t3) {
    TToolPlanRec p[3];
    ReadReliefPasses(p);
    p[0].Tool = t1;
    p[1].Tool = t2;
    p[2].Tool = t3;
    for (TToolPlanRec& r : p) r.Strategy = 'A';
    WriteReliefPasses(p);
  }
  static uint8_t MarkByte() {
    std::vector<uint8_t> s(kReliefSettingsBytes);
    ReadSection(kReliefSettingsSection, s.data(), kReliefSettingsBytes);
    return s[kReliefPathMarkByte];
  }
  static bool Marked() { return MarkByte() == 1; }
  // The three-pass milling with the wizard accepted (F1) and the messages
  // behind it answered by Enter keys, or not shown at all (silent: the
  // milling reads keys between the boxes).
  void RunThreePassMilling(bool silent = false) {
    std::deque<platform::Message> steps;
    Key(steps, "F1");
    for (int i = 0; i < 6; ++i) Key(steps, "Enter");
    Feed(steps);
    SilentMode = silent ? 1 : 0;
    ReliefCorrectionMillingCommand();
    SilentMode = 0;
  }
  static TToolRec Tool(float tip, float ball, float flank) {
    TToolRec t{};
    InitToolRec(t, 1);
    t.TipRadius = tip;
    t.BallRadius = ball;
    t.FlankAngle = flank;
    t.ShaftRadius = tip + ball + 1;
    t.FeedXY = 100;
    t.PlungeFeed = 50;
    t.Station = 1;
    return t;
  }
};

TEST_F(ReliefMillingCommandsTest, OutputRefusesWithoutRecordsOrMarkAndHandsOnByWayTwo) {
  std::string handed;
  int16_t code = 0;
  ExchangeRoutines().HandOffToOutsideProgram = [&](const std::string& f) {
    handed = f;
    code = CommandCode;
  };
  bool result = true;
  EXPECT_EQ(testing::CountMessageBoxes([&] { result = ExportReliefPaths(); }), 1u);
  EXPECT_FALSE(result);
  EXPECT_EQ(LastMessageBox().text, "No data!");
  BeginReliefPathLayer(0, 1);
  testing::Records layer = testing::GetRecords(PathLayerFileName(0));
  layer.push_back({11, 0, 0, 0});
  layer.push_back({12, 1, 1, 1});
  testing::PutRecords(PathLayerFileName(0), layer);
  EXPECT_EQ(testing::CountMessageBoxes([&] { result = ExportReliefPaths(); }), 1u);
  EXPECT_FALSE(result);
  EXPECT_EQ(LastMessageBox().text, "No relief toolpath!");
  MarkReliefPathDone(1);
  SetOutputTarget(2);
  EXPECT_TRUE(ExportReliefPaths());
  EXPECT_EQ(code, 3113);
  EXPECT_EQ(handed, "VekAR1.TMP");
  EXPECT_GE(testing::GetRecords(Path("VekAR1.TMP")).size(), layer.size());
}

TEST_F(ReliefMillingCommandsTest, LineClearingStoresItsDefaultsBeforeTheDialog) {
  WriteCurrent();
  StorePasses(-1, -1, -1);
  std::deque<platform::Message> steps;
  Key(steps, "Esc");
  Feed(steps);
  ReliefLineClearingCommand();
  const std::vector<uint8_t> s = Section25();
  int16_t i16;
  float f;
  std::memcpy(&i16, s.data() + 58, 2);
  EXPECT_EQ(i16, 199);
  EXPECT_EQ(s[60], 2);
  EXPECT_EQ(s[62], 'A');
  std::memcpy(&i16, s.data() + 63, 2);
  EXPECT_EQ(i16, 50);
  std::memcpy(&i16, s.data() + 65, 2);
  EXPECT_EQ(i16, 0);
  std::memcpy(&i16, s.data() + 67, 2);
  EXPECT_EQ(i16, 1);
  EXPECT_EQ(s[69], 'J');
  EXPECT_EQ(s[70], 'N');
  EXPECT_EQ(s[71], 'J');
  std::memcpy(&f, s.data() + 72, 4);
  EXPECT_FLOAT_EQ(f, 45.0f);
  std::memcpy(&f, s.data() + 76, 4);
  EXPECT_FLOAT_EQ(f, 5.0f);
  EXPECT_EQ(s[80], 'N');
  std::memcpy(&f, s.data() + 81, 4);
  EXPECT_FLOAT_EQ(f, 0.5f);
  EXPECT_EQ(s[85], 1);
  EXPECT_EQ(s[86], 1);
  // Tool slot 199 now holds a usable relief tool.
  TToolRec t{};
  GetToolRec(t, 199);
  const uint16_t station = t.Station;
  const float feed = t.FeedXY;
  EXPECT_NE(station, 0);
  EXPECT_GT(feed, 0.0f);
}

TEST_F(ReliefMillingCommandsTest, FlankWarningIsShownOncePerCommand) {
  WriteCurrent();
  SetToolRec(Tool(2.0f, 0, 30), 1);
  SetToolRec(Tool(1.0f, 0, 30), 2);
  SetToolRec(Tool(0.1f, 0.3f, 45), 3);
  StorePasses(1, 2, 3);
  const uint32_t before = LastMessageBox().shownCount;
  RunThreePassMilling();
  // Both earlier tools are narrower in the flank: one box, no other.
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
  const std::string& text = LastMessageBox().text;
  EXPECT_EQ(text.rfind("Flank warning", 0), 0u);
  EXPECT_NE(text.find("\r\nsecond line"), std::string::npos);
  EXPECT_NE(text.find("\r\nthird line"), std::string::npos);
  EXPECT_TRUE(Marked());
}

// Pass 2's tool has a flank the tool-shape offset refuses: pass 3 does not
// run, and the path mark an earlier run set stays off.
TEST_F(ReliefMillingCommandsTest, APassThatFailsLeavesNoPathMark) {
  WriteCurrent();
  SetToolRec(Tool(2.0f, 0, 30), 1);
  SetToolRec(Tool(1.0f, 0, std::numeric_limits<float>::quiet_NaN()), 2);
  SetToolRec(Tool(0.5f, 0, 30), 3);
  StorePasses(1, 2, 3);
  MarkReliefPathDone(1);
  RunThreePassMilling(true);
  EXPECT_FALSE(Exists(PathLayerFileName(0)));  // pass 3 never started
  EXPECT_FALSE(Marked());
}

// The pass dialog refuses a plan without a tool, so the plan comes from a
// replaced dialog: the old paths still go, and with nothing milled the mark
// an earlier run set stays off.
TEST_F(ReliefMillingCommandsTest, AllThreePassesUnusedDeletesThePathLayersAndLeavesNoMark) {
  WriteCurrent();
  for (int16_t n = 0; n < 3; ++n) {
    BeginReliefPathLayer(n, 1);
    testing::Records layer = testing::GetRecords(PathLayerFileName(n));
    layer.push_back({11, 0, 0, 0});
    layer.push_back({12, 1, 1, 1});
    testing::PutRecords(PathLayerFileName(n), layer);
    ASSERT_TRUE(Exists(PathLayerFileName(n))) << n;
  }
  MarkReliefPathDone(1);
  ASSERT_EQ(MarkByte(), 1);
  int shown = 0;
  ReliefMillingRoutines().PlanPasses = [&](TToolPlanRec plan[3], bool, TToolRec[3],
                                           uint8_t& exitCode) {
    ++shown;
    for (int i = 0; i < 3; ++i) plan[i].Tool = -1;
    exitCode = 8;  // accepted
  };
  ReliefCorrectionMillingCommand();
  EXPECT_EQ(shown, 1);
  for (int16_t n = 0; n < 3; ++n) EXPECT_FALSE(Exists(PathLayerFileName(n))) << n;
  EXPECT_EQ(MarkByte(), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
