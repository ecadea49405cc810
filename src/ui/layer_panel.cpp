#include "ui/layer_panel.h"

#include <string>

#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "ui/element_display.h"
#include "ui/ui_colours.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kCellRight = 20;

void DrawLayerCell(int16_t layer, int32_t y, int16_t fill, int16_t text) {
  SetFillStyle(1, fill);
  DrawFilledRect(0, y, kCellRight, y + kLayerCellHeight);
  SetColor(15);
  DrawRectOutline(0, y, kCellRight, y + kLayerCellHeight);
  SetPenRGB(ShadowColour());
  DrawLine(1, y + 19, 19, y + 19);
  LineToXY(19, y + 1);
  SetColor(text);
  OutTextArial(10, y + 6, std::to_string(layer));
}

}  // namespace

void DrawLayerList() {
  SetTextJustify(1, 2);
  // Layer numbers stay below the size of the visibility table.
  const int16_t last = HighestLayer < kLayerTableSize ? HighestLayer : kLayerTableSize - 1;
  for (int16_t i = 0; i <= last; ++i) {
    const int32_t y = int32_t(LayerListArea.Top) + kLayerCellHeight * i;
    if (!(y + kLayerCellHeight < ScreenBottom)) break;
    if (LayerVisible[i] != 0)
      DrawLayerCell(i, y, LayerColour(i), ContrastTextColour(i));
    else
      DrawLayerCell(i, y, 15, 7);
  }
  SetTextJustify(0, 2);
}

}  // namespace zarn
