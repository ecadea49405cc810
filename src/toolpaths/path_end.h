// Two edits of the end of a finished path, measured backwards from its last
// record in XY: a feed record a set length before the end of a path file
// (the last stretch runs at a reduced feed), and the last stretch of a path
// in memory turned into op-12 records at a given depth.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ram_file.h"

namespace zarn {

// Inserts the op-156 feed record (X the feed times the end-stretch
// percentage of the settings, Y as given, Z the raw value) the end-stretch
// length before the path's end. Nothing with the settings' defaults, for a
// feed below 0.01, or for a path that is not larger than |size| both ways.
void ReduceFeedAtPathEnd(const std::string& pathFile, int32_t zValue, float yValue, float feed,
                         float size);

// True when the box of the path, turned so that its longest segment lies
// along X, is wider and higher than d.
bool PathLargerThan(const TElementArray& path, float d);

// The last `length` of the path becomes op-12 records at the depth. When
// that stretch already holds an op-12 record the path stays as it is and
// the flag is set. A path shorter than the length gets the depth whole.
void SetTailDepth(TElementArray& path, bool& hadDepth, float depth, float length);

}  // namespace zarn
