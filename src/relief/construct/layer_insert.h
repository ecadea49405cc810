// The relief layer insert ("EINFÜG"): an object whose raster is the relief
// of another drawing layer, rebuilt from that layer's own objects into an
// empty relief and merged into the current layer's relief by the object's
// combine mode. Its outline is a rectangle around the work area. Insertion
// is one level deep: an insert met while another is computed is refused.
//
// While the other layer computes, the current layer's relief waits as
// RelLay<n>.TMR; on every way out the kept layer is current again and its
// relief is RELAR0.TMR again.
#pragma once

#include <cstdint>

namespace zarn {

// Set while a layer insert computes another layer's relief.
extern uint8_t LayerInsertNesting;

// Code 1804: new 1 for a new object, 0 to re-edit the one in the selection.
void LayerInsertCommand(uint8_t isNew);
// Another layer's relief computed from its objects and merged as object n;
// false when that relief could not even be started (error text 8): then
// the layer, the relief and RO<n>.TMR stay as they were.
bool ComputeLayerInsert(int16_t layer, uint8_t mode, uint8_t redraw, int32_t n);
// Not the current layer and a relief object among its first 500 records;
// otherwise the warning and false.
bool LayerUsable(int16_t layer);
void ChooseInsertLayer(int16_t& layer);
// The layer's relief computed into the current relief, that layer made
// current; the relief as it was becomes the one-step backup first (Undo
// relief gives it back, the layer stays). When the backup or the emptied
// relief cannot be written (error text 8), or the layer holds no relief
// object (a box that says so), the layer and the relief stay as they were.
void CopyFromLayer(int16_t layer);
// Whether the layer's file holds a relief object anywhere.
bool LayerFileHoldsReliefObjects(int16_t layer);
bool ObjectRasterMatchesRelief(int32_t n);
void RecomputeLayerInsert(int32_t n);

}  // namespace zarn
