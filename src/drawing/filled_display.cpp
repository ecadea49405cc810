#include "drawing/filled_display.h"

namespace zarn {

// The outlines drawn by the layer drawing are all that is shown so far.
void FillClosedContours() {}

}  // namespace zarn
