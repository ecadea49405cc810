// A world box fitted at one scale into a pixel area, for the small
// previews of the profile dialogs, which draw in pixels and leave the
// view transform of the drawing alone.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zarn {

struct TPixelFit {
  double Scale = 1, Left = 0, Bottom = 0;
  int32_t X0 = 0, Y0 = 0;
  int32_t X(double x) const { return X0 + int32_t(std::lround((x - Left) * Scale)); }
  int32_t Y(double y) const { return Y0 - int32_t(std::lround((y - Bottom) * Scale)); }
};

// The box (left, bottom)-(right, top) into the pixels (x1, y1)-(x2, y2)
// with `spare` pixels free at each side, anchored at the lower left.
inline TPixelFit FitBoxToPixels(double left, double bottom, double right, double top, int32_t x1,
                                int32_t y1, int32_t x2, int32_t y2, int32_t spare) {
  TPixelFit f;
  const double w = std::max(right - left, 1e-6), h = std::max(top - bottom, 1e-6);
  f.Scale = std::min((x2 - x1 - 2.0 * spare) / w, (y2 - y1 - 2.0 * spare) / h);
  f.Left = left;
  f.Bottom = bottom;
  f.X0 = x1 + spare;
  f.Y0 = y2 - spare;
  return f;
}

}  // namespace zarn
