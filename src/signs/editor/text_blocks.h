// Text blocks of the sign editor and the change of a line's properties.
//
// Consecutive straight lines with the same alignment and direction, each
// standing where the line-spacing rule puts it under the one before, form a
// text block. In block mode a property change goes to every line of the
// block; either way the block is laid out again line under line, so a
// taller or shorter line pushes the lines below it along.
//
// The editor shows three XOR marks while it runs: the frame of the current
// line (or the box of its block), a marker at the line's position and the
// caret at the typing position. Each is erased by drawing it once more; the
// shown flags say whether it is on the screen. After a full redraw the
// editor only clears the flags (HidePreviewMarks) and draws them again.
#pragma once

#include <cstdint>

#include "fonts/text_records.h"
#include "foundation/element_records.h"

namespace zarn {

// Set: a property change applies to the whole block of the current line.
extern uint8_t BlockMode;
// Set by DrawBlockFrame when the shown frame is the box of several lines.
extern uint8_t MultiLineFlag;
// The box of the current block (all corners of its lines' frames).
extern TBoxRec BlockBox;
extern uint8_t FrameShown;
extern uint8_t MarkerShown;
extern uint8_t CaretShown;

// Property kinds: the fields a change takes over from a template line.
enum : int16_t {
  kPropPosition = 0,
  kPropDirection = 1,
  kPropCase = 2,
  kPropFont = 3,
  kPropAlignment = 4,
  kPropLayer = 5,
  kPropFrameType = 8,
  kPropLineSpacing = 9,
  kPropWidthFactor = 10,
  kPropBoxWidth = 11,
  kPropCharSpacing = 12,
  kPropArcRadius = 14,
  kPropHeight = 15,
  kPropSlant = 16,
  kPropAngle = 17,
  // Spinners that change the current line alone (its block is laid out again).
  kPropFittedWidth = 18,
  kPropFittedBox = 19,
  kPropArcAngle = 20,
};

// Where the next line of a block stands under the previous one: the next
// line's height (raised by 0.3 of the difference when the previous line is
// taller) times spacing / 10 below it, or height plus the gap in mm for a
// negative spacing; rotated about the previous line's position by its angle.
void NextLinePosition(const TTextLineRec& previous, const TTextLineRec& next, float& x, float& y);
// True when b continues the block of a (straight, same alignment and
// direction, within 0.002 mm of the place NextLinePosition gives).
bool SameTextBlock(const TTextLineRec& a, const TTextLineRec& b);
// The block around the line; with the flag clear the line alone.
void FindTextBlock(int16_t line, uint8_t blockFlag, int16_t& first, int16_t& last);
// Copies the fields of a property kind from the template.
void TakeOverProperty(TTextLineRec& line, const TTextLineRec& source, int16_t kind);
// Writes the template as the line, carries the kind's fields to its block
// (in block mode) and lays the block out again; the line becomes the
// current text line. Height and line spacing always re-flow the block.
void ApplyLineProperty(int16_t line, const TTextLineRec& source, int16_t kind);
// Finds the block of the line (by BlockMode), computes its box and shows
// the line's frame or, for several lines, the block box.
void DrawBlockFrame(int16_t line);
// Writes the record (repaired first) at the line's place of the text-line
// file; a slot the file does not reach gets a cleared frame record.
void WriteCurrentLine(int16_t line, TTextLineRec& record);
// Draws the texts of lines first..last in the colour (the background
// colour erases them).
void DrawTextLines(int16_t first, int16_t last, int16_t colour);

// The XOR marks.
void EraseBlockFrame();
// Draws the shown frame (CurrentTextFrame, or BlockBox with MultiLineFlag).
void ShowBlockFrame();
void ShowPositionMarker();
void ErasePositionMarker();
// The caret before character `cursor` (1-based) of the current line.
void ShowCaret(int16_t cursor);
void EraseCaret();
void EraseAllPreviewMarks();
// After a full redraw: the marks are gone from the screen.
void HidePreviewMarks();

}  // namespace zarn
