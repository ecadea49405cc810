// Drawing services whose own units are not in this version yet. Each keeps
// the name and signature it will have; until then it does the least its
// callers need.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// The menu of copies of the whole job in rows or tiles for the layer
// families of the flags. For now: tells the user in status line 1 that the
// copies are not available and copies nothing.
void JobCopiesMenu(uint8_t familyFlags);

}  // namespace zarn
