// Rounding to the nearest whole number, ties to even, without a library call
// in the common range: adding and taking away 1.5 * 2^52 leaves a double
// rounded by the hardware's own rounding (to nearest, ties to even, the mode
// the program never changes), for every magnitude below 2^51.
#pragma once

#include <cmath>

namespace zarn {

inline constexpr double kRoundingShift = 6755399441055744.0;  // 1.5 * 2^52

inline double RoundHalfEven(double v) {
  if (std::fabs(v) < 2251799813685248.0) {  // 2^51; NaN takes the library route
    const double r = (v + kRoundingShift) - kRoundingShift;
    // Keeps the sign of a negative value that rounds to zero, as nearbyint does.
    return r == 0.0 ? std::copysign(0.0, v) : r;
  }
  return std::nearbyint(v);
}

}  // namespace zarn
