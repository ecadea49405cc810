// Least form of the gradation curve until the raster module brings it: the
// depths of a modulated path file are left as they are.
#pragma once

#include <string>

namespace zarn {

void ApplyGradationToFile(const std::string& file, float gradation, float fullDepth);

}  // namespace zarn
