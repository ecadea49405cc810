// The layer colours: the colour number each drawing layer is shown in.
// Drawing element records and files is in ui/element_display.h.
#pragma once

#include <cstdint>

namespace zarn {

// The colour number of a layer: the table entry (layer mod 50) mod 27,
// remainders toward zero; a negative remainder gives 6. Layers 27 to 49
// repeat the colours of layers 0 to 22.
int16_t LayerColour(int16_t layer);
// The table itself: 0 is 8 (7 on a black background, BackgroundColour 274),
// 1 to 10 are 6, 2, 3, 1, 5, 14, 10, 11, 9, 13, and k from 11 on is k + 5.
int16_t LayerColourIndex(int16_t k);
// LayerColour as on the white background, whatever the scheme in use:
// stored defaults (the tool table's colours) must not depend on it.
int16_t SchemeFreeLayerColour(int16_t layer);

// The colour number drawing commands use by default; callers set it.
extern int16_t CurrentDrawingColour;

}  // namespace zarn
