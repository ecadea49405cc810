/*
 * Copies the source path file unchanged to VekAR2.TMP; tool and settings have no effect, and abort
 * comes back false.
 */
#include "machining/pending_depth_layers.h"

#include "drawing/drawing_layers.h"

namespace zarn {

void ApplyDepthLayers(const std::string& source, TToolRec& tool,
                      const uint8_t (&settings)[kDepthLayerSettingsSize], bool& abort) {
  (void)tool;
  (void)settings;
  abort = false;
  CopyFileBytesQuiet(source, kDepthLayersResultFile, false);
}

}  // namespace zarn
