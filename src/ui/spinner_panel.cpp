/*
 * Serves a dialog panel of stacked number spinners that share one OK and Cancel pair, and draws a
 * framed window for a single picture. The set-up computes the rectangles once and stores them in
 * the window and the items, the draw routine repaints from these, and the run routine hands input
 * to SpinnerStep item by item. The set-up must therefore come first. Between calls the state lives
 * in the caller's items, so the caller can redraw and go on after a changed value.
 */
#include "ui/spinner_panel.h"

#include <algorithm>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/picture_files.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/ui_colours.h"

namespace zarn {

namespace {

constexpr int16_t kBlack = 274;
constexpr int16_t kWhite = 261;
constexpr int16_t kBlue = 1;
constexpr int16_t kSurfaceFill = 260;
constexpr int16_t kOutlineColour = 8;
// In hundredths of a second; StepArrow puts its own interval in place with the first step.
constexpr int16_t kRepeatDelay = 5;
// Left and middle button held together.
constexpr uint8_t kLeftAndMiddle = 3;
// Pictures drawn by name are opaque.
constexpr int16_t kOpaque = -1;

int16_t I16(int32_t v) { return int16_t(v); }

void Outline(const TButtonRec& b) {
  SetColor(kOutlineColour);
  DrawRectOutline(b.X1, b.Y1, b.X2, b.Y2);
}

// One spinner of the panel: the arrows, the outlined value box with the
// value, and the caption above the minus button.
void DrawPanelSpinner(TSpinnerItemRec& item, const std::string& caption) {
  TSpinnerRec& s = item.Spinner;
  DrawIconButton(" ", "StepMinus", s.MinusButton, kSurfaceFill, kBlack, false);
  DrawIconButton(" ", "StepPlus", s.PlusButton, kSurfaceFill, kBlack, false);
  SetWriteMode(platform::kRop2CopyPen);
  Outline(s.MinusButton);
  Outline(s.PlusButton);
  Outline(s.ValueBox);
  SetFillStyle(1, kWhite);
  // Inset by one pixel, so the outline drawn before stays visible.
  DrawFilledRect(s.ValueBox.X1 + 1, s.ValueBox.Y1 + 1, s.ValueBox.X2 - 1, s.ValueBox.Y2 - 1);
  DrawSpinnerValue(s);
  SetColor(kBlack);
  // With TextRow 5 the buttons start at y 76 and the caption at y 66.
  OutTextArial(s.MinusButton.X1, 16 * s.TextRow - 14, caption.substr(0, kSpinnerCaptionLength));
}

// Copies the item's limits into its spinner and derives the boxes from the window and the row, so
// the window must already have its final corners.
void SetUpItem(TSpinnerItemRec& item, const TWindowRec& w, int16_t c2, int16_t row) {
  TSpinnerRec& s = item.Spinner;
  s.Text.clear();
  s.Decimals = uint8_t(std::clamp<int16_t>(item.Decimals, 0, 255));
  s.RepeatDir = 0;
  s.RepeatInterval = kRepeatDelay;
  s.RepeatStamp = CurrentHundredths();
  s.Value = item.Value;
  s.Min = item.Min;
  s.Max = item.Max;
  s.Step = item.Step;
  // SpinnerStep then goes straight to the buttons instead of opening the value field first.
  s.EditFirst = 0;
  s.Result = 0;

  // Held inside the window as well, so that the plus button (x0 + 172) never
  // sticks out of the saved band.
  const int32_t x0 = std::min<int32_t>(
      {ScreenLastColumn - 176, 8 * (int32_t(c2) + 1), int32_t(w.X2) - 176});
  const int32_t t = row;
  s.CancelButton = TButtonRec{1, I16(w.X2 - 26), I16(w.Y1 + 4), I16(w.X2 - 4), I16(w.Y1 + 26)};
  s.OkButton = TButtonRec{1, I16(w.X2 - 48), I16(w.Y1 + 4), I16(w.X2 - 26), I16(w.Y1 + 26)};
  const int16_t top = I16(16 * t - 4), bottom = I16(16 * t + 20);
  s.MinusButton = TButtonRec{1, I16(x0 + 4), top, I16(x0 + 32), bottom};
  // With c2 = 10 the window ends at 256, x0 is at most 80 and this button ends at 252.
  s.PlusButton = TButtonRec{1, I16(x0 + 144), top, I16(x0 + 172), bottom};
  s.ValueBox = TButtonRec{1, I16(s.MinusButton.X2 + 1), top, I16(s.PlusButton.X1 - 1), bottom};
  s.TextColumn = I16((x0 + 32) / 8 + 2);
  s.TextRow = I16(t);
  DrawPanelSpinner(item, "");
  item.Changed = 0;
}

}  // namespace

void SetUpSpinnerPanel(int16_t c1, int16_t c2, int16_t r, const std::string& caption,
                       TWindowRec& window, std::span<TSpinnerItemRec> items) {
  ShowArrowCursor();
  // Drops wheel movement from before the panel, which the first SpinnerStep would otherwise take
  // as a step.
  ClearSpinnerStep();
  const int32_t n = int32_t(items.size());
  window.X1 = I16(8 * int32_t(c1));
  window.X2 = I16(8 * int32_t(c2) + 176);
  window.Y1 = I16(16 * int32_t(r));
  // Three text rows for each spinner and two more: two spinners give 128 pixels and Rows 9.
  window.Y2 = I16(window.Y1 + 16 * (3 * n + 2));
  window.Rows = I16((window.Y2 - window.Y1) / 16 + 1);
  HideCursor();
  OpenWindow(window);
  DrawGradientPanel(window.X1, window.Y1, window.X2, window.Y2, caption);
  for (int32_t i = 0; i < n; ++i) SetUpItem(items[size_t(i)], window, c2, I16(r + 3 * i + 3));
  CloseWindow(window);
}

void DrawSpinnerPanelWindow(std::span<TSpinnerItemRec> items, TWindowRec& window,
                            const std::string& caption) {
  HideCursor();
  OpenWindow(window);
  DrawGradientPanel(window.X1, window.Y1, window.X2, window.Y2, caption);
  for (TSpinnerItemRec& item : items) DrawPanelSpinner(item, item.Caption);
  // The icons belong to the first item, so an empty panel has none to draw.
  if (items.empty()) return;
  TSpinnerRec& first = items[0].Spinner;
  DrawTitleIcon(first.CancelButton, I16(window.X2 - 26), I16(window.Y1 + 4), kCancelIconName);
  DrawTitleIcon(first.OkButton, I16(window.X2 - 48), I16(window.Y1 + 4), kOkIconName);
}

void RunSpinnerPanel(std::span<TSpinnerItemRec> items, uint8_t& result) {
  result = kPanelValueChanged;
  // A panel without spinners has nothing to serve; it can only be left.
  if (items.empty()) {
    result = kPanelCancelled;
    return;
  }
  const TButtonRec& cancel = items[0].Spinner.CancelButton;
  const TButtonRec& ok = items[0].Spinner.OkButton;
  for (size_t i = 0;; i = (i + 1) % items.size()) {
    TSpinnerItemRec& item = items[i];
    TSpinnerRec& s = item.Spinner;
    SpinnerStep(s, true);
    // A spinner's own accept (a click beside its buttons, F1) does not end the panel.
    if (s.Result == kPanelAccepted) s.Result = 0;
    // Tested before the buttons, so a change made in the same step reaches the caller first. Text
    // that is not empty holds the takeover back.
    if (s.Text.empty() && s.Value != item.Value) {
      item.Value = s.Value;
      item.Changed = 1;
      s.Result = 0;
      result = kPanelValueChanged;
      return;
    }
    if (MouseButtonState != kButtonNone) {
      // SpinnerStep turns a click on Cancel into the right button, so the place is tested without
      // asking which button is down.
      if (MouseButtonState == kLeftAndMiddle || MouseInButton(cancel)) {
        result = kPanelCancelled;
        return;
      }
      if (MouseButtonState == kButtonLeft && MouseInButton(ok)) {
        result = kPanelAccepted;
        return;
      }
    }
  }
}

void OpenPictureWindow(int16_t x, int16_t y, const std::string& picture, int16_t width,
                       int16_t height, const std::string& topText,
                       const std::string& bottomText, TWindowRec& window) {
  const int32_t tt = topText.empty() ? 0 : 16;
  const int32_t bt = bottomText.empty() ? 0 : 16;
  window.X1 = x;
  // 14 pixels on both sides: a picture 100 wide gives X2 = x + 128.
  window.X2 = I16(x + width + 28);
  window.Y1 = y;
  window.Y2 = I16(y + height + 28 + tt + bt);
  window.Rows = RowsForHeight(I16(window.Y2 - window.Y1 + 2));
  HideCursor();
  OpenWindow(window);
  const int16_t x1 = window.X1, y1 = window.Y1, x2 = window.X2, y2 = window.Y2;
  DrawWindowPanel(x1, y1, x2, y2, "", 6);
  // The panel colours of styles 5 and 6.
  FillBarRGB(x1 + 2, y1 + 2, x2 - 2, y2 - 2, UiColour[14]);
  FillBarRGB(x1 + 8, y1 + 8, x2 - 8, y2 - 8, UiColour[13]);
  DrawDialogPicture(picture, I16(x1 + 14), I16(y1 + 14 + tt), width, height, kOpaque);
  SetColor(kBlue);
  // Both lines are placed by their centre; the closing call sets the justification to 0, so later
  // text is not shifted.
  SetTextJustify(1, 2);
  const int32_t centre = (int32_t(x1) + x2) / 2;
  if (!topText.empty()) OutTextArialSized(centre, y1 + 14, topText, 7, 16);
  // For height 100 without a top line, Y2 is y + 144, the picture ends at y + 114 and this text
  // starts at y + 120.
  if (!bottomText.empty()) OutTextArialSized(centre, y2 - 24, bottomText, 7, 16);
  SetTextJustify(0, 2);
}

}  // namespace zarn
