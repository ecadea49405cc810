// Joining, continuing, closing and deleting contours of the current layer,
// picked by one of their end points or by their nearest segment. An edited
// contour is written back at the end of the layer file, drawn in the
// layer's colour; the selection file "VekAR1.TMP" (emptied at the end of
// every command) holds the picked contours meanwhile, the second behind the
// first, where a close or a later start finds them, and they go back to the
// layer when the edited one cannot be written whole.
#pragma once

#include <cstdint>
#include <string>

#include "drawing/contour_tool_files.h"
#include "foundation/element_records.h"

namespace zarn {

// Ends nearer than this merge into one vertex; farther ones get a bridge.
constexpr float kJoinMergeGap = 0.02f;

// Prompts: pick near an end, the next point.
constexpr uint16_t kTextPickLineEnd = 50;
constexpr uint16_t kTextNextPoint = 51;
constexpr uint16_t kTextPickPoint = 32;

// The contour whose start or end point lies nearest the point (XY distance
// strictly below maximum; at equal distance the earlier candidate) is cut
// out of layerFile and becomes the whole content of targetFile (behind: is
// added behind what targetFile holds), drawn in colour 12. isStart: its
// start point was the nearer end. A short write shows text 8, leaves
// layerFile and targetFile as they were (found false) and gives false.
[[nodiscard]] bool CutContourByNearestEnd(const std::string& layerFile, const std::string& targetFile,
                            const TProfilePointRec& point, bool& isStart, bool& found,
                            float maximum, bool behind = false);

// The first record of the file for kind 11, otherwise its last record;
// a record of op 0 when the file holds none.
void ReadEndRecord(const std::string& fileName, uint8_t kind, TElementRec& record);

// The records in reverse order as one contour: the first op 11, the others
// op 10, X, Y and Z kept.
TRecordList ReversedAsOneContour(const TRecordList& records);

// B appended to A at A's end point: with a gap above kJoinMergeGap every
// record of B follows (its move-to as a draw-to, the bridge); otherwise B's
// move-to is dropped and the path runs on from A's end.
TRecordList JoinEndToStart(const TRecordList& a, const TRecordList& b, bool& bridge);
// A contour closed onto its start: a gap above kJoinMergeGap gets a closing
// record (a copy of the start as op 10), a smaller one has its last record
// moved onto the start.
TRecordList CloseOntoStart(const TRecordList& contour, bool& bridge);

// The index of the first record of the contour with the segment nearest the
// point (contour-segment distance, no limit; 0 when there is no segment).
int32_t NearestSegmentContourStart(const TRecordList& records, float x, float y);

// The commands: 637, 638, 629, and 640 / 69 on an element file.
void JoinTwoLines();
void ContinueContour();
void JoinAtEndPoints();
void DeleteContourAtPoint(const std::string& fileName);

}  // namespace zarn
