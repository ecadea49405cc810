// The layer panel: the layer list, a column of numbered cells at the left
// edge of the screen that shows every layer in its colour.
//
// Besides the list it holds the layer commands (choosing the current layer,
// switching layers on and off, deleting layers, a click on the list) and the
// small queries over the layer files. Missing layer files count as empty.
#pragma once

#include <cstdint>

#include "foundation/element_records.h"

namespace zarn {

// Height of one layer cell; layer n's cell begins at LayerListArea.Top + 20 n.
constexpr int16_t kLayerCellHeight = 20;

// One cell per layer 0 .. HighestLayer, as far as the cells fit above the
// bottom of the drawing area: a visible layer in its colour with its number
// in the contrast colour, a hidden one white with a grey number.
void DrawLayerList();

// Layer file kinds of the queries.
enum LayerKind : uint8_t {
  kDrawingLayers = 0,   // "Layer" n ".TMP"
  kToolpathLayers = 1,  // "WLayer" n ".TMP"
  kPathLayers = 2,      // "PLayer" n ".TMP"
};

// The layer button command: the chooser panel makes a layer current (with
// redraw, the edit buttons also switch layers on and off, and the drawing is
// redrawn when one was switched). A changed current layer gets the
// selection back into the old layer, a new window title and the log line
// "AktLayer# n".
void ChooseActiveLayer(bool redraw);
// A click at (CursorX, CursorY) on the layer list makes that layer current.
void LayerListClick();
// Offers the layers to mark for deleting; the marked layer files are emptied
// after an undo snapshot of all layers.
void DeleteLayers();

// True as soon as one layer 0 .. HighestLayer of the kind exists with records.
bool AnyLayerHasData(uint8_t kind);
// Whether a drawing layer with a record count holds records, and whether the
// sign's text-line file holds text.
void DrawingHasContent(bool& layersHaveData, bool& signHasText);
// Creates every drawing layer file 0 .. HighestLayer that is missing.
void CreateMissingLayerFiles();
// Kind 0 the record counts of the drawing layers; kinds 1 and 2 the records
// of the layer files 0 .. 15 of that kind; any other kind 0.
int32_t SumLayerRecords(uint8_t kind);
// The box around the points of the visible layers of kind (kind & 3); a box
// that stays empty on any side becomes the work area unless kind has bit 7.
void LayersBoundingBox(uint8_t kind, TBoxRec& box);

}  // namespace zarn
