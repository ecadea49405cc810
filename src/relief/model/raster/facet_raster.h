// Triangulated surfaces into reliefs: the STL reader (text and binary) into
// the facet work file, the rasteriser that turns each facet about a centre
// and keeps at every cell the highest surface point, and the two point
// rotations that the 3D views share.
//
// A facet record is 39 bytes: three op-12 element records, one per vertex.
// STL files come from outside: every count and length is checked against
// what the file holds, a short record ends the reading, and a facet with a
// coordinate that is not a finite number is not taken.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

inline constexpr uint32_t kFacetBytes = 39;
inline constexpr int32_t kFacetBlock = 10000;
inline constexpr int32_t kFacetReadBlock = 9999;

struct TFacetRec {
  TElementRec Vertex[3];
};
static_assert(sizeof(TFacetRec) == kFacetBytes);

// Reads the STL file into a new facet file; the box grows with every vertex
// read and the status text (at most maxLength characters) names the form.
// Clears the relief state word first; Esc sets it to 1.
void ConvertStlFile(const std::string& stlName, const std::string& facetName, TBox3DRec& box,
                    int32_t maxLength, std::string& status);
// The first line starts with "SOLID" and the second with "FACET NORMAL"
// (leading blanks removed, any case).
bool IsTextStl(const std::string& stlName);

// Every facet of the file, turned about the centre, into the raster: each
// cell keeps the higher of its value and the surface; the header's range
// follows. Runs between the create and the finish of a raster.
void RasterizeFacetFile(const std::string& facetName, TReliefRaster& raster,
                        const TElementRec& centre, bool showProgress, float angleXY,
                        float angleYZ, float angleXZ);
// One span of the current row between two crossings (heights in mm); drawn
// at the screen row when it is 0 or more.
void RasterizeSpan(TReliefRaster& raster, int32_t screenRow, double rightHeight,
                   double leftHeight, double rightX, double leftX);

// Turns in the XY, then the YZ, then the XZ plane about the centre, each
// turn skipped when its angle is 0; 32-bit polar arithmetic.
void RotatePoint3D(float& x, float& y, float& z, float angleXY, float angleYZ, float angleXZ,
                   const TElementRec& centre);
// Both turns, XY then YZ, unless both angles are 0.
void RotatePointTwoPlanes(float& x, float& y, float& z, float angleXY, float angleYZ,
                          const TElementRec& centre);

}  // namespace zarn
