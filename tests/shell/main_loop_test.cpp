// The main loop: its set-up, the end on command code 9999, the pending error
// cleared once reported, the state of the current layer and the disk check.
#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/error_report.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "shell/dispatch_recorder.h"
#include "shell/input_loop.h"
#include "shell/menu_fixture.h"
#include "shell/side_menu.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/drawing_frame.h"
#include "ui/view_content.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::DispatchRecorder;

class MainLoopTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow();
    std::memset(SettingsBlock.bytes, 0, sizeof SettingsBlock.bytes);
    HighestLayer = 15;
    CurrentLayer = 0;
    CommandCode = 0;
    IndicatorFlags = 0;
    // The input loop hands out the scripted codes, one a call.
    recorder.effects["MainInputLoop"] = [this] {
      ++turns;
      errorSeenByInput.push_back(PendingErrorCode);
      CommandCode = script.empty() ? int16_t(9999) : script.front();
      if (!script.empty()) script.pop_front();
    };
  }
  void TearDown() override {
    CommandCode = 0;
    CurrentLayer = 0;
    TempProgramFolder::TearDown();
  }

  DispatchRecorder recorder;
  std::deque<int16_t> script;
  int turns = 0;
  std::vector<int32_t> errorSeenByInput;
};

TEST_F(MainLoopTest, SetUpRunsInOrderBeforeTheFirstTurn) {
  ReliefDrawingLayer = 4;
  ReliefDrawingLayerFile = "VekArZw.TMP";
  PendingErrorCode = 1008;
  RedrawRequest = 2;
  recorder.effects["ConfirmExit"] = [] { CommandCode = 9999; };
  script = {9999};

  MainLoop();

  EXPECT_EQ(recorder.Joined(),
            "RelayoutScreen(); UpdateWindowTitle(8011); PrepareCurrentTextLine(1); "
            "ShowNormalView(WorkArea,2); ShowMenuPage(2); ShowStartWindow(); "
            "ClearClipboardFile(); CheckInstallation(); "
            "ReportPendingError(); ReleaseOutsideDrawing(); MainInputLoop(); ConfirmExit()");
  // The set-up cleared the error left from start-up and the redraw request.
  EXPECT_EQ(errorSeenByInput.at(0), 0);
  EXPECT_EQ(RedrawRequest, 0);
  EXPECT_EQ(ModuleMode, 0);
  EXPECT_EQ(testing::RecordedArg(ReliefDrawingLayerFile), "Layer4.TMP");
}

TEST_F(MainLoopTest, ACommandThatEndsTheProgramEndsTheLoopWithoutTheQuestion) {
  recorder.effects["RedrawView"] = [] { CommandCode = 9999; };
  script = {1};
  MainLoop();
  EXPECT_EQ(turns, 1);
  EXPECT_EQ(recorder.Count("RedrawView"), 1u);
  EXPECT_EQ(recorder.Count("ConfirmExit"), 0u);
  EXPECT_EQ(uint16_t(CommandCode), 9999);
}

TEST_F(MainLoopTest, AnsweringNoToTheExitQuestionGoesOn) {
  int asked = 0;
  recorder.effects["ConfirmExit"] = [&asked] { CommandCode = ++asked == 1 ? 0 : 9999; };
  script = {9999, 9999};
  MainLoop();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(turns, 2);
}

TEST_F(MainLoopTest, CodeAbove9999EndsTheLoopAndTheModuleLeaveCodesDoNothing) {
  // A menu file with the cells that carry the leave codes (as the relief
  // wizard's and the raster module's pages do) and one command of a later
  // version: the leave codes stay silent all the same.
  WriteFile("ZARN.TXT", testing::MenuFileBytes({{15, {{"End wizard", 9998, 'X'},
                                                      {"Back", 9900, 'B'},
                                                      {"Open picture", 1751, 'O'}}}}));
  testing::OpenMenuFileAt(Path("ZARN.TXT"));
  script = {9998, 0, 9900, 1751, int16_t(10000)};
  MainLoop();
  testing::CloseMenuFileIfOpen();
  EXPECT_EQ(turns, 5);
  EXPECT_EQ(recorder.Count("ConfirmExit"), 0u);
  // What ran after each wait but the turn's own steps.
  std::vector<std::string> afterWait;
  bool started = false;
  for (const std::string& c : recorder.calls) {
    if (c == "MainInputLoop()") {
      afterWait.emplace_back();
      started = true;
      continue;
    }
    if (started) afterWait.back() += c + "; ";
  }
  ASSERT_EQ(afterWait.size(), 5u);
  const std::string turn = "ReportPendingError(); ReleaseOutsideDrawing(); ";
  EXPECT_EQ(afterWait[0], turn) << "9998";
  EXPECT_EQ(afterWait[1], turn) << "0";
  EXPECT_EQ(afterWait[2], turn) << "9900";
  // Only the dead cell says that its command is not in this version.
  EXPECT_EQ(afterWait[3], "CommandNotAvailable(); " + turn) << "1751";
}

TEST_F(MainLoopTest, APendingErrorIsReportedOnceAndCleared) {
  // The real report, which clears the code.
  DispatchRoutines().ReportPendingError = &ReportPendingError;
  // Command 20 fails with the user-abort code.
  recorder.effects["WorkAreaCommand"] = [] { PendingErrorCode = 1; };
  script = {20, 1, 9998, int16_t(10000)};
  MainLoop();
  ASSERT_EQ(errorSeenByInput.size(), 4u);
  for (int32_t code : errorSeenByInput) EXPECT_EQ(code, 0);
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(MainLoopTest, EachTurnTakesTheKeptCursorMode) {
  recorder.effects["ShowNormalView"] = [] { CursorModeForView = 132; };
  std::vector<uint8_t> seen;
  auto input = recorder.effects["MainInputLoop"];
  recorder.effects["MainInputLoop"] = [&seen, input] {
    seen.push_back(CursorMode);
    seen.push_back(WantedCursorMode);
    input();
  };
  // 1102 takes the view's mode again after the view changed it.
  recorder.effects["RequestRedraw"] = [] { CursorModeForView = 3; };
  script = {20, 1102, int16_t(10000)};
  MainLoop();
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0], 132);
  EXPECT_EQ(seen[1], 132);
  EXPECT_EQ(seen[2], 132);
  EXPECT_EQ(seen[4], 3);
  EXPECT_EQ(seen[5], 3);
}

// --- The state of the current layer -----------------------------------------------------

class LayerStateTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    HighestLayer = 15;
    CurrentLayer = 2;
    IndicatorFlags = 0;
    for (int32_t& n : LayerRecordCounts) n = -7;
  }
  void TearDown() override {
    CurrentLayer = 0;
    IndicatorFlags = 0;
    TempProgramFolder::TearDown();
  }
  // n records of op 10, with the op given at index `at` (none when negative).
  void WriteLayer(int n, int at, uint8_t op) {
    std::string bytes(size_t(n) * sizeof(TElementRec), '\0');
    for (int i = 0; i < n; ++i) bytes[size_t(i) * sizeof(TElementRec)] = '\x0A';
    if (at >= 0) bytes[size_t(at) * sizeof(TElementRec)] = char(op);
    WriteFile("Layer2.TMP", bytes);
  }
  DispatchRecorder recorder;
};

TEST_F(LayerStateTest, DepthOrToolRecordsAmongTheFirstThousandSetTheFlag) {
  struct Case {
    int records;
    int at;
    uint8_t op;
    bool flag;
  };
  const Case cases[] = {
      {5, 2, 12, true},      {5, 0, 150, true},      {5, 4, 151, true},
      {5, 1, 155, true},     {5, 1, 156, true},      {1000, 999, 157, true},
      {5, -1, 0, false},     {5, 1, 11, false},      {5, 1, 152, false},
      {1001, 1000, 12, false},  // beyond the first thousand
  };
  for (const Case& c : cases) {
    IndicatorFlags = c.flag ? 0 : kIndicatorLayer3D;
    WriteLayer(c.records, c.at, c.op);
    RefreshLayerState();
    EXPECT_EQ((IndicatorFlags & kIndicatorLayer3D) != 0, c.flag)
        << c.records << " records, op " << int(c.op) << " at " << c.at;
    EXPECT_EQ(LayerRecordCounts[2], c.records);
  }
  EXPECT_EQ(LayerRecordCounts[1], -7);
}

TEST_F(LayerStateTest, AMissingLayerFileChangesNothingAndAnEmptyOneClears) {
  IndicatorFlags = kIndicatorLayer3D;
  RefreshLayerState();
  EXPECT_EQ(LayerRecordCounts[2], -7);
  EXPECT_EQ(IndicatorFlags, kIndicatorLayer3D);

  WriteFile("Layer2.TMP", "");
  RefreshLayerState();
  EXPECT_EQ(LayerRecordCounts[2], 0);
  EXPECT_EQ(IndicatorFlags, 0);
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(LayerStateTest, AShownLayerIndicatorIsDrawnAgain) {
  WriteLayer(3, 1, 12);
  RefreshLayerState();
  EXPECT_EQ(recorder.Count("ShowLayer3DIndicator"), 0u);
  IndicatorFlags = kIndicatorLayerShown;
  RefreshLayerState();
  EXPECT_EQ(recorder.Count("ShowLayer3DIndicator"), 1u);
}

// The disk check compares bytes with bytes: 13 a record.
TEST(DiskCheckTest, FreeBytesAreComparedWithTheBytesOfTheRecords) {
  struct Case {
    int64_t freeBytes;
    int32_t records;
    bool shortOfSpace;
  };
  const Case cases[] = {
      {0, 0, true},                   // an empty layer warns only with no byte free
      {1, 0, false},
      {130, 10, true},                // exactly the layer's size is not enough
      {131, 10, false},
      {20, 10, true},                 // 20 bytes exceed the count of 10, not the 130 bytes
      {100, 100, true},
      {int64_t(1) << 40, 2000000000, false},
      {-1, 10, false},                // a failed query gives no warning
      {5, -3, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DiskSpaceShort(c.freeBytes, c.records), c.shortOfSpace)
        << c.freeBytes << " bytes, " << c.records << " records";
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
