// Files the scripted relief runs start from: a flat current relief (or one
// with a raised block) and a closed rectangle for the drawing; and the
// cells a run leaves in a relief file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "support/scripted_run.h"
#include "relief/model/files/relief_header.h"

namespace zarn::testing {

// A relief of side x side cells of the given size, all at 0, height step
// 0.01, origin (0, 0), named "Flat".
inline void WriteFlatRelief(const std::string& path, int side, float cell) {
  TReliefHeader h{};
  FillReliefHeader(h, side, side, 0, 0, cell, cell, 0.01f, 0.0f, 0.0f, 0.0f, "Flat");
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&h), sizeof h);
  const std::vector<int16_t> cells(size_t(side) * size_t(side), 0);
  out.write(reinterpret_cast<const char*>(cells.data()), std::streamsize(cells.size() * 2));
}

// The same relief with a block: rows and columns first .. last - 1 (rows
// stored top first) raised to `count` (x 0.01 mm); named "Block".
inline void WriteBlockRelief(const std::string& path, int side, float cell, int first, int last,
                             int16_t count) {
  TReliefHeader h{};
  FillReliefHeader(h, side, side, 0, count, cell, cell, 0.01f, 0.0f, 0.0f, 0.0f, "Block");
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&h), sizeof h);
  std::vector<int16_t> cells(size_t(side) * size_t(side), 0);
  for (int r = first; r < last; ++r)
    for (int c = first; c < last; ++c) cells[size_t(r) * size_t(side) + size_t(c)] = count;
  out.write(reinterpret_cast<const char*>(cells.data()), std::streamsize(cells.size() * 2));
}

// A relief of rows x columns cells of the given size, height step 0.01,
// origin (0, 0): cell (row, column) holds height(row, column) steps, row 0
// first as stored.
template <class Height>
void WriteReliefFrom(const std::string& path, int rows, int columns, float cell,
                     const char* name, Height height) {
  std::vector<int16_t> cells;
  int16_t low = 0, high = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      cells.push_back(int16_t(height(r, c)));
      low = cells.size() == 1 ? cells.back() : std::min(low, cells.back());
      high = cells.size() == 1 ? cells.back() : std::max(high, cells.back());
    }
  TReliefHeader h{};
  FillReliefHeader(h, rows, columns, low, high, cell, cell, 0.01f, 0.0f, 0.0f, 0.0f, name);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&h), sizeof h);
  out.write(reinterpret_cast<const char*>(cells.data()), std::streamsize(cells.size() * 2));
}

// A photo's heights, which no object rebuilds, on side x side cells of
// 0.5 mm, named "Photo".
inline void WritePhotoRelief(const std::filesystem::path& file, int side) {
  WriteReliefFrom(file.string(), side, side, 0.5f, "Photo",
                  [](int row, int column) { return (row * 7 + column * 13) % 400; });
}

// The header and the cells (row 0 first, as stored) of a 16-bit relief file;
// false when the file is shorter than its header claims.
inline bool ReadReliefCells(const std::filesystem::path& path, TReliefHeader& h,
                            std::vector<int16_t>& cells) {
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
  cells.assign(size_t(h.Rows) * size_t(h.Columns), 0);
  return bool(in.read(reinterpret_cast<char*>(cells.data()), std::streamsize(cells.size() * 2)));
}

// The rectangle from (x0, y0) to (x1, y1), counter-clockwise from its
// lower left corner, as an element file (or appended to one).
inline void WriteClosedRectangle(const std::string& path, float x0, float y0, float x1,
                                 float y1, bool append = false) {
  const TElementRec r[5] = {{kOpMove, x0, y0, 0},
                            {kOpDraw, x1, y0, 0},
                            {kOpDraw, x1, y1, 0},
                            {kOpDraw, x0, y1, 0},
                            {kOpDraw, x0, y0, 0}};
  std::ofstream(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc))
      .write(reinterpret_cast<const char*>(r), sizeof r);
}

// The count of the cell nearest to (x, y) in the bytes of a 16-bit relief
// file with its origin at (0, 0), rows stored top first; -32768 when the
// point lies outside the relief or the bytes are short.
inline int ReliefCountAt(const std::string& bytes, double x, double y) {
  TReliefHeader h{};
  if (bytes.size() < sizeof h) return -32768;
  std::memcpy(&h, bytes.data(), sizeof h);
  const long column = std::lround(x / h.CellX), fromBottom = std::lround(y / h.CellY);
  if (column < 0 || column >= h.Columns || fromBottom < 0 || fromBottom >= h.Rows) return -32768;
  const size_t at = sizeof h + (size_t(h.Rows - 1 - fromBottom) * h.Columns + size_t(column)) * 2;
  if (bytes.size() < at + 2) return -32768;
  int16_t v = 0;
  std::memcpy(&v, bytes.data() + at, 2);
  return v;
}

// A cell of a relief and the count it should hold.
struct TCellCount {
  double x, y;
  int count;
};
// Each cell of the table holds its count in the relief file's bytes.
inline void ExpectReliefCounts(const std::string& bytes, std::initializer_list<TCellCount> cells) {
  for (const TCellCount& c : cells)
    EXPECT_EQ(ReliefCountAt(bytes, c.x, c.y), c.count) << "at " << c.x << " " << c.y;
}

// Start-up to the relief module at 1280 x 800, as every relief run does:
// the start key, Escape on the start window, the module's button.
inline std::string IntoReliefModule() {
  return Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) + Click("1204 109", 300);
}

// Script steps of a dome made by values at 1280 x 800: VTR 2, "Dome",
// "Values" with H 3 and RX, RY 5, "Calculate". The relief view redraws
// after each menu of the bar and looks for Escape at every row, hence the
// settles before the next click. `atMenu` runs once the dome's menu is up.
inline std::string DomeByValues(const std::string& atMenu = "") {
  return "key Alt+W\n" + Idle(20) + Click("250 28", 0) + "settle\n" + Idle(20) + atMenu +
         Click("88 212", 20) +
         "key Tab\nkey Tab\ntext \"3\"\nkey Tab\ntext \"5\"\nkey Tab\ntext \"5\"\nkey Enter\n" +
         Idle(20) + "settle\n" + Click("94 380", 0) + "settle\n" + Idle(60);
}

// A box of 10 x 8 x 2 mm as its twelve facets in STL's text form: corner
// k has bit 0 for X, bit 1 for Y and bit 2 for Z; each face two triangles.
inline std::string BoxStl() {
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::string s = "solid box\n";
  for (const auto& f : faces)
    for (const int* t : {f, f + 1}) {
      s += "facet normal 0 0 0\nouter loop\n";
      for (int k : {f[0], t[1], t[2]})
        s += "vertex " + std::to_string(k & 1 ? 10 : 0) + " " + std::to_string(k & 2 ? 8 : 0) +
             " " + std::to_string(k & 4 ? 2 : 0) + "\n";
      s += "endloop\nendfacet\n";
    }
  return s + "endsolid box\n";
}

// One face of 60 x 40 mm at Z 2 as a DXF file, at 200..260 x 300..340, far
// outside the work area.
inline std::string OneFaceDxf() {
  std::string dxf = "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\n0\n";
  const double corners[4][2] = {{200, 300}, {260, 300}, {260, 340}, {200, 340}};
  for (int k = 0; k < 4; ++k)
    dxf += std::to_string(10 + k) + "\n" + std::to_string(corners[k][0]) + "\n" +
           std::to_string(20 + k) + "\n" + std::to_string(corners[k][1]) + "\n" +
           std::to_string(30 + k) + "\n2.0\n";
  return dxf + "0\nENDSEC\n0\nEOF\n";
}

}  // namespace zarn::testing
