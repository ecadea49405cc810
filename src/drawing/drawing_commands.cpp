#include "drawing/drawing_commands.h"

#include <algorithm>
#include <cstring>

#include "drawing/drawing_file.h"
#include "drawing/element_import.h"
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

void CurrentLayerBack() {
  std::string layer;
  CurrentLayerFileName(layer);
  ReturnSelectionTo(layer);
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

bool DrawingHasContent() {
  CurrentLayerBack();
  // Counted afresh: a stale count must never make a drawing look empty.
  UpdateAllLayerCounts();
  bool layers = false, texts = false;
  DrawingHasContent(layers, texts);
  return layers || texts;
}

bool AskSaveDrawing() {
  if (!DrawingHasContent()) return false;
  return AskYesNo(GetText(605, -39) + "\r\n" + GetText(40, -39));
}

bool ConfirmSaveBeforeOpen() {
  if (!DrawingHasContent()) return false;
  UpdateAllLayerCounts();
  ZoomToExtents("", 2);
  ResetWriteMode();
  return AskSaveDrawing() && !SaveDrawing(1);
}

void OfferSaveDrawing() {
  if (!DrawingHasContent()) return;
  bool yes = false;
  AskYesNoTwoLines(GetText(605, -39), GetText(40, -39), yes);
  if (!yes) return;
  ClearStatusLine();
  OutTextXY(8, 32, GetText(606, -39));
  SaveDrawing(1);
  ResetStatusLine();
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
  if (AskSaveDrawing() && !SaveDrawing(1)) return;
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
  if (AskSaveDrawing() && !SaveDrawing(1)) return;
  if (!LoadDrawing(name)) return;
  AfterOpen();
  QueueSelectLayer();
  AddRecentFile(name, true);
}

bool SaveDrawing(uint8_t mode) {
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
  if (chosen) {
    CurrentLayerBack();
    UpdateCurrentLayerCount();
    if (mode == 0) WriteStatusLine(1, GetText(739, -12), kStatusWhite, kStatusBlack);
    written = WriteDrawingFile("", name, 255);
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
