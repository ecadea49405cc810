// The relief editing tools that the relief module reaches before their
// units arrive: each shows the "not available" note. Delete this file when
// they are built.
#pragma once

#include <cstdint>

namespace zarn {

// Code 1710
void RowProfileCommand();
// Code 1711
void CellEditCommand();
// Code 1712
void RampLineCommand();
// Code 1713
void BrushWindowCommand();
// Code 1719
void ReliefHeightMenuCommand();
// Code 1789
void ReliefFloorCommand();

}  // namespace zarn
