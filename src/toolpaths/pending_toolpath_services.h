// Toolpath services whose own units are not in this version yet. Each keeps
// the name and signature it will have; until then it does the least its
// callers need.
#pragma once

namespace zarn {

// Appends the work area as a closed rectangle to the current layer (op 11 at
// the lower-left corner, four op-10 records back to it) after an undo step
// of the current layer, and draws it in the layer colour.
void AppendWorkAreaFrame();

}  // namespace zarn
