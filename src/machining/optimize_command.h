// The optimisation command: reduces the points of the selection or the
// current layer with the values of its dialog, drops tiny and repeated
// contours.
#pragma once

namespace zarn {

// Command code 8800.
void OptimizeCommand();

}  // namespace zarn
