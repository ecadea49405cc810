/*
 * Builds, draws and serves a panel of icon cells whose content depends on a context number.
 * BuildTabMenu fills TabMenuTable from menu pages through one running position and notes
 * separators and captions per row. The drawing routines read that table together with the cell
 * rectangles, which TabMenuGeometry must have set from TabMenuRect beforehand. MenuAreaInput gives
 * the pointer to this menu or to the side menu, with TabMenuActive telling which has it;
 * TabMenuInput turns a click into CommandCode and ReadyFlag or, on a tab, into a rebuild and
 * repaint.
 */
#include "shell/tab_menu.h"

#include <algorithm>
#include <cstdlib>

#include "drawing/selection.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "foundation/command_names.h"
#include "shell/colour_schemes.h"
#include "shell/input_loop.h"
#include "shell/menu_file.h"
#include "shell/menu_tables.h"
#include "shell/screen_layout.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "ui/buttons.h"
#include "ui/own_windows.h"
#include "ui/picture_files.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"

namespace zarn {

std::array<uint8_t, kTabRows> TabRowKinds{};
std::array<std::string, kTabRows> TabCaptions{};
std::string TabHeaderText;
uint8_t ActiveTab = 0;
int16_t TabContext = 0;
std::array<TButtonRec, kTabEntries + 1> TabCells{};
uint8_t TabMenuActive = 0;
uint8_t TabDrawnSelection = 0;
uint8_t TabMenuBuiltReady = 0;
int16_t TabHoveredEntry = 0;

namespace {

// The entry BuildTabMenu and AppendMenuPage fill next (1..121).
int position = 1;
// While BuildTabMenu makes the tables itself, the tables' first-use hook
// must not build a second time.
bool building = false;

constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint32_t kNotSrcCopy = 0x00330008;
constexpr uint32_t kIconKey = 0xC0C0C0;
constexpr uint32_t kCaptionLineRGB = 0xFFDCDC;

// The five tabs: text number, code, icon, its active form.
struct TabDef {
  int16_t text;
  int16_t code;
  const char* icon;
  const char* activeIcon;
};
// TabOfContext must map each code here back to the tab's own place, or a click would open another
// tab: 2 gives 1, 4 gives 2, 7 gives 3, 45 gives 4 and 48 gives 5.
constexpr TabDef kTabs[5] = {
    {692, 2, "MenDatei1", "_MenDatei1A"},
    {693, 4, "MenZeichnen3", "_MenZeichnen3A"},
    {695, 7, "MenWBahn1", "_MenWBahn1A"},
    {697, 45, "MenRelief", "_MenReliefA"},
    {696, 48, "MenRelVTR", "_MenRelVTRA"},
};

// The tab (1..5) that is active for a context, 0 none.
int TabOfContext(int16_t context) {
  // BuildTabMenu replaces the context by one number per tab, which must lead back here to the same
  // tab: context 45 selects tab 4 and is stored as 44, which gives tab 4 again on a rebuild.
  if (context == 0 || context == 2 || context == 3) return 1;
  if (context == 1 || context == 4) return 2;
  if (context == 7 || context == 8) return 3;
  if (context >= 44 && context <= 47) return 4;
  if (context >= 48 && context <= 50) return 5;
  return 0;
}

// A gap has code 0 but carries the header text, so a pointer resting on it still shows the tab's
// name.
void StoreEmpty(int n) { SetMenuEntry(n, 0, TabHeaderText, ""); }

int RowOf(int n) { return (n - 1) / kTabColumns; }

// Fills the rest of the current row with empty entries; at the start of a
// row nothing.
void PadRow() {
  while (position <= kTabEntries && (position - 1) % kTabColumns != 0) StoreEmpty(position++);
}

// Marks the row that the next entry starts. At position 10, entries 10 to 12 become gaps and row 2
// gets the line, which costs no row of its own.
void Separator() {
  PadRow();
  if (position <= kTabEntries) TabRowKinds[size_t(RowOf(position))] = kRowSeparator;
}

// Leaves a whole empty row for the text: from position 7, entries 7 to 12 become gaps and row 2 is
// marked. With the table full nothing is marked, which keeps the row index in range.
void Caption(const std::string& text) {
  PadRow();
  for (int i = 0; i < kTabColumns && position <= kTabEntries; ++i) StoreEmpty(position++);
  if (position <= kTabEntries) {
    TabRowKinds[size_t(RowOf(position))] = kRowCaption;
    TabCaptions[size_t(RowOf(position))] = text.substr(0, 19);
  }
}

void CaptionText(int16_t number) { Caption(GetText(number, -19)); }

void DefaultCommand() {
  if (ReliefModuleActive != 0) {
    CommandCode = 9998;
    ReadyFlag = 1;
  } else {
    QueueSelectLayer();
  }
}

// Makes the page of a command-bar entry the side menu unless it shows it
// already; only page codes (9900 and up) switch.
void SwitchSidePage(int entry) {
  // Codes from 9900 up carry the page number, so 9903 means page 3. If that page is already shown,
  // PreviousSidePage stays as it was.
  const int16_t code = CommandBar[size_t(entry)].code;
  if (code < 9900 || code == SideMenuPage + 9900) return;
  const int16_t old = SideMenuPage;
  SetSideMenuPage(int16_t(code - 9900));
  DrawSideMenu();
  DrawTabHeader();
  TabMenuActive = 1;
  DrawCommandBar();
  PreviousSidePage = old;
}

// Holds just in layout 2. BuildTabMenu then uses captions, which cost an extra row of 32 pixels
// each, in place of separators.
bool Tall(int16_t limit) {
  return LayoutMode == 2 && TabMenuRect.Y2 - TabMenuRect.Y1 > limit;
}

void BuildHook() {
  if (!building) BuildTabMenu(TabContext, false);
}

// Installs the builder for the tables' first use.
const bool hookInstalled = [] {
  BuildTabMenuHook = BuildHook;
  return true;
}();

// The tables, made without letting their first-use hook build the menu.
void EnsureNameTable() {
  if (CommandNameTable != nullptr) return;
  building = true;
  EnsureMenuTables();
  building = false;
}

const TTabMenuRec* Entry(int n) {
  if (TabMenuTable == nullptr || n < 1 || n > kTabEntries) return nullptr;
  return &TabMenuTable[n - 1];
}

int16_t EntryCode(int n) {
  const TTabMenuRec* e = Entry(n);
  return e != nullptr ? e->Code() : 0;
}

bool TabLayoutShown() {
  return (LayoutMode == 2 || LayoutMode == 3) && TabMenuRect.X2 > TabMenuRect.X1 &&
         TabMenuRect.Y2 > TabMenuRect.Y1;
}

int16_t Left() { return TabMenuRect.X1; }
int16_t Top() { return TabMenuRect.Y1; }

// The lowest row that holds an entry with a text other than the empty one.
int LastUsedRow() {
  int last = 0;
  for (int n = 1; n <= kTabEntries; ++n)
    if (EntryCode(n) != 0) last = RowOf(n);
  return last;
}

// A line lies 3 pixels above the cells of its row, and a caption's text starts 13 pixels higher,
// inside the empty row that Caption left. Row 0 holds the tabs and gets no decoration.
void DrawRowDecorations() {
  const int16_t x1 = int16_t(Left() + 9);
  const int16_t x2 = int16_t(Left() + 9 + kTabColumns * kTabCellSize - 1);
  for (int r = 1; r < kTabRows; ++r) {
    const int16_t y = int16_t(Top() + kTabRowPitch * r + 26);
    switch (TabRowKinds[size_t(r)]) {
      case kRowSeparator:
        DrawGrooveLine(x1, y, x2);
        break;
      case kRowPlainLine:
        SetColor(7);
        DrawLine(x1, y, x2, y);
        break;
      case kRowCaption:
        SetPenRGB(kCaptionLineRGB);
        DrawLine(x1, y, x2, y);
        SetColor(1);
        OutTextTahomaBold(x1, y - 13, TabCaptions[size_t(r)]);
        break;
      default:
        break;
    }
  }
}

void DrawTabStrip() {
  if (ActiveTab < 1 || ActiveTab > 5) return;
  const std::string strip = "_KReiter" + std::to_string(ActiveTab) + "_8";
  DrawBitmapResourceKeyed(Left() + 2, Top() + 25, 172, 30, strip, kIconKey, FaceKeyColour());
  // The strip carries the tab shapes; the tabs' own icons stand on it.
  for (int n = 1; n <= 5; ++n) {
    const TTabMenuRec* e = Entry(n);
    const TButtonRec& c = TabCells[size_t(n)];
    if (e == nullptr || e->Picture().empty()) {
      FillBarRGB(c.X1, c.Y1, c.X2, c.Y2, FaceColour());
      continue;
    }
    DrawBitmapResourceKeyed(c.X1 + 5, c.Y1 + 5, 16, 16, e->Picture(), kIconKey,
                            FaceKeyColour());
  }
}

}  // namespace

// The built flag is needed besides the table, because a context without a tab also fills the
// table.
bool TabMenuReady() {
  return (MenuDisplayFlags & 4) != 0 && TabMenuTable != nullptr && TabMenuBuiltReady != 0;
}

int TabMenuPosition() { return position; }

// Cells touch sideways and leave 6 pixels between rows. Entry 8 is in row 1, column 1, so it
// begins 35 pixels right of the panel's corner and 61 below it. Run this again when TabMenuRect
// changes, since drawing and hit tests use the stored rectangles.
void TabMenuGeometry() {
  for (int n = 1; n <= kTabEntries; ++n) {
    const int row = RowOf(n);
    const int column = (n - 1) % kTabColumns;
    TButtonRec& c = TabCells[size_t(n)];
    c.State = 1;
    c.X1 = int16_t(TabMenuRect.X1 + 9 + kTabCellSize * column);
    c.Y1 = int16_t(TabMenuRect.Y1 + 29 + kTabRowPitch * row);
    c.X2 = int16_t(c.X1 + kTabCellSize - 1);
    c.Y2 = int16_t(c.Y1 + kTabCellSize - 1);
  }
}

void SetMenuEntry(int n, int16_t code, const std::string& text, const std::string& icon) {
  if (n < 1 || n > kTabEntries || TabMenuTable == nullptr) return;
  TTabMenuRec& e = TabMenuTable[n - 1];
  e.SetText(text);
  e.SetCode(code);
  e.SetPicture(icon);
}

// Continues at the shared position, so successive calls append to each other. Row flag '0' skips a
// record; '2' and '3' start a new row before it. Once entry 120 is passed, the rest of the page is
// dropped.
void AppendMenuPage(int16_t page) {
  const std::array<TMenuPageRec, kMenuPageRecords> records = ReadMenuPage(page);
  bool previousEmpty = false;
  for (const TMenuPageRec& r : records) {
    if (position > kTabEntries) return;
    int16_t code = r.Code();
    const char flag = r.RowFlag();
    if (flag == '0') continue;
    if (flag == '2' || flag == '3') PadRow();
    // BuildTabMenu appends pages 46 and 47 to this menu itself, so the entries with their page
    // codes are left out.
    if (TabContext == 44 && (code == 9946 || code == 9947)) continue;
    const std::string text = r.Text();
    if (!text.empty()) {
      // The keyword names the icon; the look-up makes the code negative for
      // a command that needs a selection.
      EnsureNameTable();
      std::string picture = GetCommandKeyword(code);
      if (picture.empty()) picture = MenuOnlyPicture(code);
      SetMenuEntry(position++, code, text, picture);
      previousEmpty = false;
    } else {
      // A run of empty records makes at most one gap, and none at the start of a row: two of them
      // at position 9 fill just entry 9, at position 13 nothing.
      if (!previousEmpty && (position - 1) % kTabColumns != 0 && position <= kTabEntries)
        StoreEmpty(position++);
      previousEmpty = true;
    }
  }
}

// Clears the last context's state, puts the tabs in entries 1 to 5 and the pages from entry 7 on,
// and fills the rest with gaps so that no old command remains. For a tab it also queues a
// follow-up command, so a call does more than change the display.
void BuildTabMenu(int16_t context, bool switchSide) {
  if ((MenuDisplayFlags & 4) == 0) return;
  EnsureNameTable();
  if (TabMenuTable == nullptr) return;

  TabHeaderText.clear();
  TabRowKinds.fill(kRowNothing);
  for (std::string& c : TabCaptions) c.clear();
  ActiveTab = 0;

  const int active = TabOfContext(context);
  for (int t = 1; t <= 5; ++t) {
    const TabDef& d = kTabs[t - 1];
    const std::string text = GetText(d.text, -19);
    if (t == active) {
      SetMenuEntry(t, d.code, text, d.activeIcon);
      TabHeaderText = text;
      ActiveTab = uint8_t(t);
    } else {
      SetMenuEntry(t, d.code, text, d.icon);
    }
  }
  // The brackets come after the tabs are stored and before the first gap, so that each gap carries
  // the bracketed text.
  TabHeaderText = "[" + TabHeaderText + "]";
  StoreEmpty(6);
  // Must be set before SwitchSidePage runs, because DrawTabHeader does nothing while the menu is
  // not ready.
  TabMenuBuiltReady = active != 0 ? 1 : 0;

  position = 7;
  switch (active) {
    case 1:
      TabContext = 3;
      // The argument is an index into CommandBar, not a page number; the page comes from that
      // entry's code.
      if (switchSide) SwitchSidePage(1);
      if (Tall(470)) {
        CaptionText(692);
        AppendMenuPage(2);
        CaptionText(2399);
        AppendMenuPage(3);
        Caption("Extras");
      } else {
        AppendMenuPage(2);
        Separator();
        AppendMenuPage(3);
        Separator();
      }
      AppendMenuPage(10);
      DefaultCommand();
      break;
    case 2:
      TabContext = 4;
      if (switchSide) SwitchSidePage(3);
      if (Tall(665)) {
        CaptionText(693);
        AppendMenuPage(4);
        CaptionText(2885);
        AppendMenuPage(9);
        CaptionText(2831);
        AppendMenuPage(5);
        CaptionText(694);
      } else {
        AppendMenuPage(4);
        Separator();
        AppendMenuPage(9);
        Separator();
        AppendMenuPage(5);
        Separator();
      }
      AppendMenuPage(6);
      DefaultCommand();
      break;
    case 3:
      TabContext = 7;
      if (switchSide) SwitchSidePage(8);
      if (Tall(470)) {
        CaptionText(1694);
        AppendMenuPage(7);
        CaptionText(695);
      } else {
        AppendMenuPage(7);
        Separator();
      }
      AppendMenuPage(8);
      DefaultCommand();
      break;
    case 4:
      TabContext = 44;
      if (Tall(470)) {
        CaptionText(3937);
        AppendMenuPage(45);
        CaptionText(3938);
        AppendMenuPage(46);
        CaptionText(3939);
      } else {
        AppendMenuPage(45);
        Separator();
        AppendMenuPage(46);
        Separator();
      }
      AppendMenuPage(47);
      // The two relief tabs queue their own command and change the drawing mode, and they leave
      // the side menu's page alone even when switchSide is set.
      CommandCode = 9944;
      ReadyFlag = 1;
      DrawingMode = 2;
      break;
    case 5:
      TabContext = 48;
      if (Tall(470)) CaptionText(696);
      AppendMenuPage(48);
      PadRow();
      AppendMenuPage(49);
      PadRow();
      AppendMenuPage(50);
      CommandCode = 9948;
      ReadyFlag = 1;
      DrawingMode = 2;
      break;
    default:
      // No tab: the context is kept so that a re-layout rebuilds the same.
      TabContext = context;
      AppendMenuPage(2);
      break;
  }
  while (position <= kTabEntries) StoreEmpty(position++);
}

// A gap, code 0, does not count as greyed here; callers that care test for it themselves.
bool TabEntryGreyed(int n) {
  const int16_t code = EntryCode(n);
  return code < 0 && SelectionActive == 0;
}

// Neither an entry nor the header is drawn while the tab menu is not on the
// screen (menus switched off by a module): a pointer leaving an entry
// hovered before would otherwise draw them over the module's side menu.
void DrawTabEntry(int n, int state, bool greyed) {
  if (n < 1 || n > kTabEntries || !TabLayoutShown() || !TabMenuReady()) return;
  const TTabMenuRec* e = Entry(n);
  if (e == nullptr) return;
  if (n <= 6 && ActiveTab != 0) return;  // the strip shows the tabs
  const TButtonRec& c = TabCells[size_t(n)];
  const int16_t code = e->Code();
  // A cell without a command draws nothing of its own: the gaps show the
  // panel the whole menu was drawn on, and the caption of the row below
  // reaches up into them, so filling a gap would cut the caption.
  if (code == 0 && state == 0) return;
  // The fill wipes the frame drawn before, so a call with state 0 is enough to bring a raised or
  // pressed cell back to normal.
  FillBarRGB(c.X1, c.Y1, c.X2, c.Y2, FaceColour());
  if (state == 1) {
    DrawSunkenFrame(c.X1, c.Y1, c.X2, c.Y2);
  } else if (state == 2) {
    DrawRaisedFrame(c.X1, c.Y1, c.X2, c.Y2);
  } else if (code != 0) {
    SetPenRGB(FaceColour());
    DrawRectOutline(c.X1, c.Y1, c.X2, c.Y2);
  }
  const std::string icon = e->Picture();
  if (icon.empty()) return;
  if (greyed)
    DrawBitmapResource(c.X1 + 5, c.Y1 + 5, 16, 16, icon, kNotSrcCopy);
  else if (state == 0)
    DrawBitmapResourceKeyed(c.X1 + 5, c.Y1 + 5, 16, 16, icon, kIconKey, FaceKeyColour());
  else
    DrawBitmapResource(c.X1 + 5, c.Y1 + 5, 16, 16, icon, kSrcCopy);
}

// Shows the hovered entry's text in a raised box, or else the tab's name in a sunken one. The
// hover form needs TabMenuActive too, so clearing that flag is enough to get the tab's name back
// at the next call.
void DrawTabHeader() {
  if (!TabLayoutShown() || !TabMenuReady()) return;
  const int16_t x1 = int16_t(Left() + 4);
  const int16_t x2 = int16_t(TabMenuRect.X2 - 4);
  const int16_t y1 = int16_t(Top() + 3);
  const int16_t y2 = int16_t(Top() + 22);
  std::string text = TabHeaderText;
  int16_t colour = 274;
  if (TabHoveredEntry >= 1 && TabMenuActive != 0) {
    const TTabMenuRec* e = Entry(TabHoveredEntry);
    text = e != nullptr ? e->Text() : std::string();
    const bool usable = EntryCode(TabHoveredEntry) != 0 && !TabEntryGreyed(TabHoveredEntry);
    FillBarRGB(x1, y1, x2, y2, ColourRole[kFrameDarkRole]);
    DrawRaisedFrame(x1, y1, x2, y2);
    colour = usable ? 261 : 260;
  } else {
    FillBarRGB(x1, y1, x2, y2, FaceColour());
    DrawSunkenFrame(x1, y1, x2, y2);
  }
  SetColor(colour);
  const int16_t width = TextWidthTahoma(text);
  OutTextTahoma((x1 + x2 - width) / 2, y1 + 4, text);
}

// With flag 4 off nothing is touched; with it on but no tab context, the area is just cleared. A
// full paint also claims the input by setting TabMenuActive.
void DrawTabMenu() {
  if (!TabLayoutShown()) return;
  if ((MenuDisplayFlags & 4) == 0) return;
  if (!TabMenuReady()) {
    FillBarRGB(TabMenuRect.X1, TabMenuRect.Y1, TabMenuRect.X2, TabMenuRect.Y2, PanelColour);
    return;
  }
  HideCursor();
  TabMenuActive = 1;
  FillBarRGB(TabMenuRect.X1, TabMenuRect.Y1, TabMenuRect.X2, TabMenuRect.Y2, PanelColour);
  DrawTabHeader();
  DrawTabStrip();
  // Only a usable cell is drawn raised under the pointer, as the hover does.
  for (int n = 1; n <= kTabEntries; ++n) {
    const bool greyed = TabEntryGreyed(n);
    DrawTabEntry(n, n == TabHoveredEntry && EntryCode(n) != 0 && !greyed ? 2 : 0, greyed);
  }
  const int last = LastUsedRow();
  // The logo begins one row below the last command and needs more than 40 pixels of height: with
  // row 9 last, it starts 349 pixels below the panel's top.
  const int16_t logoTop = int16_t(Top() + 29 + kTabRowPitch * (last + 1));
  if (logoTop + 40 < TabMenuRect.Y2) DrawLogo(Left(), logoTop, TabMenuRect.X2 - 4, TabMenuRect.Y2 - 4, 1.0f);
  DrawRowDecorations();
  TabDrawnSelection = SelectionActive;
}

// Negative codes are the ones whose look depends on the selection, so other commands are not
// redrawn. If something has painted over the menu, DrawTabMenu is needed instead.
void RedrawTabEntries() {
  if (!TabMenuReady() || !TabLayoutShown()) return;
  HideCursor();
  DrawTabStrip();
  for (int n = 1; n <= kTabEntries; ++n)
    if (EntryCode(n) < 0) DrawTabEntry(n, 0, TabEntryGreyed(n));
  DrawRowDecorations();
  TabDrawnSelection = SelectionActive;
}

// The number is cleared before the header is drawn, or DrawTabHeader would show the old entry's
// text again.
void EndTabHover() {
  if (TabHoveredEntry == 0) return;
  const int old = TabHoveredEntry;
  TabHoveredEntry = 0;
  DrawTabEntry(old, 0, TabEntryGreyed(old));
  DrawTabHeader();
}

// Handles one pointer position: it updates the hover, or carries a click through to the button's
// release. A gap or greyed cell takes the hover path even with a button down, so a click there
// runs nothing.
void TabMenuInput() {
  int n = 0;
  for (int i = 1; i <= kTabEntries; ++i) {
    if (ButtonContains(TabCells[size_t(i)], MouseX, MouseY)) {
      n = i;
      break;
    }
  }
  if (n == 0) {
    ResetHoverHelp();
    EndTabHover();
    return;
  }
  const int16_t code = EntryCode(n);
  // Tabs hold small context numbers, so tab 2 with code 4 asks for help on 9904. Other codes just
  // lose the sign that marks the need for a selection.
  HoverHelp(kHoverTabMenu, int16_t(n <= 5 ? code + 9900 : std::abs(code)));
  const uint8_t buttons = MouseButtonState;
  const bool greyed = code == 0 || (code < 0 && SelectionActive == 0);
  if (buttons == 0 || greyed) {
    if (n != TabHoveredEntry) {
      const int old = TabHoveredEntry;
      TabHoveredEntry = int16_t(n);
      if (code != 0 && !greyed) DrawTabEntry(n, 2, false);
      if (old != 0) DrawTabEntry(old, 0, TabEntryGreyed(old));
      DrawTabHeader();
    }
    return;
  }
  HideCursor();
  ResetHoverHelp();
  DrawTabEntry(n, 1, false);
  CommandCode = int16_t(std::abs(code));
  if (buttons == 1) CommandCode = MiddleButtonAlternative(CommandCode);
  WaitMouseRelease();
  DrawTabEntry(n, 0, false);
  // A tab's code is a context, not a command, so it does not set ReadyFlag here; BuildTabMenu
  // queues what should follow.
  if (n >= 7 || std::abs(code) > 9997) ReadyFlag = 1;
  if (n <= 5) {
    const int16_t tabCode = int16_t(std::abs(code));
    BuildTabMenu(tabCode, true);
    // Must come after BuildTabMenu, whose side page switch writes PreviousSidePage too. The limit
    // of 10 lets in the first three tabs, with codes 2, 4 and 7.
    if (ReliefModuleActive != 0 && tabCode <= 10) PreviousSidePage = tabCode;
    TabHoveredEntry = 0;
    DrawTabMenu();
  }
}

bool SideMenuOverlapsTabMenu() {
  if (LayoutMode == 2 || TabMenuRect.Y2 <= TabMenuRect.Y1) return false;
  const int32_t bottom = SideTop() + kSideButtonHeight * std::max<int16_t>(SideMenuLast, 0) + 38;
  return bottom > TabMenuRect.Y1;
}

// The menu that has the input is tested first, so where the two areas overlap it keeps the
// pointer. On false neither menu has used the pointer.
bool MenuAreaInput(bool forceFullRedraw) {
  const bool tabShown = TabLayoutShown() && TabMenuReady();
  const bool inTab = tabShown && ButtonContains(TabMenuRect, MouseX, MouseY);
  const bool sideShown = LayoutMode != 2 || !TabMenuReady();
  const int32_t sideBottom =
      SideTop() + kSideButtonHeight * std::max<int16_t>(SideMenuLast, 0) + 34;
  const bool inSide = sideShown && SideMenuLast >= 0 && MouseX >= SideLeft() &&
                      MouseY > SideTop() + kSideButtonHeight && MouseY <= sideBottom;
  if (TabMenuActive != 0) {
    if (inTab) {
      TabMenuInput();
      return true;
    }
    EndTabHover();
    if (inSide && (LayoutMode == 1 || LayoutMode == 3 || !TabMenuReady())) {
      // Cleared before the header is drawn, so that the box returns to the tab's name. The side
      // menu is repainted when the two overlap, since this menu may have covered its lower end.
      TabMenuActive = 0;
      DrawTabHeader();
      if (SideMenuOverlapsTabMenu()) DrawSideMenu();
      SideMenuInput();
      return true;
    }
    return false;
  }
  if (inSide && !(LayoutMode == 2 && TabMenuReady())) {
    SideMenuInput();
    return true;
  }
  if (inTab) {
    TabMenuActive = 1;
    // An overlapping side menu may have drawn over the cells, which calls for the full paint;
    // otherwise it is enough to refresh what depends on the selection.
    if (SideMenuOverlapsTabMenu() || forceFullRedraw)
      DrawTabMenu();
    else
      RedrawTabEntries();
    TabMenuInput();
    return true;
  }
  return false;
}

}  // namespace zarn
