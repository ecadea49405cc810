// The question before the work data are thrown away (a new drawing, the end
// of the session): save, discard or cancel.
#pragma once

#include <cstdint>

namespace zarn {

// Kinds: 0 new drawing, 1 new drawing with a choice of what to clear,
// -1 the end of the session.
// Flags: bit 1 (2) ask yes/no instead of the three-button box, where a
// close of the window or Escape cancels as the box's Cancel does; bit 0 (1)
// open the work-area dialog after clearing.
// Returns 0 or 3 when the user cancelled, 1 for save, 2 for discard, and 2
// when there was nothing to ask about (then nothing is cleared).
int16_t ExitCheck(int16_t kind, uint16_t flags);

// The bits of what exists: 1 the drawing layers hold data, 2 the sign has
// text lines, 4 (end of the session only) the relief work file holds a
// relief.
uint8_t ExistingWorkData(int16_t kind);

// Command 7938: when the sign has text lines, asks whether to remove them;
// on yes keeps an undo snapshot of the text-line file, makes it an empty
// sign and redraws the current layer with the work area.
void ClearAllTextLines();
// The same question in other words; on yes every text line keeps its place
// and format, its text becomes one blank.
void BlankAllTextLines();

}  // namespace zarn
