// Routines the main input loop and the full redraw call whose subsystems are
// not in this version yet: the selection handles with their transform
// dialog and putting the selection back into the current layer. Each keeps
// the name it will have in its own unit and does the least the input loop
// needs of it; move it to its home unit when that arrives.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/element_records.h"
#include "ui/buttons.h"

namespace zarn {

// --- Selection handles and transform dialog --------------------------------------------

// The ten handle entries around the selection box: entry 0 the frame, then
// the corners and edge middles. A State of 1 marks an entry as drawn.
inline constexpr int kHandleCount = 10;
using TSelectionHandles = std::array<TButtonRec, kHandleCount>;
// The handles of the main input loop and the box they stand around.
extern TSelectionHandles SelectionHandles;
extern TBoxRec SelectionHandleBox;
// Set by the input loop while it keeps the handles alive.
extern uint8_t HandlesShown;

// When a selection with records exists: the box of the selection file and
// the handle rectangles around it, marked drawn; otherwise every entry clear.
void ShowSelectionHandles(TSelectionHandles& handles, TBoxRec& box);
// Clears the handle entries (the screen is redrawn from the files).
void HideSelectionHandles(TSelectionHandles& handles, const TBoxRec& box);
// Whether a left click (without Shift) lies on a drawn handle; this version
// resizes nothing and reports no hit.
bool HandleClick(TSelectionHandles& handles, TBoxRec& box, bool undo);
// The transform dialog on the selection; not in this version: the status
// line says so.
void TransformDialog(TSelectionHandles& handles, TBoxRec& box, bool duplicateOffered);

}  // namespace zarn
