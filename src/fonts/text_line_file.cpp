#include "fonts/text_line_file.h"

namespace zarn {

// Text lines are drawn through the stroke fonts, which are not there yet.
void DrawSignTexts() {}

}  // namespace zarn
