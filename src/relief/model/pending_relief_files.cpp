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

}  // namespace zarn
