// The sign editor's entry commands (see sign_entries.h).
#include "signs/editor/sign_entries.h"

#include <string>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "shell/pending_commands.h"

namespace zarn {

void SelectThenEditTextLine(uint8_t mode) {
  std::string layerFile;
  CurrentLayerFileName(layerFile);
  SelectCommand(layerFile, mode);
  EditTextLineAtPick(uint8_t(CurrentLayer));
}

}  // namespace zarn
