// Looking at a saved screen: whether a box of it holds a bluish or a
// near-black pixel (text in the highlight colour, text at all), and whether
// text in it stands out from its background.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>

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

// How many bluish pixels the box holds, edges included.
inline int BluishPixels(const platform::Surface& s, int32_t x1, int32_t y1, int32_t x2,
                        int32_t y2) {
  int n = 0;
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) n += Bluish(s.At(x, y)) ? 1 : 0;
  return n;
}

// A marker's or a progress bar's red.
inline bool Reddish(uint32_t p) {
  return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80;
}

// How many red pixels the box holds, edges included.
inline int RedPixels(const platform::Surface& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int n = 0;
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) n += Reddish(s.At(x, y)) ? 1 : 0;
  return n;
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

// How many pixels of the box, edges included, differ between two screens.
inline int DifferingPixels(const platform::Surface& a, const platform::Surface& b, int32_t x1,
                           int32_t y1, int32_t x2, int32_t y2) {
  int n = 0;
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) n += (a.At(x, y) & 0xFFFFFF) != (b.At(x, y) & 0xFFFFFF);
  return n;
}

inline int Luminance(uint32_t p) {
  return (299 * int((p >> 16) & 0xFF) + 587 * int((p >> 8) & 0xFF) + 114 * int(p & 0xFF)) / 1000;
}

// Whether a line of `chars` characters in the box can be read: against the
// box's most common colour (its background), at least five pixels a
// character differ in brightness by 100 or more (of 255).
inline bool LegibleText(const platform::Surface& s, int32_t x1, int32_t y1, int32_t x2,
                        int32_t y2, int chars) {
  std::map<uint32_t, int> counts;
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) ++counts[s.At(x, y) & 0xFFFFFF];
  if (counts.empty()) return false;
  uint32_t background = counts.begin()->first;
  for (const auto& [colour, n] : counts)
    if (n > counts[background]) background = colour;
  int ink = 0;
  for (const auto& [colour, n] : counts)
    if (std::abs(Luminance(colour) - Luminance(background)) >= 100) ink += n;
  return ink >= 5 * chars;
}

}  // namespace zarn::testing
