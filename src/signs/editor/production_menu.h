// The sign production menu: a guided sequence through a sign job (the
// plate from a background picture or the work-area dialog, the tool, help
// lines, the texts, the toolpaths and the output), with the items of the
// current stage highlighted.
#pragma once

#include <cstdint>

namespace zarn {

inline constexpr int16_t kProductionSection = 58;
inline constexpr int16_t kProductionTitle = 3893;

// 0 plate and tool, 1 help lines and texts, 2 toolpaths and output.
extern uint8_t ProductionStage;

// Code 1318.
void SignProductionMenu();
// One item of the menu; mask bit 1 plate defined, bit 2 tool chosen. False
// when the item leaves the menu (9 or cancel).
bool ProductionMenuItem(int item, uint8_t& mask);
// Item 1: the plate from a background picture.
void PlateFromBackgroundPicture(uint8_t& mask);

}  // namespace zarn
