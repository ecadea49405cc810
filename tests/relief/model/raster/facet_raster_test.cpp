// STL files into facet files (admesh's cube in text and binary form, short
// and cut files, damaged values) and facets into a relief raster, with the
// point rotations.
#include "relief/model/raster/facet_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "foundation/element_files.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/relief_raster.h"
#include "support/build_paths.h"
#include "../relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

constexpr int16_t E = kEmptyReliefCell;
constexpr float kCube = 1.96850394f;

class FacetRasterTest : public testing::ReliefFixture {
 protected:
  std::string Fixture(const std::string& name) const {
    return ReadBinaryFile(std::string(ZARN_FIXTURES) + "/stl/" + name);
  }
  static std::string ReadBinaryFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string F32(float v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
  }
  // A binary record: normal, three vertices, attribute.
  static std::string Record(const std::vector<float>& v) {
    std::string s(12, '\0');
    for (float f : v) s += F32(f);
    return s + std::string(2, '\0');
  }
  std::vector<TFacetRec> Facets(const std::string& name) const {
    const std::string bytes = ReadFile(name);
    std::vector<TFacetRec> f(bytes.size() / sizeof(TFacetRec));
    if (!f.empty()) std::memcpy(f.data(), bytes.data(), f.size() * sizeof(TFacetRec));
    return f;
  }
  static void ExpectCubeBox(const TBox3DRec& box) {
    for (float v : {+box.Min.X, +box.Min.Y, +box.Min.Z}) EXPECT_FLOAT_EQ(v, -kCube);
    for (float v : {+box.Max.X, +box.Max.Y, +box.Max.Z}) EXPECT_FLOAT_EQ(v, kCube);
  }

  void MakeRaster(TReliefRaster& raster) {
    WriteRelief("RELAR0.TMR", Header16(5, 5, 0, 0, 0.01f),
                std::vector<std::vector<int16_t>>(5, std::vector<int16_t>(5, 0)));
    int32_t copyFlag = 0;
    ReliefRasterCreate(raster, copyFlag);
    ASSERT_TRUE(raster.HasRows());
  }
  void WriteFacets(const std::string& name, const std::vector<TFacetRec>& facets) const {
    WriteFile(name, Bytes(facets.data(), facets.size() * sizeof(TFacetRec)));
  }
  static TFacetRec Flat(float z) {
    return {{{kOpDraw3D, 0, 0, z}, {kOpDraw3D, 4, 0, z}, {kOpDraw3D, 0, 4, z}}};
  }
};

TEST_F(FacetRasterTest, AdmeshCubeInTextAndBinaryForm) {
  testing::OpenShippedTexts();  // the status in the words shown
  WriteFile("block.stl", Fixture("block.stl"));
  WriteFile("blockb.stl", Fixture("block-binary.stl"));
  TBox3DRec box{};
  std::string status;
  EXPECT_TRUE(IsTextStl(Path("block.stl")));
  ConvertStlFile(Path("block.stl"), Path("text.tmp"), box, 255, status);
  EXPECT_EQ(ReliefState, 0);
  EXPECT_EQ(status, "STL - ASCII SOLID  Untitled1");
  EXPECT_EQ(ReadFile("text.tmp").size(), 468u);
  ExpectCubeBox(box);

  EXPECT_FALSE(IsTextStl(Path("blockb.stl")));
  ConvertStlFile(Path("blockb.stl"), Path("binary.tmp"), box, 255, status);
  EXPECT_EQ(ReliefState, 0);
  EXPECT_EQ(status, "STL - binary 12 faces Processed by ADMesh version 0.98.4");
  EXPECT_EQ(ReadFile("binary.tmp"), ReadFile("text.tmp"));
  ExpectCubeBox(box);
  // Every vertex is an op-12 record on the cube.
  for (const TFacetRec& f : Facets("binary.tmp"))
    for (const TElementRec& v : f.Vertex) {
      EXPECT_EQ(v.Op, kOpDraw3D);
      EXPECT_FLOAT_EQ(std::fabs(v.X), kCube);
    }
}

TEST_F(FacetRasterTest, ShortCutAndDamagedBinaryFiles) {
  testing::OpenShippedTexts();  // the status in the words shown
  TBox3DRec box{};
  std::string status;
  // 83 bytes: not even the count; an empty facet file.
  WriteFile("short.stl", std::string(83, 'x'));
  ConvertStlFile(Path("short.stl"), Path("f.tmp"), box, 255, status);
  EXPECT_TRUE(Exists("f.tmp"));
  EXPECT_EQ(ReadFile("f.tmp").size(), 0u);

  // A count of 9 over a file cut inside its fifth record: 4 facets.
  std::string header(80, '\0');
  std::memcpy(header.data(), "solid cut", 9);
  std::string body;
  for (int i = 0; i < 5; ++i) body += Record({0, 0, float(i), 1, 0, float(i), 0, 1, float(i)});
  body.resize(body.size() - 20);
  WriteFile("cut.stl", header + std::string("\x09\0\0\0", 4) + body);
  ConvertStlFile(Path("cut.stl"), Path("f.tmp"), box, 255, status);
  EXPECT_EQ(ReadFile("f.tmp").size(), 4 * 39u);
  EXPECT_EQ(status, "STL - binary 9 faces solid cut");
  EXPECT_FLOAT_EQ(+box.Max.Z, 3.0f);

  // A facet with a value that is not a finite number is not taken.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  WriteFile("bad.stl", header + std::string("\x03\0\0\0", 4) +
                           Record({0, 0, 1, 1, 0, 1, 0, 1, 1}) + Record({0, nan, 1, 1, 0, 1, 0, 1, 1}) +
                           Record({0, 0, 1, inf, 0, 1, 0, 1, 1}));
  ConvertStlFile(Path("bad.stl"), Path("f.tmp"), box, 255, status);
  EXPECT_EQ(ReadFile("f.tmp").size(), 39u);
  EXPECT_FLOAT_EQ(+box.Max.X, 1.0f);

  // Text vertices that overflow a float or are no number ("nan") make the
  // facet damaged: it is not taken, the next one is.
  WriteFile("big.stl", "solid s\nfacet normal 0 0 1\nouter loop\nvertex 1e999 2 3\n"
                       "vertex 1 1 1\nvertex 2 2 2\nendloop\nendfacet\n"
                       "facet normal 0 0 1\nouter loop\nvertex nan 2 3\n"
                       "vertex 1 1 1\nvertex 2 2 2\nendloop\nendfacet\n"
                       "facet normal 0 0 1\nouter loop\nvertex 5 2 3\n"
                       "vertex 1 1 1\nvertex 2 2 2\nendloop\nendfacet\nendsolid\n");
  ConvertStlFile(Path("big.stl"), Path("f.tmp"), box, 255, status);
  ASSERT_EQ(ReadFile("f.tmp").size(), 39u);
  EXPECT_EQ(+Facets("f.tmp")[0].Vertex[0].X, 5.0f);
}

TEST_F(FacetRasterTest, FlatFacetFillsItsTriangleAndKeepsTheHigherSurface) {
  // 5 x 5 cells of 1 mm, step 0.01, the facet (0,0,2), (4,0,2), (0,4,2).
  // The lines lie 0.2 cell above the row centres: the one above row 4
  // crosses no edge, the one of row r meets the hypotenuse at 3.8 - r.
  TReliefRaster raster;
  MakeRaster(raster);
  const std::vector<std::vector<int16_t>> once = {{200, 200, 200, 200, 200},
                                                  {200, 200, 200, 200, E},
                                                  {200, 200, 200, E, E},
                                                  {200, 200, E, E, E},
                                                  {E, E, E, E, E}};
  const TElementRec centre{0, 0, 0, 0};
  struct Step {
    float z;
    int16_t value;
  };
  for (const Step& s : {Step{2, 200}, Step{1, 200}, Step{3, 300}}) {
    SCOPED_TRACE(s.z);
    WriteFacets("facets.tmp", {Flat(s.z)});
    RasterizeFacetFile(Path("facets.tmp"), raster, centre, false, 0, 0, 0);
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 5; ++c)
        EXPECT_EQ(raster.Rows[size_t(r)][size_t(c)], once[size_t(r)][size_t(c)] == E ? E : s.value)
            << r << "," << c;
    EXPECT_EQ(raster.Header.MaxHeight, s.value == 300 ? 300 : 200);
  }
}

TEST_F(FacetRasterTest, SpansNarrowerThanACellAndSlopedSpans) {
  TReliefRaster raster;
  MakeRaster(raster);
  SelectActiveRasterRowIndex(raster, 2);
  // Both ends round to column 2: the left height.
  RasterizeSpan(raster, -1, 5.0, 1.0, 2.3, 1.9);
  EXPECT_EQ(raster.Rows[2][2], 100);
  // Ends beyond the cell centres: the end cells take the end heights.
  SelectActiveRasterRowIndex(raster, 1);
  RasterizeSpan(raster, -1, 3.0, 1.0, 3.8, 0.2);
  EXPECT_EQ(raster.Rows[1][0], 100);
  EXPECT_EQ(raster.Rows[1][4], 300);
  EXPECT_EQ(raster.Rows[1][2], int16_t(std::nearbyint((1.0 + 1.8 * 2 / 3.6) * 100)));
  SelectActiveRasterRowIndex(raster, 3);
  RasterizeSpan(raster, -1, 3.0, 0.0, 3.4, 0.6);
  // f = 1 (centre 1 right of 0.6), l = 3 (centre 3 left of 3.4): heights at
  // X 1, 2, 3 on the line from (0.6, 0) to (3.4, 3).
  EXPECT_EQ(raster.Rows[3][0], E);
  EXPECT_EQ(raster.Rows[3][1], int16_t(std::nearbyint(0.4 * 3 / 2.8 * 100)));
  EXPECT_EQ(raster.Rows[3][2], int16_t(std::nearbyint(1.4 * 3 / 2.8 * 100)));
  EXPECT_EQ(raster.Rows[3][3], int16_t(std::nearbyint(2.4 * 3 / 2.8 * 100)));
  EXPECT_EQ(raster.Rows[3][4], E);
  // Entirely right of the raster: nothing.
  RasterizeSpan(raster, -1, 9.0, 9.0, 40.0, 30.0);
  EXPECT_EQ(raster.Rows[3][4], E);
}

TEST_F(FacetRasterTest, RotationsInTheirPlanes) {
  const double quarter = std::numbers::pi / 2;
  struct Case {
    float xy, yz, xz;
    TElementRec centre;
    float in[3], out[3];
  };
  const std::vector<Case> cases = {
      {float(quarter), 0, 0, {0, 0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
      {0, 0, 0, {0, 5, 5, 5}, {1, 2, 3}, {1, 2, 3}},
      {0, float(quarter), 0, {0, 0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {0, 0, float(quarter), {0, 0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
      {float(quarter), 0, 0, {0, 1, 1, 0}, {2, 1, 7}, {1, 2, 7}},
      {float(-quarter), 0, 0, {0, 0, 0, 0}, {-1, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    float x = c.in[0], y = c.in[1], z = c.in[2];
    RotatePoint3D(x, y, z, c.xy, c.yz, c.xz, c.centre);
    EXPECT_NEAR(x, c.out[0], 1e-6);
    EXPECT_NEAR(y, c.out[1], 1e-6);
    EXPECT_NEAR(z, c.out[2], 1e-6);
  }
  // Both turns: a quarter in XY, then a quarter in YZ.
  float x = 1, y = 0, z = 0;
  RotatePointTwoPlanes(x, y, z, float(quarter), float(quarter), TElementRec{0, 0, 0, 0});
  EXPECT_NEAR(x, 0, 1e-6);
  EXPECT_NEAR(y, 0, 1e-6);
  EXPECT_NEAR(z, 1, 1e-6);
}

TEST_F(FacetRasterTest, MutatedStlFilesGiveWholeFacetsOnly) {
  // Bytes of admesh's cube in both forms, flipped, cut and lengthened at
  // random: every run ends, writes whole facet records of finite values,
  // never more than the file can hold.
  const std::string sources[] = {Fixture("block.stl"), Fixture("block-binary.stl")};
  std::mt19937 random(1976);
  for (int round = 0; round < 200; ++round) {
    std::string bytes = sources[round % 2];
    const int flips = 1 + int(random() % 8);
    for (int k = 0; k < flips; ++k) bytes[random() % bytes.size()] = char(random() % 256);
    if (round % 3 == 0) bytes.resize(random() % (bytes.size() + 1));
    if (round % 7 == 0) bytes += std::string(random() % 200, char(random() % 256));
    WriteFile("m.stl", bytes);
    TBox3DRec box{};
    std::string status;
    ConvertStlFile(Path("m.stl"), Path("m.tmp"), box, 255, status);
    const std::vector<TFacetRec> facets = Facets("m.tmp");
    ASSERT_EQ(ReadFile("m.tmp").size() % 39, 0u) << round;
    ASSERT_LE(facets.size(), std::max<size_t>(bytes.size() / 20, 12)) << round;
    for (const TFacetRec& f : facets)
      for (const TElementRec& v : f.Vertex) {
        ASSERT_EQ(v.Op, kOpDraw3D);
        ASSERT_TRUE(std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z)) << round;
      }
    ASSERT_LE(status.size(), 255u);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
