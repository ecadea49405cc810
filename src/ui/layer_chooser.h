// The layer chooser panel: one panel for every command that picks layers,
// whether to make one current, to switch layers on and off, or to mark them
// for deleting or exporting. It shows one cell per layer in two columns with
// the layer number, the tool of the same number, the record count and, in
// most modes, the sign-text lines of the layer.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_file_utils.h"
#include "ui/buttons.h"

namespace zarn {

// Panel modes (the header text and what a click on a cell does).
enum LayerPanelMode : int16_t {
  kLayerPanelChoose = 0,        // a click makes the layer current and ends
  kLayerPanelChooseEdit = 1,    // as 0, with edit buttons that switch layers on and off
  kLayerPanelVisibility = 2,    // toggles; centred, a click outside cancels
  kLayerPanelChoose3 = 3,
  kLayerPanelChooseAny = 4,     // the current layer itself may be chosen
  kLayerPanelChoose5 = 5,
  kLayerPanelDelete = 6,        // marks layers to delete
  kLayerPanelExport = 7,        // marks layers to export, with a name field
  kLayerPanelExportGraphic = 8,
  kLayerPanelMark9 = 9,
  kLayerPanelChooseFixed = 10,  // chooses, the mode button does nothing
  kLayerPanelMark11 = 11,
  kLayerPanelVisibility12 = 12,
};

// Where the panel lies for a mode and the current HighestLayer and screen.
struct TLayerPanelGeometry {
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  int16_t ColumnGap = 0;      // extra text columns between the two cell columns
  int16_t EditWidth = 0;      // edit-button width in text columns
  int16_t RowsPerColumn = 0;  // ceil((HighestLayer + 1) / 2)
  int16_t Rows = 0;           // height of the saved band in 16-pixel rows
};
TLayerPanelGeometry LayerPanelGeometry(int16_t mode, int16_t extraRows);
// The cell of layer a (and the edit button right of it) within the panel.
TButtonRec LayerPanelCell(const TLayerPanelGeometry& g, int16_t layer);
TButtonRec LayerPanelEditButton(const TLayerPanelGeometry& g, int16_t layer);
// Column (0 or 1) and row of layer a's cell.
void LayerPanelCellPlace(const TLayerPanelGeometry& g, int16_t layer, int16_t& column,
                         int16_t& row);

// Runs the panel. Mode 1 returns true when an edit button switched a layer;
// the other modes true when a layer was chosen or the mode button (or F1)
// confirmed. The flags and the name (at most maxNameLength characters) are
// always copied back, so toggles made before a cancel stay. The choosing
// modes change CurrentLayer.
bool RunLayerPanel(int16_t mode, uint8_t (&flags)[kLayerTableSize], int16_t extraRows,
                   int16_t maxNameLength, std::string& name);
// RunLayerPanel without extra rows and with an empty name.
bool RunLayerPanelPlain(int16_t mode, uint8_t (&flags)[kLayerTableSize]);
// Lets the user pick a layer number for a field: the panel runs in mode 4
// with n shown as the current layer; n receives the choice and CurrentLayer
// is put back.
bool ChooseLayerNumber(int16_t& n);

}  // namespace zarn
