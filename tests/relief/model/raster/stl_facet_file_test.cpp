/*
 * Converts small text and binary STL files written into a temporary folder and checks the status
 * line, the bounding box and the size of the facet file, which takes 39 bytes per facet. A
 * separate test checks the height step chosen for a height range.
 */
#include "relief/model/raster/facet_raster.h"
#include "relief/model/files/relief_header.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/silent_files.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ReliefFilesTest : public testing::TempProgramFolder {};

// Copies the float in the machine's byte order, which matches binary STL only on a little-endian
// machine.
std::string F32(float v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}
// One 50-byte binary facet: 12 bytes of normal, 36 of corners, 2 of attributes; a, b and c are the
// corner heights.
std::string Facet(float a, float b, float c) {
  std::string s(12, '\0');  // normal
  for (float v : {0.0f, 0.0f, a, 10.0f, 0.0f, b, 0.0f, 10.0f, c}) s += F32(v);
  return s + std::string(2, '\0');
}

TEST_F(ReliefFilesTest, StlFilesInTextAndBinaryFormBecomeFacets) {
  // Neither the fourth vertex of a loop nor one after endsolid may widen the box, so the greatest
  // X stays 10, not 99 or 1000.
  WriteFile("t.stl",
            "solid part\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 1\n"
            "   vertex 10 0 2\n   vertex 0 10 3\n   vertex 99 99 99\n  endloop\n endfacet\n"
            " FACET NORMAL 0 0 1\n  OUTER LOOP\n   VERTEX -1e1 5 0.5\n   VERTEX 1 2\n"
            "   VERTEX 1 1 1\n  ENDLOOP\n ENDFACET\nendsolid part\nvertex 1000 1000 1000\n");
  TBox3DRec box{};
  std::string status;
  ConvertStlFile(Path("t.stl"), Path("f.tmp"), box, 255, status);
  EXPECT_EQ(ReliefState, 0);
  EXPECT_EQ(status, "STL - ASCII solid part");
  EXPECT_EQ(ReadFile("f.tmp").size(), 2 * 39u);
  const float minX = box.Min.X, maxX = box.Max.X, minZ = box.Min.Z, maxZ = box.Max.Z;
  EXPECT_EQ(minX, -10.0f);
  EXPECT_EQ(maxX, 10.0f);
  EXPECT_EQ(minZ, 0.0f);  // the vertex without Z
  EXPECT_EQ(maxZ, 3.0f);

  const testing::ScopedShippedTexts texts;  // the status in the words shown
  std::string header(80, '\0');
  std::memcpy(header.data(), "made here", 9);
  // The count says 5, but only two whole facets and 7 stray bytes follow: the status repeats the
  // 5, the output holds two.
  WriteFile("b.stl", header + std::string("\x05\0\0\0", 4) + Facet(1, 2, 3) + Facet(4, 5, 6) +
                         "partial");
  ConvertStlFile(Path("b.stl"), Path("f.tmp"), box, 20, status);
  EXPECT_EQ(status, "STL - binary 5 faces");  // cut to 20
  EXPECT_EQ(ReadFile("f.tmp").size(), 2 * 39u);
  const float top = box.Max.Z;
  EXPECT_EQ(top, 6.0f);

  ConvertStlFile(Path("missing.stl"), Path("f.tmp"), box, 255, status);
  EXPECT_NE(ReliefState, 0);
  // The two facets of the previous conversion must not remain after a failure.
  EXPECT_EQ(ReadFile("f.tmp").size(), 0u);
  ReliefState = 0;
}

TEST_F(ReliefFilesTest, HeightStepsFollowTheTable) {
  // Upper bounds are inclusive: 3 still gets 0.0001, 3.01 the next step. NaN gets the finest one.
  for (const auto& [r, step] : std::vector<std::pair<float, float>>{
           {3, 0.0001f}, {3.01f, 0.0002f}, {30, 0.001f}, {31, 0.0015f}, {3000, 0.1f},
           {6000, 0.2f}, {std::nanf(""), 0.0001f}})
    EXPECT_FLOAT_EQ(HeightStepForRange(r), step) << r;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
