// Two small companions of the dialogs.
//
// The spinner panel: a window with a stack of number spinners and one pair of
// OK and Cancel icons. It returns to its caller as soon as any value changes,
// so that the caller can show the effect at once (a palette or relief
// preview) and call it again:
//
//   SetUpSpinnerPanel(...);
//   do {
//     apply the values to the preview; ViewInterrupt = 0;
//     DrawSpinnerPanelWindow(...); draw any extra content into the window;
//     RunSpinnerPanel(...); CloseWindow(window);
//   } while (result == 0);
//   result 2: take the Value fields; result 3: discard them.
//
// The picture window: a framed window showing one picture by name with an
// optional centred line of text above and below it; the caller closes it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "ui/own_windows.h"
#include "ui/spinners.h"

namespace zarn {

// One spinner of a panel. The items live in the caller's memory for the
// whole dialog; the OK and Cancel icons of the first item's spinner serve
// for the whole panel.
struct TSpinnerItemRec {
  float Value = 0;  // the caller's value; follows the spinner
  float Min = 0;
  float Max = 0;
  float Step = 0;       // of the arrow buttons
  std::string Caption;  // above the spinner, at most 20 characters
  TSpinnerRec Spinner;  // state, buttons and boxes
  int16_t Decimals = 0;
  uint8_t Changed = 0;  // cleared by the set-up, set when the value was taken over
};

inline constexpr size_t kSpinnerCaptionLength = 20;

// Results of RunSpinnerPanel.
inline constexpr uint8_t kPanelValueChanged = 0;
inline constexpr uint8_t kPanelAccepted = 2;
inline constexpr uint8_t kPanelCancelled = 3;

// Computes the window (text columns c1 .. c2, text row r) and the spinners,
// draws them once and closes the window again.
void SetUpSpinnerPanel(int16_t c1, int16_t c2, int16_t r, const std::string& caption,
                       TWindowRec& window, std::span<TSpinnerItemRec> items);
// Opens the window (saving the screen under it) and draws the panel with the
// caption, every spinner with its caption and the panel's Cancel and OK icons.
void DrawSpinnerPanelWindow(std::span<TSpinnerItemRec> items, TWindowRec& window,
                            const std::string& caption);
// Serves the spinners round-robin, one input step each, until a value
// changes (result 0), OK (2) or Cancel (3; also the left and middle buttons
// together).
void RunSpinnerPanel(std::span<TSpinnerItemRec> items, uint8_t& result);

// Opens and draws the picture window: the picture of width x height framed
// by 14 pixels, a line of 16 pixels above it for a non-empty topText and
// below it for a non-empty bottomText.
void OpenPictureWindow(int16_t x, int16_t y, const std::string& picture, int16_t width,
                       int16_t height, const std::string& topText,
                       const std::string& bottomText, TWindowRec& window);

}  // namespace zarn
