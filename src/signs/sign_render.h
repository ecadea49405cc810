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

// True when the selection flag is set and the selection file holds more
// than one record; otherwise the flag is cleared.
bool SelectionIsValid();

// Fills the selection file for the current layer unless a valid selection
// exists (then only a status text). Fewer than 2 records in it: warning
// text 42 and pending error code 1. Returns the selection's record count.
int32_t RenderSignToSelection();

// Wires the text-line count and RenderSignToFile into the hooks through
// which the contour checks of the foundation reach them.
void InstallSignRenderHooks();

}  // namespace zarn
