// The relief milling commands, limits and borders that the relief module
// reaches before their units arrive: each shows the "not available" note
// and writes no path. Delete this file when they are built.
#pragma once

#include <cstdint>

namespace zarn {

// Code 1757
void ReliefCorrectionMillingCommand();
// Code 1760
void ReliefLayerMillingCommand();
// Code 1761
void ReliefLayerOutlineCommand();
// Code 1762 (with 0)
void ReliefLimitsMenu(uint8_t fieldDialog);
// Code 1768
void ExtractByContoursCommand();
// Code 1786
void AddBorderCommand();
// Code 1787
void ReliefLineClearingCommand();
// Code 1788
void ReliefParallelClearingCommand();
// Code 1806
void ShowReliefLevels();
// Code 9926; true when the paths went out
bool ExportReliefPaths();

}  // namespace zarn
