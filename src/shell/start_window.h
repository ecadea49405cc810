// The start window: when the main loop starts and the user has not switched
// it off, a small modal form offers six choices: a new drawing, open a file,
// go on with the last drawing, sample data, the manual, or never show the
// window again.
#pragma once

#include <cstdint>

#include "ui/buttons.h"

namespace zarn {

inline constexpr int kStartChoices = 6;

// The form's layout for a client area: the form, its six pictures and the
// rows of their labels, and the close box.
struct TStartWindowLayout {
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  TButtonRec Images[kStartChoices];
  TButtonRec Labels[kStartChoices];
  TButtonRec Close;
};
TStartWindowLayout LayOutStartWindow(int32_t clientWidth, int32_t clientHeight);
// The choice under (x, y): 1 to 6 for a picture or its label, 0 otherwise.
int StartChoiceAt(const TStartWindowLayout& l, int32_t x, int32_t y);
// Carries out a choice (-1: closed without one).
void RunStartChoice(int choice);

void ShowStartWindow();

}  // namespace zarn
