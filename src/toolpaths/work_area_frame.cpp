/*
 * Writes the edges of WorkArea as elements at the end of the current layer, then draws the same
 * rectangle twice so that it flashes and ends in the layer's own colour.
 */
#include "toolpaths/work_area_frame.h"

#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "machining/record_streams.h"
#include "ui/pointer_input.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

void DrawFrame(int16_t colour) {
  const int16_t keep = GetColor();
  SetColor(colour);
  TBoxRec box = WorkArea;
  DrawBox(box);
  SetColor(keep);
}

}  // namespace

void AddWorkAreaFrame() {
  // Without a snapshot the layer file stays untouched.
  if (!SaveUndo(1)) return;
  const float l = WorkArea.Min.X, b = WorkArea.Min.Y, r = WorkArea.Max.X, t = WorkArea.Max.Y;
  std::string layer;
  CurrentLayerFileName(layer);
  {
    // The inner block ends the sink's life before UpdateCurrentLayerCount runs.
    TRecordSink out(layer, true, 5, false);
    out.Put(TElementRec{kOpMove, l, b, 0});
    out.Put(TElementRec{kOpDraw, r, b, 0});
    out.Put(TElementRec{kOpDraw, r, t, 0});
    out.Put(TElementRec{kOpDraw, l, t, 0});
    out.Put(TElementRec{kOpDraw, l, b, 0});
  }
  UpdateCurrentLayerCount();
  DrawFrame(13);
  Delay(150);
  DrawFrame(CurrentLayerColour());
  Delay(150);
  WaitMouseRelease();
}

}  // namespace zarn
