// The shape list ("ORNPKT"): one shape of the shape library stamped at
// every point the user clicks or types, each a relief object of its own
// whose outline is the single point. The shape is chosen by number (1 to
// 57) with the help of a picture catalogue (FUP001.GIF to FUP057.GIF of the
// picture archive).
#pragma once

#include <cstdint>
#include <string>

#include "geometry/arc_points.h"

namespace zarn {

void ShapeListCommand(uint8_t isNew);
void RecomputeShape(int32_t n);
// The placement loop of a new run: a shape at every left click (or the
// typed X and Y), until the right button.
void PlaceShapes(int32_t number, const std::string& profile, uint8_t mode, float size,
                 float base);
// One shape raised at the point and stored as an object with its point
// outline. When the outline cannot reach the layer file (its write error
// shown) the shape goes whole: its heights, its property record and its
// raster.
void PlaceShape(int32_t number, PointXY point, uint8_t mode, float size, float base,
                const std::string& profile);
// The picture browser: the number changes only when a picture is taken over.
void ShapeCatalogue(int32_t& number);
// The catalogue picture of a shape number ("FUP007.GIF").
std::string ShapePictureName(int32_t number);

}  // namespace zarn
