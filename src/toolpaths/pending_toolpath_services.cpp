/*
 * Adds the border of the work area to the current layer file as one move and four draws, then
 * draws the same rectangle on the screen.
 */
#include "toolpaths/pending_toolpath_services.h"

#include <vector>

#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/ram_file.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "ui/pointer_input.h"
#include "ui/world_view.h"

namespace zarn {

void AppendWorkAreaFrame() {
  const float l = WorkArea.Min.X, b = WorkArea.Min.Y, r = WorkArea.Max.X, t = WorkArea.Max.Y;
  // Must come before the append, or the saved state would already contain the frame.
  SaveUndo(kUndoCurrentLayer);
  std::string name;
  CurrentLayerFileName(name);
  TElementArray frame;
  AllocElementArrayN(frame, 5);
  frame.Records[0] = MakeElementRec(kOpMove, l, b, 0);
  frame.Records[1] = MakeElementRec(kOpDraw, r, b, 0);
  frame.Records[2] = MakeElementRec(kOpDraw, r, t, 0);
  frame.Records[3] = MakeElementRec(kOpDraw, l, t, 0);
  // Returns to the first corner, which closes the rectangle.
  frame.Records[4] = MakeElementRec(kOpDraw, l, b, 0);
  uint32_t written = 0;
  AppendElementArray(name, frame, written);
  HideCursor();
  SetColorMode(platform::kRop2CopyPen, CurrentLayerColour());
  MoveToWorld(l, b);
  LineToWorld(r, b);
  LineToWorld(r, t);
  LineToWorld(l, t);
  LineToWorld(l, b);
  ResetWriteMode();
  UpdateCurrentLayerCount();
  // Waits until the button is up, so a click still held is not taken as the next input.
  WaitMouseRelease();
}

}  // namespace zarn
