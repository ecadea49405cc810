// The small panels at the right screen edge that ask for a height level
// (and sometimes a width) while the view shows live what the level does to
// the current relief, the spinner they are built from, and the level-cut
// view of the current relief.
#pragma once

#include <cstdint>
#include <string>

#include "relief/model/files/relief_header.h"

namespace zarn {

// A row of three click areas: the minus button, the value box, the plus
// button, with the caption above.
struct TValueSpinner {
  std::string Caption;
  int32_t Left = 0, Top = 0, Width = 168;
  float Min = 0, Max = 0, Step = 0, Value = 0;
};

inline constexpr int32_t kSpinnerHeight = 25;
inline constexpr int32_t kSpinnerButtonWidth = 28;

void CreateValueSpinner(TValueSpinner& s, const std::string& caption, int32_t left, int32_t top,
                        float min, float max, float step, float value);
void DrawValueSpinner(const TValueSpinner& s);
bool ValueSpinnerHit(const TValueSpinner& s, int32_t x, int32_t y);
// A click at (x, y): the minus button steps down, the plus button up (held
// to min..max), the value box edits the value in place; true when the
// value changed.
bool ClickValueSpinner(TValueSpinner& s, int32_t x, int32_t y);
// The step of the buttons alone (no screen).
float StepSpinnerValue(const TValueSpinner& s, int direction);

// The palette colour of a height in mm in the panels.
int16_t LevelPanelColour(const TReliefHeader& header, float heightMm);

// exitCode: 2 OK (the level taken), 3 cancelled. previewKind < 0 the
// two-colour level view, 0 the level cut flattening the heights above the
// level, 1 flattening those below it.
void LevelChooser(float& level, int16_t previewKind, const TReliefHeader& header,
                  uint8_t& exitCode, float low, float high);
void WidthLevelChooser(float& level, float& width, const TReliefHeader& header,
                       uint8_t& exitCode, float low, float high);

// The current relief drawn with the heights above (flattenAbove 1) or
// below the level flattened to the header's max or min.
void DrawLevelCut(uint8_t flattenAbove, float level);

}  // namespace zarn
