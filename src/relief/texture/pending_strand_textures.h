// The strand textures that the relief module reaches before their units
// arrive: each shows the "not available" note. Delete this file when they
// are built.
#pragma once

#include <cstdint>

namespace zarn {

// Code 1817
void WeaveTextureCommand(uint8_t isNew);
// Code 1818
void ZoneWeaveTextureCommand(uint8_t isNew);

}  // namespace zarn
