// Reading distances off the drawing without changing it: the distance and
// angle between two vertices, the position of a vertex with its distances
// to the work area's edges, and a tape from a kept reference point to the
// cursor.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

// A point picked (prompt shown as is) and replaced by the nearest record of
// the visible drawing layers (search flags); marked in XOR. False when the
// pick was cancelled.
bool PickSnappedPoint(const std::string& prompt, TElementRec& point, uint8_t flags);

// The two lines of the work-area measurement of P.
void WorkAreaReadout(const TElementRec& p, const TBoxRec& area, std::string& line1,
                     std::string& line2);

// Codes 600 (mode 12, two vertices) and 606 (mode 13, against the work area).
void MeasurePoints(uint8_t mode);
// Code 601.
void MeasureTape();

}  // namespace zarn
