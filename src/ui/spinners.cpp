/*
 * Lets the user change a number by arrows, wheel or typing, in a window of its own, in the side
 * panel or on the status line. The layout routines fill the button rectangles and draw them; after
 * that SpinnerStep, or RunStatusSpinner for the status line, is called again and again, each call
 * handling one piece of input. The spinner record carries the value, the limits and the arrow
 * repeat from step to step, so it must be laid out before the first step. Input arrives through
 * the shared globals WheelDelta, MouseButtonState, InputKey and ViewInterrupt, and some steps
 * write MouseButtonState to tell the caller how the input ended.
 */
#include "ui/spinners.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "ui/calculator.h"
#include "ui/dialog_frames.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr int16_t kBlack = 274;
constexpr int16_t kWhite = 261;
constexpr int16_t kSurfaceFill = 260;
constexpr int16_t kOutlineColour = 8;
constexpr int16_t kStatusBoxColour = 7;

constexpr const char* kMinusIcon = "StepMinus";
constexpr const char* kPlusIcon = "StepPlus";

// One wheel notch.
constexpr int32_t kWheelNotch = 120;
// Repeat of a held arrow, in hundredths of a second.
constexpr int16_t kFirstRepeat = 40;
// Also put in place whenever no arrow is held.
constexpr int16_t kNextRepeat = 5;

// The window form is 173 pixels wide.
constexpr int16_t kSpinnerWidth = 172;

// The side-panel spinner's window, from the panel's top.
constexpr int16_t kSidePanelTopDy = 86;
constexpr int16_t kSidePanelBottomDy = 204;

// Not 0, because RepeatDir 0 means that no arrow is held.
constexpr uint8_t kDirMinus = 1;
constexpr uint8_t kDirPlus = 2;

int16_t I16(int32_t v) { return int16_t(v); }

// The negated comparison also catches NaN, which gives min.
float Clamped(float v, float min, float max) {
  if (v > max) return max;
  if (!(v >= min)) return min;
  return v;
}

// Cut to 10 characters: a 12-character text loses its last two.
std::string ValueText(const TSpinnerRec& s) {
  std::string text;
  RealToText(8, s.Decimals, text, s.Value);
  if (text.size() > 10) text.resize(10);
  return text;
}

// State 0 switches a button off, so a spinner laid out without icons does not react to clicks at
// their places.
bool Active(const TButtonRec& b) { return b.State != 0 && ButtonContains(b, MouseX, MouseY); }

void Outline(const TButtonRec& b) {
  SetLineStyle(0, 0xFFFF, 1);
  SetColor(kOutlineColour);
  DrawRectOutline(b.X1, b.Y1, b.X2, b.Y2);
}

// Steps 6 and 7 of the layout: the title icons, the arrows, the value box.
void LayOutButtons(TSpinnerRec& s, int16_t x1, int16_t y1, int16_t x2, bool withButtons) {
  s.CancelButton.State = withButtons ? 1 : 0;
  s.OkButton.State = withButtons ? 1 : 0;
  DrawTitleIcon(s.CancelButton, I16(x2 - 26), I16(y1 + 4), kCancelIconName);
  DrawTitleIcon(s.OkButton, I16(x2 - 48), I16(y1 + 4), kOkIconName);

  // Needs TextRow, which the callers set beforehand. TextRow 5 gives 76 to 100.
  const int16_t top = I16(16 * s.TextRow - 4);
  const int16_t bottom = I16(16 * (s.TextRow + 1) + 4);
  // With x1 = 100 and x2 = 272 minus covers 104 to 132, plus 240 to 268, the value box 133 to 239,
  // and the text column is 18.
  s.MinusButton = TButtonRec{1, I16(x1 + 4), top, I16(x1 + 32), bottom};
  s.PlusButton = TButtonRec{1, I16(x2 - 32), top, I16(x2 - 4), bottom};
  s.ValueBox = TButtonRec{1, I16(s.MinusButton.X2 + 1), top, I16(s.PlusButton.X1 - 1), bottom};
  s.TextColumn = I16((x1 + 32) / 8 + 2);

  DrawIconButton(" ", kMinusIcon, s.MinusButton, kSurfaceFill, kBlack, false);
  DrawIconButton(" ", kPlusIcon, s.PlusButton, kSurfaceFill, kBlack, false);
  SetFillStyle(1, kWhite);
  DrawFilledRect(s.ValueBox.X1, s.ValueBox.Y1, s.ValueBox.X2, s.ValueBox.Y2);
  Outline(s.MinusButton);
  Outline(s.PlusButton);
  Outline(s.ValueBox);
  DrawSpinnerValue(s);
  // The first SpinnerStep then starts in the value field. A caller that wants the arrows served at
  // once clears this after the layout.
  s.EditFirst = 1;
}

// Steps 1 and 2 of the layout; the row is kept inside the drawing area.
void LayOutStart(TSpinnerRec& s, int16_t column, int16_t& row, int16_t& x1, int16_t& x2) {
  s.Result = 0;
  const int32_t h = int32_t(ScreenBottom) - ScreenTop;
  // With a drawing area 600 high, row 33 would need 608 pixels where 596 are left, so it becomes
  // 596 / 16 - 5 = 32.
  if (h - 4 < 16 * (int32_t(row) + 5)) row = I16((h - 4) / 16 - 5);
  ClearSpinnerStep();
  // A column too far right is pulled back until the spinner ends 2 pixels before the last column.
  // Callers use this by passing ScreenLastColumn / 8 to get the right edge.
  x1 = I16(std::min<int32_t>(ScreenLastColumn - 174, 8 * int32_t(column)));
  x2 = I16(x1 + kSpinnerWidth);
}

// Step 4: the value's text row lies 30 pixels below the top, on a cell row.
int16_t TextRowBelow(int32_t y) { return I16(y / 16 + (y % 16 != 0 ? 1 : 0)); }

// An arrow held: the first step comes at once, the next after 0.4 s, then
// one every 0.05 s. `signal` beeps when the value runs into a limit. True
// when a step was made.
bool StepArrow(TSpinnerRec& s, uint8_t dir, bool signal) {
  // A fresh press steps at once; only a held arrow waits for its interval.
  const bool fresh = s.RepeatDir != dir;
  // Changing from one arrow straight to the other counts as a fresh press too, since the direction
  // differs.
  if (fresh) {
    s.RepeatStamp = CurrentHundredths();
  } else if (!TimeElapsed(s.RepeatStamp, s.RepeatInterval)) {
    return false;
  }
  // A step past a limit lands on the limit: 9.8 with step 0.5 and Max 10 gives 10. It still counts
  // as a step made, so the caller redraws.
  float v = dir == kDirMinus ? s.Value - s.Step : s.Value + s.Step;
  if (dir == kDirMinus && v < s.Min) {
    v = s.Min;
    if (signal) Beep();
  } else if (dir == kDirPlus && v > s.Max) {
    v = s.Max;
    if (signal) Beep();
  }
  s.Value = v;
  s.RepeatInterval = fresh ? kFirstRepeat : kNextRepeat;
  s.RepeatDir = dir;
  return true;
}

// --- The status-line spinner's helpers ------------------------------------------

int16_t StatusSpinnerLeft(const TSpinnerRec& s) { return I16(s.StatusMinus.X1 - 4); }

// Draws the value between the status-line arrows. Later calls fill one pixel less on each side
// than the first, so the edge of the first fill stays.
void DrawStatusSpinnerValue(const TSpinnerRec& s, bool first) {
  const int16_t left = StatusSpinnerLeft(s);
  const int16_t top = s.StatusMinus.Y1, bottom = s.StatusMinus.Y2;
  SetFillStyle(1, kStatusBoxColour);
  if (first) {
    DrawFilledRect(left + 32, top, left + 96, bottom);
  } else {
    DrawFilledRect(left + 33, top + 1, left + 95, bottom - 1);
  }
  SetColor(kBlack);
  OutTextArial(first ? left + 35 : left + 32, top + 7, ValueText(s));
  ResetWriteMode();
}

// Clears the whole input first, so a text that became shorter leaves no old characters behind.
void DrawStatusSpinnerText(const TSpinnerRec& s) {
  ClearStatusEdit();
  WriteTextCell(EditColumn, kStatusEditRow, s.Text, false, kStatusBlack, kStatusWhite);
  ResetWriteMode();
  ShowStatusCursor(I16(EditColumn + EditCursor));
}

void InsertStatusChar(TSpinnerRec& s, uint8_t c) {
  // A full input ignores the key. EditWidth is compared as a signed number, so a width of 0 or
  // less refuses every character.
  if (int32_t(s.Text.size()) >= EditWidth || s.Text.size() >= kSpinnerTextLength) return;
  // EditCursor counts from 1, the string from 0. With "12" and cursor 2, typing 5 inserts at index
  // 1, giving "152" and cursor 3.
  const size_t at = std::min(s.Text.size(), size_t(std::max<int16_t>(1, EditCursor) - 1));
  s.Text.insert(s.Text.begin() + std::ptrdiff_t(at), char(c));
  EditCursor = I16(at + 2);
}

// The keys of an extended key, by scan code (Alt+R as its scan code 19).
void StatusExtendedKey(TSpinnerRec& s, uint8_t scan) {
  const int16_t length = I16(s.Text.size());
  switch (scan) {
    case 19: {  // Alt+R
      std::string result;
      RunCalculator(result);
      // An empty result leaves the text as it was, and one that cannot be fitted only beeps.
      if (!result.empty() && !FitCalculatorResult(result, kSpinnerTextLength)) {
        Beep();
      } else if (!result.empty()) {
        s.Text = result;
        EditCursor = I16(s.Text.size() + 1);
      }
      break;
    }
    case 71: EditCursor = 1; break;  // Home
    case 75: EditCursor = std::max<int16_t>(1, I16(EditCursor - 1)); break;  // Left
    case 77:                                                                    // Right
      // The cursor may stand one place behind the last character, so three characters allow
      // position 4.
      if (EditCursor - 1 < length) ++EditCursor;
      break;
    case 79: EditCursor = I16(length + 1); break;  // End
    case 83:                                       // Del
      // Behind the last character there is nothing to delete.
      if (EditCursor >= 1 && EditCursor <= length) s.Text.erase(size_t(EditCursor - 1), 1);
      break;
    default: break;
  }
}

// The key edits Text as the status-line input does. extended: the key came
// as an extended key; then `key` is its scan code, or 210 for Alt+R as the
// poll translates it.
void EditStatusText(TSpinnerRec& s, uint8_t key, bool extended) {
  // The old cursor is erased before the key moves it, while its position is still known.
  EraseEditCursor(I16(EditColumn + EditCursor), kStatusEditRow, EditCursor, EditWidth);
  CursorShown = 0;
  if (extended) {
    StatusExtendedKey(s, key == 210 ? 19 : key);
  } else if (key >= 32) {
    InsertStatusChar(s, key);
  } else {
    switch (key) {
      // Enter and Esc are passed on as mouse buttons, so the caller ends the input in the same way
      // for keys and clicks.
      case 13: MouseButtonState = kButtonLeft; break;
      case 27: MouseButtonState = kButtonRight; break;
      case 25:  // Ctrl+Y
        s.Text.clear();
        EditCursor = 1;
        break;
      case 8:  // Backspace
        if (EditCursor > 1) {
          --EditCursor;
          // With "123" and cursor 3 the cursor goes to 2 and the 2 is removed, leaving "13".
          if (size_t(EditCursor) <= s.Text.size()) s.Text.erase(size_t(EditCursor - 1), 1);
        }
        break;
      default: break;
    }
  }
  DrawStatusSpinnerText(s);
}

}  // namespace

void ClearSpinnerStep() { WheelDelta = 0; }

// Takes the waiting wheel movement as a single step up or down, however far the wheel was turned.
// True means that movement was taken, even if the value stays. Limits are not known here, so the
// caller must clamp.
bool ApplySpinnerStep(float& value, float step) {
  if (WheelDelta == 0) return false;
  const double s = WheelDelta > 0 ? 1.0 : -1.0;
  WheelDelta = 0;
  // A step of 0 has no grid; the value stays.
  if (step == 0.0f || !std::isfinite(step)) return true;
  const double st = step;
  // The value is first rounded to the step grid, then moved: 1.03 with step 0.1 becomes 1.0 and
  // then 1.1.
  value = float(std::nearbyint(double(value) / st) * st + s * st);
  return true;
}

// The sign does not matter and each bound belongs to the smaller step: -15 gives 0.2, and 10 gives
// 0.1.
float StepForMagnitude(float x) {
  const float a = std::fabs(x);
  if (a <= 1.0f) return 0.05f;
  if (a <= 10.0f) return 0.1f;
  if (a <= 20.0f) return 0.2f;
  if (a <= 50.0f) return 0.5f;
  if (a <= 100.0f) return 1.0f;
  if (a <= 200.0f) return 2.0f;
  if (a <= 500.0f) return 5.0f;
  return 10.0f;
}

// Presents the frame itself, so a changed value shows while the caller is still in its input loop.
void DrawSpinnerValue(TSpinnerRec& spinner) {
  HideCursor();
  WriteTextCell(spinner.TextColumn, spinner.TextRow, ValueText(spinner), false, kBlack, kWhite);
  ResetWriteMode();
  platform::PresentFrame(true);
}

void OpenSpinnerWindow(int16_t column, int16_t row, int16_t mode, TSpinnerRec& spinner,
                       bool withButtons, const std::string& caption) {
  int16_t x1 = 0, x2 = 0;
  LayOutStart(spinner, column, row, x1, x2);
  const int32_t panelTop = SidePanelUpperArea.Top;
  // Outside mode 1 the row counts from the top of the screen. Row 5 gives y1 = 81, text row 7, y2
  // = 140 and Rows 4.
  int32_t y1 = 16 * int32_t(row) + 1;
  if (mode == 1) {
    // Mode 1 counts from the side panel's top, with 16 pixels a row with icons and 17 without.
    y1 = withButtons ? panelTop + 16 * (int32_t(row) + 2) + 4
                     : panelTop + 17 * (int32_t(row) + 2) + 1;
  }
  spinner.TextRow = TextRowBelow(y1 + 30);
  const int16_t y2 = I16(16 * (spinner.TextRow + 1) + 12);

  TWindowRec& w = spinner.Window;
  w.X1 = x1;
  w.X2 = x2;
  w.Y1 = I16(y1);
  w.Y2 = y2;
  w.Rows = I16((int32_t(y2) - y1) / 16 + 1);
  HideCursor();
  OpenWindow(w);
  DrawCaptionPanel(x1, I16(y1), x2, y2, caption.empty() ? " " : caption);
  LayOutButtons(spinner, x1, I16(y1), x2, withButtons);
}

void OpenSpinnerCaptioned(int16_t column, int16_t row, const std::string& caption,
                          TSpinnerRec& spinner) {
  // A leading '|' asks for a spinner without OK and Cancel. The test for an empty caption comes
  // first, because caption[0] is read after it.
  const bool withButtons = caption.empty() || caption[0] != '|';
  OpenSpinnerWindow(column, row, 1, spinner, withButtons, caption);
}

// Draws into a window that the caller has already opened; the spinner's Window is not set here. OK
// and Cancel are switched off, so a caller with icons of its own must store them afterwards.
void DrawSpinnerPanel(int16_t column, int16_t row, const std::string& caption,
                      TSpinnerRec& spinner) {
  int16_t x1 = 0, x2 = 0;
  LayOutStart(spinner, column, row, x1, x2);
  const int16_t y1 = I16(16 * row + 1);
  // Row 5 gives 111, which is rounded up to text row 7.
  spinner.TextRow = TextRowBelow(16 * int32_t(row) + 31);
  HideCursor();
  SetColor(kBlack);
  OutTextTahomaBold(x1 + 6, y1 + 8, caption);
  LayOutButtons(spinner, x1, y1, x2, false);
}

// One step in fixed order: the wheel, then the value field if EditFirst is set, then mouse and
// keys. Result 0 means go on; any other value is the exit code. The caller repeats the step and
// takes over Value itself.
void SpinnerStep(TSpinnerRec& s, bool wheelAllowed) {
  s.Result = 0;
  if (wheelAllowed && ApplySpinnerStep(s.Value, s.Step)) {
    // ApplySpinnerStep can move the value past a limit by a whole step.
    s.Value = Clamped(s.Value, s.Min, s.Max);
    DrawSpinnerValue(s);
  }
  if (s.EditFirst != 0) {
    uint8_t exit = 0;
    EditRealField(s.Value, s.TextColumn, s.TextRow, s.Max, s.Min, s.Decimals, exit);
    s.Result = exit;
    // Enter, Esc and the function keys end the spinner with their codes;
    // only a click outside the value goes on to the buttons.
    if (MouseButtonState != kButtonLeft || ButtonContains(s.ValueBox, MouseX, MouseY)) return;
  }
  // The field's exit code is dropped here, because the click that left it is now judged by the
  // button it hit.
  s.Result = 0;
  s.EditFirst = 0;
  TrackMouse();
  if (MouseButtonState == kButtonLeft) {
    if (Active(s.CancelButton)) {
      // Callers that look only at MouseButtonState see the click on Cancel as a cancel too.
      MouseButtonState = kButtonRight;
      s.Result = kExitCancel;
    } else if (Active(s.OkButton)) {
      MouseButtonState = kButtonLeft;
      s.Result = kExitAccept;
    } else if (Active(s.MinusButton) || Active(s.PlusButton)) {
      if (StepArrow(s, Active(s.MinusButton) ? kDirMinus : kDirPlus, true)) DrawSpinnerValue(s);
    } else if (Active(s.ValueBox)) {
      uint8_t exit = 0;
      EditRealFieldClamped(s.Value, s.TextColumn, s.TextRow, s.Max, s.Min, s.Decimals, exit);
      // Only F1 in the field ends the spinner; after any other exit it stays open with Result 0.
      if (exit == kExitF1) {
        MouseButtonState = kButtonLeft;
        s.Result = kExitAccept;
      }
    } else {
      // A click beside all buttons accepts the value.
      s.Result = kExitAccept;
    }
    // Leaves before the repeat state is reset below, otherwise a held arrow would count as a fresh
    // press in every step.
    return;
  }
  if (InputKey == 59) {
    s.Result = kExitAccept;
  } else if (ViewInterrupt == 1 || (MouseButtonState & kButtonRight) != 0) {
    s.Result = kExitCancel;
  }
  // No left button is down, so the next press of an arrow steps at once.
  s.RepeatDir = 0;
  s.RepeatInterval = kNextRepeat;
}

// Runs the spinner in its own window until it is accepted or cancelled. The caller's value follows
// each change while the dialog is open, and Cancel puts the old one back.
void RunSpinnerDialog(const std::string& caption, int16_t column, int16_t row, int16_t mode,
                      float& value, float min, float max, float step, uint8_t decimals,
                      uint8_t& exit) {
  column = std::max<int16_t>(1, column);
  row = std::max<int16_t>(1, row);
  ShowArrowCursor();
  TSpinnerRec s;
  s.Text.clear();
  s.Decimals = decimals;
  s.RepeatDir = 0;
  s.RepeatInterval = kNextRepeat;
  s.RepeatStamp = CurrentHundredths();
  s.Value = value;
  s.Min = min;
  s.Max = max;
  const bool withButtons = caption.empty() || caption[0] != '|';
  OpenSpinnerWindow(column, row, mode, s, withButtons, caption);
  s.Step = step;
  const float old = value;
  // The click that opened the dialog must not reach the first step, where it could count as a
  // click beside the buttons and accept. Waiting keys are dropped for the same reason.
  WaitMouseRelease();
  ClearKeyQueue();
  do {
    SpinnerStep(s, true);
    if (s.Text.empty() && value != s.Value) value = s.Value;
  } while (s.Result == 0);
  CloseWindow(s.Window);
  if (s.Result == kExitCancel) {
    value = old;
  } else if (!s.Text.empty()) {
    // Text still held at the end is evaluated and clamped. If it is not a valid number, the value
    // reached so far stays.
    int16_t error = 0;
    const float typed = EvalNumberInput(s.Text, error);
    if (error == 0) value = Clamped(typed, min, max);
  }
  exit = s.Result;
}

void AskRealSpinner(const std::string& caption, int16_t row, float& value, float min, float max,
                    float step, uint8_t& exit) {
  RunSpinnerDialog(caption, I16(ScreenLastColumn / 8), row, 1, value, min, max, step, 3, exit);
}

void AskIntSpinner(const std::string& caption, int16_t row, int32_t& value, int32_t min,
                   int32_t max, int32_t step, uint8_t& exit) {
  float v = float(value);
  RunSpinnerDialog(caption, I16(ScreenLastColumn / 8), row, 1, v, float(min), float(max),
                   float(step), 0, exit);
  const double r = std::nearbyint(double(v));
  // The limits are tested before the cast, since converting a double outside the int32_t range is
  // undefined. A max of 2147483647 becomes 2147483648 as a float and does reach this test.
  value = r >= 2147483647.0 ? 2147483647 : (r <= -2147483648.0 ? INT32_MIN : int32_t(r));
}

// Runs a spinner in a window over the side panel, with OK and Cancel icons belonging to that
// window. Unlike RunSpinnerDialog it does not put the old value back on Cancel; the caller learns
// of it from exit.
void RunSidePanelSpinner(const std::string& caption, const std::string& label,
                         const std::string& panelCaption, uint8_t& exit, float min, float max,
                         float step, float& value, int16_t row) {
  const int16_t panelTop = SidePanelUpperArea.Top;
  TWindowRec w;
  w.X1 = SidePanelX;
  w.X2 = ScreenLastColumn;
  w.Y1 = I16(panelTop + kSidePanelTopDy);
  w.Y2 = I16(panelTop + kSidePanelBottomDy);
  w.Rows = I16((int32_t(w.Y2) - w.Y1) / 16 + 1);
  HideCursor();
  OpenWindow(w);
  TButtonRec cancel, ok;
  TSpinnerRec s;
  // Used for the first drawing and for each redraw, so it also rebuilds the spinner from the
  // caller's value. The limits and the value must be set before DrawSpinnerPanel, which draws the
  // number.
  auto drawAll = [&] {
    HideCursor();
    DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, panelCaption);
    SetColor(kBlack);
    OutTextTahomaBold(w.X1 + 8, w.Y1 + 32, label);
    DrawCancelButton(I16(w.X2 - 26), I16(w.Y1 + 4), cancel);
    cancel.X2 = I16(w.X2 - 3);
    DrawOkButton(I16(w.X2 - 48), I16(w.Y1 + 4), ok);
    s.Decimals = 3;
    s.Value = value;
    s.Min = min;
    s.Max = max;
    s.Step = step;
    DrawSpinnerPanel(I16(ScreenLastColumn / 8), I16(row + 6), caption, s);
    // The layout has just set this to 1; the arrows are to be served without passing through the
    // field first.
    s.EditFirst = 0;
    // The step tests the window's own icons too: a click on Cancel that
    // comes in during the step's poll must not count as a click elsewhere,
    // which would accept.
    s.CancelButton = cancel;
    s.OkButton = ok;
    ResetWriteMode();
  };
  drawAll();
  do {
    // A WheelDelta of 240 is two notches and moves the value by two steps, 0.2 with step 0.1.
    if (WheelDelta != 0) {
      // Every notch of a fast wheel counts; no snapping to the step grid.
      s.Value = Clamped(float(double(s.Value) + double(WheelDelta) / kWheelNotch * double(step)),
                        min, max);
      DrawSpinnerValue(s);
      WheelDelta = 0;
    }
    PollMouseButtons();
    if (MouseButtonState == kButtonLeft && ButtonContains(cancel, MouseX, MouseY)) {
      s.Result = kExitCancel;
    } else if (MouseButtonState == kButtonLeft && ButtonContains(ok, MouseX, MouseY)) {
      s.Result = kExitAccept;
    } else {
      // The wheel was taken above, notch by notch; the step must not snap a
      // turn that came in between to the step grid instead.
      SpinnerStep(s, false);
      if (s.Text.empty() && value != s.Value) {
        value = s.Value;
        // A step that changed the value keeps the spinner open, whatever code it returned.
        s.Result = 0;
      }
    }
    if (ViewInterrupt != 0) {
      // drawAll clears Result through the layout, so a Cancel or OK from this pass would be lost
      // and the loop would go on.
      const uint8_t result = s.Result;
      drawAll();
      s.Result = result;
      ViewInterrupt = 0;
    }
  } while (s.Result == 0);
  CloseWindow(s.Window);
  CloseWindow(w);
  exit = s.Result;
}

// Shows the prompt and places the arrows and the value box behind the input. This must run before
// RunStatusSpinner, which uses the rectangles and the cursor position set here.
void ShowStatusSpinner(const std::string& prompt, TSpinnerRec& spinner) {
  ShowInputPrompt(prompt);
  int32_t c = StatusLineWidth / 8 - 16;
  if (EditColumn + 9 > c) {
    const int32_t wide = ScreenLastColumn / 8 - 16;
    c = wide < 8 * (int32_t(EditColumn) + 25) ? wide : EditColumn + 9;
    FillBarRGB(0, 25, 8 * c, TopBandHeight - 1, 0x00FFFFFF);
  }
  const int16_t left = I16(8 * c);
  const int16_t top = I16(TopBandHeight - 25), bottom = I16(TopBandHeight - 1);
  spinner.StatusMinus = TButtonRec{1, I16(left + 4), top, I16(left + 32), bottom};
  spinner.StatusPlus = TButtonRec{1, I16(left + 96), top, I16(left + 124), bottom};
  HideCursor();
  DrawIconButton(" ", kMinusIcon, spinner.StatusMinus, kSurfaceFill, kBlack, false);
  DrawIconButton(" ", kPlusIcon, spinner.StatusPlus, kSurfaceFill, kBlack, false);
  Outline(spinner.StatusMinus);
  Outline(spinner.StatusPlus);
  DrawLine(left + 32, top, left + 96, top);
  DrawLine(left + 32, bottom, left + 96, bottom);
  DrawStatusSpinnerValue(spinner, true);
  // The typed text may fill the columns up to the arrows: EditColumn 20 and c = 34 leave 14.
  EditWidth = I16(c - EditColumn);
  EditCursor = 1;
  CursorShown = 0;
}

// One step of the status-line spinner. While Text holds typed characters it waits for a key or a
// button and does not serve the arrows; with an empty Text it polls once and returns. The caller
// reads the end of the input from MouseButtonState.
void RunStatusSpinner(TSpinnerRec& s) {
  bool extended = false;
  if (!s.Text.empty()) {
    HideCursor();
    for (;;) {
      PollMouseButtons();
      // An interrupt ends the waiting as if the right button had been pressed.
      if (ViewInterrupt == 1) MouseButtonState = kButtonRight;
      BlinkEditCursor(I16(EditColumn + EditCursor), kStatusEditRow, EditCursor, EditWidth);
      if (MouseButtonState != kButtonNone || KeyPressed()) break;
      platform::SleepMs(1);
    }
    if (MouseButtonState == kButtonNone) {
      InputKey = ReadKey();
      if (InputKey == 0) {
        // The scan code of an extended key follows in the queue.
        extended = true;
        // Asking first avoids waiting for a scan code that is not in the queue.
        InputKey = KeyPressed() ? ReadKey() : kNoKey;
      }
    } else {
      // A click is also reported as the matching key: 13 for the left button, 27 for any other.
      InputKey = MouseButtonState == kButtonLeft ? 13 : 27;
    }
  } else {
    PollInput();
    extended = ExtendedKey != 0;
    if (MouseButtonState == kButtonLeft) {
      const bool minus = ButtonContains(s.StatusMinus, MouseX, MouseY);
      if (minus || ButtonContains(s.StatusPlus, MouseX, MouseY)) {
        if (StepArrow(s, minus ? kDirMinus : kDirPlus, false)) DrawStatusSpinnerValue(s, false);
      }
    } else {
      if (ViewInterrupt == 1) MouseButtonState = kButtonRight;
      // Released arrows start afresh, as in SpinnerStep.
      s.RepeatDir = 0;
      s.RepeatInterval = kNextRepeat;
    }
  }
  // With a button down the key is not edited into the text, so the 13 or 27 set above for a click
  // has no effect on it.
  if (MouseButtonState == kButtonNone && InputKey != kNoKey) {
    EditStatusText(s, InputKey, extended);
  } else {
    BlinkEditCursor(I16(EditColumn + EditCursor), kStatusEditRow, EditCursor, EditWidth);
  }
}

}  // namespace zarn
