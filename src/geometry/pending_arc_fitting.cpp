/*
 * Reads all the records into memory before writing them out in one call, and returns early when
 * there are none.
 */
#include "geometry/pending_arc_fitting.h"

#include "drawing/drawing_layers.h"
#include "foundation/ram_file.h"

namespace zarn {

void FitArcs(const std::string& source, const std::string& target, uint8_t, float, float, float) {
  TElementArray records;
  LoadElementArrayQuiet(source, records);
  if (records.Count <= 0) return;
  uint32_t written = 0;
  SaveElementArray(target, records, written);
}

}  // namespace zarn
