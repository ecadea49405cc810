/*
 * Runs a modal window that polls the mouse until OK, Esc or the right button ends it. The angles
 * and the distance live in local variables that start from the settings section, and the arrows
 * and the spinner change only these, each followed by a fresh read-out. One set of button numbers,
 * 1 to 11, serves layout, drawing and hit test. Only OK turns the values into a light point and
 * stores them.
 */
#include "relief/view/light_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "relief/view/relief_view_dialogs.h"
#include "ui/buttons.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/ui_colours.h"
#include "ui/world_view.h"

namespace zarn {

// Z is the full distance whatever the angles. WX 30, WY -30 and A 1000 give the point (-500, 500,
// 1000).
void LightPoint(float wx, float wy, float a, TLightRec& light) {
  const double rad = M_PI / 180.0;
  light.X = float(-std::sin(double(wx) * rad) * a);
  light.Y = float(-std::sin(double(wy) * rad) * a);
  light.Z = a;
}

namespace {

constexpr int16_t kSurfaceFill = 260;
constexpr int16_t kBlack = 274;
constexpr int kOkButton = 10;
constexpr int kEscButton = 11;
constexpr int kDistanceButton = 5;

// The signs follow the minus in LightPoint: the left arrow raises WX from 0 to 10, which at A 1000
// moves X to about -174. The order must match the button numbers, and the empty middle entry only
// keeps the place of button 5, the distance.
struct Arrow {
  int icon;          // built-in icon of the caption
  const char* name;  // icon name
  int dx, dy;        // change of WX and WY in steps of 10
};
// Buttons 1..9 of the 3 x 3 block, row by row.
constexpr Arrow kArrows[9] = {{7, "MarkSuch", 1, -1},  {8, "MarkHoch", 0, -1},
                              {9, "MarkHochR", -1, -1}, {4, "MarkLinks", 1, 0},
                              {0, "", 0, 0},            {6, "MarkRechts", -1, 0},
                              {1, "MarkAbLi", 1, 1},    {2, "MarkAb", 0, 1},
                              {3, "MarkAbRe", -1, 1}};

// The floats start at odd byte offsets, hence the copy. NaN would pass through a clamp unchanged,
// so it becomes 0 here.
float FloatAt(const std::vector<uint8_t>& s, size_t at) {
  float v;
  std::memcpy(&v, s.data() + at, 4);
  return std::isfinite(v) ? v : 0.0f;
}

std::string Number(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%8.0f", double(v));
  return buffer;
}

// Keeps whole degrees within a quarter turn: a step up from 85 stops at 90, and the step back
// gives 80.
float Limited(float v) { return std::clamp(std::round(v), -90.0f, 90.0f); }

}  // namespace

void RunLightDialog(TLightRec& light) {
  std::vector<uint8_t> s(kSectionSizes[5]);
  ReadSection(5, s.data(), uint16_t(s.size()));
  float wx = Limited(FloatAt(s, kLightAngleXByte));
  float wy = Limited(FloatAt(s, kLightAngleYByte));
  float a = std::clamp(FloatAt(s, kLightDistanceByte), 100.0f, 9999.0f);
  // This is the stored value before limiting, unlike a, and it is what the caller keeps after a
  // cancel.
  light.Z = FloatAt(s, kLightDistanceByte);
  light.Result = 0;

  HideCursor();
  TWindowRec w;
  w.X2 = ScreenLastColumn;
  w.X1 = int16_t(w.X2 - 296);
  w.Y1 = int16_t(DrawingArea().Top + 32);
  w.Y2 = int16_t(w.Y1 + 244);
  w.Rows = 16;
  OpenWindow(w);
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(1037, 30));
  DrawBitmapResource(w.X1 + 4, w.Y1 + 32, 160, 200, "RenderBild", platform::kRop3SrcCopy);

  // Twelve entries let the index equal the button number; entry 0 is not drawn or hit.
  TButtonRec buttons[12];
  for (int n = 1; n <= 9; ++n) {
    TButtonRec& b = buttons[n];
    b.State = 1;
    // Button 6 is column 2 of row 1, so it starts at 252, 120 from the window's corner.
    b.X1 = int16_t(w.X1 + 172 + ((n - 1) % 3) * 40);
    b.Y1 = int16_t(w.Y1 + 80 + ((n - 1) / 3) * 40);
    b.X2 = int16_t(b.X1 + 39);
    b.Y2 = int16_t(b.Y1 + 39);
  }
  for (int n = kOkButton; n <= kEscButton; ++n) {
    TButtonRec& b = buttons[n];
    b.State = 1;
    b.X1 = int16_t(w.X1 + 172 + (n - kOkButton) * 60);
    b.Y1 = int16_t(w.Y1 + 200);
    b.X2 = int16_t(b.X1 + 59);
    b.Y2 = int16_t(b.Y1 + 39);
  }
  auto draw = [&](int n, bool pressed) {
    if (n == kOkButton) {
      DrawIconButton("OK", "OK", buttons[n], kSurfaceFill, kBlack, pressed);
    } else if (n == kEscButton) {
      DrawIconButton("Esc", "Abbruch", buttons[n], kSurfaceFill, kBlack, pressed);
    } else if (n == kDistanceButton) {
      DrawButton("A", buttons[n], kSurfaceFill, kBlack, pressed);
    } else {
      const Arrow& arrow = kArrows[n - 1];
      DrawIconButton(std::string(1, char(arrow.icon)), arrow.name, buttons[n], kSurfaceFill,
                     kBlack, pressed);
    }
  };
  // Clears the strip first so that a shorter number leaves no old digits; it ends one pixel above
  // the arrows. Adding 0.0f to the negated WY turns a negative zero into 0.
  auto readOut = [&] {
    const int32_t lx = w.X1 + 172, vx = w.X1 + 217;
    FillBarRGB(lx, w.Y1 + 32, w.X2 - 4, w.Y1 + 79, SurfaceColour());
    SetColor(kBlack);
    OutTextArial(lx, w.Y1 + 32, "A =");
    OutTextArial(vx, w.Y1 + 32, Number(a) + " mm");
    OutTextArial(lx, w.Y1 + 48, "WX =");
    OutTextArial(vx, w.Y1 + 48, Number(wx) + " \xB0");
    OutTextArial(lx, w.Y1 + 64, "WY =");
    // Shown negated: the "up" arrows lower WY and raise the number.
    OutTextArial(vx, w.Y1 + 64, Number(-wy + 0.0f) + " \xB0");
  };
  for (int n = 1; n <= kEscButton; ++n) draw(n, false);
  readOut();

  int result = 0;  // 1 accepted, 2 cancelled
  // A button still held from opening the dialog must not count as a click in it.
  WaitMouseRelease();
  while (result == 0) {
    TrackMouse();
    if (MouseButtonState & kButtonRight) {
      result = 2;
      break;
    }
    if (!(MouseButtonState & kButtonLeft)) continue;
    int hit = 0;
    for (int n = 1; n <= kEscButton && hit == 0; ++n)
      if (CursorX >= buttons[n].X1 && CursorX <= buttons[n].X2 && CursorY >= buttons[n].Y1 &&
          CursorY <= buttons[n].Y2)
        hit = n;
    // Waiting here keeps a press that began outside the buttons from being dragged onto one.
    if (hit == 0) {
      WaitMouseRelease();
      continue;
    }
    draw(hit, true);
    if (hit == kOkButton) {
      result = 1;
    } else if (hit == kEscButton) {
      result = 2;
    } else if (hit == kDistanceButton) {
      float value = a;
      uint8_t exit = 0;
      ReliefViewDialogs().Spinner(GetText(1038, 20), int16_t(w.X1 / 8), 6, value, 100.0f,
                                  9999.0f, 1.0f, 0, exit);
      // The distance changes only on exit code 2 with a value in range, and is kept in whole
      // millimetres.
      if (exit == 2 && value >= 100.0f && value <= 9999.0f) a = std::round(value);
      readOut();
      WaitMouseRelease();
    } else {
      const Arrow& arrow = kArrows[hit - 1];
      RepeatWhileLeftHeld(
          [&] {
            const float nx = Limited(wx + 10.0f * arrow.dx);
            const float ny = Limited(wy + 10.0f * arrow.dy);
            // At a limit nothing is redrawn while the arrow is held, but a diagonal arrow still
            // moves the other angle.
            if (nx != wx || ny != wy) {
              wx = nx;
              wy = ny;
              readOut();
            }
          },
          200, 100);
    }
    draw(hit, false);
  }
  CloseWindow(w);
  if (result != 1) return;
  LightPoint(wx, wy, a, light);
  light.Result = kLightAccepted;
  // Read again just before writing, so that only bytes 95 to 106 are replaced and other settings
  // saved since the dialog opened survive.
  ReadSection(5, s.data(), uint16_t(s.size()));
  std::memcpy(&s[kLightAngleXByte], &wx, 4);
  std::memcpy(&s[kLightAngleYByte], &wy, 4);
  std::memcpy(&s[kLightDistanceByte], &a, 4);
  WriteSection(5, s.data(), uint16_t(s.size()));
}

}  // namespace zarn
