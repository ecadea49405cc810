#include "shell/startup.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "construct/help_lines.h"
#include "construct/view_3d.h"
#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/drawing_commands.h"
#include "drawing/left_selection.h"
#include "drawing/point_markers.h"
#include "drawing/section_spline.h"
#include "drawing/selection.h"
#include "drawing/selection_mark.h"
#include "drawing/undo.h"
#include "exchange/output/export_help.h"
#include "exchange/startup_document.h"
#include "fonts/font_catalogue.h"
#include "fonts/font_file.h"
#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/held_aside.h"
#include "foundation/main_window.h"
#include "foundation/named_bitmaps.h"
#include "foundation/platform_helpers.h"
#include "foundation/ram_file.h"
#include "foundation/settings_file.h"
#include "foundation/shipped_data.h"
#include "foundation/software_cursor.h"
#include "foundation/sound_events.h"
#include "foundation/texts.h"
#include "geometry/boolean_merge.h"
#include "geometry/depth_hatching.h"
#include "geometry/freehand.h"
#include "geometry/stroke_outline.h"
#include "machine/machine_dispatch.h"
#include "machine/serial_link.h"
#include "machining/cam_edit_database.h"
#include "machining/job_list.h"
#include "machining/object_overlay.h"
#include "machining/tool_files.h"
#include "machining/tool_list.h"
#include "platform/files.h"
#include "raster/drawing_bitmap.h"
#include "raster/scan/scan_view.h"
#include "relief/construct/relief_recompute.h"
#include "relief/construct/toolpath_preview.h"
#include "relief/filter/relief_mirror_menu.h"
#include "relief/model/files/kept_relief.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_info.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/merge_journal.h"
#include "relief/module/relief_kind_routines.h"
#include "relief/view/relief_pictures.h"
#include "relief/view/render_menu.h"
#include "relief/view/volume_view.h"
#include "shell/colour_schemes.h"
#include "shell/command_note.h"
#include "shell/dispatcher.h"
#include "shell/exit_check.h"
#include "shell/input_loop.h"
#include "shell/main_loop.h"
#include "shell/menu_tables.h"
#include "shell/path_layers.h"
#include "shell/screen_layout.h"
#include "shell/session_log.h"
#include "shell/side_menu.h"
#include "shell/tab_menu.h"
#include "signs/layout/layout_engine.h"
#include "toolpaths/contour_milling.h"
#include "toolpaths/hatch_engine.h"
#include "toolpaths/helix_paths.h"
#include "toolpaths/milling_plan.h"
#include "toolpaths/offset_commands.h"
#include "ui/calculator.h"
#include "ui/file_selection.h"
#include "ui/help_viewer.h"
#include "ui/work_file_cleanup.h"
#include "ui/layer_panel.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/relief_previews.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/text_file_editing.h"
#include "ui/window_title.h"
#include "ui/world_view.h"

namespace zarn {

TFileVar MenuFileVar;
const char* const kMenuFileName = "ZARN.TXT";
uint8_t DataErrorFlag = 0;
uint8_t DrawingMode = 1;
uint8_t ReliefModuleActive = 0;
uint8_t ToolpathLayersPresent = 0;
uint8_t PathLayersPresent = 0;
std::vector<std::string> CommandLineArguments;
uint8_t StartUpWarnings = 0;

namespace {

// The close hook that was in place before the end of the session took it.
std::function<void()> PreviousCloseHook;

// The 35 characters of the write test ("§" in the DOS code page).
constexpr char kWriteTestText[] = "TestStringVNS:0123456789!\"\xF5$%&/()=?";
static_assert(sizeof kWriteTestText - 1 == 35);
constexpr const char* kWriteTestFile = "ZN-TestNam.bak";
// "Program folder:", the label of the folder in the system-folder warning.
constexpr int16_t kTextProgramFolder = 4732;
constexpr const char* kProjectFolderName = "PROJECT";
constexpr const char* kInstallReportFile = "FehlerDatei.TXT";

// The upper case of the DOS code page for the folder comparison: ASCII and
// the umlauts.
std::string UpperDos(std::string s) {
  for (char& c : s) {
    const uint8_t b = uint8_t(c);
    if (b >= 'a' && b <= 'z') c = char(b - 32);
    else if (b == 0x84) c = char(0x8E);  // ä
    else if (b == 0x94) c = char(0x99);  // ö
    else if (b == 0x81) c = char(0x9A);  // ü
  }
  return s;
}

// The path up to and including the first separator after its fourth
// character (the drive and first folder on the original system).
std::string FirstFolder(const std::string& path) {
  for (size_t i = 4; i < path.size(); ++i)
    if (path[i] == '/' || path[i] == '\\') return path.substr(0, i + 1);
  return path;
}

std::string Padded(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string RightAligned(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// The installation files of this system and their roles. The pictures come
// from our bitmap store in place of a resource library; archives are read
// through the archive library, so no packer program is shipped or checked.
// Files whose content belongs to units not built yet (picture archives, the
// direct-output device file, the Type 1 name table) are not checked until
// those units ship them.
struct TInstallFile {
  const char* name;
  int16_t role;  // language text
};
constexpr TInstallFile kInstallFiles[] = {
    {"*.ZZE", 9902}, {"Z4Help.TXT", 9903}, {"ZARN.TX0", 9904}, {"ZARN.TXT", 9905},
    {"icons/index.txt", 9906},
};
// Where the installation report is to be sent.
constexpr const char* kSupportAddress = "support@zarn-cad.example";

// Present means larger than 10 bytes; a wildcard name through a search.
bool InstallFilePresent(const std::string& name) {
  if (name.find_first_of("*?") != std::string::npos) {
    TSearchRec search;
    bool found = false;
    for (int32_t r = SearchFirst(WorkFolder + name, kAttrArchive | kAttrReadOnly, search);
         r == 0 && !found; r = SearchNext(search))
      found = search.size > 10;
    SearchClose(search);
    return found;
  }
  return GetFileSize(WorkFolder + name) > 10;
}

// Ends the program before anything is set up that the end of the session
// would have to take down.
[[noreturn]] void EndBeforeSetUp() {
  std::fprintf(stderr,
               "zarn: the program folder %s cannot be written; the program ends without "
               "changing anything there.\n",
               WorkFolder.c_str());
  platform::ExitProgram(1);
}

void CloseIfOpen(TFileVar& f) {
  if (f.IsOpen()) Close(f);
}

}  // namespace

// --- Start ------------------------------------------------------------------

bool SetWorkingFolder() { return SetUpProgramFolder(); }

namespace {

// The message of the start: work a killed session held aside is back; a
// parked selection that had changed since came back whole.
constexpr int16_t kTextHoldsBack = 10190;
constexpr int16_t kTextHoldsBackWhere = 10191;
constexpr int16_t kTextGivenBackWhole = 10192;
constexpr int16_t kTextMayStandTwice = 10193;
constexpr uint16_t kTextWriteError = 8;

}  // namespace

void PutBackLeftHolds() {
  const TRecordedPutBacks done = PutBackRecordedHolds();
  // A command that ended keeps its new relief: its record goes first and
  // the old rasters it held aside only then, so a kill in between leaves
  // them aside with no hold naming them.
  DropReleasedObjectRasters();
  // What could not be put back stays recorded for a later start.
  if (done.Kept > 0) {
    AppendLogLine(0, "Beiseite gelegte Dateien bleiben fuer den naechsten Start");
    ShowError(kTextWriteError);
  }
  if (done.Done <= 0) return;
  AppendLogLine(0, "Beiseite gelegte Dateien der letzten Sitzung zurueck");
  std::string text = GetText(kTextHoldsBack, -39) + "\r\n" + GetText(kTextHoldsBackWhere, -39);
  if (done.GivenWhole > 0) {
    AppendLogLine(0, "Geparkte Auswahl ganz zurueck, Elemente evtl. doppelt");
    text += "\r\n" + GetText(kTextGivenBackWhole, -39) + "\r\n" + GetText(kTextMayStandTwice, -39);
  }
  ShowWarning(text);
}

void RunProgram(int argc, char** argv) {
  std::srand(unsigned(std::time(nullptr)));
  CommandLineArguments.clear();
  for (int i = 1; i < argc; ++i) CommandLineArguments.emplace_back(argv[i]);
  if (!SetWorkingFolder()) {
    std::fprintf(stderr, "zarn: the program folder %s cannot be created or entered.\n",
                 ChooseProgramFolder().c_str());
    platform::ExitProgram(1);
  }
  // What the units set up before the program runs: the named pictures and
  // the slots of the own windows.
  LoadBitmapStore(ProgramFolder);
  InitOwnWindows();
  InstallCalculator();
  Assign(MenuFileVar, ProgramFolder + kMenuFileName);
  StartUpInit();
  OpenStartupDocument(CommandLineArguments);
  MainLoop();
  EndSession();
}

bool ProgramInSystemFolder(const std::string& programPath, const std::string& systemFolder) {
  if (programPath.empty() || systemFolder.empty()) return false;
  const std::string program = UpperDos(programPath);
  const std::string system = UpperDos(systemFolder);
  if (UpperDos(FirstFolder(programPath)) == UpperDos(FirstFolder(systemFolder))) return true;
  const size_t x86 = system.find(" (X86)");
  if (x86 == std::string::npos) return false;
  const std::string cut = system.substr(0, x86);
  return program.compare(0, cut.size(), cut) == 0;
}

bool FolderIsSystemFolder(const std::string& folder) {
  static const char* const kSystemFolders[] = {"/usr/", "/opt/",   "/etc/",   "/var/",
                                               "/bin/", "/sbin/",  "/lib/",   "/lib32/",
                                               "/lib64/", "/libx32/", "/boot/"};
  if (folder.empty()) return false;
  const std::string path = folder.back() == '/' ? folder : folder + "/";
  for (const char* system : kSystemFolders)
    if (path.compare(0, std::strlen(system), system) == 0) return true;
  return false;
}

bool CheckProgramFolderLocation() { return FolderIsSystemFolder(ProgramFolder); }

bool WriteTest() {
  const std::string name = WorkFolder + kWriteTestFile;
  const int32_t before = PendingErrorCode;
  PendingErrorCode = 0;
  bool ok = true;
  {
    TFileVar f;
    Assign(f, name);
    Rewrite(f, 1);
    uint32_t put = 0;
    BlockWrL(f, kWriteTestText, 35, put);
    Close(f);
    ok = PendingErrorCode == 0 && put == 35;
  }
  if (ok) {
    char back[1000] = {};
    TFileVar f;
    Assign(f, name);
    Reset(f, 1, 2);
    uint32_t got = 0;
    BlockRdL(f, back, sizeof back, got);
    Close(f);
    ok = PendingErrorCode == 0 && got == 35 && std::memcmp(back, kWriteTestText, 35) == 0;
  }
  // The test file goes in every case; a failure to delete it counts too.
  if (IsFilePresent(name) && ::unlink(platform::ToHostPath(name).c_str()) != 0) ok = false;
  PendingErrorCode = ok ? before : PendingErrorCode;
  return ok;
}

void ResetWorkFileAttributes(const std::string& folder) {
  static const char* const kOwnFiles[] = {"*.TMP", "*.TMR", "*.PAR", "*.BAK", "*.PRO",
                                          "MENUREC.TXT", "FehlerDatei.TXT"};
  for (const char* pattern : kOwnFiles) {
    TSearchRec search;
    for (int32_t r = SearchFirst(folder + pattern, kAttrReadOnly | kAttrArchive, search); r == 0;
         r = SearchNext(search))
      if (search.attr != kAttrArchive) SetFAttr(folder + search.name, kAttrArchive);
    SearchClose(search);
  }
}

void EnsureProjectFolder() {
  const std::string folder = WorkFolder + kProjectFolderName;
  if (!DirExists(folder)) ForceFolder(folder);
  if (DirExists(folder))
    WriteStatusLine(1, GetText(9897, -39) + " " + folder, kStatusWhite, kStatusBlack);
}

void CheckDrawingData() {
  WriteStatusLine(1, GetText(2877, -39), kStatusWhite, kStatusBlack);
  int32_t layerErrors = 0;
  RepairAllLayers(layerErrors);  // counts and repairs the damaged values
  int32_t textErrors = 0;
  RepairSignFile(textErrors);
  const int32_t sum = layerErrors + textErrors;
  if (sum > 0) {
    AppendLogLine(0, "Layerdatenfehler= " + std::to_string(layerErrors) + " Textdatenfehler= " +
                         std::to_string(textErrors));
    ShowWarning(GetText(1234, -39) + "\r\n" + std::to_string(sum) + " " + GetText(278, -29));
    Delay(200);
  }
  DrawIdleStatusLine();
}

std::string StartUpWarningText(uint8_t bits) {
  if (bits == 0) return {};
  const std::string program = GetText(kTextProgramFolder, -15) + " " + ProgramFolder;
  std::string text = "F: " + RightAligned(std::to_string(bits), 2);
  auto line = [&text](const std::string& s) { text += "\r\n" + s; };
  if (bits == 1) {
    line(GetText(1505, -29));
    line(program);
    line(GetText(4079, -39));
    line(GetText(4080, -39));
  } else if (bits % 2 == 0) {
    line(GetText(4021, -39));
    line(GetText(4022, -39));
  } else {
    line(GetText(1505, -29));
    line(program);
    line(GetText(4021, -39));
    line(GetText(4079, -39));
    line(GetText(4080, -39));
  }
  return text;
}

void ShowStartUpWarnings(uint8_t bits) {
  const std::string text = StartUpWarningText(bits);
  if (!text.empty()) ShowWarning(text);
}

void WaitForStartKey() {
  ClearKeyQueue();
  for (int step = 0; step < 101; ++step) {
    PumpMessages();
    UpdateMouseButtons();
    if (KeyPressed()) {
      // An extended key comes as 0 and its scan code.
      if (ReadKey() == 0 && KeyPressed()) ReadKey();
      return;
    }
    if (GetMouseButtons() != 0) return;
    Delay(20);
  }
}

void StartUpInit() {
  PendingErrorCode = 0;
  StartUpWarnings = 0;
  if (CheckProgramFolderLocation()) StartUpWarnings |= kWarnInSystemFolder;
  if (!WriteTest()) {
    StartUpWarnings |= kWarnWriteTestFailed;
    CommandCode = 9999;
    EndBeforeSetUp();
  }

  InitGreyImageHeader();
  ViewType = 254;
  DrawingMode = 1;
  MenuDisplayFlags = 7;
  // The shared element buffers are not allocated yet: nothing to clear.

  LoadSettings();
  if (PendingErrorCode > 0) StartUpWarnings |= kWarnSettingsError;
  // Fresh program files came with an update: the user's language and menu
  // set go over them again before the texts and menus are opened.
  if (ShippedDataRefreshed) ReapplyLanguageChoice();
  uint8_t display[122];
  ReadSection(3, display, sizeof display);
  ApplyColourScheme(int16_t(uint16_t(display[120]) | uint16_t(display[121]) << 8));

  PaletteSize = 245;
  RepaintHook = RedrawView;
  HelpHook = ShowCommandHelp;
  HelpLineSnapHook = [](TProfilePointRec& point) { SnapToHelpLines(point); };
  PrePaintHook = BeforePaintHook;
  // The save dialog of drawings edits the note lines of the sign's header.
  static_assert(sizeof(SignHeader.Notes) == sizeof(TFileNote));
  CurrentNoteHook = [] { return reinterpret_cast<TFileNote*>(&SignHeader.Notes[0][0]); };
  FacetToReliefHook = FacetPreviewHook;
  WriteHelixPathHook = WriteHelixPath;
  LoadProfileHeightsHook = LoadProfileHeights;
  CurrentReliefCellSizeHook = CurrentReliefCellSizes;
  SaveReliefHook = SaveReliefCommand;
  HatchContoursHook = HatchInsideContours;
  OutlineRecordsHook = OutlineRecordsOf;
  ObjectNumberOverlayHook = DrawObjectNumberOverlay;
  ContourMillForObjectHook = ContourMillForObject;
  PlanReliefRangeHook = [](int16_t& low, int16_t& high, float& step) {
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    low = h.MinHeight;
    high = h.MaxHeight;
    step = h.HeightStep;
    return std::isfinite(step);
  };
  PlanReliefInfoHook = [](bool open) { open ? ShowCurrentReliefInfo(0) : CloseReliefInfo(); };
  JobList3DViewHook = [](uint16_t flags) { Show3DView(flags); };
  DragRepeatHook = [] { return (DragFlags & 1) != 0; };
  InstallToolDialogHooks();
  InstallReliefKindRoutines();
  ReliefLayerHooks().CopyReliefFlipped = ReverseReliefRows;
  RenderReliefHook = [](uint8_t contrast, uint8_t q, uint8_t smoothing, int16_t viewType,
                        const TElementRec& light, double turn, double tilt) {
    TLightRec point;
    point.X = light.X;
    point.Y = light.Y;
    point.Z = light.Z;
    RenderShadedRelief(contrast, q, smoothing, viewType, point, turn, tilt);
  };
  ExportHelpRoutines().VolumeViewCommand = VolumeViewCommand;
  ExportHelpRoutines().ScreenPictureMenu = ScreenPictureMenu;
  ReliefPictureRoutines().BmpToJpeg = ConvertBmpToJpeg;
  SplineEditorShell = {[] { return SideMenuPage; }, ShowMenuPage, SetMenuFlags, MainInputLoop,
                       [](int16_t code) {
                         uint8_t cursorMode = 0;
                         CommandCode = code;
                         DispatchCommand(cursorMode);
                       }};

  CreateMainWindow(0, 3);
  BeginDrawing();
  ApplyDisplaySettings();
  PumpMessages();

  OpenTextFile();
  if (!MenuFileVar.IsAssigned()) Assign(MenuFileVar, ProgramFolder + kMenuFileName);
  Reset(MenuFileVar, 1, 0);

  SetupScreen();

  ResetWorkFileAttributes(WorkFolder);
  ResetWorkFileAttributes(WorkFolder + kProjectFolderName + "/");
  // What the last session held aside when it was killed goes back before
  // any work file is checked, emptied or deleted.
  PutBackLeftHolds();

  PreviousCloseHook = CloseHook;
  CloseHook = [] { EndSession(); };
  CaptureMouse();

  FitViewToBox(WorkArea);
  UpdateWindowTitle(kProgramVersion);
  const TButtonRec area = DrawingAreaRect();
  FillStartupGradient(0, area.X1, area.Y1, area.X2, area.Y2);
  PlaySoundEvent(10);

  InitFontUnit();
  if (!FileExists(WorkFolder + kFontCatalogueName)) RebuildFontCatalogue(true);

  ResetRamFileTable();
  for (int i = 1; i <= kElementHandles; ++i) ElementFileKinds[i] = 0;

  TabMenuBuiltReady = 1;
  ReloadMenus();

  CursorMode = 4;
  ClearKeyQueue();

  for (int16_t n = 0; n <= HighestLayer; ++n) {
    std::string layer;
    LayerFileName(n, layer);
    EnsureFileExists(layer);
  }
  ResetCurrentFont();
  EnsureWorkFiles();
  // The exit's clearing a kill cut short is finished first: what is left
  // of the drawing is no drawing of the user's.
  FinishInterruptedClearing();
  // What the last session left selected is the user's work: it goes back
  // to its layer, or stays selected when it cannot.
  RecoverLeftSelection();
  LoadStartTools();
  EnsureEditDatabase();

  CheckFontsPresent();

  StatusState = 0;
  PollInput();
  WaitMouseRelease();
  ReleaseMouse();

  WriteSessionLog();

  LoadSignHeader();
  LoadScanGeometry();
  ToolpathLayersPresent = AnyLayerHasData(1) ? 1 : 0;
  PathLayersPresent = AnyLayerHasData(2) ? 1 : 0;

  EnsureProjectFolder();
  CheckDrawingData();
  // A merge that a crash cut short is taken back before the session works
  // on the relief.
  RecoverInterruptedMerge();
  // Undo copies of the last session belong to a relief that may be gone.
  ClearReliefUndoStore();
  ShowStartUpWarnings(StartUpWarnings);
  WaitForStartKey();
}

// --- Installation -------------------------------------------------------------

std::vector<std::string> InstallationReport(int& missing) {
  missing = 0;
  std::vector<std::string> lines;
  for (const TInstallFile& file : kInstallFiles) {
    std::string line =
        Padded("\"" + std::string(file.name) + "\"", 20) + " " + GetText(file.role, -19);
    line = Padded(line, 40).substr(0, 40);
    const bool present = InstallFilePresent(file.name);
    if (!present) ++missing;
    line += " :  " + GetText(present ? 9907 : 9908, -39);
    if (line.size() > 80) line.resize(80);
    lines.push_back(line);
  }
  return lines;
}

void CheckInstallation() {
  int missing = 0;
  const std::vector<std::string> lines = InstallationReport(missing);
  if (missing == 0) return;
  SignalAttention();
  ShowWarning(GetText(9898, -39) + "\r\n" + GetText(9899, -39) + "\r\n" + GetText(9900, -39) +
              "\r\n" + GetText(9901, -39) + "\r\n" + kSupportAddress);
  const std::string report = WorkFolder + kInstallReportFile;
  TFileVar f;
  Assign(f, report);
  RewriteT(f);
  for (const std::string& line : lines) unchecked::WriteLn(f, line);
  Close(f);
  EditTextFileIfExists(report);
}

// --- End --------------------------------------------------------------------

void ConfirmExit() {
  WaitMouseRelease();
  ClearKeyQueue();
  HideCursor();
  bool yes = false;
  AskYesNoText(10, yes);
  CommandCode = yes ? 9999 : 0;
}

void CurrentReliefCellSizes(float& cellX, float& cellY) {
  cellX = cellY = 0.0f;
  if (!CurrentReliefHasData()) return;
  TReliefHeader header{};
  ReadCurrentReliefHeader(header);
  cellX = header.CellX;
  cellY = header.CellY;
}

void BeforePaintHook() {
  HideCursor();
  CloseTopButtonTooltip();
  CloseLayerTooltip();
  ResetHoverHelp();
}

void ClearTemporaryFiles() {
  AppendLogLineStamped("Abbruch - Datenfehler: Clr TMP-Daten");
  TSearchRec search;
  for (int32_t r = SearchFirst(WorkFolder + "*.TM?", kAttrArchive | kAttrReadOnly, search);
       r == 0; r = SearchNext(search)) {
    std::string upper = UpperDos(search.name);
    if (upper.find(".TMP") == std::string::npos && upper.find(".TMR") == std::string::npos)
      continue;
    TFileVar f;
    Assign(f, WorkFolder + search.name);
    Rewrite(f, 1);
    Close(f);
  }
  SearchClose(search);
  NewSign();
}

void ResetSettingsFile() {
  AppendLogLineStamped("Abbruch - Datenfehler: Clr ZARN.PAR");
  TFileVar f;
  Assign(f, WorkFolder + kSettingsFileName);
  Rewrite(f, 1);
  Close(f);
  LoadSettings();
}

void DataErrorMenu() {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = int16_t(ScreenLastColumn / 2 - 100);
  menu.Y = int16_t(ScreenLastRow / 2 - 32);
  menu.Title = GetText(1234, -39);
  TMenuInfoLines info{};
  info[0] = GetText(764, -39);
  info[1] = GetText(765, -39);
  menu.InfoLines = &info;
  menu.Items[1] = GetText(2726, -39);
  menu.Icons[1] = "LayLoesch";
  menu.Items[2] = GetText(2636, -39);
  menu.Icons[2] = "Parameter";
  menu.Selected = 1;
  RunMenu(menu);
  if (menu.Selected == 1) ClearTemporaryFiles();
  else if (menu.Selected == 2) ResetSettingsFile();
}

void EndSession() {
  // A close request during a command lands here inside it: the files it
  // holds aside come back first, so that nothing below deletes the user's
  // relief and a save on the way out saves it, not the working copy. A
  // hold that could not go back stays recorded, and the relief scratch it
  // may name with it, for the next start.
  const bool allPutBack = PutBackHeldAside();
  PlaySoundEvent(30);
  Delay(600);
  if (allPutBack)
    for (const char* name : {"RELAR0.BAK", "RELAR1.TMR", "RELAR1.BAK", "RELAR2.TMR", "RELAR2.BAK"})
      if (IsFilePresent(WorkFolder + name)) DeleteFileIfExists(WorkFolder + name);
  CloseHook = PreviousCloseHook;

  if (DataErrorFlag) {
    DataErrorMenu();
  } else {
    // A parked selection that cannot come back whole stays parked (text 8
    // shown) for the next start, and the module's picks stay out of the
    // layer; a selection the layer cannot take (text 8) stays in its file,
    // where the next start gives it back.
    // A selection a command changed unrecorded and left unmarked goes back
    // as it was before the command; one the session holds as the user's is
    // the user's as it stands.
    // A close inside a module ends the module's selection (a paste made
    // there) as the module's exit does.
    EndModuleSelection();
    if (!SelectionHoldsUserRecords()) (void)PutBackKeptSelection();
    // Whatever module parked the selection (the mark says so), it comes
    // back before the question, so that a save writes it and a clearing
    // does not empty it unread.
    const bool parked = SelectionParked() ||
                        (ReliefModuleActive && GetFileSize(WorkFolder + kIntermediateFile) > 1);
    const bool takenBack = !parked || TakeBackParkedSelection();
    // To the layer the selection belongs to, not one a command interrupted
    // by the close had made current for its output.
    const bool givenBack = takenBack && GiveSelectionBack(SelectionHomeFile(), kCopyDraw);

    uint8_t display[122];
    ReadSection(3, display, sizeof display);
    EncodeProfilePointRec(WorkArea.Min, display + 14);
    EncodeProfilePointRec(WorkArea.Max, display + 23);
    WriteSection(3, display, sizeof display);

    uint8_t general[153];
    ReadSection(0, general, sizeof general);
    const uint32_t milliseconds = LoadUInt32LE(general + 48);
    const uint32_t seconds = LoadUInt32LE(general + 52) + milliseconds / 1000;
    StoreUInt32LE(general + 48, 0);
    StoreUInt32LE(general + 52, seconds);
    WriteSection(0, general, sizeof general);

    // The question's clearing would empty the selection file with the
    // records the layer could not take.
    if (display[87] == 0 && givenBack) ExitCheck(-1, 2);
    CheckTextDefaults();
    LoadOrSaveSettings(0);
  }

  // A port left open and a driver's state go with the session.
  CloseComPort();
  FreeMachineStateAtExit();
  FreeLayoutState();
  AppendLogLineStamped("Ende: ");
  if (allPutBack) CreateEmptyFile(WorkFolder + "RELAR0.BAK");
  CloseOpenElementFiles();
  FreeFontData();
  DeletePathLayerFiles(0);
  CloseIfOpen(MenuFileVar);
  CloseTextFile();
  ReleaseMenuTables();
  FreeUndoStores();
  ReleaseMouse();
  SetArrowCursor();
  CloseMainWindow();
}

}  // namespace zarn
