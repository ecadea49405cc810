// Reordering the contours of an element file into chains with short rapid
// travel: each turn continues with the remaining contour whose start lies
// nearest to the current end, joined pen-down when near enough and when the
// link crosses no obstacle contour.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ram_file.h"

namespace zarn {

// Loads the obstacle file (missing or empty: no obstacles) and runs
// OrderIndexedContours. Failures are left in ReliefState.
void OrderContoursNearest(const std::string& source, const std::string& result,
                          const std::string& obstacles, float linkDistance, int16_t colour,
                          uint8_t alwaysLink, uint8_t forward);

// Appends the contours of the source to the result in nearest-start order
// and erases the source. Two contours are linked when the gap is below
// 0.7 x the link distance in force (or with alwaysLink) and the link crosses
// no obstacle. forward 1 starts at the first contour and scans upward, 0
// starts at the last and scans downward. When the index cannot be built the
// source is kept and ReliefState tells why.
void OrderIndexedContours(const std::string& source, const std::string& result,
                          const TElementArray& obstacles, float linkDistance, int16_t colour,
                          uint8_t alwaysLink, uint8_t forward);

// True when the segment from (fromX, fromY) to (toX, toY) meets a segment of
// the array's contours (parameters within -0.001 .. 1.001).
bool LinkCrossesContours(const TElementArray& obstacles, float fromX, float fromY, float toX,
                         float toY);

}  // namespace zarn
