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

// The one-time notice of the Z-warning setting. Least form: while the
// setting is off, the warning of texts 2045 and 2331, then the setting on.
void EnableZWarning();

}  // namespace zarn
