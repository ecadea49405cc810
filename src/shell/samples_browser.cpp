/*
 * Lets the user pick a sample from a list fetched from a configured server and opens it in the
 * drawing, the relief module or the raster module. ShowSamplesBrowser runs the form:
 * TSamplesLayout holds the rectangles that drawing and hit tests share, TSamplesBrowserState the
 * entries, scroll offset and selection. Files go through the samples folder, which works as a
 * cache: the list is fetched anew by every Reload, while previews and samples are fetched when no
 * local copy exists. A click on Start fetches the sample and ends the loop; OpenSample then
 * chooses the loader by extension once the window is closed.
 */
#include "shell/samples_browser.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "construct/relief_projection.h"
#include "drawing/drawing_commands.h"
#include "drawing/drawing_layers.h"
#include "drawing/left_selection.h"
#include "drawing/point_markers.h"
#include "drawing/selection.h"
#include "fonts/font_file.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/downloads.h"
#include "raster/engrave/raster_module.h"
#include "relief/exchange/picture_relief.h"
#include "relief/module/relief_module.h"
#include "relief/module/relief_wizard.h"
#include "shell/command_note.h"
#include "shell/module_view.h"
#include "shell/side_menu.h"
#include "ui/buttons.h"
#include "ui/help_viewer.h"
#include "ui/own_windows.h"
#include "ui/picture_files.h"
#include "ui/pointer_input.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

namespace fs = std::filesystem;

// kBlack and kSurface are colour indexes for SetColor and the button calls, while the 32-bit
// values below go to the RGB calls; the two kinds cannot be exchanged.
constexpr int16_t kBlack = 274;
constexpr int16_t kSurface = 260;
constexpr uint32_t kTeal = 0x00808000;      // 0x00BBGGRR
constexpr uint32_t kPanelGrey = 0x00E0E0E0;
constexpr uint32_t kMint = 0x00C0DCC0;
constexpr uint32_t kNavy = 0x00800000;
constexpr int16_t kPanelSize = 201;
// Four pixels more than the panel size, which is the gap between neighbouring panels.
constexpr int16_t kPanelStep = 205;

// The form's layout, centred on the client area.
struct TSamplesLayout {
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  TButtonRec Panels[kSamplePanels];
  TButtonRec Start, Cancel, Clear, Help;
  // LayOut leaves these four unset. DrawScrollBar is the one call that is handed them, so the form
  // has to be drawn before a click is tested against them.
  TButtonRec LineUp, PageUp, PageDown, LineDown;
  int16_t BarX = 0;
};

// The form is 653 by 488 pixels. With ScreenLastColumn 1023 the left edge is (1024 - 653) / 2 =
// 185. On a client area smaller than the form the edge stays at 0, so the form runs off the right
// or bottom rather than starting at a negative position.
TSamplesLayout LayOut() {
  TSamplesLayout l;
  const int16_t width = 3 * kPanelStep + 16 + 22;
  const int16_t height = 32 + 2 * kPanelStep + 46;
  l.X1 = int16_t(std::max(0, (ScreenLastColumn + 1 - width) / 2));
  l.Y1 = int16_t(std::max(0, (ScreenLastRow + 1 - height) / 2));
  l.X2 = int16_t(l.X1 + width);
  l.Y2 = int16_t(l.Y1 + height);
  for (int i = 0; i < kSamplePanels; ++i) {
    // Three panels to a row: index 4 is column 1 of row 1, thus x = X1 + 8 + 205 and y = Y1 + 32 +
    // 205.
    const int16_t x = int16_t(l.X1 + 8 + (i % 3) * kPanelStep);
    const int16_t y = int16_t(l.Y1 + 32 + (i / 3) * kPanelStep);
    l.Panels[i] = ActiveButton(x, y, x + kPanelSize - 1, y + kPanelSize - 1);
  }
  l.BarX = int16_t(l.X1 + 8 + 3 * kPanelStep + 16);
  const int16_t by = int16_t(l.Y2 - 38);
  l.Start = ActiveButton(l.X1 + 8, by, l.X1 + 128, by + 28);
  l.Cancel = ActiveButton(l.X1 + 136, by, l.X1 + 256, by + 28);
  l.Clear = ActiveButton(l.X2 - 256, by, l.X2 - 136, by + 28);
  l.Help = ActiveButton(l.X2 - 128, by, l.X2 - 8, by + 28);
  return l;
}

// Upper-cased so that OpenSample can compare with fixed strings: "rose.sld" gives ".SLD".
std::string Ext(const std::string& name) {
  std::string ext;
  GetPathPart(name, 'E', ext);
  UpperCaseUmlauts(ext);
  return ext;
}

// "rose.zrp" gives "rose.jpg". A dot in first place is not taken as the start of an extension, and
// a name without a dot just gets ".jpg" added. Samples that differ in extension alone share one
// preview.
std::string PreviewName(const std::string& name) {
  std::string stem = name;
  const size_t dot = stem.rfind('.');
  if (dot != std::string::npos && dot > 0) stem.erase(dot);
  return stem + ".jpg";
}

// The notice panel in the middle of the form, with an optional progress bar.
void DrawNotice(const TSamplesLayout& l, const std::string& line1, const std::string& line2) {
  const int16_t cx = int16_t((l.X1 + l.X2) / 2), cy = int16_t((l.Y1 + l.Y2) / 2);
  DrawColourPanelBox(int16_t(cx - 200), int16_t(cy - 50), int16_t(cx + 200), int16_t(cy + 50),
                     kMint);
  SetColorRGB(kNavy);
  SetTransparentText(true);
  OutTextTahomaBold(cx - 190, cy - 40, GetText(4089, -39));
  SetColor(kBlack);
  OutTextArial(cx - 190, cy - 16, line1);
  OutTextArial(cx - 190, cy + 4, line2);
}

// Panels count from 1. Drawing one may block on a download, because a preview that is not in the
// folder yet is fetched here; after a failed fetch the next redraw tries again. Without a preview
// the empty picture is used, and if that is absent too the white field stays.
void DrawSamplePanel(const TSamplesLayout& l, const TSamplesBrowserState& s, int panel) {
  const TButtonRec& b = l.Panels[panel - 1];
  const bool selected = s.Selected == s.First + panel && s.PanelEntry(panel) != nullptr;
  FillBarRGB(b.X1, b.Y1, b.X2, b.Y2, selected ? kTeal : kPanelGrey);
  DrawRaisedFrame(b.X1, b.Y1, b.X2, b.Y2);
  const TSampleEntry* e = s.PanelEntry(panel);
  TButtonRec preview = ActiveButton(b.X1 + 10, b.Y1 + 8, b.X1 + 190, b.Y1 + 132);
  FillBarRGB(preview.X1, preview.Y1, preview.X2, preview.Y2, 0x00FFFFFF);
  std::string picture = SamplesFolder() + kEmptyPreviewName;
  if (e != nullptr && SafeSampleName(PreviewName(e->Name)) &&
      EnsureSampleFile(PreviewName(e->Name)))
    picture = SamplesFolder() + PreviewName(e->Name);
  if (IsFilePresent(picture)) DrawPictureFile(picture, preview, 0);
  if (e == nullptr) return;
  SetTransparentText(true);
  SetColorRGB(selected ? 0x00FFFFFF : 0x00000000);
  std::string name = e->Name;
  OutTextTahomaBold(b.X1 + 8, b.Y1 + 138, CutToLength(name, kPanelSize - 16));
  std::string description = e->Description;
  OutTextArial(b.X1 + 8, b.Y1 + 158, CutToLength(description, kPanelSize - 16));
  // A negative size means the list gave none, so no size line is drawn.
  if (e->Size >= 0) OutTextArial(b.X1 + 8, b.Y1 + 176, SampleSizeText(e->Size));
}

// Takes the layout by non-const reference because the scroll bar rectangles are handed on to
// DrawScrollBar. The cursor is hidden while drawing and shown as an arrow at the end.
void DrawSamplesForm(TSamplesLayout& l, const TSamplesBrowserState& s) {
  HideCursor();
  DrawCaptionPanel(l.X1, l.Y1, l.X2, l.Y2, GetText(kTextSamplesCaption, -39));
  for (int p = 1; p <= kSamplePanels; ++p) DrawSamplePanel(l, s, p);
  DrawScrollBar(int16_t(l.BarX + 16), int16_t(l.Y1 + 32), int16_t(l.Y1 + 32 + 2 * kPanelStep - 4),
                16, l.LineUp, l.PageUp, l.PageDown, l.LineDown);
  // The colour 263 marks a button that does nothing now. The conditions here and for Clear must
  // match the hit tests in ShowSamplesBrowser.
  const bool canStart = s.SelectedEntry() != nullptr;
  DrawButton(GetText(9958, -15), l.Start, kSurface, canStart ? kBlack : int16_t(263), false);
  DrawIconButton(GetText(609, -15), "Abbruch", l.Cancel, kSurface, kBlack, false);
  DrawButton(GetText(4095, -15), l.Clear, kSurface, s.ListLoaded ? kBlack : int16_t(263), false);
  DrawButton(GetText(1154, -15), l.Help, kSurface, kBlack, false);
  ResetWriteMode();
  ShowArrowCursor();
}

}  // namespace

// --- The list ----------------------------------------------------------------------------

TSampleEntry ParseSampleLine(const std::string& line) {
  // "Rose.zrp #12345; A rose" gives the name "Rose.zrp", the size 12345 and the description "A
  // rose".
  TSampleEntry e;
  // Without "; " the whole line is the name.
  const size_t semi = line.find("; ");
  if (semi == std::string::npos) {
    e.Name = line;
    return e;
  }
  std::string head = line.substr(0, semi);
  e.Description = line.substr(semi + 2);
  const size_t hash = head.find(" #");
  if (hash != std::string::npos) {
    const std::string number = head.substr(hash + 2);
    // The " #" part is cut off the name even when the number turns out to be invalid: "a.sld #12x;
    // B" is named "a.sld" and its Size keeps its default.
    head.erase(hash);
    int64_t value = 0;
    // Ten digits at most keep the sum far inside int64_t; the range check for int32_t can then
    // follow the loop.
    bool ok = !number.empty() && number.size() <= 10;
    for (char c : number) {
      if (c < '0' || c > '9') {
        ok = false;
        break;
      }
      value = value * 10 + (c - '0');
    }
    if (ok && value <= INT32_MAX) e.Size = int32_t(value);
  }
  e.Name = head;
  return e;
}

// Splits at CR and at LF alike; the empty line between the two of a CR LF pair is dropped by take.
// Bytes beyond kSampleLineLength and lines beyond kMaxSampleEntries are ignored. An unreadable
// file gives an empty list.
std::vector<TSampleEntry> ReadSampleList(const std::string& file) {
  std::vector<TSampleEntry> entries;
  std::ifstream in(file, std::ios::binary);
  if (!in) return entries;
  std::string line;
  char c = 0;
  auto take = [&] {
    if (!line.empty() && entries.size() < kMaxSampleEntries) entries.push_back(ParseSampleLine(line));
    line.clear();
  };
  while (in.get(c)) {
    if (c == '\r' || c == '\n') {
      take();
    } else if (line.size() < kSampleLineLength) {
      line.push_back(c);
    }
  }
  // The last line may end without a line break and would otherwise be lost.
  take();
  return entries;
}

// Counts 1000 bytes to the kB: 12345 gives "12.3kB".
std::string SampleSizeText(int32_t size) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1fkB", double(size) / 1000.0);
  return buffer;
}

// The name is appended both to the server address and to the samples folder, so it must be a bare
// file name: separators, colons, control bytes and ".." anywhere in it are refused, as are names
// over 200 bytes. The cast to uint8_t keeps umlaut bytes above 127 from counting as negative and
// so as control bytes.
bool SafeSampleName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 200) return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || static_cast<uint8_t>(c) < 32) return false;
  return name.find("..") == std::string::npos;
}

std::string SamplesFolder() { return ProgramFolder + "Muster/"; }

// Empty when no address is stored, which the download functions take as a refusal. Otherwise the
// result ends in "/", so a file name can be appended directly.
std::string SamplesBaseAddress() {
  std::string address = ReadStoreValue(kStoreSamplesAddress).value_or("");
  while (!address.empty() && (address.back() == ' ' || address.back() == '\r')) address.pop_back();
  if (!address.empty() && address.back() != '/') address += '/';
  return address;
}

// --- Downloads ------------------------------------------------------------------------------

bool DownloadFile(const std::string& fileName, const std::string& localName) {
  const std::string base = SamplesBaseAddress();
  if (base.empty() || !SafeSampleName(fileName)) return false;
  const platform::DownloadResult r = platform::DownloadToFile(base + fileName, localName);
  if (!r.ok) AppendLogLine(0, "Download " + fileName + ": " + r.error);
  return r.ok;
}

bool DownloadSampleFile(const std::string& fileName, const std::string& localName, int32_t size) {
  const std::string base = SamplesBaseAddress();
  if (base.empty() || !SafeSampleName(fileName)) return false;
  // An unknown size is negative, and a bar of length 0 is avoided too, hence at least 1.
  OpenProgressBar(std::max<int32_t>(size, 1));
  int64_t shown = 0;
  const platform::DownloadResult r = platform::DownloadToFile(
      base + fileName, localName, [&](int64_t received, int64_t) {
        // The bar takes increments while the callback reports totals, so `shown` keeps what was
        // already added. The total is capped at the listed size: for size 1000, reports of 600 and
        // 1500 advance the bar by 600 and 400, and later ones by nothing.
        const int64_t step = std::min<int64_t>(received, std::max<int32_t>(size, 1)) - shown;
        if (step > 0) {
          AdvanceProgressBar(int32_t(step));
          shown += step;
        }
        return true;
      });
  ClearProgressBar();
  if (!r.ok) AppendLogLine(0, "Download " + fileName + ": " + r.error);
  return r.ok;
}

// A local copy is used as it is, without comparing it with the server; the Clear button is the way
// to have it fetched again.
bool EnsureSampleFile(const std::string& fileName) {
  if (!SafeSampleName(fileName)) return false;
  const std::string local = SamplesFolder() + fileName;
  return IsFilePresent(local) || DownloadFile(fileName, local);
}

bool EnsureSampleDownload(const std::string& fileName, int32_t size) {
  if (!SafeSampleName(fileName)) return false;
  const std::string local = SamplesFolder() + fileName;
  return IsFilePresent(local) || DownloadSampleFile(fileName, local, size);
}

// No connection is tried here: it needs a stored address and the user's consent, and the first
// transfer follows in Reload.
bool CheckInternetConnection() {
  if (SamplesBaseAddress().empty()) {
    ShowWarning(GetText(kTextNoSamplesAddress, -39));
    return false;
  }
  return AskYesNo(GetText(4087, -39) + "\r\n" + GetText(4088, -39) + "\r\n" + GetText(4954, -39));
}

// --- The browser's state ------------------------------------------------------------------

int32_t TSamplesBrowserState::ScrollMax() const {
  const int32_t count = int32_t(Entries.size());
  return count < 7 ? -1 : count / 3 - 1;
}

void TSamplesBrowserState::Scroll(int32_t position) {
  // ScrollMax may be -1, and std::clamp requires an upper bound not below the lower one.
  position = std::clamp(position, 0, std::max(0, ScrollMax()));
  First = position * 3;
}

// First is a 0-based index and panels count from 1, so with First = 3 panel 2 shows Entries[4].
// Null for a panel past the end of the list. The pointer goes stale when Reload refills Entries.
const TSampleEntry* TSamplesBrowserState::PanelEntry(int panel) const {
  const int32_t i = First + panel - 1;
  if (panel < 1 || panel > kSamplePanels || i < 0 || i >= int32_t(Entries.size())) return nullptr;
  return &Entries[size_t(i)];
}

bool TSamplesBrowserState::SelectPanel(int panel) {
  if (PanelEntry(panel) == nullptr) return false;
  // Selected is a 1-based entry number, not a panel number, so the selection stays with its entry
  // when the view scrolls.
  Selected = First + panel;
  return true;
}

const TSampleEntry* TSamplesBrowserState::SelectedEntry() const {
  if (Selected < 1 || Selected > int32_t(Entries.size())) return nullptr;
  return &Entries[size_t(Selected - 1)];
}

// Resets view and selection before anything can fail. After a failed download the list is empty
// and ListLoaded is false, which also disables Clear. File system errors go to ec instead of being
// thrown.
void TSamplesBrowserState::Reload() {
  Entries.clear();
  First = 0;
  Selected = -1;
  std::error_code ec;
  fs::create_directories(SamplesFolder(), ec);
  const std::string local = SamplesFolder() + kSampleListName;
  // The server decides what is offered: an old list is not shown when the
  // new one cannot be had.
  fs::remove(local, ec);
  ListLoaded = DownloadFile(kSampleListName, local);
  if (ListLoaded) Entries = ReadSampleList(local);
}

// --- Opening ----------------------------------------------------------------------------------

namespace {

// False when the selection could not be parked whole (text 8 shown): the
// module does not run.
bool OpenReliefSample() {
  SetZWarning(0);
  // Parking comes before any change to the view or the menu, so a failure can return with nothing
  // to undo.
  if (!ParkSelectionForModule()) return false;
  KeepModuleView();
  LoadCommandBar(44);
  FreeFontData();
  FreePointMarkers();
  // Remembered before the module runs so that the same side menu page can be shown afterwards.
  const int16_t page = SideMenuPage;
  ReliefModuleLoop(int16_t(CommandCode - 9900));
  if (!TakeBackParkedSelection()) {
    // It stays parked (text 8 shown) for the next module's leave or the
    // next start.
  }
  SetMenuFlags(7);
  LoadCommandBar(0);
  ShowMenuPage(page);
  LeaveModuleView(1);
  RequestRedraw(2);
  return true;
}

}  // namespace

// Expects the file in the samples folder already and downloads nothing. Returns false for a
// refused or absent name, when the user keeps the current work, when loading fails, or for an
// unknown extension.
bool OpenSample(const std::string& fileName) {
  if (!SafeSampleName(fileName)) return false;
  const std::string local = SamplesFolder() + fileName;
  if (!IsFilePresent(local)) return false;
  const std::string ext = Ext(fileName);
  // A sample replaces the drawing or the relief: the user's work is asked
  // about first, as before any open.
  if (!GoesOn(ReadyToClearDrawing(TClearQuestion::kOpen, true))) return false;
  if (ext == ".SLD" || ext == ".LG1" || ext == ".Z2R") {
    if (!LoadDrawing(local)) return false;
    QueueSelectLayer();
    ResetStatusLine();
    UpdateAllLayerCounts();
    ZoomToExtents("", 2);
    return true;
  }
  if (ext == ".ZRP") {
    if (!LoadPackedReliefFile(local)) return false;
    return OpenReliefSample();
  }
  if (ext == ".PCX" || ext == ".BMP" || ext == ".GIF" || ext == ".JPEG") {
    std::string upper = fileName;
    UpperCaseUmlauts(upper);
    // Pictures whose names begin with "RAS", in any case, go to the raster module; others are
    // loaded as a relief for the relief module. "Rasen.bmp" takes the first way.
    if (upper.rfind("RAS", 0) == 0) {
      if (!EnterModuleView()) return false;
      FreeFontData();
      FreePointMarkers();
      ShowMenuPage(23);
      CreateEmptyFileQuiet(kIntermediateFile);
      const bool loaded = LoadPictureAsRelief(local, 1);
      if (loaded) RasterModuleLoop();
      // Also reached when the picture did not load, because the module view was already entered.
      LeaveModuleView(1);
      return loaded;
    }
    if (!LoadPictureAsRelief(local, 0)) return false;
    OpenReliefSample();
    return true;
  }
  return false;
}

// --- The form -------------------------------------------------------------------------------

void ShowSamplesBrowser() {
  if (!CheckInternetConnection()) return;
  TSamplesBrowserState s;
  TSamplesLayout l = LayOut();
  HideCursor();
  const uint8_t keepMode = CursorMode;
  CursorMode = kCursorArrow;
  TWindowRec window;
  window.X1 = l.X1;
  window.Y1 = l.Y1;
  window.X2 = l.X2;
  window.Y2 = l.Y2;
  window.Rows = RowsForHeight(int16_t(l.Y2 - l.Y1 + 2));
  // The same window record is passed to CloseWindow at the end, so it has to live through the
  // whole loop.
  OpenWindow(window);
  // Shown, then activated: the samples folder, then the list.
  DrawCaptionPanel(l.X1, l.Y1, l.X2, l.Y2, GetText(kTextSamplesCaption, -39));
  DrawNotice(l, GetText(4089, -39), "");
  s.Reload();
  DrawSamplesForm(l, s);
  // Keeps a button still held from before the form from counting as a click in it.
  WaitMouseRelease();
  // The row shown at the top. It must agree with First, which is 3 * position.
  int32_t position = 0;
  for (;;) {
    TrackMouse();
    const uint8_t key = InputKey;
    if (MouseButtonState == kButtonRight || key == 27) break;
    int32_t newPosition = position;
    if (ExtendedKey && (key == 80 || key == 81)) ++newPosition;
    if (ExtendedKey && (key == 72 || key == 73)) --newPosition;
    if (MouseButtonState == kButtonLeft) {
      const int16_t x = CursorX, y = CursorY;
      if (ButtonContains(l.Cancel, x, y)) break;
      if (ButtonContains(l.Start, x, y) && s.SelectedEntry() != nullptr) {
        // A copy, since the entry is used while the notice is drawn and the file is fetched.
        const TSampleEntry e = *s.SelectedEntry();
        DrawNotice(l, GetText(4094, -39) + " " + e.Name,
                   e.Size >= 0 ? SampleSizeText(e.Size) : std::string());
        // Chosen is set only if the file is there; the form closes in either case, and an empty
        // Chosen means nothing is opened.
        if (EnsureSampleDownload(e.Name, e.Size)) s.Chosen = e.Name;
        break;
      }
      if (ButtonContains(l.Help, x, y)) {
        WaitMouseRelease();
        ShowHelp(6006);
        DrawSamplesForm(l, s);
      } else if (ButtonContains(l.Clear, x, y) && s.ListLoaded) {
        WaitMouseRelease();
        if (AskYesNo(GetText(4092, -39))) {
          std::error_code ec;
          // Removes the cached list, previews and samples, but leaves subfolders alone. Reload
          // then fetches the list, and the redraw fetches the previews it shows.
          for (const auto& entry : fs::directory_iterator(SamplesFolder(), ec))
            if (entry.is_regular_file(ec)) fs::remove(entry.path(), ec);
          DrawNotice(l, GetText(4089, -39), "");
          s.Reload();
          // Reload has set First to 0. With the old row kept here, the next scroll step would
          // start from the wrong place.
          position = newPosition = 0;
        }
        DrawSamplesForm(l, s);
      } else if (ButtonContains(l.LineUp, x, y) || ButtonContains(l.PageUp, x, y)) {
        // The page buttons move by one row just like the line buttons.
        --newPosition;
      } else if (ButtonContains(l.LineDown, x, y) || ButtonContains(l.PageDown, x, y)) {
        ++newPosition;
      } else {
        for (int p = 1; p <= kSamplePanels; ++p)
          if (ButtonContains(l.Panels[p - 1], x, y) && s.SelectPanel(p)) {
            HideCursor();
            DrawSamplesForm(l, s);
          }
      }
      WaitMouseRelease();
    }
    newPosition = std::clamp(newPosition, 0, std::max(0, s.ScrollMax()));
    // Redraws only when the row really changed, so scrolling against either end does nothing.
    if (newPosition != position) {
      position = newPosition;
      s.Scroll(position);
      DrawSamplesForm(l, s);
    }
  }
  WaitMouseRelease();
  HideCursor();
  CloseWindow(window);
  CursorMode = keepMode;
  // Opened after the window is closed and the cursor mode restored, since opening can ask
  // questions and run a whole module loop.
  if (!s.Chosen.empty()) OpenSample(s.Chosen);
}

}  // namespace zarn
