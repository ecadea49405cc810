// The least forms of the font editor's later commands (see
// pending_font_tools.h).
#include "fonts/pending_font_tools.h"

#include "shell/pending_commands.h"

namespace zarn {

void ImportType1Font(TFontEditState&) { ShowNotAvailableNote(); }
void ImportWindowsFont() { ShowNotAvailableNote(); }

void ConvertToPathFont(TFontEditState&) { ShowNotAvailableNote(); }
void AutoKerningCommand(TFontEditState&) { ShowNotAvailableNote(); }

}  // namespace zarn
