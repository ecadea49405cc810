// The direct parallel contour: every segment moved sideways by a signed
// distance (to its left for a positive one), neighbours joined at the
// crossing of their lines. Fast and keeps the vertex structure; loops that
// form where moved segments cross are left for the crossing splitter.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ram_file.h"

namespace zarn {

enum ParallelFlags : uint8_t {
  kParallelDraw = 1,         // draw each written record (colour 12)
  kParallelCleanUp = 2,      // count rejected corners and drop what came too near
  kParallelQuiet = 4,        // with 2: no marks and no message
  kParallelPointSquare = 8,  // a one-point contour becomes a square of side 2|d|
};

// Thins the source (0.001), offsets it and saves the target; a short write
// shows text 8.
void OffsetElementFile(const std::string& source, const std::string& target, uint8_t flags,
                       float distance);
// The offset of the moves and draws (ops 11 and 10) of the source into the
// result (ops 11 and 10, Z 0); the source is not changed.
void OffsetElementArray(const TElementArray& source, TElementArray& result, uint8_t flags,
                        float distance);
// Five offsets of distance / 5, each thinned first; only the last with the flags.
void OffsetInFiveSteps(const TElementArray& source, TElementArray& result, uint8_t flags,
                       float distance);
// The offset without the segments whose midpoint lies nearer than the
// distance to the source contour.
void DropSegmentsNearContour(const TElementArray& offset, TElementArray& result,
                             const TElementArray& source, float distance);
// The same on files: an empty offset gives an empty target, an empty source
// leaves the target alone.
void DropSegmentsNearContourFile(const std::string& offset, const std::string& target,
                                 const std::string& source, float distance);

}  // namespace zarn
