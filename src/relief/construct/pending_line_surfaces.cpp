// Least forms (see pending_line_surfaces.h).
#include "relief/construct/pending_line_surfaces.h"

#include "shell/pending_commands.h"

namespace zarn {

void EngravedLineSettingsMenu() { ShowNotAvailableNote(); }
void EngravedLineInputCommand() { ShowNotAvailableNote(); }
// The isNew flag goes unread: a new surface and an existing one get the same note.
void GridSurfaceCommand(uint8_t) { ShowNotAvailableNote(); }

}  // namespace zarn
