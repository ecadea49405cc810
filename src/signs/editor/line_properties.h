// The property commands of the sign editor: the side menu that shows the
// current line's values, the live spinners for its numbers and the choices
// of font, case, alignment, direction, line spacing and the width of a line
// on an arc. Every change goes through ApplyLineProperty, so a block follows.
#pragma once

#include <cstdint>
#include <string>

#include "fonts/text_records.h"

namespace zarn {

// Fills the buttons of the editor's menu page with the current line's
// values (a line on an arc leaves block mode first).
void ShowLineProperties();

// The spinner kinds (the property kinds 10 to 20 of text_blocks.h).
struct TSpinnerSetup {
  float Min;
  float Max;
  int16_t Button;  // the side button whose label names the spinner
};
// Range and button of a kind for the line as it stands (kind 18's maximum
// is the factor at which the text fills its box); false for other kinds.
bool SpinnerSetup(int16_t kind, const TTextLineRec& line, TSpinnerSetup& setup);
// The arrow step of a kind at a value.
float SpinnerStepFor(int16_t kind, float value);
// The value a kind edits, and putting it back (kind 20 edits the box width
// as an angle on the arc).
float SpinnerValue(int16_t kind, const TTextLineRec& line);
void SetSpinnerValue(int16_t kind, TTextLineRec& line, float value);
// A live spinner for one numeric property of the current line; every step
// is applied at once, Cancel undoes all of it.
void PropertySpinner(int16_t kind);

// The arc read-out at the right end of the status line (the box width too
// for kind 20).
void ShowArcReadout(int16_t kind);

void ChooseLineFont();
void ChooseLineCase();
void ChooseLineAlignment();
void ChooseLineDirection();
void ChooseLineSpacing();
void ArcWidthMenu();

// The font file name a chosen font is stored under: a name longer than 12
// characters loses its folder and extension; empty when still too long.
std::string LineFontName(const std::string& chosen);

}  // namespace zarn
