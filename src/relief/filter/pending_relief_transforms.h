// The whole-relief mirror and filter menus that the relief module reaches
// before their units arrive: each shows the "not available" note. Delete
// this file when they are built.
#pragma once

#include <cstdint>

namespace zarn {

// Code 1738
void ReliefMirrorMenu();
// Code 1741
void ReliefFilterMenu();
// Switches the Z-warning setting on (heights shown with the Z offset).
void EnableZWarning();

}  // namespace zarn
