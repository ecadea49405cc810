// The relief milling commands, limits and borders that the relief module
// reaches before their units arrive: each command shows the "not
// available" note and writes no path; the border routine that the relief
// tool correction needs has its least behaviour. Delete this file when
// they are built.
#pragma once

#include <cstdint>
#include <string>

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

// Widens a 16-bit relief file by a border of Round(width / cell size) cells
// (at least 1) on every side into the target, the origin moved out by it:
// mode 'J' repeats the edge cells, any other mode fills the border at the
// level (mm; less the source's Z offset while the Z warning is on) as a
// count held to the header's range. Relief state 2 for a source without
// cells, 4 when the widened relief would be too wide.
void AddBorderToReliefFile(char mode, const std::string& sourceName,
                           const std::string& targetName, float level, float width);

}  // namespace zarn
