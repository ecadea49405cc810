#include "drawing/wide_lines.h"

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "platform/canvas.h"
#include "ui/element_display.h"

namespace zarn {

void DrawToolPreview(const std::string& name, uint8_t /*flags*/, int16_t colour) {
  if (name.empty() || !FileExists(name)) return;
  PendingErrorCode = 0;
  // The centre line of the path; its width follows with the wide pen.
  DrawElementFile(name, platform::kRop2CopyPen, colour, 0);
}

}  // namespace zarn
