/*
 * Tests whether records are nothing but stone points by comparing each draw with the record before
 * it.
 */
#include "drawing/stone_points.h"

#include "geometry/basic_geometry.h"
#include "geometry/record_lists.h"

namespace zarn {

bool RecordsAreOnlyStones(const std::vector<TElementRec>& records) {
  for (size_t i = 0; i < records.size(); ++i) {
    const TElementRec& r = records[i];
    // A move passes unchecked, so one without its draw still counts.
    if (r.Op == kOpMove) continue;
    if (r.Op != kOpDraw || i == 0) return false;
    const TElementRec& m = records[i - 1];
    if (m.Op != kOpMove || !SamePoint(PointXY{m.X, m.Y}, PointXY{r.X, r.Y})) return false;
  }
  return true;
}

bool LayerHoldsOnlyStones(const std::string& file) {
  return RecordsAreOnlyStones(LoadRecordList(file));
}

}  // namespace zarn
