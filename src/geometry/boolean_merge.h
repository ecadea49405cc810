// Boolean merge of two contour sets without an area model: every segment of
// one set is cut where it crosses the other set, the pieces whose midpoints
// lie inside (or outside) the other set by the even-odd rule are kept, the
// same is done the other way round, and the kept pieces are chained into
// contours. The crossing search and the inside test use a segment index, so
// a segment meets only the other set's segments near it. Where the sets
// share an edge or part of one, the shared piece is kept once or not at all,
// by the result on either side of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/ram_file.h"

namespace zarn {

// What a pass keeps of its set.
constexpr uint8_t kMergeNothing = 0;
constexpr uint8_t kMergeKeepInside = 1;
constexpr uint8_t kMergeKeepOutside = 2;

// The other set may hold at most this many records (with the frame).
constexpr int32_t kMergeMaxOtherRecords = 2000000;
constexpr uint16_t kTextMergeTooLarge = 1097;

// Empties the result and writes the kept pieces of both sets into it; when
// both sets contribute, the pieces are chained into contours. False when a
// write of the result came up short (the result is then no whole merge).
[[nodiscard]] bool MergeContourSets(const std::string& setA, const std::string& setB, const std::string& result,
                      bool show, uint8_t modeB, uint8_t modeA);

// Writes the source with every segment cut at its crossings with the other
// set; false when aborted with Esc.
bool SplitAtIntersections(const TElementArray& other, int32_t otherCount, const std::string& source,
                          bool show, const std::string& target);

// Appends the pieces whose first segment's midpoint lies inside the other
// set to the result (drawn in the colour unless it is -1; dropped pieces in
// the background colour). All or nothing: a result that cannot take them
// whole stays as it was, with the pending error code 1011.
void KeepInsideSegments(const std::string& pieces, const std::string& result,
                        const TElementArray& other, int16_t background, int16_t colour,
                        int32_t otherCount);

// The even-odd test of the point (x, y) against the segments of the records
// (a ray towards negative X, lowered by 0.00001 up to ten times while it
// meets a vertex's height).
bool PointInsideContours(float y, float x, const TElementRec* records, int32_t n);

// Copies the points that lie inside the contours to the output, in order.
void KeepPointsInside(const TElementRec* points, int32_t n, std::vector<TElementRec>& output,
                      int32_t contourCount, const TElementRec* contours, int32_t& outputCount);

// The spiral writer of the toolpath generators (WriteHelixPath), installed
// at start-up; without it the spiral fill writes nothing.
using HelixPathWriter = std::function<int32_t(const std::string&, char, int16_t, float, float,
                                              float, float, float, float, float, float, float,
                                              float)>;
extern HelixPathWriter WriteHelixPathHook;
// Angle step of the fill spiral.
constexpr float kSpiralAngleStep = 0.02f;

// The spiral of the pitch around the work area's centre, clipped to the
// inside of the contours and the frame, appended to the target.
void FillContoursWithSpiral(const std::string& contours, const std::string& target,
                            int16_t colour, float pitch);

// Command 84. It starts again at once while the drag flags ask for repeats
// (the input loop installs the test).
extern std::function<bool()> DragRepeatHook;
void BooleanMerge();

}  // namespace zarn
