// Spinners: one number edited with two arrow buttons ("StepMinus" and
// "StepPlus"), the mouse wheel and the keyboard, for values the user adjusts
// while watching the effect. The caller's variable follows every step at
// once; Cancel puts back the value the spinner started with.
//
// Three forms: a small window (with or without OK and Cancel icons) at a
// text row or in the side panel, a panel drawn into an area already on the
// screen, and a spinner at the right end of the status line. Held arrows
// repeat: one step at once, the next after 0.4 s, then one every 0.05 s
// (timed by the program's clock).
#pragma once

#include <cstdint>
#include <string>

#include "ui/buttons.h"
#include "ui/own_windows.h"

namespace zarn {

struct TSpinnerRec {
  std::string Text;  // typed into the status-line spinner (at most 39); empty in the window forms
  float Value = 0.0f;
  float Min = 0.0f;
  float Max = 0.0f;
  float Step = 0.0f;  // of the arrows and the wheel
  uint8_t Decimals = 0;
  uint8_t RepeatDir = 0;  // arrow held in the last step: 0 none, 1 minus, 2 plus
  TButtonRec StatusMinus, StatusPlus;  // the arrows of the status-line spinner
  // The window forms' buttons, tested in this order; ValueBox is the shown value.
  TButtonRec CancelButton, OkButton, MinusButton, PlusButton, ValueBox;
  int16_t RepeatStamp = 0;     // hundredths stamp of the last arrow step
  int16_t RepeatInterval = 5;  // hundredths until the next arrow step: 5 or 40
  int16_t TextColumn = 0, TextRow = 0;  // text cell of the shown value
  TWindowRec Window;
  uint8_t EditFirst = 0;  // 1: the next step opens the value for typing first
  uint8_t Result = 0;     // 0 running, 2 accepted, 3 cancelled (the line editor's exit codes)
};

// Most characters typed into the status-line spinner.
inline constexpr size_t kSpinnerTextLength = 39;

// Forgets a pending wheel turn.
void ClearSpinnerStep();
// One wheel message, when one came: the value snapped to the step grid and
// moved one step in the wheel's direction (1.3 with step 0.5 and a notch
// away from the user gives 2.0). The turn is used up. False without one.
bool ApplySpinnerStep(float& value, float step);
// A step size that suits the value's magnitude: 0.05 up to 1, 0.1 up to 10,
// 0.2 up to 20, 0.5 up to 50, 1 up to 100, 2 up to 200, 5 up to 500, else 10.
float StepForMagnitude(float x);
// The value with Decimals decimals, 8 wide, black on white at the value's cell.
void DrawSpinnerValue(TSpinnerRec& spinner);

// The window form at a text column and row. Mode 0 counts the row from the
// top of the screen; mode 1 from the top of the side panel.
void OpenSpinnerWindow(int16_t column, int16_t row, int16_t mode, TSpinnerRec& spinner,
                       bool withButtons, const std::string& caption);
// Mode 1; a caption beginning with "|" gives a window without OK and Cancel.
void OpenSpinnerCaptioned(int16_t column, int16_t row, const std::string& caption,
                          TSpinnerRec& spinner);
// The same layout drawn into an area already on the screen, without OK and
// Cancel and without saving what lies under it.
void DrawSpinnerPanel(int16_t column, int16_t row, const std::string& caption,
                      TSpinnerRec& spinner);
// One input step of a window or panel spinner; loop until Result is not 0.
void SpinnerStep(TSpinnerRec& spinner, bool wheelAllowed);

// The whole window spinner for a float variable; exit is 2 accepted or 3
// cancelled (the variable then has its old value back).
void RunSpinnerDialog(const std::string& caption, int16_t column, int16_t row, int16_t mode,
                      float& value, float min, float max, float step, uint8_t decimals,
                      uint8_t& exit);
// At the right edge of the screen in the side panel, with 3 decimals.
void AskRealSpinner(const std::string& caption, int16_t row, float& value, float min, float max,
                    float step, uint8_t& exit);
// The same for an integer, with no decimals; the result is rounded.
void AskIntSpinner(const std::string& caption, int16_t row, int32_t& value, int32_t min,
                   int32_t max, int32_t step, uint8_t& exit);
// A spinner panel in a window over the side panel with OK and Cancel icons of
// its own; the wheel moves the value by whole notches without snapping. The
// variable follows every step and keeps its last value also on Cancel (exit
// 3): callers that want it back keep the old value themselves.
void RunSidePanelSpinner(const std::string& caption, const std::string& label,
                         const std::string& panelCaption, uint8_t& exit, float min, float max,
                         float step, float& value, int16_t row);

// The status-line spinner: the prompt, then the arrows and the value at the
// right end of the status line.
void ShowStatusSpinner(const std::string& prompt, TSpinnerRec& spinner);
// One step: the arrows step the value while Text is empty; typed keys edit
// Text. Enter gives the left and Esc the right button state; a caller loops
// until a button state above 0 comes with the pointer below the spinner or
// with Text not empty.
void RunStatusSpinner(TSpinnerRec& spinner);

}  // namespace zarn
