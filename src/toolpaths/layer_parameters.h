// Command 702: the contour-milling parameters stored for the current layer
// (settings section 80) are edited in a short or full form and the layer
// is then machined with them into its target layer.
#pragma once

#include <cstdint>

#include "toolpaths/layer_clearing.h"

namespace zarn {

// The target layer proposed for a layer whose entry names none (-1 or the
// layer itself): 16 layers further on, counted round the drawing's layers.
int16_t ProposedTargetLayer(int16_t layer, int16_t highestLayer);

void LayerMachiningParameters();

}  // namespace zarn
