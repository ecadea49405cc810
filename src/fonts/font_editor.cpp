/*
 * Runs the font editor as a module of the drawing program, with its own command loop, view and
 * menus. FontEditState holds the font and character being edited, while the character itself lives
 * in an element file in WorkFolder. Loading copies a glyph into that file, the tools and the
 * display work on it, and storing writes it back into the font. The intermediate file exchanges
 * contours with the drawing. Most glyph calls use the currently loaded font, so commands load the
 * right one before writing.
 */
#include "fonts/font_editor.h"

#include <cmath>
#include <cstring>

#include "drawing/import_postprocess.h"
#include "drawing/selection.h"
#include "fonts/bin_font.h"
#include "fonts/character_commands.h"
#include "fonts/character_direction.h"
#include "fonts/character_view.h"
#include "fonts/font_catalogue.h"
#include "fonts/font_file.h"
#include "fonts/font_format.h"
#include "fonts/font_overview.h"
#include "fonts/font_wide_ops.h"
#include "fonts/auto_kerning.h"
#include "fonts/path_font.h"
#include "fonts/truetype_import.h"
#include "fonts/type1_import.h"
#include "fonts/lz1_font.h"
#include "fonts/zei_font.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/arc_fitting.h"
#include "geometry/record_lists.h"
#include "platform/canvas.h"
#include "shell/dispatcher.h"
#include "shell/screen_layout.h"
#include "shell/side_menu.h"
#include "ui/drawing_frame.h"
#include "ui/file_selection.h"
#include "ui/info_panel.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

// FontState is 1 with a font open and 255 without one. It outlives a run of the editor, so the
// next start can take up the same font.
TFontEditState FontEditState;

namespace {

constexpr int16_t kCellLineColour = 11;
constexpr int16_t kOriginColour = 13;
constexpr uint8_t kCellDotGrey = 0x80;
// The marker colour of the colour scheme (light red, as the construction marks).
constexpr int16_t kCharacterColour = 12;
constexpr int16_t kExpandColour = 12;
constexpr uint8_t kEditorMenuFlags = 0;
constexpr uint8_t kNormalMenuFlags = 7;
constexpr int16_t kFolderSection = 50;
constexpr int16_t kTextImportTitle = 1352;
constexpr int16_t kTextContourTitle = 1627;
constexpr int16_t kTextCharFileTitle = 1354;
constexpr int16_t kTextCatalogueItem = 5190;
constexpr uint16_t kLeaveModule = 9900;

// The section holds a length byte followed by the path, the same layout that StoreImportFolder
// writes.
std::string ImportFolder() {
  uint8_t s[256] = {};
  ReadSection(kFolderSection, s, sizeof s);
  return std::string(reinterpret_cast<const char*>(s) + 1, s[0]);
}

void StoreImportFolder(const std::string& path) {
  uint8_t s[256] = {};
  // The cut to 255 keeps the length within its single byte and the text within the 256-byte
  // buffer.
  const std::string folder = GetDirPart(path).substr(0, 255);
  s[0] = uint8_t(folder.size());
  std::memcpy(s + 1, folder.data(), folder.size());
  WriteSection(kFolderSection, s, sizeof s);
}

// The arc-fitting tolerance: the single at byte 27 of settings section 0.
float ArcFitTolerance() {
  uint8_t s[153] = {};
  ReadSection(0, s, sizeof s);
  float t = 0.0f;
  // Copied byte by byte because offset 27 is not aligned for a float. A NaN or infinite value
  // becomes 0, which FitCharacterArcs takes as no fitting.
  std::memcpy(&t, s + 27, sizeof t);
  return std::isfinite(t) ? t : 0.0f;
}

std::string WithoutFolder(const std::string& path) {
  const size_t slash = path.find_last_of("/\\:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A font of the import folder picked by the user; its folder is kept.
std::string PickImportFile(const std::string& ext) {
  std::string name;
  SelectFileName(ImportFolder(), ext, 0, 0, name);
  // Stored only after a real choice, so cancelling keeps the folder of the last import.
  if (!name.empty()) StoreImportFolder(name);
  return name;
}

}  // namespace

std::string EditorFile(const char* name) { return WorkFolder + name; }

void ResetFontEditState() {
  FontEditState.FontPath.clear();
  FontEditState.FontState = 255;
  FontEditState.CharCode = 65;
  FontEditState.CharWidth = 0.0f;
}

// Both conditions are needed: FontImportMenu sets the state to 255 but leaves the path in place.
bool EditorHasFont() { return !FontEditState.FontPath.empty() && FontEditState.FontState == 1; }

bool RequireEditorFont() {
  if (EditorHasFont()) return true;
  ShowError(kTextNoFont);
  return false;
}

// --- The view ------------------------------------------------------------------------------

std::string CellStatusText() {
  if (!EditorHasFont()) return GetText(kTextNoFontStatus, 39);
  const int32_t code = FontEditState.CharCode;
  // Refreshes the stored width as a side effect, so it follows the current character whenever the
  // cell is drawn.
  FontEditState.CharWidth = CharAdvance(code);
  std::string width;
  RealToText(6, 2, width, FontEditState.CharWidth);
  // The label without its two leading blanks between code and character.
  std::string label = CharacterLabel(code);
  label.erase(3, 1);
  return FontEditState.FontPath + " " + HeaderString(CurrentFontHeader.FontName, 33) + " #" +
         label + " >" + width;
}

void DrawCharacterCell() {
  SetColorMode(platform::kRop2CopyPen, kCellLineColour);
  for (float y : kCellGuides) {
    MoveToWorld(kCellLeft, y);
    LineToWorld(kCellRight, y);
  }
  MoveToWorld(0.0f, kCellBottom);
  LineToWorld(0.0f, kCellTop);
  const TScreenAreaRec area = DrawingArea();
  const int16_t left = area.Left, right = area.Right;
  // A dot at every whole font unit from -3 to 24 and -5 to 15, 28 by 21 points in all; those left
  // or right of the drawing area are skipped.
  for (int32_t x = -3; x <= 24; ++x)
    for (int32_t y = -5; y <= 15; ++y) {
      int16_t sx = 0, sy = 0;
      WorldToScreen(sx, sy, float(x), float(y));
      if (sx >= left && sx <= right && ScreenBottom - sy < 1000) PutGreyPixel(sx, sy, kCellDotGrey);
    }
  SetColorMode(platform::kRop2CopyPen, kOriginColour);
  DrawMarker(1, 0.0f, 0.0f);
  ResetWriteMode();
  ClearStatusLine();
  WriteTextCellPlain(1, 2, CellStatusText(), kStatusBlack, kStatusWhite);
}

// The cell is drawn first so that the character's strokes lie on top of the guides and dots.
void RedrawCharacter() {
  DrawCharacterCell();
  DrawCharacterFile(EditorFile(kCharacterFile), platform::kRop2CopyPen, kCharacterColour, true);
}

// Fits the whole character cell into the drawing area and redraws it. Commands that change the
// character call this last to show their result.
void ShowEditorView() {
  TBoxRec box{};
  box.Min = {kOpBoxMin, kCellLeft, kCellBottom};
  box.Max = {kOpBoxMax, kCellRight, kCellTop};
  ViewStored = 0;
  FitViewToBox(box);
  RedrawCharacter();
}

namespace {

void ZoomEditorWindow() {
  TBoxRec box{};
  uint8_t ok = 0;
  InputWindowRect(box, ok);
  // Without a valid rectangle the present view stays untouched.
  if (!ok) return;
  ViewStored = 0;
  FitViewToBox(box);
  RedrawCharacter();
}

}  // namespace

// --- Characters ----------------------------------------------------------------------------

void LoadCharacter() {
  if (!RequireEditorFont()) return;
  uint16_t code = FontEditState.CharCode;
  ChooseCharacter(1, FontEditState, code);
  // Codes below 32 are not characters of a font and count here as no choice, so the state and the
  // character file stay as they were.
  if (code < 32) return;
  FontEditState.CharCode = code;
  ReadGlyphToElementFile(EditorFile(kCharacterFile), code);
  ShowEditorView();
}

// The record count and the extents are checked before the user is asked for a code, so a character
// that is empty or too large never reaches the font.
void StoreCharacter() {
  if (!RequireEditorFont()) return;
  const std::string file = EditorFile(kCharacterFile);
  if (RecordCountQuiet(file) < 2) {
    ShowError(kTextNoRecords);
    return;
  }
  TBoxRec box{};
  CharacterExtents(box);
  if (box.Min.X < -kGlyphLimit || box.Min.Y < -kGlyphLimit || box.Max.X > kGlyphLimit ||
      box.Max.Y > kGlyphLimit) {
    ShowError(kTextOutsideCell);
    return;
  }
  uint16_t code = FontEditState.CharCode;
  ChooseCharacter(1, FontEditState, code);
  if (code < 32) return;
  FontEditState.CharCode = code;
  // The loaded font is shared, and the preview of the font choice replaces it with each selection.
  // ReplaceGlyph is given no font name, so the edited font is loaded first.
  LoadFontFile(FontEditState.FontPath);
  ReplaceGlyph(file, code);
  // The advance becomes the right edge of the drawn character: one reaching from 0.5 to 9.25 gets
  // 9.25.
  SetCharAdvance(code, box.Max.X);
  ReloadCurrentFont();
  ShowEditorView();
}

// With a positive tolerance, lines are turned into arcs where they fit; with 0, also the result of
// an unreadable setting, the records are copied as they are.
void FitCharacterArcs(const std::string& source, const std::string& target) {
  const float tolerance = ArcFitTolerance();
  if (tolerance > 0.0f) {
    NormaliseAndFitArcs(source, target, 0, float(2.0 * M_PI), tolerance, 10000.0f);
  } else {
    // The source stays; an append that is not whole is taken back and shown.
    (void)CopyComplete(source, target, 0, 0);
  }
}

void TakeIntermediateContours() {
  // Returning quietly on an empty file lets RunFontEditor call this at each start without checking
  // first.
  if (RecordCountQuiet(EditorFile(kIntermediateFile)) < 1) return;
  // The intermediate contours stay where they are; a scratch copy that is
  // not whole (text 8 shown) goes no further.
  if (CopyComplete(EditorFile(kIntermediateFile), EditorFile(kCharacterScratch), kCopyOverwrite, 0))
    FitCharacterArcs(EditorFile(kCharacterScratch), EditorFile(kCharacterFile));
  ShowEditorView();
}

// --- Fonts ---------------------------------------------------------------------------------

void ChooseEditorFont() {
  std::string font = FontEditState.FontPath;
  // The empty sample makes the preview show its built-in text. An empty result means cancelled and
  // leaves path and state unchanged.
  ChooseFont(font, "");
  if (font.empty()) return;
  FontEditState.FontPath = font;
  FontEditState.FontState = 1;
  LoadFontFile(font);
  ShowEditorView();
}

void NewFontFile() {
  std::string name;
  SelectFileName(WorkFolder, ".ZZE", 0, 1, name);
  if (name.empty()) return;
  FontEditState.FontPath = name;
  FontEditState.CharCode = 1;
  FontEditState.FontState = 1;
  // Fonts are files of the program folder, whatever folder was shown.
  const std::string file = FontFileName(name);
  // Has to come before WriteEmptyFontFile, which writes the header in memory; otherwise the new
  // file would start with the header of the font loaded before.
  ResetCurrentFont();
  WriteEmptyFontFile(file);
  SetCurrentFontFile(file);
  LoadFontFile(file);
  // Offered only now that the file exists, so a rebuild can include the new font.
  FontCatalogueMenu();
  ShowEditorView();
}

// True only when a name was written. Files shorter than a header and fonts with a name of their
// own are left alone; an empty name and the default name both count as unnamed. The new name is
// built from the file name behind an arrow.
bool NameUnnamedFont(const std::string& path) {
  if (!FileExists(path) || GetFileSize(path) < kFontHeaderSize) return false;
  const std::string name = ReadFontName(path);
  if (!name.empty() && name != kEmptyFontName) return false;
  return RewriteFontName(path, "-> " + NameWithoutExt(WithoutFolder(path)));
}

// The picked file only determines the folder; every .ZZE file found there is then examined.
void RenameUnnamedFonts() {
  const std::string picked = PickImportFile(".ZZE");
  if (picked.empty()) return;
  const std::string folder = GetDirPart(picked);
  WriteTextCellPlain(1, 2, std::string(20, ' '), kStatusBlack, kStatusWhite);
  TSearchRec rec;
  for (int32_t found = SearchFirst(folder + "*.ZZE", 0x20, rec); found == 0;
       found = SearchNext(rec)) {
    const std::string path = folder + rec.name;
    WriteTextCellPlain(1, 2, path, kStatusBlack, kStatusWhite);
    NameUnnamedFont(path);
    // Tested after each file, so Escape stops between two fonts and never in the middle of one.
    // Both ways out of the loop reach SearchClose.
    if (CheckEscAbort()) break;
  }
  SearchClose(rec);
}

void ImportBinaryFont(uint8_t mode) {
  const std::string name = PickImportFile(".BIN");
  if (name.empty()) return;
  // The converter is given no separate path and finds its source file through the state, so this
  // has to be set before the call.
  FontEditState.FontPath = name;
  FontEditState.FontState = 1;
  ConvertBinFont(mode, FontEditState);
  FontCatalogueMenu();
}

void ImportLz1Font() {
  const std::string name = PickImportFile(".LZ1");
  if (name.empty()) return;
  FontEditState.FontPath = name;
  FontEditState.FontState = 1;
  ConvertLz1Font(FontEditState);
  FontCatalogueMenu();
}

// The backup's name is derived from FontPath, so this must run before a command puts another font
// there. Calling it without a font or without a backup does nothing.
void DeleteFontBackup() {
  if (FontEditState.FontPath.empty()) return;
  std::string backup;
  ChangeExtension(FontEditState.FontPath, ".BAK", backup);
  if (FileExists(backup)) DeleteFileIfExists(backup);
}

// --- Menus ---------------------------------------------------------------------------------

void FontImportMenu() {
  // A cancelled menu or a failed import leaves the editor without a font.
  FontEditState.FontState = 255;
  TMenuRec menu;
  InitMenuAtPointer(menu, kTextImportTitle);
  menu.Items[1] = GetText(808, -20);
  menu.Items[2] = "Windows TTF";
  menu.Items[3] = GetText(810, -20);
  menu.Items[4] = GetText(811, -20);
  menu.Items[5] = GetText(812, -20);
  menu.Items[6] = GetText(813, -20);
  menu.Items[7] = GetText(kTextCatalogueItem, -20);
  RunMenu(menu);
  switch (menu.Selected) {
    case 1: ImportType1Font(FontEditState); break;
    case 2: ImportWindowsFont(); break;
    case 3: ImportBinaryFont(0); break;
    case 4: ImportBinaryFont(1); break;
    case 5: ConvertZeiFont(FontEditState); break;
    case 6: ImportLz1Font(); break;
    case 7: FontCatalogueMenu(); break;
    default: break;
  }
}

void ContourToolsMenu() {
  TMenuRec menu;
  InitMenuAtPointer(menu, 0);
  menu.Title = GetText(kTextContourTitle, -25);
  menu.Items[1] = GetText(1628, -20);
  menu.Items[2] = GetText(1629, -20);
  menu.Items[3] = GetText(1630, -20);
  RunMenu(menu);
  switch (menu.Selected) {
    case 1: ReverseCharacterCommand(); break;
    case 2: CheckCharacterDirection(); break;
    case 3: CheckAllDirections(); break;
    default: break;
  }
}

// The character joins the intermediate behind what it holds, which may be
// the user's parked selection: expanded in a file of its own first.
void CharacterToDrawing() {
  const std::string expanded = EditorFile(kContourScratchFile);
  // An expansion that is not whole writes nothing: no older scratch joins.
  DeleteFileIfExists(expanded);
  ExpandCurveRecords(EditorFile(kCharacterFile), expanded, kExpandColour, 2);
  // The records join in a single append after the expansion is finished, and the character file
  // itself is only read.
  const bool joined = AppendRecordList(EditorFile(kIntermediateFile), LoadRecordList(expanded));
  DeleteFileIfExists(expanded);
  if (!joined) ShowError(8);
}

void CharacterFileMenu() {
  TMenuRec menu;
  InitMenuAtPointer(menu, kTextCharFileTitle);
  menu.Items[1] = GetText(1631, -20);
  menu.Items[2] = GetText(1355, -20);
  menu.Items[3] = GetText(1017, -16);
  // The paste item is grey while the intermediate file is empty.
  menu.Colours[2] = RecordCountQuiet(EditorFile(kIntermediateFile)) < 1 ? 3 : 1;
  RunMenu(menu);
  switch (menu.Selected) {
    case 1:
      // The scratch copy is emptied along with the character, so no contours of the old one remain
      // in either file.
      CreateEmptyFile(EditorFile(kCharacterFile));
      CreateEmptyFile(EditorFile(kCharacterScratch));
      ShowEditorView();
      break;
    case 2: TakeIntermediateContours(); break;
    case 3: CharacterToDrawing(); break;
    default: break;
  }
}

// --- The module ----------------------------------------------------------------------------

void RunFontEditorCommand(int16_t code) {
  TDispatchRoutines& r = DispatchRoutines();
  switch (code) {
    case 1092:
      r.CadParameterMenu();
      ShowEditorView();
      break;
    case 1105:
    case 1106: ShowEditorView(); break;
    case 1107: ZoomEditorWindow(); break;
    case 8971:
      // Here and in the cases for choosing, converting and creating a font, the backup goes first,
      // while FontPath still names the font being left.
      DeleteFontBackup();
      FontImportMenu();
      break;
    case 8972: break;  // accepted and ignored
    case 8973:
      DeleteFontBackup();
      ChooseEditorFont();
      break;
    case 8974: LoadCharacter(); break;
    case 8975: StoreCharacter(); break;
    case 8976: SetLeftEdgeCommand(); break;
    case 8977: SetAdvanceWidth(); break;
    case 8978:
      DeleteFontBackup();
      ConvertToPathFont(FontEditState);
      break;
    case 8979: ContourToolsMenu(); break;
    case 8980: TransferCharacters(0); break;
    case 8981: TransferCharacters(1); break;
    case 8982: DeleteCharacters(); break;
    case 8983: CopyFromFontCommand(); break;
    case 8984:
      DeleteFontBackup();
      NewFontFile();
      break;
    case 8986: AutoKerningCommand(FontEditState); break;
    case 8987: FontNameDialog(); break;
    case 8988: ShowFontOverview(FontEditState); break;
    case 8990: ShiftAllCharacters(); break;
    case 8994: RenameUnnamedFonts(); break;
    case 8995: ScaleAllCharacters(); break;
    case 8996: CharacterFileMenu(); break;
    default: break;
  }
}

// Enters the editor, runs its commands and returns to the drawing. Module mode, grid, view and
// menu page are kept in locals and put back at the end, so a setting newly changed on entry needs
// its counterpart below the loop.
void RunFontEditor() {
  TDispatchRoutines& r = DispatchRoutines();
  const int16_t keptModule = ModuleMode;
  ModuleMode = kFontEditorModuleMode;
  const float keptGridX = GridX, keptGridY = GridY;
  // The drawing's grid is switched off while characters are edited.
  GridX = GridY = 0.0f;
  TBoxRec keptView{};
  keptView.Min = {kOpBoxMin, ViewLeft, ViewBottom};
  keptView.Max = {kOpBoxMax, ViewRight, ViewTop};

  r.SetMenuFlags(kEditorMenuFlags);
  FullDrawingAreaLayout();
  // Read before the editor's own page is shown, since that would replace the value to be restored.
  const int16_t keptPage = SideMenuPage;
  r.ShowMenuPageWithPicture(kFontEditorMenuPage, kFontEditorPicture);

  // The font of the last visit is taken up again if its file still exists; otherwise the state
  // goes back to no font and the character 65, an A.
  if (FontEditState.FontState == 1 && !FontEditState.FontPath.empty() &&
      FileExists(FontEditState.FontPath)) {
    LoadFontFile(FontEditState.FontPath);
  } else {
    ResetFontEditState();
  }
  // Each start begins with an empty character, which ShowEditorView can then draw and the contours
  // waiting in the intermediate file can fill.
  CreateEmptyFile(EditorFile(kCharacterFile));
  FontEditorViewHook = ShowEditorView;
  ShowEditorView();
  ViewType = kViewNothing;
  TakeIntermediateContours();

  // Repeats until a code of 9900 or above. The comparison is unsigned, so a negative code ends the
  // loop as well: -1 counts as 65535.
  do {
    r.MainInputLoop();
    // Cleared before each command, so that an error left from earlier is not taken for one of its
    // own; ShortenFontFileNames, for one, reads this variable after a rename.
    PendingErrorCode = 0;
    RunFontEditorCommand(CommandCode);
    CursorMode = 0;
    WaitMouseRelease();
  } while (uint16_t(CommandCode) < kLeaveModule);

  // Kept because the menu, layout and redraw calls below may change CommandCode; it is put back
  // last so the caller sees which command ended the editor.
  const int16_t leaveCode = CommandCode;
  DeleteFileIfExists(EditorFile(kCharacterFile));
  DeleteFileIfExists(EditorFile(kCharacterScratch));
  DeleteFileIfExists(EditorFile(kRenderScratch));
  DeleteFontBackup();
  // Removed before the drawing is shown again, so the editor's cell is no longer drawn through the
  // hook once its files are deleted.
  FontEditorViewHook = nullptr;
  ModuleMode = keptModule;
  ClearStatusLine();
  r.SetMenuFlags(kNormalMenuFlags);
  ApplyScreenLayout();
  r.ShowMenuPage(keptPage);
  GridX = keptGridX;
  GridY = keptGridY;
  ViewType = kViewDrawing;
  // Comes after module mode, grid and layout are restored, so the drawing is redrawn under its own
  // settings and with the view it had on entry.
  SetViewAndRedraw("", keptView, kViewDrawing);
  CommandCode = leaveCode;
}

}  // namespace zarn
