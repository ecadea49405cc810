// The ellipsoid dome ("ELLIPS"): a cap cut from an ellipsoid with the
// semi-axes RX (X), RY (Y) and RY (Z) around one centre point, raised
// (height H > 0) or sunk as a dish (H < 0). The object's outline is the
// centre alone: a tagged move-to and a draw on the same point.
//
// Inside these routines the height is held negated, S = -H, and S is what
// the property line stores.
#pragma once

#include <cstdint>
#include <functional>

#include "relief/model/raster/relief_raster.h"

namespace zarn {

struct TMenuRec;

// Command 1727: a new dome at the centre of the view.
void DomeCommand();
// The re-edit of the dome whose single tagged point is in the selection.
void DomeReEdit();
// The recompute of object n.
void RecomputeDome(int32_t n);
// The dome around (x, y) into a construction raster, merged by the mode;
// nothing for |s| or a radius below 0.001.
void ComputeDome(uint8_t mode, uint8_t show, float x, float y, float s, float rx, float ry);
// The kernel: each cell takes the greater of its count and the cap's
// height above the base; Esc between rows sets the pending error code.
void DomeFill(TReliefRaster& raster, int32_t& row, uint8_t show, float x, float y, float s,
              float rx, float ry, float base);

// The base half-widths of a cap of height |s|: BY = sqrt(RY^2 - (RY -
// |s|)^2) and BX = BY RX / RY.
void DomeBaseHalfWidths(float s, float rx, float ry, double& bx, double& by);
// The limit of the height spinner: min(RX, RY) - 0.001.
float DomeHeightLimit(float rx, float ry);

// The accept rule: text 1984 when |s| is not below both radii; false
// (nothing to store) for |s| or a radius below 0.001; else s clamped to
// RX - 0.001, then to RY - 0.001, its sign kept.
bool AcceptDomeValues(float& s, float rx, float ry);

// The limits and the step of a live spinner of the dome menu (entry 2 H,
// 3 RX, 4 RY, 5 RX and RY together) for the current values.
struct TDomeSpinnerLimits {
  float Value = 0, Min = 0, Max = 0, Step = 0;
};
TDomeSpinnerLimits DomeSpinnerLimits(int32_t entry, float h, float rx, float ry);

// The interactive steps of the dome menu, replaceable by tests: the menu
// run (RunWideMenu), the live spinner of an entry and the field dialog
// (centre X, centre Y, H, RX, RY; false when cancelled).
struct TDomeRoutines {
  std::function<void(TMenuRec& menu)> RunMenu;
  std::function<void(int32_t entry, float& h, float& rx, float& ry)> Spinner;
  std::function<bool(float& x, float& y, float& h, float& rx, float& ry)> FieldDialog;
};
TDomeRoutines& DomeRoutines();
void ResetDomeRoutines();

}  // namespace zarn
