// Looking at the progress field (175 x 16 pixels at the top right of the
// side panel): whether an operation left its bar there.
#pragma once

#include <cstdint>

#include "foundation/drawing_device.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "ui/pointer_input.h"
#include "ui/progress_bar.h"

namespace zarn::testing {

// Shows the bar while it lives; gives the setting back when it goes.
class ShownProgress {
 public:
  ShownProgress() : kept_(ProgressShown) { ProgressShown = 1; }
  ~ShownProgress() { ProgressShown = kept_; }
  ShownProgress(const ShownProgress&) = delete;
  ShownProgress& operator=(const ShownProgress&) = delete;

 private:
  uint8_t kept_;
};

// The pixels of the field that are not the panel colour.
inline int ProgressFieldMarks() {
  const platform::Surface& s = platform::Framebuffer();
  const uint32_t panel = platform::RgbToPixel(PanelColour) & platform::kPixelMask;
  const int32_t right = int32_t(ScreenLastColumn), top = SidePanelUpperArea.Top;
  int marks = 0;
  for (int32_t y = top + 1; y < top + 16; ++y)
    for (int32_t x = right - 173; x < right; ++x)
      if (s.Contains(x, y)) marks += (s.At(x, y) & platform::kPixelMask) != panel ? 1 : 0;
  return marks;
}

}  // namespace zarn::testing
