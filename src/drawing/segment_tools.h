// Tools on single straight segments of the current layer: a parallel copy
// of a segment, the corner where the lines of two segments meet, a contour
// chained from picked segments (all three leave the layer alone and put
// their result into the selection), and the shortening or lengthening of a
// contour's end to just before the line of the nearest other segment.
#pragma once

#include <array>
#include <cstdint>

#include "drawing/contour_tool_files.h"
#include "foundation/element_records.h"

namespace zarn {

// Two records: record k - 1 and record k of the layer, as op 11 and op 10.
using TSegment = std::array<TElementRec, 2>;

// The offset distance of the parallel segment: settings section 32 (71
// bytes), float at byte 33 (shared with the correction and offset menus).
constexpr int16_t kOffsetSection = 32;
constexpr uint16_t kOffsetSectionSize = 71;
constexpr size_t kOffsetDistanceAt = 33;
// At most this many segments are gathered for a contour.
constexpr int32_t kMaxGatheredSegments = 2500;
constexpr uint16_t kTextNoCrossing = 437;

// The crossing of the lines through A and B: u is its place along A (0 at
// A0, 1 at A1), v along B; false when the lines are parallel (cross product
// exactly 0).
bool SegmentLineCrossing(const TSegment& a, const TSegment& b, float& x, float& y, float& u,
                         float& v);
// The crossing of the line through A and B with the line through C and D,
// taken on the first line; false when parallel.
bool LineCrossingPoint(const TElementRec& a, const TElementRec& b, const TElementRec& c,
                       const TElementRec& d, float& x, float& y);

// The segment moved by d to the right of its direction (left for d < 0).
TSegment ParallelSegmentOf(const TSegment& s, float d);
// The three-point polyline from a far end of one segment through the
// crossing I to a far end of the other; false when they are parallel.
bool CornerPolyline(const TSegment& a, const TSegment& b, TRecordList& out);
// The list with the segment added unless it holds one with the same two
// ends (either order) or is full; false when it was not added.
bool AddSegmentOnce(TRecordList& list, const TSegment& s);
// The two points of the file's segment (ops 10, 12) nearest the point, the
// previous point starting at (0, 0) and following every record; false when
// the file holds no segment.
bool NearestSegmentTo(const std::string& fileName, const TElementRec& point, TSegment& segment);
// The end (kind 11 the start, else the end) of the contour moved along its
// end segment to the gap's distance before the segment's line, on the side
// of its neighbour point (onto the neighbour when that lies within the
// gap); false when the lines are parallel or the contour is too short.
bool MoveEndBeforeLine(TRecordList& contour, const TSegment& segment, uint8_t kind, float gap);

// Picks a segment of the current layer with the left button and draws it
// in colour 12.
bool PickSegment(TSegment& segment);

// Command 698 and its three items, command 626.
void SegmentToolsMenu();
void ParallelSegment();
void CornerFromSegments();
void ContourFromSegments();
void ShortenToLine();

}  // namespace zarn
