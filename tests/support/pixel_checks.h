// Looking at a saved screen: whether a box of it holds a bluish or a
// near-black pixel (text in the highlight colour, text at all).
#pragma once

#include <cstdint>

#include "platform/canvas.h"

namespace zarn::testing {

inline bool Bluish(uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return b > r + 40 && b > g + 20;
}

// Any bluish pixel in the box, edges included.
inline bool AnyBluish(const platform::Surface& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x)
      if (Bluish(s.At(x, y))) return true;
  return false;
}

// Any near-black pixel in the box, edges included.
inline bool AnyDark(const platform::Surface& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) {
      const uint32_t p = s.At(x, y);
      if (((p >> 16) & 0xFF) < 60 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60) return true;
    }
  return false;
}

}  // namespace zarn::testing
