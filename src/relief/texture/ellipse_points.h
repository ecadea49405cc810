// The ellipse points texture: small elliptic caps scattered at random
// inside the picked closed contours, like a sand or pebble surface. The
// bumps are generated as record groups (move-to at the centre, draw-to with
// the height in Z, op 18 with the semi-axes and the turn), stamped into the
// relief and kept behind the outline after the split marker; no object is
// stored and the recompute does not know them.
#pragma once

#include <cstdint>

namespace zarn {

inline constexpr const char* kBumpFile = "VekAR3.TMP";
inline constexpr uint8_t kOpBumpAxes = 18;

// Code 1801 (1 new; 0 the outline in VekAR1.TMP again, without computing).
void EllipsePointsCommand(uint8_t isNew);
// The bump groups of the outline in VekAR1.TMP into VekAR3.TMP (shape 0
// round, 1 ellipse, 2 turned ellipse); the generator is seeded from the
// clock.
void ScatterEllipsePoints(float extent, float density, float minHeight, float maxHeight,
                          int16_t shape);
// The bumps of VekAR3.TMP stamped into a raster and merged by the mode (an
// inactive mode merges nothing).
void StampEllipsePoints(uint8_t mode, uint8_t draw);

}  // namespace zarn
