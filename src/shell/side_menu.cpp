/*
 * Loads menu pages into a bar along the top edge and a button column at the right edge, paints
 * them, and turns mouse input there into CommandCode and ReadyFlag. A page number selects the
 * records, SetSideMenuPage copies them into the shared SideMenu array, and the drawing and input
 * routines then work from that array alone. The bar is loaded before the column is shown, because
 * its measured width decides which indicator icons fit beside it. The input routines do one step
 * per call, so hover help and highlighting depend on being called again while the pointer rests or
 * moves.
 */
#include "shell/side_menu.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "platform/clock.h"
#include "shell/colour_schemes.h"
#include "shell/input_loop.h"
#include "shell/menu_file.h"
#include "shell/menu_tables.h"
#include "shell/screen_layout.h"
#include "shell/tab_menu.h"
#include "ui/buttons.h"
#include "ui/help_viewer.h"
#include "ui/layer_panel.h"
#include "ui/own_windows.h"
#include "ui/picture_files.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

std::array<TCommandBarEntry, kCommandBarEntries + 1> CommandBar{};
std::string CommandBarLine;
int16_t CommandBarHighlight = 0;
int16_t CommandBarWidth = 0;
int16_t CommandBarPage = 0;

std::array<TSideMenuEntry, kSideEntries> SideMenu{};
int16_t SideMenuPage = 0;
int16_t PreviousSidePage = 0;
int16_t SideMenuLast = -1;
int16_t SideMenuCurrent = -1;
int16_t SideMenuHovered = -1;
uint8_t MenusStale = 0;

uint8_t IndicatorFlags = 0;
uint32_t BusyStartTick = 0;
uint8_t DragLeftHeld = 0;
THoverHelpState HoverHelpState;

namespace {

constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint32_t kIconKey = 0xC0C0C0;
constexpr int16_t kBarTextX = 8;
constexpr int16_t kBarTextY = 5;
constexpr int16_t kBarHeight = 16;
// The busy-time counter of settings section 0 starts again above this.
constexpr uint32_t kBusyTimeLimit = 2073600000u;

// Falls back on the last column plus one as long as no positive screen width has been stored; the
// height does the same with the last row.
int16_t Width() { return ScreenWidth > 0 ? ScreenWidth : int16_t(ScreenLastColumn + 1); }
int16_t Height() { return ScreenHeight > 0 ? ScreenHeight : int16_t(ScreenLastRow + 1); }

// The cast matters: toupper is undefined for negative values, which letters above code 127 have
// where char is signed.
char Upper(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

// The pixel span of the first letter of `text` that equals `hotkey`, when
// the text starts at pixel x; false for blank and "-" hotkeys.
bool HotkeySpan(const std::string& text, char hotkey, int16_t x, int16_t& x1, int16_t& x2) {
  // Only the text is converted to upper case for the comparison, so the hotkey must already be
  // upper case to be found.
  if (hotkey == ' ' || hotkey == '-' || hotkey == '\0') return false;
  for (size_t k = 0; k < text.size(); ++k) {
    if (Upper(text[k]) != hotkey) continue;
    // The start is measured as the width of everything before the letter, because the letters
    // differ in width. The end is inclusive, hence the -1 on the next line.
    x1 = int16_t(x + TextWidthTahoma(text.substr(0, k)));
    x2 = int16_t(x1 + TextWidthTahoma(text.substr(k, 1)) - 1);
    return true;
  }
  return false;
}

// A filled rectangle in a colour number (palette colours included).
void FillColourNumber(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  SetFillStyle(1, colour);
  DrawFilledRect(x1, y1, x2, y2);
}

// Besides painting the icon, this pulls the bar's right limit in to the leftmost icon drawn so
// far. PointerInBar uses that limit, so a click on an icon does not count as a click in the bar.
void DrawIndicator(int16_t x, const char* name) {
  HideCursor();
  DrawBitmapResource(x, 0, 25, 26, name, kSrcCopy);
  if (x < CommandBarRect.X2) CommandBarRect.X2 = x;
}

// The box of a highlighted command-bar entry.
void DrawBarHighlight(int16_t entry) {
  // Paints over the text already in the bar and does not restore the previous highlight; the
  // caller runs DrawCommandBar first. The entry's x counts from the start of the bar line, so
  // kBarTextX is added to get a screen position.
  if (entry < 1 || entry > kCommandBarEntries) return;
  const TCommandBarEntry& e = CommandBar[size_t(entry)];
  if (e.text.empty()) return;
  const int16_t x1 = int16_t(kBarTextX + e.x - 3);
  const int16_t x2 = int16_t(kBarTextX + e.x + TextWidthTahoma(e.text) + 2);
  FillBarRGB(x1, 1, x2, kBarHeight - 1, FaceColour());
  DrawSunkenFrame(x1, 1, x2, kBarHeight - 1);
  SetColor(274);
  OutTextTahoma(kBarTextX + e.x, kBarTextY, e.text);
  int16_t u1 = 0, u2 = 0;
  if (HotkeySpan(e.text, e.hotkey, int16_t(kBarTextX + e.x), u1, u2)) DrawLine(u1, 15, u2, 15);
}

// Several pages share one tab menu: page 5 gives context 4 and page 10 gives context 2, while a
// page not listed, such as 1, is its own context.
int16_t ContextOfPage(int16_t page) {
  switch (page) {
    case 2: case 3: case 10: return 2;
    case 4: case 5: case 6: case 9: return 4;
    case 7: case 8: return 7;
    default: return page;
  }
}

void RedrawCurrentLayerEntry() {
  if (LayerListArea.Shown != 0) DrawLayerList();
}

// Draws the side menu and the tab menu in the order the layout wants.
void DrawMenusByLayout() {
  // In layout 3 the menu drawn last ends up on top, so an active and ready tab menu comes after
  // the side menu. TabMenuActive has to be tested before drawing, because DrawSideMenu sets it to
  // 0 when it finishes.
  switch (LayoutMode) {
    case 2:
      DrawTabMenu();
      if (!TabMenuReady()) DrawSideMenu();
      break;
    case 3:
      if (TabMenuActive != 0 && TabMenuReady()) {
        DrawSideMenu();
        DrawTabMenu();
      } else {
        DrawTabMenu();
        DrawSideMenu();
      }
      break;
    default:
      DrawSideMenu();
      break;
  }
}

bool PointerInBar() {
  return MouseY >= CommandBarRect.Y1 && MouseY <= kBarHeight && MouseX >= 0 &&
         MouseX < CommandBarWidth && MouseX <= CommandBarRect.X2;
}

}  // namespace

int16_t SideLeft() { return SideMenuRect.X1; }
int16_t SideTop() { return SideMenuRect.Y1; }
int16_t SideRight() { return SideMenuRect.X2; }
int16_t SideBottom() { return SideMenuRect.Y2; }

// --- Menu flags and the command bar ----------------------------------------------------

void SetMenuFlags(uint8_t flags) {
  if (flags == MenuDisplayFlags) return;
  MenuDisplayFlags = flags;
  DrawCommandBar();
  ResetStatusLine();
}

// Rebuilds the bar in a fixed order: entries and their offsets, total width, indicators that still
// fit, legend position, and finally the text. The strip is cleared across the full screen width
// first, so the icons must be drawn again here.
void LoadCommandBar(int16_t page) {
  const int16_t w = Width();
  HideCursor();
  FillBarRGB(0, 0, w - 1, kBarHeight - 1, PanelColour);
  CommandBarLine.clear();
  CommandBarPage = page;
  const std::array<TMenuPageRec, kMenuPageRecords> records = ReadMenuPage(page);
  for (int i = 1; i <= kCommandBarEntries; ++i) {
    const TMenuPageRec& r = records[size_t(i - 1)];
    TCommandBarEntry& e = CommandBar[size_t(i)];
    e.code = r.Code();
    e.hotkey = r.Hotkey();
    e.text = r.BarText();
    // Both offsets are taken before the entry's own text is appended, so they include the two
    // blanks after each earlier text. A first text of 4 characters puts the second entry at
    // textStart 6.
    e.textStart = int16_t(CommandBarLine.size());
    e.x = TextWidthTahoma(CommandBarLine);
    if (!e.text.empty()) {
      CommandBarLine += e.text + "  ";
      if (CommandBarLine.size() > kCommandBarLineLength)
        CommandBarLine.resize(kCommandBarLineLength);
    }
  }
  // The separator after the last entry is dropped before measuring, so it takes no room from the
  // indicators. A line of blanks alone becomes empty.
  const size_t last = CommandBarLine.find_last_not_of(' ');
  CommandBarLine.erase(last == std::string::npos ? 0 : last + 1);
  const int16_t d = int16_t(TextWidthTahoma(CommandBarLine) + 8);
  CommandBarWidth = d;

  // Indicators as far as the bar leaves room, the path layers first to go.
  IndicatorFlags &= uint8_t(~(kIndicatorLayerShown | kIndicatorBusyShown |
                              kIndicatorToolpathShown | kIndicatorPathShown));
  // Back to the full width, since DrawIndicator only ever lowers this limit. From here g follows
  // the left end of the indicator group.
  CommandBarRect.X2 = w;
  int16_t g = w;
  // Each further icon needs 25 more free pixels. With w = 1024 the busy icon needs d below 991,
  // the layer icon below 966, the toolpath icon below 941 and the path icon below 916, so a wider
  // bar loses them from the left.
  if (d < w - 33) {
    IndicatorFlags |= kIndicatorBusyShown;
    g = int16_t(w - 25);
  }
  if (d < w - 58) {
    IndicatorFlags |= kIndicatorLayerShown;
    g = int16_t(w - 50);
  }
  if (d < w - 83) {
    IndicatorFlags |= kIndicatorToolpathShown;
    g = int16_t(w - 75);
  }
  if (d < w - 108) {
    IndicatorFlags |= kIndicatorPathShown;
    g = int16_t(w - 100);
  }
  if (IndicatorFlags & kIndicatorBusyShown) DrawIndicator(int16_t(w - 25), "_LDFrei");
  ShowLayer3DIndicator();
  ShowToolpathLayerIndicator();
  ShowPathLayerIndicator();

  // The legend takes the 142 pixels left of the icons and keeps 14 pixels away from the bar. With
  // w = 1024 and all four icons g is 924 and the legend starts at 782, provided the bar is
  // narrower than 768; otherwise 0 is stored.
  const int16_t legend = int16_t(g - 142);
  CommandBarLegendX = CommandBarWidth < legend - 14 ? legend : 0;
  DrawCommandBar();
}

// Repaints only as far as CommandBarWidth, which leaves the legend and icons alone. It also clears
// CommandBarHighlight, so a caller that draws a highlight must store its number afterwards. An
// inactive bar gets another text colour and no hotkey underlines.
void DrawCommandBar() {
  HideCursor();
  const int16_t end = std::max<int16_t>(CommandBarWidth, 0);
  FillBarRGB(0, 0, end, kBarHeight - 1, PanelColour);
  CommandBarHighlight = 0;
  const bool active = (MenuDisplayFlags & 1) != 0;
  SetColor(active ? 274 : 261);
  OutTextTahoma(kBarTextX, kBarTextY, CommandBarLine);
  if (!active) return;
  for (int i = 1; i <= kCommandBarEntries; ++i) {
    const TCommandBarEntry& e = CommandBar[size_t(i)];
    int16_t x1 = 0, x2 = 0;
    if (!e.text.empty() && HotkeySpan(e.text, e.hotkey, int16_t(kBarTextX + e.x), x1, x2))
      DrawLine(x1, 15, x2, 15);
  }
}

// The gap behind a text belongs to that entry. With entries at x 0, 40 and 90 the texts start at
// pixels 8, 48 and 98; pointer 60 gives entry 2, while pointer 48 still gives entry 1.
int16_t CommandBarEntryAt(int16_t x) {
  // The first entry whose next entry starts at or right of the pointer.
  for (int i = 1; i < kCommandBarEntries; ++i)
    if (kBarTextX + CommandBar[size_t(i + 1)].x >= x) return int16_t(i);
  return kCommandBarEntries;
}

void CommandBarInput() {
  if ((MenuDisplayFlags & 1) == 0) return;
  // Without the left button only the hover help runs, with one help code for the whole bar.
  if ((MouseButtonState & 2) == 0) {
    CommandBarEntryAt(MouseX);
    HoverHelp(kHoverCommandBar, 7907);
    return;
  }
  // Loops only in layout 2, where the user can hold the button and slide along the bar from one
  // popup to the next. In the other layouts a single pass ends at the layout test below.
  while (true) {
    if (!PointerInBar()) return;
    const int16_t entry = CommandBarEntryAt(MouseX);
    if (entry != CommandBarHighlight) {
      DrawCommandBar();
      DrawBarHighlight(entry);
      CommandBarHighlight = entry;
      CommandCode = 0;
    }
    const int16_t code = CommandBar[size_t(entry)].code;
    // Codes from 9900 name a page: 9904 shows page 4. A page already in the side menu is not
    // loaded again.
    if (code >= 9900 && code != SideMenuPage + 9900) {
      ShowMenuPage(int16_t(code - 9900));
      MouseButtonState = 0;
    }
    if (LayoutMode != 2 || code < 9900) return;
    ResetHoverHelp();
    PopupMenuPage(int16_t(kBarTextX + CommandBar[size_t(entry)].x), int16_t(code - 9900));
    // A command chosen in the popup ends the loop with CommandCode set. Otherwise the mouse is
    // read again, and letting go or leaving the bar redraws it without the highlight.
    if (CommandCode != 0) return;
    TrackMouse();
    if ((MouseButtonState & 2) == 0 || !PointerInBar()) {
      DrawCommandBar();
      return;
    }
  }
}

// --- The side menu ----------------------------------------------------------------------------

void LoadSideMenuPage(int16_t page) {
  SideMenuPage = page;
  const std::array<TMenuPageRec, kMenuPageRecords> records = ReadMenuPage(page);
  for (int i = 0; i < kSideEntries; ++i) {
    const TMenuPageRec& r = records[size_t(i)];
    TSideMenuEntry& e = SideMenu[size_t(i)];
    e.code = r.Code();
    // Loading a page enables and releases all its buttons, so states set with SetSideEntryEnabled
    // or SetSideButtonPressed have to be applied after the page is set.
    e.available = 1;
    e.hotkey = r.Hotkey();
    e.label = r.Text();
    e.pressed = false;
  }
}

void SetSideMenuPage(int16_t page) {
  // These indices refer to the old page's entries and must not outlive it.
  SideMenuCurrent = -1;
  SideMenuHovered = -1;
  CommandCode = 0;
  // Zero or a negative number empties the menu but paints nothing. The -1 in SideMenuLast then
  // makes DrawSideMenu and SideMenuInput return at once.
  if (page <= 0) {
    SideMenuPage = page;
    for (TSideMenuEntry& e : SideMenu) e = TSideMenuEntry{};
    SideMenuLast = -1;
    return;
  }
  // The old length is kept because the new page may be shorter and would leave old buttons
  // standing. For oldLast = 10 the area down to top + 208 is cleared: the last button ends at top
  // + 203 and the frame 5 pixels below it.
  const int16_t oldLast = SideMenuLast;
  LoadSideMenuPage(page);
  if (oldLast > 0) {
    HideCursor();
    FillBarRGB(SideLeft(), SideTop() + kSideButtonHeight, Width() - 1,
               SideTop() + kSideButtonHeight * oldLast + 38, PanelColour);
    SetColor(15);
    DrawLine(SideLeft(), SideTop() + kSideButtonHeight, SideLeft(),
             SideTop() + kSideButtonHeight * oldLast + 38);
  }
  // Searching from the end keeps blank labels between used ones, which are drawn as separator
  // lines. If all labels are blank the index stays 0, and DrawSideMenu shows an empty frame.
  SideMenuLast = 0;
  for (int i = kSideEntries - 1; i >= 0; --i) {
    if (!SideMenu[size_t(i)].label.empty()) {
      SideMenuLast = int16_t(i);
      break;
    }
  }
}

void DrawSideMenu() {
  if (LayoutMode == 2 && TabMenuReady()) return;
  if (SideMenuLast < 0) return;
  HideCursor();
  const int16_t x1 = SideLeft();
  const int16_t y1 = int16_t(SideTop() + kSideButtonHeight);
  const int16_t x2 = int16_t(SideRight() - 1);
  const int16_t y2 = int16_t(SideTop() + kSideButtonHeight * SideMenuLast + 38);
  FillBarRGB(x1, y1, x2, y2, PanelColour);
  DrawRaisedFrame(x1, y1, x2, y2);
  bool anyLabel = false;
  for (const TSideMenuEntry& e : SideMenu) anyLabel = anyLabel || !e.label.empty();
  if (anyLabel) {
    for (int16_t i = 0; i <= SideMenuLast; ++i) DrawSideButton(i, false);
    if (SideMenuCurrent >= 0 && SideMenuCurrent < kSideEntries &&
        !SideMenu[size_t(SideMenuCurrent)].label.empty())
      DrawSideButton(SideMenuCurrent, true);
  }
  TabMenuActive = 0;
}

void DrawSideButton(int16_t i, bool highlighted) {
  // The cases below are ordered by precedence: blank label, entry without a command, pressed,
  // highlighted, normal. An entry with code 0 therefore looks the same whether the pointer is on
  // it or not.
  if (i < 0 || i >= kSideEntries) return;
  const TSideMenuEntry& e = SideMenu[size_t(i)];
  const int16_t y = int16_t(SideTop() + kSideButtonHeight * i + kSideButtonHeight);
  const int16_t left = SideLeft();
  std::string label = e.label;
  int16_t right = int16_t(Width() - 3);
  // The marker moves the button's right end from 3 to 52 pixels before the screen edge, so
  // redrawing the button for a highlight does not paint over the value box beside it.
  if (!label.empty() && label.back() == '\0') {
    label.pop_back();
    right = int16_t(Width() - 52);
  }
  const int16_t x1 = int16_t(left + 2);
  const int16_t y2 = int16_t(y + kSideButtonHeight - 1);
  HideCursor();
  if (label.empty()) {
    FillBarRGB(x1, y, right, y2, FaceColour());
    SetColor(8);
    DrawLine(left + 3, y + 9, right - 3, y + 9);
    SetColor(261);
    DrawLine(left + 3, y + 10, right - 3, y + 10);
    return;
  }
  int16_t textColour = 274;
  if (e.code == 0) {
    FillColourNumber(x1, y, right, y2, 1);
    textColour = 261;
  } else if (e.pressed) {
    // Pressed while its command runs, whether the pointer is over it or not.
    FillBarRGB(x1, y, right, y2, e.pressedRgb);
    DrawSunkenFrame(x1, y, right, y2);
    textColour = e.available == 1 ? 274 : 7;
  } else if (highlighted) {
    FillColourNumber(x1, y, right, y2, 274);
    textColour = e.available == 1 ? 261 : 7;
  } else {
    FillBarRGB(x1, y, right, y2, FaceColour());
    SetColor(8);
    DrawLine(x1, y2, right, y2);
    if (e.available != 1)
      textColour = 7;
    else
      textColour = e.code >= 9900 ? 1 : 274;
  }
  // The name keeps its colon and the rest, at most 12 characters, is set flush right: "Size:12"
  // gives "Size:" on the left and "12" on the right. The hotkey is searched in the name only, so a
  // value is never underlined.
  const size_t colon = label.find(':');
  const std::string name = colon == std::string::npos ? label : label.substr(0, colon + 1);
  SetColor(textColour);
  OutTextTahoma(left + 26, y + 3, name);
  if (colon != std::string::npos && colon + 1 < label.size()) {
    const std::string value = label.substr(colon + 1, 12);
    OutTextTahoma(Width() - 8 - TextWidthTahoma(value), y + 3, value);
  }
  int16_t u1 = 0, u2 = 0;
  if (HotkeySpan(name, e.hotkey, int16_t(left + 26), u1, u2)) DrawLine(u1, y + 14, u2, y + 14);
  if (e.code != 0) {
    const std::string icon = MenuPicture(e.code);
    if (!icon.empty()) {
      if (e.pressed)
        DrawBitmapResourceKeyed(left + 4, y + 1, 16, 16, icon, kIconKey,
                                platform::RgbToPixel(e.pressedRgb & platform::kPixelMask));
      else if (highlighted)
        DrawBitmapResource(left + 4, y + 1, 16, 16, icon, kSrcCopy);
      else
        DrawBitmapResourceKeyed(left + 4, y + 1, 16, 16, icon, kIconKey, FaceKeyColour());
    }
  }
}

// Does not stop at the first match, so several buttons with the same code change together. The
// state is stored even while the tab menu stands in place of the side menu; only the drawing is
// left out.
void SetSideButtonPressed(int16_t code, bool pressed, uint32_t rgb) {
  for (int16_t i = 0; i < kSideEntries; ++i) {
    TSideMenuEntry& e = SideMenu[size_t(i)];
    if (e.code != code || e.label.empty()) continue;
    e.pressed = pressed;
    e.pressedRgb = rgb;
    if (LayoutMode != 2 || !TabMenuReady()) DrawSideButton(i, i == SideMenuCurrent);
  }
}

void SetSideButtonPressed(int16_t code, bool pressed) {
  // A shade darker than the face, so that the sunken button stands out.
  const uint32_t face = FaceColour();
  // Each colour byte is scaled by 7/8 on its own so that no bits spill into its neighbour:
  // 0xC0C0C0 becomes 0xA8A8A8.
  uint32_t darker = 0;
  for (int shift : {0, 8, 16}) darker |= (((face >> shift) & 0xFF) * 7 / 8) << shift;
  SetSideButtonPressed(code, pressed, darker);
}

void SetSideButtonValue(int16_t i, const std::string& value) {
  if (i < 0 || i >= kSideEntries) return;
  std::string& label = SideMenu[size_t(i)].label;
  // Replaces the old value instead of adding to it: "Size:12" with "30" becomes "Size:30". A label
  // without a colon keeps its first 9 characters. Cutting after the colon also removes the marker
  // of a value box, so the button regains its full width.
  const size_t colon = label.find(':');
  label = colon != std::string::npos ? label.substr(0, colon + 1) : label.substr(0, 9);
  label += value;
  if (label.size() > 21) label.resize(21);
  DrawSideButton(i, i == SideMenuCurrent);
}

namespace {

// Keeps label i up to its ":" and ends it with code 0, which keeps the right
// end of the button free; returns the button's top.
int16_t PrepareValueBox(int16_t i) {
  // The cut to 20 leaves room for the marker within the 21 characters of a label. For i = 3 the
  // returned top is SideTop() + 68.
  std::string& label = SideMenu[size_t(i)].label;
  const size_t colon = label.find(':');
  if (colon != std::string::npos) label.resize(colon + 1);
  if (label.size() > 20) label.resize(20);
  label.push_back('\0');
  DrawSideButton(i, i == SideMenuCurrent);
  return int16_t(SideTop() + kSideButtonHeight * i + kSideButtonHeight);
}

}  // namespace

void SetSideButtonColourValue(int16_t i, const std::string& text, int16_t colour) {
  if (i < 0 || i >= kSideEntries) return;
  // The value is only painted, not stored in the entry. Redrawing the single button spares it, but
  // DrawSideMenu fills the whole menu area, after which the value must be set again.
  const int16_t y = PrepareValueBox(i);
  const int16_t w = Width();
  FillBarRGB(w - 50, y + 2, w - 4, y + 16, FieldColour());
  SetColor(colour);
  OutTextTahoma(w - 8 - TextWidthTahoma(text), y + 3, text);
}

void SetSideButtonPicture(int16_t i, const std::string& picture, int16_t width, int16_t height) {
  if (i < 0 || i >= kSideEntries) return;
  // The picture ends 8 pixels before the screen edge; up to 42 pixels wide and 15 high it stays
  // within the free box. Like a colour value it is painted only.
  const int16_t y = PrepareValueBox(i);
  DrawBitmapResource(Width() - 8 - width, y + 2, width, height, picture, kSrcCopy);
}

void SetSideEntryEnabled(int16_t i, bool flag) {
  if (i < 0 || i >= kSideEntries) return;
  // The code stays in the entry; SideMenuInput checks this field and sends command 0 for a
  // disabled button.
  SideMenu[size_t(i)].available = flag ? 1 : 0;
  DrawSideButton(i, i == SideMenuCurrent);
}

void ClearSidePanel() {
  HideCursor();
  // Only the screen is cleared. The entries stay loaded, so DrawSideMenu can bring the menu back.
  FillBarRGB(SidePanelX, SideTop(), Width() - 1, Height() - 1, PanelColour);
}

void ShowMenuPage(int16_t page) {
  // The tables first: their first use builds the tab menu of the old context.
  EnsureMenuTables();
  SetSideMenuPage(page);
  TabContext = 0;
  if (LayoutMode == 2) {
    if (page != -1) BuildTabMenu(ContextOfPage(page), false);
  }
  DrawMenusByLayout();
  CommandCode = 0;
  RedrawCurrentLayerEntry();
}

void ShowMenuPageWithPicture(int16_t page, const std::string& picture) {
  EnsureMenuTables();
  SetSideMenuPage(page);
  TabContext = 0;
  // Unlike ShowMenuPage this builds the tab menu in every layout, not just in layout 2. The
  // picture and the side menu follow only if the tab menu does not take the side menu's place.
  if (page != -1) BuildTabMenu(ContextOfPage(page), false);
  DrawTabMenu();
  if (!(LayoutMode == 2 && TabMenuReady())) {
    if (!picture.empty())
      ShowArchivePictureInRect("VNSBiPrg.DAT", picture, int16_t(SidePanelX + 4),
                               int16_t(Height() - 202), 200, 170);
    DrawSideMenu();
  }
  CommandCode = 0;
  RedrawCurrentLayerEntry();
}

void ReloadMenus(uint8_t flags) {
  // The tables go first so that the pages loaded below come from the changed file. Emptying the
  // side menu sets SideMenuLast to -1, so the later page change does not clear an area by the old
  // page's length.
  ReleaseMenuTables();
  TabMenuGeometry();
  SetSideMenuPage(0);
  if (flags & 2) return;
  LoadCommandBar(0);
  ShowMenuPage(2);
}

void RedrawStaleMenus() {
  if (MenusStale == 0) return;
  DrawMenusByLayout();
  MenusStale = 0;
}

void SideMenuInput() {
  // Only the height is examined; the caller must have established that the pointer is in the menu
  // column. An offset of 60 gives 60 / 17 - 1 = 2, and button 2 covers offsets 51 to 67. The first
  // 17 pixels hold no button.
  const int32_t offset = MouseY - SideTop();
  if (offset < kSideButtonHeight || SideMenuLast < 0) return;
  const int32_t index = offset / kSideButtonHeight - 1;
  if (index > SideMenuLast) return;
  const int16_t i = int16_t(std::clamp<int32_t>(index, 0, SideMenuLast));
  const TSideMenuEntry& e = SideMenu[size_t(i)];
  HoverHelp(kHoverSideMenu, e.code);
  // Buttons are redrawn only when the pointer reaches another one. Drawing hides the cursor, so it
  // is put back afterwards.
  if (i != SideMenuHovered) {
    const int16_t old = SideMenuHovered;
    SideMenuHovered = i;
    SideMenuCurrent = i;
    if (old >= 0) DrawSideButton(old, false);
    if (!e.label.empty()) DrawSideButton(i, true);
    DrawCursor(MouseX, MouseY);
  }
  const uint8_t buttons = MouseButtonState;
  // These codes must match the cases of MiddleButtonAlternative; a code added only there would
  // never be reached from the side menu. The state must be exactly 1, so with the left button also
  // down the normal command is chosen.
  const bool middleChoice = buttons == 1 && (e.code == 38 || e.code == 618 || e.code == 3187 ||
                                             e.code == 8992 || e.code == 9927);
  if (!((e.code != 0 && (buttons & 2) != 0) || middleChoice)) return;
  // A disabled entry still sets ReadyFlag, but with command 0. Waiting for the release at the end
  // keeps one press from choosing twice.
  CommandCode = e.available == 1 ? e.code : 0;
  if (buttons == 1) CommandCode = MiddleButtonAlternative(CommandCode);
  ReadyFlag = 1;
  WaitMouseRelease();
}

int16_t MiddleButtonAlternative(int16_t code) {
  switch (code) {
    case 38: return 39;
    case 618: return 627;
    case 3187: return 3188;
    case 8992: return 8993;
    case 9927: return 3191;
    default: return code;
  }
}

void ReleaseOutsideDrawing() {
  if ((DragFlags & kDragRepeat) != 0) {
    const TButtonRec area = DrawingAreaRect();
    if (ButtonContains(area, MouseX, MouseY)) {
      DragLeftHeld = (MouseButtonState & 2) != 0 ? 1 : 0;
      return;
    }
  }
  WaitMouseRelease();
  DragFlags &= uint8_t(~kDragRepeat);
}

void ClearDirectionDisplay() {
  DrawTopButton(5, (MenuDisplayFlags & 2) != 0, false);
  TopButtonFlags &= uint8_t(~kPathDirectionsOn);
}

// --- Indicators ------------------------------------------------------------------------------

void ShowLayer3DIndicator() {
  if ((IndicatorFlags & kIndicatorLayerShown) == 0) return;
  DrawIndicator(int16_t(Width() - 50),
                (IndicatorFlags & kIndicatorLayer3D) ? "_LDGLayer3D" : "_LDGLayer2D");
}

void ShowToolpathLayerIndicator() {
  if ((IndicatorFlags & kIndicatorToolpathShown) == 0) return;
  DrawIndicator(int16_t(Width() - 76),
                AnyLayerHasContent(kToolpathLayers) ? "_LDWLayer" : "_LDNotWLayer");
}

void ShowPathLayerIndicator() {
  if ((IndicatorFlags & kIndicatorPathShown) == 0) return;
  DrawIndicator(int16_t(Width() - 102),
                AnyLayerHasContent(kPathLayers) ? "_LDPLayer" : "_LDNotPLayer");
}

void SetBusyIndicator(bool on) {
  const uint32_t now = platform::TickCount();
  if (on) {
    // Zero means idle in BusyStartTick, so a start at tick 0 is recorded as 1.
    BusyStartTick = now == 0 ? 1 : now;
    if (IndicatorFlags & kIndicatorBusyShown) DrawIndicator(int16_t(Width() - 25), "_LDAktion");
    return;
  }
  if (BusyStartTick != 0) {
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32. Switching off while already idle skips this block and adds nothing.
    const uint32_t elapsed = now - BusyStartTick;
    std::vector<uint8_t> section(kSectionSizes[0]);
    ReadSection(0, section.data(), uint16_t(section.size()));
    // The running total lies in bytes 48 to 51, so the section must have at least 52 bytes. A
    // total above the limit, 24 days in milliseconds, restarts from zero before the new time is
    // added.
    if (section.size() >= 52) {
      uint32_t total = 0;
      std::memcpy(&total, section.data() + 48, 4);
      if (total > kBusyTimeLimit) total = 0;
      total += elapsed;
      std::memcpy(section.data() + 48, &total, 4);
      WriteSection(0, section.data(), uint16_t(section.size()));
    }
    BusyStartTick = 0;
  }
  if (IndicatorFlags & kIndicatorBusyShown) DrawIndicator(int16_t(Width() - 25), "_LDFrei");
}

// --- Hover help ------------------------------------------------------------------------------

void HoverHelp(uint8_t kind, int16_t code) {
  const uint32_t now = platform::TickCount();
  // Works by repeated calls: the first call for an entry starts the clock, and later calls with
  // the same kind and code check it. The kind is compared too, since the same code may occur in
  // more than one menu.
  if (kind == HoverHelpState.kind && code == HoverHelpState.code) {
    if (HoverHelpState.open || code <= 0) return;
    uint8_t display[104] = {};
    ReadSection(3, display, sizeof display);
    int16_t delay = 0;
    // The delay counts tenths of a second: 10 opens the help after more than 1000 ms, and zero or
    // less turns it off. It is read from the settings while waiting, so a change takes effect
    // without a restart.
    std::memcpy(&delay, display + 100, 2);
    if (delay <= 0) return;
    if (now - HoverHelpState.startTick > uint32_t(delay) * 100u) {
      ShowHelpPopup(code, HoverHelpState.window);
      HoverHelpState.open = true;
    }
    return;
  }
  // The pointer has moved to another entry: an open popup is closed and the wait begins again.
  if (HoverHelpState.open) CloseHelpPopup(HoverHelpState.window);
  HoverHelpState.open = false;
  HoverHelpState.startTick = now;
  HoverHelpState.kind = kind;
  HoverHelpState.code = code;
}

void ResetHoverHelp() {
  // Closing comes first, because the reset below wipes the window record the popup is closed with.
  if (HoverHelpState.open) CloseHelpPopup(HoverHelpState.window);
  HoverHelpState = THoverHelpState{};
}

}  // namespace zarn
