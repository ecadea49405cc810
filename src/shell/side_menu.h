// The side menu, the command bar and the indicators.
//
// The command bar is the one-line menu along the top edge: up to 25 entries
// from page 0 of the menu file, each with a hotkey, most naming a menu page
// (code 9900 + page). The side menu is the column of up to 26 buttons at the
// right edge that shows one menu page at a time. At the right end of the
// command bar stand four indicator icons (layer 2D/3D, toolpath layers, path
// layers, busy). The hover help shows a help entry after the pointer rested
// on a menu entry. The menu display flags are MenuDisplayFlags (status_line.h):
// bit 0 command bar active, bit 1 top buttons 5 to 7 active, bit 2 tab menu
// enabled; start value 7.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ui/own_windows.h"

namespace zarn {

// --- The command bar --------------------------------------------------------------

inline constexpr int kCommandBarEntries = 25;
inline constexpr size_t kCommandBarLineLength = 110;

struct TCommandBarEntry {
  int16_t code = 0;
  char hotkey = ' ';       // upper case, blank when none
  int16_t x = 0;           // pixels from the left end of the bar line
  int16_t textStart = 0;   // position of the text in the bar line (0-based)
  std::string text;        // at most 16 characters
};
// Entries 1..25 (index 0 not used).
extern std::array<TCommandBarEntry, kCommandBarEntries + 1> CommandBar;
// The entry texts, each followed by two blanks, trailing blanks removed.
extern std::string CommandBarLine;
// The highlighted entry, 0 none.
extern int16_t CommandBarHighlight;
// The bar line's width in pixels (its Tahoma width + 8).
extern int16_t CommandBarWidth;
// The page the command bar was loaded from.
extern int16_t CommandBarPage;

// --- The side menu -----------------------------------------------------------------------

inline constexpr int kSideEntries = 26;
inline constexpr int16_t kSideButtonHeight = 17;

struct TSideMenuEntry {
  int16_t code = 0;
  uint8_t available = 1;
  char hotkey = ' ';
  // At most 21 characters. "name:value" shows the value right-aligned; a
  // last character of code 0 keeps the right 49 pixels free for a module.
  std::string label;
  // Drawn pressed in pressedRgb (a colour reference) while its command runs.
  bool pressed = false;
  uint32_t pressedRgb = 0;
};
extern std::array<TSideMenuEntry, kSideEntries> SideMenu;
// The current and the previous side page.
extern int16_t SideMenuPage;
extern int16_t PreviousSidePage;
// The last used index (-1 when the menu is empty), the highlighted one and
// the hovered one (-1 none).
extern int16_t SideMenuLast;
extern int16_t SideMenuCurrent;
extern int16_t SideMenuHovered;
// The side menus need drawing again (set by the re-layout).
extern uint8_t MenusStale;

// Side-panel geometry, from the side menu's rectangle: left x, top y, right
// x and bottom y. Button i covers y from top + 17 i + 17 to top + 17 i + 34.
int16_t SideLeft();
int16_t SideTop();
int16_t SideRight();
int16_t SideBottom();

// --- Indicators -------------------------------------------------------------------------

enum IndicatorBits : uint8_t {
  kIndicatorLayer3D = 1,    // the current layer holds 3D or tool data
  kIndicatorLayerShown = 2,
  kIndicatorBusyShown = 4,
  kIndicatorToolpathShown = 8,
  kIndicatorPathShown = 16,
};
extern uint8_t IndicatorFlags;
// Millisecond tick at which the busy indicator went on, 0 when idle.
extern uint32_t BusyStartTick;

// --- Hover help --------------------------------------------------------------------------

enum HoverKind : uint8_t { kHoverNone = 0, kHoverCommandBar = 1, kHoverSideMenu = 2, kHoverTabMenu = 3 };
struct THoverHelpState {
  uint8_t kind = kHoverNone;
  int16_t code = 0;
  uint32_t startTick = 0;
  bool open = false;    // the wait is over (a popup may or may not have been shown)
  TWindowRec window{};  // the popup; Rows 0 while none is shown
};
extern THoverHelpState HoverHelpState;

// --- Routines ------------------------------------------------------------------------------

// Stores new menu display flags; when they changed, redraws the command bar
// and resets the status line.
void SetMenuFlags(uint8_t flags);

void LoadCommandBar(int16_t page);
void DrawCommandBar();
// The command-bar entry under pixel x of the bar (1..25).
int16_t CommandBarEntryAt(int16_t x);

void LoadSideMenuPage(int16_t page);
void SetSideMenuPage(int16_t page);
void DrawSideMenu();
void DrawSideButton(int16_t i, bool highlighted);
void SetSideButtonValue(int16_t i, const std::string& value);
void SetSideButtonColourValue(int16_t i, const std::string& text, int16_t colour);
void SetSideButtonPicture(int16_t i, const std::string& picture, int16_t width, int16_t height);
void SetSideEntryEnabled(int16_t i, bool flag);
// Draws the side button of `code` pressed, filled in the colour reference
// rgb (a shade darker than the face when not given), or released again; the state lasts
// until the page changes. Nothing when the page has no such button.
void SetSideButtonPressed(int16_t code, bool pressed, uint32_t rgb);
void SetSideButtonPressed(int16_t code, bool pressed);
void ClearSidePanel();

// Shows a menu page in the side menu and, in the tab layout, the tab menu.
void ShowMenuPage(int16_t page);
// The same with a header picture from the program picture archive (empty:
// none), as the modules show their pages.
void ShowMenuPageWithPicture(int16_t page, const std::string& picture);
// After the menu file changed: tables rebuilt, side menu emptied, command
// bar page 0, page 2 shown. With bit 1 of flags set it stops after emptying
// the side menu.
void ReloadMenus(uint8_t flags = 0);
// Redraws the side and tab menus when the re-layout marked them stale.
void RedrawStaleMenus();

// The mouse over the command bar and over the side menu; both may set the
// command code and the ready flag.
void CommandBarInput();
void SideMenuInput();
// The middle button's alternative of a command: 38 -> 39, 618 -> 627,
// 3187 -> 3188, 8992 -> 8993, 9927 -> 3191; other codes unchanged.
int16_t MiddleButtonAlternative(int16_t code);

// After a command: while a drag-repeat command is armed and the pointer stays
// in the drawing area, only records the left button; otherwise waits until no
// button is held and clears the drag-repeat flag.
void ReleaseOutsideDrawing();
// Whether the left button was held when ReleaseOutsideDrawing last let an
// armed drag-repeat command stay.
extern uint8_t DragLeftHeld;
// Top button 5 drawn released and the path-direction display off.
void ClearDirectionDisplay();

// Indicators at the right end of the command bar.
void ShowLayer3DIndicator();
void ShowToolpathLayerIndicator();
void ShowPathLayerIndicator();
void SetBusyIndicator(bool on);

// Hover help: kind 1 command bar, 2 side menu, 3 tab menu.
void HoverHelp(uint8_t kind, int16_t code);
void ResetHoverHelp();

}  // namespace zarn
