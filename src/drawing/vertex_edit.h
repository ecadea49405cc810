// Editing single vertices of the contours in the current layer, or every
// vertex inside a rectangle the user drags open: deleting them, moving them
// and giving them a depth (op-12 draw-tos). A click picks the nearest
// vertex of the nearest contour, a drag opens a rectangle.
//
// A start point with a depth is kept as a move-to followed by an op-12
// draw-to at the same point (a doubled start). The edited contour is
// appended to the end of its layer file afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

using TContourRecords = std::vector<TElementRec>;

// Code 613 (the flag is 0 from the dispatcher).
void DeleteVertices(uint8_t flag);
// Code 618.
void MoveVertices();
// Code 627.
void SetVertexDepth();

// After a press of the left button at the corner: false when the button was
// released at once (a click); else the rectangle follows the pointer in XOR
// until the release and the result is true when it is wider and higher than
// 6 pixels. The rectangle comes back normalised (Min the lower left).
bool DragPickRectangle(TBoxRec& rectangle);

// --- The edits on records in memory ---------------------------------------------------------

// Whether the contour's first and last records are the same point (and it
// has at least three records).
bool ContourClosed(const TContourRecords& contour);
// Deletes vertex i; false when the contour is to be removed whole (two
// records or fewer).
bool DeleteContourVertex(TContourRecords& contour, int32_t i);
// The records outside the box, every contour that lost its start begun anew
// with a move-to (keeping the old move-to's Z); other ops and contours left
// with a single point are dropped.
TContourRecords DeleteVerticesInBox(const TContourRecords& records, const TBoxRec& box);
// Vertex i takes X and Y (at 0 as a move-to); the last vertex of a closed
// contour moves its start with it.
void MoveContourVertex(TContourRecords& contour, int32_t i, float x, float y);
// Every point record inside the box (edges included) moved by (dx, dy).
void MoveVerticesInBox(TContourRecords& records, const TBoxRec& box, float dx, float dy);
// Gives vertex i of the contour the depth (op 12); the start keeps the form
// of a doubled start. The result is the index vertex i has afterwards.
int32_t SetContourVertexDepth(TContourRecords& contour, int32_t i, float z);
// The same for every vertex of the file's records inside the box.
void SetDepthInBox(TContourRecords& records, const TBoxRec& box, float z);

}  // namespace zarn
