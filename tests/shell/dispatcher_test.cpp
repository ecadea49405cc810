// The main command dispatcher: which routine each command code reaches, with
// what, and the rows that decide by the state of the layer, the selection or
// the settings.
#include "shell/dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "drawing/selection.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "shell/dispatch_recorder.h"
#include "shell/input_loop.h"
#include "shell/menu_fixture.h"
#include "shell/menu_file.h"
#include "shell/module_view.h"
#include "foundation/texts.h"
#include "shell/command_note.h"
#include "shell/side_menu.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::DispatchRecorder;

// Not 0, the value TearDown leaves in CurrentLayer, so a row that passed on a cleared layer number
// would name another file than the expected one.
constexpr int16_t kLayer = 3;
// Must follow kLayer: the rows that work on the current layer are expected to pass exactly this
// name, so changing one constant means changing the other.
const std::string kLayerFile = "Layer3.TMP";

// The calls of the rows that run more than one routine.
const std::string kRasterModule =
    "EnterModuleView(); FreeFontData(); FreePointMarkers(); "
    "ShowMenuPageWithPicture(23,M5-RasterPhoto.gif); RasterModuleLoop(); LeaveModuleView(1)";
// The three relief codes differ only in the page handed to ReliefModuleLoop, so ReliefModule(45)
// yields the same text as ReliefModule(44) except for "ReliefModuleLoop(45)". The selection is
// parked before anything is freed and taken back right after the loop. EnterModuleView is absent
// although LeaveModuleView(1) closes the row, because this row does the entry steps itself.
std::string ReliefModule(int page) {
  return "SetZWarning(0); SelectionToIntermediate(); LoadCommandBar(44); FreeFontData(); "
         "FreePointMarkers(); ReliefModuleLoop(" +
         std::to_string(page) +
         "); IntermediateToSelection(); SetMenuFlags(7); LoadCommandBar(0); "
         "LeaveModuleView(1); RequestRedraw(2)";
}

// Every code of every row with the calls it makes, in a state where every
// condition takes its ordinary way: layer 3 current and visible, no
// selection, no redraw request, no button held, no auto-export target, and
// every question of a routine answered no.
std::vector<std::pair<uint16_t, std::string>> ExpectedRows() {
  // Each string is compared whole with what Dispatch returns, so the order of the calls, their
  // arguments and the "; " between them all count. The order of the rows does not matter, but a
  // code may stand here only once, including the codes added by the loops below.
  std::vector<std::pair<uint16_t, std::string>> rows = {
      {1, "RedrawView()"},
      {20, "WorkAreaCommand()"},
      {26, "SchiebeXYCommand()"},
      {36, "SerialSignJob()"},
      {37, "SignTextJob(2)"},
      {38, "ExitCheck(0,1)"},
      {39, "ExitCheck(1,1)"},
      {40, "ShowPathDirections(" + kLayerFile + ",false)"},
      {41, "SelectThenEditTextLine(0)"},
      {43, "SelectAll()"},
      {44, "DeselectPicked()"},
      {45, "SelectionContextMenu()"},
      {69, "DeleteContourAtPoint(" + kLayerFile + ")"},
      {81, "CopyFromLayer()"},
      {83, "DepthLayerCommand(false)"},
      {84, "BooleanMerge()"},
      {400, "ScalePercentCommand()"},
      {401, "ScaleAxesCommand()"},
      {410, "DeselectAllCommand()"},
      {411, "SelectCommand(" + kLayerFile + ",1)"},
      {412, "SelectInLayerCommand()"},
      {413, "PathInfoCommand()"},
      {414, "CutSelection()"},
      {415, "CopySelection()"},
      {416, "PasteClipboard()"},
      {600, "MeasurePoints(12)"},
      {606, "MeasurePoints(13)"},
      {601, "MeasureTape()"},
      {607, "SetContourStart()"},
      {612, "AlignVertices()"},
      {619, "DeleteSegment()"},
      {613, "DeleteVertices(0)"},
      {618, "MoveVertices()"},
      {627, "SetVertexDepth()"},
      {610, "CloseContour()"},
      {617, "InsertVertex()"},
      {621, "SplitAtPoint()"},
      {660, "JoinAtIntersection()"},
      {622, "ContoursToDrillPoints()"},
      {641, "RestoreCorner()"},
      {611, "EditContourSection(13)"},
      {614, "EditContourSection(1)"},
      {615, "EditContourSection(2)"},
      {616, "EditContourSection(3)"},
      {620, "EditContourSection(8)"},
      {633, "ReplaceByShape(10)"},
      {634, "ReplaceByShape(11)"},
      {635, "ReplaceByShape(12)"},
      {624, "WideLineSettings()"},
      {625, "WideLineStrokes()"},
      {626, "ShortenToLine()"},
      {629, "JoinAtEndPoints()"},
      {631, "SplitClosedContour()"},
      {637, "JoinTwoLines()"},
      {638, "ContinueContour()"},
      {639, "SplitContoursAtPoints()"},
      {640, "DeleteContourAtPoint(" + kLayerFile + ")"},
      {698, "SegmentToolsMenu()"},
      {628, "LineTypeMenu()"},
      {630, "RoundPickedCorners()"},
      {632, "UndoRedo(0); RedrawDrawing(,2)"},
      {636, "UndoRedo(1); RedrawDrawing(,2)"},
      {642, "SmoothPathsCommand()"},
      {643, "TransformCommand()"},
      {645, "ToolpathOrderMenu()"},
      {649, "EditSectionSpline()"},
      {699, "PolylineCommand()"},
      {801, "DrillPatternMenu()"},
      {803, "RhinestoneLayout()"},
      {804, "RhinestoneFromPicture()"},
      {853, "LeadMovesCommand()"},
      {854, "HoldingTabsCommand(0)"},
      {860, "HoldingTabsCommand(1)"},
      {855, "AreaClearingCommand()"},
      {856, "MachiningPropertyMenu()"},
      {857, "ContourMachiningCommand(0)"},
      {861, "ContourMachiningCommand(1)"},
      {858, "JobListCommand()"},
      {862, "WhirlMillingMenu()"},
      {944, "EditTools(3,0)"},
      {945, "LayerToolCommand()"},
      {1003, "ReturnSelectionTo(" + kLayerFile + "); MilledTrackMenu(" + kLayerFile + ")"},
      {1090, "ShowSystemSummary()"},
      {1091, "ShowAboutWindow()"},
      {1092, "CadParameterMenu()"},
      {1094, "GraphicsOptionsPage(0); QueueSelectLayer()"},
      {1102, "RequestRedraw(2)"},
      {1105, "ShowNormalView(WorkArea,2)"},
      {1106, "ZoomOutCommand(2)"},
      {1107, "ZoomInCommand(2)"},
      {1109, "RunLayerPanelPlain(12,LayerVisible)"},
      {7925, "RunLayerPanelPlain(2,LayerVisible)"},
      {1110, "OverviewCommand()"},
      {1111, "ZoomAllCommand(2)"},
      {1112, "DragPanCommand(1)"},
      {1113, "BackgroundCommand(); RequestRedraw(2)"},
      {1114, "ZoomMenu(,2,13)"},
      {1201, "ShowDrawing3DView()"},
      {1203, "VolumeViewLayerCommand()"},
      {1202, "Show3DView(7)"},
      {1306, "ComputeLayerToolpaths()"},
      {1311, "EditFileNote()"},
      {1318, "SignProductionMenu()"},
      {1383, "TextIntoSelectionBox()"},
      {1695, "HelpLineMenu(3)"},
      {1696, "HelpLineMenu(1)"},
      {1697, "HelpLineMenu(2)"},
      {1698, "HelpLineMenu(0)"},
      {1754, kRasterModule},
      {1792, "QuickSandrivolett()"},
      {3011, "OpenWithDialog()"},
      {3012, "OpenCommand()"},
      {3095, "SaveToolFile()"},
      {3096, "LoadToolFile()"},
      {3098, "EditProgramList(0)"},
      {3099, "EditFileTools(" + kLayerFile + ")"},
      {3113, "SaveDrawing(0)"},
      {3114, "SaveDrawing(1)"},
      {3186, "SetOutputTarget(1); OutputMachiningCopies()"},
      {3188, "OutputMachiningDirect()"},
      {3189, "OutputMachiningDirect()"},
      {3190, "ExternalProgramMenu()"},
      {3191, "AutoExportMenu()"},
      {3192, "NewProject()"},
      {3194, "OpenProject()"},
      {3195, "SaveProjectArchive()"},
      {3196, "OutputMachiningDirect()"},
      {3197, "OutputMachiningTiles()"},
      {3198, "SetOutputTarget(1); OutputMachiningJob(7)"},
      {3199, "SetOutputTarget(1); OutputMachiningJob(8)"},
      {3232, "OutputMachiningJob(136)"},
      {6005, "ReliefWizardStepMenu(true,6005); ShowNormalView(WorkArea,2)"},
      {6006, "ShowSamplesBrowser()"},
      {7901, "HelpMenuCommand()"},
      {7926, "ChooseActiveLayer(true); FillClosedContours(); QueueSelectLayer(); "
             "ClearDirectionDisplay()"},
      {7927, "LayerListClick(); FillClosedContours(); QueueSelectLayer(); ClearDirectionDisplay()"},
      {7937, "DeleteLayers()"},
      {7938, "ClearAllTextLines()"},
      {7940, "OpenManual()"},
      {8795, "ResetProjectionDefaults(); SetZWarning(0); EnterModuleView(); ProjectOntoRelief(); "
             "LeaveModuleView(1)"},
      {8800, "OptimizeCommand()"},
      {8801, "ContourCheckMenu()"},
      {8803, "CheckPaths()"},
      {8804, "JoinContours()"},
      {8802, "AreaReport()"},
      {8917, "WriteLayerContentReport()"},
      {9911, "SelectionToIntermediate(); RunFontEditor(); IntermediateToSelection(); "
             "DrawElementFile(VekAR1.TMP,13,12,0)"},
      {9915, "SelectionToIntermediate(); LoadCommandBar(15); FreeFontData(); FreePointMarkers(); "
             "SetMenuFlags(4); ShowMenuPage(15); ReliefWizard(); IntermediateToSelection(); "
             "SetMenuFlags(7); LoadCommandBar(0); LeaveModuleView(1); RequestRedraw(2); "
             "ReportPendingError()"},
      {9917, "EnterModuleView(); FreeFontData(); FreePointMarkers(); ScannerMode(17); "
             "LeaveModuleView(0)"},
      {9923, kRasterModule},
      {9925, "ImportMenu(1)"},
      {9929, "EnterModuleView(); FreePointMarkers(); StampModuleLoop(29); LeaveModuleView(1)"},
      {9944, ReliefModule(44)},
      {9945, ReliefModule(45)},
      {9948, ReliefModule(48)},
      {9999, "ConfirmExit()"},
  };
  // 69 lies inside this range but has a row of its own above, which chooses between the selection
  // and a contour. Adding it here would list it twice and fail the uniqueness check. That leaves
  // 30 codes.
  for (uint16_t code = 50; code <= 80; ++code)
    if (code != 69) rows.push_back({code, "EditCommandDispatch()"});
  for (uint16_t code = 700; code <= 799; ++code) rows.push_back({code, "EditCommandDispatch()"});
  // The routine gets the command code itself as its second argument, so 90 is expected as
  // "RunConstruction(Layer3.TMP,90)". One row thus covers 310 codes, and an off-by-one at either
  // end shows as a wrong call or a missing one.
  for (uint16_t code = 90; code <= 399; ++code)
    rows.push_back({code, "RunConstruction(" + kLayerFile + "," + std::to_string(code) + ")"});
  for (uint16_t code : {1319, 1381, 1382, 1384, 9912, 9920})
    rows.push_back({code, "SignModuleCommand()"});
  // Here, as in the two loops that follow, the code is passed on as the argument, so the routine
  // can tell which of the codes called it.
  for (uint16_t code : {1791, 1794, 1795, 1796, 1797})
    rows.push_back({code, "QuickRasterMilling(" + std::to_string(code) + ")"});
  for (uint16_t code : {3184, 3185})
    rows.push_back({code, "OutputMachiningDialect(" + std::to_string(code) + ")"});
  for (uint16_t code = 7903; code <= 7906; ++code)
    rows.push_back({code, "ShowHelp(" + std::to_string(code) + ")"});
  return rows;
}

// GoogleTest builds a new fixture for each test, so the recorder's answers start from their
// defaults every time. As a member, the recorder is installed before SetUp runs and puts the real
// routines back only after TearDown, when the fixture is destroyed.
class DispatcherTest : public testing::TempProgramFolder {
 protected:
  // The dispatcher decides by global state, so each test starts from the ordinary state that
  // ExpectedRows assumes. Other globals, such as ShowRulers, CursorModeForView and SideMenuPage,
  // are not set here; a test that depends on one sets it itself.
  void SetUp() override {
    TempProgramFolder::SetUp();
    std::memset(SettingsBlock.bytes, 0, sizeof SettingsBlock.bytes);
    HighestLayer = 15;
    CurrentLayer = kLayer;
    // Row 40 stays silent for a hidden layer, and one test hides layers 3 and 4, so the flags are
    // all set again before each test.
    for (uint8_t& v : LayerVisible) v = 1;
    SelectionActive = 0;
    RedrawRequest = 0;
    MouseButtonState = 0;
    CommandCode = 0;
  }
  // These globals outlive the fixture. Without the reset, whatever runs next in the same process
  // would begin with layer 3 current and perhaps an active selection.
  void TearDown() override {
    SelectionActive = 0;
    CurrentLayer = 0;
    CommandCode = 0;
    TempProgramFolder::TearDown();
  }

  // Dispatches the code and returns the calls it made.
  std::string Dispatch(uint16_t code) {
    // Forgets the calls of the previous dispatch, so that the returned text belongs to this code
    // alone even when a test dispatches hundreds of codes in a loop.
    recorder.calls.clear();
    // CommandCode is a signed 16-bit value, so codes above 32767 are stored as negative numbers:
    // 40000 becomes -25536. The dispatcher must read it back unsigned.
    CommandCode = int16_t(code);
    // cursorMode is changed by some rows and keeps its value for the next dispatch, so a test that
    // checks it sets it before each call.
    DispatchCommand(cursorMode);
    return recorder.Joined();
  }

  // A language file with the one text the least forms show, opened.
  void WriteNotAvailableText() {
    // Records are found by their number, so blank ones must fill the places before the wanted
    // text. The loop includes kTextNotAvailable itself and writes that many records plus one, each
    // kTextWidth characters and a line end. The file stays open, so the caller has to close it
    // with CloseTextFile.
    std::string texts;
    for (int n = 0; n <= int(kTextNotAvailable); ++n) {
      std::string record = n == kTextNotAvailable ? "Not available" : "";
      record.resize(kTextWidth, ' ');
      texts += record + "\r\n";
    }
    WriteFile(kTextFileName, texts);
    OpenTextFile();
  }

  // Writes a file of n whole records filled with one byte value. The tests that use it depend on
  // the number of records, not on their content; with n = 0 the file exists but is empty.
  void WriteRecords(const std::string& name, int n) {
    WriteFile(name, std::string(size_t(n) * sizeof(TElementRec), '\x0A'));
  }

  DispatchRecorder recorder;
  uint8_t cursorMode = 0;
};

// Covers the whole 16-bit range in two passes: first the 613 codes that have a row, then the
// remaining 64923, each of which must either stay silent or report that its command is not
// available.
TEST_F(DispatcherTest, EveryCodeOfEveryRowReachesItsRoutine) {
  const auto rows = ExpectedRows();
  std::set<uint16_t> codes;
  for (const auto& [code, calls] : rows) {
    // insert returns false in its second member when the code is already in the set, which catches
    // a code typed twice or one that a range loop also covers.
    EXPECT_TRUE(codes.insert(code).second) << "code listed twice: " << code;
    EXPECT_EQ(Dispatch(code), calls) << "code " << code;
  }
  // 156 codes are written out singly and 457 come from the loops (30 + 100 + 310 + 6 + 5 + 2 + 4).
  // Adding or removing a row in ExpectedRows has to change this number too.
  EXPECT_EQ(codes.size(), 613u);

  // A code without a row does nothing, unless a menu cell offers it: then it
  // says that its command is not available. The codes with which modules
  // leave (9900 and 9998) stay silent although cells carry them.
  WriteFile("ZARN.TXT", testing::MenuFileBytes({{3, {{"Select all", 43, 'A'},
                                                     {"Open picture", 1751, 'O'},
                                                     {"End wizard", 9998, 'X'},
                                                     {"Back", 9900, 'B'}}}}));
  testing::OpenMenuFileAt(Path("ZARN.TXT"));
  std::vector<uint16_t> noted;
  // The counter is wider than the code on purpose: a uint16_t would wrap from 65535 to 0 and the
  // loop would not end.
  for (uint32_t code = 0; code <= 0xFFFF; ++code) {
    if (codes.count(uint16_t(code))) continue;
    const std::string calls = Dispatch(uint16_t(code));
    if (calls == "CommandNotAvailable()") {
      noted.push_back(uint16_t(code));
    } else {
      // Stops at the first unexpected call instead of reporting up to tens of thousands of codes
      // one by one.
      ASSERT_EQ(calls, "") << "code " << code;
    }
  }
  testing::CloseMenuFileIfOpen();
  // Of the four cells, 43 has a row and is skipped above, while 9998 and 9900 are silent, which
  // leaves 1751 as the only code that may report.
  EXPECT_EQ(noted, std::vector<uint16_t>{1751});
}

TEST_F(DispatcherTest, AModuleIsNotEnteredWhenTheSelectionCannotBePutAside) {
  // The bracket answered false: text 8 has been shown and the selection is
  // as it was; the module does not run and nothing is left to take back.
  recorder.answers["EnterModuleView"] = false;
  // Both answers are needed because the rows park the selection in two ways: some through
  // EnterModuleView, others by calling SelectionToIntermediate directly. The recorder answers true
  // to both by default.
  recorder.answers["SelectionToIntermediate"] = false;
  // Each expected text ends with the call that was refused. Steps placed before it, such as
  // SetZWarning(0), still run; nothing after it may, neither IntermediateToSelection nor
  // LeaveModuleView, since there is nothing to undo.
  const std::vector<std::pair<uint16_t, std::string>> rows = {
      {9911, "SelectionToIntermediate()"},
      {9915, "SelectionToIntermediate()"},
      {9944, "SetZWarning(0); SelectionToIntermediate()"},
      {9929, "EnterModuleView()"},
      {9917, "EnterModuleView()"},
      {9923, "EnterModuleView()"},
      {8795, "ResetProjectionDefaults(); SetZWarning(0); EnterModuleView()"},
  };
  for (const auto& [code, calls] : rows) EXPECT_EQ(Dispatch(code), calls) << "code " << code;
}

TEST_F(DispatcherTest, EveryCellOfTheShippedMenusRunsOrSaysItIsNotAvailable) {
  // The menu file the build ships beside the program.
  const std::string shipped =
      (std::filesystem::path(ZARN_BINARY).parent_path() / "share/zarn/ZARN.TXT").string();
  // Binary mode keeps the bytes as they are, because the records are addressed by their offset in
  // the file.
  std::ifstream in(shipped, std::ios::binary);
  ASSERT_TRUE(in) << shipped;
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  testing::OpenMenuFileAt(shipped);
  // The file must consist of whole records. A remainder would make the last copy below run past
  // the end of the data.
  ASSERT_EQ(file.size() % kMenuRecordSize, 0u);
  size_t cells = 0;
  for (size_t at = 0; at < file.size(); at += kMenuRecordSize) {
    TMenuPageRec record;
    std::copy_n(file.begin() + long(at), kMenuRecordChars, record.chars.begin());
    // The page follows from the byte offset alone: records lie one after another and each page
    // takes kMenuPageBytes.
    const int32_t page = int32_t(at / kMenuPageBytes);
    // A cell may carry its code with a minus sign, and only the amount names the command: -43 is
    // dispatched as 43.
    const uint16_t code = uint16_t(std::abs(record.Code()));
    // The command bar's page links switch the side menu in the input loop.
    if (code == 0 || (page == 0 && code >= 9900)) continue;
    // The cells that leave a module are taken by its loop; should the code
    // reach the main dispatcher, it does nothing.
    if (code == 9900 || code == 9998) {
      EXPECT_EQ(Dispatch(code), "") << "page " << page;
      continue;
    }
    ++cells;
    const std::string calls = Dispatch(code);
    // Either a row's routine or CommandNotAvailable has to appear. An empty text would mean a cell
    // the user can pick without any visible answer.
    EXPECT_FALSE(calls.empty()) << "page " << page << " \"" << record.Text() << "\" code " << code;
  }
  // Keeps the loop from passing without checking anything, as it would with a file whose cells are
  // nearly all empty.
  EXPECT_GT(cells, 300u);

  // With the real routines, a cell of the relief tab leaves the note standing;
  // so does the tab itself (9944), whose row redraws the screen after the
  // module.
  testing::EnsureHeadlessWindow();
  // The real CommandNotAvailable takes its wording from the language file, so the file must be
  // open before the recorders are removed and the codes dispatched.
  WriteNotAvailableText();
  ResetDispatchRoutines();
  // The module itself runs on the real input loop; a stand-in that leaves
  // the note shows that the row's own steps afterwards keep it.
  DispatchRoutines().ReliefModuleLoop = [](int16_t) { CommandNotAvailable(); };
  for (uint16_t code : {1751, 1821, 9946, 9944}) {
    // Cleared for each code, so that the bit tested below can only have been set by this dispatch
    // and not by the one before.
    StatusState = 0;
    CommandCode = int16_t(code);
    DispatchCommand(cursorMode);
    // The command has to be used up, whether a routine took it or only the note was shown.
    EXPECT_EQ(CommandCode, 0) << code;
    EXPECT_TRUE(StatusState & 2) << code;
  }
  CloseTextFile();
  testing::CloseMenuFileIfOpen();
  recorder.InstallAll();
}

TEST_F(DispatcherTest, NegativeCommandCodesAreReadUnsigned) {
  // -1 is 65535, which has no row; -2 would not be mistaken for a small code.
  recorder.calls.clear();
  CommandCode = -1;
  DispatchCommand(cursorMode);
  EXPECT_TRUE(recorder.calls.empty());
}

// Only the current layer's flag counts, and it governs the selection too: with layer 3 hidden,
// nothing is shown even though a selection is active. When it is visible, the layer's file comes
// first and the selection's file VekAR1.TMP second.
TEST_F(DispatcherTest, PathDirectionsFollowLayerVisibilityAndSelection) {
  LayerVisible[kLayer] = 0;
  SelectionActive = 1;
  EXPECT_EQ(Dispatch(40), "");
  LayerVisible[kLayer] = 1;
  EXPECT_EQ(Dispatch(40), "ShowPathDirections(Layer3.TMP,false); "
                          "ShowPathDirections(VekAR1.TMP,false)");
  // Another layer hidden does not matter.
  LayerVisible[kLayer + 1] = 0;
  SelectionActive = 0;
  EXPECT_EQ(Dispatch(40), "ShowPathDirections(Layer3.TMP,false)");
}

// Two conditions must both hold for the key to act on the selection: SelectionActive is set and
// the selection file has at least one record. If either fails, the contour at the picked point is
// deleted instead.
TEST_F(DispatcherTest, DeleteKeyEditsTheSelectionOnlyWhenItHoldsRecords) {
  struct Case {
    uint8_t active;
    int records;
    const char* expected;
  };
  const Case cases[] = {
      {1, 2, "EditCommandDispatch()"},
      {1, 0, "DeleteContourAtPoint(Layer3.TMP)"},
      {0, 2, "DeleteContourAtPoint(Layer3.TMP)"},
  };
  for (const Case& c : cases) {
    SelectionActive = c.active;
    // Rewritten for every case, so no records of the case before remain; the second case gets an
    // empty file.
    WriteRecords("VekAR1.TMP", c.records);
    EXPECT_EQ(Dispatch(69), c.expected) << int(c.active) << " " << c.records;
  }
  // A selection file shorter than one record holds none.
  SelectionActive = 1;
  WriteFile("VekAR1.TMP", std::string(12, '\x0A'));
  EXPECT_EQ(Dispatch(69), "DeleteContourAtPoint(Layer3.TMP)");
}

TEST_F(DispatcherTest, AnswersOfRoutinesChooseTheFollowingSteps) {
  // The recorder makes the routine return true, and the row goes on with one more call. The table
  // in ExpectedRows holds the same rows with the answer no, so the two tests together cover both
  // branches.
  recorder.answers["SelectionContextMenu"] = true;
  EXPECT_EQ(Dispatch(45), "SelectionContextMenu(); EditTextLineAtPick(3)");

  recorder.answers["GraphicsOptionsPage"] = true;
  // The redraw request goes between the page and QueueSelectLayer, not after them.
  EXPECT_EQ(Dispatch(1094), "GraphicsOptionsPage(0); RequestRedraw(2); QueueSelectLayer()");

  recorder.answers["RunLayerPanelPlain"] = true;
  EXPECT_EQ(Dispatch(1109), "RunLayerPanelPlain(12,LayerVisible); RedrawView()");
  // The visibility-only panel never redraws.
  EXPECT_EQ(Dispatch(7925), "RunLayerPanelPlain(2,LayerVisible)");

  // Row 1091 passes a waiting redraw request on once its window is closed. With RedrawRequest at
  // 0, as in ExpectedRows, the row makes only the first call.
  RedrawRequest = 2;
  EXPECT_EQ(Dispatch(1091), "ShowAboutWindow(); RequestRedraw(2)");

  // A held button changes the argument from 2 to 13; the routine called stays the same.
  MouseButtonState = 1;
  EXPECT_EQ(Dispatch(1111), "ZoomAllCommand(13)");
}

// The auto-export target is a little-endian word in bytes 2098 and 2099 of settings section 14.
// Any value but 0 sends direct output to target 2 as job 7; 0 leaves it to OutputMachiningDirect.
TEST_F(DispatcherTest, DirectOutputReadsTheWholeAutoExportWord) {
  uint8_t external[2100] = {};
  // A row that read only the low byte would see 0 here and choose the direct output.
  external[2099] = 1;  // only the high byte set: 256
  WriteSection(14, external, sizeof external);
  EXPECT_EQ(Dispatch(3188), "SetOutputTarget(2); OutputMachiningJob(7)");
  EXPECT_EQ(Dispatch(3189), "SetOutputTarget(2); OutputMachiningJob(7)");
  external[2099] = 0;
  // Now only the low byte is set and the word is 3, which must lead to the same calls as 256.
  external[2098] = 3;
  WriteSection(14, external, sizeof external);
  EXPECT_EQ(Dispatch(3188), "SetOutputTarget(2); OutputMachiningJob(7)");
  external[2098] = 0;
  WriteSection(14, external, sizeof external);
  EXPECT_EQ(Dispatch(3189), "OutputMachiningDirect()");
}

TEST_F(DispatcherTest, ReliefWizardSetsItsLayoutAndScreenState) {
  uint8_t display[122];
  // Fills the section with 1 to 122, so every byte is non-zero and unlike the others. A byte that
  // is cleared, overwritten or moved by mistake therefore shows up in the comparison.
  for (size_t i = 0; i < sizeof display; ++i) display[i] = uint8_t(i + 1);
  WriteSection(3, display, sizeof display);
  // The wizard has to remember the page it was started from. PreviousSidePage starts at another
  // value, so finding 6 there proves that it was copied.
  SideMenuPage = 6;
  PreviousSidePage = 0;
  LayerListArea.Shown = 1;

  Dispatch(9915);

  uint8_t after[122];
  ReadSection(3, after, sizeof after);
  for (size_t i = 0; i < sizeof after; ++i) {
    // Just two bytes may change: byte 63 goes from 64 to 2 and byte 86 from 87 to 0. The others
    // must survive the rewriting of the section.
    if (i == 63) {
      EXPECT_EQ(after[i], 2);
    } else if (i == 86) {
      EXPECT_EQ(after[i], 0);
    } else {
      EXPECT_EQ(after[i], display[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(PreviousSidePage, 6);
  EXPECT_EQ(LayerListArea.Shown, 0);
}

// SetZWarning is only recorded here and changes nothing, so the 0 in ZWarning has to come from the
// dispatcher's own code. The same holds for the side page, which is kept without any routine doing
// so.
TEST_F(DispatcherTest, ReliefModuleClearsTheZWarningAndKeepsTheSidePage) {
  ZWarning = 1;
  SideMenuPage = 9;
  Dispatch(9945);
  EXPECT_EQ(ZWarning, 0);
  EXPECT_EQ(PreviousSidePage, 9);
}

// Codes 9923 and 1754 make the same calls and differ only in this file: 9923 leaves the three
// records alone, 1754 empties the file but keeps it in place. 9923 has to come first, since after
// 1754 no records would be left to check.
TEST_F(DispatcherTest, RasterModuleFromAMenuStartsWithoutParkedContours) {
  WriteRecords("VekArZw.TMP", 3);
  Dispatch(9923);
  EXPECT_EQ(ReadFile("VekArZw.TMP").size(), 3 * sizeof(TElementRec));
  Dispatch(1754);
  EXPECT_TRUE(Exists("VekArZw.TMP"));
  EXPECT_EQ(ReadFile("VekArZw.TMP").size(), 0u);
}

TEST_F(DispatcherTest, ModuleAndViewRowsTakeTheViewsCursorMode) {
  const uint16_t refreshing[] = {1102, 1105, 1106, 1107, 1114, 1754, 8795,
                                 9915, 9917, 9923, 9929, 9944, 9945, 9948};
  for (uint16_t code : refreshing) {
    // Both values are set again for each code because a dispatch may change them. 7 and 132
    // differ, so the result tells whether the row copied CursorModeForView into the caller's
    // variable.
    cursorMode = 7;
    CursorModeForView = 132;
    Dispatch(code);
    EXPECT_EQ(cursorMode, 132) << "code " << code;
  }
  // Counterexamples: running a module (9911) or zooming (1111) does not by itself bring the view's
  // cursor mode; the caller's value must stay at 7.
  for (uint16_t code : {1, 20, 632, 1111, 9911, 9999}) {
    cursorMode = 7;
    CursorModeForView = 132;
    Dispatch(code);
    EXPECT_EQ(cursorMode, 7) << "code " << code;
  }
}

TEST_F(DispatcherTest, ViewRowsShowTheRulers) {
  for (uint16_t code : {1105, 1106, 1107, 1114}) {
    ShowRulers = 0;
    Dispatch(code);
    EXPECT_EQ(ShowRulers, 1) << "code " << code;
  }
  ShowRulers = 0;
  // A plain redraw takes over the cursor mode like the other view rows, yet it must leave the
  // rulers switched off.
  Dispatch(1102);
  EXPECT_EQ(ShowRulers, 0);
}

TEST_F(DispatcherTest, TheTableStartsWithTheRealRoutines) {
  // The fixture has already filled the table with recorders, so the reset is needed to see the
  // real entries. The macro then adds one test per entry, which includes entries added to the
  // table later.
  ResetDispatchRoutines();
  TDispatchRoutines& r = DispatchRoutines();
  int empty = 0;
#define ZARN_COUNT_EMPTY(name, signature) empty += r.name ? 0 : 1;
  ZARN_DISPATCH_ROUTINES(ZARN_COUNT_EMPTY)
#undef ZARN_COUNT_EMPTY
  EXPECT_EQ(empty, 0);
  recorder.InstallAll();
}

// The relief module and its wizard take the screen over themselves and are
// left through the bracket's second half: the grid steps and the page they
// were entered with come back, not those an earlier module left.
TEST_F(DispatcherTest, LeavingTheReliefModuleBringsBackItsOwnGridAndPage) {
  testing::EnsureHeadlessWindow();
  // The fixture does not restore these globals, and this test runs real routines that change them,
  // so they are saved here and put back at the end.
  const float gridX = GridX, gridY = GridY;
  const int16_t page = SideMenuPage;
  const uint8_t flags = MenuDisplayFlags;
  const int32_t pending = PendingErrorCode;
  ResetDispatchRoutines();
  DispatchRoutines().ReliefModuleLoop = [](int16_t) { GridX = GridY = 9.0f; };
  DispatchRoutines().ReliefWizard = [] { GridX = GridY = 9.0f; };
  // Without its files the row has an error to report, in a box that waits.
  DispatchRoutines().ReportPendingError = [] {};
  for (uint16_t code : {9944, 9915}) {
    SCOPED_TRACE(code);
    // An earlier module, entered with other steps on another page.
    GridX = GridY = 1.0f;
    // Entering and leaving once fills the bracket's saved state with step 1 and page 23. If the
    // row then failed to save its own state, LeaveModuleView would bring back these values instead
    // of 3.25, 6.5 and page 7.
    ShowMenuPage(23);
    ASSERT_TRUE(EnterModuleView());
    LeaveModuleView(1);
    // The two steps differ, so mixing up X and Y would show, and both are exact in binary, which
    // allows comparing them with EXPECT_EQ.
    GridX = 3.25f, GridY = 6.5f;
    ShowMenuPage(7);
    CommandCode = int16_t(code);
    DispatchCommand(cursorMode);
    EXPECT_EQ(GridX, 3.25f);
    EXPECT_EQ(GridY, 6.5f);
    EXPECT_EQ(SideMenuPage, 7);
  }
  GridX = gridX, GridY = gridY;
  ShowMenuPage(page);
  SetMenuFlags(flags);
  PendingErrorCode = pending;
  recorder.InstallAll();
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
