// Helpers of the tests that compare frames: the input comes from
// support/paced_input.h (RecordedInput keeps the frames).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/canvas.h"
#include "support/paced_input.h"

namespace zarn::testing {

// With ZARN_SAVE_FRAMES naming a folder, the frame is saved there as a BMP
// to be looked at.
inline void SaveFrameForLooking(const platform::Surface& frame, const std::string& name) {
  if (const char* folder = std::getenv("ZARN_SAVE_FRAMES"))
    platform::SaveSurfaceBmp(frame, std::string(folder) + "/" + name + ".bmp");
}

// A backdrop that shows any pixel put back in the wrong place.
inline void PaintNoise(platform::Surface& s) {
  uint32_t v = 12345u;
  for (platform::Pixel& p : s.pixels) {
    v = v * 1103515245u + 12345u;
    p = (v >> 8) & 0x00FFFFFFu;
  }
}

}  // namespace zarn::testing
