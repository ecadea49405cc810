// Points and rectangles in world millimetres, entered either by a click in
// the drawing area (with the grid snap of the input poll) or by coordinates
// typed into the status line. Both ways end in the same 9-byte point record,
// whose op byte reports the outcome:
//   0    cancelled (right button, Esc or N);
//   10   a point was given;
//   255  the pointer went onto the menu panels (the caller handles the menu);
// and, from InputPointOrKey only, 8, 10 or 11 for F1, F3 or F4 and the
// button state for a click.
//
// A coordinate text holds up to six values (X1 Y1 X2 Y2 X3 Y3). Values are
// made of digits and ". , - + * x / : W w"; any other character separates
// them. Each value is evaluated as a number entry ("10x2" is 20, "10,5" is
// 10.5).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

// The op byte of a point that was given, and of a rectangle's first corner
// after a successful rectangle input.
constexpr uint8_t kPointGiven = 10;
constexpr uint8_t kPointCancelled = 0;
constexpr uint8_t kPointWatchPanels = 255;
constexpr uint8_t kRectangleGiven = 255;

// The help page on entering coordinates, shown when a text holds the wrong
// number of values and the user asks for it.
constexpr int16_t kCoordinateHelpCommand = 7802;
// The question's two lines and the prompts of the two corners.
constexpr int16_t kTextWrongValueCount = 1610;
constexpr int16_t kTextShowCoordinateHelp = 1865;
// A typed value that does not evaluate.
constexpr int16_t kTextValueNotEvaluated = 4731;
constexpr int16_t kTextFirstCorner = 6;
constexpr int16_t kTextSecondCorner = 7;

// A drag needs the button held longer than this and a move beyond kDragPixels.
constexpr uint32_t kDragDelayMs = 200;
constexpr int16_t kDragPixels = 6;
// Sides of a rectangle shorter than this make it no rectangle.
constexpr float kSmallestSide = 0.001f;

using TPointTriple = std::array<TProfilePointRec, 3>;

// Whether c belongs to the text of a value.
bool IsCoordinateChar(char c);

// Reads up to six values into the three points; count is the number of the
// last value slot filled, 0 when any value failed to evaluate (its slot is
// 0) or nothing was read. The first point's op byte is count, the others
// stay 0. With expected > 0, a failed value, or a count above 0 that differs
// from expected, tells the user so and asks whether to see the help on
// entering coordinates.
void ParsePointText(const std::string& text, TPointTriple& points, uint8_t expected,
                    uint8_t& count);

// One point: a click, or X and Y typed and accepted. Set point.Op to 255
// beforehand to have the input end when the pointer comes onto the menu panels.
void InputPoint(const std::string& prompt, TProfilePointRec& point);
// As InputPoint, also ended by F1, F3 or F4 (or typing ';', '=' or '>').
void InputPointOrKey(const std::string& prompt, TProfilePointRec& point);
// Waits until no button is held, then polls until one is pressed.
void WaitForClick();
// After the first corner's button went down at (downX, downY) at downTicks:
// polls until the buttons are up (false, a click) or the left button has
// been held longer than kDragDelayMs and the pointer moved beyond
// kDragPixels in X or Y (true, a drag).
bool IsRectangleDrag(int16_t downX, int16_t downY, uint32_t downTicks);
// A rectangle by two clicks, a drag, or typed corners. ok is 1 when a
// rectangle was given: then box.Min is the lower-left corner with op 255,
// box.Max the upper-right one, and the box stays drawn in XOR.
void InputWindowRect(TBoxRec& box, uint8_t& ok);

}  // namespace zarn
