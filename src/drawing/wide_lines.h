// Element files drawn with a width: toolpaths previewed with the width the
// tool cuts. The wide pen (round caps, widths changing with the depth) comes
// with the drawing tools; so far the preview draws the path's centre line.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Flag of DrawToolPreview: take the current layer's tool from the tool table
// instead of the default tool.
constexpr uint8_t kPreviewCurrentLayerTool = 0x10;

// Nothing when the file does not exist; otherwise the pending error code is
// cleared and the file is drawn as a toolpath in the colour. A drawing the
// user stops leaves the pending error code set.
void DrawToolPreview(const std::string& name, uint8_t flags, int16_t colour);

}  // namespace zarn
