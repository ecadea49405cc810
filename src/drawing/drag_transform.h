// Moving, scaling, stretching, slanting and rotating the selection by mouse:
// the user fixes a reference point, an XOR preview of the transformed
// selection follows the pointer with a live readout in the status line, and
// a left click (or Enter after values typed on the status line) applies the
// step to "VekAR1.TMP"; the right button cancels. The move modes can leave
// the unchanged selection in the layer (copy) and repeat while Ctrl is held.
#pragma once

#include <cstdint>

#include "foundation/element_records.h"

namespace zarn {

// The low four bits of the mode byte.
enum DragMode : uint8_t {
  kDragMove = 1,
  kDragScale = 2,
  kDragStretchX = 3,
  kDragStretchY = 4,
  kDragSlant = 5,
  kDragRotate = 6,
  kDragMoveX = 7,
  kDragMoveY = 8,
};
// Mode bit: typed coordinates of a move are absolute positions.
constexpr uint8_t kDragAbsolute = 16;

// Placement kinds.
enum DragPlacement : uint8_t {
  kPlaceMove = 0,
  kPlaceCopy = 1,     // the unchanged selection stays in the current layer
  kPlaceInsert = 2,   // inserted elements: dropped when cancelled
};

// The reference-point marker of the selection: a first op-11 record with Z
// exactly -3.
bool IsReferenceMarker(const TElementRec& r);

// A point asked for on the status line (prompt text), typed or clicked; a
// middle click opens the object-snap menu on the points of the layer
// selector. False when cancelled; the point is then the pointer's.
bool AskPointWithSnap(int16_t promptText, int16_t snapLayer, TProfilePointRec& point);

void DragTransform(uint8_t modeByte, uint8_t placement);

}  // namespace zarn
