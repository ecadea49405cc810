// Least forms (see pending_special_milling.h).
#include "relief/texture/pending_special_milling.h"

#include "shell/pending_commands.h"

namespace zarn {

void ReliefMillingDiagnosisCommand() { ShowNotAvailableNote(); }
void ReliefLayerSeriesCommand() { ShowNotAvailableNote(); }

}  // namespace zarn
