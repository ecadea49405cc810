#include "ui/pointer_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "ui/drawing_frame.h"
#include "ui/view_content.h"

namespace zarn {

TProfilePointRec MouseWorld{0, 0.0f, 0.0f};
uint8_t InputKey = kNoKey;
uint8_t ExtendedKey = 0;
uint8_t CursorZoomAllowed = 1;
uint8_t HelpKeyEnabled = 0;
std::function<void()> HelpHook;

int16_t TooltipIndex = -1;
int16_t SidePanelX = 0;
int16_t TopBandHeight = 51;
TScreenAreaRec SidePanelUpperArea{0, 0, 51, 0, 0};
TScreenAreaRec SidePanelLowerArea{0, 0, 0, 0, 0};

namespace {

constexpr int16_t kWhite = 261;
constexpr int16_t kBlack = 274;
// The zoom step of the wheel and of F7/F8.
constexpr double kZoomFactor = 1.5;
// The smallest half extent a zoom in may leave (mm).
constexpr double kSmallestHalfExtent = 0.001;
// How close to an edge of the drawing area the pointer must come to scroll.
constexpr int16_t kEdgeReach = 2;
// How far the pointer may leave the screen after a key.
constexpr int16_t kPointerSlack = 5;
// Column offsets of the read-out in the side panel.
constexpr int16_t kLabelXOffset = 8;
constexpr int16_t kValueXOffset = 16;
constexpr int16_t kYColumnOffset = 72;
constexpr int16_t kReadoutTextDy = 4;

uint8_t UpCase(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c; }

// Round to nearest, halves to even, kept inside the 16-bit pixel range
// (a value that is not a number counts as below it).
int16_t PixelOf(double v) {
  if (!(v >= -32000.0)) return -32000;
  if (v > 32000.0) return 32000;
  return int16_t(std::nearbyint(v));
}

// World X of a pixel column and world Y of a pixel row. A scale that is not
// positive (no view fitted yet) gives the view's own edge.
float WorldXOf(int16_t x) {
  if (!(ScaleX > 0.0f)) return ViewLeft;
  return float(double(x - ScreenLeft) / double(ScaleX) + double(ViewLeft));
}
float WorldYOf(int16_t y) {
  if (!(ScaleY > 0.0f)) return ViewBottom;
  return float(double(ScreenBottom - y) / double(ScaleY) + double(ViewBottom));
}

// MouseWorld onto the grid, and (x, y) onto that point's pixel.
void SnapToGrid(int16_t& x, int16_t& y) {
  // A grid step of 0 would divide by 0; the settings may carry a stale flag.
  if (!(GridX > 0.0f) || !(GridY > 0.0f)) return;
  MouseWorld.X = float(double(GridX) * std::nearbyint(double(MouseWorld.X) / double(GridX)));
  MouseWorld.Y = float(double(GridY) * std::nearbyint(double(MouseWorld.Y) / double(GridY)));
  x = PixelOf(std::nearbyint((double(MouseWorld.X) - double(ViewLeft)) * double(ScaleX)) +
              double(ScreenLeft));
  y = PixelOf(double(ScreenBottom) -
              std::nearbyint((double(MouseWorld.Y) - double(ViewBottom)) * double(ScaleY)));
}

// The pixel of MouseWorld, limited to the drawing area.
void PointerPixelInDrawingArea(int16_t& sx, int16_t& sy) {
  WorldToScreen(sx, sy, MouseWorld.X, MouseWorld.Y);
  sx = std::clamp(sx, ScreenLeft, std::max(ScreenLeft, ScreenRight));
  sy = std::clamp(sy, ScreenTop, std::max(ScreenTop, ScreenBottom));
}

// Steps 1 to 3 of both polls: the mouse, a right click while the view was
// changed under the input, and the key.
void ReadMouseAndKey(int16_t& x, int16_t& y) {
  // Pointer, buttons and keys come from one pump of the messages: a second
  // pump for the keys could move MouseX/MouseY (or press a button) after x
  // and y were read, and a drag would compute from a stale point.
  PollMouse(x, y);
  if (ViewInterrupt == 1) MouseButtonState = kButtonRight;
  ExtendedKey = 0;
  if (KeyCount > 0) {
    TranslateKey(x, y);
  } else {
    InputKey = kNoKey;
  }
}

void EdgeScroll(int16_t x, int16_t y) {
  if (IsShiftUp()) return;
  const bool left = x <= ScreenLeft + kEdgeReach && WorkArea.Min.X < ViewRight;
  const bool right = x >= ScreenRight - kEdgeReach && WorkArea.Max.X > ViewLeft;
  const bool bottom = y >= ScreenBottom - kEdgeReach && WorkArea.Min.Y < ViewTop;
  const bool top = y <= ScreenTop + kEdgeReach && WorkArea.Max.Y > ViewBottom;
  if (left || right || bottom || top) RecentreAtCursor();
}

void UpdateReadout(int16_t x, int16_t y) {
  if (TooltipIndex >= 0 || CursorMode == kCursorArrow) return;
  if (ReadoutOverride) {
    if (!SoftwareCursorShown) ReadoutOverride();
    return;
  }
  if (!SoftwareCursorShown) DrawCoordinateBoxes(true);
  const int16_t top = SidePanelUpperArea.Top;
  if (x != CursorX || !SoftwareCursorShown) {
    HideCursor();
    SetColor(kBlack);
    OutTextOpaque(SidePanelX + kValueXOffset, top + kReadoutTextDy, FormatCoordinate(MouseWorld.X));
  }
  if (y != CursorY || !SoftwareCursorShown) {
    HideCursor();
    SetColor(kBlack);
    OutTextOpaque(SidePanelX + kYColumnOffset + kValueXOffset, top + kReadoutTextDy,
                  FormatCoordinate(MouseWorld.Y));
  }
  ResetWriteMode();
}

// The XOR cursor leaves its old place and is drawn at the new one.
void MoveSoftwareCursor(int16_t x, int16_t y) {
  if (x == CursorX && y == CursorY && SoftwareCursorShown) return;
  if (SoftwareCursorShown) DrawCursor(CursorX, CursorY);
  DrawCursor(x, y);
  CursorX = x;
  CursorY = y;
}

// Alt with a letter: the letter's scan code to the letter + 128.
uint8_t AltLetterCode(uint8_t scan) {
  static constexpr struct {
    uint8_t scan;
    char letter;
  } kAltLetters[] = {
      {16, 'Q'}, {17, 'W'}, {18, 'E'}, {19, 'R'}, {20, 'T'}, {21, 'Y'}, {22, 'U'},
      {23, 'I'}, {24, 'O'}, {25, 'P'}, {30, 'A'}, {31, 'S'}, {32, 'D'}, {33, 'F'},
      {34, 'G'}, {35, 'H'}, {36, 'J'}, {37, 'K'}, {38, 'L'}, {44, 'Z'}, {45, 'X'},
      {46, 'C'}, {47, 'V'}, {48, 'B'}, {49, 'N'}, {50, 'M'},
  };
  for (const auto& a : kAltLetters) {
    if (a.scan == scan) return uint8_t(a.letter + 128);
  }
  return 0;
}

// The key of an extended key from its scan code.
uint8_t TranslateScanCode(uint8_t raw) {
  // Alt with a digit: 120..128 for 1..9, 129 for 0. These scan codes are
  // taken as they come, before upper-casing, which would turn 120..122 into
  // the letters X, Y and Z.
  if (raw >= 120 && raw <= 128) return uint8_t(177 + (raw - 120));
  if (raw == 129) return 176;
  const uint8_t k = UpCase(raw);
  switch (k) {
    case 8:
    case 59:  // F1
    case 61:  // F3
    case 62:  // F4
    case 64:  // F6
    case 71:  // Home
    case 72:  // Up
    case 73:  // PgUp
    case 75:  // Left
    case 77:  // Right
    case 79:  // End
    case 80:  // Down
    case 81:  // PgDn
    case 83:  // Del
      return k;
    case kKeyF2:
      MouseButtonState = kButtonMiddle;
      return k;
    case kKeyF5:
      MouseButtonState = kButtonF5;
      return k;
    case 65:  // F7
      ZoomAtCursor(true);
      return kNoKey;
    case 66:  // F8
      ZoomAtCursor(false);
      return kNoKey;
    case kKeyF9:
      if (HelpKeyEnabled != 0) {
        ShowContextHelp();
        return kNoKey;
      }
      return k;
    default:
      break;
  }
  const uint8_t alt = AltLetterCode(k);
  return alt != 0 ? alt : kNoKey;
}

}  // namespace

void TranslateKey(int16_t& x, int16_t& y) {
  uint8_t k = UpCase(ReadKey());
  if (k == 0) {
    ExtendedKey = 1;
    // The queue holds an extended key whole or not at all; should the scan
    // code be missing all the same, the key means nothing.
    k = KeyPressed() ? TranslateScanCode(ReadKey()) : kNoKey;
    InputKey = k;
  } else {
    InputKey = k;
    switch (k) {
      case kKeyCtrlB:
        AppendLogLine(0, std::string(kLogMarker) + GetDateText() + GetTimeText());
        break;
      case 13:
      case 'J':
      case 'O':
      case 'Y':
        MouseButtonState = kButtonLeft;
        break;
      case 27:
      case 'N':
        MouseButtonState = kButtonRight;
        PendingErrorCode = 1;
        break;
      default:
        break;
    }
  }
  const int16_t lowest = -kPointerSlack;
  const int16_t limitedX = std::clamp(x, lowest, std::max(ScreenLastColumn, lowest));
  const int16_t limitedY =
      std::clamp(y, lowest, std::max(int16_t(ScreenBottom + kPointerSlack), lowest));
  if (limitedX != x || limitedY != y) {
    x = limitedX;
    y = limitedY;
    SetMousePos(x, y);
  }
}

void PollInput() {
  int16_t x = 0, y = 0;
  ReadMouseAndKey(x, y);
  WheelZoomStep();
  MouseWorld = TProfilePointRec{0, WorldXOf(x), WorldYOf(y)};
  if (GridActive != 0 && CursorMode != kCursorArrow && x < ScreenRight && y >= ScreenTop) {
    SnapToGrid(x, y);
  }
  EdgeScroll(x, y);
  UpdateReadout(x, y);
  MoveSoftwareCursor(x, y);
}

void TrackMouse() {
  int16_t x = 0, y = 0;
  ReadMouseAndKey(x, y);
  MouseWorld = TProfilePointRec{0, WorldXOf(x), WorldYOf(y)};
  // Panels and dialogs snap anywhere left of the side panel below the top band.
  if (GridActive != 0 && (CursorMode & kCursorShapeMask) != kCursorArrow && x < SidePanelX &&
      y >= TopBandHeight) {
    SnapToGrid(x, y);
  }
  MoveSoftwareCursor(x, y);
}

void WheelZoomStep() {
  const int16_t w = WheelDelta;
  if (w == 0 || w == -32768) return;
  ZoomAtCursor(w >= 1);
  WheelDelta = 0;
}

void ZoomAtCursor(bool zoomIn) {
  if (CursorZoomAllowed == 0) return;
  if (ModuleMode == 2 || ModuleMode == 4 || ModuleMode == 99) return;
  if (ViewType == 6 || ViewType == 21) return;
  double hx = (double(ViewRight) - double(ViewLeft)) / 2.0;
  double hy = (double(ViewTop) - double(ViewBottom)) / 2.0;
  if (zoomIn) {
    hx = std::max(hx / kZoomFactor, kSmallestHalfExtent);
    hy = std::max(hy / kZoomFactor, kSmallestHalfExtent);
  } else {
    hx *= kZoomFactor;
    hy *= kZoomFactor;
  }
  TBoxRec box{};
  box.Min = TProfilePointRec{1, float(double(MouseWorld.X) - hx), float(double(MouseWorld.Y) - hy)};
  box.Max = TProfilePointRec{5, float(double(MouseWorld.X) + hx), float(double(MouseWorld.Y) + hy)};
  FitViewToBox(box);
  switch (ViewType) {
    case 0:
    case 2:
    case 3:
    case 5:
    case 7:
    case 8:
    case 14:
    case 23:
      if (RedrawHook) RedrawHook();
      break;
    case 1:
    case 4:
      break;
    default:
      return;
  }
  // The pointer goes back onto its world point, in client pixels.
  int16_t sx = 0, sy = 0;
  PointerPixelInDrawingArea(sx, sy);
  SetMousePos(sx, sy);
  ViewInterrupt = 2;
}

void RecentreAtCursor() {
  const double hx = (double(ViewRight) - double(ViewLeft)) / 2.0;
  const double hy = (double(ViewTop) - double(ViewBottom)) / 2.0;
  HideCursor();
  TBoxRec box{};
  box.Min = TProfilePointRec{1, float(double(MouseWorld.X) - hx), float(double(MouseWorld.Y) - hy)};
  box.Max = TProfilePointRec{5, float(double(MouseWorld.X) + hx), float(double(MouseWorld.Y) + hy)};
  FitViewToBox(box);
  if (RedrawHook) RedrawHook();
  int16_t sx = 0, sy = 0;
  PointerPixelInDrawingArea(sx, sy);
  SetMousePos(sx, sy);
  Delay(100);
}

void ShowContextHelp() {
  if (HelpHook) HelpHook();
  InputKey = kNoKey;
}

std::function<void()> ReadoutOverride;

void DrawCoordinateBoxes(bool withLabels) {
  const int16_t top = SidePanelUpperArea.Top;
  const int16_t right = ScreenLastColumn;
  FillBarRGB(SidePanelX, top, right, top + 16, PanelColour);
  SetColor(kWhite);
  MoveToXY(SidePanelX + 1, top + 15);
  LineToXY(SidePanelX + 1, top);
  LineToXY(right - 1, top);
  SetColor(kBlack);
  MoveToXY(SidePanelX + 2, top + 17);
  LineToXY(right, top + 17);
  LineToXY(right, top + 1);
  if (withLabels) {
    SetColor(kBlack);
    OutTextOpaque(SidePanelX + kLabelXOffset, top + kReadoutTextDy, "X");
    OutTextOpaque(SidePanelX + kYColumnOffset + kLabelXOffset, top + kReadoutTextDy, "Y");
  }
  // The device's current position moved.
  MovePending = 1;
}

std::string FormatCoordinate(float value) {
  const double v = double(value);
  const double n = std::nearbyint(v);
  int decimals = 2;
  // A value that is not a number or too large to show gets the fewest decimals.
  if (n < 10.0) {
    decimals = 5;
  } else if (n < 100.0) {
    decimals = 4;
  } else if (n < 1000.0) {
    decimals = 3;
  }
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%8.*f", decimals, v);
  std::string s(buffer);
  if (s.size() > 10) s.resize(10);
  return s;
}

bool CursorInSidePanel() {
  auto inside = [](const TScreenAreaRec& a) {
    return a.Left + 10 <= CursorX && CursorX <= a.Right && a.Top <= CursorY && CursorY <= a.Bottom;
  };
  const bool upper = inside(SidePanelUpperArea);
  const bool lower = inside(SidePanelLowerArea);
  switch (LayoutMode) {
    case 1: return upper;
    case 2: return lower;
    case 3: return upper || lower;
    default: return false;
  }
}

void UpdateSidePanelState(int16_t& state) {
  if (!CursorInSidePanel()) {
    state = 0;
  } else if (state == 0) {
    state = 2;
  }
}

void WaitKeyOrClick() {
  while (!KeyPressed() && PollMouseButtons() == kButtonNone && ViewInterrupt != 1) {
  }
  ClearKeyQueue();
}

void WaitEventOrTimeout(uint32_t ms) {
  const uint32_t start = GetTicks();
  while (!KeyPressed() && PollMouseButtons() == kButtonNone && ViewInterrupt != 1) {
    if (uint32_t(GetTicks() - start) > ms) break;
    Delay(1);
  }
  if (KeyPressed()) {
    // An extended key is dropped whole, or its scan code would come next as a key.
    if (ReadKey() == 0 && KeyPressed()) ReadKey();
  }
}

void RepeatWhileLeftHeld(const std::function<void()>& step, uint32_t firstMs, uint32_t repeatMs) {
  uint32_t wait = firstMs;
  uint32_t since = GetTicks();
  for (;;) {
    step();
    for (;;) {
      TrackMouse();
      if (!(MouseButtonState & kButtonLeft)) return;
      if ((GetTicks() - since) / 10 >= wait / 10) break;
      Delay(10);
    }
    since = GetTicks();
    wait = repeatMs;
  }
}

void WaitMouseRelease() {
  while (PollMouseButtons() != kButtonNone) Delay(1);
}

bool AskYesNoKey() {
  ClearKeyQueue();
  for (;;) {
    uint8_t k = 0;
    const uint8_t buttons = PollMouseButtons();
    if (KeyPressed()) {
      k = UpCase(ReadKey());
      if (k == 0 && KeyPressed()) ReadKey();  // an extended key answers no, whole
    } else if (buttons == kButtonLeft) {
      k = 'J';
    } else if (buttons == kButtonRight) {
      k = 'N';
    } else {
      continue;
    }
    return k == 13 || k == 'J' || k == 'O' || k == 'Y';
  }
}

uint8_t MouseButtons() { return PollMouseButtons(); }

}  // namespace zarn
