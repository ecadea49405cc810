// The line-driven reliefs and curve-net surfaces that the relief module
// reaches before their units arrive: each shows the "not available" note.
// Delete this file when they are built.
#pragma once

#include <cstdint>

namespace zarn {

// Code 1742
void EngravedLineSettingsMenu();
// Code 1743
void EngravedLineInputCommand();
// Code 1726
void GridSurfaceCommand(uint8_t isNew);

}  // namespace zarn
