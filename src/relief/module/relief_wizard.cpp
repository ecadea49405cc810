// The guided relief-milling wizard (see relief_wizard.h).
#include "relief/module/relief_wizard.h"

#include <cstring>

#include "construct/relief_projection.h"
#include "construct/view_3d.h"
#include "drawing/drawing_layers.h"
#include "drawing/point_markers.h"
#include "foundation/element_file_utils.h"
#include "foundation/error_report.h"
#include "foundation/folders.h"
#include "foundation/held_aside.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machining/tool_files.h"
#include "ncout/nc_handoff_setup.h"
#include "relief/exchange/dxf_faces.h"
#include "relief/exchange/picture_relief.h"
#include "relief/exchange/stl_relief.h"
#include "relief/filter/relief_filter_menu.h"
#include "relief/filter/relief_limits.h"
#include "relief/filter/relief_mirror_menu.h"
#include "relief/filter/relief_placement.h"
#include "relief/milling/relief_milling_commands.h"
#include "relief/model/files/kept_relief.h"
#include "relief/model/files/packed_relief.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_exchange.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_views.h"
#include "relief/model/raster/merge_journal.h"
#include "relief/module/drawing_placement.h"
#include "relief/module/relief_module.h"
#include "shell/help_menu.h"
#include "shell/input_loop.h"
#include "shell/menu_file.h"
#include "shell/startup.h"
#include "ui/file_selection.h"
#include "ui/layer_panel.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"
#include "ui/window_title.h"
#include "ui/world_view.h"

namespace zarn {

// The value outlives the menu: closing the menu by cancel leaves it alone, so the next call opens
// at the same step. ReliefWizard starts it at 0.
uint8_t ReliefWizardStep = 0;

namespace {

// Compared with the command code read as unsigned, so a code of -1 counts as 65535 and ends the
// wizard loop too.
constexpr uint16_t kLeaveCode = 9998;
constexpr uint8_t kWizardCursorMode = 132;
constexpr uint16_t kTextNoReliefPath = 1254;
constexpr int16_t kTextDxfFailed = 3876;
constexpr int16_t kTextNoReliefInZrs = 8556;
constexpr uint8_t kStepColour = 115, kControlColour = 114, kCurrentColour = 113;
constexpr int16_t kGuidedMenuSection = 0;
constexpr size_t kGuidedMenuByte = 106;
// A mask, not a bit number: 4 is the third lowest bit of the byte.
constexpr uint8_t kGuidedMenuBit = 4;
constexpr uint16_t kSection0Bytes = 122;
constexpr uint8_t kPictureKinds = 22, kPictureAndReliefKinds = 27;
constexpr int16_t kMirrorCommand = 1738;

// Raw access to the table, whose entries are still empty before the first reset. Calling an empty
// std::function throws, so callers go through W(), which fills the table first.
TReliefWizardRoutines& Table() {
  static TReliefWizardRoutines table;
  return table;
}
bool TableFilled = false;
TReliefWizardRoutines& W() { return ReliefWizardRoutines(); }

void RedrawReliefView() { RedrawDrawing(ReliefDrawingLayerFile, kViewRelief); }

bool ReliefHasData() { return ReliefFileHasData(CurrentReliefName()); }

// What the relief-file imports share after the file: the view of the new
// relief, and no stale reduced relief of an earlier milling.
bool FinishReliefImport() {
  RestoreReliefView();
  CreateEmptyFile(WorkFolder + "RELAR1.TMR");
  return ReliefHasData();
}

// Fields of the settings section lie at odd offsets such as 29 and 63, so they are copied bytewise
// instead of being read through an int16_t pointer.
void PutInt16(uint8_t* s, size_t at, int16_t v) { std::memcpy(s + at, &v, 2); }
int16_t GetInt16(const uint8_t* s, size_t at) {
  int16_t v = 0;
  std::memcpy(&v, s + at, 2);
  return v;
}

}  // namespace

// The defaults go in at the first request, not at a later use. A test that replaces an entry
// through this reference therefore keeps its replacement until the next reset.
TReliefWizardRoutines& ReliefWizardRoutines() {
  if (!TableFilled) ResetReliefWizardRoutines();
  return Table();
}

void ResetReliefWizardRoutines() {
  // Taken from Table() directly: ReliefWizardRoutines() would call back into this function without
  // end while TableFilled is still false.
  TReliefWizardRoutines& r = Table();
  r.RunMenu = [](TMenuRec& menu) { RunMenu(menu); };
  r.SignalAttention = &SignalAttention;
  r.MainInputLoop = &MainInputLoop;
  r.CheckInstallation = &CheckInstallation;
  // The wizard's own import and milling steps are entries as well, so the step menu can be run
  // with either of them replaced.
  r.ImportReliefSource = &ImportReliefSource;
  r.ReliefWizardMillingStep = &ReliefWizardMillingStep;
  r.ExportReliefPaths = &ExportReliefPaths;
  r.ReliefFilterMenu = &ReliefFilterMenu;
  r.ReliefMirrorMenu = &ReliefMirrorMenu;
  r.ReliefCorrectionMillingCommand = &ReliefCorrectionMillingCommand;
  r.ReliefLineClearingCommand = &ReliefLineClearingCommand;
  r.Show3DView = &Show3DView;
  r.SelectFileName = [](const std::string& folder, const std::string& ext, uint8_t kind,
                        uint8_t mode, std::string& name) {
    SelectFileName(folder, ext, kind, mode, name);
  };
  TableFilled = true;
}

void SetSamplesImportFolder() {
  const std::string programFolder = ExpandPath("");
  const std::string samples = programFolder + kSamplesFolderName;
  // A fresh settings file holds no import folder yet: the samples are what
  // a first import should show, as for an import folder left at the
  // program folder.
  const std::string folder = ReadFolderSection(kWizardImportFolderSection);
  // A folder the user has chosen, neither empty nor equal to the program folder, is left alone.
  // The comparison is exact text, so another spelling of the program folder counts as a chosen
  // one.
  if ((!folder.empty() && folder != programFolder) || !DirExists(samples)) return;
  StoreFolderSection(kWizardImportFolderSection, samples + "/");
}

void SetDefaultMillingPasses() {
  uint8_t s[kMillingPassBytes] = {};
  ReadSection(kMillingPassSection, s, sizeof s);
  // The section holds three passes of 29 bytes, at 0, 29 and 58, each starting with its tool
  // number. Only a negative number means no tool; tool 0 counts as one and keeps the stored
  // passes.
  if (GetInt16(s, 0) >= 0 || GetInt16(s, 29) >= 0 || GetInt16(s, 58) >= 0) return;
  // From here to offset 86 the third pass is filled; offsets are absolute, so byte 60 is byte 2 of
  // the pass. The 4-byte values take 72 to 75, 76 to 79 and 81 to 84.
  PutInt16(s, 58, 8);
  s[60] = 2;
  s[61] = 'H';
  s[62] = 'A';
  PutInt16(s, 63, 50);
  PutInt16(s, 65, 0);
  PutInt16(s, 67, 1);
  s[69] = 'J';
  s[70] = 'N';
  s[71] = 'J';
  const int32_t zero = 0;
  std::memcpy(s + 72, &zero, 4);
  const float five = 5.0f, half = 0.5f;
  std::memcpy(s + 76, &five, 4);
  s[80] = 'N';
  std::memcpy(s + 81, &half, 4);
  s[85] = 0;
  s[86] = 1;
  // Byte 27 of a pass lies at 27, 56 and 85 in the section. With the lines above, passes 1 and 3
  // hold 0 there and pass 2 holds 1.
  s[27] = 0;
  s[56] = 1;
  // The whole section goes back, so bytes of passes 1 and 2 not set above keep the values that
  // were read.
  WriteSection(kMillingPassSection, s, sizeof s);
}

// A relief file (.ZRL, or packed .ZRP) is checked on a scratch copy before
// it replaces the relief, as the open command does; a damaged or empty file
// keeps the relief and its object files, with the message shown.
bool LoadPackedReliefFile(const std::string& fileName) {
  // A refused file returns before FinishReliefImport, so neither the view nor RELAR1.TMR is
  // touched for it.
  if (!OpenReliefFile(fileName)) return false;
  return FinishReliefImport();
}

bool ImportReliefSource(bool byLines) {
  std::string name;
  W().SelectFileName(ReadFolderSection(kWizardImportFolderSection), "",
                     byLines ? kPictureAndReliefKinds : kPictureKinds, 0, name);
  // An empty name means nothing was chosen; the stored folder and the window title then stay as
  // they are.
  if (name.empty()) return false;
  // Stored before loading, so the next selection starts from this choice even when the import
  // fails.
  StoreFolderSection(kWizardImportFolderSection, name);
  std::string ext;
  GetPathPart(name, 'E', ext);
  bool result = false;
  // The extensions are matched exactly, in upper case and with the dot. One that matches no branch
  // loads nothing and returns false without a message.
  if (ext == ".BMP" || ext == ".GIF" || ext == ".JPG" || ext == ".JPEG" || ext == ".TIF" ||
      ext == ".TIFF" || ext == ".PCX") {
    result = LoadPictureAsRelief(name, 0);
  } else if (ext == ".STL") {
    WaitMouseRelease();
    result = ImportStlRelief(name);
  } else if (ext == ".DXF") {
    WaitMouseRelease();
    result = ImportDxf3DFaceRelief(name);
    // A cancelled new-relief form is no failure of the file.
    if (!result && PendingErrorCode != 1) ShowWarning(GetText(kTextDxfFailed, -39));
  } else if (ext == ".ZRL" || ext == ".ZRP") {
    result = LoadPackedReliefFile(name);
  } else if (ext == ".RLF") {
    result = ImportRlfRelief(name) && FinishReliefImport();
  } else if (ext == ".ZRS") {
    // A relief set holds no single relief to take: nothing is loaded, and
    // the step stays rather than reporting a relief that is not there.
    ShowWarning(GetText(kTextNoReliefInZrs, -39));
  }
  // Reached after failed imports too, since a false result does not return early.
  UpdateWindowTitle(kProgramVersion);
  return result;
}

bool ReliefWizardMillingStep(bool byLines) {
  // The guard lives until the function returns, so it spans the milling command and the 3D view
  // that follows.
  const THoldsOfCommand holds;
  SetZWarning(0);
  if (byLines) {
    CommandCode = 1787;
    W().ReliefLineClearingCommand();
  } else {
    CommandCode = 1757;
    W().ReliefCorrectionMillingCommand();
  }
  // The result is read from the layers after the command, not from the command itself. Paths left
  // by an earlier milling therefore make the step succeed even if this run added none.
  PathLayersPresent = AnyLayerHasData(2) ? 1 : 0;
  if (PathLayersPresent != 0) W().Show3DView(2);
  return PathLayersPresent != 0;
}

void ReliefWizardStepMenu(bool byLines, int16_t code) {
  CommandCode = code;
  {
    uint8_t s[kSection0Bytes] = {};
    ReadSection(kGuidedMenuSection, s, sizeof s);
    // The section is written only the first time; later calls find the bit set and leave the
    // settings file alone.
    if ((s[kGuidedMenuByte] & kGuidedMenuBit) == 0) {
      s[kGuidedMenuByte] |= kGuidedMenuBit;
      WriteSection(kGuidedMenuSection, s, sizeof s);
    }
  }
  static const struct {
    int16_t Text;
    const char* Icon;
  } kItems[9] = {{598, "IMPORT"},    {1347, "RelFiltern"}, {0, "Spiegeln"},
                 {3939, "RelFrKorr"}, {3899, "ExportFr"},   {1566, "weiterv"},
                 {1567, "zurueckv"},  {1154, "HILFE_W"},    {601, "EndNavig"}};
  for (;;) {
    // Built anew on each pass, because the highlighted entry follows the step, which the last
    // choice may have changed.
    TMenuRec menu;
    InitMenu(menu);
    menu.X = int16_t(ScreenRight - 220);
    menu.Y = int16_t(ScreenTop + 128);
    menu.Title = GetProductName();
    menu.Picture = "TarvoSTL";
    menu.PictureWidth = 84;
    menu.PictureHeight = 133;
    menu.Style = 3;
    for (size_t i = 1; i <= 9; ++i) {
      // Menu entries count from 1 and kItems from 0. The third entry has text 0 in the table
      // because its label comes from the command name.
      menu.Items[i] = i == 3 ? CommandName(kMirrorCommand) : GetText(kItems[i - 1].Text, -39);
      menu.Icons[i] = kItems[i - 1].Icon;
      menu.Colours[i] = i >= 6 ? kControlColour : kStepColour;
    }
    // Step 0 belongs to entry 1, so step 2 highlights entry 3. A step above 4 highlights nothing.
    if (ReliefWizardStep <= 4) menu.Colours[size_t(ReliefWizardStep) + 1] = kCurrentColour;
    CommandCode = 6002;
    menu.Selected = 1;
    W().RunMenu(menu);
    const int16_t item = menu.Selected;
    if (item < 1 || item > 9) return;  // cancelled: the step stays
    // Only the entry of the current step runs. At step 1 entry 2 is accepted, while entry 3 just
    // shows the menu again; entries 6 and 7 are the way to another step.
    if (item <= 5 && ReliefWizardStep != item - 1) continue;
    // Each step is a command of its own: what it left held is its result.
    const TDropRastersAfterCommand rasters;
    const THoldsOfCommand holds;
    switch (item) {
      case 1:
        CommandCode = 3306;
        // Both tests must hold: a cancelled import leaves the step at 0 even if an older relief is
        // still loaded.
        if (W().ImportReliefSource(byLines) && ReliefHasData()) ReliefWizardStep = 1;
        break;
      case 2:
        if (ReliefHasData()) {
          CommandCode = 1741;
          W().ReliefFilterMenu();
          // The filter menu returns no result, so the step advances even when the user leaves it
          // without filtering; the mirror step works the same way.
          ReliefWizardStep = 2;
        } else {
          ReliefWizardStep = 0;
        }
        break;
      case 3:
        if (ReliefHasData()) {
          CommandCode = kMirrorCommand;
          W().ReliefMirrorMenu();
          ReliefWizardStep = 3;
        } else {
          ReliefWizardStep = 0;
        }
        break;
      case 4:
        // Entry 6 moves the step without looking at the data, so filter, mirror and milling can be
        // reached with no relief. Each checks for one and goes back to the import.
        if (!ReliefHasData())
          ReliefWizardStep = 0;
        else if (W().ReliefWizardMillingStep(byLines))
          ReliefWizardStep = 4;
        break;
      case 5:
        CommandCode = 9926;
        // A finished export starts over at the import; a failed or cancelled one goes back to
        // milling, step 3.
        ReliefWizardStep = W().ExportReliefPaths() ? 0 : 3;
        break;
      case 6:
        if (ReliefWizardStep < 4)
          ++ReliefWizardStep;
        else
          W().SignalAttention();
        break;
      case 7:
        if (ReliefWizardStep > 0)
          --ReliefWizardStep;
        else
          W().SignalAttention();
        break;
      case 8: break;
      // Unlike cancelling, this forgets the step. It closes only the menu; the wizard loop goes
      // on.
      case 9: ReliefWizardStep = 0; return;
      default: return;
    }
  }
}

void RunReliefWizardCommand(uint16_t code) {
  TReliefModuleRoutines& m = ReliefModuleRoutines();
  switch (code) {
    case 944:
    case 945:
    case 946: m.EditTools(0, 0); break;
    case 1091:
    case 1092:
    case 1102:
    case 1105:
    case 1106:
    case 1107:
    case 1111:
    case 1114:
    case 1115:
    case 1702:
    case 1710:
    case 1711:
    case 1712:
    case 1713:
    case 1714:
    case 1718:
    case 1739:
    case 1740:
    case 1747:
    case 1749:
    case 1750:
    case 1752:
    case 1760:
    case 1767:
    case 1776:
    case 1781:
    case 1786:
    case 3095:
    case 3096: RunReliefModuleCommand(code, 0); break;
    case 1201:
    case 1202:
      // Both path views need this setting: 1201 shows view 2 and 1202 view 3, otherwise the error
      // text appears.
      if (ReliefSettingIs(1))
        W().Show3DView(code == 1201 ? 2 : 3);
      else
        ShowError(kTextNoReliefPath);
      break;
    case 1738: W().ReliefMirrorMenu(); break;
    case 1741: W().ReliefFilterMenu(); break;
    case 1751:
    case 3306: W().ImportReliefSource(false); break;
    case 1757: W().ReliefWizardMillingStep(false); break;
    case 1762:
      m.ReliefLimitsMenu(0);
      RestoreReliefView();
      break;
    case 3191: AutoExportMenu(); break;
    // Within the wizard the menu runs with byLines false, so imports offer the picture kinds and
    // milling uses the correction command.
    case 6002: ReliefWizardStepMenu(false, 6002); break;
    case 7901: HelpMenuCommand(); break;
    case 7940: OpenManual(); break;
    case 8728:
    case 8762: ProjectDrawingWithDefaultTool(); break;
    case 8757: ShowProjectionPathsView(2); break;
    case 8758: ShowProjectionPathsView(3); break;
    case 8759: ExportProjectionPaths(); break;
    case 8760: DrawingPlacementMenu(); break;
    case 8763: DistortDrawingXY(); break;
    case 8765: ScaleDrawingPercent(); break;
    case 8766: ShiftDrawingXY(); break;
    case 8767: PlaceDrawingByMouse(); break;
    case 8768: CentreDrawingOnRelief(); break;
    case 8769: OpenPlacementDrawing(); break;
    case 9927: W().ExportReliefPaths(); break;
    // Leave codes from 9998 up also arrive here, because the loop tests the code only after
    // running it.
    default: break;
  }
}

void ReliefWizard() {
  ReliefWizardStep = 0;
  // Runs before the check, so that CheckCurrentReliefFile looks at the relief as the recovery left
  // it.
  RecoverInterruptedMerge();
  CheckCurrentReliefFile();
  // The layer number is checked against the table before it is used as an index; outside the table
  // the flag becomes 0.
  ReliefOverlayFlags[0] =
      CurrentLayer >= 0 && CurrentLayer < kLayerTableSize ? LayerVisible[CurrentLayer] : 0;
  HideCursor();
  DefaultCursorMode = kWizardCursorMode;
  CursorMode = kWizardCursorMode;
  ApplyStoredPalette();
  DrawPaletteLegend();
  RedrawReliefView();
  ReliefModuleActive = 1;
  UpdateWindowTitle(kProgramVersion);
  W().CheckInstallation();
  // Import folder, tools and pass defaults are set before the menu opens, since its first import
  // and milling already rely on them.
  SetSamplesImportFolder();
  LoadStartTools();
  SetDefaultMillingPasses();
  ReliefWizardStepMenu(false, 6002);
  do {
    W().MainInputLoop();
    ResetStatusLine();
    CheckIOResult();
    // The code is passed by value, but the loop condition reads CommandCode again afterwards. A
    // command that changes it thus decides whether the loop goes on.
    RunReliefWizardCommand(uint16_t(CommandCode));
    // The message is shown before the code is cleared; the other way round the error would be
    // lost.
    ShowEngineError();
    PendingErrorCode = 0;
    WaitMouseRelease();
  } while (uint16_t(CommandCode) < kLeaveCode);
  // The flag belongs to the relief module: the wizard gives it back.
  ReliefModuleActive = 0;
}

}  // namespace zarn
