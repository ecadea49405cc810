// The sign editor's entry commands that the main dispatcher reaches. The
// editor loop itself comes with the sign editor; here is what a click in the
// drawing needs now.
#pragma once

#include <cstdint>

namespace zarn {

// Code 41: runs the select command on the current layer file (a click picks
// a contour, a drag frames), then edits the text line under the picked
// point with the current layer.
void SelectThenEditTextLine(uint8_t mode);

}  // namespace zarn
