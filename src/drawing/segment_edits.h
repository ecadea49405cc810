// Commands on one segment (or two) of a contour of the current layer:
// inserting a vertex (code 617), splitting the contour at a point of a
// segment (621), closing it back to its start (610) and joining two of its
// segments at the crossing of their lines (660). Segment k of a contour
// runs from record k-1 to record k.
#pragma once

#include <cstdint>

#include "drawing/picked_contour.h"

namespace zarn {

void InsertVertex();
void SplitAtPoint();
void CloseContour();
void JoinAtIntersection();

// An arrow head at B pointing along A->B, sized by the view height.
void SegmentArrow(PointXY a, PointXY b);
// The crossing of the unbounded lines through the two segments (Z 0);
// false when they are parallel.
bool LineCrossing(const TElementRec (&segment1)[2], const TElementRec (&segment2)[2],
                  TElementRec& point);
// The foot of the perpendicular from the point onto AB; false when AB has no
// length or the foot lies outside the segment.
bool FootOnSegment(PointXY a, PointXY b, PointXY point, PointXY& foot);

// --- The pieces, on a contour held in memory -----------------------------------------

// The vertex placed at V into the segment A-B: op 12 with the depth
// interpolated by its distances to the ends when both ends carry depth,
// else op 10 with Z 0.
TElementRec InsertedVertex(const TElementRec& a, const TElementRec& b, PointXY v);
// The contour with the record inserted before record k.
TRecordList ContourWithVertex(const TRecordList& contour, int32_t k, const TElementRec& vertex);
// The two contours of a split at S on segment k, meeting at S.
TRecordList SplitContour(const TRecordList& contour, int32_t k, PointXY s);
// The contour closed by a copy of its start, when it has more than two
// records and its ends differ.
TRecordList ClosedContour(const TRecordList& contour);
// Segments i1 and i2 (|i1 - i2| >= 2) joined at the crossing X: with i1 < i2
// the stretch between them becomes the corner X; with i2 < i1 the stretch
// from the end of segment 2 to the start of segment 1 becomes a closed
// contour through X.
TRecordList JoinedAtCrossing(const TRecordList& contour, int32_t i1, int32_t i2, PointXY x);

}  // namespace zarn
