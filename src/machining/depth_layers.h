// The depth-layer command: every contour (or every group of contours) of
// the selection or the current layer is cut in several passes down to its
// depth, with ramped or spiral entries. The parameters live in settings
// section 0; the result replaces the source and is recorded in the CAM-edit
// database (kind 100) so that the machining job list can undo or re-edit
// it. Contour-parallel clearing calls the layer engine directly.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/record_defaults.h"

namespace zarn {

inline constexpr const char* kDepthLayersResultFile = "VekAR2.TMP";
inline constexpr const char* kDepthLayerGroupFile = "VekAR4.TMP";
// Settings section 0 as the engine reads it (its first 153 bytes).
constexpr uint16_t kDepthLayerSettingsSize = 153;
using TDepthLayerSettings = uint8_t[kDepthLayerSettingsSize];

// The depth-layer fields of settings section 0, by byte offset.
struct TDepthLayerValues {
  float MirrorDepth = 0;   // 57: added to all depths
  float LayerDepth = 0;    // 61
  int16_t Division = 1;    // 65: 1 equal layers, 2 full layers and a remainder
  float PlungeAngle = 0;   // 67: degrees
  uint8_t Orientation = 'N';  // 93: 'J' path by path, 'N' layer by layer
};
TDepthLayerValues GetDepthLayerValues(const uint8_t (&settings)[kDepthLayerSettingsSize]);
void SetDepthLayerValues(uint8_t (&settings)[kDepthLayerSettingsSize], const TDepthLayerValues& v);

// Writes the layered version of the source into VekAR2.TMP (toolpath
// blocks keep their headers, completed for the new path, with the
// depth-pass marker set) and stores the edit entry, linked from the first
// block. The tool takes the values of the headers met on the way.
void ApplyDepthLayers(const std::string& source, TToolRec& tool,
                      const uint8_t (&settings)[kDepthLayerSettingsSize], bool& abort);
// ApplyDepthLayers that tells whether VekAR2.TMP is a whole result: false
// after an abort, and with text 8 shown when one of its writes came up
// short, so that no torn result takes the source's place.
[[nodiscard]] bool ApplyDepthLayersWhole(const std::string& source, TToolRec& tool,
                                         const uint8_t (&settings)[kDepthLayerSettingsSize]);

// The parameter dialog; `deepest` limits the layer depth. The tool picture
// is shown beside it when asked. False when cancelled.
bool EditDepthLayerSettings(uint8_t (&settings)[kDepthLayerSettingsSize], float deepest,
                            const TToolRec& tool, bool showTool);

// Command 83; from the job list it works on VekAR1.TMP with the tool of
// its first header. True when the layers were made.
bool DepthLayerCommand(bool fromJobList);

}  // namespace zarn
