/*
 * Runs the scanner module: a loop fetches command codes and carries each out on the scan until a
 * leave code arrives. ScannerMode owns the loop and RunScannerCommand maps a code to a routine
 * here or in the filter, file, view and trace units. Pictures come in from the clipboard or from a
 * result file left by an external program. Pixel edits, fills and inversion change the scan file
 * in place, whereas cropping loads the image, cuts it and stores the result. ScanWidth and
 * ScanHeight must agree with that file, because row offsets and the flip between world Y and file
 * rows are computed from them.
 */
#include "raster/scan/scanner_mode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/clipboard_transfer.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/held_aside.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/sound_events.h"
#include "foundation/texts.h"
#include "raster/scan/scan_filters.h"
#include "raster/scan/scan_files.h"
#include "raster/scan/scan_view.h"
#include "raster/scan/trace_command.h"
#include "shell/dispatcher.h"
#include "ui/drawing_frame.h"
#include "ui/element_display.h"
#include "ui/file_selection.h"
#include "ui/info_panel.h"
#include "ui/layer_panel.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kTextChooseProgram = 1706;
constexpr int16_t kTextCannotStart = 9875, kTextExitCode = 9876, kTextTitle = 9877;
constexpr int16_t kTextClipboard = 1919;
constexpr int16_t kTextInfo1 = 2218;
constexpr int16_t kTextInfo2 = 2219;
constexpr int16_t kTextSize = 136;
constexpr int16_t kTextNoScan = 279;
constexpr int16_t kTextResolution = 292;
// Text 190 reads "Choose a layer" elsewhere; this label names the layer.
constexpr int16_t kTextLayer = 1708;
constexpr int16_t kTextConfirmClick = 56;
constexpr int16_t kTextCropQuestion = 1707;
constexpr int16_t kTextInvertQuestion = 63;
constexpr uint16_t kLeaveCode = 9998;
// The order is the order of preference in FindScannerResult. RunScannerProgram deletes the same
// names before a run.
const char* const kResultFiles[] = {"ZSCAN.PCX", "ZSCAN.BMP", "ZSCAN.TIF"};

// Edits rows of Scan0.TMP in place, never beyond its end.
template <typename Edit>
void EditScanRows(int32_t r1, int32_t r2, int32_t b1, int32_t b2, Edit edit) {
  const int32_t rowBytes = ScanWidth / 8;
  // Both ranges exclude their end. A byte range that does not fit the row is refused as a whole,
  // while rows outside the scan are simply left out by the loop.
  if (rowBytes <= 0 || b1 < 0 || b2 > rowBytes || b1 >= b2) return;
  TFileVar file;
  Assign(file, ScanFilePath());
  Reset(file, 1, 2);
  if (!file.IsOpen()) return;
  const int64_t size = FileSize64(file);
  std::vector<uint8_t> bytes(size_t(b2 - b1));
  for (int32_t r = std::max(r1, 0); r < r2 && r < ScanHeight; ++r) {
    const int64_t at = int64_t(r) * rowBytes + b1;
    if (at >= size) break;
    // Near the file's end the last piece may be shorter than b2 - b1; edit gets the shortened
    // count, and the write back cannot lengthen the file.
    const uint32_t count = uint32_t(std::min<int64_t>(b2 - b1, size - at));
    Seek64(file, at);
    uint32_t got = 0;
    BlockRdL(file, bytes.data(), count, got);
    if (got != count) break;
    // The edit returns whether the bytes are to be written; false goes on to the next row without
    // a write.
    if (!edit(r, bytes.data(), count)) continue;
    // The read has moved the file position past these bytes, so it is set back before writing.
    Seek64(file, at);
    uint32_t done = 0;
    BlockWrL(file, bytes.data(), count, done);
    if (done != count) break;
  }
  Close(file);
}

int16_t InkColour() { return PaletteSize == 15 ? 7 : 8; }

}  // namespace

// The section holds a length byte followed by the characters. The length is at most 255, so it
// cannot reach past the 256-byte buffer.
std::string ScannerProgramPath() {
  std::array<uint8_t, 256> s{};
  ReadSection(kScannerProgramSection, s.data(), uint16_t(s.size()));
  return std::string(reinterpret_cast<const char*>(s.data()) + 1, s[0]);
}

void SetScannerProgramPath(const std::string& path) {
  std::array<uint8_t, 256> s{};
  // The length must fit in one byte, so a longer path is cut to 255 characters.
  const size_t n = std::min<size_t>(path.size(), 255);
  s[0] = uint8_t(n);
  std::memcpy(s.data() + 1, path.data(), n);
  WriteSection(kScannerProgramSection, s.data(), uint16_t(s.size()));
}

// The order of this list is the order in the menu; ScannerMenu finds the chosen entry again by its
// index.
std::vector<ScannerMenuEntry> ScannerMenuEntries() {
  std::vector<ScannerMenuEntry> entries;
  if (ClipboardHasBitmap()) entries.push_back(ScannerMenuEntry::Clipboard);
  if (!ScannerProgramPath().empty()) entries.push_back(ScannerMenuEntry::Scanner);
  entries.push_back(ScannerMenuEntry::ChooseProgram);
  return entries;
}

// Leaves name as it is when none of the files exists, so the caller passes in an empty string and
// tests for that.
void FindScannerResult(std::string& name) {
  for (const char* f : kResultFiles) {
    const std::string path = ProgramFolder + f;
    if (FileExists(path)) {
      name = path;
      return;
    }
  }
}

void ChooseScannerProgram() {
  // The dialog starts where the program file lies: the scanner program
  // zarn-scan is installed beside it. Any file may be chosen.
  std::string self;
  GetProgramFilePath(self, 4096);
  const std::string folder = self.empty() ? ProgramFolder : GetDirPart(self);
  std::string name;
  SelectFileName(folder, ".*", 10, 0, name);
  // An empty name keeps the program chosen earlier.
  if (!name.empty()) SetScannerProgramPath(name);
}

namespace {

void TakeClipboardPicture() {
  if (ClipboardPictureToScan()) {
    SaveScanGeometry();
    ShowWholeScan();
  }
}

}  // namespace

// Returns true when the program ended with code 0, even if it delivered no picture. A bitmap on
// the clipboard takes precedence; result files are then not looked at.
bool RunScannerProgram(const std::string& path) {
  // Old results go first, so that a file found after the run cannot be left over from an earlier
  // one.
  for (const char* f : kResultFiles) DeleteFileIfExists(ProgramFolder + f);
  const int32_t code = RunAndWait({path}, false);
  if (code != 0) {
    // A negative code is reported as a failed start, a positive one as the program's own exit
    // code.
    ShowErrorText(code < 0 ? GetText(kTextCannotStart, -39) + " " + path
                           : path + ": " + GetText(kTextExitCode, -39) + " " + std::to_string(code));
    return false;
  }
  if (ClipboardHasBitmap()) {
    TakeClipboardPicture();
    return true;
  }
  std::string result;
  FindScannerResult(result);
  if (!result.empty()) ImportScanPicture(result);
  return true;
}

void ScannerMenu() {
  std::string program = ScannerProgramPath();
  // A path whose file is gone is erased from the settings before the entries are built, because
  // ScannerMenuEntries reads the setting again and would still offer it.
  if (!program.empty() && !FileExists(program)) {
    program.clear();
    SetScannerProgramPath(program);
  }
  const auto entries = ScannerMenuEntries();
  TMenuRec menu;
  InitMenuAtPointer(menu, 0);
  menu.Title = GetText(kTextTitle, -20);
  menu.Picture = "ScannerLogo";
  menu.PictureWidth = 50;
  menu.PictureHeight = 38;
  TMenuInfoLines info{};
  info[0] = GetText(kTextInfo1, -39);
  info[1] = GetText(kTextInfo2, -39);
  menu.InfoLines = &info;
  // Menu items count from 1, so entry i stands at i + 1 and Selected - 1 leads back to it. The
  // path is cut to 49 characters for display only; the full one is run.
  for (size_t i = 0; i < entries.size(); ++i) {
    switch (entries[i]) {
      case ScannerMenuEntry::Clipboard:
        menu.Items[i + 1] = GetText(kTextClipboard, -40);
        menu.Icons[i + 1] = "ZwiEinfgueg";
        break;
      case ScannerMenuEntry::Scanner:
        menu.Items[i + 1] = program.substr(0, 49);
        menu.Icons[i + 1] = "SCANNER";
        break;
      case ScannerMenuEntry::ChooseProgram:
        menu.Items[i + 1] = GetText(kTextChooseProgram, -40);
        menu.Icons[i + 1] = "SPEICHE";
        break;
    }
  }
  RunMenu(menu);
  if (menu.Selected < 1 || size_t(menu.Selected) > entries.size()) return;
  switch (entries[size_t(menu.Selected - 1)]) {
    case ScannerMenuEntry::Clipboard: TakeClipboardPicture(); break;
    case ScannerMenuEntry::Scanner: RunScannerProgram(program); break;
    case ScannerMenuEntry::ChooseProgram: ChooseScannerProgram(); break;
  }
}

void ShowScanInfo() {
  const std::string size = ScanRasterPresent()
                               ? std::to_string(ScanWidth) + " x " + std::to_string(ScanHeight)
                               : GetText(kTextNoScan, -39);
  ShowInfoPairs(GetText(kTextSize, -39), size, GetText(kTextResolution, -39),
                std::to_string(ScanDpi) + " dpi", GetText(kTextLayer, -39),
                std::to_string(CurrentLayer));
}

// Returns true when the bit differed from the wanted state. EditScanPixels relies on this to paint
// and beep once for a pixel, however long the button is held on it.
bool SetScanPixel(int32_t column, int32_t row, bool on) {
  if (column < 0 || row < 0 || column >= ScanWidth || row >= ScanHeight) return false;
  bool changed = false;
  // The highest bit is the leftmost pixel: column 10 lies in byte 1 with mask 0x80 >> 2 = 0x20.
  const uint8_t mask = uint8_t(0x80 >> (column & 7));
  EditScanRows(row, row + 1, column / 8, column / 8 + 1, [&](int32_t, uint8_t* b, uint32_t) {
    const bool isSet = (b[0] & mask) != 0;
    if (isSet == on) return false;
    b[0] = on ? uint8_t(b[0] | mask) : uint8_t(b[0] & ~mask);
    changed = true;
    return true;
  });
  return changed;
}

void FillScanRect(int32_t c1, int32_t c2, int32_t r1, int32_t r2, bool on) {
  c1 = std::max(c1, 0);
  c2 = std::min(c2, ScanWidth);
  if (c1 >= c2) return;
  // The bytes touched by columns c1 to c2 - 1: 10 to 20 gives bytes 1 and 2. The loop below
  // changes single bits, so columns 8, 9 and 20 to 23 in those bytes keep their values.
  const int32_t b1 = c1 / 8, b2 = (c2 - 1) / 8 + 1;
  EditScanRows(r1, r2, b1, b2, [&](int32_t, uint8_t* bytes, uint32_t count) {
    for (int32_t c = c1; c < c2; ++c) {
      const uint32_t i = uint32_t(c / 8 - b1);
      if (i >= count) break;
      const uint8_t mask = uint8_t(0x80 >> (c & 7));
      bytes[i] = on ? uint8_t(bytes[i] | mask) : uint8_t(bytes[i] & ~mask);
    }
    return true;
  });
}

TScanImage CropScanImage(const TScanImage& image, int32_t c1, int32_t c2, int32_t r1, int32_t r2) {
  TScanImage out;
  c1 = std::clamp(c1, 0, image.width);
  c2 = std::clamp(c2, 0, image.width);
  r1 = std::clamp(r1, 0, image.height);
  r2 = std::clamp(r2, 0, image.height);
  // Columns widen to whole bytes, so no bits need shifting: 10 to 20 becomes 8 to 24, a width of
  // 16. An empty range gives width 0.
  const int32_t b1 = c1 / 8;
  const int32_t b2 = c2 > c1 ? (c2 - 1) / 8 + 1 : b1;
  const int32_t rows = std::max(r2 - r1, 0);
  // The height is rounded up to a multiple of 16: 20 rows make an image of 32, of which the first
  // 20 are copied.
  out.Resize((b2 - b1) * 8, (rows + 15) / 16 * 16);
  for (int32_t r = 0; r < rows; ++r)
    std::copy(image.Row(r1 + r) + b1, image.Row(r1 + r) + b2, out.Row(r));
  return out;
}

void InvertScanRaster() {
  TFileVar file;
  Assign(file, ScanFilePath());
  Reset(file, 1, 2);
  if (!file.IsOpen()) return;
  const int64_t size = FileSize64(file);
  std::vector<uint8_t> block(65536);
  // Goes by the file's length and not by the scan's size, in blocks of 64 KiB; at moves on only
  // after a block has been written back in full.
  for (int64_t at = 0; at < size;) {
    const uint32_t count = uint32_t(std::min<int64_t>(int64_t(block.size()), size - at));
    Seek64(file, at);
    uint32_t got = 0;
    BlockRdL(file, block.data(), count, got);
    if (got != count) break;
    for (uint32_t i = 0; i < count; ++i) block[i] = uint8_t(~block[i]);
    Seek64(file, at);
    uint32_t done = 0;
    BlockWrL(file, block.data(), count, done);
    if (done != count) break;
    at += count;
  }
  Close(file);
}

void InvertScanCommand() {
  if (!ScanRasterPresent()) return;
  bool yes = false;
  AskYesNoText(kTextInvertQuestion, yes);
  if (!yes) return;
  InvertScanRaster();
  ShowWholeScan();
}

void FillScanWindow(uint8_t mode) {
  if (!ScanRasterPresent()) return;
  TBoxRec box{};
  bool valid = false;
  InputScanWindow(box, valid);
  if (!valid) return;
  ShowInputPrompt(GetText(kTextConfirmClick, 0));
  WaitForClick();
  // Only the left button confirms; any other click leaves the scan unchanged.
  const bool confirmed = MouseButtonState == kButtonLeft;
  ClearStatusLine();
  if (!confirmed) return;
  const float pixel = ScanPixelSize();
  const int32_t c1 = int32_t(box.Min.X / pixel), c2 = int32_t(box.Max.X / pixel);
  // World Y counts up and rows count down, so the box's top edge gives the first row: in a scan
  // 1000 high, a box from pixel 100 to 300 covers rows 700 to 899.
  const int32_t r1 = ScanHeight - int32_t(box.Max.Y / pixel);
  const int32_t r2 = ScanHeight - int32_t(box.Min.Y / pixel);
  FillScanRect(c1, c2, r1, r2, mode == 1);
  int16_t x1, y1, x2, y2;
  WorldToScreen(x1, y1, box.Min.X, box.Min.Y);
  WorldToScreen(x2, y2, box.Max.X, box.Max.Y);
  // The changed area is painted straight over the view, which spares reading and drawing the scan
  // again.
  SetFillStyle(1, mode == 1 ? InkColour() : 15);
  DrawFilledRect(x1, y2, x2, y1);
}

void CropScanToWindow() {
  if (!ScanRasterPresent()) return;
  TBoxRec box{};
  bool valid = false;
  InputScanWindow(box, valid);
  if (!valid) return;
  bool yes = false;
  AskYesNoText(kTextCropQuestion, yes);
  if (!yes) return;
  const float pixel = ScanPixelSize();
  TScanImage image;
  // The new size is taken over only once the cropped image is stored, so a failed load or store
  // leaves the old width and height. The row arguments also need the old ScanHeight.
  if (LoadScanImage(image)) {
    const TScanImage cropped = CropScanImage(
        image, int32_t(box.Min.X / pixel), int32_t(box.Max.X / pixel),
        ScanHeight - int32_t(box.Max.Y / pixel), ScanHeight - int32_t(box.Min.Y / pixel));
    if (StoreScanImage(cropped)) {
      ScanWidth = cropped.width;
      ScanHeight = cropped.height;
    }
  }
  SaveScanGeometry();
  ShowWholeScan();
}

namespace {

// The pen's cursor in XOR, so that drawing it again removes it: inside the
// scan a box of the block size around the pixel with four 30-pixel arms,
// outside it a cross-hair over the whole drawing area.
struct TPenCursor {
  bool shown = false, inside = false;
  int16_t x = 0, y = 0;  // top-left of the block, or the cross-hair point
  int32_t block = 1;
  void Draw() const {
    SetLineStyle(0, 0xFFFF, 1);
    SetColorMode(platform::kRop2XorPen, XorColourNumber);
    if (inside) {
      // The arms start one pixel outside the box, since pixels drawn twice in XOR would cancel
      // out. For block 4 at x = 100 the box spans 99 to 104 and the side arms 69 to 98 and 105 to
      // 134.
      const int32_t x2 = x + block - 1, y2 = y + block - 1, mx = x + block / 2, my = y + block / 2;
      DrawRectOutline(x - 1, y - 1, x2 + 1, y2 + 1);
      DrawLine(x - 31, my, x - 2, my);
      DrawLine(x2 + 2, my, x2 + 31, my);
      DrawLine(mx, y - 31, mx, y - 2);
      DrawLine(mx, y2 + 2, mx, y2 + 31);
    } else {
      DrawLine(ScreenLeft, y, ScreenRight, y);
      DrawLine(x, ScreenTop, x, ScreenLastRow);
    }
    ResetWriteMode();
  }
  void Hide() {
    if (shown) Draw();
    shown = false;
  }
  void Show(bool in, int16_t px, int16_t py) {
    // An unchanged cursor is left standing, which avoids flicker. Otherwise Hide must run before
    // the fields change, because it erases by drawing at the old place.
    if (shown && in == inside && px == x && py == y) return;
    Hide();
    inside = in;
    x = px;
    y = py;
    Draw();
    shown = true;
  }
};

// Numbers are padded to five places so the read-out keeps its width while the pen moves: 42 gets
// three spaces in front. Longer numbers are not cut.
std::string PenReadout(int32_t col, int32_t row) {
  auto field = [](int32_t v) {
    const std::string s = std::to_string(v);
    return std::string(s.size() < 5 ? 5 - s.size() : 0, ' ') + s;
  };
  return " X=" + field(col) + "  Y=" + field(row);
}

}  // namespace

void EditScanPixels() {
  if (!ScanRasterPresent()) return;
  const float pixel = ScanPixelSize();
  if (!(pixel > 0.0f)) return;
  // The side of one scan pixel on the screen. When the view is reduced the product is below 1, for
  // instance 1/3, and the block is held at one screen pixel.
  const int32_t block = std::max<int32_t>(1, int32_t(std::nearbyint(ScaleX * pixel)));
  const float beyond = 20.0f / ScaleX;  // 20 screen pixels in world units
  const float right = float(ScanWidth) * pixel, top = float(ScanHeight) * pixel;
  // The pen replaces the program's cursor; grid snapping would pull it off
  // the pixels.
  HideCursor();
  // Saved here and put back after the loop; the loop is left by break alone, so the restoring
  // lines are reached on each way out.
  const uint8_t mode = CursorMode, grid = GridActive;
  CursorMode = kCursorNoPointer;
  GridActive = 0;
  // The click that chose the command must be over, or it would count as the first stroke of the
  // pen.
  WaitMouseRelease();
  ClearKeyQueue();
  TPenCursor cursor;
  cursor.block = block;
  int32_t shownCol = -1, shownRow = -1;
  for (;;) {
    TrackMouse();
    if (InputKey == 27 || InputKey == 59) break;  // Esc, F1
    const float wx = MouseWorld.X, wy = MouseWorld.Y;
    const uint8_t button = MouseButtonState;
    // A click more than 20 screen pixels past the scan's right or top edge, or right of the
    // drawing area, ends the editing. A click just outside the scan does nothing.
    if (button != kButtonNone &&
        (wx > right + beyond || wy > top + beyond || CursorX > ScreenRight))
      break;
    const bool inside = wx >= 0.0f && wy >= 0.0f && wx < right && wy < top;
    const int32_t col = int32_t(std::floor(wx / pixel));
    // Turns the pixel count from the bottom into a row from the top: in a scan 1000 high the
    // lowest pixel, floor 0, is row 999.
    const int32_t row = ScanHeight - 1 - int32_t(std::floor(wy / pixel));
    int16_t sx = CursorX, sy = CursorY;
    // The upper edge of the pixel lies at ScanHeight - row pixels, so this gives the block's
    // top-left corner on the screen. Outside the scan the cross-hair stays at the pointer.
    if (inside) WorldToScreen(sx, sy, float(col) * pixel, float(ScanHeight - row) * pixel);
    if (inside && (col != shownCol || row != shownRow)) {
      cursor.Hide();
      ShowInputPrompt(PenReadout(col, row));
      shownCol = col;
      shownRow = row;
    }
    if (inside && button != kButtonNone && button != kButtonF5) {
      // The left button sets the pixel black; any other one let through here makes it white.
      const bool on = button == kButtonLeft;
      if (SetScanPixel(col, row, on)) {
        // The XOR cursor must be off the screen before the block is painted, or erasing it later
        // would leave marks on the new colour.
        cursor.Hide();
        SetFillStyle(1, on ? InkColour() : 15);
        DrawFilledRect(sx, sy, sx + block - 1, sy + block - 1);
        BeepByKind(0);
      }
    }
    cursor.Show(inside, sx, sy);
    // The pause is left out while a button is down, so a drag is sampled without added delay.
    if (button == kButtonNone) Delay(1);
  }
  cursor.Hide();
  WaitMouseRelease();
  CursorMode = mode;
  GridActive = grid;
}

// Codes without a case do nothing, which includes the leave code that ScannerMode passes through
// on its last round. Import, the scanner menu and cropping can change the scan's size, so the size
// in the panel is shown again after them.
void RunScannerCommand(int16_t code) {
  switch (code) {
    case 1092: DispatchRoutines().CadParameterMenu(); break;
    case 1105: ShowWholeScan(); break;
    case 1106: ZoomScanWindow(0); break;
    case 1107: ZoomScanWindow(1); break;
    case 7926: {
      ChooseActiveLayer(false);
      std::string layer;
      CurrentLayerFileName(layer);
      DrawElementFile(layer, 0, CurrentLayerColour(), 0);
      break;
    }
    case 8002: TraceCommand(10); break;
    case 8003: TraceCommand(11); break;
    case 8201:
      ImportScanPictureCommand();
      ShowScanInfo();
      break;
    case 8202:
      ScannerMenu();
      ShowScanInfo();
      break;
    case 8203: ExportScanPcx(); break;
    case 8205: ErodeScanRaster(); break;
    case 8206: ThinScanRasterCommand(); break;
    case 8207: OutlineScanRaster(); break;
    case 8210: EditScanPixels(); break;
    case 8211: FillScanWindow(1); break;
    case 8212: FillScanWindow(2); break;
    case 8213:
      CropScanToWindow();
      ShowScanInfo();
      break;
    case 8214: InvertScanCommand(); break;
    case 8215: ThickenScanRasterCommand(); break;
    case 8217: SmoothOrDoubleMenu(); break;
    case 8218: EditScanPolygon(0); break;
    case 8219: EditScanPolygon(1); break;
    case 8220: EditScanPolygon(2); break;
    case 8221: SkeletonizeScanRaster(); break;
    default: break;
  }
}

void ScannerMode(int16_t menuPage) {
  TDispatchRoutines& r = DispatchRoutines();
  ModuleMode = kScannerModuleMode;
  // The read-out keeps the zoom factor of the scan while the mode runs.
  ReadoutOverride = [] { ShowScanZoomFactor(ScanZoom, ScanReduce); };
  DrawIdleStatusLine();
  r.ShowMenuPageWithPicture(menuPage, "M6-Scanner.gif");
  // The geometry must be loaded before the scan is shown, since the fit and the panel's size are
  // computed from it.
  LoadScanGeometry();
  ShowWholeScan();
  ShowScanInfo();
  // A paste made in the mode is its own, as in the other modules: its
  // records go at the end, by Back or by a close; the user's stay (text 8
  // shown when they cannot go back).
  const TModuleSelectionEnd selectionEnd(DiscardSelection);
  // The code is compared as unsigned, so a negative code also ends the mode: -1 counts as 65535,
  // which is not below 9998. A pending error is reported after each command, before the next one
  // is read.
  do {
    // Whatever a command left held aside is its result once it has ended.
    const THoldsOfCommand holds;
    HideCursor();
    r.MainInputLoop();
    DrawIdleStatusLine();
    RunScannerCommand(CommandCode);
    r.ReportPendingError();
    WaitMouseRelease();
  } while (uint16_t(CommandCode) < kLeaveCode);
  (void)selectionEnd.Run();
  // Without this reset the scan's zoom factor would go on replacing the read-out after the mode
  // has ended.
  ReadoutOverride = nullptr;
  ModuleMode = 0;
}

}  // namespace zarn
