// The contours of one drawing layer become toolpaths inside the machining
// file while its block is written: each contour is dispatched by its tag
// (the Z of its move-to): cut out inside (-1) or outside (-2) with depth
// passes beside the line, on the line (-4), the machining cycle of a
// property object (-(1000 + n)), or copied unchanged.
#pragma once

#include <cstdint>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

// Contour tags.
inline constexpr float kTagCutInside = -1.0f;
inline constexpr float kTagCutOutside = -2.0f;
inline constexpr float kTagOnLine = -4.0f;

// The option bit of settings section 0, byte 104, that takes the tool's
// effective radius at its depth instead of its tip radius.
inline constexpr uint8_t kOptionWidthAtDepth = 4;

// Converts layer n into the machining file open under the handle (written
// at its end), growing the layer box. tools is the run's copy of the tool
// table; tool n's infeed may be set there for the rest of the run. Esc at a
// block boundary sets the pending code 1; offset failures are shown and the
// contour is crossed out; a pocket whose hatch fails sets 20 + the code.
void ConvertLayerToJob(int16_t layer, int16_t handle, TBoxRec& layerBox, uint8_t options,
                       TToolRec* tools);

}  // namespace zarn
