// Joining the per-layer path work files of the raster, sign, stamp and
// relief modules (toolpath layers WLayer<n>.TMP, path layers PLayer<n>.TMP)
// into one element file, one toolpath block per layer with its header's
// extents and record count made right; and putting them into a drawing
// layer the user chooses.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

enum CollectLayerFlags : uint16_t {
  kCollectKindMask = 7,     // 1 toolpath layers, 2 path layers
  kCollectUpwards = 8,      // walk from layer 0 up; else from the highest down
  kCollectLayer10Last = 16, // layer 10 leaves the walk and comes last
  kCollectAppend = 128,     // append to the target; else it is rewritten
  kCollectKeepArea = 256,   // leave the drawing area as it is
};

void CollectLayerFiles(const std::string& target, uint16_t flags);
// kind 1 toolpath layers, 2 path layers.
void CopyPathsToLayer(uint8_t kind);

}  // namespace zarn
