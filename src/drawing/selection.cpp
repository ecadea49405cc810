#include "drawing/selection.h"

#include "foundation/element_file_utils.h"
#include "foundation/folders.h"

namespace zarn {

uint8_t SelectionActive = 0;

std::string SelectionFilePath() { return WorkFolder + kSelectionFileName; }

void DiscardSelection() {
  CreateEmptyFile(SelectionFilePath());
  SelectionActive = 0;
}

}  // namespace zarn
