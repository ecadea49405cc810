// The least forms of the commands whose subsystems are not in this version
// yet (see pending_commands.h).
#include "shell/pending_commands.h"

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "fonts/text_line_file.h"
#include "machining/tool_table.h"
#include "drawing/array_copies.h"
#include "drawing/contour_direction.h"
#include "drawing/drag_transform.h"
#include "drawing/selection_handles.h"
#include "toolpaths/layer_clearing.h"
#include "toolpaths/offset_commands.h"
#include "geometry/stroke_outline.h"
#include "drawing/undo.h"
#include "ui/status_line.h"
#include "ui/view_content.h"

namespace zarn {

// Nothing here sets it back to 0, so a caller that wants to notice a new note has to clear it
// beforehand.
uint8_t NotAvailableNoted = 0;

void ShowNotAvailableNote() {
  WriteStatusLine(1, GetText(kTextNotAvailable, -39), kStatusWhite, kStatusBlack);
  NotAvailableNoted = 1;
}

// Use this where the command itself is missing: it also ends the command. ShowNotAvailableNote
// leaves CommandCode alone, which suits a caller that still needs the code afterwards.
void CommandNotAvailable() {
  ShowNotAvailableNote();
  CommandCode = 0;
}


}  // namespace zarn
