// What the build-time converters share: strict UTF-8 decoding, the DOS code
// page 850 the program's files are written in, and writing a target so that
// a failed run never leaves a half-written file under its name.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace zarn::tools {

// Unicode code points of the bytes 128..255 of code page 850.
inline constexpr char32_t kCp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// The code page 850 byte of a code point; false when the page has none or
// the character is a control character, which has no place in a text.
inline bool ToCp850(char32_t c, uint8_t& out) {
  if (c >= 0x20 && c < 0x7F) {
    out = uint8_t(c);
    return true;
  }
  for (int i = 0; i < 128; ++i) {
    if (kCp850High[i] == c) {
      out = uint8_t(128 + i);
      return true;
    }
  }
  return false;
}

inline std::string CodePointName(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", unsigned(c));
  return buf;
}

// Decodes UTF-8 strictly: no overlong forms, no surrogates, nothing above U+10FFFF.
inline bool DecodeUtf8(const std::string& s, std::vector<char32_t>& out, std::string& why) {
  out.clear();
  size_t i = 0;
  while (i < s.size()) {
    const uint8_t b = uint8_t(s[i]);
    int extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      c = b & 0x1F;
      minimum = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      c = b & 0x0F;
      minimum = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      c = b & 0x07;
      minimum = 0x10000;
    } else {
      why = "invalid UTF-8 byte at column " + std::to_string(i + 1);
      return false;
    }
    if (i + size_t(extra) >= s.size() && extra > 0) {
      why = "truncated UTF-8 sequence at column " + std::to_string(i + 1);
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      const uint8_t n = uint8_t(s[i + size_t(k)]);
      if ((n & 0xC0) != 0x80) {
        why = "invalid UTF-8 sequence at column " + std::to_string(i + 1);
        return false;
      }
      c = (c << 6) | (n & 0x3F);
    }
    if (extra > 0 && (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) {
      why = "invalid UTF-8 sequence at column " + std::to_string(i + 1);
      return false;
    }
    out.push_back(c);
    i += size_t(extra) + 1;
  }
  return true;
}

// Decodes UTF-8 strictly straight into code page 850 bytes.
inline bool Utf8ToCp850(const std::string& s, std::string& out, std::string& why) {
  std::vector<char32_t> codePoints;
  if (!DecodeUtf8(s, codePoints, why)) return false;
  out.clear();
  for (char32_t c : codePoints) {
    uint8_t byte = 0;
    if (!ToCp850(c, byte)) {
      why = "character " + CodePointName(c) + " has no place in code page 850";
      return false;
    }
    out.push_back(char(byte));
  }
  return true;
}

// Writes beside the target and renames it into place.
inline bool WriteAtomically(const std::string& path, const std::string& bytes, std::string& why) {
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (f == nullptr) {
    why = "cannot create " + temp + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool flushed = std::fflush(f) == 0;
  const bool closed = std::fclose(f) == 0;
  if (!written || !flushed || !closed) {
    why = "cannot write " + temp;
    std::remove(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    why = "cannot rename " + temp + " to " + path + ": " + std::strerror(errno);
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace zarn::tools
