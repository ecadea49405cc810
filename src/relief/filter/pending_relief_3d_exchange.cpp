// Least forms (see pending_relief_3d_exchange.h).
#include "relief/filter/pending_relief_3d_exchange.h"

#include "shell/pending_commands.h"

namespace zarn {

void ExportReliefDxfCommand() { ShowNotAvailableNote(); }
void ConverterImportMenu() { ShowNotAvailableNote(); }

}  // namespace zarn
