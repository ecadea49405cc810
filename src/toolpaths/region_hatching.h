// Clearing a closed region of an element file with parallel lines through
// the hatch engine: the region's contours go into a point work file, the
// hatch box is the contours' box grown by a quarter step and united with a
// given box, an extra contour file (a frame or islands) may join the region,
// and the lines come back as element records, either linked into one zig-zag
// path that replaces the region or unlinked in one direction and appended.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "toolpaths/hatch_engine.h"

namespace zarn {

inline constexpr const char* kHatchRegionPointsFile = "VekZ2R0.Z2R";
inline constexpr const char* kHatchRegionLinesFile = "VekZ2R1.Z2R";

// Every record of the element file as a 9-byte point record in the point
// file (created anew); the box of the draw records (ops 10, 12) starts at
// 10000 / -10000, so a file without draws returns that inverted box.
void ConvertToPointFileWithBox(const std::string& elementFile, const std::string& pointFile,
                               float& xmin, float& ymin, float& xmax, float& ymax);

// The engine's record for a region whose draw records span (x0, y0) to
// (x1, y1): the hatch box is that box grown by a quarter step and united
// with the given box; the quarter step is also the distance line ends keep.
THatchParamRec RegionHatchParams(const TBoxRec& box, float x0, float y0, float x1, float y1,
                                 float step, float angle, uint8_t frameGiven, uint8_t linked);

// Replaces the region file by its linked hatch path. A region of fewer than
// four records is left alone; an engine code e becomes the pending error
// code e + 20 and the region stays as it was.
void HatchRegionLinked(const std::string& region, const std::string& extra, uint8_t frameGiven,
                       float step, float angle, const TBoxRec& box, int16_t colour);

// Appends the one-way hatch lines of the region to the result file.
void HatchRegionOneWay(const std::string& region, const std::string& result,
                       const std::string& extra, uint8_t frameGiven, float step, float angle,
                       const TBoxRec& box, int16_t colour);

}  // namespace zarn
