// Cutting contours of the current layer at their vertices: a closed contour
// cut along the chord between two of its vertices into two closed
// contours, two closed contours joined by a doubled bridge into one path,
// and the contours split at a clicked vertex or at every vertex in a box.
#pragma once

#include <cstdint>
#include <string>

#include "drawing/contour_tool_files.h"
#include "foundation/element_records.h"

namespace zarn {

constexpr uint16_t kTextNotClosed = 1641;

// The two closed contours of the closed contour cut along the chord from
// vertex i1 to vertex i2 (either order): the first runs from the start to
// V1, along the chord to V2 and on to the end; the second from V1 round to
// V2 and back along the chord. The same index twice gives the contour
// unchanged.
TRecordList CutAlongChord(const TRecordList& contour, int32_t i1, int32_t i2);
// One path from the first contour (at vertex i1) over to the second (at
// vertex i2) and back: round the first from V1, along the bridge, round the
// second from V2, and back along the bridge to V1.
TRecordList BridgeRecords(const TRecordList& first, int32_t i1, const TRecordList& second,
                          int32_t i2);

// CutAlongChord of the contour in "VekAR2.TMP" in place of the picked
// contours of "VekAR1.TMP" (ReplacePickedContours); V1 and V2 are the
// records at the indexes.
bool SplitAlongChord(int32_t i1, int32_t i2, const TElementRec& v1, const TElementRec& v2);
// BridgeRecords of "VekAR3.TMP" (first) and "VekAR4.TMP" (second) in place
// of the picked contours of "VekAR1.TMP".
bool BridgeContours(int32_t i1, int32_t i2, const TElementRec& v1);

// Where SplitRecordsAtPoints splits: in box mode every draw-to inside the
// box (edges included), else every draw-to within the reach of the point.
struct TSplitPick {
  bool BoxMode = false;
  TBoxRec Box{};
  float X = 0, Y = 0;
  float Reach = 0;
};
// The records with a move-to (Z 0) after every draw-to at a split point
// (op 12 repeated after it, so the new piece starts at its depth); the last
// record never splits; records of ops other than 10, 11 and 12 are dropped.
// A piece that holds no segment is not written (a split at a contour's end
// would leave a lone move-to), and a contour that holds none (a point) is
// written as it was.
TRecordList SplitRecordsAtPoints(const TRecordList& records, const TSplitPick& pick);

// The pick of SplitContoursAtPoints: false when it was given up. The layer
// contours hit are moved into the selection; hit tells whether any was.
bool PickSplitPoints(const std::string& layerFile, TSplitPick& pick, const TRecordList& layer,
                     bool& hit);

// The commands 631 and 639.
void SplitClosedContour();
void SplitContoursAtPoints();

}  // namespace zarn
