// Reversing the direction of the selected contours (the selection context
// menu and the edit commands call it).
#pragma once

namespace zarn {

// Code 55: after the question about machining data in the selection, an
// undo snapshot of the current layer and the selection, the contours of the
// selection reversed (drawn in colour 12); the view is redrawn when the
// direction arrows are shown.
void ReverseSelection();

}  // namespace zarn
