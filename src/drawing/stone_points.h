// Stone points: a layer of glued stones keeps each stone as a move record
// followed by a draw record at the same point.
#pragma once

#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// True when every record is a move or a draw directly behind a move at the
// same point (within 0.001); an empty list counts as stones.
bool RecordsAreOnlyStones(const std::vector<TElementRec>& records);
// The same test over the whole element file.
bool LayerHoldsOnlyStones(const std::string& file);

}  // namespace zarn
