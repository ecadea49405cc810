// Least forms (see pending_relief_render.h).
#include "relief/filter/pending_relief_render.h"

#include "shell/pending_commands.h"

#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_views.h"

namespace zarn {

bool ReliefViewSettingsMenu() { ShowNotAvailableNote(); return false; }
void ShowHeightLineView() { ShowNotAvailableNote(); }
void RenderMenu() { ShowNotAvailableNote(); }

// The name is asked for at each call, so the preview follows whichever relief is current then, and
// no picture is kept between calls.
void DrawRenderedPreview() { DrawReliefShaded(CurrentReliefName()); }

}  // namespace zarn
