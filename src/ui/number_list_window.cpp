/*
 * Asks for a list of whole numbers in a small input window and turns it into one flag per number.
 * Control runs inwards: the set question calls the filtered input, which repeats the window until
 * the text holds only allowed characters or the user cancels; the window places itself, then edits
 * one field and polls the mouse in turn. Only accepted text reaches the parser, which walks it
 * once and collects digits, an open range and an error mark in a small state object. The exit code
 * carries the outcome back through each layer.
 */
#include "ui/number_list_window.h"

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/line_editor.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kInputWindowHeight = 70;
constexpr int16_t kInputWindowRows = 5;
constexpr int16_t kWhite = 261;
constexpr int16_t kPromptColour = 3;

int16_t I16(int32_t v) { return int16_t(v); }
// Integer division truncates towards zero, so a negative remainder takes off one more step: -5
// with step 8 gives -8, not 0.
int32_t FloorTo(int32_t v, int32_t step) { return (v / step - (v % step < 0 ? 1 : 0)) * step; }

bool StrictlyInside(int16_t x, int16_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return x1 < x && x < x2 && y1 < y && y < y2;
}

// The state of the number-list parser.
struct ListParser {
  explicit ListParser(TNumberSetFlags& f) : flags(f) {}
  TNumberSetFlags& flags;
  // Once raised it stays set while parsing goes on, so numbers marked before or after the error
  // remain in flags.
  bool error = false;
  int32_t open = -1;  // start of an open range
  std::string digits;

  void SetFlag(int32_t k) {
    if (k < 0 || k >= kNumberSetSize) {
      error = true;
    } else {
      flags[size_t(k)] = 1;
    }
  }
  // A negative a means that no range is open, so only b is set. Otherwise both ends count: 4-4
  // sets just 4, and 5-3 is an error.
  void Mark(int32_t a, int32_t b) {
    if (a < 0) {
      SetFlag(b);
    } else if (b < a) {
      error = true;
    } else {
      // Beyond 199 every further number is an error as well: stop at the first.
      for (int32_t k = a; k <= b; ++k) {
        SetFlag(k);
        if (k >= kNumberSetSize) break;
      }
    }
  }
  void Flush() {
    if (digits.empty()) return;
    int32_t errorPos = 0;
    const int32_t n = ParseInt(digits, errorPos);
    if (errorPos != 0) {
      error = true;
    } else {
      Mark(open, n);
      // Without this reset, the 7 in "1-3,7" would be taken as the end of a range from 1.
      open = -1;
    }
    digits.clear();
  }
};

}  // namespace

// Mind the order of the results: y comes before x.
void PlaceBox(int16_t code, int16_t width, int16_t height, int16_t& y, int16_t& x) {
  int16_t cx = 0, cy = 0;
  GetScreenCentre(cx, cy);
  const TScreenAreaRec area = DrawingArea();
  const int32_t ax = area.Left, ay = area.Top;
  const int32_t sw = ScreenLastColumn, sh = ScreenLastRow;
  const int32_t centreX = cx - width / 2;
  const int32_t middleY = cy - height / 2;
  int32_t px = centreX, py = middleY;
  // Codes 1 to 9 run row by row from top left to bottom right; any other code centres the box.
  // Left and top follow the drawing area, right and bottom the screen's last column and row.
  switch (code) {
    case 1: px = ax; py = ay; break;
    case 2: px = centreX; py = ay; break;
    case 3: px = sw - width; py = ay; break;
    case 4: px = ax; py = middleY; break;
    case 5: px = centreX; py = middleY; break;
    case 6: px = sw - width; py = middleY; break;
    case 7: px = ax; py = sh - height; break;
    case 8: px = centreX; py = sh - height; break;
    case 9: px = sw - width; py = sh - height; break;
    default: break;
  }
  // Rounding down puts the corner on the 8 by 16 cell grid that the field is placed by: 463
  // becomes 456.
  x = I16(FloorTo(px, 8));
  y = I16(FloorTo(py, 16));
}

void RunInputWindow(const std::string& title, const std::string& prompt, std::string& text,
                    uint8_t kind, int16_t placement, int16_t fieldWidth, uint8_t& exitCode) {
  HideCursor();
  if (fieldWidth < 1) fieldWidth = 1;
  const int16_t w = I16((fieldWidth + 2) * 8);
  TWindowRec window;
  int16_t top = 0, left = 0;
  PlaceBox(placement, w, kInputWindowHeight, top, left);
  window.Y1 = top;
  window.X1 = left;
  window.X2 = I16(window.X1 + w);
  window.Y2 = I16(window.Y1 + kInputWindowHeight);
  window.Rows = kInputWindowRows;
  OpenWindow(window);
  // The window may have been pulled onto the screen; draw where it lies.
  TButtonRec okButton, cancelButton;
  int16_t column = 0, row = 0;
  auto draw = [&] {
    // Worked out anew on each draw, since a drag moves the window and the field must follow. With
    // X1 = 80 the column is 11 and the prompt starts at pixel 88.
    column = I16(window.X1 / 8 + 1);
    row = I16(window.Y2 / 16 - 1);
    okButton.State = 1;
    cancelButton.State = 1;
    DrawOkCancelPanel(window.X1, window.Y1, window.X2, window.Y2, title, okButton, cancelButton);
    DrawInsetCellField(column, row, fieldWidth);
    SetColor(kPromptColour);
    SetTransparentText(true);
    OutTextArialSized(8 * column, 16 * row - 14, prompt, 5, 12);
    ResetWriteMode();
  };
  draw();
  if (text.size() > size_t(fieldWidth)) text.resize(size_t(fieldWidth));
  exitCode = kExitNone;
  // Only these two codes end the loop; after any other the field is edited again with the text so
  // far.
  while (exitCode != kExitCancel && exitCode != kExitF1) {
    EditField(column, row, fieldWidth, kind, text, kWhite, 1, exitCode);
    if (text.size() > size_t(fieldWidth)) text.resize(size_t(fieldWidth));
    int16_t x = 0, y = 0;
    if (PollMouse(x, y) != kButtonLeft) continue;
    // The buttons are tested before the title strip because they overlap it; otherwise a click on
    // one would start a drag.
    if (StrictlyInside(x, y, window.X2 - 48, window.Y1 + 4, window.X2 - 26, window.Y1 + 26)) {
      exitCode = kExitF1;
    } else if (StrictlyInside(x, y, window.X2 - 26, window.Y1 + 4, window.X2 - 4,
                              window.Y1 + 26)) {
      exitCode = kExitCancel;
    } else if (placement > 0 &&
               StrictlyInside(x, y, window.X1, window.Y1, window.X2, window.Y1 + 22)) {
      DragWindow(window);
      draw();
      exitCode = kExitNone;
    }
  }
  CloseWindow(window);
}

void RunFilteredInput(const std::string& title, const std::string& prompt, std::string& text,
                      uint8_t kind, const std::string& allowed, int16_t placement,
                      int16_t fieldWidth, uint8_t& exitCode) {
  // Taken before the window runs, because that cuts text to the field width; cancelling must give
  // back the full original.
  const std::string kept = text;
  do {
    RunInputWindow(title, prompt, text, kind, placement, fieldWidth, exitCode);
    // The window reports OK as kExitF1; callers of this function see only accept or cancel.
    if (exitCode == kExitF1) exitCode = kExitAccept;
    if (exitCode == kExitAccept && !allowed.empty() &&
        text.find_first_not_of(allowed) != std::string::npos) {
      exitCode = kExitNone;
      SignalAttention();
    }
  } while (exitCode != kExitAccept && exitCode != kExitCancel);
  if (exitCode == kExitCancel) text = kept;
}

bool ParseNumberList(const std::string& text, TNumberSetFlags& flags) {
  ListParser p(flags);
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) i = text.size();
  char prev = 'z';
  for (; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == ' ') {
      // A blank does not close the number yet, because a dash may follow: in "2 - 5" the 2 must
      // still be in digits when the dash comes. In "2 5" the next digit closes it.
      if (prev != '-') prev = ' ';
    } else if (ch == ',') {
      prev = ',';
      p.Flush();
    } else if (ch == '-') {
      prev = '-';
      if (!p.digits.empty()) {
        int32_t errorPos = 0;
        const int32_t n = ParseInt(p.digits, errorPos);
        if (errorPos != 0) {
          p.error = true;
        } else {
          // A second dash ends one range and starts the next at the same number: "1-3-5" marks 1
          // to 3, then 3 to 5.
          if (p.open >= 0) {
            p.Mark(p.open, n);
            p.open = -1;
          }
          p.open = n;
        }
        p.digits.clear();
      }
    } else if (ch >= '0' && ch <= '9') {
      if (prev == ' ') p.Flush();
      p.digits += ch;
      prev = ch;
    }
    // Any other character cannot pass the input filter; it is skipped.
  }
  p.Flush();
  return !p.error;
}

void AskNumberSet(const std::string& title, const std::string& prompt, TNumberSetFlags& flags,
                  int16_t placement, int16_t fieldWidth, uint8_t& exitCode) {
  std::string text;
  RunFilteredInput(title, prompt, text, kFieldFirstKey, "1234567890-, ", placement, fieldWidth,
                   exitCode);
  // Cleared before the cancel check, so cancelling yields an empty set. The parser only ever sets
  // flags and relies on this.
  flags.fill(0);
  if (exitCode == kExitCancel) return;
  if (!ParseNumberList(text, flags)) {
    ShowWarning(GetText(kNumberListError, -39));
    // A bad list is reported as a cancel; flags may then hold part of it, so exitCode must be
    // checked first.
    exitCode = kExitCancel;
  }
}

}  // namespace zarn
