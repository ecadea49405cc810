// Transforms of the selection file "VekAR1.TMP": the point map every
// transform command applies, the shift of the handles' frame, and the apply
// step of the transform dialog (position, rotation, scale in percent, size,
// slant about one of nine reference points of the selection's box).
//
// Only point records move (ops 10, 11, 12 and 27); tool, text-count, layer
// and header records (ops 6, 7, 128, 150-157) keep their values, and a box
// pair (op 1 followed by op 5) becomes the box of its four mapped corners,
// so that a selected toolpath block keeps its header intact.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/element_records.h"
#include "foundation/ram_file.h"

namespace zarn {

// A map of one point, in place.
using TPointMap = std::function<void(double& x, double& y)>;

// Whether the op is a point record that transforms move.
bool IsTransformedOp(uint8_t op);
// Applies the map to the point records of the array and rebuilds its box
// pairs from their mapped corners.
void MapPointRecords(TElementArray& a, const TPointMap& map);
// The same on the selection file in place: with erase the old image is
// drawn in the background colour first; the result is drawn in colour 12.
void MapSelectionFile(const TPointMap& map, bool erase);

// Adds (dx, dy) to every point of the selection file in place, drawing it in
// colour 12, with erase the old image in the background colour first;
// nothing when both are 0.
void ShiftSelectionFile(bool erase, float dy, float dx);

// The box of the selection's points (the empty box when it holds none).
void SelectionBox(TBoxRec& box);

// The nine box points in the order of the handles: 1 top-left, 2
// top-middle, 3 top-right, 4 middle-left, 5 centre, 6 middle-right, 7
// bottom-left, 8 bottom-middle, 9 bottom-right (top = maximum Y).
void BoxPoint(const TBoxRec& box, int reference, double& x, double& y);

// Transform modes of the dialog.
enum TransformMode : uint8_t {
  kTransformPosition = 1,
  kTransformRotate = 2,
  kTransformPercent = 3,
  kTransformSize = 4,
  kTransformSlant = 5,
};
// Input kinds of modes 1 and 2.
constexpr uint8_t kInputRelative = 1;
constexpr uint8_t kInputAbsolute = 2;
// Apply kinds.
constexpr uint8_t kApplyDuplicate = 1;
constexpr uint8_t kApplyTransform = 2;

// What the dialog hands to the apply step.
struct TTransformValues {
  uint8_t Mode = kTransformPosition;
  uint8_t InputKind = kInputRelative;
  uint8_t Reference = 5;
  uint8_t ApplyKind = kApplyTransform;
  float X = 0, Y = 0, Z = 0;
};

// The apply step: undo snapshot (current layer and selection), the
// duplicate left in the current layer for apply kind 1, the transform about
// the reference point of the box, and the new box of the selection. An
// absolute position and a relative rotation centre are turned into the
// shift and the absolute centre, stored back into the values.
void ApplyTransform(TTransformValues& values, TBoxRec& box);

}  // namespace zarn
