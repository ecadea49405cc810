// The relief insert tool (relief kind "RELIEF", command 1769): a stored
// relief file placed into the current relief as a relief object, moved,
// scaled, turned, mirrored and lifted interactively while its outline and
// eight height-contour lines follow, then stamped by the object's combine
// mode. The object keeps the file name and the placement; a rectangle in
// the relief layer file marks it.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "relief/construct/relief_stamp.h"

namespace zarn {

// The placement of one insert.
struct TReliefPlacement {
  TElementRec P{};  // insertion point and lift
  TElementRec S{};  // scale factors
  float Theta = 0;  // radians
  uint8_t Mode = 4;
  uint8_t Mirror = 0;  // bit 0 Z, bit 1 Y, bit 2 X
};

TReliefPlacement NewPlacement();

// The interactive steps: 1 move, 2 free scale, 5 uniform scale, 7 X, 8 Y.
// One applied point (x, y, and z when three values were typed); n the
// number of typed values, 0 for the mouse; S0 the scale at the start of the
// step.
void ApplyPlacementStep(int16_t step, uint8_t n, float x, float y, float z,
                        const TElementRec& S0, const TReliefBox& E, TReliefPlacement& p);

// The numeric dialog's rule for one axis: the percent field wins when it
// moved by more than 0.0015 from the old scale, else the size field decides.
float ScaleFromFields(float oldScale, float percent, float size, float extent);

void ReliefInsertTool();
void ReliefInsertReedit();
void ReliefInsertRecompute(int32_t objectNumber);
// The placement dialog shared by new objects (reEdit 0) and re-edits. A new
// object is stamped with the relief as it was kept as the Undo copy; true
// when the stamp had heights cut at the limit of the relief's cells.
[[nodiscard]] bool RunReliefInsert(TReliefPlacement& p, uint8_t reEdit, std::string& storedName,
                     const std::string& workingName);

}  // namespace zarn
