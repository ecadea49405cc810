// Small picture files made in the tests: BMP in every layout the reader
// takes, GIF with a plain LZW coder (literal codes only), JPEG through
// libjpeg, baseline TIFF, and picture archives.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace zarn::testing {

inline void Put16(std::string& s, uint32_t v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char((v >> 8) & 0xFF));
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

struct BmpSpec {
  int32_t width = 4;
  int32_t height = 4;  // negative: top-down
  uint16_t bits = 8;
  uint32_t headerSize = 40;
  uint32_t compression = 0;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::array<uint32_t, 3> masks{0, 0, 0};
  uint32_t coloursUsed = 0;
};

// `pixel`(x, y), y counted from the top, gives a palette index for 1, 4 and
// 8 bits, the raw 16-bit value for 16 bits and 0x00RRGGBB otherwise.
inline std::string MakeBmp(const BmpSpec& spec, const std::function<uint32_t(int, int)>& pixel) {
  const bool core = spec.headerSize == 12;
  const int32_t rows = spec.height < 0 ? -spec.height : spec.height;
  const uint32_t stride = (uint32_t(spec.width) * spec.bits + 31) / 32 * 4;
  const bool masksAfter = spec.compression == 3 && spec.headerSize == 40;
  const uint32_t entry = core ? 3 : 4;
  const uint32_t offset = 14 + spec.headerSize + (masksAfter ? 12 : 0) +
                          uint32_t(spec.palette.size()) * entry;
  std::string s = "BM";
  Put32(s, offset + stride * uint32_t(rows));
  Put32(s, 0);
  Put32(s, offset);
  Put32(s, spec.headerSize);
  if (core) {
    Put16(s, uint32_t(spec.width));
    Put16(s, uint32_t(spec.height));
    Put16(s, 1);
    Put16(s, spec.bits);
  } else {
    Put32(s, uint32_t(spec.width));
    Put32(s, uint32_t(spec.height));
    Put16(s, 1);
    Put16(s, spec.bits);
    Put32(s, spec.compression);
    Put32(s, stride * uint32_t(rows));
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, spec.coloursUsed);
    Put32(s, 0);
    size_t extra = spec.headerSize - 40;
    if (extra >= 12) {
      for (uint32_t m : spec.masks) Put32(s, m);
      extra -= 12;
    }
    s.append(extra, '\0');
    if (masksAfter) {
      for (uint32_t m : spec.masks) Put32(s, m);
    }
  }
  for (uint32_t c : spec.palette) {
    s.push_back(char(c & 0xFF));
    s.push_back(char((c >> 8) & 0xFF));
    s.push_back(char((c >> 16) & 0xFF));
    if (!core) s.push_back('\0');
  }
  for (int32_t stored = 0; stored < rows; ++stored) {
    const int32_t y = spec.height < 0 ? stored : rows - 1 - stored;
    std::string row(stride, '\0');
    for (int32_t x = 0; x < spec.width; ++x) {
      const uint32_t v = pixel(x, y);
      switch (spec.bits) {
        case 1: row[size_t(x / 8)] = char(uint8_t(row[size_t(x / 8)]) | ((v & 1) << (7 - x % 8))); break;
        case 4: row[size_t(x / 2)] = char(uint8_t(row[size_t(x / 2)]) | ((v & 15) << (x % 2 ? 0 : 4))); break;
        case 8: row[size_t(x)] = char(v); break;
        case 16:
          row[size_t(2 * x)] = char(v & 0xFF);
          row[size_t(2 * x + 1)] = char((v >> 8) & 0xFF);
          break;
        default: {
          const size_t at = size_t(x) * (spec.bits / 8);
          row[at] = char(v & 0xFF);
          row[at + 1] = char((v >> 8) & 0xFF);
          row[at + 2] = char((v >> 16) & 0xFF);
          break;
        }
      }
    }
    s += row;
  }
  return s;
}

// A GIF of one frame with a global colour table. The LZW data holds literal
// codes only, with a clear code often enough that the code width stays 9.
inline std::string MakeGif(int width, int height, const std::vector<uint32_t>& palette,
                           const std::function<uint8_t(int, int)>& index, bool interlace = false,
                           int frameLeft = 0, int frameTop = 0, int screenWidth = -1,
                           int screenHeight = -1) {
  std::string s = "GIF89a";
  Put16(s, uint32_t(screenWidth < 0 ? width + frameLeft : screenWidth));
  Put16(s, uint32_t(screenHeight < 0 ? height + frameTop : screenHeight));
  int sizeBits = 1;
  while ((1u << sizeBits) < palette.size()) ++sizeBits;
  s.push_back(char(0x80 | 0x70 | (sizeBits - 1)));
  s.push_back('\0');
  s.push_back('\0');
  for (size_t i = 0; i < (size_t(1) << sizeBits); ++i) {
    const uint32_t c = i < palette.size() ? palette[i] : 0;
    s.push_back(char((c >> 16) & 0xFF));
    s.push_back(char((c >> 8) & 0xFF));
    s.push_back(char(c & 0xFF));
  }
  s.push_back(0x2C);
  Put16(s, uint32_t(frameLeft));
  Put16(s, uint32_t(frameTop));
  Put16(s, uint32_t(width));
  Put16(s, uint32_t(height));
  s.push_back(char(interlace ? 0x40 : 0));
  s.push_back(8);  // minimum code size

  std::vector<int> order;
  if (interlace) {
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = start[pass]; y < height; y += step[pass]) order.push_back(y);
  } else {
    for (int y = 0; y < height; ++y) order.push_back(y);
  }
  std::string data;
  uint32_t acc = 0;
  int bits = 0;
  auto code = [&](uint32_t c) {
    acc |= c << bits;
    bits += 9;
    while (bits >= 8) {
      data.push_back(char(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  };
  int sinceClear = 0;
  code(256);
  for (int y : order) {
    for (int x = 0; x < width; ++x) {
      if (sinceClear == 200) {
        code(256);
        sinceClear = 0;
      }
      code(index(x, y));
      ++sinceClear;
    }
  }
  code(257);
  if (bits > 0) data.push_back(char(acc & 0xFF));
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    s.push_back(char(n));
    s.append(data, at, n);
  }
  s.push_back('\0');
  s.push_back(0x3B);
  return s;
}

// A JPEG of the given pixels (0x00RRGGBB), or of grey or CMYK samples.
inline std::string MakeJpeg(int width, int height, const std::function<uint32_t(int, int)>& rgb,
                            J_COLOR_SPACE space = JCS_RGB, int quality = 95) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
  c.in_color_space = space;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(size_t(width) * size_t(c.input_components));
  while (c.next_scanline < c.image_height) {
    const int y = int(c.next_scanline);
    for (int x = 0; x < width; ++x) {
      const uint32_t v = rgb(x, y);
      JSAMPLE* p = row.data() + size_t(x) * size_t(c.input_components);
      if (space == JCS_GRAYSCALE) {
        p[0] = JSAMPLE(v & 0xFF);
      } else if (space == JCS_CMYK) {  // v holds C, M, Y, K from the top byte down
        p[0] = JSAMPLE(v >> 24);
        p[1] = JSAMPLE(v >> 16);
        p[2] = JSAMPLE(v >> 8);
        p[3] = JSAMPLE(v);
      } else {
        p[0] = JSAMPLE(v >> 16);
        p[1] = JSAMPLE(v >> 8);
        p[2] = JSAMPLE(v);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string s(reinterpret_cast<const char*>(out), size);
  free(out);
  return s;
}

// A baseline TIFF: "II", one directory of (tag, type, value) entries, the
// pixels behind it as one strip; resolutions point at a rational of 300
// stored after the pixels, per inch.
inline std::string MakeTiff(const std::vector<std::array<uint32_t, 3>>& entries,
                            const std::string& pixels, bool withResolution = false) {
  const uint32_t count = uint32_t(entries.size()) + (withResolution ? 3 : 0) + 2;
  const uint32_t pixelsAt = 8 + 2 + 12 * count + 4;
  const uint32_t rationalAt = pixelsAt + uint32_t(pixels.size());
  std::string t = "II";
  Put16(t, 42);
  Put32(t, 8);
  Put16(t, count);
  auto entry = [&t](uint32_t tag, uint32_t type, uint32_t value) {
    Put16(t, tag);
    Put16(t, type);
    Put32(t, 1);
    Put32(t, value);
  };
  for (const auto& e : entries) entry(e[0], e[1], e[2]);
  entry(273, 4, pixelsAt);
  entry(279, 4, uint32_t(pixels.size()));
  if (withResolution) {
    entry(282, 5, rationalAt);
    entry(283, 5, rationalAt);
    entry(296, 3, 2);
  }
  Put32(t, 0);
  t += pixels;
  if (withResolution) {
    Put32(t, 300);
    Put32(t, 1);
  }
  return t;
}

// A picture archive: the 11-byte header with the count at byte 7, one 44-byte
// entry per member (name as stored, offset from the end of the directory),
// the closing entry and the member data.
inline std::string MakeArchive(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string s = "VNSARCH";
  Put32(s, uint32_t(members.size()));
  uint32_t offset = 44;
  auto entry = [&](const std::string& name, uint32_t at) {
    std::string e(44, '\0');
    e[0] = char(name.size());
    e.replace(1, name.size(), name);
    s += e.substr(0, 40);
    Put32(s, at);
  };
  for (const auto& [name, data] : members) {
    entry(name, offset);
    offset += uint32_t(data.size());
  }
  entry("~ENDE~", offset);
  for (const auto& m : members) s += m.second;
  return s;
}

}  // namespace zarn::testing
