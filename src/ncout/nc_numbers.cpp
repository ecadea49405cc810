#include "ncout/nc_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ncout/nc_dialects.h"
#include "ui/number_fields.h"

namespace zarn {

namespace {

// Fixed-point text of v with the given decimals; a non-finite value counts
// as 0 so that a damaged coordinate never prints as "nan".
std::string FixedText(double v, int decimals) {
  if (!std::isfinite(v)) v = 0;
  // The common case without the formatted-print machinery: away from a tie
  // the scaled value rounds exactly as the decimal expansion does, so the
  // text is the same digit for digit ("-0.000" for a small negative too).
  static constexpr double kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  static constexpr int64_t kIntScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  if (decimals >= 0 && decimals <= 6 && std::fabs(v) < 1.0e9) {
    const double scaled = v * kScale[decimals];
    const double r = std::nearbyint(scaled);
    if (std::fabs(std::fabs(scaled - r) - 0.5) > 1.0e-6) {
      const int64_t magnitude = int64_t(std::fabs(r));
      const int64_t whole = magnitude / kIntScale[decimals];
      int64_t fraction = magnitude % kIntScale[decimals];
      char out[40];
      char* end = out + sizeof out;
      char* p = end;
      for (int i = 0; i < decimals; ++i) {
        *--p = char('0' + fraction % 10);
        fraction /= 10;
      }
      if (decimals > 0) *--p = '.';
      int64_t w = whole;
      do {
        *--p = char('0' + w % 10);
        w /= 10;
      } while (w != 0);
      if (std::signbit(v)) *--p = '-';
      return std::string(p, size_t(end - p));
    }
  }
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

// Drops up to `most` trailing zeros of the decimals; with `dropPoint` a
// point left without decimals goes too.
void DropTrailingZeros(std::string& s, size_t most, bool dropPoint) {
  const size_t point = s.find('.');
  if (point == std::string::npos) return;
  size_t dropped = 0;
  while (dropped < most && s.size() > point + 1 && s.back() == '0') {
    s.pop_back();
    ++dropped;
  }
  if (dropPoint && s.size() == point + 1) s.pop_back();
}

// The nearest 64-bit integer, ties to even; NaN gives 0, values beyond the
// range are clamped.
int64_t RoundToInt64(double v, double limit) {
  if (std::isnan(v)) return 0;
  v = std::nearbyint(std::clamp(v, -limit, limit));
  return int64_t(v);
}

}  // namespace

void DropNegativeZero(std::string& s) {
  if (s.empty() || s[0] != '-') return;
  if (s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
}

std::string NcNumberFormat(const TNcWriterState& nc, float x) {
  const TNcDialectTraits& traits = DialectTraits(nc.NcDialect);
  std::string s;
  switch (traits.notation) {
    case NcNotation::Micrometres: {
      // The product is taken as a Single before it is rounded.
      const float product = x * 1000.0f;
      return std::to_string(RoundToInt64(product, 9.0e17));
    }
    case NcNotation::SignedMicrometres:
      s = FixedText(double(x) * 1000.0, 0);
      DropNegativeZero(s);
      return s[0] == '-' ? s : "+" + s;
    case NcNotation::ThreeKeepOne:
      s = FixedText(x, 3);
      DropTrailingZeros(s, 2, false);
      break;
    case NcNotation::FourKeepPoint:
      s = FixedText(x, 4);
      DropTrailingZeros(s, 4, false);
      break;
    case NcNotation::FourKeepOne:
      s = FixedText(x, 4);
      DropTrailingZeros(s, 3, false);
      break;
    case NcNotation::TwoFixed:
      s = FixedText(x, 2);
      break;
    case NcNotation::Inches:
      s = FixedText(double(x) / 25.4, 4);
      DropTrailingZeros(s, 4, true);
      break;
    case NcNotation::Default:
    case NcNotation::EightCharacters:
      s = FixedText(x, 3);
      DropTrailingZeros(s, 3, true);
      break;
  }
  DropNegativeZero(s);
  if (traits.notation == NcNotation::EightCharacters && s.size() > 8) s.resize(8);
  if (traits.notation == NcNotation::Default && s.find('.') == std::string::npos) {
    if (traits.wholeSuffix == NcWholeSuffix::Point) s += ".";
    if (traits.wholeSuffix == NcWholeSuffix::PointZero) s += ".0";
  }
  return s;
}

std::string NcNumberFormatNeg(const TNcWriterState& nc, float x) { return NcNumberFormat(nc, -x); }

void RoundToGrid(const TNcWriterState& nc, float& x) {
  if (!std::isfinite(x)) return;
  const double k = DialectTraits(nc.NcDialect).gridFactor;
  x = float(std::nearbyint(double(x) * k) / k);
}

std::string RoundedIntText(float x) {
  return std::to_string(RoundToInt64(x, 99999999999999.0));
}

std::string ZeroPadded(int64_t n, size_t width) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  const std::string sign = n < 0 ? "-" : "";
  const size_t room = width > sign.size() ? width - sign.size() : 0;
  if (digits.size() < room) digits.insert(0, room - digits.size(), '0');
  return sign + digits;
}

std::string ZeroPaddedInt(int16_t n, int16_t width) {
  return ZeroPadded(n, width > 0 ? size_t(width) : 0);
}

std::string CompactNumberText(float v) {
  std::string text;
  RealToText(0, 3, text, v);
  DropNegativeZero(text);
  return text;
}

}  // namespace zarn
