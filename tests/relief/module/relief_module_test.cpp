/*
 * Drives the relief module's loop and its commands with the routine table replaced by recorders,
 * so a test can check which routines ran, in what order and with what arguments, without opening
 * windows. Loop tests queue command codes that the stubbed input loop hands out one per turn;
 * others run a single code directly. The summary tests write records to the intermediate file and
 * compare the label and value strings built from them. Much of the state is global, so the fixture
 * sets it before each test and puts it back afterwards.
 */
#include "relief/module/relief_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "construct/view_3d.h"
#include "drawing/drawing_layers.h"
#include "drawing/point_markers.h"
#include "drawing/selection.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "platform/window.h"
#include "relief/construct/relief_object_commands.h"
#include "relief/construct/relief_recompute.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_views.h"
#include "relief/model/relief_fixture.h"
#include "shell/path_layers.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "shell/tab_menu.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"
#include "support/pixel_checks.h"
#include "support/routine_recorder.h"
#include "ui/drawing_frame.h"
#include "ui/info_panel.h"
#include "ui/own_windows.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;

// The labels of the summary and the other texts the loop shows.
const std::map<int, std::string> kTexts = {
    {8903, "on"},     {8904, "off"},            {8902, "Open:"},
    {1254, "No relief toolpath!"},              {8900, "none"},
    {1803, "Relief"}, {1812, "Closed:"},        {8901, "Contours"},
    {1931, "Points"}, {2045, "Z warning"}};

class ReliefModuleTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    std::map<int, std::string> texts = kTexts;
    texts[29] = "Abort the current operation?";
    // The text file is closed while it is rewritten and opened again afterwards, so that lookups
    // see the test's texts and not those loaded before.
    CloseTextFile();
    WriteFile(kTextFileName, testing::MakeTextFile(texts, 9000));
    OpenTextFile();
    // TearDown puts these back by index, so the order here and there must agree.
    kept = {SideMenuPage, TabContext, ModuleMode, CurrentLayer};
    keptLayerFile = ReliefDrawingLayerFile;
    ReliefDrawingLayerFile = WorkFolder + "Layer0.TMP";
    CurrentLayer = 0;
    ModuleMode = 0;
    TabContext = 3;
    // DrawingMode and ViewType start at values other than the 1 and 2 that leaving the module must
    // set; otherwise the exit test would pass without any change.
    DrawingMode = 2;
    ViewType = 7;
    CommandCode = 0;
    PendingErrorCode = 0;
    ZWarning = 0;
    ResetReliefModuleRoutines();
    TReliefModuleRoutines& r = ReliefModuleRoutines();
// Expands to one Install for each routine in the module's list, with the member's name as the
// logged name. The three hand-written stubs below must come after it, or the recorders would
// replace them.
#define ZARN_TEST_RECORD(name, signature) recorder.Install(r.name, #name);
    ZARN_RELIEF_MODULE_ROUTINES(ZARN_TEST_RECORD)
#undef ZARN_TEST_RECORD
    r.MainInputLoop = [this] {
      // Counts the turn and delivers the next queued code. An empty queue gives 9998, the code the
      // loop finishes with, so a test that queues too few codes still comes to an end.
      ++turns;
      CommandCode = codes.empty() ? int16_t(9998) : codes.front();
      if (!codes.empty()) codes.pop_front();
    };
    // Logs the call by hand and also sets SideMenuPage, as the loop looks at the page shown to
    // decide whether 9900 leaves.
    r.ShowMenuPage = [this](int16_t page) {
      recorder.calls.push_back("ShowMenuPage(" + std::to_string(page) + ")");
      SideMenuPage = page;
    };
    r.ShowInfoPairs = [this](const std::string& l1, const std::string& v1, const std::string& l2,
                             const std::string& v2, const std::string& l3,
                             const std::string& v3, const std::string& l4,
                             const std::string& v4, const std::string& l5,
                             const std::string& v5, const std::string& l6,
                             const std::string& v6, const std::string& l7,
                             const std::string& v7) {
      // Labels sit at even places and values at odd ones: [3] is the Z warning, [9] the points,
      // [11] the closed and [13] the open contours.
      summary = {l1, v1, l2, v2, l3, v3, l4, v4, l5, v5, l6, v6, l7, v7};
    };
  }
  void TearDown() override {
    ResetReliefModuleRoutines();
    SideMenuPage = kept[0];
    TabContext = kept[1];
    ModuleMode = kept[2];
    CurrentLayer = kept[3];
    ReliefDrawingLayerFile = keptLayerFile;
    ReliefModuleActive = 0;
    ZWarning = 0;
    ReliefObjectListPosition = 0;
    ReliefRecomputeHook = nullptr;
    ReliefOverlayFlags[0] = ReliefOverlayFlags[1] = 1;
    PathLayersPresent = 0;
    CommandCode = 0;
    PendingErrorCode = 0;
    ViewType = 2;
    DrawingMode = 1;
    CursorMode = DefaultCursorMode = kCursorArrow;
    ReliefFixture::TearDown();
  }

  // Runs one command as the loop's table does.
  void Run(uint16_t code, int16_t entryPage = 44) { RunReliefModuleCommand(code, entryPage); }

  // The relief mark that a computed relief milling path sets.
  void SetPathMark(uint8_t value) {
    // The whole section is read, one byte changed and the section written back, so the other
    // relief settings survive.
    std::array<uint8_t, kReliefSettingsSize> s{};
    ReadSection(kReliefSettingsSection, s.data(), kReliefSettingsSize);
    s[kReliefModeAt] = value;
    WriteSection(kReliefSettingsSection, s.data(), kReliefSettingsSize);
  }

  // The name is stored with its length in byte 0 and its characters from byte 1, without a
  // terminator: "Leaf" becomes 4, L, e, a, f. It has to fit the header's field. All cells get
  // height 0, and a count of 0 for rows or columns gives an empty relief.
  void WriteReliefNamed(uint16_t rows, uint16_t columns, const std::string& name) {
    TReliefHeader h = Header16(rows, columns, 0, 10, 0.1f);
    h.Name[0] = uint8_t(name.size());
    std::memcpy(h.Name + 1, name.data(), name.size());
    WriteRelief(CurrentReliefName(), h,
                std::vector<std::vector<int16_t>>(rows, std::vector<int16_t>(columns, 0)));
  }

  std::string Intermediate() const { return WorkFolder + kIntermediateFile; }

  testing::RoutineRecorder recorder;
  std::deque<int16_t> codes;
  int turns = 0;
  std::vector<std::string> summary;
  std::array<int16_t, 4> kept{};
  std::string keptLayerFile;
};

// 1750 runs one command and 9900, given on the entry page, ends the loop after two turns. Leaving
// turns the command code into 9998, resets view and drawing mode and empties the selection file.
TEST_F(ReliefModuleTest, LeavingFromTheEntryPageRestoresTheDrawingState) {
  testing::PutRecords(WorkFolder + kSelectionFileName, {Move(0, 0), Draw(1, 1)});
  codes = {1750, 9900};
  ReliefModuleLoop(44);
  EXPECT_EQ(recorder.Count("ReliefInfoCommand"), 1u);
  EXPECT_EQ(turns, 2);
  EXPECT_EQ(CommandCode, 9998);
  EXPECT_EQ(ModuleMode, 0);
  EXPECT_EQ(ReliefModuleActive, 0);
  EXPECT_EQ(ViewType, 2);
  EXPECT_EQ(DrawingMode, 1);
  EXPECT_EQ(GetFileSize(WorkFolder + kSelectionFileName), 0);
  // Entered at page 44: the summary once, and the title rebuilt on entry
  // and on exit.
  EXPECT_EQ(recorder.Count("ShowReliefEntrySummary"), 1u);
  EXPECT_EQ(recorder.Count("UpdateWindowTitle"), 2u);
  EXPECT_EQ(recorder.Count("DrawTopButtonBar"), 1u);
  // A merge a crash cut short is put back before the entry check reads the
  // relief.
  const auto check =
      std::find(recorder.calls.begin(), recorder.calls.end(), "CheckCurrentReliefFile()");
  // Both checks come before the step back from the iterator: it must point at a call, and not at
  // the first one.
  ASSERT_NE(check, recorder.calls.end());
  ASSERT_NE(check, recorder.calls.begin());
  EXPECT_EQ(*(check - 1), "RecoverInterruptedMerge()");
}

// Away from the entry page, 9900 only shows page 44. Entered at 48, the codes therefore show 44
// (9944), 44 again (the first 9900) and 48 (9948), and the second 9900 leaves because 48 is the
// entry page.
TEST_F(ReliefModuleTest, OkLeavesOnlyOnTheEntryPageAndPageCodesOnlyShowPages) {
  codes = {9944, 9900, 9948, 9900};
  ReliefModuleLoop(48);
  EXPECT_EQ(turns, 4);
  EXPECT_EQ(CommandCode, 9998);
  std::vector<std::string> pages;
  for (const std::string& c : recorder.calls)
    if (c.rfind("ShowMenuPage(", 0) == 0) pages.push_back(c);
  EXPECT_EQ(pages, (std::vector<std::string>{"ShowMenuPage(48)", "ShowMenuPage(44)",
                                             "ShowMenuPage(44)", "ShowMenuPage(48)"}));
  // No summary away from page 44.
  EXPECT_EQ(recorder.Count("ShowReliefEntrySummary"), 0u);

  // 9945 inside the module shows page 45 and enters nothing again.
  recorder.calls.clear();
  codes = {9945, 9900, 9900};
  turns = 0;
  ReliefModuleLoop(44);
  EXPECT_EQ(turns, 3);
  // One menu build and one file check over the whole run show that 9945 did not start the module a
  // second time. The summary belongs to the entry, so the return to page 44 does not repeat it.
  EXPECT_EQ(recorder.Count("BuildTabMenu"), 1u);
  EXPECT_EQ(recorder.Count("CheckCurrentReliefFile"), 1u);
  EXPECT_EQ(recorder.Count("ShowMenuPage"), 3u);  // 44 on entry, 45, 44 again
  EXPECT_EQ(recorder.Count("ShowReliefEntrySummary"), 1u);
}

TEST_F(ReliefModuleTest, EntrySetsTheModuleStateAndExitPutsModeZeroWhateverARowLeft) {
  // With layer 0 hidden, the overlay flag set to 1 below has to read 0 inside the module. TearDown
  // does not cover LayerVisible, so the test restores it itself.
  LayerVisible[0] = 0;
  std::vector<int> seen;
  // The state is sampled from inside a command, since leaving the module changes it again. The
  // list position of 7 set beforehand must have become 0 by then, and the recompute hook must be
  // in place.
  recorder.effects["ReliefInfoCommand"] = [&] {
    seen = {ModuleMode, ReliefModuleActive, CursorMode, DefaultCursorMode,
            ReliefOverlayFlags[0], ReliefObjectListPosition, ReliefRecomputeHook ? 1 : 0};
    ModuleMode = -1;  // a command that failed half-way
  };
  ReliefObjectListPosition = 7;
  ReliefOverlayFlags[0] = 1;
  codes = {1750, 9900};
  ReliefModuleLoop(44);
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 132, 132, 0, 0, 1}));
  EXPECT_EQ(ModuleMode, 0);
  LayerVisible[0] = 1;
}

// A command that leaves 7 in TabContext has it kept on exit, while 120 is replaced by 45, the
// value held on entry.
TEST_F(ReliefModuleTest, TabContextIsPutBackOnlyWhenItHoldsAMenuPage) {
  for (const auto& [left, expected] : std::vector<std::pair<int16_t, int16_t>>{{7, 7}, {120, 45}}) {
    TabContext = 45;
    // The value is copied into the lambda under its own name, because C++17 does not allow a
    // structured binding to be captured directly.
    recorder.effects["ReliefInfoCommand"] = [left = left] { TabContext = left; };
    codes = {1750, 9900};
    ReliefModuleLoop(44);
    EXPECT_EQ(TabContext, expected) << left;
  }
}

// The first contour ends 0.0005 from its start in X and Y, which still counts as closed. The other
// two end away from their starts and are open. Every record is a point, moves included: 4 + 2 + 3
// = 9.
TEST_F(ReliefModuleTest, SummaryCountsPointsAndClosedAndOpenContours) {
  WriteReliefNamed(80, 120, "Leaf");
  testing::Records records = {Move(0, 0),  Draw(10, 0), Draw(0, 10), Draw(0.0005f, -0.0005f),
                              Move(20, 0), Draw(30, 0), Move(40, 0), Draw(40, 5),
                              Draw(45, 5)};
  testing::PutRecords(Intermediate(), records);
  ShowReliefEntrySummary();
  // The size is given as columns by rows, so 80 rows and 120 columns read "120 x 80".
  EXPECT_EQ(summary, (std::vector<std::string>{"Relief", "120 x 80", "Z warning", "off",
                                               "Leaf", "", "Contours", "", "Points", "9",
                                               "Closed:", "1", "Open:", "2"}));

  // A move-to between the second and third contour pairs with the last draw
  // read before it, (30, 0): one more open contour.
  records.insert(records.begin() + 6, Move(50, 50));
  testing::PutRecords(Intermediate(), records);
  ZWarning = 1;
  ShowReliefEntrySummary();
  EXPECT_EQ(summary[3], "on");
  EXPECT_EQ(summary[9], "10");
  EXPECT_EQ(summary[11], "1");
  EXPECT_EQ(summary[13], "3");
}

// One zero dimension is enough for the size to read "none", here 80 rows without columns. An empty
// record file gives "none" beside the contours' heading, a value that stays blank when there are
// records.
TEST_F(ReliefModuleTest, SummaryOfNothing) {
  WriteReliefNamed(80, 0, "Empty");
  CreateEmptyFile(Intermediate());
  ShowReliefEntrySummary();
  EXPECT_EQ(summary, (std::vector<std::string>{"Relief", "none", "Z warning", "off",
                                               "Empty", "", "Contours", "none", "Points", "0",
                                               "Closed:", "0", "Open:", "0"}));
}

// With the shipped texts every label says what its value is.
TEST_F(ReliefModuleTest, SummaryLabelsOfTheShippedTexts) {
  CloseTextFile();
  std::filesystem::copy_file(std::filesystem::path(ZARN_SHIPPED) / kTextFileName,
                             std::filesystem::path(ProgramFolder) / kTextFileName,
                             std::filesystem::copy_options::overwrite_existing);
  OpenTextFile();
  WriteReliefNamed(0, 0, "Empty");
  CreateEmptyFile(Intermediate());
  ShowReliefEntrySummary();
  EXPECT_EQ(summary, (std::vector<std::string>{"Relief information", "none", "Z warning", "off",
                                               "Empty", "", "Contours:", "none", "Points", "0",
                                               "Closed contours:", "0", "Open contours:", "0"}));
  ZWarning = 1;
  ShowReliefEntrySummary();
  EXPECT_EQ(summary[3], "on");
}

// A long relief name is cut in the type the panel draws it in: nothing of it
// lies right of 272 pixels from where it starts.
TEST_F(ReliefModuleTest, LongNameStaysInsideTheSummaryPanel) {
  WriteReliefNamed(80, 120, "Garden wall with roses, leaves, vines and the letters WWMMWW");
  CreateEmptyFile(Intermediate());
  // The real panel routine replaces the fixture's stub, which only keeps the strings and would
  // draw nothing to measure.
  ReliefModuleRoutines().ShowInfoPairs = ShowInfoPairs;
  platform::Surface& screen = platform::Framebuffer();
  // A white screen first, so that nothing drawn earlier is taken for the name's ink.
  screen.Fill(0xFFFFFF);
  ShowReliefEntrySummary();
  // The name is the third row; its text starts 8 pixels in.
  const int32_t left = ScreenLeft + 8;
  // Rows lie on a grid of 16 pixels: ScreenTop is rounded down to a multiple of 16, then come 48
  // pixels to the first row and two rows more. A ScreenTop of 100 would give 96 + 48 + 32 = 176.
  const int32_t top = (ScreenTop / 16) * 16 + 48 + 2 * 16;
  int32_t rightmost = -1;
  // The scan goes on to 320 pixels, beyond the 272 allowed, so that text running over the limit is
  // seen.
  for (int32_t y = top; y < top + 14; ++y)
    for (int32_t x = left; x < ScreenLeft + 320; ++x)
      if (testing::AnyDark(screen, x, y, x, y)) rightmost = std::max(rightmost, x);
  // The name must also reach well across the panel. Without this check, a name not drawn at all
  // would leave rightmost at -1 and pass the limit below.
  ASSERT_GT(rightmost, left + 200);
  EXPECT_LE(rightmost, left + 272);
}

// The blocks hold 5000, 5000 and 400 records. Both borders fall on a multiple of four, so each
// later block opens with a move, and the contour before it can only be judged by points kept from
// the previous block. Losing them would change the counts.
TEST_F(ReliefModuleTest, SummaryReadsPastTheFirstBlockOfRecords) {
  WriteReliefNamed(2, 2, "R");
  // 2600 closed triangles: 10400 records over three blocks of 5000.
  testing::Records records;
  for (int i = 0; i < 2600; ++i) {
    const float x = float(i);
    records.insert(records.end(), {Move(x, 0), Draw(x + 1, 0), Draw(x, 1), Draw(x, 0)});
  }
  testing::PutRecords(Intermediate(), records);
  ShowReliefEntrySummary();
  EXPECT_EQ(summary[9], "10400");
  EXPECT_EQ(summary[11], "2600");
  EXPECT_EQ(summary[13], "0");
}

// The first command leaves an error and a relief state behind. The loop has to show one box and
// clear both before the next command, which records what it finds at its start. The entry page is
// 45 here, so 9900 leaves from there.
TEST_F(ReliefModuleTest, AFailureIsReportedOnceAndTheNextCommandStartsClean) {
  std::vector<int> atStart;
  recorder.effects["ReliefInfoCommand"] = [] {
    PendingErrorCode = 1011;
    ReliefState = 1105;
  };
  recorder.effects["OpenReliefCommand"] = [&] {
    atStart = {PendingErrorCode, GetReliefState()};
  };
  codes = {1750, 1751, 9900};
  const uint32_t boxes = testing::CountMessageBoxes([&] { ReliefModuleLoop(45); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(atStart, (std::vector<int>{0, 0}));
}

// The same four codes run twice, first with the path mark at 0 and then at 1. Without the mark
// each gives one message and its routine is not reached; with it each routine runs once and no
// message appears.
TEST_F(ReliefModuleTest, PathCommandsRefuseWithoutAMilledPath) {
  struct Case {
    uint16_t code;
    const char* routine;
  };
  const std::vector<Case> cases = {{1201, "Show3DViewPathLayers"},
                                   {1202, "Show3DView"},
                                   {3123, "CopyPathsToLayer"},
                                   {9926, "ExportReliefPaths"}};
  SetPathMark(0);
  for (const Case& c : cases) {
    EXPECT_EQ(testing::CountMessageBoxes([&] { Run(c.code); }), 1u) << c.code;
    EXPECT_EQ(LastMessageBox().text, "No relief toolpath!");
    EXPECT_EQ(recorder.Count(c.routine), 0u) << c.code;
  }
  SetPathMark(1);
  for (const Case& c : cases) {
    EXPECT_EQ(testing::CountMessageBoxes([&] { Run(c.code); }), 0u) << c.code;
    EXPECT_EQ(recorder.Count(c.routine), 1u) << c.code;
  }
  // The log was not cleared between the two passes, so four entries in all confirm that the
  // refused commands called nothing else either.
  EXPECT_EQ(recorder.Joined(),
            "Show3DViewPathLayers(); Show3DView(3); CopyPathsToLayer(2); ExportReliefPaths()");
}

// Code 1715 recomputes the objects only if the drawing layer has records and the new relief left
// no error. Outlines with error 0 give one call; an empty layer, or outlines with error 1, give
// none.
TEST_F(ReliefModuleTest, NewReliefRecomputesObjectsOnlyWithOutlinesAndNoError) {
  struct Case {
    bool outlines;
    int16_t left;
    size_t recomputes;
  };
  // VekArZw.TMP holds free contours in every case: it does not decide.
  testing::PutRecords(Intermediate(), {Move(0, 0), Draw(5, 5)});
  for (const Case& c : {Case{true, 0, 1}, Case{false, 0, 0}, Case{true, 1, 0}}) {
    if (c.outlines)
      testing::PutRecords(ReliefDrawingLayerFile, {Move(1, 1), Draw(2, 2), Draw(1, 1)});
    else
      CreateEmptyFile(ReliefDrawingLayerFile);
    recorder.calls.clear();
    recorder.effects["NewReliefCommand"] = [left = c.left] { PendingErrorCode = left; };
    Run(1715);
    EXPECT_EQ(recorder.Count("RecomputeReliefObjects"), c.recomputes) << c.outlines << c.left;
    if (c.recomputes) {
      // The recompute is the last call, so the window title has been renewed before it.
      EXPECT_EQ(recorder.calls.back(), "RecomputeReliefObjects(1)");
    }
    EXPECT_EQ(recorder.Count("UpdateWindowTitle"), 1u);
    // The error left by this case must not carry over into the next.
    PendingErrorCode = 0;
  }
}

// Each row pairs a code with the full log it must produce, so an extra call, a different order or
// a wrong argument fails. Codes 1721 and 1777 share a routine and differ only in its second
// argument. An empty string means the code calls no recorded routine.
TEST_F(ReliefModuleTest, RowsCallTheirOwnersRoutinesWithTheirArguments) {
  const std::string layer = "Layer0.TMP";
  const std::vector<std::pair<uint16_t, std::string>> rows = {
      {944, "EditTools(0,0)"},
      {945, "EditTools(0,0)"},
      {1103, "RedrawDrawing(" + layer + ",8)"},
      {1105, "SetViewAndRedraw(" + layer + ",WorkArea,7)"},
      {1114, "ZoomMenu(" + layer + ",7,255)"},
      {1701, "StepReliefForward(); RedrawDrawing(" + layer + ",7)"},
      {1717, "LineBlendCommand(1)"},
      {1721, "ReliefPlaneCommand(1,1)"},
      {1777, "ReliefPlaneCommand(1,0)"},
      {1723, "EdgePlateauCommand(1)"},
      {1724, "ReliefPathTool(1)"},
      {1727, "DomeCommand()"},
      {1731, "RecomputeReliefObjects(1)"},
      {1732, "DeleteReliefObjects()"},
      {1736, "ReliefTextureMenu()"},
      {1740, "ReliefScaleMenu(0)"},
      {1747, "ShowReliefFacetView(); RedrawDrawing(" + layer + ",7)"},
      {1756, "ReliefToolCorrectionCommand()"},
      {1758, "ThreeDViewParameterDialog()"},
      {1762, "ReliefLimitsMenu(0)"},
      {1771, "SaveBackgroundRelief()"},
      {1776, "MeasureDistance()"},
      {1782, "ReliefSettingsDialog()"},
      {1789, "ReliefFloorCommand()"},
      {1803, "ReliefContourOffsetCommand(1)"},
      {1813, "ScaleMirrorTiltMenu(1)"},
      {1818, "ZoneWeaveTextureCommand(1)"},
      {3192, "NewProject()"},
      {3195, "SaveProjectArchive()"},
      {3306, "PictureToReliefDialog(0)"},
      {7902, "ReliefHelpCommand()"},
      {7926, "ChooseActiveLayer(false)"},
      {7927, "LayerListClick(); QueueSelectLayer(); ClearDirectionDisplay()"},
      {9923, "ShowMenuPage(23)"},
      {9945, "ShowMenuPage(45)"},
      {1000, ""},
      {1744, ""},
      {9951, ""}};
  for (const auto& [code, expected] : rows) {
    recorder.calls.clear();
    Run(code);
    EXPECT_EQ(recorder.Joined(), expected) << code;
  }
}

// The recorder returns the stored answer as the menu's result, so the redraw depends on that
// alone.
TEST_F(ReliefModuleTest, ViewSettingsRedrawOnlyWhenTheMenuSaysSo) {
  for (bool changed : {false, true}) {
    recorder.calls.clear();
    recorder.answers["ReliefViewSettingsMenu"] = changed;
    Run(1115);
    EXPECT_EQ(recorder.Count("RedrawDrawing"), changed ? 1u : 0u);
  }
}

// The flag is 0 before the path file gets records and still 1 when the file is emptied, so each
// run has to change it. The milling routines are only recorded, which leaves the file as the
// source of the new value.
TEST_F(ReliefModuleTest, MillingRowsRefreshThePathLayerFlag) {
  const std::string pathLayer = PathLayerFileName(0);
  for (uint16_t code : {1757, 1760, 1761, 1787, 1788}) {
    testing::PutRecords(pathLayer, {Move(0, 0), Draw(1, 0)});
    PathLayersPresent = 0;
    Run(code);
    EXPECT_EQ(PathLayersPresent, 1) << code;
    CreateEmptyFile(pathLayer);
    Run(code);
    EXPECT_EQ(PathLayersPresent, 0) << code;
  }
}

// The table goes back to its defaults before three routines are recorded, so the log holds nothing
// but the help menu and the two calls that may follow it. Those come only when the menu answers
// true.
TEST_F(ReliefModuleTest, HelpCommandSwitchesMenusOnlyAfterALanguageChange) {
  ResetReliefModuleRoutines();
  TReliefModuleRoutines& r = ReliefModuleRoutines();
  recorder.Install(r.LoadCommandBar, "LoadCommandBar");
  recorder.Install(r.ShowMenuPage, "ShowMenuPage");
  recorder.Install(r.HelpMenu, "HelpMenu");
  ReliefHelpCommand();
  EXPECT_EQ(recorder.Joined(), "HelpMenu()");
  recorder.calls.clear();
  recorder.answers["HelpMenu"] = true;
  ReliefHelpCommand();
  EXPECT_EQ(recorder.Joined(), "HelpMenu(); LoadCommandBar(0); ShowMenuPage(2)");
}

// Turn and tilt stop at their limits instead of wrapping: 400 becomes 360 and -95 becomes -89.99.
// The display mode is rounded and held, so 2.6 gives 3 and -1 gives 0. A Z level that is not a
// number leaves the earlier -2.5 in place.
TEST(ThreeDViewParameters, TypedValuesAreHeldToWhatTheViewShows) {
  TViewSettings s;
  s.ZLevel = -2.5f;
  ApplyThreeDViewParameters(400.0f, -95.0f, 2.6f, NAN, s);
  EXPECT_FLOAT_EQ(s.Turn, 360.0f);
  EXPECT_FLOAT_EQ(s.Tilt, -89.99f);
  EXPECT_EQ(s.DisplayMode, 3);
  EXPECT_FLOAT_EQ(s.ZLevel, -2.5f);
  ApplyThreeDViewParameters(30.0f, 45.0f, -1.0f, 4.0f, s);
  EXPECT_FLOAT_EQ(s.Turn, 30.0f);
  EXPECT_FLOAT_EQ(s.Tilt, 45.0f);
  EXPECT_EQ(s.DisplayMode, 0);
  EXPECT_FLOAT_EQ(s.ZLevel, 4.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
