// Least forms (see pending_relief_milling.h).
#include "relief/filter/pending_relief_milling.h"

#include "shell/pending_commands.h"

namespace zarn {

void ReliefCorrectionMillingCommand() { ShowNotAvailableNote(); }
void ReliefLayerMillingCommand() { ShowNotAvailableNote(); }
void ReliefLayerOutlineCommand() { ShowNotAvailableNote(); }
void ReliefLimitsMenu(uint8_t) { ShowNotAvailableNote(); }
void ExtractByContoursCommand() { ShowNotAvailableNote(); }
void AddBorderCommand() { ShowNotAvailableNote(); }
void ReliefLineClearingCommand() { ShowNotAvailableNote(); }
void ReliefParallelClearingCommand() { ShowNotAvailableNote(); }
void ShowReliefLevels() { ShowNotAvailableNote(); }
bool ExportReliefPaths() { ShowNotAvailableNote(); return false; }

}  // namespace zarn
