// The relief view settings menu (relief command 1115): how the relief is
// drawn (colour by height, slope picture with its contrast, shaded
// picture), the relief objects and clipboard switches and the palette.
// Every change is logged; the menu stays open until the user leaves it.
#pragma once

namespace zarn {

// True when a setting changed and the menu was left with its OK item (the
// caller then redraws).
bool ReliefViewSettingsMenu();

}  // namespace zarn
