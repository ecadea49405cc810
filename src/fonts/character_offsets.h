// Side offsets of one character, corrected from a text line of the sign
// editor: a start offset cuts the glyph from its left side (it moves left)
// and an end offset widens or narrows its advance. The dialog shows the
// character between its neighbours in the line and, on apply, changes the
// font file itself, so every text in that font profits.
#pragma once

#include <cstdint>

#include "fonts/text_records.h"

namespace zarn {

// Both offsets stay within this range, in font units, and move in these steps.
inline constexpr float kOffsetLimit = 20.0f;
inline constexpr float kOffsetStep = 0.05f;

// The previous, current and next character of a text line at the 1-based
// position: "X" stands in before the first and after the last character; a
// position beyond the text is the last character. False for an empty text.
struct TOffsetCharacters {
  uint8_t Previous = 'X';
  uint8_t Current = 'X';
  uint8_t Next = 'X';
};
bool OffsetCharacters(const TTextLineRec& line, int32_t position, TOffsetCharacters& chars);

// Where the preview puts things (font units), with start offset s and end
// offset e: the previous character at 0, the current one at x1 - s, the
// marks of its new cell at x1 and x2, the next character at x2 + spacing.
struct TOffsetPreviewPlaces {
  float Current;
  float Mark1;
  float Mark2;
  float Next;
};
TOffsetPreviewPlaces OffsetPreviewPlaces(const TTextLineRec& line, const TOffsetCharacters& chars,
                                         float s, float e);

// The text line the preview writes with: the line's font and spacing, 10
// high, free frame, left on the baseline, straight.
TTextLineRec OffsetPreviewLine(const TTextLineRec& line);

// Draws the preview into the area at the top left of the drawing area.
void DrawOffsetPreview(const TTextLineRec& preview, const TOffsetCharacters& chars, float s,
                       float e);

// Applies the offsets to the character in the line's font file: the glyph
// moves by -s, the advance becomes old - s + e (at least 0), and the font
// is loaded again.
void ApplyCharacterOffsets(const TTextLineRec& line, uint8_t character, float s, float e);

// The dialog for the character at the 1-based position of the line.
void EditCharacterOffsets(const TTextLineRec& line, int32_t position);

// An offset typed in the status line: the number clamped to the range; the
// old value when the text is not a number.
float TypedOffset(const std::string& text, float old);

}  // namespace zarn
