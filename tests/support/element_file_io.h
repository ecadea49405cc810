// Element records in and out of files of the test's program folder, and the
// short record constructors the geometry tests use.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <cstring>
#include <filesystem>
#include <memory>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/ram_file.h"

namespace zarn::testing {

using Records = std::vector<TElementRec>;

// A copy of a packed field, so that a check can bind to it.
template <typename T>
T V(T value) {
  return value;
}

inline TElementRec Move(float x, float y, float z = 0) { return {kOpMove, x, y, z}; }
inline TElementRec Draw(float x, float y, float z = 0) { return {kOpDraw, x, y, z}; }
inline TElementRec Draw3D(float x, float y, float z) { return {kOpDraw3D, x, y, z}; }

// An axis-parallel square from (x0, y0), counter-clockwise unless ccw is
// false, closed onto its start.
inline Records Square(float x0, float y0, float x1, float y1, bool ccw = true) {
  if (!ccw) return {Move(x0, y0), Draw(x0, y1), Draw(x1, y1), Draw(x1, y0), Draw(x0, y0)};
  return {Move(x0, y0), Draw(x1, y0), Draw(x1, y1), Draw(x0, y1), Draw(x0, y0)};
}

// The record lists one after the other.
inline Records Joined(std::initializer_list<Records> parts) {
  Records all;
  for (const Records& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The bytes of the records as a file holds them.
inline std::string RecordBytes(const Records& records) {
  return std::string(reinterpret_cast<const char*>(records.data()),
                     records.size() * sizeof(TElementRec));
}

// Writes the records as the whole file (relative names are in the current
// folder, which TempProgramFolder makes the program folder).
inline void PutRecords(const std::string& name, const Records& records) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(records.data()),
            std::streamsize(records.size() * sizeof(TElementRec)));
}

// The whole records of the file; empty when it is missing.
inline Records GetRecords(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Records r(bytes.size() / sizeof(TElementRec));
  if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TElementRec));
  return r;
}

// The contours of a record list: each starts at a move-to.
inline std::vector<Records> SplitContours(const Records& records) {
  std::vector<Records> out;
  for (const TElementRec& r : records) {
    if (r.Op == kOpMove || out.empty()) out.emplace_back();
    out.back().push_back(r);
  }
  return out;
}

// The contours of the records, each as its bytes, sorted: what a drawing
// holds whatever the order of its contours.
inline std::vector<std::string> SortedContourBytes(const Records& records) {
  std::vector<std::string> contours;
  for (const TElementRec& r : records) {
    if (r.Op == kOpMove || contours.empty()) contours.emplace_back();
    contours.back().append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  std::sort(contours.begin(), contours.end());
  return contours;
}

// The file holds whole records only (a missing file holds none).
inline bool HoldsWholeRecords(const std::filesystem::path& file) {
  return !std::filesystem::exists(file) ||
         std::filesystem::file_size(file) % sizeof(TElementRec) == 0;
}

// An element array holding the records, and the records of an array.
inline TElementArray ArrayOf(const Records& r) {
  TElementArray a;
  a.Count = a.Capacity = int32_t(r.size());
  a.Records = std::make_unique<TElementRec[]>(r.size() > 0 ? r.size() : 1);
  std::copy(r.begin(), r.end(), a.Records.get());
  return a;
}
inline Records RecordsOf(const TElementArray& a) {
  return a.Records ? Records(a.Records.get(), a.Records.get() + a.Count) : Records{};
}

// A record carrying a short string (a length byte, then the characters) in
// its twelve data bytes, as the tool-name records of toolpath files do.
inline TElementRec NameRecord(uint8_t op, const std::string& name) {
  TElementRec r{op, 0, 0, 0};
  uint8_t data[12] = {};
  data[0] = uint8_t(std::min<size_t>(name.size(), 11));
  std::memcpy(data + 1, name.data(), data[0]);
  std::memcpy(&r.X, data, sizeof data);
  return r;
}

}  // namespace zarn::testing
