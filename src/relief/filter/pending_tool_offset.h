// The relief tool-correction command in the least form the relief module
// needs until the tool-shape offset arrives: it shows the "not available"
// note. Delete this file when it is built.
#pragma once

#include <cstdint>

namespace zarn {

// Code 1756
void ReliefToolCorrectionCommand();

}  // namespace zarn
