// The contour tools of the font editor: reversing the drawing direction of
// every contour of the current character, checking the direction rule of
// the fonts (outer contours counter-clockwise, holes clockwise, Y up) for
// one character or all of them, and the arc clean-up the outline import
// appends its glyphs with.
#pragma once

#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

void ReverseCharacterCommand();  // contour tools item 1
// Item 2: checks the character file and reverses it when a contour runs
// against the rule; true when it was reversed.
bool CheckCharacterDirection();
void CheckAllDirections();  // item 3

// Reverses every contour of an element file in place; a file with arcs or
// spline runs is expanded into points, reversed and fitted with arcs again.
void ReverseCharacterContours(const std::string& file);
// The records of the source from the last to the first, each with the op it
// takes in the reversed order, into the target; false (nothing written)
// when the source holds an op 13, 17 or 18 record.
bool ReverseRecordOrder(const std::string& source, const std::string& target);
// The op a record of op `own` takes when reversed, by the op of the record
// that followed it (0 for the end of the file); 0 when it is not written.
uint8_t ReversedOp(uint8_t own, uint8_t following);
// Whether a closed contour among the first 5000 records of an expanded
// character (moves and points) runs against the direction rule.
bool ContoursAgainstRule(const std::vector<TElementRec>& records);

// Appends the source element file to the end of the target with arcs
// rounded (radius to 0.01, angles cut to hundredths of a degree), a line
// that only repeats an arc's end dropped and a nearly closed contour closed.
// False when the records could not be appended whole (the target then
// keeps its old length).
bool AppendArcNormalised(const std::string& source, const std::string& target);

}  // namespace zarn
