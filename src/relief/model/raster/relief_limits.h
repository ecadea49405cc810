// The largest relief the model takes. Readers that make a relief from an
// outside file check it before they write anything, so that a few bytes of
// a packed file or a picture's runs cannot declare gigabytes.
#pragma once

#include <cstdint>

#include "relief/model/raster/raster_helpers.h"

namespace zarn {

inline constexpr int64_t kMostReliefColumns = 32768;

// True when a 16-bit relief of rows x columns stays within the model's
// limits: at most kMostReliefColumns columns, its cells within the raster
// byte limit.
inline bool ReliefSizeAllowed(int64_t rows, int64_t columns) {
  return columns <= kMostReliefColumns && 2 * rows * columns <= kRasterByteLimit;
}

}  // namespace zarn
