// The layout menu (command code 26): one picture menu that gathers the
// whole-drawing transforms (mirror, size, scale, distort, move, reference
// position, rows of copies, rotations) and applies them to the current layer
// or to all layers, with the layer-scope switch, the action log and the
// reference position of the work area.
#pragma once

#include <cstdint>

#include "foundation/element_records.h"

namespace zarn {

// Code 26.
void SchiebeXYCommand();
// Moves the drawing (all layers or the current layer) and the work area so
// that the chosen reference point of the work area comes to the origin.
void WorkAreaReferenceCommand();
// The shift that brings the reference point of the code (column in the low
// six bits: 12 left, 26 centre, 18 right; row in the high two: 1 bottom, 2
// middle, 3 top) of the box to the origin.
void ReferenceShift(const TBoxRec& box, uint8_t code, float& dx, float& dy);

}  // namespace zarn
