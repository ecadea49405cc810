// Buttons the program draws itself, the top button bar at the upper right of
// the main window, the graphics navigation panel opened from that bar, and
// the vertical scroll bar with its four arrow buttons.
//
// A button is a rectangle in client pixels with both edges included; whoever
// runs the input loop hit-tests it (ButtonContains) while its State is 1.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

#pragma pack(push, 1)
struct TButtonRec {
  uint8_t State = 0;  // 0 hidden or inactive (input loops skip it), 1 active
  int16_t X1 = 0;
  int16_t Y1 = 0;
  int16_t X2 = 0;
  int16_t Y2 = 0;
};
#pragma pack(pop)
static_assert(sizeof(TButtonRec) == 9);

// True when (x, y) lies in the rectangle, edges included (State is not looked at).
inline bool ButtonContains(const TButtonRec& b, int32_t x, int32_t y) {
  return b.X1 <= x && x <= b.X2 && b.Y1 <= y && y <= b.Y2;
}

// An active button over the rectangle.
inline TButtonRec ActiveButton(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return TButtonRec{1, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)};
}

// The top button row: 0 the layer button, 1 redraw, 2 normal view, 3 zoom
// out, 4 zoom in, 5 the view menu, 6 selection search, 7 milling path; 8 is
// placed by others.
inline constexpr int kTopRowCount = 9;
extern TButtonRec TopRowButtons[kTopRowCount];

// The icon buttons of the top bar, one per picture.
enum TopIcon : int {
  kIconHelp,       // "KHilfe1"
  kIconParameter,  // "Parameter"
  kIconHint,       // "GrafikHintG"
  kIconSelect,     // "GRAFIKAUSW"
  kIconHand,       // "HANDVERSCH"
  kIconAll,        // "GRAFIKALLES"
  kIconNew,        // "GRAFIKNEU"
  kIconExport,     // "EXPORTFR"
  kIconPrint,      // "Printer16"
  kIconSave,       // "SPEICHE"
  kIconRedo,       // "ReDo"
  kIconUndo,       // "UnDo"
  kTopIconCount
};
extern TButtonRec TopIconButtons[kTopIconCount];
// The picture name of an icon button.
const char* TopIconName(int icon);

// How the top bar is laid out: 1 drawing mode, 2 other module modes, 3 the
// text-line mode of the sign editor. The module loops set it.
extern uint8_t TopBarSet;

// Slot n of the top bar (counted from the right screen edge, 25 pixels each):
// X from last column - 25 n to last column - 25 (n - 1), Y 26 to 51.
TButtonRec TopBarSlot(int16_t n);

// The general button. A caption whose first character is 1..16 shows a
// built-in icon; fill 260 is the surface colour. The record is not changed.
void DrawIconButton(const std::string& caption, const std::string& iconName, TButtonRec& b,
                    int16_t fill, int16_t textColour, bool pressed);
void DrawButton(const std::string& caption, const TButtonRec& b, int16_t fill, int16_t textColour,
                bool pressed);
void DrawIconOnlyButton(const std::string& iconName, const TButtonRec& b, int16_t fill,
                        bool pressed);
// Fill in an RGB colour; the icon's light-grey (192, 192, 192) pixels take the fill.
void DrawColourButton(const std::string& iconName, const TButtonRec& b, uint32_t rgb,
                      bool pressed);
// The 5 x 5 mark "MarkF2" at (x + 3, 43) of buttons that also answer a key.
void DrawF2Mark(int16_t x);
void DrawTopButton(int16_t index, bool active, bool pressed);
void DrawLayerButton(int16_t layer, bool pressed);
// Lays out and draws the top bar of TopBarSet; the status line then ends
// left of its leftmost button shown.
void DrawTopButtonBar();
// An icon button of the top bar, released or pressed, with its F2 mark when
// the set gives it one; nothing for a button not in use.
void DrawTopIconButton(int icon, bool pressed);
// The select command on the current layer, from the top bar.
void QueueSelectLayer();
// Runs the graphics navigation panel: choice 1..13 the button hit, 0 the
// close button, a right click or Escape.
void RunGraphicsPanel(int16_t& choice);
void DrawScrollBar(int16_t rightX, int16_t topY, int16_t bottomY, int16_t width,
                   TButtonRec& lineUp, TButtonRec& pageUp, TButtonRec& pageDown,
                   TButtonRec& lineDown);

}  // namespace zarn
