// The scale's number texts: the text mode of the scale generator steps
// through the number lines, edits their texts and type settings, gives all
// lines the settings of one, clears them, and numbers them from a start
// value by a step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "signs/scale/scale_params.h"
#include "ui/field_dialogs.h"

namespace zarn {

inline constexpr int16_t kScaleTextPage = 14;
inline constexpr uint16_t kTextNumbersOutOfRange = 5650;
inline constexpr int16_t kTextFirstNumber = 5820;
inline constexpr int16_t kTextLastNumber = 5821;

// The current line of the text mode.
extern int16_t ScaleTextLine;

// The numbers start + i * step for i = 0 .. n-1 as decimal texts, computed
// in 64 bits; false (and no texts) when one leaves the 32-bit range.
bool ScaleNumberTexts(int32_t start, int32_t step, int32_t n, std::vector<std::string>& texts);
// The numbering with the given start and step written into the lines of
// the image; false with the message when a number does not fit.
bool ApplyScaleNumbers(int32_t start, int32_t step);
// The numbering dialog's fields: start, step, the number of lines, and the
// first and last numbers, which follow start and step while they are edited.
void NumberingFields(TFieldDescArray& fields, int32_t start, int32_t step, int16_t lines);
// The numbering dialog, then ApplyScaleNumbers.
void NumberScaleTexts();
// Every other line takes the current line's type settings.
void CopyScaleTextSettings(int16_t from);
// Empties every line's text (the lines stay).
void ClearScaleTexts();

void HighlightScaleTextLine(int16_t frameColour, int16_t textColour);
void ScaleTextCommand(int32_t code);
// The mode's loop; needs at least one number line (else error text 78).
void ScaleTextMode();

}  // namespace zarn
