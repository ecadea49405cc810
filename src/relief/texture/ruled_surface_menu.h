// The ruled-surface picture menu of the relief module (code 1802): six
// kinds of ruled surface, each with its picture. It is a catalogue: the
// choice is returned and nothing is started or changed.
#pragma once

#include <cstdint>

namespace zarn {

// 1 to 6 for the entry chosen, 0 when cancelled.
int16_t RuledSurfaceMenu();

}  // namespace zarn
