// The relief shape library: 57 small decorative shapes raised around a
// point into a construction raster. Numbers 1 to 5 are profile shapes with
// built-in profiles (dome, cushion, rosettes, star), 6 to 23 closed
// outlines filled with the user's profile by the distance to the outline
// (polygons, stars, circle, ring), 24 to 57 stroked symbols along which
// the user's profile is swept. The entries write into the caller's raster
// and do not merge; the outline and profile shapes 2 to 5 overwrite
// VekAR1.TMP, the rosettes and the star also VekAR2.TMP. A size below 0.01
// builds nothing. Angles are radians.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "geometry/arc_points.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

inline constexpr int32_t kShapeCount = 57;
inline constexpr int32_t kFirstOutlineShape = 6;
inline constexpr int32_t kFirstStrokedShape = 24;
inline constexpr float kLeastShapeSize = 0.01f;

// Types 1 to 5 (shape numbers 1 to 5); the second scale factor scales the
// dome only.
void BuildLibraryProfileShape(int32_t type, uint8_t show, float x, float y, float size,
                              float rotation, float scaleX, float scaleY, float base,
                              TReliefRaster& raster, int32_t& row);
// Types 0 to 18 (shape numbers 6 to 23 are types 1 to 18).
void BuildOutlineShape(int32_t type, const TProfilePointRec* points, int32_t pointCount, float x,
                       float y, float size, float rotation, float scaleX, float scaleY,
                       float base, uint8_t show, TReliefRaster& raster, int32_t& row);
// Types 1 to 34 (shape numbers 24 to 57).
void BuildStrokedShape(int32_t type, const TProfilePointRec* points, int32_t pointCount, float x,
                       float y, float size, float rotation, float scaleX, float scaleY,
                       float base, uint8_t show, TReliefRaster& raster, int32_t& row);
// The shape list's entry: a construction raster, shape `number` at the
// centre (the profile of shapes 6 to 57 from SPVERL.TMP), merged by the
// mode; an inactive mode keeps the raster without merging it.
void BuildShapeRelief(int32_t number, PointXY centre, uint8_t mode, float size, float base,
                      uint8_t show);

// The records of the shapes, untransformed: the closed outline of an
// outline type, the strokes of a symbol type (empty for other types).
std::vector<TElementRec> OutlineShapeRecords(int32_t type, float x, float y, float size);
std::vector<TElementRec> StrokedShapeRecords(int32_t type, float x, float y, float size);
// Every record of op 10, 11, 12 or 27 turned about the centre, then its
// distances from the centre scaled.
void TransformShapeRecords(TElementRec* records, int32_t count, float centreX, float centreY,
                           float rotation, float scaleX, float scaleY);
// A circle of radius size (kind 1), the four-pointed star (2) or a petal
// (3; its base half width halfWidth, 0.4 size when 0) about the centre,
// turned by the angle, written as the only records of the file.
void WriteShapeOutline(const std::string& file, int32_t kind, PointXY centre, float size,
                       float halfWidth, float angle);

}  // namespace zarn
