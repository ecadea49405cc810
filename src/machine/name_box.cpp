/*
 * Shows a modal box for one line of text and returns when it is accepted or cancelled. The box is
 * sized from its texts, placed on the character grid, and then loops between the line editor and a
 * check for clicks on the two icons. Editing works on a copy, so a cancel needs no undo.
 */
#include "machine/name_box.h"

#include <algorithm>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "machine/probe_core.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/line_editor.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"

namespace zarn {

namespace {

int16_t I16(int32_t v) { return int16_t(v); }

constexpr int16_t kHeight = 94;
constexpr int16_t kBlack = 274;

}  // namespace

void AskNameBox(const std::string& caption, const std::string& prompt, std::string& text,
                int16_t fieldWidth, int16_t maxLength) {
  const int16_t width = fieldWidth < 1 ? int16_t(1) : fieldWidth;
  const int32_t promptWidth = TextWidthArial(prompt);
  // The wider of the prompt row and the caption decides. A prompt of 100 pixels with 20 characters
  // needs 100 + 160 + 30 = 290; a caption of 100 needs 164.
  const int32_t w = std::max<int32_t>(promptWidth + 8 * width + 30,
                                      TextWidthArial(caption) + 2 * 22 + 20);
  int16_t cx = 0, cy = 0;
  GetScreenCentre(cx, cy);
  TWindowRec window;
  // Left and top snap down to multiples of 8 and 16, because the field is addressed in text cells:
  // with a centre of 512 and width 290, 367 becomes 360.
  window.X1 = I16(std::max<int32_t>(0, cx - w / 2) / 8 * 8);
  window.X2 = I16(window.X1 + w);
  window.Y1 = I16(std::max<int32_t>(0, cy - kHeight / 2) / 16 * 16);
  window.Y2 = I16(window.Y1 + kHeight);
  window.Rows = I16(kHeight / 16 + 2);
  HideCursor();
  OpenWindow(window);
  DrawWindowPanel(window.X1, window.Y1, window.X2, window.Y2, caption, 3);
  TButtonRec cancel, ok;
  DrawCancelButton(I16(window.X2 - 26), I16(window.Y1 + 4), cancel);
  DrawOkButton(I16(window.X2 - 48), I16(window.Y1 + 4), ok);
  const int16_t row = I16(window.Y1 / 16 + 3);
  // Rounds up to the next full cell after the prompt, so the field cannot overlap it: (360 + 8 +
  // 100 + 8 + 7) / 8 gives column 60.
  const int16_t column = I16((window.X1 + 8 + promptWidth + 8 + 7) / 8);
  SetColor(kBlack);
  OutTextArial(window.X1 + 8, row * 16 + 4, prompt);
  DrawInsetCellField(column, row, width);
  // Only the part that fits the field is edited.
  std::string edited = text.substr(0, std::min<size_t>(text.size(), size_t(width)));
  ShowArrowCursor();
  WaitMouseRelease();
  uint8_t exit = 0;
  do {
    EditField(column, row, width, kFieldText, edited, kFieldWhite, kFieldBlack, exit);
    int16_t x = 0, y = 0;
    const uint8_t button = ButtonsAfterField(x, y);
    if (button & kButtonLeft) {
      WaitMouseRelease();
      if (ButtonContains(cancel, x, y)) exit = kExitCancel;
      else if (ButtonContains(ok, x, y)) exit = kExitF1;
      else exit = kExitNone;  // a click beside the icons keeps editing
    }
  } while (exit != kExitAccept && exit != kExitCancel && exit != kExitF1);
  HideCursor();
  CloseWindow(window);
  // Enter and OK both arrive here; a negative `maxLength` counts as 0 and gives an empty text.
  if (exit != kExitCancel) text = edited.substr(0, std::min<size_t>(edited.size(), size_t(std::max<int16_t>(maxLength, 0))));
}

}  // namespace zarn
