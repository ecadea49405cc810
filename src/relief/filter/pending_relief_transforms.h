// The whole-relief mirror and filter menus that the relief module reaches
// before their units arrive: each shows the "not available" note; and the
// row reversal of a relief file in the least form the relief layer insert
// needs. Delete this file when they are built.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Code 1738
void ReliefMirrorMenu();
// Code 1741
void ReliefFilterMenu();
// Switches the Z-warning setting on (heights shown with the Z offset).
void EnableZWarning();
// A 16-bit relief file copied into a second file with its rows in reverse
// order; a header that cannot be read leaves the target unwritten.
void ReverseReliefRows(const std::string& sourceName, const std::string& targetName);

}  // namespace zarn
