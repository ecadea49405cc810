// The turning sense of contours: testing it, reversing files and contours,
// and appending contours turned the way their nesting asks for (outer
// boundaries counter-clockwise, holes clockwise, Y up).
//
// These routines work quietly: files go through the quiet file layer and
// failures and limits set ReliefState instead of showing anything.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

// Records of one contour the reversal and orientation buffers hold.
constexpr int32_t kContourBufferRecords = 200000;
// ReliefState when a contour reached that limit.
constexpr int16_t kContourTooLongState = 1101;
// Display colours of contours written counter-clockwise and clockwise.
constexpr int16_t kColourCounterClockwise = 10;
constexpr int16_t kColourClockwise = 9;

// True when every turn of every contour of the file goes the same way and
// at least one turn was seen (a closed contour adds the turn at its start).
bool ContoursSameDirection(const std::string& name);

// Rewrites the file with all its records in reverse order as one chain:
// the first record op 11, all others op 10, X, Y and Z kept.
void ReverseElementFile(const std::string& name);

// Reverses each contour of the file (records of other ops are
// dropped), drawing each reversed contour in the colour when it is not
// negative. ReliefState is 0 first and 1101 when a contour reached 200,000
// records (its first 200,000 are kept).
void ReverseContours(const std::string& name, int16_t colour);

// Reverses one contour held in memory (count at most 200,000 records, the
// first being its move-to): the records in reverse order, all op 10 with
// their own Z, the new first one op 11 with the Z of the old move-to. When
// the colour is not negative the result is then drawn in it.
void ReverseContourArray(TElementRec* records, int32_t count, int16_t colour);

// Appends the contours of source to target, each turned so that outer
// contours run counter-clockwise and holes clockwise. mark writes -4 / -5
// into each move-to's Z; show draws each contour as it is written and
// shows progress; touching = 0 counts a contour that touches the test
// contour within 0.0005 as enclosing it. ReliefState: 0 first, 1101 when a
// contour reached the buffer (the walk stops), 1 when the user confirmed
// the Esc question (what was appended stays). False when the result could
// not be appended whole: the target keeps its old length and the pending
// file code is 1011.
[[nodiscard]] bool AppendOrientedContours(const std::string& source, const std::string& target,
                                          bool mark, bool show, uint8_t touching);

}  // namespace zarn
