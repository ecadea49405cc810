// The layer panel: the layer list, a column of numbered cells at the left
// edge of the screen that shows every layer in its colour.
//
// So far this unit holds what the drawing-area frame draws, the layer list
// itself; the layer commands (choosing the current layer, switching layers
// on and off, deleting layers) and the layer-file queries come with the
// layer chooser panel.
#pragma once

#include <cstdint>

namespace zarn {

// Height of one layer cell; layer n's cell begins at LayerListArea.Top + 20 n.
constexpr int16_t kLayerCellHeight = 20;

// One cell per layer 0 .. HighestLayer, as far as the cells fit above the
// bottom of the drawing area: a visible layer in its colour with its number
// in the contrast colour, a hidden one white with a grey number.
void DrawLayerList();

}  // namespace zarn
