// The user's drawing of the full-disk tests, and what such a test checks
// after a command: on layer 0 a square, a closed polygon of 12,001 records
// (more than two copy blocks of 5000) and a triangle, on layer 2 a square;
// the file-size limits that make a command's write fail at its first byte,
// inside its second block and in its last record; and the check that every
// contour of the user's still stands whole in a layer or the selection, with
// no torn piece of one left anywhere.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "drawing/selection_mark.h"
#include "foundation/element_files.h"
#include "foundation/element_records.h"
#include "support/element_file_io.h"

namespace zarn::testing {

// The four contours, in the order they stand in the layer files.
struct DiskContours {
  Records Square0;   // layer 0, first
  Records Polygon;   // layer 0, 12,001 records, closed
  Records Triangle;  // layer 0, last
  Records Square2;   // layer 2

  std::vector<Records> All() const { return {Square0, Polygon, Triangle, Square2}; }
  Records Layer0() const { return Joined({Square0, Polygon, Triangle}); }
  Records Layer2() const { return Square2; }
};

// In the world box (0, 0)-(100, 100): the square (10, 10)-(20, 20), the
// polygon a circle of radius 20 about (55, 55) and the triangle (70, 10),
// (90, 10), (80, 25); on layer 2 the square (30, 70)-(40, 80).
inline const DiskContours& UserContours() {
  static const DiskContours c = [] {
    DiskContours d;
    d.Square0 = Square(10, 10, 20, 20);
    constexpr int kDraws = 12000;
    d.Polygon.push_back(Move(75, 55));
    for (int i = 1; i < kDraws; ++i) {
      const double a = 2 * 3.14159265358979323846 * i / kDraws;
      d.Polygon.push_back(Draw(float(55 + 20 * std::cos(a)), float(55 + 20 * std::sin(a))));
    }
    d.Polygon.push_back(Draw(75, 55));
    d.Triangle = {Move(70, 10), Draw(90, 10), Draw(80, 25), Draw(70, 10)};
    d.Square2 = Square(30, 70, 40, 80);
    return d;
  }();
  return c;
}

inline int64_t BytesOf(const Records& r) { return int64_t(r.size() * sizeof(TElementRec)); }

// Writes the drawing into the program folder (ending in a separator; empty
// for the current folder): Layer0.TMP and Layer2.TMP, Layer1.TMP empty, and
// an empty selection file.
inline void WriteContourDrawing(const std::string& folder = "") {
  PutRecords(folder + "Layer0.TMP", UserContours().Layer0());
  PutRecords(folder + "Layer1.TMP", {});
  PutRecords(folder + "Layer2.TMP", UserContours().Layer2());
  PutRecords(folder + "VekAR1.TMP", {});
}

// What Select all leaves on disk beside the selection file of the program
// folder (ending in a separator): the mark that says its records are the
// user's, of `layer`.
inline void MarkSelectionAsTheUsers(const std::string& folder, int16_t layer = 0) {
  TSelectionMark mark;
  ASSERT_TRUE(StampLeadingBytes(folder + "VekAR1.TMP", -1, mark.Selection));
  mark.Layer = layer;
  std::ofstream(folder + kSelectionMarkFileName, std::ios::binary) << SelectionMarkText(mark);
}

// The file-size limits for a command's write of `bytes` bytes behind a file
// of `before` bytes: the first byte fails; a byte in the middle of a record
// of the second copy block of 5000 records (for a write of no more than
// 7500 records that is the last record); and the last record, of which six
// bytes fit.
inline std::array<rlim_t, 3> FullDiskLimits(int64_t before, int64_t bytes) {
  constexpr int64_t kRecord = int64_t(sizeof(TElementRec));
  const int64_t lastRecord = before + bytes - kRecord + 6;
  const int64_t secondBlock = before + (int64_t(kElementBlock) * 3 / 2) * kRecord + 6;
  return {rlim_t(before), rlim_t(std::min(secondBlock, lastRecord)), rlim_t(lastRecord)};
}

namespace detail {

inline bool SameRecords(const Records& a, size_t at, const Records& b) {
  return at + b.size() <= a.size() &&
         std::memcmp(a.data() + at, b.data(), b.size() * sizeof(TElementRec)) == 0;
}

inline bool IsDrawOp(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

}  // namespace detail

// Every contour of the user's stands whole, record for record, in one of the
// layer files Layer0.TMP .. Layer50.TMP of the folder, or in the selection
// file while `selectionActive`; no layer or selection file ends in a torn
// record; and no file holds a torn copy of a user's contour (its move and
// first records followed by fewer than all the others).
inline ::testing::AssertionResult UserContoursStandWhole(bool selectionActive,
                                                         const std::string& folder = "") {
  std::vector<std::pair<std::string, Records>> files;
  for (int n = 0; n <= 50; ++n) {
    const std::string name = "Layer" + std::to_string(n) + ".TMP";
    files.emplace_back(name, GetRecords(folder + name));
  }
  files.emplace_back("VekAR1.TMP", GetRecords(folder + "VekAR1.TMP"));
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  bool ok = true;
  auto fail = [&](const std::string& why) {
    if (ok) result = ::testing::AssertionFailure();
    ok = false;
    result << why << "; ";
  };
  for (const auto& [name, records] : files) {
    std::ifstream in(folder + name, std::ios::binary | std::ios::ate);
    const auto size = in ? int64_t(in.tellg()) : 0;
    if (size % int64_t(sizeof(TElementRec)) != 0)
      fail(name + " ends in a torn record (" + std::to_string(size) + " bytes)");
  }
  const std::vector<Records> contours = UserContours().All();
  const char* const names[] = {"square of layer 0", "polygon", "triangle", "square of layer 2"};
  for (size_t c = 0; c < contours.size(); ++c) {
    const Records& want = contours[c];
    bool found = false;
    for (const auto& [name, records] : files) {
      const bool counts = name != "VekAR1.TMP" || selectionActive;
      for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].Op != kOpMove ||
            std::memcmp(&records[i], &want[0], sizeof(TElementRec)) != 0)
          continue;
        if (detail::SameRecords(records, i, want)) {
          // Whole, unless more draws follow it as if it went on.
          const size_t end = i + want.size();
          const bool continued = end < records.size() && detail::IsDrawOp(records[end].Op);
          if (!continued && counts) found = true;
          if (!continued) continue;
        }
        // Two records in common and then a difference or the end: a torn copy.
        if (detail::SameRecords(records, i, Records(want.begin(), want.begin() + 2)))
          fail(std::string("a torn ") + names[c] + " in " + name + " at record " +
               std::to_string(i));
      }
    }
    if (!found) fail(std::string("the ") + names[c] + " stands whole nowhere");
  }
  return result;
}

}  // namespace zarn::testing
