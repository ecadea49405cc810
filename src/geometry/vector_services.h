// Point clean-up services for element files: thinning of close points and
// the grid snap. They belong to the machining data's services but are used
// by the geometry kernel and the drawing below it, so they live here.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ram_file.h"

namespace zarn {

// Keeps only point records (ops 10, 11, 12, 27); a point closer than the
// tolerance to the last kept point is dropped unless it follows a kept
// move-to; when the last point read was dropped it replaces the last kept
// record, so a path still ends at its true end.
void ThinElementArray(TElementArray& array, float tolerance);
// The same thinning under the name the machining commands use.
void DropClosePoints(TElementArray& array, float distance);

// Flags of SnapVectorFileToGrid.
constexpr uint8_t kSnapDropLayerSwitches = 0x40;

// Rounds the points of the file to multiples of the step and drops the
// repeats this makes (a single-point contour keeps its draw-to). A step of
// 0 or less changes nothing.
void SnapVectorFileToGrid(const std::string& name, uint8_t flags, float step);

}  // namespace zarn
