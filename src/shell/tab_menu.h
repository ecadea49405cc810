// The tab menu: a panel of 120 icon cells in the side panel. The first row
// holds five context tabs (File, Draw, Toolpath, Relief, Relief VTR); the
// rows below hold the commands of the context's menu pages with gaps,
// separator lines and captions between the groups. Entry n (1..120) lies in
// row (n - 1) / 6, column (n - 1) mod 6. The entries themselves live in
// TabMenuTable (menu_tables.h); a negative code marks a command that needs a
// selection, drawn greyed while none exists.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ui/buttons.h"

namespace zarn {

inline constexpr int kTabEntries = 120;
inline constexpr int kTabColumns = 6;
inline constexpr int kTabRows = 20;
inline constexpr int16_t kTabCellSize = 26;
inline constexpr int16_t kTabRowPitch = 32;

// Kinds of the decoration above a row.
enum TabRowKind : uint8_t {
  kRowNothing = 0,
  kRowSeparator = 1,  // a groove line
  kRowPlainLine = 2,  // a line in colour 7
  kRowCaption = 4,    // a caption line with its text in the empty row before
};

// The decoration of rows 0..19 and the caption texts (19 characters).
extern std::array<uint8_t, kTabRows> TabRowKinds;
extern std::array<std::string, kTabRows> TabCaptions;
// The text shown in the box above the cells ("[File]", "[]").
extern std::string TabHeaderText;
// The active tab, 0 none or 1..5.
extern uint8_t ActiveTab;
// The context the tab menu was built for: 3 File, 4 Draw, 7 Toolpath, 44
// Relief, 48 Relief VTR, any other page number for no tab.
extern int16_t TabContext;
// The cell rectangles of entries 1..120 (index 0 not used).
extern std::array<TButtonRec, kTabEntries + 1> TabCells;
// The pointer is in the tab menu (the tab menu has the input).
extern uint8_t TabMenuActive;
// The selection state the greyed cells were drawn for.
extern uint8_t TabDrawnSelection;
// Set by BuildTabMenu: the menu shows one of the five tab contexts. In the
// tab layout a menu that is not ready leaves the side panel to the side menu.
extern uint8_t TabMenuBuiltReady;
// The cell under the pointer when it last moved over the menu (0 none).
extern int16_t TabHoveredEntry;

// Whether the tab menu is enabled (bit 2 of the menu display flags), its
// table exists and it shows a tab context.
bool TabMenuReady();

// The cell rectangles from the tab menu's screen rectangle.
void TabMenuGeometry();
// Stores entry n (1..120; ignored above): text cut to 21, icon to 20
// characters.
void SetMenuEntry(int n, int16_t code, const std::string& text, const std::string& icon);
// Appends the commands of a menu page at the current position.
void AppendMenuPage(int16_t page);
// Builds the tab menu for a context; with switchSide also switches the side
// menu to the page of the context's command-bar entry.
void BuildTabMenu(int16_t context, bool switchSide);
// The position BuildTabMenu and AppendMenuPage fill next (1..121).
int TabMenuPosition();

// Drawing.
void DrawTabMenu();
void DrawTabHeader();
// The tab strip, the cells with a negative code and the row decorations,
// after the selection state changed.
void RedrawTabEntries();
// state 0 normal, 1 pressed, 2 raised; greyed draws the icon inverted.
void DrawTabEntry(int n, int state, bool greyed);
// Whether entry n is greyed now (a code of 0 or below while no selection).
bool TabEntryGreyed(int n);

// The pointer over the tab menu.
void TabMenuInput();
// Ends the hover: the last hovered cell drawn normally, header text back.
void EndTabHover();
// Decides between the tab menu and the side menu; true when it handled the
// pointer. forceFullRedraw asks for the whole tab menu when it becomes active.
bool MenuAreaInput(bool forceFullRedraw = false);

// Whether the side menu (as drawn now) reaches into the tab menu's area.
bool SideMenuOverlapsTabMenu();

}  // namespace zarn
