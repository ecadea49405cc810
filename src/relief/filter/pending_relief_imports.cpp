// Least forms (see pending_relief_imports.h).
#include "relief/filter/pending_relief_imports.h"

#include "shell/pending_commands.h"

namespace zarn {

// Eleven entry points for relief exchange that all show the same note. They take no arguments,
// return nothing and do no work of their own, so a caller cannot tell that nothing was imported or
// exported.
void ReliefToPcxCommand() { ShowNotAvailableNote(); }
void ReliefToBmpCommand() { ShowNotAvailableNote(); }
void ReliefToJpgCommand() { ShowNotAvailableNote(); }
void ScreenPictureMenu() { ShowNotAvailableNote(); }
void ImportLg1LinesCommand() { ShowNotAvailableNote(); }
void ImportDinIsoLinesCommand() { ShowNotAvailableNote(); }
void ImportMirrorSurfaceCommand() { ShowNotAvailableNote(); }
void ReliefImportMenu() { ShowNotAvailableNote(); }
void ReliefImportShortMenu() { ShowNotAvailableNote(); }
void ReliefExportMenu() { ShowNotAvailableNote(); }
void ReliefExportShortMenu() { ShowNotAvailableNote(); }

}  // namespace zarn
