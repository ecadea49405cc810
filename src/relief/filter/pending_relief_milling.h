// The relief milling commands, limits and borders that the relief module
// reaches before their units arrive: each shows the "not available" note
// and writes no path. Delete this file when they are built.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"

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

// The relief in sourceName written as targetName with a border of `width`
// mm on all four sides: mode 'J' repeats the edge cells outward, any other
// fills the border at `level` (mm above the Z offset). The pending error
// code tells a failure. (Least form until the border unit arrives.)
void AddBorderToReliefFile(char mode, const std::string& sourceName,
                           const std::string& targetName, float level, float width);
// Every op-10, 11 and 12 record of the element file clamped into the box
// (X1, Y1 of the first record, X2, Y2 of the second), in place.
void ClampContoursToBox(const std::string& fileName, const TElementRec (&box)[2]);

}  // namespace zarn
