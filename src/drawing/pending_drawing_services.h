// Drawing services whose own units are not in this version yet. Each keeps
// the name it will have; until then it does the least its callers need.
#pragma once

#include <cstdint>

namespace zarn {

// The job menu's flag: 1 when job-wide commands work on all drawing
// layers, otherwise on the current layer only. The job menu is not in this
// version yet, so it stays 0.
extern uint8_t AllLayersMode;

}  // namespace zarn
