#include "ncout/nc_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/rounding.h"
#include "ncout/nc_dialects.h"
#include "ui/number_fields.h"

namespace zarn {

namespace {

// Room for any number text: a double's fixed-point form with six decimals.
constexpr size_t kNumberRoom = 400;

// Fixed-point text of v with the given decimals into `out`; its length. A
// non-finite value counts as 0 so that a damaged coordinate never prints as
// "nan".
size_t FixedChars(double v, int decimals, char* out) {
  if (!std::isfinite(v)) v = 0;
  // The common case without the formatted-print machinery: away from a tie
  // the scaled value rounds exactly as the decimal expansion does, so the
  // text is the same digit for digit ("-0.000" for a small negative too).
  static constexpr double kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  static constexpr int64_t kIntScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  if (decimals >= 0 && decimals <= 6 && std::fabs(v) < 1.0e9) {
    const double scaled = v * kScale[decimals];
    const double r = RoundHalfEven(scaled);
    if (std::fabs(std::fabs(scaled - r) - 0.5) > 1.0e-6) {
      const int64_t magnitude = int64_t(std::fabs(r));
      const int64_t whole = magnitude / kIntScale[decimals];
      int64_t fraction = magnitude % kIntScale[decimals];
      char digits[40];
      char* end = digits + sizeof digits;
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
      const size_t n = size_t(end - p);
      std::memcpy(out, p, n);
      return n;
    }
  }
  const int n = std::snprintf(out, kNumberRoom, "%.*f", decimals, v);
  return n < 0 ? 0 : std::min(size_t(n), kNumberRoom - 1);
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of v, ending at `end`; returns where they start.
char* DigitsBefore(uint32_t v, char* end) {
  while (v >= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * v, 2);
  } else {
    *--end = char('0' + v);
  }
  return end;
}

// Room the default notation needs: sign, 9 whole digits, point, 3 decimals
// or a ".0" suffix.
constexpr size_t kDefaultRoom = 16;

// The default notation (three decimals, trailing zeros and a lone point
// dropped, no negative zero; a whole number gets the dialect's suffix) of
// the common values, written so that it ends at `end`; returns where it
// starts, or nullptr where the general route must decide (ties, large or
// non-finite values).
char* DefaultCharsBefore(float x, NcWholeSuffix suffix, char* end) {
  // The magnitude in thousandths is exact as a double (a Single times 1000);
  // rounding it is rounding the value, ties to even being symmetric.
  const double scaled = std::fabs(double(x)) * 1000.0;
  if (!(scaled < 1.0e12)) return nullptr;  // also NaN
  const double r = (scaled + kRoundingShift) - kRoundingShift;
  if (!(std::fabs(std::fabs(scaled - r) - 0.5) > 1.0e-6)) return nullptr;
  const uint64_t magnitude = uint64_t(int64_t(r));
  const uint32_t whole = uint32_t(magnitude / 1000);
  const uint32_t fraction = uint32_t(magnitude - uint64_t(whole) * 1000);
  char* p = end;
  if (fraction == 0) {
    if (suffix == NcWholeSuffix::PointZero) *--p = '0';
    if (suffix != NcWholeSuffix::None) *--p = '.';
  } else if (fraction % 100 == 0) {
    *--p = char('0' + fraction / 100);
    *--p = '.';
  } else if (fraction % 10 == 0) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (fraction / 10), 2);
    *--p = '.';
  } else {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (fraction % 100), 2);
    *--p = char('0' + fraction / 100);
    *--p = '.';
  }
  p = DigitsBefore(whole, p);
  if (magnitude != 0 && std::signbit(x)) *--p = '-';
  return p;
}

// Drops up to `most` trailing zeros of the decimals; with `dropPoint` a
// point left without decimals goes too.
void DropTrailingZeros(const char* s, size_t& n, size_t most, bool dropPoint) {
  const void* found = std::memchr(s, '.', n);
  if (!found) return;
  const size_t point = size_t(static_cast<const char*>(found) - s);
  size_t dropped = 0;
  while (dropped < most && n > point + 1 && s[n - 1] == '0') {
    --n;
    ++dropped;
  }
  if (dropPoint && n == point + 1) --n;
}

// "-" followed only by zeros and a point loses its sign.
size_t SkipNegativeZero(const char* s, size_t n) {
  if (n == 0 || s[0] != '-') return 0;
  for (size_t i = 1; i < n; ++i)
    if (s[i] != '0' && s[i] != '.') return 0;
  return 1;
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
  if (SkipNegativeZero(s.data(), s.size())) s.erase(0, 1);
}

namespace {

// The number as the dialect writes it, into `buffer` (kNumberRoom bytes and
// two more for a sign or a suffix); returns where the text starts and sets
// its length.
char* NumberChars(const TNcWriterState& nc, float x, char* buffer, size_t& n) {
  const TNcDialectTraits& traits = *nc.NcTraits;
  // One byte in front for the plus sign of the signed notation.
  char* s = buffer + 1;
  switch (traits.notation) {
    case NcNotation::Micrometres: {
      // The product is taken as a Single before it is rounded.
      const float product = x * 1000.0f;
      const auto result = std::to_chars(s, s + kNumberRoom, RoundToInt64(product, 9.0e17));
      n = size_t(result.ptr - s);
      return s;
    }
    case NcNotation::SignedMicrometres: {
      n = FixedChars(double(x) * 1000.0, 0, s);
      const size_t skip = SkipNegativeZero(s, n);
      s += skip;
      n -= skip;
      if (n > 0 && s[0] == '-') return s;
      *--s = '+';
      ++n;
      return s;
    }
    case NcNotation::ThreeKeepOne:
      n = FixedChars(x, 3, s);
      DropTrailingZeros(s, n, 2, false);
      break;
    case NcNotation::FourKeepPoint:
      n = FixedChars(x, 4, s);
      DropTrailingZeros(s, n, 4, false);
      break;
    case NcNotation::FourKeepOne:
      n = FixedChars(x, 4, s);
      DropTrailingZeros(s, n, 3, false);
      break;
    case NcNotation::TwoFixed:
      n = FixedChars(x, 2, s);
      break;
    case NcNotation::Inches:
      n = FixedChars(double(x) / 25.4, 4, s);
      DropTrailingZeros(s, n, 4, true);
      break;
    case NcNotation::Default: {
      char text[kDefaultRoom];
      if (const char* fast = DefaultCharsBefore(x, traits.wholeSuffix, text + kDefaultRoom)) {
        n = size_t(text + kDefaultRoom - fast);
        std::memcpy(s, fast, n);
        return s;
      }
    }
      [[fallthrough]];
    case NcNotation::EightCharacters:
      n = FixedChars(x, 3, s);
      DropTrailingZeros(s, n, 3, true);
      break;
  }
  const size_t skip = SkipNegativeZero(s, n);
  s += skip;
  n -= skip;
  if (traits.notation == NcNotation::EightCharacters && n > 8) n = 8;
  if (traits.notation == NcNotation::Default && !std::memchr(s, '.', n)) {
    if (traits.wholeSuffix == NcWholeSuffix::Point) s[n++] = '.';
    if (traits.wholeSuffix == NcWholeSuffix::PointZero) {
      s[n++] = '.';
      s[n++] = '0';
    }
  }
  return s;
}

}  // namespace

std::string NcNumberFormat(const TNcWriterState& nc, float x) {
  char buffer[kNumberRoom + 4];
  size_t n = 0;
  const char* s = NumberChars(nc, x, buffer, n);
  return std::string(s, n);
}

void AppendNcNumber(const TNcWriterState& nc, float x, std::string& out) {
  AppendNcWord(nc, {}, x, out);
}

void AppendNcWord(const TNcWriterState& nc, std::string_view letters, float x, std::string& out) {
  // The letters go in front of the number's text, so that the word is
  // appended in one piece.
  constexpr size_t kLettersRoom = 8;
  const TNcDialectTraits& traits = *nc.NcTraits;
  if (traits.notation == NcNotation::Default && letters.size() <= kLettersRoom) {
    char text[kLettersRoom + kDefaultRoom];
    char* const end = text + sizeof text;
    if (char* p = DefaultCharsBefore(x, traits.wholeSuffix, end)) {
      p -= letters.size();
      if (letters.size() == 2) {  // " X" and the like, without a call
        p[0] = letters[0];
        p[1] = letters[1];
      } else {
        std::memcpy(p, letters.data(), letters.size());
      }
      out.append(p, size_t(end - p));
      return;
    }
  }
  char buffer[kLettersRoom + kNumberRoom + 4];
  size_t n = 0;
  char* s = NumberChars(nc, x, buffer + kLettersRoom, n);
  if (letters.size() <= kLettersRoom) {
    char* word = s - letters.size();
    std::memcpy(word, letters.data(), letters.size());
    out.append(word, n + letters.size());
  } else {
    out.append(letters);
    out.append(s, n);
  }
}

std::string NcNumberFormatNeg(const TNcWriterState& nc, float x) { return NcNumberFormat(nc, -x); }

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
