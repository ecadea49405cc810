// Numbers in an NC program: every coordinate and most other values are
// written in the running dialect's notation (decimals, dropped zeros,
// integer micrometres, inches, a forced point), after being snapped to the
// dialect's output grid, so that "has this axis moved?" is decided on the
// values that will be printed. No notation ever prints "-0".
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/rounding.h"
#include "ncout/nc_writer_state.h"

namespace zarn {

// The value (mm) in the running dialect's notation, without leading blanks.
std::string NcNumberFormat(const TNcWriterState& nc, float x);
// NcNumberFormat appended to `out`, without a text of its own.
void AppendNcNumber(const TNcWriterState& nc, float x, std::string& out);
// The letters (" X", ", Z " ...) and NcNumberFormat appended to `out`.
void AppendNcWord(const TNcWriterState& nc, std::string_view letters, float x, std::string& out);
// NcNumberFormat of -x (a depth written as an NC Z value).
std::string NcNumberFormatNeg(const TNcWriterState& nc, float x);
// "-0", "-0.00" and the like lose their sign.
void DropNegativeZero(std::string& s);
// Three decimals, trailing zeros and a bare point dropped, whatever the
// dialect (variable, dwell and comment numbers); never "-0".
std::string CompactNumberText(float v);
// x := round(x * k) / k with the dialect's grid (k 1000, 10000 or 100),
// ties to even, stored back as a Single. Non-finite values stay as they are.
// Below 10^6 mm the quotient is taken as a product with the rounded
// reciprocal: for every Single in that range and each of the three grids
// the Single that results is the quotient's, bit for bit (the product is
// within two units of the last double place of the quotient, and no
// quotient there lies that close to the midpoint of two Singles unless it
// is a Single itself).
inline void RoundToGrid(const TNcWriterState& nc, float& x) {
  const double n = RoundHalfEven(double(x) * nc.NcGridFactor);
  if (std::fabs(x) < 1.0e6f)
    x = float(n * nc.NcGridStep);
  else if (std::isfinite(x))
    x = float(n / nc.NcGridFactor);
}
// x rounded to an integer (ties to even) as decimal text, at most 15
// characters; values beyond are clamped, NaN gives 0.
std::string RoundedIntText(float x);
// n right-aligned in `width` characters with leading zeros (0042); a width
// of 0 or less gives the plain number, a wider number keeps all its digits.
// A negative number keeps its sign in front of the zeros (-042).
std::string ZeroPaddedInt(int16_t n, int16_t width);
// The same for any integer: at least `width` digits, the sign in front.
std::string ZeroPadded(int64_t n, size_t width);

}  // namespace zarn
