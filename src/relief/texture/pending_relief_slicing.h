// Temporary: the two construction commands until their units land.
#pragma once
#include <cstdint>
namespace zarn {
void ReliefInsertTool();
void Effect3DCommand(uint8_t isNew);
}  // namespace zarn
