// The work-area frame: a closed rectangle around the work area appended to
// the current layer, for a contour that machines along the stock's edge.
#pragma once

namespace zarn {

// Takes an undo snapshot of the current layer, appends the work area's
// rectangle (a move to the lower-left corner and four draws back to it, all
// at depth 0) to the current layer file and flashes the frame on the screen.
void AddWorkAreaFrame();

}  // namespace zarn
