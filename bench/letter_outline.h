// The letter-like outline the sign benchmarks share: a "C" of an outer and an
// inner arc, counter-clockwise, its opening and thickness varied by the
// letter's number.
#pragma once

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace zarn::bench {

using Outline = std::vector<std::pair<double, double>>;

inline Outline LetterOutline(double cx, double cy, int n, int points) {
  Outline o;
  const double gap = 0.5 + 0.1 * (n % 5), outer = 4.0, inner = 2.2 + 0.2 * (n % 3);
  const int half = points / 2;
  for (int i = 0; i < half; ++i) {
    const double a = gap + (2 * std::numbers::pi - 2 * gap) * i / (half - 1);
    o.push_back({cx + outer * std::cos(a), cy + outer * std::sin(a)});
  }
  for (int i = half - 1; i >= 0; --i) {
    const double a = gap + (2 * std::numbers::pi - 2 * gap) * i / (half - 1);
    o.push_back({cx + inner * std::cos(a), cy + inner * std::sin(a)});
  }
  return o;
}

}  // namespace zarn::bench
