// Text lines live in the text-line file, not as contours; a command that
// machines, checks or views a layer gets the layer's contours together with
// the outlines of its texts from here.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Writes the layer's elements (pen-up links become moves), drawn in the
// layer's colour, then the elements of the layer's text lines into the
// target, which is always created anew. The pending error code is cleared
// first and stops the text loop when it becomes positive. The sign
// editor's current line and frame hold the last rendered line afterwards.
void RenderSignToFile(const std::string& target, int16_t layer);

// Wires the text-line count and RenderSignToFile into the hooks through
// which the contour checks of the foundation reach them.
void InstallSignRenderHooks();

}  // namespace zarn
