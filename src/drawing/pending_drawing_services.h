// Drawing services whose own units are not in this version yet. Each keeps
// the name and signature it will have; until then it does the least its
// callers need.
#pragma once

#include <string>

namespace zarn {

// Removes contours that repeat another one. For now: leaves the file as it is.
void RemoveDuplicateContours(const std::string& name);

}  // namespace zarn
