// Constructions whose own units are not in this version yet: ellipses,
// polygons, stars and rectangles (codes 96, 97, 109-112, 118-122, 132,
// 230-235), splines (95, 218) and slots (136). They tell the user in status
// line 1 that the command is not available and leave the command code at 0.
// Remove a code here when its unit arrives.
#pragma once

#include <cstdint>

namespace zarn {

struct TConstructionState;

// Whether a construction code belongs to the constructions above.
bool IsLaterConstruction(int16_t code);
// What each of them does until then.
void LaterConstruction(TConstructionState& s);

}  // namespace zarn
