// What the contour order and the group order share: the entries of the
// contour index of a file in one table, and the crossings of a contour with
// a horizontal line, the line moved up a little while it runs through a
// vertex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "geometry/contour_index.h"

namespace zarn {

// Builds the contour index over the file (no link value) and copies its
// entries and the file's extents out. The result is the index status (0
// built, 1101 too many contours, 1103 fewer than 4 records or an empty
// file, or a file error code); it is also left in ReliefState.
int16_t LoadContourEntries(const std::string& fileName, std::vector<TContourEntryRec>& entries,
                           TBoxRec& extents);

// The X of every crossing of the contour held in records[first..last] with
// the horizontal line at y: an edge is a pair of consecutive records whose
// second one draws (op 10 or 12), crossing strictly between its ends. While
// a record lies exactly on the line, the line moves up by `nudge` and the
// contour is scanned again; the height is kept in double, so every move
// changes it, and after 64 moves the last scan counts.
void ContourCrossings(const std::vector<TElementRec>& records, int32_t first, int32_t last,
                      double y, double nudge, std::vector<double>& xs);

// The contour's records first..last, keeping ops 10, 11 and 12 only when
// drawingOnly is set.
void AppendContour(const std::vector<TElementRec>& records, const TContourEntryRec& entry,
                   bool drawingOnly, std::vector<TElementRec>& out);

}  // namespace zarn
