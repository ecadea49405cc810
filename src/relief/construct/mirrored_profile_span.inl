// The span rule of the mirrored profile surface (included by its header).
#pragma once

#include <algorithm>
#include <cmath>

#include "relief/construct/profile_sweeps.h"

namespace zarn {

template <typename Write>
void MirrorSpan(double a, double b, double origin, double cell, int32_t cells,
                const TProfileTableRec& profile, float asymmetry, float tilt, float base,
                float heightStep, Write&& write) {
  if (cells <= 0 || !(cell > 0) || !(profile.Step > 0)) return;
  const int32_t last = cells - 1;
  const double firstAt = std::nearbyint((a - origin) / cell);
  const double lastAt = std::nearbyint((b - origin) / cell);
  if (!(firstAt < last) || !(lastAt >= 0)) return;
  const int32_t first = firstAt < 0 ? 0 : int32_t(firstAt);
  const int32_t end = lastAt > last ? last : int32_t(lastAt);
  const double h = std::abs(b - a) / 2;
  if (!(h > 0)) return;
  const double o = h * (1 + asymmetry), m = h * (1 - asymmetry);
  for (int32_t i = first; i <= end; ++i) {
    const double x = origin + i * cell;
    const double v = std::abs(x - a), u = std::abs(x - b);
    const double w = v > o ? u / m : v / o;
    const double factor = MirrorTiltFactor(tilt, v, h);
    double height;
    if (w >= 1) {
      height = factor * profile.EndHeight;
    } else {
      const double k = std::trunc(profile.Length * w / profile.Step);
      height = factor * profile.Heights[size_t(std::clamp(k, 0.0, double(kProfileSamples - 1)))];
    }
    write(i, HeightToCount(height + base, heightStep));
  }
}

}  // namespace zarn
