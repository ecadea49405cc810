/*
 * Draws buttons from TButtonRec rectangles and keeps the records of the top bar that input loops
 * hit-test. DrawTopButtonBar reads the slot table chosen by TopBarSet, writes TopRowButtons and
 * TopIconButtons, draws the buttons and derives StatusLineWidth. The functions for a single bar
 * button later redraw from those records, so the bar has to be laid out first. DrawIconButton
 * turns a caption code into a picture for both the bar and the graphics panel. RunGraphicsPanel
 * runs its own input loop on local records, while DrawScrollBar fills records its caller owns.
 */
#include "ui/buttons.h"

#include <algorithm>
#include <array>
#include <utility>

#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/drawing_frame.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/ui_colours.h"
#include "ui/view_content.h"

namespace zarn {

TButtonRec TopRowButtons[kTopRowCount];
TButtonRec TopIconButtons[kTopIconCount];
uint8_t TopBarSet = 1;

namespace {

constexpr int16_t kSurfaceFill = 260;
constexpr int16_t kBlack = 274;
constexpr int16_t kSlotWidth = 25;
constexpr int16_t kBarTop = 26;
constexpr int16_t kBarBottom = 51;

constexpr const char* kTopIconNames[kTopIconCount] = {
    "KHilfe1",   "Parameter", "GrafikHintG", "GRAFIKAUSW", "HANDVERSCH", "GRAFIKALLES",
    "GRAFIKNEU", "EXPORTFR",  "Printer16",   "SPEICHE",    "ReDo",       "UnDo",
};

// The caption codes of top-row buttons 1..7 (built-in icons).
constexpr uint8_t kTopRowCodes[8] = {0, 14, 13, 12, 11, 10, 7, 15};

struct BuiltInIcon {
  const char* name;  // nullptr: the caption keeps its character
  bool centred;
};
// Indexed by the caption's first character, 0 to 16. Codes 7 and 16 share a picture, but
// CodeHasF2Mark marks only 7, so 16 can be used outside the top bar.
constexpr BuiltInIcon kBuiltInIcons[17] = {
    {nullptr, false},       {"MarkAbLi", true},     {"MarkAb", true},
    {"MarkAbRe", true},     {"MarkLinks", true},    {nullptr, false},
    {"MarkRechts", true},   {"MarkSuch", true},     {"MarkHoch", true},
    {"MarkHochR", true},    {"MarkStPkt", true},    {"GrafikZoomP", false},
    {"GrafikZoomM", false}, {"GrafikNorm", false},  {"GrafikNeu", false},
    {"FRSpur", false},      {"MarkSuch", true},
};

// DrawF2Mark has a fixed y inside the top bar, so a code marked here suits only buttons of that
// bar. Codes 11 to 13 depend on ModuleMode: in mode 1 all three have the mark, in mode 5 none, in
// other modes only 11 and 12.
bool CodeHasF2Mark(uint8_t code) {
  switch (code) {
    case 7:
    case 15: return true;
    case 11:
    case 12: return ModuleMode != 5;
    case 13: return ModuleMode == 1;
    default: return false;
  }
}

void FillButtonFace(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t fill) {
  if (fill == kSurfaceFill) {
    FillBarRGB(x1, y1, x2, y2, SurfaceColour());
  } else {
    SetFillStyle(1, fill);
    DrawFilledRect(x1, y1, x2, y2);
  }
}

void ButtonFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool pressed) {
  if (pressed) {
    DrawSunkenFrame(x1, y1, x2, y2);
  } else {
    DrawRaisedFrame(x1, y1, x2, y2);
  }
}

std::string CodeCaption(uint8_t code) { return std::string(1, char(code)); }

// What one slot of the top bar holds.
enum class SlotKind : uint8_t { Row, Icon, Gap };
// f2 counts for icon slots only, where DrawTopIconButton reads it; the mark of a row button comes
// from CodeHasF2Mark. A gap uses neither index nor f2.
struct SlotEntry {
  int16_t slot;
  SlotKind kind;
  int index;  // row number or TopIcon
  bool f2;
};

// The layout of each top-bar set; the layer button (slots 1 to 3) is placed
// by every set.
constexpr SlotEntry kSet1[] = {
    {4, SlotKind::Icon, kIconHelp, true},     {5, SlotKind::Icon, kIconParameter, true},
    {6, SlotKind::Gap, 0, false},             {7, SlotKind::Icon, kIconHint, false},
    {8, SlotKind::Icon, kIconSelect, false},  {9, SlotKind::Icon, kIconHand, false},
    {10, SlotKind::Icon, kIconAll, false},    {11, SlotKind::Icon, kIconNew, false},
    {12, SlotKind::Row, 2, false},            {13, SlotKind::Row, 3, false},
    {14, SlotKind::Row, 4, false},            {16, SlotKind::Row, 7, false},
    {17, SlotKind::Row, 5, false},            {18, SlotKind::Row, 6, false},
    {20, SlotKind::Icon, kIconExport, true},  {21, SlotKind::Icon, kIconPrint, false},
    {22, SlotKind::Icon, kIconSave, true},    {23, SlotKind::Icon, kIconRedo, false},
    {24, SlotKind::Icon, kIconUndo, false},
};
// A button left out of this set has to be in the hidden lists below, or it would keep the place
// and State of the set shown before. Row 1 is the exception, as DrawTopButtonBar clears its State
// itself.
constexpr SlotEntry kSet2[] = {
    {4, SlotKind::Icon, kIconHelp, true}, {5, SlotKind::Icon, kIconParameter, false},
    {6, SlotKind::Icon, kIconAll, false}, {7, SlotKind::Icon, kIconNew, false},
    {8, SlotKind::Row, 2, false},         {9, SlotKind::Row, 3, false},
    {10, SlotKind::Row, 4, false},
};
constexpr SlotEntry kSet3[] = {
    {4, SlotKind::Icon, kIconHelp, true},  {5, SlotKind::Icon, kIconParameter, true},
    {6, SlotKind::Icon, kIconAll, false},  {7, SlotKind::Icon, kIconNew, false},
    {8, SlotKind::Row, 2, false},          {9, SlotKind::Row, 3, false},
    {10, SlotKind::Row, 4, false},         {11, SlotKind::Row, 6, false},
    {12, SlotKind::Icon, kIconRedo, false}, {13, SlotKind::Icon, kIconUndo, false},
};
// Hidden in sets 2 and 3.
constexpr int kSet2HiddenRows[] = {5, 6, 7};
constexpr int kSet2HiddenIcons[] = {kIconHint,   kIconSelect, kIconHand, kIconExport,
                                    kIconPrint,  kIconSave,   kIconRedo, kIconUndo};
constexpr int kSet3HiddenRows[] = {5, 7};
constexpr int kSet3HiddenIcons[] = {kIconHint,   kIconSelect, kIconHand,
                                    kIconExport, kIconPrint,  kIconSave};

// The entries of the set in use, empty for an unknown set.
std::pair<const SlotEntry*, const SlotEntry*> CurrentSet() {
  switch (TopBarSet) {
    case 1: return {std::begin(kSet1), std::end(kSet1)};
    case 2: return {std::begin(kSet2), std::end(kSet2)};
    case 3: return {std::begin(kSet3), std::end(kSet3)};
    default: return {nullptr, nullptr};
  }
}

// DrawTopButton tests the width and not State, so a row button is also given zero width;
// DrawTopIconButton tests State, so an icon needs no more than State 0.
void Hide(TButtonRec& b, bool row) {
  b.State = 0;
  b.X1 = ScreenLastColumn;
  if (row) b.X2 = b.X1;
}

// --- Scroll-bar arrows ----------------------------------------------------------

// 16 x 16 masks, top row first, pointing upwards.
constexpr std::array<const char*, 16> kSingleArrow = {
    "................", "................", "................", "................",
    ".......##.......", "......####......", ".....######.....", "....########....",
    "...##########...", "..############..", "................", "................",
    "................", "................", "................", "................",
};
constexpr std::array<const char*, 16> kDoubleChevron = {
    "................", "................", ".......##.......", "......####......",
    ".....##..##.....", "....##....##....", "...##......##...", "................",
    ".......##.......", "......####......", ".....##..##.....", "....##....##....",
    "...##......##...", "................", "................", "................",
};

// Turns a mask into a 16 x 16 picture on light grey and pastes it with its corner at (x, y). One
// mask serves both directions: the tip of kSingleArrow is in row 4 and lands in row 15 - 4 = 11
// when down is set.
void DrawArrow(int16_t x, int16_t y, const std::array<const char*, 16>& mask, bool down) {
  platform::Surface picture(16, 16, platform::RgbToPixel(platform::MakeRgb(192, 192, 192)));
  for (int32_t row = 0; row < 16; ++row) {
    // Pointing downwards reads the rows backwards.
    const char* line = mask[size_t(down ? 15 - row : row)];
    for (int32_t col = 0; col < 16; ++col) {
      if (line[col] == '#') picture.At(col, row) = 0;
    }
  }
  // The surface is moved into the bitmap here and the paste frees the handle, so neither may be
  // used afterwards.
  BitmapHandle bitmap = AdoptBitmap(std::move(picture));
  PasteBitmapAndFree(x, y, bitmap);
}

// Fills the caller's record for hit-testing and draws the same rectangle. The picture starts one
// pixel inside the outline, so a button 17 pixels wide and high holds it exactly between its
// edges.
void ScrollButton(TButtonRec& b, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                  const std::array<const char*, 16>& mask, bool down) {
  b.State = 1;
  b.X1 = x1;
  b.Y1 = y1;
  b.X2 = x2;
  b.Y2 = y2;
  FillBarRGB(x1, y1, x2, y2, SurfaceColour());
  SetColor(kBlack);
  DrawRectOutline(x1, y1, x2, y2);
  DrawArrow(int16_t(x1 + 1), int16_t(y1 + 1), mask, down);
}

}  // namespace

const char* TopIconName(int icon) {
  return icon >= 0 && icon < kTopIconCount ? kTopIconNames[icon] : "";
}

// With last column 1023, slot 4 runs from 1023 - 100 = 923 to 1023 - 75 = 948, the X1 of slot 3.
// State stays 0, so the caller sets it to 1 before the button is used.
TButtonRec TopBarSlot(int16_t n) {
  TButtonRec b;
  b.X1 = int16_t(ScreenLastColumn - kSlotWidth * n);
  b.X2 = int16_t(ScreenLastColumn - kSlotWidth * (n - 1));
  b.Y1 = kBarTop;
  b.Y2 = kBarBottom;
  return b;
}

// Paints face, frame, picture and text in that order, each over the one before. An empty caption
// ends after the frame; a caption code with a picture in the table overrides iconName and blanks
// the text. Drawing stops one pixel short of X2 and Y2, because neighbouring buttons share that
// edge.
void DrawIconButton(const std::string& caption, const std::string& iconName, TButtonRec& b,
                    int16_t fill, int16_t textColour, bool pressed) {
  if (b.X2 - b.X1 <= 0 || b.Y2 - b.Y1 <= 0) return;
  int16_t x1 = b.X1, y1 = b.Y1;
  const int16_t x2 = int16_t(b.X2 - 1), y2 = int16_t(b.Y2 - 1);
  FillButtonFace(x1, y1, x2, y2, fill);
  ButtonFrame(x1, y1, x2, y2, pressed);
  int16_t cx = int16_t((x1 + x2) / 2);
  const int16_t cy = int16_t((y1 + y2) / 2);
  if (caption.empty()) return;

  std::string text = caption;
  std::string icon = iconName;
  const uint8_t code = uint8_t(caption[0]);
  const bool builtIn = code >= 1 && code <= 16;
  if (builtIn && kBuiltInIcons[code].name != nullptr) {
    icon = kBuiltInIcons[code].name;
    text = " ";
    // The shift puts the 16-pixel picture in the middle: for x1 = 0 and x2 = 24, cx is 12, x1
    // becomes -2 and the picture starts at 4 instead of 6. The F2 mark below moves with x1.
    if (kBuiltInIcons[code].centred) x1 = int16_t(cx - 14);
  }
  if (!icon.empty()) {
    DrawBitmapResource(x1 + 6, cy - 8, 16, 16, icon, platform::kRop3SrcCopy);
    cx = int16_t(cx + 12);
  }
  SetColor(textColour);
  SetTextJustify(1, 2);
  OutTextTahomaBold(cx, cy - 4, text);
  SetTextJustify(0, 2);
  if (builtIn && CodeHasF2Mark(code)) DrawF2Mark(x1);
}

void DrawButton(const std::string& caption, const TButtonRec& b, int16_t fill, int16_t textColour,
                bool pressed) {
  TButtonRec copy = b;
  DrawIconButton(caption, "", copy, fill, textColour, pressed);
}

void DrawIconOnlyButton(const std::string& iconName, const TButtonRec& b, int16_t fill,
                        bool pressed) {
  if (b.X2 <= b.X1 || b.Y2 <= b.Y1) return;
  const int16_t x2 = int16_t(b.X2 - 1), y2 = int16_t(b.Y2 - 1);
  FillButtonFace(b.X1, b.Y1, x2, y2, fill);
  ButtonFrame(b.X1, b.Y1, x2, y2, pressed);
  if (!iconName.empty()) {
    DrawBitmapResource((b.X1 + x2) / 2 - 8, (b.Y1 + y2) / 2 - 8, 16, 16, iconName,
                       platform::kRop3SrcCopy);
  }
}

void DrawColourButton(const std::string& iconName, const TButtonRec& b, uint32_t rgb,
                      bool pressed) {
  if (b.X2 <= b.X1 || b.Y2 <= b.Y1) return;
  const int16_t x2 = int16_t(b.X2 - 1), y2 = int16_t(b.Y2 - 1);
  FillBarRGB(b.X1, b.Y1, x2, y2, rgb);
  ButtonFrame(b.X1, b.Y1, x2, y2, pressed);
  if (!iconName.empty()) {
    DrawBitmapResourceKeyed((b.X1 + x2) / 2 - 8, (b.Y1 + y2) / 2 - 8, 16, 16, iconName,
                            platform::RgbToPixel(platform::MakeRgb(192, 192, 192)),
                            platform::RgbToPixel(rgb & platform::kPixelMask));
  }
}

void DrawF2Mark(int16_t x) {
  DrawBitmapResource(x + 3, 43, 5, 5, "MarkF2", platform::kRop3SrcCopy);
}

// Draws one row button from its record; a width below 16, as Hide leaves it, draws nothing.
// Buttons 1 to 7 show pictures with a blank text, so for them active matters only by allowing the
// pressed frame; the text colour shows on button 0 alone.
void DrawTopButton(int16_t index, bool active, bool pressed) {
  if (index < 0 || index > 7) return;
  TButtonRec& b = TopRowButtons[index];
  if (b.X2 - b.X1 < 16) return;
  HideCursor();
  const std::string caption =
      index == 0 ? GetText(10414, -7) + " 0" : CodeCaption(kTopRowCodes[index]);
  DrawIconButton(caption, "", b, kSurfaceFill, active ? kBlack : kSurfaceFill,
                 active && pressed);
}

void DrawLayerButton(int16_t layer, bool pressed) {
  std::string number = std::to_string(layer);
  if (number.size() > 3) number.resize(3);
  const std::string caption = GetText(1511, -10) + number;
  const bool hasData = layer >= 0 && layer < kLayerTableSize && LayerRecordCounts[layer] > 0;
  if (hasData) {
    DrawButton(caption, TopRowButtons[0], LayerColour(layer), ContrastTextColour(layer), pressed);
  } else {
    DrawButton(caption, TopRowButtons[0], 15, 7, pressed);
  }
  if (TopBarSet == 1) DrawF2Mark(TopRowButtons[0].X1);
}

// Works in a fixed order: the layer button, the slots of the set, the hidden buttons and last the
// status line, whose width depends on the State and X1 values written before.
void DrawTopButtonBar() {
  TopRowButtons[1].State = 0;
  const auto [begin, end] = CurrentSet();
  // An unknown set leaves the other records and StatusLineWidth as they were; only button 1 has
  // lost its State.
  if (begin == nullptr) return;
  const int16_t last = ScreenLastColumn;
  TButtonRec& layer = TopRowButtons[0];
  layer.State = 1;
  layer.X1 = int16_t(last - 3 * kSlotWidth);
  layer.X2 = last;
  layer.Y1 = kBarTop;
  layer.Y2 = kBarBottom;
  DrawLayerButton(CurrentLayer, false);

  for (const SlotEntry* e = begin; e != end; ++e) {
    const TButtonRec slot = TopBarSlot(e->slot);
    switch (e->kind) {
      case SlotKind::Gap:
        FillBarRGB(slot.X1, kBarTop, slot.X2, 49, UiColour[kTopBarGapColour]);
        break;
      case SlotKind::Row: {
        TButtonRec& b = TopRowButtons[e->index];
        b = slot;
        b.State = 1;
        DrawTopButton(int16_t(e->index), true, false);
        break;
      }
      case SlotKind::Icon: {
        TButtonRec& b = TopIconButtons[e->index];
        // TopBarSlot returns State 0, and DrawTopIconButton draws nothing until it is 1, so this
        // assignment and the next stay ahead of the call.
        b = slot;
        b.State = 1;
        DrawTopIconButton(e->index, false);
        break;
      }
    }
  }
  if (TopBarSet == 2) {
    for (int r : kSet2HiddenRows) Hide(TopRowButtons[r], true);
    for (int i : kSet2HiddenIcons) Hide(TopIconButtons[i], false);
  } else if (TopBarSet == 3) {
    for (int r : kSet3HiddenRows) Hide(TopRowButtons[r], true);
    for (int i : kSet3HiddenIcons) Hide(TopIconButtons[i], false);
  }
  // The status line ends left of the leftmost button shown, so that no
  // status text covers a button.
  int16_t left = layer.X1;
  for (const SlotEntry* e = begin; e != end; ++e) {
    if (e->kind == SlotKind::Gap) continue;
    const TButtonRec& b =
        e->kind == SlotKind::Row ? TopRowButtons[e->index] : TopIconButtons[e->index];
    const int16_t x1 = b.X1;  // the record is packed: no reference into it
    if (b.State == 1 && x1 < left) left = x1;
  }
  StatusLineWidth = int16_t(left - 1);
}

void DrawTopIconButton(int icon, bool pressed) {
  if (icon < 0 || icon >= kTopIconCount) return;
  TButtonRec& b = TopIconButtons[icon];
  if (b.State != 1) return;
  // The blank caption is not empty, which would end the drawing after the frame, and its code 32
  // is no built-in one, so the picture name given here is used.
  DrawIconButton(" ", kTopIconNames[icon], b, kSurfaceFill, kSurfaceFill, pressed);
  const auto [begin, end] = CurrentSet();
  for (const SlotEntry* e = begin; e != end; ++e) {
    if (e->kind == SlotKind::Icon && e->index == icon && e->f2) DrawF2Mark(b.X1);
  }
}

// Only leaves the code in CommandCode and shows button 6 pressed; the command is not run here. A
// non-zero ViewInterrupt drops the request with no state changed.
void QueueSelectLayer() {
  if (ViewInterrupt != 0) return;
  CommandCode = 41;
  DrawTopButton(6, (MenuDisplayFlags & 2) != 0, true);
  TopRowButtons[6].State = 1;
  ScreenOptions = uint8_t(ScreenOptions | 0x10);
}

// Blocks until a choice is made. The index in buttons is the value returned: 0 the close button, 1
// to 9 the grid row by row, 10 to 13 the zoom column. Cursor mode and window are put back before
// button 1 is drawn released.
void RunGraphicsPanel(int16_t& choice) {
  HideCursor();
  const uint8_t keepMode = CursorMode;
  CursorMode = kCursorArrow;
  DrawTopButton(1, true, true);

  const int16_t last = ScreenLastColumn;
  TWindowRec panel;
  panel.X1 = int16_t(last - 149);
  panel.X2 = int16_t(last - 4);
  panel.Y1 = 80;
  panel.Y2 = 404;
  panel.Rows = 21;
  OpenWindow(panel);
  DrawCaptionPanel(panel.X1, panel.Y1, panel.X2, panel.Y2, GetText(9917, -17));

  TButtonRec buttons[14];
  auto place = [](TButtonRec& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    b.State = 1;
    b.X1 = int16_t(x1);
    b.Y1 = int16_t(y1);
    b.X2 = int16_t(x2);
    b.Y2 = int16_t(y2);
  };
  const int32_t c = last - 136;
  place(buttons[0], panel.X2 - 26, 84, panel.X2 - 3, 106);
  DrawButton("", buttons[0], kSurfaceFill, kBlack, false);
  DrawBitmapResource(buttons[0].X1 + 3, buttons[0].Y1 + 3, 16, 16, "Abbruch",
                     platform::kRop3SrcCopy);
  constexpr uint8_t kGridCodes[9] = {16, 8, 9, 4, 14, 6, 1, 2, 3};
  for (int i = 0; i < 9; ++i) {
    const int32_t x = c + 40 * (i % 3), y = 114 + 40 * (i / 3);
    place(buttons[1 + i], x, y, x + 40, y + 40);
    DrawIconButton(CodeCaption(kGridCodes[i]), "", buttons[1 + i], kSurfaceFill, kBlack, false);
  }
  constexpr int16_t kZoomCaptions[4] = {10400, 10401, 10402, 10403};
  constexpr const char* kZoomIcons[4] = {"GRAFIKZOOMP", "GRAFIKZOOMM", "GRAFIKAlles",
                                         "GRAFIKNorm"};
  for (int i = 0; i < 4; ++i) {
    const int32_t y = 234 + 40 * i;
    place(buttons[10 + i], c, y, c + 120, y + 40);
    DrawIconButton(GetText(kZoomCaptions[i], -12), kZoomIcons[i], buttons[10 + i], kSurfaceFill,
                   kBlack, false);
  }

  // The click that opened the panel has to end first, or the loop would test it against the new
  // buttons at once.
  WaitMouseRelease();
  choice = 0;
  bool done = false;
  while (!done) {
    TrackMouse();
    if (MouseButtonState == 2) {
      // Cells share their edges, so on a common edge the lower index wins. A click beside all
      // buttons leaves the panel open.
      for (int i = 0; i < 14; ++i) {
        if (ButtonContains(buttons[i], CursorX, CursorY)) {
          choice = int16_t(i);
          done = true;
          break;
        }
      }
    } else if (MouseButtonState == 4) {
      choice = 0;
      done = true;
    }
  }

  HideCursor();
  CursorMode = keepMode;
  CloseWindow(panel);
  DrawTopButton(1, true, false);
}

// Stacks two buttons at each end of the track, each width pixels high. With topY 100, bottomY 300
// and width 17 they span 100-117, 117-134, 266-283 and 283-300, leaving 134-266 free. A bar lower
// than 4 * width would make the pairs overlap.
void DrawScrollBar(int16_t rightX, int16_t topY, int16_t bottomY, int16_t width,
                   TButtonRec& lineUp, TButtonRec& pageUp, TButtonRec& pageDown,
                   TButtonRec& lineDown) {
  const int16_t left = int16_t(rightX - width);
  platform::Canvas& canvas = CurrentCanvas();
  canvas.pen.style = platform::PenStyle::Solid;
  canvas.pen.width = 1;
  ResetWriteMode();
  SetColor(kBlack);
  DrawRectOutline(left, topY, rightX, bottomY);
  ScrollButton(lineUp, left, topY, rightX, int16_t(topY + width), kSingleArrow, false);
  ScrollButton(pageUp, left, int16_t(topY + width), rightX, int16_t(topY + 2 * width),
               kDoubleChevron, false);
  ScrollButton(pageDown, left, int16_t(bottomY - 2 * width), rightX, int16_t(bottomY - width),
               kDoubleChevron, true);
  ScrollButton(lineDown, left, int16_t(bottomY - width), rightX, bottomY, kSingleArrow, true);
}

}  // namespace zarn
