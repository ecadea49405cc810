// Least forms of the sign editor's routines that the picking and the
// text-line sub-mode call before their real forms arrive with the editor
// loop, the typing and the text blocks.
#pragma once

#include <cstdint>

#include "fonts/text_records.h"

namespace zarn {

// Block mode of the editor: a property change applies to the whole block.
extern uint8_t BlockMode;

// The position of the next line of a block under the previous one.
void NextLinePosition(const TTextLineRec& previous, const TTextLineRec& next, float& x, float& y);
// The block around the line (the line alone here).
void FindTextBlock(int16_t line, uint8_t blockFlag, int16_t& first, int16_t& last);
// Writes the template as the line (its block is the line alone here) and
// reloads the current line.
void ApplyLineProperty(int16_t line, const TTextLineRec& templateLine, int16_t kind);
// Draws the frame of the line (no block here).
void DrawBlockFrame(int16_t line);
// Writes the record at the line's place.
void WriteCurrentLine(int16_t line, TTextLineRec& record);
// Loads the current line, or creates it below the last one.
void ShowLineOrCreate();
// The side panel's values: nothing here.
void ShowLineProperties();

}  // namespace zarn
