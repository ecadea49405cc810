#include "shell/screen_layout.h"

#include <algorithm>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "ui/buttons.h"
#include "ui/pointer_input.h"
#include "ui/progress_bar.h"
#include "ui/world_view.h"

namespace zarn {

void ApplyScreenLayout() {
  GetClientSize(ScreenLastColumn, ScreenLastRow);
  const int16_t width = int16_t(ScreenLastColumn + 1);
  const int16_t height = int16_t(ScreenLastRow + 1);
  TopBandHeight = 51;
  SidePanelX = int16_t(width - 176);
  SidePanelUpperArea = TScreenAreaRec{1, SidePanelX, TopBandHeight, width,
                                      int16_t(std::min<int>(TopBandHeight + 478, height))};
  SidePanelLowerArea = TScreenAreaRec{1, SidePanelX, SidePanelUpperArea.Bottom, width, height};
  ProgressShown = 1;

  const int16_t regionTop = TopBandHeight;
  const int16_t regionBottom = ScreenLastRow;
  SetFullViewPort();
  ResetWriteMode();
  SetLineStyle(0, 0xFFFF, 1);
  SetColor(274);
  DrawLine(0, regionTop - 1, width, regionTop - 1);

  uint8_t display[122] = {};
  ReadSection(3, display, sizeof display);
  const bool listShown = display[86] != 0 && display[86] != 'N';
  LayerListArea = TScreenAreaRec{uint8_t(listShown), 0, regionTop, int16_t(listShown ? 21 : 0),
                                 listShown ? regionBottom : regionTop};
  ShowRulers = display[85] != 0 && display[85] != 'N' ? 1 : 0;
  const int16_t rulers = ShowRulers ? 14 : 0;
  SetDrawingArea(TScreenAreaRec{ShowRulers, int16_t(LayerListArea.Right + rulers),
                                int16_t(regionTop + rulers), int16_t(SidePanelX - 1),
                                regionBottom});
  DrawTopButtonBar();
}

}  // namespace zarn
