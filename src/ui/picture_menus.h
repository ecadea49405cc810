// The picture menu, the program's standard way to offer a choice: a framed
// pop-up list of up to 26 items, optionally with a title bar and a close
// button, a 16 x 16 icon and a colour pair per item, and a column at the
// left with a picture and up to 11 information lines. The item under the
// pointer is highlighted, a click picks it, the right button cancels, the
// title band drags the menu. Callers fill a TMenuRec (InitMenu first), run
// it and read the result from Selected; the screen under the menu is put
// back exactly when it closes.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace zarn {

inline constexpr int kMenuItemCount = 26;
inline constexpr int kMenuInfoLineCount = 11;
// Longest texts the record keeps; longer ones are cut when the menu runs.
inline constexpr size_t kMenuTextLength = 49;
inline constexpr size_t kMenuIconLength = 20;
inline constexpr size_t kMenuPictureLength = 255;
inline constexpr size_t kMenuInfoLength = 39;

// An item text of this single character draws a separator line.
inline constexpr char kMenuSeparator = '\x01';
// A first character of this code shows the rest of the text in one piece,
// colons included.
inline constexpr char kMenuPlainText = '\x88';

// The information lines under the picture, 0 to 10; owned by the caller.
using TMenuInfoLines = std::array<std::string, kMenuInfoLineCount>;

// Items, Icons and Colours count from 1, as the callers number the items;
// entry 0 is not used.
struct TMenuRec {
  int16_t X = 0;  // requested top-left corner; corrected and, after a drag, moved
  int16_t Y = 0;
  std::string Title;  // empty: no title bar and no close button
  std::array<std::string, kMenuItemCount + 1> Items;
  std::array<std::string, kMenuItemCount + 1> Icons;  // 16 x 16 bitmap names, empty: none
  // High nibble the background code, low nibble the text code.
  std::array<uint8_t, kMenuItemCount + 1> Colours{};
  int16_t Selected = -1;
  uint8_t ArrowKeysClose = 0;  // 1: Home, Up, PgUp, End, Down, PgDn close with -1
  int16_t Options = 1;         // bit 0: the title band drags the menu
  int16_t Style = 8;           // background style of the panel
  // A picture file (.JPG, .GIF, .BMP), an .hpx picture (8-bit BMP) or a
  // bitmap resource name, shown at the left in PictureWidth x PictureHeight.
  std::string Picture;
  int16_t PictureWidth = 0;
  int16_t PictureHeight = 0;
  const TMenuInfoLines* InfoLines = nullptr;
};

// X = Y = 0, no title, items, icons or picture, every colour 1 (black text on
// the surface colour), Selected -1, ArrowKeysClose 0, Options 1, Style 8,
// picture size 0 x 0, no information lines.
void InitMenu(TMenuRec& menu);
void SetMenuColours(TMenuRec& menu, uint8_t colours);

// Lays out, draws and runs the menu. Selected: 1..item count the item picked
// with the left or middle button; 0 the close button, the right button or
// (close mode 1) a left click beside the items; -1 a cursor key while
// ArrowKeysClose is set; -2 a view interrupt with close mode -1 or -2; -3 a
// left click beside the items with close mode -3. Kind 4 writes in the plain
// small UI font, any other kind in the bold one (measured in the UI font).
void RunMenuEx(TMenuRec& menu, int16_t itemHeight, int16_t closeMode, int16_t kind,
               int16_t minimumWidth);
// Item height 21, close mode 0, kind 2; minimum width 0 and 176.
void RunMenu(TMenuRec& menu);
void RunWideMenu(TMenuRec& menu);

// InitMenu, placed at the pointer (32 pixels above it), with the title text.
void InitMenuAtPointer(TMenuRec& menu, int16_t titleText);
// A menu opened at the pointer with the title text and one item per text
// number and icon name; the item picked, 0 when cancelled.
int RunMenuAtPointer(int16_t titleText,
                     std::initializer_list<std::pair<int16_t, const char*>> items);

// The colours of an item's colour byte under a panel style (0x00BBGGRR).
uint32_t MenuBackgroundRGB(uint8_t colours, int16_t style);
uint32_t MenuTextRGB(uint8_t colours, int16_t style);

}  // namespace zarn
