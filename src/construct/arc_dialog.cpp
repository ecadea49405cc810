// The radius-height dialog of the arcs: two of radius, height and chord are
// given by the mode, the third is computed and shown greyed.
#include <algorithm>
#include <cmath>

#include "construct/arcs.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/buttons.h"
#include "ui/choice_fields.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr int16_t kDialogWidth = 264;
constexpr int16_t kDialogTop = 49;
constexpr int16_t kGivenColour = 261;
constexpr int16_t kComputedColour = 260;
constexpr int16_t kTextColour = 274;
// Keeps the radius above the height or half chord, and the height above 0 where Compute divides by
// it.
constexpr float kLeast = 0.0001f;
constexpr float kMaxValue = 9999.999f;
constexpr int16_t kPictureHeight = 96;

// State edited by the dialog. h is kept as a magnitude; its sign lives in answer, where 'J' stands
// for a negative height. An extra below 0 at the start means that the sixth row is not shown.
struct TArcDialog {
  int mode = 1;  // 1 R + H, 2 R + W, 3 H + W
  float r = 1, h = 0.5f, w = 0, extra = -1;
  char answer = 'N';
};

// The third value from the two the mode gives.
void Compute(TArcDialog& d) {
  // With s as half the chord, all three cases use s * s = r * r - (r - h) * (r - h). r = 5 and h =
  // 2 give w = 8; r = 5 and w = 8 give h = 2; h = 2 and w = 8 give r = (4 + 16) / 4 = 5.
  switch (d.mode) {
    case 1:
      d.r = std::max(d.r, d.h + kLeast);
      d.w = float(2 * std::sqrt(std::max(0.0, double(d.r) * d.r - double(d.r - d.h) * (d.r - d.h))));
      break;
    case 2:
      // The chord cannot exceed the diameter, so the radius is raised rather than the chord cut.
      // Of the two possible heights the formula yields the smaller, for an arc below a half
      // circle.
      d.r = std::max(d.r, d.w / 2 + kLeast);
      d.h = float(d.r - std::sqrt(std::max(0.0, double(d.r) * d.r - double(d.w / 2) * (d.w / 2))));
      break;
    default:
      // A height of 0 has no circle: it is held at the least height.
      d.h = std::max(d.h, kLeast);
      d.r = float((double(d.h) * d.h + double(d.w / 2) * (d.w / 2)) / (2.0 * d.h));
      break;
  }
}

// The field the mode computes: 1 R, 2 H, 3 W.
int ComputedField(int mode) { return mode == 1 ? 3 : mode == 2 ? 2 : 1; }

const char* ModeName(int mode) {
  return mode == 1 ? "   R + H" : mode == 2 ? "   R + W" : "   H + W";
}

struct TLayout {
  TWindowRec window;
  int16_t column = 0;  // label column
  int16_t valueColumn = 0;
  int16_t firstRow = 0;
  TButtonRec ok, cancel;
};

void DrawRows(const TLayout& l, const TArcDialog& d, int rows) {
  const uint16_t labels[6] = {2436, 994, 995, 996, 997, 998};
  for (int i = 0; i < rows; ++i) {
    const int16_t row = int16_t(l.firstRow + i);
    WriteTextCell(l.column, row, GetText(int16_t(labels[i]), 14), false, kTextColour, 260);
    std::string value;
    switch (i) {
      case 0: value = ModeName(d.mode); break;
      case 1: RealToText(8, 3, value, d.r); break;
      case 2: RealToText(8, 3, value, d.h); break;
      case 3: RealToText(8, 3, value, d.w); break;
      case 4: value = std::string(1, d.answer); break;
      default: RealToText(8, 3, value, d.extra); break;
    }
    // Padding to 8 characters wipes what a longer earlier value left in the cells.
    value.resize(8, ' ');
    const bool computed = i >= 1 && i <= 3 && ComputedField(d.mode) == i;
    WriteTextCell(l.valueColumn, row, value, false, kTextColour,
                  computed ? kComputedColour : kGivenColour);
  }
}

void DrawPictures(const TLayout& l, const TArcDialog& d) {
  const int32_t x = l.window.X1 + 8, y = l.window.Y1 + 40;
  // The left picture follows the J/N answer; the right one is the same for both.
  DrawBitmapResource(x, y, 120, kPictureHeight, d.answer == 'J' ? "RadBildE" : "RadBildV",
                     platform::kRop3SrcCopy);
  DrawBitmapResource(x + 128, y, 120, kPictureHeight, "RadBildVerz", platform::kRop3SrcCopy);
}

}  // namespace

bool ArcInputDialog(float& r, float& h, float& extra) {
  const float savedR = r, savedH = h, savedExtra = extra;
  TArcDialog d;
  d.answer = h >= 0 ? 'N' : 'J';
  d.r = r;
  // A height of r or more would not fit mode 1, in which the dialog opens; the sign has gone into
  // answer above.
  d.h = std::min(std::fabs(h), r - kLeast);
  d.extra = extra;
  d.mode = 1;
  Compute(d);
  const int rowCount = extra >= 0 ? 6 : 5;
  TLayout l;
  l.window.X2 = ScreenLastColumn;
  l.window.X1 = int16_t(ScreenLastColumn - kDialogWidth);
  l.window.Y1 = kDialogTop;
  // First text row below the pictures, at 16 pixels a row: (49 + 40 + 96) / 16 + 1 = 12, so the
  // rows start at pixel 192 while the pictures end at 185.
  l.firstRow = int16_t((kDialogTop + 40 + kPictureHeight) / 16 + 1);
  // Tall enough for the picture and every row below it.
  l.window.Y2 = int16_t((l.firstRow + rowCount) * 16 + 8);
  l.window.Rows = int16_t((l.window.Y2 - kDialogTop) / 16 + 1);
  HideCursor();
  OpenWindow(l.window);
  DrawCaptionPanel(l.window.X1, l.window.Y1, l.window.X2, l.window.Y2, GetText(252, -30));
  l.cancel = TButtonRec{1, int16_t(l.window.X2 - 52), int16_t(l.window.Y1 + 4),
                        int16_t(l.window.X2 - 30), int16_t(l.window.Y1 + 26)};
  l.ok = TButtonRec{1, int16_t(l.window.X2 - 26), int16_t(l.window.Y1 + 4),
                    int16_t(l.window.X2 - 4), int16_t(l.window.Y1 + 26)};
  DrawIconButton("", "Abbruch", l.cancel, 260, kTextColour, false);
  DrawIconButton("", "OK", l.ok, 260, kTextColour, false);
  l.column = int16_t(l.window.X1 / 8 + 1);
  l.valueColumn = int16_t(l.column + 16);
  DrawPictures(l, d);
  DrawRows(l, d, rowCount);

  int field = 1;
  bool accepted = false, done = false;
  // Steps over the computed field, which cannot be edited: in mode 1 going down from 2 passes 3
  // and lands on 4, in mode 3 going up from 2 passes 1 and lands on 0.
  auto nextField = [&](int from, int step) {
    int f = from;
    do {
      f += step;
    } while (f >= 1 && f <= 3 && ComputedField(d.mode) == f);
    return std::clamp(f, 0, rowCount - 1);
  };
  while (!done) {
    const int16_t row = int16_t(l.firstRow + field);
    uint8_t exit = kExitNone;
    const char before = d.answer;
    switch (field) {
      case 0: {
        char m = char('0' + d.mode);
        EditLetterField(m, "123", l.valueColumn, row, exit);
        // Other characters leave the mode as it was, so it stays within 1 to 3.
        if (m >= '1' && m <= '3') d.mode = m - '0';
        break;
      }
      case 1: EditRealField3(d.r, l.valueColumn, row, kMaxValue, 0, exit); break;
      case 2: EditRealField3(d.h, l.valueColumn, row, kMaxValue, 0, exit); break;
      case 3: EditRealField3(d.w, l.valueColumn, row, kMaxValue, 0, exit); break;
      case 4: EditLetterField(d.answer, "JN", l.valueColumn, row, exit); break;
      default: EditRealField3(d.extra, l.valueColumn, row, kMaxValue, 0, exit); break;
    }
    // Computed before drawing, so that the rows show the new third value, and a radius or height
    // that Compute had to raise, right after an edit.
    Compute(d);
    if (d.answer != before) DrawPictures(l, d);
    DrawRows(l, d, rowCount);
    const bool click = MouseButtonState == kButtonLeft;
    if (exit == kExitCancel || MouseButtonState == kButtonRight) {
      done = true;
    } else if (exit == kExitF1 || (click && ButtonContains(l.ok, MouseX, MouseY))) {
      accepted = done = true;
    } else if (click && ButtonContains(l.cancel, MouseX, MouseY)) {
      done = true;
    } else if (click && MouseX >= l.window.X1 && MouseX <= l.window.X2 &&
               MouseY >= l.firstRow * 16 && MouseY < (l.firstRow + rowCount) * 16) {
      const int picked = MouseY / 16 - l.firstRow;
      if (!(picked >= 1 && picked <= 3 && ComputedField(d.mode) == picked)) field = picked;
      // Without the wait, a button still held would count as a new click in the next pass.
      WaitMouseRelease();
    } else if (exit == kExitUp) {
      field = nextField(field, -1);
    } else if (field == 0 && (exit == kExitAccept || exit == kExitDown)) {
      // Row 1 is computed in mode 3, so editing goes on at the height there.
      field = d.mode == 3 ? 2 : 1;
    } else if (exit == kExitAccept || exit == kExitDown) {
      // Capped at 4: the extra value in row 5 is reached by a mouse click, not by the keyboard.
      field = std::min(nextField(field, 1), 4);
    }
  }
  WaitMouseRelease();
  CloseWindow(l.window);
  if (!accepted) {
    r = savedR;
    h = savedH;
    extra = savedExtra;
    return false;
  }
  r = d.r;
  // ArcFromRadiusHeight reads a negative height as a clockwise arc bulging to the other side.
  h = d.answer == 'J' ? -d.h : d.h;
  extra = d.extra;
  return true;
}

}  // namespace zarn
