// The raster module (see raster_module.h).
#include "raster/engrave/raster_module.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "drawing/selection.h"
#include "exchange/output/machining_output.h"
#include "foundation/element_file_utils.h"
#include "foundation/error_report.h"
#include "foundation/folders.h"
#include "foundation/held_aside.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machining/tool_table.h"
#include "ncout/nc_export.h"
#include "ncout/nc_handoff_setup.h"
#include "raster/engrave/photo_engraving.h"
#include "raster/engrave/picture_hatching.h"
#include "raster/engrave/raster_engraving.h"
#include "raster/engrave/raster_settings.h"
#include "raster/engrave/sulcade.h"
#include "relief/construct/toolpath_preview.h"
#include "relief/exchange/picture_relief.h"
#include "relief/filter/relief_filter_menu.h"
#include "relief/filter/relief_limits.h"
#include "relief/filter/relief_mirror_menu.h"
#include "relief/filter/relief_placement.h"
#include "relief/filter/relief_scaling.h"
#include "relief/filter/relief_smoothing.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_info.h"
#include "shell/dispatcher.h"
#include "shell/menu_file.h"
#include "shell/screen_layout.h"
#include "shell/side_menu.h"
#include "toolpaths/layer_collection.h"
#include "ui/drawing_frame.h"
#include "ui/field_dialogs.h"
#include "ui/help_viewer.h"
#include "ui/own_windows.h"
#include "ui/picture_files.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"
#include "ui/work_file_cleanup.h"
#include "ui/world_view.h"

namespace zarn {

// Turns the current relief into engraving paths in the toolpath layer files, shows the result and
// hands the paths to the export. RasterModuleLoop sets the mode up, passes each command code to
// RunRasterCommand until a leaving code comes, then gives back the view mode and palette kept at
// the start. The loop state carries the display choice and the kind of the last method from one
// command to the next; most else is read again from the settings file when needed. Output goes by
// way of one gathered file: the layers are collected first, and the exporters get only that file's
// name.
uint8_t RasterWizardStep = 0;
uint16_t RasterPathDrawing = 0;
uint8_t GuidedWizardState = 0;

namespace {

// The loop compares the command code as an unsigned 16-bit value, so a negative code ends it too:
// -1 reads as 65535.
constexpr uint16_t kLeaveCode = 9998;
constexpr uint8_t kReliefView = 7;
constexpr uint8_t kPathsView = 4;
constexpr uint8_t kDrawingView = 2;
constexpr int16_t kGreyPalette = 1006;
constexpr int16_t kOtherGreyPalette = 1007;
constexpr uint16_t kTextNoData = 42;
constexpr int16_t kTextNoStoredPicture = 2357;
constexpr int16_t kTextPictureTooSmall = 2359;
constexpr int16_t kCorrectionSection = 7;
// Offset of the one byte that RasterViewNavigator sets to zero while it runs. It is used as an
// index without a check, so the section has to be longer than 52 bytes.
constexpr size_t kPathStyleByte = 52;
constexpr int16_t kGeneralSection = 0;
constexpr size_t kWizardBitByte = 106;
// A mask, not a bit number: 4 is binary 100, the third bit of the byte.
constexpr uint8_t kWizardBit = 4;
constexpr int16_t kReliefViewModeHeight = 1;
// A wizard picture of 49 bytes counts as not extracted, one of 50 is used.
constexpr int32_t kLeastPictureBytes = 50;

std::string Relief() { return CurrentReliefName(); }
// The paths for output are gathered under the selection's own file name, which is why leaving the
// module also drops the selection.
std::string CollectFile() { return WorkFolder + kSelectionFileName; }

std::string ToolpathLayer(int16_t n) {
  std::string name;
  ToolpathLayerFileName(n, name);
  return name;
}

void RedrawStoredReliefView() { SetViewAndRedraw(Relief(), StoredView, kReliefView); }

// The picture menus stand at the right edge of the drawing area.
int16_t RightMenuX() { return int16_t(std::max(0, SidePanelX - 260)); }

// The section as bytes, for the two fields of other owners read here.
std::vector<uint8_t> SectionBytes(int16_t section) {
  // The buffer has the full size of the section, so a caller can change one byte and write the
  // whole back without losing its neighbours.
  std::vector<uint8_t> bytes(kSectionSizes[size_t(section)]);
  ReadSection(section, bytes.data(), uint16_t(bytes.size()));
  return bytes;
}

// Steps the wizard acts in a method kind of the loop: true when any
// toolpath layer holds records afterwards.
bool ToolpathsPresent() { return AnyLayerHasContent(1); }

char UpperKey() { return char(std::toupper(InputKey)); }

}  // namespace

// The table is built on the first call and handed out by reference, so a routine replaced through
// it stays replaced for later callers. The defaults stand here and in ResetRasterModuleRoutines; a
// new member needs its default in both.
TRasterModuleRoutines& RasterModuleRoutines() {
  static TRasterModuleRoutines routines = [] {
    TRasterModuleRoutines r;
    // The wrapper looks up OutputRoutines() at the moment of the call, so a change made there
    // later still takes effect here.
    r.ExportMenu = [](const std::string& f) { OutputRoutines().ExportMenu(f); };
    r.DispatchImportExport = [](const std::string& f, bool d) {
      return OutputRoutines().DispatchImportExport(f, d);
    };
    r.ExportDinIsoAuto = ExportDinIsoAuto;
    r.IsAutoExportSet = IsAutoExportSet;
    r.CheckControlProgram = CheckControlProgram;
    r.RunMenu = [](TMenuRec& m) { RunMenu(m); };
    r.ShowHelpEntry = [](int16_t n) { ShowHelpEntry(n); };
    return r;
  }();
  return routines;
}

// Assigns into the existing table instead of making a new one, so references taken earlier stay
// valid and see the defaults again.
void ResetRasterModuleRoutines() {
  TRasterModuleRoutines& r = RasterModuleRoutines();
  r.ExportMenu = [](const std::string& f) { OutputRoutines().ExportMenu(f); };
  r.DispatchImportExport = [](const std::string& f, bool d) {
    return OutputRoutines().DispatchImportExport(f, d);
  };
  r.ExportDinIsoAuto = ExportDinIsoAuto;
  r.IsAutoExportSet = IsAutoExportSet;
  r.CheckControlProgram = CheckControlProgram;
  r.RunMenu = [](TMenuRec& m) { RunMenu(m); };
  r.ShowHelpEntry = [](int16_t n) { ShowHelpEntry(n); };
}

// --- Small helpers ------------------------------------------------------------------------

void SetPaletteCode(int16_t code) {
  // Only 1007 is kept; any other code becomes 1006, so a stored 0 also ends in a grey palette.
  StorePaletteCode(code == kOtherGreyPalette ? kOtherGreyPalette : kGreyPalette);
  ApplyStoredPalette();
}

int16_t ReadPaletteCode() { return StoredPaletteCode(); }
// Stores the code as it is, without the limit to the two grey ones in SetPaletteCode, because the
// palette from before the module may be another. It changes nothing on the screen until
// ApplyStoredPalette runs.
void RestorePaletteCode(int16_t code) { StorePaletteCode(code); }

// Both values come back unchecked. An odd display kind does no harm here, since ShowRasterResult
// draws nothing for kinds other than 0, 1 and 2.
void ReadResultDisplaySettings(int16_t& displayKind, int16_t& paletteCode) {
  const TRasterSettings s = ReadRasterSettings();
  displayKind = s.GetInt16(raster_field::kDisplayKind);
  paletteCode = s.GetInt16(raster_field::kPaletteCode);
}

// Returns the mode that was set before, which the caller has to keep for RestoreReliefViewMode; it
// is stored nowhere else.
uint8_t SetReliefViewModeHeight() {
  TReliefSettings s = ReliefSettings();
  const uint8_t mode = s[6];
  s[6] = kReliefViewModeHeight;
  WriteReliefSettings(s);
  return mode;
}

void RestoreReliefViewMode(uint8_t mode) {
  // Reads the settings afresh and changes one entry, so relief settings altered while the module
  // ran are not overwritten with old values.
  TReliefSettings s = ReliefSettings();
  s[6] = mode;
  WriteReliefSettings(s);
}

void DeleteToolpathLayerFiles() {
  for (int16_t n = 0; n < 16; ++n) DeleteFileIfExists(ToolpathLayer(n));
}

void CheckRasterTool() {
  TRasterSettings s = ReadRasterSettings();
  int16_t index = s.GetInt16(raster_field::kToolIndex);
  if (index < 0 || index > 199) {
    index = 0;
    s.SetInt16(raster_field::kToolIndex, index);
    WriteRasterSettings(s);
  }
  EnsureRasterToolPreset(index);
}

void ShowRasterResult(int16_t displayKind, int16_t paletteCode, float simulationValue) {
  if (displayKind == 0) {
    SetViewAndRedraw("", StoredView, kPathsView);
  } else if (displayKind == 1 || displayKind == 2) {
    // The chosen palette holds only for the preview. Afterwards the palette is always 1006,
    // whatever was set before the call.
    SetPaletteCode(paletteCode);
    ToolPathPreview3D(ToolpathLayer(0), displayKind == 2, simulationValue);
    SetPaletteCode(kGreyPalette);
  }
}

void ExtractWizardPicture(std::string& pictureName) {
  ExtractArchiveMember(kProgramPictureArchive, kWizardPictureMember, kWizardPictureFile);
  pictureName = GetFileSize(kWizardPictureFile) < kLeastPictureBytes ? "" : kWizardPictureFile;
}

// --- Set-up and leaving ---------------------------------------------------------------------

TRasterEntryState BeginRasterModule(bool fullLoop, TRasterLoopState& state) {
  TRasterEntryState entry;
  DispatchRoutines().SetZWarning(0);
  entry.ReliefViewMode = SetReliefViewModeHeight();
  // The quick way leaves the caller's state untouched, so its display kind and palette code must
  // already be set by the caller or stay at their defaults.
  if (fullLoop) {
    ReadResultDisplaySettings(state.DisplayKind, state.PaletteCode);
    state.LastMethodKind = 0;
    DeleteToolpathLayerFiles();
  } else {
    ClearToolpathLayerFiles();
  }
  PendingErrorCode = 0;
  ModuleMode = kRasterModuleMode;
  ResetStatusLine();
  // Comes before the redraw at the end, which names this file.
  EnsureFileExists(Relief());
  HideCursor();
  CursorMode = kRasterCursorMode;
  DefaultCursorMode = kRasterCursorMode;
  ViewType = kReliefView;
  // Has to be read before the next line stores the grey palette; otherwise leaving would give back
  // 1006 instead of the user's palette.
  entry.PaletteCode = ReadPaletteCode();
  SetPaletteCode(kGreyPalette);
  DrawPaletteLegend();
  RedrawStoredReliefView();
  return entry;
}

namespace {

// The gathered paths were a copy of the toolpath layers, a paste one of the
// clipboard; every way in gave the user's selection back first.
bool DropModuleSelection() {
  DropSelection();
  return true;
}

}  // namespace

// Only the relief view mode and the palette return to their former values; view type and module
// mode get fixed values whatever they were. The palette code must be stored before
// ApplyStoredPalette, which works from the stored code.
void LeaveRasterModule(const TRasterEntryState& entry) {
  RestoreReliefViewMode(entry.ReliefViewMode);
  RestorePaletteCode(entry.PaletteCode);
  ApplyStoredPalette();
  (void)DropModuleSelection();
  ViewType = kDrawingView;
  ModuleMode = 0;
}

// --- Output ----------------------------------------------------------------------------------

void OutputRasterPaths() {
  // Both are required: paths without relief data are refused as well, although only the paths are
  // handed on.
  if (!ReliefFileHasData(Relief()) || !ToolpathsPresent()) {
    ShowError(kTextNoData);
    return;
  }
  TRasterModuleRoutines& r = RasterModuleRoutines();
  // Remembered before the export so that the same side menu page can be shown again when it is
  // done.
  const int16_t page = SideMenuPage;
  CollectLayerFiles(CollectFile(), kCollectKindMask & 1);
  const char key = UpperKey();
  // The short way: the automatic export is set up first if it is not yet. When CheckControlProgram
  // returns true nothing more is sent from here; otherwise the output target is changed to 2 and
  // stays so for later outputs.
  if (key == '1' || key == 'Q') {
    if (!r.IsAutoExportSet()) DispatchRoutines().AutoExportMenu();
    if (!r.CheckControlProgram()) {
      DispatchRoutines().SetOutputTarget(2);
      CommandCode = 3113;
      r.DispatchImportExport(CollectFile(), false);
    }
  } else {
    // Without the key the stored target decides: 0 and 1 open the export menu, 2 sends directly,
    // and other values send nothing.
    const uint8_t way = GetOutputTarget();
    if (way == 0 || way == 1) {
      r.ExportMenu(CollectFile());
    } else if (way == 2) {
      CommandCode = 3113;
      r.DispatchImportExport(CollectFile(), false);
    }
  }
  DispatchRoutines().ShowMenuPageWithPicture(page, kRasterModulePicture);
  // Cleared so that a code left behind by the export cannot be taken by the loop's end test as a
  // wish to leave.
  CommandCode = 0;
  RedrawStoredReliefView();
}

// --- Job repeat ------------------------------------------------------------------------------

bool RepeatRasterJob() {
  // The settings are read once and serve the whole job, so picture name, size, options and
  // engraving values belong together. The order matters: picture to relief, sizes into the header,
  // changes to the relief, and only then the path.
  const TRasterSettings s = ReadRasterSettings();
  const std::string name = s.PictureName();
  if (name.empty()) {
    ShowErrorText(GetText(kTextNoStoredPicture, -39));
    return false;
  }
  // Only the dot and three letters count, so .BMPX passes as .BMP.
  const std::string ext = UpperExtension(name).substr(0, 4);
  // A picture that does not become the relief ends the job with the relief
  // and its objects as they were.
  if (ext == ".PCX") {
    if (!PcxToRelief(name, Relief())) return false;
    DeleteReliefTempFiles();
    ZoomToExtents(Relief(), kReliefView);
  } else if (ext == ".BMP") {
    if (!Bmp8ToRelief(name, Relief())) return false;
    DeleteReliefTempFiles();
  } else {
    return false;
  }
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  bool failed = false;
  // Keeps the three divisions below defined: a divisor under 1 is replaced by 1 and the failure
  // noted, so a single test after the header is written covers all three. A picture one column
  // wide gives 1 - 1 = 0 and fails, as does a flat one whose highest and lowest heights are equal.
  auto divisor = [&failed](int32_t d) {
    if (d >= 1) return d;
    failed = true;
    return 1;
  };
  // The width is shared among the gaps between columns, not the columns: 101 columns over a width
  // of 50 give cells of 0.5.
  h.CellX = s.GetFloat(raster_field::kJobWidth) / float(divisor(int32_t(h.Columns) - 1));
  h.CellY = s.GetFloat(raster_field::kJobHeight) / float(divisor(int32_t(h.Rows) - 1));
  h.HeightStep = 1.0f / float(divisor(int32_t(h.MaxHeight) - h.MinHeight - 1));
  WriteReliefHeaderKeepingBackup(h);
  if (failed) {
    ShowErrorText(GetText(kTextPictureTooSmall, -39));
    return false;
  }
  // The options are single letters as EditJobRepeatOptions stores them; anything but J counts as
  // no. Both steps alter the relief, so they must come before the path is built from it.
  if (s.GetByte(raster_field::kJobInvert) == 'J') MirrorRelief(Relief(), 3);
  if (s.GetByte(raster_field::kJobSmooth) == 'J') ApplyReliefFilterMethod(7);
  FitWorkAreaToRelief(false);
  BuildRasterEngravingPath(ToolpathLayer(0), s);
  CollectLayerFiles(CollectFile(), 1);
  RasterModuleRoutines().ExportDinIsoAuto(CollectFile());
  return true;
}

void EditJobRepeatOptions() {
  TRasterSettings s = ReadRasterSettings();
  TFieldDescArray f;
  const std::array<std::pair<int16_t, size_t>, 2> rows = {
      {{1944, raster_field::kJobInvert}, {1350, raster_field::kJobSmooth}}};
  for (size_t i = 0; i < rows.size(); ++i) {
    f[i].Label = GetText(rows[i].first, -39);
    f[i].Kind = 'B';
    f[i].Width = 5;
    // The dialog works with numbers, so J and N become 1 and 0 here and are turned back after it.
    f[i].Value = s.GetByte(rows[i].second) == 'J' ? 1.0f : 0.0f;
  }
  RunFieldDialogPlain(GetText(1976, -39), f, uint16_t(rows.size()));
  // The dialog reports how it ended in its last record, well behind the two rows in use. With 3
  // there the edits are dropped and the settings stay unwritten.
  if (f[kFieldRecordCount - 1].Decimals == 3) return;
  for (size_t i = 0; i < rows.size(); ++i)
    s.SetByte(rows[i].second, f[i].Value == 1.0f ? 'J' : 'N');
  WriteRasterSettings(s);
}

void ShowResultSimulationCommand(TRasterLoopState& state) {
  TRasterSettings s = ReadRasterSettings();
  // Written to the settings and to the running state alike: later methods of this run show the
  // simulation too, and so does the next full loop, which starts from the settings.
  s.SetInt16(raster_field::kDisplayKind, 1);
  WriteRasterSettings(s);
  state.DisplayKind = 1;
  ShowRasterResult(state.DisplayKind, state.PaletteCode, state.SimulationValue);
}

void RasterViewNavigator(const TRasterLoopState& state) {
  // The state is const, so this answer still holds after the navigator and the bit set here is the
  // one cleared below.
  const bool rasterPaths = state.LastMethodKind == 1 || state.LastMethodKind == 2;
  if (rasterPaths) RasterPathDrawing |= 1;
  std::vector<uint8_t> section = SectionBytes(kCorrectionSection);
  const uint8_t kept = section[kPathStyleByte];
  section[kPathStyleByte] = 0;
  WriteSection(kCorrectionSection, section.data(), uint16_t(section.size()));
  ViewNavigator("", kNavigatorRepeat | kPathsView);
  if (rasterPaths) RasterPathDrawing &= uint16_t(~1u);
  // The section is read again instead of writing back the first copy, so other bytes changed
  // during navigation survive and only this one returns to its kept value.
  section = SectionBytes(kCorrectionSection);
  section[kPathStyleByte] = kept;
  WriteSection(kCorrectionSection, section.data(), uint16_t(section.size()));
}

// --- Methods ---------------------------------------------------------------------------------

namespace {

// A method of the loop: on success the method kind and the result display.
void RunMethod(TRasterLoopState& state, int16_t kind, bool ok) {
  // The method has already run by now, as its result is an argument of this call. After a failure
  // or a cancel the former kind stays and nothing is redrawn.
  if (!ok) return;
  state.LastMethodKind = kind;
  ShowRasterResult(state.DisplayKind, state.PaletteCode, state.SimulationValue);
}

}  // namespace

void RasterMethodMenu(TRasterLoopState& state) {
  TRasterModuleRoutines& r = RasterModuleRoutines();
  // Only the help item comes round again, since continue acts on this loop and not on the switch.
  // The menu is filled anew each time because the choice comes back in its Selected field.
  for (;;) {
    TMenuRec menu;
    InitMenu(menu);
    menu.X = RightMenuX();
    menu.Y = int16_t(DrawingAreaTop + 128);
    menu.Title = CommandName(9923);
    menu.Items[1] = GetText(3941, -29);
    menu.Icons[1] = "_KREUZSCHRAFF";
    menu.Items[2] = CommandName(1763);
    menu.Icons[2] = "Stipplora";
    menu.Items[3] = CommandName(1764);
    menu.Icons[3] = "Stipplora";
    menu.Items[4] = CommandName(1765);
    menu.Icons[4] = "_TONAVERASCHRAFF";
    menu.Items[5] = GetText(1154, -29);
    menu.Icons[5] = "HILFE_W";
    menu.Colours[5] = 2;
    menu.Selected = 1;
    r.RunMenu(menu);
    switch (menu.Selected) {
      case 1:
        // The same codes as in RunRasterCommand, set before the method runs, so that it finds the
        // same command code whichever way it was started.
        CommandCode = 1790;
        RunMethod(state, 3, HatchPicture(state.SimulationValue, 0));
        return;
      case 2:
        CommandCode = 1763;
        RunMethod(state, 1, RasterEngraveCommand(0));
        return;
      case 3:
        CommandCode = 1764;
        RunMethod(state, 2, RasterEngraveCommand(1));
        return;
      case 4:
        CommandCode = 1765;
        RunMethod(state, 3, Tonavera());
        return;
      case 5:
        CommandCode = 1766;
        r.ShowHelpEntry(1766);
        continue;
      default: return;
    }
  }
}

namespace {

// The five-step wizards; hatch selects the hatch wizard's texts and method.
void RunWizard(TRasterLoopState& state, bool hatch) {
  TRasterModuleRoutines& r = RasterModuleRoutines();
  const int16_t ownCode = hatch ? 1754 : 1753;
  HideCursor();
  CursorMode = 4;
  CommandCode = ownCode;
  std::vector<uint8_t> general = SectionBytes(kGeneralSection);
  // The section is written only when the bit is not yet set, which spares a write on later starts.
  if ((general[kWizardBitByte] & kWizardBit) == 0) {
    general[kWizardBitByte] |= kWizardBit;
    WriteSection(kGeneralSection, general.data(), uint16_t(general.size()));
  }
  GuidedWizardState = 0;
  float simulation = kDefaultSimulationValue;
  std::string picture;
  ExtractWizardPicture(picture);
  RasterWizardStep = 0;
  for (;;) {
    // Tested before every menu, so a picture file that was lost or cut short during a step is
    // extracted again.
    if (GetFileSize(kWizardPictureFile) < kLeastPictureBytes) ExtractWizardPicture(picture);
    TMenuRec menu;
    InitMenu(menu);
    menu.X = RightMenuX();
    menu.Y = int16_t(DrawingAreaTop + 128);
    menu.Picture = picture;
    menu.PictureWidth = 86;
    menu.PictureHeight = 111;
    menu.Title = hatch ? CommandName(1754) : GetProductName();
    // The empty entry 0 makes the index equal to the menu number, which counts from 1.
    const std::array<std::pair<std::string, std::string>, 10> items = {{
        {"", ""},
        {CommandName(1755), "IMPORT"},
        {CommandName(1741), "RelFiltern"},
        {CommandName(1738), "Spiegeln"},
        {hatch ? GetText(3941, -29) : CommandName(9923), hatch ? "_KREUZSCHRAFF" : "Stipplora"},
        {CommandName(9926), "ExportFr"},
        {GetText(1566, 10), "weiterv"},
        {GetText(1567, 10), "zurueckv"},
        {GetText(1154, -29), "HILFE_W"},
        {GetText(hatch ? 601 : 1687, -29), "EndNavig"},
    }};
    for (int i = 1; i <= 9; ++i) {
      menu.Items[size_t(i)] = items[size_t(i)].first;
      menu.Icons[size_t(i)] = items[size_t(i)].second;
      menu.Colours[size_t(i)] = i <= 5 ? 3 : 2;
    }
    // Marks the step that is due: step 2 colours item 3. The step must stay within 0 to 4, so that
    // the mark falls on one of the five work items.
    menu.Colours[size_t(RasterWizardStep + 1)] = 1;
    menu.Selected = 1;
    r.RunMenu(menu);
    const int16_t item = menu.Selected;
    const bool relief = ReliefFileHasData(Relief());
    // This break leaves the wizard, while those inside the switch only lead back to the menu.
    // Closing the menu without a valid choice ends the wizard like item 9.
    if (item == 9 || item < 1 || item > 9) break;
    switch (item) {
      case 1:
        // Each work item acts only when it is due, item n at step n - 1; chosen out of turn it
        // does nothing. Items 6 and 7 move the step without doing its work, so filtering, for one,
        // can be skipped.
        if (RasterWizardStep != 0) break;
        CommandCode = 1755;
        PictureToReliefDialog(1);
        // What counts is whether the relief holds data now, not how the dialog ended: with an
        // earlier relief still loaded the wizard moves on even if no picture was read.
        RasterWizardStep = ReliefFileHasData(Relief()) ? 1 : 0;
        break;
      case 2:
        if (RasterWizardStep != 1) break;
        // The relief has gone since the import, so the wizard returns to its first step.
        if (!relief) {
          RasterWizardStep = 0;
          break;
        }
        CommandCode = 1741;
        ReliefFilterMenu();
        RasterWizardStep = 2;
        break;
      case 3:
        if (RasterWizardStep != 2) break;
        if (!relief) {
          RasterWizardStep = 0;
          break;
        }
        CommandCode = 1738;
        ReliefMirrorMenu();
        RestoreReliefView();
        RasterWizardStep = 3;
        break;
      case 4:
        if (RasterWizardStep != 3) break;
        if (!relief) {
          RasterWizardStep = 0;
          break;
        }
        CommandCode = 1763;
        if (hatch) {
          CommandCode = 1790;
          HatchPicture(simulation, 0);
        } else {
          RasterMethodMenu(state);
        }
        ShowRasterResult(state.DisplayKind, state.PaletteCode, simulation);
        // Goes by the records in the layers, not by the result of the method, so paths from an
        // earlier run also allow the output step.
        RasterWizardStep = ToolpathsPresent() ? 4 : 3;
        break;
      case 5:
        if (RasterWizardStep != 4) break;
        CommandCode = 9926;
        // Checked again because the step can be reached with item 6 without any path computed;
        // then the wizard goes back to the method step.
        if (relief && ToolpathsPresent()) {
          const int16_t page = SideMenuPage;
          CollectLayerFiles(CollectFile(), 1);
          r.ExportMenu(CollectFile());
          DispatchRoutines().ShowMenuPageWithPicture(page, kRasterModulePicture);
          CommandCode = 0;
          RedrawStoredReliefView();
          // After the output the wizard starts over for the next picture instead of closing.
          RasterWizardStep = 0;
        } else {
          RasterWizardStep = 3;
        }
        break;
      case 6:
        if (RasterWizardStep >= 4) {
          SignalAttention();
        } else {
          ++RasterWizardStep;
        }
        break;
      case 7:
        if (RasterWizardStep == 0) {
          SignalAttention();
        } else {
          --RasterWizardStep;
        }
        break;
      case 8:
        CommandCode = ownCode;
        r.ShowHelpEntry(ownCode);
        DispatchRoutines().RedrawView();
        break;
      default: break;
    }
  }
  // Each way out of the loop passes here, so neither the step nor the extracted picture outlasts
  // the wizard.
  RasterWizardStep = 0;
  DeleteFileIfExists(kWizardPictureFile);
}

}  // namespace

void RunRasterWizard(TRasterLoopState& state) { RunWizard(state, false); }
void RunHatchWizard(TRasterLoopState& state) { RunWizard(state, true); }

// --- The loop ----------------------------------------------------------------------------------

void RunRasterCommand(int16_t code, TRasterLoopState& state) {
  TDispatchRoutines& r = DispatchRoutines();
  switch (code) {
    case 944:
    case 945: r.EditTools(CurrentLayer, 0); break;
    case 1091: r.ShowAboutWindow(); break;
    case 1092: r.CadParameterMenu(); break;
    case 1101: ViewNavigator(Relief(), kReliefView); break;
    case 1102: RedrawDrawing(Relief(), kReliefView); break;
    case 1104: RasterViewNavigator(state); break;
    case 1105: RedrawStoredReliefView(); break;
    case 1106: ZoomOutThreefold(Relief(), kReliefView); break;
    case 1107: ZoomToPickedWindow(Relief(), kReliefView); break;
    case 1111: ZoomToExtents(Relief(), kReliefView); break;
    case 1114: ZoomMenu(Relief(), kReliefView, kNoSelectionItem); break;
    case 1702: UndoReliefCommand(); break;
    case 1703:
      // The job exports its path itself and shows no result, so only the kind is set, without
      // RunMethod. RasterViewNavigator needs it to draw the paths as raster paths.
      if (RepeatRasterJob()) state.LastMethodKind = 1;
      break;
    case 1704: EditJobRepeatOptions(); break;
    case 1705: ShowResultSimulationCommand(state); break;
    case 1738:
      ReliefMirrorMenu();
      RestoreReliefView();
      break;
    case 1741: ReliefFilterMenu(); break;
    case 1740:
      ReliefScaleMenu(1);
      RestoreReliefView();
      break;
    case 1762: ReliefLimitsMenu(1); break;
    case 1750: ReliefInfoCommand(); break;
    case 1753: RunRasterWizard(state); break;
    case 1754: RunHatchWizard(state); break;
    case 1755: PictureToReliefDialog(1); break;
    case 1763:
      // A statement of its own, because the method runs while the arguments of RunMethod are
      // evaluated; a check inside RunMethod would come too late for it.
      CheckRasterTool();
      RunMethod(state, 1, RasterEngraveCommand(0));
      break;
    case 1764:
      CheckRasterTool();
      RunMethod(state, 2, RasterEngraveCommand(1));
      break;
    case 1765: RunMethod(state, 3, Tonavera()); break;
    case 1790:
      CheckRasterTool();
      RunMethod(state, 3, HatchPicture(state.SimulationValue, 0));
      break;
    case 1798:
      CheckRasterTool();
      RunMethod(state, 3, SulcadeCommand(state.SimulationValue));
      break;
    case 1793:
      CheckRasterTool();
      // Counted as kind 2 like code 1764, so the view navigator sets the raster path bit for it;
      // the methods of kind 3 go without.
      RunMethod(state, 2, DitherPicture());
      break;
    case 3095: r.SaveToolFile(); break;
    case 3096: r.LoadToolFile(); break;
    case 3123:
      if (ToolpathsPresent()) CopyPathsToLayer(1);
      break;
    case 3191:
      // The code alone does nothing; the menu opens only when Q was the key.
      if (UpperKey() == 'Q') r.AutoExportMenu();
      break;
    case 7901: r.HelpMenuCommand(); break;
    case 7940: r.OpenManual(); break;
    case 9926:
    case 9927: OutputRasterPaths(); break;
    // Leaving codes arrive here as well, because the loop runs the command before it tests the
    // code.
    default: break;
  }
}

void RasterModuleLoop() {
  TDispatchRoutines& r = DispatchRoutines();
  // Lives for one stay in the module: the last method kind starts at none on each entry, while
  // display kind and palette are filled in from the settings.
  TRasterLoopState state;
  const TRasterEntryState entry = BeginRasterModule(true, state);
  // A close in the module ends its selection as LeaveRasterModule does.
  const TModuleSelectionEnd selectionEnd(DropModuleSelection);
  do {
    // Whatever a command left held aside is its result once it has ended.
    const THoldsOfCommand holds;
    r.MainInputLoop();
    // Cleared between input and command, so an error left over from waiting for input is not
    // charged to the command.
    PendingErrorCode = 0;
    ResetStatusLine();
    // The code is passed by value, but the loop tests the global afterwards, so a command that
    // changes CommandCode decides whether the module goes on.
    RunRasterCommand(CommandCode, state);
    WaitMouseRelease();
  } while (uint16_t(CommandCode) < kLeaveCode);
  LeaveRasterModule(entry);
}

}  // namespace zarn
