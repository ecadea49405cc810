// Machining cycles of drawing objects and the milling-property menu.
//
// Cut-outs, support points and "no attribute" are contour markers in the
// move-to Z of each contour; pockets and the drilling cycles are records of
// the machining-property store with the keywords BOHRUN (drill hole), SPIRBO
// (spiral drilling), SENKUN (countersink) and TASCHE (pocket). Radii are
// stored, the dialogs show diameters.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// The cycle of a contour for the machining side, from the move-to Z of the
// contour: kind -996 pocket (no values), -999 drill hole (radius), -998
// spiral drilling (radius, second value, variant 2 or 4), -997 countersink
// (first value, second value, half angle, radius). Kind 0 and all values 0
// for an untagged contour or a record without a cycle keyword.
void ReadCycleProperties(float z, int16_t& kind, double& first, double& second, double& third,
                         double& fourth);

}  // namespace zarn
