// Small contour commands of the current layer: another vertex becomes the
// start of a closed contour (code 607), one segment is removed, which splits
// the contour (619), and vertices are moved onto a straight line, one click
// each (612). Reversing the selected contours (55) lives in
// contour_direction.h.
#pragma once

#include <cstdint>
#include <string>

#include "drawing/picked_contour.h"

namespace zarn {

void SetContourStart();
void DeleteSegment();
void AlignVertices();

// Draws (show) or erases a 7 by 7 pixel square outline around the point
// when it lies strictly inside the view.
void MarkStartSquare(PointXY point, bool show);

// --- The pieces, on records held in memory ------------------------------------------

// The closed contour started at record k: records k .. n-1 (the first as a
// move-to keeping its Z), then records 1 .. k.
TRecordList RestartedContour(const TRecordList& contour, int32_t k);
// The contour without segment k (records k-1 to k): the head up to record
// k-1 unless it is the move-to alone, then the tail from record k (as a
// move-to) unless it is that record alone.
TRecordList ContourWithoutSegment(const TRecordList& contour, int32_t k);
// Moves vertex i of the records onto the line through A and B (the foot of
// the perpendicular). A moved move-to takes the last record of its contour
// along when that record lay on it, so a closed contour stays closed.
// False when nothing moved (no such vertex, or A and B coincide).
bool ProjectVertexOntoLine(TRecordList& records, int32_t i, PointXY a, PointXY b);
// The second point of the direction line from the typed text: one value is
// an angle in degrees (ignored above 360 in size), two values the point.
// False when the text gives no direction.
bool TypedDirection(const std::string& text, PointXY a, PointXY& second);

}  // namespace zarn
