// Fitting all text lines of the sign into the plate: the usable area is the
// work area less its margins; the lines are scaled in height, spread in
// line spacing or stretched in width to fill it, aligned at the margins and
// centred vertically. The modes live in the first nine bytes of settings
// section 4 and are chosen in a small dialog over the side panel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/buttons.h"

namespace zarn {

#pragma pack(push, 1)
struct TFitSettingsRec {
  float SpacingPreset;  // replaces every line's spacing when not 0
  char HeightMode;      // 'E' fit the height, 'V' scale the whole block, 'A' off
  char SpacingMode;     // 'E' spread the lines over the height, 'A' off
  char WidthMode;       // 'E' stretch the width factor to the width, 'A' off
  char Vertical;        // 'M' middle
  char Horizontal;      // 'l', 'z' or 'r'
};
#pragma pack(pop)
static_assert(sizeof(TFitSettingsRec) == 9);
static_assert(offsetof(TFitSettingsRec, HeightMode) == 4);
static_assert(offsetof(TFitSettingsRec, Horizontal) == 8);

inline constexpr int16_t kFitSettingsSection = 4;

// The three toggles of the dialog: 0 height, 1 spacing, 2 width. Height
// cycles A, V, E; choosing V or E turns the others off, and either of the
// others turns the height off.
void ToggleFitMode(TFitSettingsRec& fit, int button);
// The two explanation texts of the modes.
void FitExplanationTexts(const TFitSettingsRec& fit, int16_t& first, int16_t& second);

// Lays the lines of the text-line file out by the modes. Checks come first:
// a line on an arc or a rotated line with text (text 333), no line with
// text (42) or too little height (334) fail and leave the file as it was.
bool FitTextsToPlate(const TFitSettingsRec& fit);

// The buttons of the dialog whose window starts at screen row `top`.
struct TFitDialogLayout {
  TButtonRec Ok, Cancel, Toggles[3];
};
TFitDialogLayout FitDialogLayout(int16_t top);
// The dialog; on OK the modes are stored and the texts fitted. True when
// the texts were changed.
bool FitTextsDialog(int16_t top, uint8_t alignment);

// The editor's command: the current line written, empty lines dropped, the
// dialog below the side menu; the drawing and the current line follow.
void FitTextsCommand();

}  // namespace zarn
