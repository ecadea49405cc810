// Least form of contour milling with tool-radius correction for one
// machining object, which the job list re-runs for a saved entry of kind
// 101: the object's contours are in the selection file.
#pragma once

namespace zarn {

// Asks about the machining data of the selection file (colour 12, flags 7);
// true when a path was written, which this form never does (the caller
// then keeps the old block and its saved source).
bool ContourMillForObject();

}  // namespace zarn
