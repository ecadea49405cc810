// The relief object lifecycle in the least form the relief module needs
// until its own units arrive: the new relief, the object commands, the
// recompute of all objects and the relief layer insert each show the "not
// available" note. The recompute hook and the remembered position of the
// object list are the globals those units will own. Delete this file when
// they are built.
#pragma once

#include <cstdint>
#include <functional>

namespace zarn {


// Code 1733
void ObjectOrderCommand();
// Code 1734
void ReliefObjectListCommand();
// Code 1775
void ReplaceOutlineCommand();
// Code 1804
void LayerInsertCommand(uint8_t isNew);

}  // namespace zarn
