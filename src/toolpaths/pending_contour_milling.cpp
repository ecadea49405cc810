/*
 * Asks about the selection file's machining data and reports that no path was written.
 */
#include "toolpaths/pending_contour_milling.h"

#include "drawing/machining_records.h"
#include "drawing/selection.h"

namespace zarn {

bool ContourMillForObject() {
  AskRemoveMachiningData(kSelectionFileName, 12, 7);
  return false;
}

}  // namespace zarn
