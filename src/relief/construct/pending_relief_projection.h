// The 3D projection view of a relief moved to RELAR0.BAK, in the least form
// the previews need until the relief views bring the shaded render: the
// relief is shaded by a light from the upper left and drawn over the
// drawing area. Move it to its own unit (and delete it here) when that is
// built.
#pragma once

#include <cstdint>

namespace zarn {

// The view kinds, offsets, view point and value are kept for the real view.
void ReliefProjectionView(uint8_t kindA, uint8_t kindB, uint8_t kindC, float offsetX,
                          float offsetY, float viewX, float viewY, float viewZ, float value);

}  // namespace zarn
