// Engines of the font and sign subsystems that the contour check commands
// call, in the least form those commands need until their own units
// arrive: the count of sign text lines and the element file of a layer
// with its texts.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// The number of text lines with text on the layer (all layers for -1) in
// the text-line file "ZS01.TMP"; 0 when there is none.
int16_t CountTextLines(int16_t layer);

// Writes the layer's elements (pen-up links as move-tos) and then the
// elements of its text lines into the target, which is always created
// anew. The stroke fonts that turn text lines into elements come with the
// font unit; until then text lines add no elements.
void RenderSignToFile(const std::string& target, int16_t layer);

}  // namespace zarn
