// The import/export dispatcher and its menus, with every routine they call
// replaced by a recorder.
#include <gtest/gtest.h>

#include "exchange/dispatch/exchange_menus.h"
#include "exchange/dispatch/import_export.h"
#include "exchange/exchange_settings.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "support/command_state.h"
#include "support/routine_recorder.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Stands in for the importers, exporters, menus and view commands that the dispatcher calls, so
// each test compares one string of calls with their arguments and order.
class ExchangeRecorder : public testing::RoutineRecorder {
 public:
  ExchangeRecorder() {
    // The selection goes back whole unless a test answers otherwise.
    answers["Deselect"] = true;
    TExchangeRoutines& r = ExchangeRoutines();
// Expanded once for each entry of the routine list; the recorded name is the entry's own, which is
// why the expected strings spell the table's names.
#define ZARN_RECORD_ENTRY(name, signature) Install(r.name, #name);
    ZARN_EXCHANGE_ROUTINES(ZARN_RECORD_ENTRY)
#undef ZARN_RECORD_ENTRY
  }
  // The routine table is shared by the whole test program, so it must not keep entries of a
  // recorder that is gone.
  ~ExchangeRecorder() { ResetExchangeRoutines(); }
};

// The fixture fixes the current layer at 3, which is why the expected calls name Layer3.TMP, and
// keeps the dispatcher's result beside the recorded calls.
class ImportExportTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::ResetCommandState();
    CurrentLayer = 3;
    CurrentLayerFileName(layerFile);
  }
  // Both are globals. The menu runners set by the tests capture local variables by reference, so
  // one left in place would refer to variables that no longer exist.
  void TearDown() override {
    CommandCode = 0;
    ExchangeMenuRunner = [](TMenuRec& menu) { RunMenu(menu); };
    TempProgramFolder::TearDown();
  }
  // Runs the code on the file; the calls it made.
  std::string Run(int16_t code, const std::string& file, bool direct = false) {
    // Only this run's calls may count, since many tests run several codes with the same recorder.
    // The code goes in through the global CommandCode, not as an argument, and the result is kept
    // in handled.
    recorder.calls.clear();
    CommandCode = code;
    handled = DispatchImportExport(file, direct);
    EXPECT_EQ(CommandCode, code) << "the dispatcher leaves the code as it found it";
    return recorder.Joined();
  }
  // The status line call expected for an export. The leading words come from GetText instead of
  // being spelled out, so the expectation follows the texts that are loaded at that moment.
  std::string Label(const std::string& label) {
    return "WriteStatusLine(1," + GetText(193, -8) + label + ",261,12)";
  }

  ExchangeRecorder recorder;
  std::string layerFile;
  bool handled = false;
};

TEST_F(ImportExportTest, ImportsDeselectAndTakeTheirSnapshotBeforeTheImporter) {
  // Each code with its complete call sequence. The number given to SaveUndo differs between
  // importers (1, 4 or 12), so a new importer needs its own row here. The error report ends every
  // sequence, even where nothing was imported.
  const std::vector<std::pair<int16_t, std::string>> cases = {
      {3026, "Deselect(); SaveUndo(12); ImportDxf(); ShowEngineError()"},
      {3002, "Deselect(); SaveUndo(1); ZeiCharacterImport(Layer3.TMP); ShowEngineError()"},
      {3008, "Deselect(); SaveUndo(4); ImportHpglCommand(Layer3.TMP); ShowEngineError()"},
      {3014, "Deselect(); SaveUndo(12); OpenDrawingDialog(1); ShowEngineError()"},
      {3030, "Deselect(); SaveUndo(1); ReadBackRotaryPlot(Layer3.TMP,Layer3.TMP); "
             "ShowEngineError()"},
      // The NC program imports.
      {3009, "Deselect(); SaveUndo(1); ImportNcdGerber(Layer3.TMP); ShowEngineError()"},
      {3019, "Deselect(); SaveUndo(1); ImportMastercamMenu(); ShowEngineError()"},
      {3023, "Deselect(); SaveUndo(1); ImportNcdExcellon(Layer3.TMP); ShowEngineError()"},
      {3027, "Deselect(); SaveUndo(4); ImportDinIsoProgram(Layer3.TMP); ShowEngineError()"},
      {3028, "Deselect(); SaveUndo(1); ImportAptProgram(Layer3.TMP); ShowEngineError()"},
      // Codes of the import range without an importer.
      {3005, "ShowEngineError()"},
      {3025, "ShowEngineError()"},
  };
  for (const auto& [code, calls] : cases) {
    EXPECT_EQ(Run(code, layerFile), calls) << code;
    // The result tells whether the code has an importer. 3005 and 3025 have none, and for them the
    // selection is not touched and no undo step is taken.
    EXPECT_EQ(handled, code != 3005 && code != 3025) << code;
  }
}

TEST_F(ImportExportTest, ASelectionThatCannotGoBackStopsTheImport) {
  // Text 8 has been shown by the give-back; no undo step without the
  // selection is taken and no importer writes into the selection file.
  recorder.answers["Deselect"] = false;
  // These codes cover all three undo arguments of the table above: 1, 4 and 12. The result is
  // still true, because a stopped import counts as a handled code.
  for (int16_t code : {3026, 3002, 3008, 3014, 3027}) {
    EXPECT_EQ(Run(code, layerFile), "Deselect(); ShowEngineError()") << code;
    EXPECT_TRUE(handled) << code;
  }
}

TEST_F(ImportExportTest, ExportsClearTheStatusLineAnnounceThemselvesAndEndWithTheReport) {
  const std::string file = "VekAR1.TMP";
  // The order matters: the old status line goes first, the label appears before the exporter runs,
  // and the error report comes last.
  EXPECT_EQ(Run(3104, file),
            "ClearStatusLine(); " + Label(" DXF") + "; ExportDxf(VekAR1.TMP); ShowEngineError()");
  EXPECT_EQ(Run(3129, file), "ClearStatusLine(); " + Label(std::string(" ") + kLogFormatFirm +
                                                           " LOG") +
                                 "; ExportLogFile(VekAR1.TMP); ShowEngineError()");
  EXPECT_EQ(Run(3125, file), "ClearStatusLine(); " + Label(" Mastercam NCI") +
                                 "; ExportNci(VekAR1.TMP); ShowEngineError()");
  // 3110 and 3111 do the same.
  EXPECT_EQ(Run(3110, file), Run(3111, file));
  // 3123 is handled and does nothing; 3114 is not handled, the line is cleared.
  EXPECT_EQ(Run(3123, file), "ClearStatusLine(); ShowEngineError()");
  EXPECT_TRUE(handled);
  // The calls are the same as for 3123, so only the result tells the two codes apart.
  EXPECT_EQ(Run(3114, file), "ClearStatusLine(); ShowEngineError()");
  EXPECT_FALSE(handled);
  // The device and dialect targets ask only without Direct.
  EXPECT_EQ(Run(3107, file, true), "ClearStatusLine(); ExportDinIsoLast(VekAR1.TMP); ShowEngineError()");
  // For DIN/ISO the direct flag selects another routine, and neither form is announced by a label.
  // The printer target below has one routine and passes the flag on to it.
  EXPECT_EQ(Run(3107, file, false),
            "ClearStatusLine(); ExportDinIsoInteractive(VekAR1.TMP); ShowEngineError()");
  EXPECT_EQ(Run(3109, file, true),
            "ClearStatusLine(); OutputHpglLastMachine(VekAR1.TMP); ShowEngineError()");
  testing::OpenShippedTexts();  // the printer's label is a language text
  EXPECT_EQ(Run(3134, file, true),
            "ClearStatusLine(); " + Label(" via printer") +
                "; PlotViaPrinter(VekAR1.TMP,true); ShowEngineError()");
  CloseTextFile();
  // Outside every group: only the report.
  EXPECT_EQ(Run(5000, file), "ShowEngineError()");
  EXPECT_FALSE(handled);
}

TEST_F(ImportExportTest, ViewCommandsTellTheCurrentLayerFileFromAnyOtherByteForByte) {
  // For the current layer's file the whole view is zoomed and the layer selection queued; another
  // file only gets its own extents, without a queued selection.
  EXPECT_EQ(Run(1111, layerFile), "ZoomAllCommand(2); QueueSelectLayer(); ShowEngineError()");
  EXPECT_EQ(Run(1111, "Other.TMP"), "ZoomToExtents(Other.TMP,1); ShowEngineError()");
  std::string otherCase = layerFile;
  otherCase.back() = 'p';  // ".TMp": another file, although the disk may not care
  EXPECT_EQ(Run(1111, otherCase), "ZoomToExtents(" + std::string("Layer3.TMp") +
                                      ",1); ShowEngineError()");
  EXPECT_EQ(Run(1114, "Other.TMP"), "ZoomMenu(Other.TMP,1,255); ShowEngineError()");
  EXPECT_EQ(Run(7926, layerFile),
            "ChooseActiveLayer(false); QueueSelectLayer(); ClearDirectionDisplay(); "
            "ShowEngineError()");
}

TEST_F(ImportExportTest, MenuRowsCarryTheirCodeInColumnsTwentyToTwentyThree) {
  EXPECT_EQ(MenuRowCode(ExportMenuTable()[20]), 3107);
  EXPECT_EQ(MenuRowLabel(ExportMenuTable()[20]), "DIN/ISO");
  // A row too short to reach the code columns gives 0 instead of being read past its end.
  EXPECT_EQ(MenuRowCode("short"), 0);
  // One character that is no digit makes the whole code 0; the leading 31 is not used.
  EXPECT_EQ(MenuRowCode("Label              31x7"), 0);
  // Columns count from 1, so a row of 23 characters ends exactly with its code. A label typed with
  // one blank too many or too few would shift the code and fails here.
  for (const auto& row : ImportMenuTable()) EXPECT_EQ(row.size(), 23u) << row;
  for (const auto& row : ExportMenuTable()) EXPECT_EQ(row.size(), 23u) << row;
}

TEST_F(ImportExportTest, RecentExportsMoveTheChosenOneFirstAndImportsKeepTheirOrder) {
  // The first list holds the imports, the second the exports, each with the latest first.
  WriteRecentFormats({{3006, 3008, 3026}, {3107, 3106, 3193}});
  RememberExport(3106);  // the second: it becomes the first, the third stays
  EXPECT_EQ(ReadRecentFormats().Exports, (std::array<int16_t, 3>{3106, 3107, 3193}));
  RememberExport(3104);  // a new one: the third drops out
  EXPECT_EQ(ReadRecentFormats().Exports, (std::array<int16_t, 3>{3104, 3106, 3107}));
  // Had 3008 moved to the front, the next new import would leave 3018, 3008, 3006. The order
  // checked below, 3018, 3006, 3008, shows that it stayed second and that 3026 dropped out.
  RememberImport(3008);  // already recent: nothing moves
  RememberImport(3018);
  EXPECT_EQ(ReadRecentFormats().Imports, (std::array<int16_t, 3>{3018, 3006, 3008}));
}

TEST_F(ImportExportTest, ExportMenuDispatchesTheSecondRecentExportAndStaysOpen) {
  WriteRecentFormats({{3006, 3008, 3026}, {3107, 3106, 3193}});
  std::vector<std::string> shownFirstItems;
  int round = 0;
  // Plays the user: the first showing picks entry 2, the second recent export 3106, and the next
  // one answers 0, which closes the menu. Without that 0 the menu would be shown again after each
  // export.
  ExchangeMenuRunner = [&](TMenuRec& menu) {
    shownFirstItems.push_back(menu.Items[1]);
    menu.Selected = round++ == 0 ? 2 : 0;
  };
  ExportMenu("VekAR1.TMP");
  EXPECT_EQ(ReadRecentFormats().Exports, (std::array<int16_t, 3>{3106, 3107, 3193}));
  EXPECT_EQ(recorder.Joined(), "ClearStatusLine(); " + Label(" LG1") +
                                   "; ExportLG1(VekAR1.TMP); ShowEngineError()");
  // Shown again with the recent entries rebuilt.
  ASSERT_EQ(shownFirstItems.size(), 2u);
  // Item 1 was noted before each choice: first 3107, then 3106, which the first round had moved to
  // the front.
  EXPECT_EQ(shownFirstItems[0], "DIN/ISO");
  EXPECT_EQ(shownFirstItems[1], "LG1Obj *.LG1");
}

TEST_F(ImportExportTest, FullExportListEndsWithTheOutFile) {
  WriteRecentFormats({{3006, 3008, 3026}, {3107, 3106, 3193}});
  std::string lastRow;
  int round = 0;
  ExchangeMenuRunner = [&](TMenuRec& menu) {
    switch (round++) {
      // The three recent exports take items 1 to 3, so item 4 leads on to the full list.
      case 0: menu.Selected = 4; break;  // the full list
      case 1:
        lastRow = menu.Items[kExportRows];
        // Choosing the last row checks that the row shown there and the code dispatched for it
        // belong together: the isel-ADI row must run ExportOutFile.
        menu.Selected = kExportRows;
        break;
      default: menu.Selected = 0;
    }
  };
  ExportMenu("VekAR1.TMP");
  EXPECT_EQ(lastRow, "isel-ADI *.OUT");
  EXPECT_EQ(recorder.Joined(), "ClearStatusLine(); " + Label(" isel-ADI") +
                                   "; ExportOutFile(VekAR1.TMP); ShowEngineError()");
  // A choice from the full list is remembered just like one from the recent entries.
  EXPECT_EQ(ReadRecentFormats().Exports[0], 3108);
}

TEST_F(ImportExportTest, ImportFromTheFullListRunsOnTheCurrentLayerAndIsRemembered) {
  WriteRecentFormats({{3006, 3008, 3026}, {3107, 3106, 3193}});
  // Tells the two menus apart by their contents: the short one has nothing in item 5, so 4 opens
  // the full list, where row 7 is chosen. No closing 0 is needed, since the import menu ends after
  // one import.
  ExchangeMenuRunner = [&](TMenuRec& menu) { menu.Selected = menu.Items[5].empty() ? 4 : 7; };
  EXPECT_EQ(ImportMenu(1), 3018);
  EXPECT_EQ(recorder.Joined(), "Deselect(); SaveUndo(1); ImportWmf(Layer3.TMP); ShowEngineError()");
  EXPECT_EQ(ReadRecentFormats().Imports, (std::array<int16_t, 3>{3018, 3006, 3008}));
  // The chosen code is returned and does not stay behind in the global, where it would still stand
  // as the current command.
  EXPECT_EQ(CommandCode, 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
