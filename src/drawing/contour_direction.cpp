/*
 * Turns the selected contours round in the selection file; the undo snapshot comes after the
 * machining data question, so a refusal leaves without taking one.
 */
#include "drawing/contour_direction.h"

#include "drawing/machining_records.h"
#include "drawing/orientation.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "ui/view_content.h"

namespace zarn {

void ReverseSelection() {
  if (SelectionActive == 0) return;
  const std::string selection = SelectionFilePath();
  if (!AskRemoveMachiningData(selection, 12, 7)) return;
  SaveUndo(kUndoCurrentLayer | kUndoSelection);
  ReverseContours(selection, 12);
  if (ScreenOptions & kShowPathDirections) RequestRedraw(2);
}

}  // namespace zarn
