// Turning the current layer, all layers or the selection about a reference
// point, by a typed angle or so that a picked line becomes horizontal or
// vertical; and moving the current layer or all layers with a live preview
// that F3 and F4 turn in steps of 30 degrees.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// Flags of RotateInteractive: bits 0-1 the form (1 typed angle, 2 picked
// line horizontal, 3 vertical), bits 2-3 the centre (0 the box's lower-left
// corner or the first picked point, 1 the box centre, 2 the work-area
// centre), bits 4-5 the scope (0 current layer, 1 all layers, 2 the selection).
void RotateInteractive(uint8_t flags);
// One angle field (degrees); exit 3 when cancelled.
void RotationAngleDialog(float& angle, uint8_t& exit);
// The angle (radians) that turns the line p1-p2 into the horizontal (vertical
// false: the angle of the line) or the vertical; 0 for a line already there.
float LineAngle(const TProfilePointRec& p1, const TProfilePointRec& p2, bool vertical);
// The rotation a form applies for a picked line.
float LineRotation(uint8_t form, const TProfilePointRec& p1, const TProfilePointRec& p2);
void MoveLayersInteractive(bool allLayers);
// A box dragged with the mouse in XOR; exit 2 (left button: the
// displacement from the start, or the typed point's) or 3.
void DragBoxOffset(const TBoxRec& box, int16_t colour, TProfilePointRec& point, uint8_t& exit);

// The preview step of the interactive move: the records and the box turned
// by the angle (radians) about the centre.
void TurnPreview(std::vector<TElementRec>& records, std::vector<TProfilePointRec>& box,
                 const TProfilePointRec& centre, float angle);

}  // namespace zarn
