#include "drawing/drawing_commands.h"

#include <algorithm>
#include <cstring>

#include "drawing/drawing_file.h"
#include "drawing/element_import.h"
#include "drawing/drawing_layers.h"
#include "drawing/left_selection.h"
#include "drawing/selection.h"
#include "fonts/text_line_file.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "foundation/yes_no_answer.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/drawing_frame.h"
#include "ui/file_selection.h"
#include "ui/info_panel.h"
#include "ui/layer_panel.h"
#include "ui/line_editor.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/view_commands.h"
#include "ui/window_title.h"

namespace zarn {

namespace {

constexpr int16_t kCurrentNameSection = 26;
constexpr int16_t kDrawingFolderSection = 9;
constexpr int16_t kExportFolderSection = 11;
constexpr int16_t kRecentSection = 64;
constexpr size_t kEntry = 256;
constexpr float kVersion = 8011;

std::string FromShort(const uint8_t* p) {
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

void ToShort(uint8_t* p, const std::string& s) {
  const size_t n = std::min<size_t>(s.size(), kEntry - 1);
  std::memset(p, 0, kEntry);
  p[0] = uint8_t(n);
  std::memcpy(p + 1, s.data(), n);
}

std::string ReadSectionString(int16_t section) {
  uint8_t buffer[kEntry];
  ReadSection(section, buffer, sizeof buffer);
  return FromShort(buffer);
}

void WriteSectionString(int16_t section, const std::string& s) {
  uint8_t buffer[kEntry];
  ToShort(buffer, s);
  WriteSection(section, buffer, sizeof buffer);
}

void WriteRecentFiles(const std::vector<std::string>& names) {
  uint8_t list[kRecentFiles * kEntry] = {};
  for (size_t i = 0; i < names.size() && i < size_t(kRecentFiles); ++i)
    ToShort(list + i * kEntry, names[i]);
  WriteSection(kRecentSection, list, sizeof list);
}

std::string Extension(const std::string& name) {
  std::string ext;
  GetPathPart(name, 'E', ext);
  return ext;
}

std::string UpperExtension(const std::string& name) {
  std::string ext = Extension(name);
  UpperCaseUmlauts(ext);
  return ext;
}

std::string Folder(const std::string& name) {
  std::string folder;
  GetPathPart(name, 'D', folder);
  return folder;
}

// The label of a recent-file item.
std::string RecentLabel(std::string name) {
  if (name.size() <= 48) return std::string(1, kMenuPlainText) + name;
  name.erase(0, 2);
  if (name.size() > 49) name = name.substr(name.size() - 49);
  return name;
}

// False when the selection stayed selected (text 8 shown by the copy).
[[nodiscard]] bool CurrentLayerBack() {
  std::string layer;
  CurrentLayerFileName(layer);
  return GiveSelectionBack(layer, kCopyDraw);
}

// The parked selection's records, which the drawing file holds too; empty
// when nothing of the user's is parked.
std::string ParkedSelectionFile() {
  return SelectionParked() ? WorkFolder + kIntermediateFile : std::string();
}

bool HoldsRecords(const std::string& name) {
  return !name.empty() && FileExists(name) && CountElementRecords(name) > 0;
}

// The relief work file holds a relief once it is larger than its header.
constexpr int64_t kReliefHeaderBytes = 64;

// The question of the session's end, asked by the other routes that empty
// the relief too.
std::string WorkDataQuestion(uint8_t what) {
  return WorkDataSubject(what) + "\r\n" + GetText(40, -39);
}

void AfterOpen() {
  UpdateAllLayerCounts();
  ZoomToExtents("", 2);
}

}  // namespace

std::string CurrentDrawingName() { return ReadSectionString(kCurrentNameSection); }
void SetCurrentDrawingName(const std::string& name) { WriteSectionString(kCurrentNameSection, name); }

std::vector<std::string> ReadRecentFiles() {
  uint8_t list[kRecentFiles * kEntry];
  ReadSection(kRecentSection, list, sizeof list);
  std::vector<std::string> names;
  for (int i = 0; i < kRecentFiles; ++i) {
    std::string name = FromShort(list + i * kEntry);
    if (name.empty()) break;
    names.push_back(name);
  }
  return names;
}

bool IsOpenableDrawing(const std::string& name, bool checkExists) {
  const std::string ext = Extension(name);
  if (ext != ".SLD" && ext != ".LG1" && ext != ".Z2R") return false;
  return !checkExists || FileExists(name);
}

bool IsDrawingName(const std::string& name) {
  std::string folder, base;
  GetPathPart(name, 'D', folder);
  GetPathPart(name, 'N', base);
  return !folder.empty() && !base.empty() && Extension(name) == ".SLD";
}

void AddRecentFile(const std::string& name, bool checkExists) {
  if (!IsOpenableDrawing(name, checkExists)) return;
  std::vector<std::string> names = ReadRecentFiles();
  const auto it = std::find(names.begin(), names.end(), name);
  if (it != names.end()) names.erase(it);
  names.insert(names.begin(), name);
  if (names.size() > size_t(kRecentFiles)) names.resize(kRecentFiles);
  WriteRecentFiles(names);
}

std::function<bool()> SaveReliefHook;

bool DrawingHasContent() {
  // A selection that cannot go back is the user's work all the same.
  (void)CurrentLayerBack();
  // Counted afresh: a stale count must never make a drawing look empty.
  UpdateAllLayerCounts();
  bool layers = false, texts = false;
  DrawingHasContent(layers, texts);
  return layers || texts || (SelectionActive != 0 && HoldsRecords(SelectionFilePath())) ||
         HoldsRecords(ParkedSelectionFile());
}

bool ReliefHoldsData() { return GetFileSize(WorkFolder + "RELAR0.TMR") > kReliefHeaderBytes; }

std::string WorkDataSubject(uint8_t what) {
  const std::string drawing = GetText(738, -12);
  const std::string texts = GetText(2885, -19);
  const std::string relief = GetText(697, -19);
  switch (what) {
    case 1: return drawing;
    case 2: return texts;
    case 3: return drawing + " + " + texts;
    case 4: return relief;
    case 5: return drawing + " + " + relief;
    case 6: return texts + " + " + relief;
    default: return drawing + ", " + texts + " + " + relief;
  }
}

uint8_t WorkDataPresent(bool withRelief) {
  uint8_t what = 0;
  if (DrawingHasContent()) {
    bool layers = false, texts = false;
    DrawingHasContent(layers, texts);
    // A selection left selected or parked counts as the drawing's.
    what = uint8_t((layers || !texts ? 1 : 0) | (texts ? 2 : 0));
  }
  if (withRelief && ReliefHoldsData()) what |= 4;
  return what;
}

bool TakeSelectionHome() {
  if (SelectionParked() && !TakeBackParkedSelection()) return false;
  return CurrentLayerBack();
}

bool SaveWorkData(uint8_t what, uint8_t drawingMode) {
  bool saved = (what & 3) == 0 || SaveDrawing(drawingMode);
  if (saved && (what & 4) != 0) {
    WriteStatusLine(1, GetText(1042, -39), kStatusWhite, kStatusBlack);
    saved = SaveReliefHook && SaveReliefHook();
    ResetStatusLine();
  }
  return saved;
}

TClearAnswer ReadyToClearDrawing(TClearQuestion question, bool reliefGoes, uint8_t* found) {
  if (found != nullptr) *found = 0;
  // Nothing is cleared while the user's selection stands outside its layer.
  if (!TakeSelectionHome()) return TClearAnswer::kCancel;
  uint8_t what = WorkDataPresent(reliefGoes);
  if (question == TClearQuestion::kProject) what &= 4;
  if (found != nullptr) *found = what;
  if (what == 0) return TClearAnswer::kNothing;
  TClearAnswer answer = TClearAnswer::kCancel;
  if (question == TClearQuestion::kSaveBox) {
    WaitMouseRelease();
    int16_t box = 0;
    ButtonMessageBox("", WorkDataQuestion(what), GetText(100, -39), "SpeichUnter",
                     GetText(101, -39), "LOESCHEN", GetText(609, -39), "Abbruch", 0, 0, box);
    if (box == 1) answer = TClearAnswer::kSaved;
    else if (box == 2) answer = TClearAnswer::kDiscard;
  } else {
    // A drawing alone is asked about as ever; once the relief goes too the
    // question names it, as the one at the session's end does. A close or
    // Escape cancels.
    const std::string text = (what & 4) != 0 || question == TClearQuestion::kExitYesNo ||
                                     question == TClearQuestion::kNotProjects
                                 ? WorkDataQuestion(what)
                                 : GetText(605, -39) + "\r\n" + GetText(40, -39);
    switch (AskYesNoOrLeave(text)) {
      case TYesNoAnswer::kYes: answer = TClearAnswer::kSaved; break;
      case TYesNoAnswer::kNo: answer = TClearAnswer::kDiscard; break;
      case TYesNoAnswer::kLeft: answer = TClearAnswer::kCancel; break;
    }
  }
  if (answer != TClearAnswer::kSaved) return answer;
  // Only what reached its file may go: a save that failed or was
  // cancelled keeps every work file and counts as a cancel.
  if (question == TClearQuestion::kStartNew) {
    ClearStatusLine();
    OutTextXY(8, 32, GetText(606, -39));
  }
  // A drawing that stays out of the project keeps the file it has.
  const bool saved =
      SaveWorkData(what, question == TClearQuestion::kNotProjects ? uint8_t(0) : uint8_t(1));
  ResetStatusLine();
  return saved ? TClearAnswer::kSaved : TClearAnswer::kCancel;
}

bool GoesOn(TClearAnswer answer) { return answer != TClearAnswer::kCancel; }

bool ConfirmSaveBeforeOpen() {
  bool layers = false, texts = false;
  DrawingHasContent(layers, texts);
  if (layers) {
    // The drawing the question is about, shown whole.
    UpdateAllLayerCounts();
    ZoomToExtents("", 2);
    ResetWriteMode();
  }
  return !GoesOn(ReadyToClearDrawing(TClearQuestion::kOpen, true));
}

bool LoadDrawing(const std::string& fileName) {
  bool ok;
  if (UpperExtension(fileName) != ".SLD") {
    ok = ImportElementFile(fileName, 5);
    if (ok) ClearSignTitles();
  } else {
    ok = ReadDrawingFile(fileName, 0);
  }
  if (!ok) return false;
  SetCurrentDrawingName(fileName);
  UpdateWindowTitle(kVersion);
  CheckTextDefaults();
  SaveSettings();
  return true;
}

void OpenDrawingDialog(uint8_t mode) {
  WriteStatusLine(1, GetText(598, -29), kStatusWhite, kStatusBlack);
  std::string name;
  SelectFileName(ReadSectionString(kDrawingFolderSection), "", 4, 0, name);
  if (name.empty()) {
    ResetStatusLine();
    return;
  }
  WriteSectionString(kDrawingFolderSection, Folder(name));
  if (GetFileSize(name) <= 0) return;
  // The selection goes back into the drawing that is left, or nothing is
  // opened (text 8 shown).
  if (!Deselect()) return;
  bool opened;
  if ((mode & 1) == 0) {
    opened = LoadDrawing(name);
  } else {
    opened = UpperExtension(name) == ".SLD" ? ReadDrawingFile(name, 1) : ImportElementFile(name, 4);
    DeleteFileIfExists(WorkFolder + "LG_LDP.TMP");
  }
  if (opened) AddRecentFile(name, true);
  if (ModuleMode == 5) RebuildTextLayers(false);
  AfterOpen();
  ResetStatusLine();
}

void OpenWithDialog() {
  if (!GoesOn(ReadyToClearDrawing(TClearQuestion::kOpen, true))) return;
  OpenDrawingDialog(0);
  QueueSelectLayer();
  ResetStatusLine();
}

void OpenCommand() {
  const std::vector<std::string> names = ReadRecentFiles();
  if (names.empty()) {
    OpenWithDialog();
    return;
  }
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Title = GetText(3115, -49);
  for (size_t i = 0; i < names.size(); ++i) {
    menu.Items[i + 1] = RecentLabel(names[i]);
    menu.Icons[i + 1] = "OEFFNEN";
  }
  menu.Selected = 1;
  RunMenu(menu);
  if (menu.Selected < 1 || menu.Selected > int16_t(names.size())) return;
  const std::string name = names[size_t(menu.Selected - 1)];
  if (!IsOpenableDrawing(name, true)) {
    ShowWarning(GetText(49, -39));
    return;
  }
  // A wanted save that did not happen keeps the drawing as it is.
  if (!GoesOn(ReadyToClearDrawing(TClearQuestion::kOpen, true))) return;
  if (!LoadDrawing(name)) return;
  AfterOpen();
  QueueSelectLayer();
  AddRecentFile(name, true);
}

bool SaveDrawing(uint8_t mode) {
  // The selection goes back before anything is written; when it cannot,
  // nothing is (text 8 shown), as a drawing without it is not the user's.
  if (!CurrentLayerBack()) return false;
  if (!DrawingHasContent()) return false;
  std::string name = CurrentDrawingName();
  bool written = false;
  bool chosen = true;
  if (mode == 1 || !IsDrawingName(name)) {
    ClearStatusLine();
    WriteStatusLine(1, GetText(606, -39), kStatusWhite, kStatusBlack);
    std::string proposed;
    if (!name.empty()) ChangeExtension(name, ".SLD", proposed);
    SelectFileName(ReadSectionString(kDrawingFolderSection), ".SLD", 0, 1, proposed);
    name = proposed;
    chosen = !name.empty();
  }
  // The dialog has moved nothing into the selection; checked all the same.
  if (chosen && CurrentLayerBack()) {
    UpdateCurrentLayerCount();
    if (mode == 0) WriteStatusLine(1, GetText(739, -12), kStatusWhite, kStatusBlack);
    // A selection parked by a module stays parked and is written with its
    // layer.
    written = WriteDrawingFile(ParkedSelectionFile(), name, 255);
    // Only a drawing that reached the disk becomes the current one.
    if (written) {
      AddRecentFile(name, false);
      WriteSectionString(kDrawingFolderSection, Folder(name));
      SetCurrentDrawingName(name);
    }
    UpdateWindowTitle(kVersion);
    CheckTextDefaults();
    SaveSettings();
  }
  WaitMouseRelease();
  ResetStatusLine();
  CheckEscAbort();
  return written;
}

void ExportDrawingFile(const std::string& elementFile, uint16_t mode) {
  if (CountElementRecords(elementFile) < 2) return;
  std::string name;
  SelectFileName(ReadSectionString(kExportFolderSection), ".SLD", 0, 1, name);
  if (name.empty()) return;
  WriteSectionString(kExportFolderSection, Folder(name));
  EditFileNote();
  WriteDrawingFile(elementFile, name, mode);
}

void EditFileNote() {
  constexpr int16_t kColumns = 52, kRows = 7, kField = 50;
  HideCursor();
  CursorMode = 4;
  TWindowRec window;
  TButtonRec cancel, ok;
  OpenOkCancelWindow(window, 0, kColumns, kRows, GetText(2824, -39), cancel, ok);
  const auto note = [](int i) {
    return std::string(reinterpret_cast<const char*>(&SignHeader.Notes[i][1]),
                       std::min<uint8_t>(SignHeader.Notes[i][0], kField));
  };
  const auto show = [&] {
    SetColor(0);
    SetTransparentText(true);
    for (int i = 0; i < 4; ++i) {
      DrawInsetCellField(1, int16_t(2 + i), kField);
      OutTextXY(8, 16 * (2 + i), note(i));
    }
    ResetWriteMode();
  };
  show();
  const TDrawingHeaderRec kept = SignHeader;
  int line = 0;
  uint8_t exit = kExitNone;
  while (true) {
    std::string text = note(line);
    EditField(1, int16_t(2 + line), kField, kFieldText, text, kFieldWhite, kFieldBlack, exit);
    SignHeader.Notes[line][0] = uint8_t(std::min<size_t>(text.size(), kField));
    std::memcpy(&SignHeader.Notes[line][1], text.data(), SignHeader.Notes[line][0]);
    show();
    int16_t x = 0, y = 0;
    if (exit == kExitAccept && PollMouse(x, y) != 0) {
      if (x > ok.X1 && x < ok.X2 && y > ok.Y1 && y < ok.Y2) exit = 8;
      else if (x > cancel.X1 && x < cancel.X2 && y > cancel.Y1 && y < cancel.Y2) exit = kExitCancel;
      else if (y >= 32 && y < 32 + 64) {
        line = (y - 32) / 16;
        continue;
      }
    }
    if (exit == kExitCancel || exit == 8) break;
    if (exit == kExitAccept || exit == kExitDown || exit == kExitPageDown) line = std::min(line + 1, 3);
    if (exit == kExitUp || exit == kExitPageUp) line = std::max(line - 1, 0);
  }
  WaitMouseRelease();
  CloseWindow(window);
  if (exit == 8) {
    TFileVar f;
    const std::string name = WorkFolder + kTextLineFileName;
    Assign(f, name);
    if (FileExists(name)) Reset(f, 1, 2);
    else Rewrite(f, 1);
    if (f.IsOpen()) {
      // Only the notes change: the file's own count and values stay.
      TDrawingHeaderRec header = SignHeader;
      uint32_t got = 0, put = 0;
      BlockRdL(f, &header, sizeof header, got);
      if (got != sizeof header) header = SignHeader;
      std::memcpy(header.Notes, SignHeader.Notes, sizeof header.Notes);
      Seek(f, 0);
      BlockWrL(f, &header, sizeof header, put);
      Close(f);
    }
  } else {
    SignHeader = kept;
  }
}

}  // namespace zarn
