#include "relief/model/pending_relief_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "foundation/silent_files.h"
#include "platform/files.h"

namespace zarn {

namespace {

std::ifstream OpenForReading(const std::string& name) {
  const std::string found = platform::FindFileCaseInsensitive(platform::ToHostPath(name));
  return found.empty() ? std::ifstream() : std::ifstream(found, std::ios::binary);
}

std::ofstream CreateForWriting(const std::string& name) {
  return std::ofstream(platform::ResolvePathForCreate(platform::ToHostPath(name)),
                       std::ios::binary | std::ios::trunc);
}

void WriteRow(std::ofstream& out, const std::vector<int16_t>& cells) {
  out.write(reinterpret_cast<const char*>(cells.data()),
            static_cast<std::streamsize>(cells.size() * sizeof(int16_t)));
}

}  // namespace

// --- STL ------------------------------------------------------------------------------

namespace {

constexpr size_t kFacetBytes = 39;

std::string TrimLeft(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

bool StartsWithUpper(const std::string& line, const char* word) {
  const size_t n = std::strlen(word);
  if (line.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = line[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  return true;
}

// A line of at most 255 characters (the rest is dropped), CR removed.
bool ReadStlLine(std::istream& in, std::string& line) {
  line.clear();
  int c = in.get();
  if (c == std::char_traits<char>::eof()) return false;
  while (c != std::char_traits<char>::eof() && c != '\n') {
    if (c != '\r' && line.size() < 255) line += static_cast<char>(c);
    c = in.get();
  }
  return true;
}

bool NumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// The next number of the rest of a vertex line; the number and the
// character behind it are taken away.
bool NextStlNumber(std::string& rest, float& value) {
  size_t i = 0;
  while (i < rest.size() && !NumberChar(rest[i])) ++i;
  size_t j = i;
  while (j < rest.size() && NumberChar(rest[j])) ++j;
  const std::string text = rest.substr(i, j - i);
  rest.erase(0, std::min(rest.size(), j + 1));
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return false;
  value = static_cast<float>(v);
  return true;
}

struct FacetWriter {
  std::ofstream& out;
  TBox3DRec& box;
  void Add(const TElementRec (&v)[3]) {
    for (const TElementRec& p : v)
      if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z)) return;
    // Packed fields: compared by value.
    for (const TElementRec& p : v) {
      const float x = p.X, y = p.Y, z = p.Z;
      if (x < box.Min.X) box.Min.X = x;
      if (y < box.Min.Y) box.Min.Y = y;
      if (z < box.Min.Z) box.Min.Z = z;
      if (x > box.Max.X) box.Max.X = x;
      if (y > box.Max.Y) box.Max.Y = y;
      if (z > box.Max.Z) box.Max.Z = z;
    }
    static_assert(sizeof v == kFacetBytes);
    out.write(reinterpret_cast<const char*>(v), kFacetBytes);
  }
};

}  // namespace

void ConvertStlFile(const std::string& stlName, const std::string& facetName, TBox3DRec& box,
                    int32_t maxLength, std::string& status) {
  ReliefState = 0;
  status.clear();
  box.Min = TElementRec{kOpBoxMin, 100000.0f, 100000.0f, 1000000.0f};
  box.Max = TElementRec{kOpBoxMax, -100000.0f, -100000.0f, -1000000.0f};
  std::ofstream out = CreateForWriting(facetName);
  if (!out.is_open()) {
    ReliefState = 1008;
    return;
  }
  std::ifstream in = OpenForReading(stlName);
  if (!in.is_open()) {
    ReliefState = 1001;
    return;
  }
  FacetWriter writer{out, box};
  std::string first, second;
  const bool text = ReadStlLine(in, first) && ReadStlLine(in, second) &&
                    StartsWithUpper(TrimLeft(first), "SOLID") &&
                    StartsWithUpper(TrimLeft(second), "FACET NORMAL");
  in.clear();
  in.seekg(0);
  if (text) {
    std::string line;
    int vertex = 0;
    TElementRec facet[3]{};
    while (ReadStlLine(in, line)) {
      line = TrimLeft(line);
      if (StartsWithUpper(line, "VERTEX")) {
        if (vertex >= 1 && vertex <= 3) {
          float x = 0.0f, y = 0.0f, z = 0.0f;
          std::string rest = line.substr(6);
          if (NextStlNumber(rest, x) && NextStlNumber(rest, y)) NextStlNumber(rest, z);
          facet[vertex - 1] = TElementRec{kOpDraw3D, x, y, z};
          if (vertex == 3) writer.Add(facet);
          ++vertex;
        }
      } else if (StartsWithUpper(line, "OUTER LOOP")) {
        vertex = 1;
      } else if (StartsWithUpper(line, "ENDLOOP")) {
        vertex = 0;
      } else if (StartsWithUpper(line, "ENDSOLID")) {
        break;
      } else if (StartsWithUpper(line, "SOLID")) {
        status = "STL - ASCII " + line;
      }
    }
  } else {
    char header[80]{};
    uint8_t count[4]{};
    in.read(header, sizeof header);
    in.read(reinterpret_cast<char*>(count), sizeof count);
    const uint32_t n = uint32_t(count[0]) | uint32_t(count[1]) << 8 | uint32_t(count[2]) << 16 |
                       uint32_t(count[3]) << 24;
    // "Binär" in the program's code page.
    status = "STL - Bin\x84r " + std::to_string(n) + " Faces " +
             std::string(header, strnlen(header, sizeof header));
    uint8_t record[50];
    while (in.read(reinterpret_cast<char*>(record), sizeof record)) {
      TElementRec facet[3];
      for (int k = 0; k < 3; ++k) {
        facet[k].Op = kOpDraw3D;
        std::memcpy(&facet[k].X, record + 12 + 12 * k, 4);
        std::memcpy(&facet[k].Y, record + 16 + 12 * k, 4);
        std::memcpy(&facet[k].Z, record + 20 + 12 * k, 4);
      }
      writer.Add(facet);
    }
  }
  if (maxLength >= 0 && status.size() > size_t(maxLength)) status.resize(size_t(maxLength));
  if (!out) ReliefState = 1011;
}

// --- TIFF -----------------------------------------------------------------------------

namespace {

struct TiffReader {
  std::ifstream& in;
  bool bigEndian = false;

  bool Bytes(uint32_t at, uint8_t* b, size_t n) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(at));
    in.read(reinterpret_cast<char*>(b), static_cast<std::streamsize>(n));
    return in.gcount() == static_cast<std::streamsize>(n);
  }
  uint16_t U16(const uint8_t* b) const {
    return bigEndian ? uint16_t(b[0] << 8 | b[1]) : uint16_t(b[0] | b[1] << 8);
  }
  uint32_t U32(const uint8_t* b) const {
    return bigEndian ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]
                     : uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                           uint32_t(b[3]) << 24;
  }
  // A resolution: numerator over denominator at the offset; 0 when unusable.
  double Rational(uint32_t at) {
    uint8_t b[8];
    if (!Bytes(at, b, 8)) return 0.0;
    const uint32_t den = U32(b + 4);
    return den == 0 ? 0.0 : double(U32(b)) / double(den);
  }
};

std::string NameWithoutFolderAndExtension(const std::string& path) {
  const size_t slash = path.find_last_of("/\\:");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

}  // namespace

void TiffToRelief(const std::string& pictureName, const std::string& targetName, int16_t method,
                  int16_t& status) {
  (void)method;
  status = 0;
  if (pictureName.empty()) return;
  std::ifstream in = OpenForReading(pictureName);
  if (!in.is_open()) return;
  TiffReader r{in};
  uint8_t head[8];
  if (!r.Bytes(0, head, 8)) return;
  if (head[0] == 'M' && head[1] == 'M')
    r.bigEndian = true;
  else if (!(head[0] == 'I' && head[1] == 'I'))
    return;
  const uint32_t directory = r.U32(head + 4);
  if (directory == 0) return;
  uint8_t countBytes[2];
  if (!r.Bytes(directory, countBytes, 2)) return;
  const uint16_t entries = r.U16(countBytes);
  if (entries == 0) return;
  std::vector<uint8_t> dir(size_t(entries) * 12);
  if (!r.Bytes(directory + 2, dir.data(), dir.size())) return;

  uint16_t width = 0, length = 0, bits = 8, compression = 1, unit = 1;
  uint32_t strip = 0;
  double resX = 0.0, resY = 0.0;
  for (uint16_t i = 0; i < entries; ++i) {
    const uint8_t* e = dir.data() + size_t(i) * 12;
    const uint16_t tag = r.U16(e), type = r.U16(e + 2);
    const uint32_t count = r.U32(e + 4);
    const uint32_t raw = type == 3 ? r.U16(e + 8) : r.U32(e + 8);
    const uint16_t value = static_cast<uint16_t>(raw & 0xFFFF);
    switch (tag) {
      case 253:
        if (value == 1 || (value >= 3 && value <= 5)) status = -3;
        break;
      case 256: width = value; break;
      case 257: length = value; break;
      case 258: bits = value; break;
      case 259: compression = value; break;
      case 262:
        if (value >= 2 && value <= 5) status = -3;
        break;
      case 273:
        if (count == 1) {
          strip = raw;
        } else {
          uint8_t b[4]{};
          const size_t n = type == 3 ? 2 : 4;
          if (r.Bytes(r.U32(e + 8), b, n)) strip = n == 2 ? r.U16(b) : r.U32(b);
        }
        break;
      case 282:
        if (type == 5) resX = r.Rational(r.U32(e + 8));
        break;
      case 283:
        if (type == 5) resY = r.Rational(r.U32(e + 8));
        break;
      case 296: unit = value; break;
      default: break;
    }
  }
  std::ofstream out = CreateForWriting(targetName);
  if (!out.is_open()) return;
  if (status == 0 && compression != 1) status = -2;
  if (status != 0) return;  // the target stays empty

  float cellX = 0.05f, cellY = 0.05f;
  if (resX > 0.0 && resY > 0.0 && (unit == 2 || unit == 3)) {
    const double per = unit == 2 ? 25.4 : 10.0;
    cellX = float(per / resX);
    cellY = float(per / resY);
  }
  const bool wide = bits == 16;
  TReliefHeader h{};
  FillReliefHeader(h, length, width, wide ? -32768 : 0, wide ? 32767 : 255, cellX, cellY,
                   wide ? 0.0001f : 0.01f, 0.0f, 0.0f, 0.0f,
                   NameWithoutFolderAndExtension(pictureName));
  out.write(reinterpret_cast<const char*>(&h), sizeof h);

  const size_t sampleBytes = wide ? 2 : 1;
  std::vector<uint8_t> samples(size_t(width) * sampleBytes);
  std::vector<int16_t> row(width);
  int32_t low = 32767, high = -32768;
  in.clear();
  in.seekg(static_cast<std::streamoff>(strip));
  for (uint32_t y = 0; y < length; ++y) {
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size()));
    const size_t got = in ? samples.size() : static_cast<size_t>(std::max<std::streamsize>(0, in.gcount()));
    for (size_t x = 0; x < width; ++x) {
      // Samples beyond the end of the file are empty cells.
      if ((x + 1) * sampleBytes > got) {
        row[x] = kEmptyReliefCell;
        continue;
      }
      const int32_t count = wide ? (int32_t(r.U16(samples.data() + 2 * x)) - 32768) / 2
                                 : int32_t(samples[x]);
      row[x] = static_cast<int16_t>(count);
      low = std::min(low, count);
      high = std::max(high, count);
    }
    WriteRow(out, row);
  }
  if (low <= high) {
    h.MinHeight = static_cast<int16_t>(low);
    h.MaxHeight = static_cast<int16_t>(high);
    out.seekp(0);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
  }
}

}  // namespace zarn
