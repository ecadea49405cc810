/*
 * Lets the user pick a file to open or save: it lists a folder, takes typed names and filters,
 * shows a preview and carries a note along. TFileDialogState holds all choices and does no
 * drawing; RunDialogPass polls keys and mouse, feeds them to the state and redraws through
 * DrawDialog from a TDialogLayout computed from the screen size. RunFileDialog repeats such
 * passes, because the project and library buttons end a pass and may start a new one. Between
 * passes the folder and filter travel in params and the edited note in a local string. Accept
 * alone decides whether Enter or OK opens a folder, reports a missing name or ends with a file.
 */
#include "ui/file_dialog.h"

#include <algorithm>
#include <filesystem>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/files.h"
#include "ui/dialog_previews.h"
#include "ui/note_editor.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"

namespace zarn {

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kKeyEnter = 13, kKeyEsc = 27, kKeyBackspace = 8, kKeyTab = 9;
constexpr uint8_t kScanUp = 72, kScanDown = 80, kScanPgUp = 73, kScanPgDn = 81, kScanHome = 71,
                  kScanEnd = 79;
// Both the step of the page keys and the upper limit of visible rows. Layout may show fewer rows
// on a low screen, while the page keys still move by this number.
constexpr int kPageRows = 20;  // rows of the list on screen
// The box for a name that does not exist.
constexpr int16_t kTextFileNotFound = 4930, kTextFolderNotFound = 4931, kTextCheckTheName = 4932;

// Works byte by byte on a to z only, so bytes outside ASCII stay as they are and compare by their
// exact value.
std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Puts folders before files. Names that differ only in case fall back to the exact comparison,
// which keeps the order the same from one listing to the next. OpenFolder relies on the folders
// coming first.
bool LessIgnoringCase(const TFileEntry& a, const TFileEntry& b) {
  if (a.Folder != b.Folder) return a.Folder;
  const std::string ua = UpperAscii(a.Name), ub = UpperAscii(b.Name);
  if (ua != ub) return ua < ub;
  return a.Name < b.Name;
}

// An empty folder stays empty, since a slash added to it would turn it into the root.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

bool IsFolder(std::string path) {
  // A trailing separator names the same folder.
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  // The error code overload makes an unreadable path count as no folder instead of throwing.
  std::error_code ec;
  const std::string found = platform::FindFileCaseInsensitive(platform::ToHostPath(path));
  return !found.empty() && fs::is_directory(found, ec);
}

}  // namespace

// Splits the pattern at semicolons, then walks the folder once. Folders are listed whatever the
// pattern says, files only when one of the patterns matches. A folder that cannot be read gives an
// empty list, and an empty pattern leaves only the folders.
std::vector<TFileEntry> ListFolderEntries(const std::string& folder, const std::string& pattern) {
  std::vector<TFileEntry> entries;
  std::vector<std::string> patterns;
  // For "*.a;*.b" the pieces start at 0 and 4. The last piece sets semi to the length, so start
  // becomes one more than the length and the loop ends.
  for (size_t start = 0; start <= pattern.size();) {
    size_t semi = pattern.find(';', start);
    if (semi == std::string::npos) semi = pattern.size();
    std::string p = pattern.substr(start, semi - start);
    while (!p.empty() && p.back() == ' ') p.pop_back();
    if (!p.empty()) patterns.push_back(p);
    start = semi + 1;
  }
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? "." : folder, ec);
  // An error during the walk ends the loop and keeps the entries found so far.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code typeEc;
    if (it->is_directory(typeEc)) {
      entries.push_back({name, true});
      continue;
    }
    for (const std::string& p : patterns)
      if (platform::MatchDosWildcard(p, name)) {
        entries.push_back({name, false});
        // One match is enough; without the break a file fitting two patterns would be listed
        // twice.
        break;
      }
  }
  std::sort(entries.begin(), entries.end(), LessIgnoringCase);
  return entries;
}

// The filters must be ready before the first OpenFolder, which lists with the current one.
// FileName may be a folder, which is opened, or a file, whose folder is opened and whose name is
// proposed. With no folder part the dialog starts in the current directory.
TFileDialogState::TFileDialogState(TFileDialogParams& params) : params_(params) {
  filters_ = ParseDialogFilter(params.Filter);
  // The fallback entry keeps filters_ from being empty, which the clamp below and each access at
  // filterIndex_ - 1 depend on. The index is 1-based, so a caller's 0 becomes 1.
  if (filters_.empty()) filters_.push_back({"*.*", "*.*", ""});
  filterIndex_ = std::clamp<int>(params.FilterIndex, 1, static_cast<int>(filters_.size()));
  previewExts_ = ParsePreviewExtensions(params.PreviewExtensions);
  if (params.Mode == kFileModeSave && params.Note != nullptr) noteText_ = NoteToText(*params.Note);
  if (!params.ProjectFolder.empty() && IsFolder(params.ProjectFolder))
    projectDir_ = params.ProjectFolder;
  std::string folder, name, ext;
  SplitFilePath(params.FileName, folder, name, ext);
  if (IsFolder(params.FileName)) {
    OpenFolder(params.FileName);
  } else {
    OpenFolder(folder.empty() ? fs::current_path().string() : folder);
    // Only a real file name is proposed. It stays in the name field even when the list has no such
    // entry, as with a new file to be saved; the selection then remains on the first entry.
    if (!NamesFolder(params.FileName)) {
      name_ = name + ext;
      for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].Folder && platform::EqualsIgnoringCase(entries_[i].Name, name_))
          selected_ = static_cast<int>(i);
    }
  }
}

// Tests whether the entry begins with the name typed so far, ignoring case: "pa" matches
// "Part1.lg1". An empty name_ matches everything, and an entry shorter than name_ does not match.
bool TFileDialogState::Matches(const std::string& name) const {
  const std::string upper = UpperAscii(name_);
  return UpperAscii(name).compare(0, upper.size(), upper) == 0;
}

// The one place that changes the folder; it also resets the list, the selection and the name.
// NextFilter passes folder_ itself as the argument, so folder must not be read after folder_ has
// been assigned.
void TFileDialogState::OpenFolder(const std::string& folder) {
  std::string found = platform::FindFileCaseInsensitive(platform::ToHostPath(folder));
  if (found.empty()) found = folder;
  std::error_code ec;
  // Resolves "." and ".." parts, so that GoUp can work on the plain path. The slash added
  // afterwards lets other methods append a name directly.
  const fs::path canonical = fs::weakly_canonical(found, ec);
  folder_ = WithSlash(ec ? found : canonical.string());
  entries_ = ListFolderEntries(folder_, filters_[static_cast<size_t>(filterIndex_ - 1)].Pattern);
  // A selected_ of -1 means an empty list, and everything that indexes entries_ with it has to
  // test for that first.
  selected_ = entries_.empty() ? -1 : 0;
  name_.clear();
  typed_ = false;
  // Folders sort first, so a name is proposed here only when the folder contains no subfolders.
  // Otherwise the name stays empty and Enter opens the selected folder.
  if (selected_ >= 0 && !entries_[0].Folder) name_ = entries_[0].Name;
}

// Clamps the index, so the key handling may pass values beyond either end. A file's name goes into
// the name field; selecting a folder leaves the name alone.
void TFileDialogState::Select(int index) {
  if (entries_.empty()) return;
  selected_ = std::clamp(index, 0, static_cast<int>(entries_.size()) - 1);
  if (!entries_[static_cast<size_t>(selected_)].Folder) {
    name_ = entries_[static_cast<size_t>(selected_)].Name;
    typed_ = false;
  }
}

// Opens the parent and puts the selection on the folder just left, so that Enter would go back
// into it. At the root nothing happens.
void TFileDialogState::GoUp() {
  fs::path p(folder_);
  p = p.parent_path();  // folder_ ends in a slash: this drops it
  if (p.has_parent_path() && p != p.root_path()) {
    const std::string left = p.filename().string();
    OpenFolder(p.parent_path().string());
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].Folder && entries_[i].Name == left) selected_ = static_cast<int>(i);
  } else if (p != p.root_path()) {
    OpenFolder(p.root_path().string());
  }
}

void TFileDialogState::NextFilter() {
  // Steps through the 1-based indices in a ring: with three filters 1 becomes 2, 2 becomes 3 and 3
  // becomes 1.
  filterIndex_ = filterIndex_ % static_cast<int>(filters_.size()) + 1;
  // OpenFolder clears name_, so the name has to be saved before the list is read again with the
  // new pattern.
  const std::string kept = name_;
  OpenFolder(folder_);
  const std::string& defaultExt = filters_[static_cast<size_t>(filterIndex_ - 1)].DefaultExt;
  if (params_.Mode == kFileModeSave && !kept.empty() && !defaultExt.empty()) {
    // The typed name takes the new filter's extension.
    std::string folder, base, ext;
    SplitFilePath(kept, folder, base, ext);
    name_ = base + "." + defaultExt;
  }
}

const std::string& TFileDialogState::CurrentPattern() const {
  return filters_[static_cast<size_t>(filterIndex_ - 1)].Pattern;
}

// Prefers the selected file while it still fits the typed beginning, so the preview follows the
// search before the name is complete. Otherwise the name field decides, and the result may name a
// file that does not exist.
std::string TFileDialogState::PreviewPath() const {
  if (selected_ >= 0 && !entries_[static_cast<size_t>(selected_)].Folder &&
      Matches(entries_[static_cast<size_t>(selected_)].Name))
    return folder_ + entries_[static_cast<size_t>(selected_)].Name;
  return CurrentPath();
}

// A name beginning with a slash counts as a full path; any other is taken relative to the open
// folder. An empty name gives an empty path.
std::string TFileDialogState::CurrentPath() const {
  if (name_.empty()) return {};
  if (name_.front() == '/') return name_;
  return folder_ + name_;
}

// Lowers the extension before the search, so an upper-case extension on disk is found as well.
bool TFileDialogState::PreviewWanted(const std::string& path) const {
  std::string folder, name, ext;
  SplitFilePath(path, folder, name, ext);
  std::string lower = ext;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return std::find(previewExts_.begin(), previewExts_.end(), lower) != previewExts_.end();
}

// Tries the meanings of the name in a fixed order: empty, "..", a folder, a pattern, and last a
// file. Only the file case can end the dialog. A refused name is left in missing_ for
// RunDialogPass to report, and params_ is not touched until every test has passed.
TDialogStep TFileDialogState::Accept() {
  if (name_.empty()) {
    if (selected_ >= 0 && entries_[static_cast<size_t>(selected_)].Folder) {
      OpenFolder(folder_ + entries_[static_cast<size_t>(selected_)].Name);
      return TDialogStep::Continue;
    }
    return TDialogStep::Continue;
  }
  const std::string path = CurrentPath();
  // Has to come before the folder test: folder_ plus ".." is itself a folder and would open
  // without selecting the one just left.
  if (name_ == "..") {
    GoUp();
    return TDialogStep::Continue;
  }
  if (IsFolder(path)) {
    OpenFolder(path);
    return TDialogStep::Continue;
  }
  if (NamesFolder(path)) {  // a pattern: open its folder under it
    std::string folder, base, ext;
    SplitFilePath(path, folder, base, ext);
    if (!folder.empty() && IsFolder(folder)) OpenFolder(folder);
    return TDialogStep::Continue;
  }
  const std::string& defaultExt = filters_[static_cast<size_t>(filterIndex_ - 1)].DefaultExt;
  // The default extension is applied before the tests below, so they look at the very name that
  // the caller will receive.
  const std::string chosen = CompleteChosenName(path, defaultExt);
  std::string folder, base, ext;
  SplitFilePath(chosen, folder, base, ext);
  if (!folder.empty() && !IsFolder(folder)) {  // the path must exist
    missing_ = folder;
    missingFolder_ = true;
    return TDialogStep::Continue;
  }
  if (params_.Mode != kFileModeSave &&
      platform::FindFileCaseInsensitive(platform::ToHostPath(chosen)).empty()) {
    missing_ = chosen;  // an open dialog takes only a file that exists
    missingFolder_ = false;
    return TDialogStep::Continue;
  }
  params_.FileName = chosen;
  params_.FilterIndex = filterIndex_;
  // The caller's note is written only with an accepted name, so cancelling leaves it as it was.
  if (params_.Mode == kFileModeSave && params_.Note != nullptr) TextToNote(noteText_, *params_.Note);
  return TDialogStep::Picked;
}

// A key of 0 announces an extended key, whose meaning is in scanCode. Printable keys build the
// name and move the selection to the first entry beginning with it. Enter goes by the name field,
// so a partly typed name is not completed from that entry.
TDialogStep TFileDialogState::Key(uint8_t key, uint8_t scanCode) {
  if (key == 0) {
    int index = selected_;
    switch (scanCode) {
      case kScanUp: index -= 1; break;
      case kScanDown: index += 1; break;
      case kScanPgUp: index -= kPageRows; break;
      case kScanPgDn: index += kPageRows; break;
      case kScanHome: index = 0; break;
      case kScanEnd: index = static_cast<int>(entries_.size()) - 1; break;
      default: return TDialogStep::Continue;
    }
    // When an open dialog moves from a file to a folder, the file's name must go, or Enter would
    // take that file instead of opening the folder. In save mode the name is kept, so the user
    // does not lose it by moving through the list.
    const bool wasFolderName = selected_ >= 0 && entries_[static_cast<size_t>(selected_)].Folder;
    Select(index);
    if (selected_ >= 0 && entries_[static_cast<size_t>(selected_)].Folder && !wasFolderName &&
        params_.Mode != kFileModeSave)
      name_.clear();
    return TDialogStep::Continue;
  }
  switch (key) {
    case kKeyEnter: return Accept();
    case kKeyEsc: return TDialogStep::Cancelled;
    case kKeyTab: NextFilter(); return TDialogStep::Continue;
    case kKeyBackspace:
      // Three cases: an empty name goes to the parent folder, a proposed name vanishes as a whole,
      // and a typed name loses its last byte.
      if (name_.empty()) {
        GoUp();
      } else if (!typed_) {
        name_.clear();
      } else {
        name_.pop_back();
      }
      typed_ = true;
      return TDialogStep::Continue;
    default: break;
  }
  if (key < 32) return TDialogStep::Continue;
  // The first character replaces a proposed name, the following ones are appended. typed_ tells
  // the two apart.
  if (!typed_) name_.clear();
  typed_ = true;
  name_ += static_cast<char>(key);
  // The first match wins, and because of the sort order a folder comes before a file with the same
  // beginning. With no match the selection stays where it was.
  for (size_t i = 0; i < entries_.size(); ++i)
    if (Matches(entries_[i].Name)) {
      selected_ = static_cast<int>(i);
      break;
    }
  return TDialogStep::Continue;
}

// --- The screen ------------------------------------------------------------------------------

namespace {

constexpr uint32_t kFace = 0x00D4D0C8, kWhiteRGB = 0x00FFFFFF, kSelectRGB = 0x00F0C8A0;
constexpr uint32_t kBlackRGB = 0x00000000, kFolderRGB = 0x00805000;
constexpr int16_t kDialogW = 680, kDialogH = 440, kRowH = 16;
// The least screen the dialog is laid out for.
constexpr int16_t kSmallestDialogW = 560, kSmallestDialogH = 300;

// Everything is in absolute screen pixels. Drawing and mouse tests use the same rectangles, so a
// control moved in Layout is hit where it is drawn.
struct TDialogLayout {
  TWindowRec Window;
  int16_t ListX1, ListY1, ListX2, ListY2;
  int Rows;  // rows of the list on screen
  TButtonRec Preview, PreviewCheck, NameField, FilterField, Ok, Cancel, Edit, Project, Library;
  int16_t NoteY;
};

// Sets State to 1, so each control starts out active; RunDialogPass switches off those that cannot
// act.
TButtonRec Box(int x1, int y1, int x2, int y2) {
  TButtonRec b;
  b.State = 1;
  b.X1 = static_cast<int16_t>(x1);
  b.Y1 = static_cast<int16_t>(y1);
  b.X2 = static_cast<int16_t>(x2);
  b.Y2 = static_cast<int16_t>(y2);
  return b;
}

// All four edges belong to the box. A State of 0 makes it deaf to clicks, which is how a grey
// button is kept from acting.
bool Inside(const TButtonRec& b, int x, int y) {
  return b.State != 0 && x >= b.X1 && x <= b.X2 && y >= b.Y1 && y <= b.Y2;
}

// The dialog at its full size where the screen has room, else as large as
// the screen: the list loses rows and both panes narrow, and every control,
// OK and Cancel among them, stays on the screen.
TDialogLayout Layout(int16_t lastColumn, int16_t lastRow) {
  TDialogLayout l{};
  const int screenW = lastColumn + 1, screenH = lastRow + 1;
  // On a 1024 by 768 screen the size is 680 by 440. The centre falls on 504, 368 on the character
  // grid, which puts the top left corner at 164, 148.
  const int w = std::clamp<int>(screenW, kSmallestDialogW, kDialogW);
  const int h = std::clamp<int>(screenH, kSmallestDialogH, kDialogH);
  // The screen's centre on the character grid, as the own windows take it.
  const int cx = std::max(0, lastColumn / 2) / 8 * 8, cy = std::max(0, lastRow / 2) / 16 * 16;
  const int x1 = std::clamp(cx - w / 2, 0, std::max(0, screenW - w));
  const int y1 = std::clamp(cy - h / 2, 0, std::max(0, screenH - h));
  l.Window.X1 = static_cast<int16_t>(x1);
  l.Window.Y1 = static_cast<int16_t>(y1);
  l.Window.X2 = static_cast<int16_t>(x1 + w - 1);
  l.Window.Y2 = static_cast<int16_t>(y1 + h - 1);
  l.Window.Rows = static_cast<int16_t>(h / 16 + 2);
  // Below the list: the name and filter fields and the buttons.
  l.Rows = std::clamp((h - 52 - 64) / kRowH, 4, kPageRows);
  l.ListX1 = static_cast<int16_t>(x1 + 10);
  l.ListY1 = static_cast<int16_t>(y1 + 52);
  l.ListX2 = static_cast<int16_t>(x1 + w - 280);
  l.ListY2 = static_cast<int16_t>(l.ListY1 + l.Rows * kRowH + 4);
  const int paneX1 = l.ListX2 + 12, paneX2 = x1 + w - 10;
  l.PreviewCheck = Box(paneX1, y1 + 30, paneX1 + 14, y1 + 44);
  l.Preview = Box(paneX1, y1 + 52, paneX2, std::max(y1 + 92, l.ListY2 - 130));
  l.NoteY = static_cast<int16_t>(l.Preview.Y2 + 10);
  l.NameField = Box(x1 + 90, l.ListY2 + 8, l.ListX2, l.ListY2 + 26);
  l.FilterField = Box(x1 + 90, l.ListY2 + 32, l.ListX2, l.ListY2 + 50);
  // The three note buttons share the width of the preview pane.
  const int buttonY = l.NoteY + 96, buttonW = (l.Preview.X2 - l.Preview.X1 - 12) / 3;
  l.Edit = Box(l.Preview.X1, buttonY, l.Preview.X1 + buttonW, buttonY + 25);
  l.Project = Box(l.Edit.X2 + 6, buttonY, l.Edit.X2 + 6 + buttonW, buttonY + 25);
  l.Library = Box(l.Project.X2 + 6, buttonY, l.Preview.X2, buttonY + 25);
  l.Cancel = Box(paneX2 - 100, l.ListY2 + 20, paneX2 - 8, l.ListY2 + 48);
  l.Ok = Box(l.Cancel.X1 - 100, l.ListY2 + 20, l.Cancel.X1 - 8, l.ListY2 + 48);
  return l;
}

TDialogLayout Layout() { return Layout(ScreenLastColumn, ScreenLastRow); }

}  // namespace

// Gives the geometry for any screen size without opening a window, from the same Layout that the
// running dialog uses.
TFileDialogFrame FileDialogFrame(int16_t lastColumn, int16_t lastRow) {
  const TDialogLayout l = Layout(lastColumn, lastRow);
  TFileDialogFrame f;
  f.Window = Box(l.Window.X1, l.Window.Y1, l.Window.X2, l.Window.Y2);
  f.List = Box(l.ListX1, l.ListY1, l.ListX2, l.ListY2);
  f.Controls = {l.Preview, l.PreviewCheck, l.NameField, l.FilterField, l.Ok,
                l.Cancel,  l.Edit,         l.Project,   l.Library};
  f.Ok = l.Ok;
  f.Cancel = l.Cancel;
  return f;
}

namespace {

void Text(int x, int y, const std::string& s, uint32_t rgb) {
  SetColorRGB(rgb);
  SetTransparentText(true);
  OutTextArial(x, y, s);
  ResetWriteMode();
}

// The text cut from its end until it fits the width.
std::string Fit(std::string s, int width) { return CutToLength(s, width); }

// Repaints the whole window from the state; first is the index of the entry in the top row.
// Nothing here changes the selection or the name.
void DrawDialog(const TDialogLayout& l, TFileDialogParams& params, const TFileDialogState& state,
                int first) {
  const TWindowRec& w = l.Window;
  FillBarRGB(w.X1, w.Y1, w.X2, w.Y2, kFace);
  DrawRaisedFrame(w.X1, w.Y1, w.X2, w.Y2);
  FillBarRGB(w.X1 + 2, w.Y1 + 2, w.X2 - 2, w.Y1 + 22, 0x00804000);
  Text(w.X1 + 8, w.Y1 + 4, params.Title, kWhiteRGB);
  {
    // A long path loses its start: the folders nearest the files matter most.
    const std::string label = params.LookInText + " ";
    std::string folder = state.Folder();
    const int room = l.ListX2 - w.X1 - 10;
    if (TextWidthArial(label + folder) > room) {
      // The room for the label and the dots is taken off first, so that the shortened path still
      // ends at the list's right edge.
      CutFromLeft(folder, room - TextWidthArial(label + "..."));
      folder = "..." + folder;
    }
    Text(w.X1 + 10, w.Y1 + 30, label + folder, kBlackRGB);
  }
  // The list.
  FillBarRGB(l.ListX1, l.ListY1, l.ListX2, l.ListY2, kWhiteRGB);
  DrawSunkenFrame(l.ListX1 - 2, l.ListY1 - 2, l.ListX2 + 2, l.ListY2 + 2);
  const std::vector<TFileEntry>& entries = state.Entries();
  for (int row = 0; row < l.Rows; ++row) {
    const int i = first + row;
    if (i >= static_cast<int>(entries.size())) break;
    const int y = l.ListY1 + 2 + row * kRowH;
    // The bar goes down before the text, which is drawn transparently over it.
    if (i == state.Selected()) FillBarRGB(l.ListX1 + 1, y, l.ListX2 - 1, y + kRowH - 1, kSelectRGB);
    const TFileEntry& e = entries[static_cast<size_t>(i)];
    Text(l.ListX1 + 4, y, Fit(e.Folder ? "[" + e.Name + "]" : e.Name, l.ListX2 - l.ListX1 - 8),
         e.Folder ? kFolderRGB : kBlackRGB);
  }
  // Name and filter.
  Text(w.X1 + 10, l.NameField.Y1 + 1, params.FileNameLabelText, kBlackRGB);
  FillBarRGB(l.NameField.X1, l.NameField.Y1, l.NameField.X2, l.NameField.Y2, kWhiteRGB);
  DrawSunkenFrame(l.NameField.X1 - 1, l.NameField.Y1 - 1, l.NameField.X2 + 1, l.NameField.Y2 + 1);
  Text(l.NameField.X1 + 3, l.NameField.Y1 + 1, Fit(state.Name() + "_", l.NameField.X2 - l.NameField.X1 - 10), kBlackRGB);
  Text(w.X1 + 10, l.FilterField.Y1 + 1, params.FileTypeLabelText, kBlackRGB);
  FillBarRGB(l.FilterField.X1, l.FilterField.Y1, l.FilterField.X2, l.FilterField.Y2, kWhiteRGB);
  DrawSunkenFrame(l.FilterField.X1 - 1, l.FilterField.Y1 - 1, l.FilterField.X2 + 1,
                  l.FilterField.Y2 + 1);
  const TFilterEntry& filter = state.Filters()[static_cast<size_t>(state.FilterIndex() - 1)];
  Text(l.FilterField.X1 + 3, l.FilterField.Y1 + 1, Fit(filter.Description + "  (Tab)", l.FilterField.X2 - l.FilterField.X1 - 10),
       kBlackRGB);
  // Preview check box and pane.
  FillBarRGB(l.PreviewCheck.X1, l.PreviewCheck.Y1, l.PreviewCheck.X2, l.PreviewCheck.Y2,
             params.PreviewEnabled ? kWhiteRGB : kFace);
  DrawSunkenFrame(l.PreviewCheck.X1, l.PreviewCheck.Y1, l.PreviewCheck.X2, l.PreviewCheck.Y2);
  if (params.PreviewChecked) Text(l.PreviewCheck.X1 + 3, l.PreviewCheck.Y1, "x", kBlackRGB);
  Text(l.PreviewCheck.X2 + 6, l.PreviewCheck.Y1, params.PreviewText, kBlackRGB);
  FillBarRGB(l.Preview.X1, l.Preview.Y1, l.Preview.X2, l.Preview.Y2, kWhiteRGB);
  DrawSunkenFrame(l.Preview.X1 - 2, l.Preview.Y1 - 2, l.Preview.X2 + 2, l.Preview.Y2 + 2);
  // One path serves both the note and the preview, so the two belong to the same file.
  const std::string path = state.PreviewPath();
  const bool exists =
      !path.empty() && !platform::FindFileCaseInsensitive(platform::ToHostPath(path)).empty();
  // The note: the file's own in open mode, the one being saved otherwise.
  Text(l.Preview.X1, l.NoteY, params.NoteLabelText, kBlackRGB);
  FillBarRGB(l.Preview.X1, l.NoteY + 18, l.Preview.X2, l.NoteY + 18 + 4 * kRowH + 4, kWhiteRGB);
  DrawSunkenFrame(l.Preview.X1 - 1, l.NoteY + 17, l.Preview.X2 + 1, l.NoteY + 19 + 4 * kRowH + 4);
  std::string note;
  if (params.Mode == kFileModeSave) {
    note = state.NoteText();
  } else if (!path.empty()) {
    std::string folder, name, ext;
    SplitFilePath(path, folder, name, ext);
    note = ReadFileNote(path, ext);
  }
  const std::vector<std::string> lines = SplitNoteLines(note);
  for (size_t i = 0; i < lines.size() && i < 4; ++i)
    Text(l.Preview.X1 + 3, l.NoteY + 20 + static_cast<int>(i) * kRowH,
         Fit(lines[i], l.Preview.X2 - l.Preview.X1 - 6), 0x00C00000);
  DrawButton(params.OkText, l.Ok, 260, 274, false);
  DrawButton(params.CancelText, l.Cancel, 260, 274, false);
  // A button that cannot act shows a grey caption.
  DrawButton(params.EditText, l.Edit, 260, l.Edit.State ? 274 : 272, false);
  DrawButton(params.ProjectText, l.Project, 260, l.Project.State ? 274 : 272, false);
  DrawButton(params.LibraryText, l.Library, 260, l.Library.State ? 274 : 272, false);
  // The preview comes last: reading a file for it may look for input, and
  // by then the whole dialog, its buttons too, stands on the screen.
  if (params.PreviewChecked && exists) {
    std::string folder, name, ext;
    SplitFilePath(path, folder, name, ext);
    // The comparisons with the built-in extensions below are in lower case.
    for (char& c : ext)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Inside the view port coordinates start at 0, so the box is shifted to match. The full view
    // port must be restored afterwards, or later drawing would land in the pane.
    SetViewPort(l.Preview.X1, l.Preview.Y1, l.Preview.X2, l.Preview.Y2);
    TButtonRec box = l.Preview;
    box.X2 = static_cast<int16_t>(box.X2 - box.X1);
    box.Y2 = static_cast<int16_t>(box.Y2 - box.Y1);
    box.X1 = box.Y1 = 0;
    // The caller's preview goes before the built-in ones. With neither, the pane stays white.
    if (state.PreviewWanted(path) && params.PreviewProc) {
      params.PreviewProc(box, path);
    } else if (ext == ".lg1") {
      if (!DrawElementFileBoxPreview(path, box.X2, box.Y2)) DrawPreviewError();
    } else if (ext == ".rlf") {
      if (!DrawForeignReliefPreview(path, box.X2, box.Y2)) DrawPreviewError();
    }
    SetFullViewPort();
  }
}

// Guards against a second dialog being opened while one is up, for instance from a procedure
// called during the loop.
bool g_dialogRunning = false;

// How one showing of the dialog ended.
enum class TPassEnd { Picked, Cancelled, Project, Library };

// The box for a name that Enter or OK could not take; the dialog stays.
void ShowMissingName(const TFileDialogParams& params, TFileDialogState& state) {
  const bool folder = state.MissingIsFolder();
  const std::string name = state.TakeMissing();
  ShowMessageBox(params.Title.empty() ? GetProductName() : params.Title,
                 name + "\r\n" + GetText(folder ? kTextFolderNotFound : kTextFileNotFound, -39) +
                     "\r\n" + GetText(kTextCheckTheName, -39),
                 kMbOk);
}

// Shows the dialog once. The note being saved travels in note from pass to
// pass, so that an edited note survives a visit to the project folder.
TPassEnd RunDialogPass(TFileDialogParams& params, std::string& note, std::string& pattern) {
  TFileDialogState state(params);
  // Replaces the text the constructor took from the caller's note, which would lack the edits of
  // an earlier pass.
  state.NoteText() = note;
  TDialogLayout layout = Layout();
  layout.Edit.State = params.Mode == kFileModeSave && params.Note != nullptr ? 1 : 0;
  layout.Project.State = state.ProjectDir().empty() ? 0 : 1;
  layout.Library.State = params.LibraryProc ? 1 : 0;
  HideCursor();
  OpenWindow(layout.Window);
  int first = 0;
  auto keepVisible = [&] {
    // Scrolls just far enough: with 20 rows and first at 0, selecting entry 20 moves first to 1.
    // An empty list has selection -1, and the lower limit of 0 keeps first valid.
    if (state.Selected() < first) first = std::max(0, state.Selected());
    if (state.Selected() >= first + layout.Rows) first = state.Selected() - layout.Rows + 1;
  };
  TDialogStep step = TDialogStep::Continue;
  TPassEnd end = TPassEnd::Cancelled;
  bool redraw = true;
  while (step == TDialogStep::Continue) {
    if (!state.Missing().empty()) {
      ShowMissingName(params, state);
      redraw = true;
    }
    if (redraw) {
      keepVisible();
      DrawDialog(layout, params, state, first);
      redraw = false;
    }
    PumpMessages();
    if (KeyPressed()) {
      const uint8_t key = ReadKey();
      // An extended key arrives as two reads. Left unread, the second would come back as a
      // character: 72, the up arrow, would type an "H".
      const uint8_t scan = key == 0 ? ReadKey() : 0;
      step = state.Key(key, scan);
      redraw = true;
      continue;
    }
    int16_t x = 0, y = 0;
    const uint8_t buttons = PollMouse(x, y);
    if (buttons == kButtonRight) {
      WaitMouseRelease();
      step = TDialogStep::Cancelled;
    } else if (buttons == kButtonLeft) {
      // Waiting for the release makes one press count once. Otherwise the next poll would see the
      // button still down and take it as the second click on an entry.
      WaitMouseRelease();
      redraw = true;
      if (Inside(layout.Ok, x, y)) {
        step = state.Accept();
      } else if (Inside(layout.Cancel, x, y)) {
        step = TDialogStep::Cancelled;
      } else if (Inside(layout.Edit, x, y)) {
        TNoteEditorTexts texts{params.NoteOkText, params.CancelText, params.NoteQueryCaption,
                               params.NoteFormCaption, params.NoteQueryText};
        // Edits a copy, so an abandoned edit leaves the note unchanged.
        std::string edited = state.NoteText();
        if (EditNoteText(edited, texts)) state.NoteText() = edited;
      } else if (Inside(layout.Project, x, y)) {
        // The next pass starts from FileName, so writing the folder there is what makes the dialog
        // reopen in it. The step is set to Cancelled only to leave the loop; end carries the real
        // reason.
        params.FileName = state.ProjectDir();
        end = TPassEnd::Project;
        step = TDialogStep::Cancelled;
      } else if (Inside(layout.Library, x, y)) {
        std::string path = state.CurrentPath();
        // A folder gets its closing slash so that RunFileDialog, when it splits the path, gets the
        // whole folder and not its parent.
        if (path.empty() || IsFolder(path)) path = path.empty() ? state.Folder() : WithSlash(path);
        params.FileName = path;
        end = TPassEnd::Library;
        step = TDialogStep::Cancelled;
      } else if (Inside(layout.FilterField, x, y)) {
        state.NextFilter();
      } else if (Inside(layout.PreviewCheck, x, y) && params.PreviewEnabled) {
        params.PreviewChecked = params.PreviewChecked ? 0 : 1;
      } else if (x > layout.ListX1 && x < layout.ListX2 && y > layout.ListY1 &&
                 y < layout.ListY2) {
        // The list's first row begins 2 pixels below its top edge. With first at 5, a click 40
        // pixels down gives 38 / 16 = 2 and so entry 7.
        const int index = first + (y - layout.ListY1 - 2) / kRowH;
        if (index < static_cast<int>(state.Entries().size())) {
          if (index == state.Selected()) {
            // The second click on an entry opens or picks it.
            const TFileEntry& e = state.Entries()[static_cast<size_t>(index)];
            if (e.Folder) {
              state.OpenFolder(state.Folder() + e.Name);
              first = 0;
            } else {
              step = state.Accept();
            }
          } else {
            state.Select(index);
          }
        }
      }
    }
  }
  CloseWindow(layout.Window);
  // Written back however the pass ended, so the chosen filter carries over to the next pass.
  params.FilterIndex = state.FilterIndex();
  note = state.NoteText();
  pattern = state.CurrentPattern();
  return step == TDialogStep::Picked ? TPassEnd::Picked : end;
}

}  // namespace

// Returns true when a file was chosen, with its path in params.FileName. An unknown mode or a
// dialog already running gives false at once.
bool RunFileDialog(TFileDialogParams& params) {
  if (params.Mode != 0 && params.Mode != 1) return false;
  if (g_dialogRunning) return false;
  g_dialogRunning = true;
  // With the preview disabled the box cannot be clicked, so a mark set by the caller could not be
  // removed by the user.
  if (!params.PreviewEnabled) params.PreviewChecked = 0;
  std::string note =
      params.Mode == kFileModeSave && params.Note != nullptr ? NoteToText(*params.Note) : "";
  bool chosen = false;
  for (;;) {
    std::string pattern;
    const TPassEnd end = RunDialogPass(params, note, pattern);
    if (end == TPassEnd::Project) continue;  // opens again in the project folder
    if (end == TPassEnd::Library) {
      std::string folder, name, ext;
      SplitFilePath(params.FileName, folder, name, ext);
      std::string picked;
      // This is reached only through the library button, which is active only when LibraryProc is
      // set, so the call needs no test of its own.
      if (params.LibraryProc(folder, pattern, picked)) {
        params.FileName = picked;
        chosen = true;
        break;
      }
      continue;  // no file from the library: the same folder again
    }
    chosen = end == TPassEnd::Picked;
    break;
  }
  // Every way out of the loop has to pass here; a return from inside it would leave the flag set
  // and block all later dialogs.
  g_dialogRunning = false;
  return chosen;
}

}  // namespace zarn
