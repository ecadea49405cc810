#include "foundation/short_strings.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <system_error>

#include "foundation/drawing_device.h"

namespace zarn {

float RotaryDiameter = 0.0f;

namespace {

constexpr size_t kShortMax = 255;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A 1-based position for index i, kept inside the 32-bit out argument.
int32_t PositionOf(size_t index) {
  return index >= static_cast<size_t>(std::numeric_limits<int32_t>::max())
             ? std::numeric_limits<int32_t>::max()
             : static_cast<int32_t>(index + 1);
}

// Parses a whole text as a real number in double precision; see ParseReal.
// Only the double range is checked here.
double ParseRealDouble(const std::string& s, int32_t& errorPos) {
  const size_t n = s.size();
  size_t i = 0;
  while (i < n && s[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  const size_t mantissaStart = i;
  size_t intDigits = 0;
  while (i < n && IsDigit(s[i])) {
    ++i;
    ++intDigits;
  }
  size_t fracDigits = 0;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && IsDigit(s[i])) {
      ++i;
      ++fracDigits;
    }
  }
  if (intDigits + fracDigits == 0) {
    errorPos = PositionOf(i);
    return 0.0;
  }
  int64_t exponent = 0;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
      negativeExponent = s[i] == '-';
      ++i;
    }
    if (i >= n || !IsDigit(s[i])) {
      errorPos = PositionOf(i);
      return 0.0;
    }
    while (i < n && IsDigit(s[i])) {
      // Saturate: anything this large is out of range either way.
      exponent = std::min<int64_t>(exponent * 10 + (s[i] - '0'), 1000000);
      ++i;
    }
    if (negativeExponent) exponent = -exponent;
  }
  if (i < n) {
    errorPos = PositionOf(i);
    return 0.0;
  }

  double value = 0.0;
  const char* first = s.data() + mantissaStart;
  const char* last = s.data() + n;
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: tell them apart by the decimal
    // magnitude of the first non-zero digit.
    const std::string mantissa = s.substr(mantissaStart, intDigits + (fracDigits > 0 ? 1 : 0) + fracDigits);
    int64_t magnitude = exponent;
    size_t digitIndex = 0;
    for (char c : mantissa) {
      if (c == '.') continue;
      if (c != '0') break;
      ++digitIndex;
    }
    magnitude += static_cast<int64_t>(intDigits) - static_cast<int64_t>(digitIndex) - 1;
    if (magnitude > 0) {
      errorPos = PositionOf(n - 1);
      return 0.0;
    }
    value = 0.0;
  } else if (ec != std::errc() || end != last) {
    // The scan above accepted what from_chars does; this cannot happen, but
    // an unparsed text never becomes a number.
    errorPos = PositionOf(static_cast<size_t>(end - s.data()));
    return 0.0;
  }
  errorPos = 0;
  return negative ? -value : value;
}

bool FitsFloat(double value) { return std::isfinite(value) && std::fabs(value) <= FLT_MAX; }

enum class Pending { Add, Subtract, Multiply, Divide };

}  // namespace

void SetStrLen(std::string& s, uint8_t length) { s.resize(length, '\0'); }

std::string CopyStr(const std::string& s, int32_t start, int32_t count) {
  if (count <= 0) return {};
  const size_t from = start < 1 ? 0 : static_cast<size_t>(start) - 1;
  if (from >= s.size()) return {};
  return s.substr(from, static_cast<size_t>(count));
}

std::string MakeBlanks(int32_t n) {
  return std::string(static_cast<size_t>(static_cast<uint8_t>(n)), ' ');
}

std::string TrimLeadingBlanks(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

void TrimTrailingBlanks(std::string& s, int32_t n) {
  // Only characters the text really has are looked at, however large n is.
  size_t length = n <= 1 ? 0 : std::min(s.size(), static_cast<size_t>(n) - 1);
  while (length > 0 && s[length - 1] == ' ') --length;
  s.resize(length);
}

std::string PadRight(const std::string& s, int32_t width) {
  const size_t target = static_cast<size_t>(std::clamp<int32_t>(width, 0, kShortMax));
  if (s.size() >= target) return s;
  return s + std::string(target - s.size(), ' ');
}

std::string PadLeft(const std::string& s, int32_t width) {
  const size_t target = static_cast<size_t>(std::clamp<int32_t>(width, 0, kShortMax));
  if (s.size() >= target) return s;
  return std::string(target - s.size(), ' ') + s;
}

std::string CutToLength(std::string& s, int32_t pixelWidth) {
  while (!s.empty() && TextWidthArial(s) > pixelWidth) s.pop_back();
  return s;
}

std::string CutFromLeft(std::string& s, int32_t pixelWidth) {
  while (!s.empty() && TextWidthArial(s) > pixelWidth) s.erase(0, 1);
  return s;
}

void UpperCaseUmlauts(std::string& s) {
  for (char& c : s) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 'a' && byte <= 'z') {
      c = static_cast<char>(byte - ('a' - 'A'));
    } else if (byte == 228) {
      c = static_cast<char>(196);
    } else if (byte == 246) {
      c = static_cast<char>(214);
    } else if (byte == 252) {
      c = static_cast<char>(220);
    }
  }
}

int32_t ParseInt(const std::string& s, int32_t& errorPos) {
  const size_t n = s.size();
  size_t i = 0;
  while (i < n && s[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  if (i >= n || !IsDigit(s[i])) {
    errorPos = PositionOf(i);
    return 0;
  }
  const int64_t limit = negative ? int64_t{2147483648} : int64_t{2147483647};
  int64_t value = 0;
  for (; i < n; ++i) {
    if (!IsDigit(s[i])) {
      errorPos = PositionOf(i);
      return 0;
    }
    value = value * 10 + (s[i] - '0');
    if (value > limit) {  // the digit that leaves the 32-bit range
      errorPos = PositionOf(i);
      return 0;
    }
  }
  errorPos = 0;
  return static_cast<int32_t>(negative ? -value : value);
}

float ParseReal(const std::string& s, int32_t& errorPos) {
  const double value = ParseRealDouble(s, errorPos);
  if (errorPos != 0) return 0.0f;
  if (!FitsFloat(value)) {
    errorPos = PositionOf(s.empty() ? 0 : s.size() - 1);
    return 0.0f;
  }
  return static_cast<float>(value);
}

float EvalNumberInput(const std::string& s, int16_t& errorPos) {
  std::string text = s.substr(0, kShortMax);
  std::replace(text.begin(), text.end(), ',', '.');

  double accumulator = 0.0;
  Pending pending = Pending::Add;
  bool started = false;
  bool wFlag = false;
  size_t start = 0;
  int16_t error = 255;

  // Ends the number in text[start, end) and applies it.
  auto endNumber = [&](size_t end) {
    if (end > start) {
      int32_t parseError = 0;
      const double number = ParseRealDouble(text.substr(start, end - start), parseError);
      // Inside a 255-byte text the parser's position always fits.
      error = static_cast<int16_t>(parseError);
      if (parseError == 0 && !FitsFloat(number)) error = static_cast<int16_t>(end - start);
      if (error == 0) {
        double result = number;
        switch (pending) {
          case Pending::Add: result = accumulator + number; break;
          case Pending::Subtract: result = accumulator - number; break;
          case Pending::Multiply: result = started ? accumulator * number : number; break;
          case Pending::Divide:
            // A zero divisor is refused like an invalid number.
            if (started && number == 0.0) {
              error = 1;
              return;
            }
            result = started ? accumulator / number : number;
            break;
        }
        if (wFlag) result *= std::fabs(static_cast<double>(RotaryDiameter)) * std::numbers::pi / 360.0;
        // The result is a 32-bit float: an overflow is refused, not stored.
        if (!FitsFloat(result)) {
          error = 1;
          return;
        }
        accumulator = result;
        started = true;
      }
    }
  };

  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c) || c == '.' || c == 'E' || c == 'e') continue;
    // The sign of an exponent ("1e-5") is part of the number, not an operator.
    if ((c == '+' || c == '-') && i >= start + 2 && (text[i - 1] == 'E' || text[i - 1] == 'e') &&
        IsDigit(text[i - 2])) {
      continue;
    }
    endNumber(i);
    start = i + 1;
    switch (c) {
      case '+': pending = Pending::Add; break;
      case '-': pending = Pending::Subtract; break;
      case '*':
      case 'x': pending = Pending::Multiply; break;
      case '/':
      case ':': pending = Pending::Divide; break;
      case 'W':
      case 'w': wFlag = true; break;
      default: break;  // blanks, letters and units only separate numbers
    }
  }
  endNumber(text.size());
  errorPos = error;
  return static_cast<float>(accumulator);
}

}  // namespace zarn
