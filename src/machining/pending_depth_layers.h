// Least form of the depth-layer engine that the contour-parallel clearing
// calls: the layered version of a toolpath file goes into VekAR2.TMP.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/record_defaults.h"

namespace zarn {

inline constexpr const char* kDepthLayersResultFile = "VekAR2.TMP";
// Settings section 0 as the engine reads it (its first 153 bytes).
constexpr uint16_t kDepthLayerSettingsSize = 153;

// Writes the source's paths, layered by the settings, into VekAR2.TMP.
// For now the paths pass unchanged: no depth layers are cut yet.
void ApplyDepthLayers(const std::string& source, TToolRec& tool,
                      const uint8_t (&settings)[kDepthLayerSettingsSize], bool& abort);

}  // namespace zarn
