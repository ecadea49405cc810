// Finding drawing elements near a point or inside a rectangle, and moving
// whole contours (or toolpath blocks) from one element file into another.
//
// A contour runs from an op-11 record up to the record before the next op
// 11; a toolpath block from its op-1 header record through the record that
// ends it (normally op 9). The pickers stream files in blocks of 5000
// records through the shared element buffer; the nearest-point searches load
// the file whole. Record indexes are 0-based positions in the file.
//
// Everything that moves records out of a file changes that file only after
// the copy is complete, and then replaces it by a copy without them written
// beside it (it may be the user's only copy): a short write shows error
// text 8, takes back what was appended to the target and leaves the source
// as it was.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

// Flags of PickContour and TakeToolpathBlock.
enum PickFlags : uint8_t {
  kPickSegmentRule = 0x01,  // nearest segment, else nearest vertex
  kPickDraw = 0x02,         // draw the records moved in colour 12
  kPickCut = 0x04,          // remove the contour from its file
  kPickDrawErase = 0x08,    // draw in BackgroundColour instead (drawing on)
  kPickAppend = 0x10,       // TakeContourByEndPoint: add to the target, do not replace it
};

// Flags of SelectInRectangle.
enum RectangleFlags : uint8_t {
  kRectLoose = 0x01,       // a group with any record inside, else all inside
  kRectKeepSource = 0x04,  // leave the file; the rest goes to "VekAR2.TMP" only
  kRectDrawErase = 0x08,   // draw the selected records in BackgroundColour
};

// Flags of the nearest-point searches.
enum NearestFlags : uint8_t {
  kNearestSegment = 0x01,    // segment rule: the end record of the nearest segment
  kNearestMark = 0x02,       // mark the point found (double square, colour 13)
  kNearestNoMovePenalty = 0x04,
  kNearestVisibleLayers = 0x08,  // NearestPointAllLayers: shown drawing layers
  kNearestToolpathLayers = 0x10, // NearestPointAllLayers: all toolpath layers
};

// Records of the contour buffer of a pick.
constexpr int32_t kPickBufferRecords = 200001;
// The distance every search starts from when no tolerance applies.
constexpr float kNoPickDistance = 10000.0f;

// 20 screen pixels in world units at the current zoom.
float PickTolerance();

// The distance of P from the segment A (previous point) to B: the distance
// to the nearer end when P lies beyond either end's reach, else the
// perpendicular distance from the line AB.
float ContourSegmentDistance(float px, float py, float ax, float ay, float bx, float by);

// Finds the contour nearest to the point within the pick tolerance and
// appends it to "VekAR1.TMP" (which must exist); see PickFlags. found is 1
// when a contour was found and moved.
void PickContour(const std::string& fileName, const TProfilePointRec& point, uint8_t flags,
                 uint8_t& found);

// Moves the record groups lying in the box (first corner the minimum) into
// "VekAR1.TMP"; the rest goes to "VekAR2.TMP", which replaces fileName
// unless kRectKeepSource is set. found is 1 when anything was selected.
void SelectInRectangle(const std::string& fileName, const TBoxRec& box, uint8_t flags,
                       uint8_t& found);

// The search core on records in memory: point takes the op, X and Y of the
// record found (op 0 when none), index its position.
void NearestInElementArray(const TElementRec* records, int32_t count, TProfilePointRec& point,
                           uint8_t flags, int32_t& index);
// The record of the file nearest to the point (no tolerance).
void FileBoxFromArray(const std::string& fileName, TProfilePointRec& point, int32_t& index,
                      uint8_t flags);
// The same, returning the whole 13-byte record found (record holds the op,
// X and Y of the pick point on entry).
void NearestRecordInFile(const std::string& fileName, TElementRec& record, int32_t& index,
                         uint8_t flags);
// The nearest point over the layer family chosen by flags bits 3-4; point
// stays as it was when no layer yields one.
void NearestPointAllLayers(TProfilePointRec& point, uint8_t flags);
void NearestRecordAllLayers(TElementRec& record, uint8_t flags);

// The smallest contour-segment distance from the point to the segments
// (ops 10, 12, 18) of the file, from 10000; index is the end record of that
// segment, 0 when none.
void NearestSegmentDistance(const std::string& fileName, const TProfilePointRec& point,
                            int32_t& index, float& distance);

// The contour whose start or end point is nearest by |dx| + |dy| (strictly
// below maxDistance) becomes the whole content of targetFile (kPickAppend:
// is added behind what it holds); kPickCut removes it from sourceFile. found: 11 start point, the op of the last
// draw record for its end point, 0 none.
void TakeContourByEndPoint(const std::string& sourceFile, const std::string& targetFile,
                           const TProfilePointRec& point, float maxDistance, uint8_t flags,
                           uint8_t& found);

// The toolpath block holding the segment nearest to the point (within the
// pick tolerance): its first 12 records go to header (the 13th stays
// cleared), the rest of the block up to its end record becomes the content
// of targetFile; kPickCut removes the block with its end record.
void TakeToolpathBlock(const std::string& sourceFile, const std::string& targetFile,
                       TElementFileHeader& header, const TProfilePointRec& point, uint8_t flags,
                       uint8_t& found);

}  // namespace zarn
