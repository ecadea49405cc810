// Least form of the reader of an object's machining cycle, which the
// machining-property menu owns: the conversion of a drawing into a job asks
// it for the cycle of each object contour.
#pragma once

#include <cstdint>

namespace zarn {

// For a contour tag -(1000 + n): the cycle stored for object n ("TASCHE",
// "BOHRUN", "SPIRBO", "SENKUN", looked for in this order) and its values;
// kind 0 and all values 0 otherwise.
void ReadCycleProperties(float z, int16_t& kind, double& first, double& second, double& third,
                         double& fourth);

}  // namespace zarn
