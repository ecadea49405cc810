// The handles around the selection that the main input loop shows: eight
// squares at the corners and edge middles of the selection's box and the
// box's frame. Dragging a handle scales the selection from the opposite
// side or corner (past it, the selection is mirrored); dragging inside the
// frame moves it, held horizontal or vertical with Ctrl, its box snapping
// to the help lines.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/element_records.h"
#include "ui/buttons.h"

namespace zarn {

// Entries 1 to 9 are the handles of the nine box points (top-left,
// top-middle, top-right, middle-left, centre, middle-right, bottom-left,
// bottom-middle, bottom-right); entry 10 is the frame. Entry 0 is not used.
inline constexpr int kHandleFrame = 10;
inline constexpr int kHandleCentre = 5;
using TSelectionHandles = std::array<TButtonRec, kHandleFrame + 1>;

// The handles of the main input loop and the box they stand around.
extern TSelectionHandles SelectionHandles;
extern TBoxRec SelectionHandleBox;
// Set by the input loop while it keeps the handles alive.
extern uint8_t HandlesShown;

// The handle rectangles and the frame of the box in the present view, every
// State 1. A box point outside the view sits at (-10, -10); a frame edge
// outside the view lies one pixel beyond the view's edge.
void ComputeHandles(const TBoxRec& box, TSelectionHandles& handles);

// When a selection with records is active: the box of the selection file,
// the handles computed and drawn (XOR); otherwise every entry cleared.
// Handles already on the screen are left as they are.
void ShowSelectionHandles(TSelectionHandles& handles, TBoxRec& box);
// Erases drawn handles (XOR again) and clears every entry.
void HideSelectionHandles(TSelectionHandles& handles, const TBoxRec& box);
// With the left button down and Shift not held: the first entry under the
// pointer runs its drag (resize or move) when the handles are shown;
// whether one was hit.
bool HandleClick(TSelectionHandles& handles, TBoxRec& box, bool undo);

// The factors of a handle drag to the world point (x, y): right side
// (min X + width * fx), left side (max X - width * fx), likewise in Y; at a
// corner both take the one of smaller magnitude, its sign included.
void HandleFactors(const TBoxRec& box, int entry, double x, double y, double& fx, double& fy);
// Scales the selection by the factors about the side opposite the handle
// (erasing the old image) and hands back the new box.
void ScaleFromHandle(TBoxRec& box, int entry, double fx, double fy);

// The drags themselves, while the left button is held.
void ResizeByHandle(TBoxRec& box, TSelectionHandles& handles, bool rightSide, bool yOn, bool xOn,
                    bool topSide);
void MoveByFrame(TBoxRec& box, TSelectionHandles& handles, bool undo);

}  // namespace zarn
