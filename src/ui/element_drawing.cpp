/*
 * Folds a layer number into the table range and looks up its colour number there. Both public
 * layer functions share that table: one follows the current background, the other passes a fixed
 * false and so never reads the colour scheme.
 */
#include "ui/element_drawing.h"

#include "ui/screen_palette.h"

namespace zarn {

namespace {

int16_t TableColour(int16_t k, bool blackBackground) {
  static constexpr int16_t kFirst[11] = {8, 6, 2, 3, 1, 5, 14, 10, 11, 9, 13};
  if (k < 0) return 6;
  if (k == 0) return blackBackground ? 7 : 8;
  if (k <= 10) return kFirst[k];
  return int16_t(k + 5);
}

int16_t TableEntryOf(int16_t layer) { return int16_t((layer % 50) % 27); }

}  // namespace

int16_t LayerColourIndex(int16_t k) { return TableColour(k, BackgroundColour == 274); }

int16_t LayerColour(int16_t layer) { return LayerColourIndex(TableEntryOf(layer)); }

int16_t CurrentDrawingColour = 12;

int16_t SchemeFreeLayerColour(int16_t layer) { return TableColour(TableEntryOf(layer), false); }

}  // namespace zarn
