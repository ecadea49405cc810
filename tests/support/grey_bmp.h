// A small 24-bit BMP picture of grey pixels, for runs that load a picture:
// grey(x, y) gives the pixel's grey, (0, 0) the top left.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

namespace zarn::testing {

inline void WriteGreyBmp(const std::string& path, int w, int h,
                         const std::function<int(int x, int y)>& grey) {
  std::string pixels;
  for (int y = h - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < w; ++x) row += std::string(3, char(grey(x, y)));
    row.resize((row.size() + 3) / 4 * 4, '\0');
    pixels += row;
  }
  auto le = [](uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char((v >> (8 * i)) & 0xFF);
    return s;
  };
  const uint32_t size = uint32_t(pixels.size());
  std::ofstream out(path, std::ios::binary);
  out << "BM" << le(54 + size, 4) << le(0, 4) << le(54, 4) << le(40, 4) << le(uint32_t(w), 4)
      << le(uint32_t(h), 4) << le(1, 2) << le(24, 2) << le(0, 4) << le(size, 4) << le(2835, 4)
      << le(2835, 4) << le(0, 4) << le(0, 4) << pixels;
}

}  // namespace zarn::testing
