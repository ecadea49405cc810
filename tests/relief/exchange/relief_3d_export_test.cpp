// The relief's 3D exports: the plain, connected and closed STL kinds and the
// DXF faces of the adaptive tessellation, the plain DXF writer, the VDA-FS
// patches and the export command's file name, tolerance and missing relief.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../model/relief_fixture.h"
#include "foundation/settings_file.h"
#include "relief/exchange/dxf_faces.h"
#include "relief/exchange/relief_export_3d.h"
#include "relief/exchange/relief_tessellation.h"
#include "relief/exchange/vda_export.h"
#include "relief/model/raster/raster_helpers.h"
#include "support/message_boxes.h"
#include "support/progress_field.h"
#include "support/run_program.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Writes small reliefs with known heights, exports them and reads the STL, DXF and VDA-FS files
// back to compare counts, coordinates and line layout with values worked out by hand. Load sends a
// height table through a relief file into a raster, which the tessellation and patch writers take
// directly, while the plain DXF writer and the export command start from a relief file's name.
// ReadStl and Lines then cut the output into facets or text lines. Row 0 is the top of a relief
// and has the largest Y, so the expected corners count Y down from the last row.
struct StlFacet {
  float Normal[3];
  float V[3][3];
};

// SetUp runs the base set-up before it chooses the texts. The helpers work on files by bare name,
// so a second Load within one test overwrites source.TMR.
class Relief3DExportTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
  }

  // The heights are written and read again rather than set in memory, so the raster a test exports
  // has been through the relief file format.
  TReliefRaster Load(const TReliefHeader& h, const std::vector<std::vector<int16_t>>& rows) {
    WriteRelief("source.TMR", h, rows);
    TReliefRaster raster;
    LoadReliefRaster("source.TMR", raster);
    return raster;
  }

  // The facet count of the header and the facets of a binary STL.
  uint32_t ReadStl(const std::string& name, std::vector<StlFacet>& facets) {
    const std::string b = ReadFile(name);
    facets.clear();
    // A binary STL begins with 80 bytes of text and a 4-byte count. A shorter file gives 0 and an
    // empty list, without the size check further down.
    if (b.size() < 84) return 0;
    uint32_t count = 0;
    std::memcpy(&count, b.data() + 80, 4);
    // The loop follows the file's real length and not its stated count, so a wrong count cannot
    // cause a read past the end. The size check below then reports the mismatch.
    for (size_t at = 84; at + 50 <= b.size(); at += 50) {
      StlFacet f;
      // A record has 50 bytes, but only 48 are copied: twelve floats, the normal first and then
      // three vertices, which fill StlFacet without padding. The last two bytes are skipped.
      std::memcpy(&f, b.data() + at, 48);
      facets.push_back(f);
    }
    EXPECT_EQ(b.size(), 84 + 50 * size_t(count)) << name;
    return count;
  }

  // Only CR LF ends a line, so a lone LF stays inside its line and spoils the comparison. A final
  // CR LF adds no empty last entry, which lets the tests compare the last lines and the line count
  // directly.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find("\r\n", at);
      if (end == std::string::npos) {
        lines.push_back(text.substr(at));
        break;
      }
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  // The cone: round(96 - 12 d) counts within d < 8 cells of (30, 30).
  static std::vector<std::vector<int16_t>> Cone() {
    std::vector<std::vector<int16_t>> rows(61, std::vector<int16_t>(61, 0));
    for (int r = 0; r < 61; ++r)
      for (int c = 0; c < 61; ++c) {
        const double d = std::hypot(r - 30.0, c - 30.0);
        // At offset (3, 4) the distance is 5 and the height 96 - 60 = 36; the tip has 96. The
        // limit d < 8 keeps the formula from going negative, so the surroundings stay at 0.
        if (d < 8) rows[size_t(r)][size_t(c)] = int16_t(std::nearbyint(96 - 12 * d));
      }
    return rows;
  }
};

// Relief 2 x 2, cell 0.5, step 0.01, rows (0, 100): two facets whose stored
// normals are those of their written vertices.
TEST_F(Relief3DExportTest, PlainStlBytesWithTheNormalsOfTheWrittenVertices) {
  TReliefHeader h{};
  FillReliefHeader(h, 2, 2, 0, 100, 0.5f, 0.5f, 0.01f, 0, 0, 0, "PLATE7");
  const TReliefRaster raster = Load(h, {{0, 100}, {0, 100}});
  // The raster overload takes the divisions, an optional progress callback, the kind and the
  // tolerance in mm. A null callback is allowed.
  ASSERT_TRUE(WriteReliefFacets(raster, "plate.stl", 6, nullptr, kExportStl, 0.01f));
  const std::string b = ReadFile("plate.stl");
  // 184 bytes are the 84 of header and count plus two records of 50.
  ASSERT_EQ(b.size(), 184u);
  EXPECT_EQ(b.substr(0, 11), "VNS: PLATE7");
  // The 11 characters of the title leave 69 of the 80 header bytes, which must be zero and not
  // leftover memory.
  EXPECT_EQ(b.substr(11, 69), std::string(69, '\0'));
  std::vector<StlFacet> f;
  ASSERT_EQ(ReadStl("plate.stl", f), 2u);
  // Height 100 times step 0.01 gives Z 1 in the right column. Row 0 lies at Y 0.5 and row 1 at Y
  // 0.
  const float want[2][3][3] = {{{0, 0.5f, 0}, {0.5f, 0, 1}, {0.5f, 0.5f, 1}},
                               {{0, 0.5f, 0}, {0, 0, 0}, {0.5f, 0, 1}}};
  for (int k = 0; k < 2; ++k) {
    for (int v = 0; v < 3; ++v)
      for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(f[size_t(k)].V[v][a], want[k][v][a]) << k << v << a;
    // The first facet has the edges (0.5, -0.5, 1) and (0.5, 0, 1). Their cross product is (-0.5,
    // 0, 0.25), which has length 0.559 and so gives (-0.894427, 0, 0.447214).
    EXPECT_NEAR(f[size_t(k)].Normal[0], -0.894427, 1e-6);
    EXPECT_NEAR(f[size_t(k)].Normal[1], 0.0, 1e-6);
    EXPECT_NEAR(f[size_t(k)].Normal[2], 0.447214, 1e-6);
  }
  // Bytes 132 and 133 close the first facet's record, after its 48 bytes of floats.
  EXPECT_EQ(b.substr(84 + 48, 2), std::string(2, '\0'));
  EXPECT_FALSE(Exists("STLRecSi.TMP"));
}

// 13 x 7 flat cells, 6 divisions: block side 2, 3 bands of 6 blocks (the
// last band and block column clamp to nothing).
TEST_F(Relief3DExportTest, FlatReliefTessellatesIntoItsBlocks) {
  // The three expected sides equal the smaller dimension divided by the divisions, rounded up: 7 /
  // 6 gives 2, 601 / 6 gives 101 and 60 / 6 gives 10.
  EXPECT_EQ(TessellationBlockSide(13, 7, 6), 2);
  EXPECT_EQ(TessellationBlockSide(601, 601, 6), 101);
  EXPECT_EQ(TessellationBlockSide(1001, 60, 6), 10);
  TReliefHeader h{};
  FillReliefHeader(h, 7, 13, 5, 5, 1, 1, 0.01f, 0, 0, 0, "FLAT");
  const TReliefRaster raster =
      Load(h, std::vector<std::vector<int16_t>>(7, std::vector<int16_t>(13, 5)));
  std::vector<int32_t> counts;
  ASSERT_TRUE(WriteReliefFacets(raster, "flat.stl", 6, [&](int32_t n) { counts.push_back(n); },
                                kExportStl, 0.01f));
  // 13 x 7 points have 12 x 6 intervals, which blocks of side 2 cover in 6 x 3 = 18 quads. Two
  // facets each make 36, and 84 + 36 * 50 = 1884 bytes.
  EXPECT_EQ(ReadFile("flat.stl").size(), 1884u);
  EXPECT_EQ(counts.size(), 28u);  // 4 bands x 7 block columns
  // The callback receives a running facet total. It is also called for the clamped blocks that add
  // nothing, hence 28 calls for 18 quads.
  EXPECT_EQ(counts.back(), 36);
  ASSERT_TRUE(WriteReliefFacets(raster, "flat.dxf", 6, nullptr, kExportDxf, 0.01f));
  const std::vector<std::string> lines = Lines(ReadFile("flat.dxf"));
  // In DXF a flat block stays one four-cornered face, so there are half as many faces as STL
  // facets.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "3DFACE"), 18);
  EXPECT_EQ(lines[1], "FLAT");
  // The size is points times cell size, 13 * 1 mm, although the faces themselves span only the 12
  // intervals between the points.
  EXPECT_EQ(lines[3], "13Pkte. x 7Pkte. / 13.0000mm x 7.0000mm");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
            (std::vector<std::string>{"0", "ENDSEC", "0", "EOF"}));
}

// Tolerance 0 on one raised cell: every DXF face is an exact bilinear patch
// of the cells it covers.
TEST_F(Relief3DExportTest, ToleranceZeroWritesOnlyExactQuads) {
  TReliefHeader h{};
  FillReliefHeader(h, 9, 9, 0, 40, 1, 1, 0.01f, 0, 0, 0, "BUMP");
  std::vector<std::vector<int16_t>> rows(9, std::vector<int16_t>(9, 0));
  // A bilinear patch can hold this single peak only at a corner, and only if it is one interval
  // wide and high: over two intervals the middle would be 20 instead of 0. The four quads around
  // the peak must therefore be split down to single cells.
  rows[3][5] = 40;
  const TReliefRaster raster = Load(h, rows);
  ASSERT_TRUE(WriteReliefFacets(raster, "bump.dxf", 2, nullptr, kExportDxf, 0.0f));
  const std::vector<std::string> lines = Lines(ReadFile("bump.dxf"));
  int faces = 0;
  // Nine points a side leave eight intervals, and it is the intervals that are counted.
  std::vector<std::vector<int>> covered(8, std::vector<int>(8, 0));
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "3DFACE") continue;
    ++faces;
    double v[12];
    // After the 3DFACE line come the layer's code and value, then the code of the first
    // coordinate. The first value is thus four lines on, and each further one two lines later.
    for (int k = 0; k < 12; ++k) v[k] = std::stod(lines[i + 4 + 2 * size_t(k)]);
    // 10/20/30, 11/21/31, ...: (X0, Y0), (X1, Y0), (X1, Y1), (X0, Y1).
    const int c0 = int(v[0]), c1 = int(v[3]);
    // With 1 mm cells and the origin at 0, row r lies at Y = 8 - r. The first corner belongs to
    // the upper row r0; the Y of the lower row r1 comes from the third corner, value 7.
    const int r0 = 8 - int(v[1]), r1 = 8 - int(v[7]);
    ASSERT_LT(c0, c1);
    ASSERT_LT(r0, r1);
    EXPECT_DOUBLE_EQ(v[2], rows[size_t(r0)][size_t(c0)] * 0.01);
    // Both ends are included because the heights belong to points. The height is interpolated down
    // the left and right edges and then across between them. The factor of type double comes
    // first, so the integer differences are not cut off in the division.
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        const double left = rows[size_t(r0)][size_t(c0)] +
                            double(r - r0) * (rows[size_t(r1)][size_t(c0)] - rows[size_t(r0)][size_t(c0)]) / (r1 - r0);
        const double right = rows[size_t(r0)][size_t(c1)] +
                             double(r - r0) * (rows[size_t(r1)][size_t(c1)] - rows[size_t(r0)][size_t(c1)]) / (r1 - r0);
        EXPECT_DOUBLE_EQ(left + double(c - c0) * (right - left) / (c1 - c0), rows[size_t(r)][size_t(c)])
            << c0 << " " << r0 << " " << c1 << " " << r1;
      }
    // Here the upper ends are left out, since intervals are counted: neighbouring quads share edge
    // points but no interval. A count of 0 would mean a hole, 2 an overlap.
    for (int r = r0; r < r1; ++r)
      for (int c = c0; c < c1; ++c) ++covered[size_t(r)][size_t(c)];
  }
  EXPECT_GT(faces, 4);
  for (const auto& row : covered)
    for (int n : row) EXPECT_EQ(n, 1);  // every cell in exactly one quad
}

// Every corner that lies inside another facet's axis-parallel edge lies on
// it: kinds 10 and 11 of the cone, tolerance 0.01 mm.
TEST_F(Relief3DExportTest, ConnectedAndClosedKindsAreCrackFree) {
  TReliefHeader h{};
  FillReliefHeader(h, 61, 61, 0, 96, 1, 1, 0.01f, 0, 0, 0, "CONE");
  const TReliefRaster raster = Load(h, Cone());
  for (uint8_t kind : {kExportStlConnected, kExportStlClosed}) {
    SCOPED_TRACE(int(kind));
    // Starts at -1 so that a callback that is never called cannot match the facet count.
    int32_t shown = -1;
    ASSERT_TRUE(WriteReliefFacets(raster, "cone.stl", 6, [&](int32_t n) { shown = n; }, kind, 0.01f));
    std::vector<StlFacet> f;
    const uint32_t count = ReadStl("cone.stl", f);
    EXPECT_EQ(count, f.size());
    EXPECT_EQ(shown, int32_t(count));
    EXPECT_GT(count, 50u);
    int tJunctions = 0;
    for (const StlFacet& a : f)
      for (const auto& p : a.V)
        for (const StlFacet& b : f)
          for (int e = 0; e < 3; ++e) {
            // Edge e runs from vertex e to the next one, with vertex 2 leading back to vertex 0.
            // The coordinates are whole millimetres, so they can be compared exactly. The strict
            // bounds leave out corners that coincide with an edge's end, and slanting edges are
            // skipped.
            const float* s = b.V[e];
            const float* t = b.V[(e + 1) % 3];
            double u;
            if (s[0] == t[0] && p[0] == s[0] && p[1] > std::min(s[1], t[1]) && p[1] < std::max(s[1], t[1]))
              u = (double(p[1]) - s[1]) / (double(t[1]) - s[1]);
            else if (s[1] == t[1] && p[1] == s[1] && p[0] > std::min(s[0], t[0]) && p[0] < std::max(s[0], t[0]))
              u = (double(p[0]) - s[0]) / (double(t[0]) - s[0]);
            else
              continue;
            ++tJunctions;
            // u is the corner's position along the edge, 0 at s and 1 at t. The corner's Z must
            // match the edge's height there, or a gap would open between the two facets.
            EXPECT_NEAR(p[2], s[2] + u * (double(t[2]) - s[2]), 1e-5);
          }
    // For kind 11 at least one such corner must turn up, otherwise the height check would pass
    // without having compared anything. Kind 10 need not have one.
    if (kind == kExportStlClosed) {
      EXPECT_GT(tJunctions, 0);
    }
    // Every facet faces up or is vertical: the fans keep their turn.
    for (const StlFacet& a : f) EXPECT_GE(a.Normal[2], -1e-6);
  }
  EXPECT_FALSE(Exists("STLRecSi.TMP"));
}

// A quad whose bottom edge meets two smaller quads at its middle point M:
// its lower-left half is (A, M, D) and (A, C, M).
TEST_F(Relief3DExportTest, ConnectedKindFansToTheSmallerNeighbour) {
  TReliefHeader h{};
  FillReliefHeader(h, 5, 5, 0, 50, 1, 1, 0.1f, 0, 0, 0, "FAN");
  // Rows 2 to 4 two bilinear halves meeting in a valley along column 2:
  // the lower half splits there, the upper half stays whole.
  std::vector<std::vector<int16_t>> rows(5, std::vector<int16_t>(5, 0));
  // Row 2 stays at 0, while row 4 reads 20, 10, 0, 10, 20. A quad over all five columns would put
  // 20 at the middle of row 4, so at tolerance 0 it has to split at column 2.
  for (int r = 2; r < 5; ++r)
    for (int c = 0; c < 5; ++c) rows[size_t(r)][size_t(c)] = int16_t(5 * (r - 2) * std::abs(c - 2));
  const TReliefRaster raster = Load(h, rows);
  ASSERT_TRUE(WriteReliefFacets(raster, "fan.stl", 1, nullptr, kExportStlConnected, 0.0f));
  std::vector<StlFacet> f;
  ReadStl("fan.stl", f);
  // The upper half (rows 0..2, columns 0..4) is flat: A (0, 4), D (4, 2),
  // C (0, 2); the right quad below starts at column 2: M = (2, 2).
  auto has = [&](std::vector<std::array<float, 2>> p) {
    for (const StlFacet& a : f) {
      bool same = true;
      for (int k = 0; k < 3; ++k) same = same && a.V[k][0] == p[size_t(k)][0] && a.V[k][1] == p[size_t(k)][1];
      if (same) return true;
    }
    return false;
  };
  EXPECT_TRUE(has({{0, 4}, {2, 2}, {4, 2}}));
  EXPECT_TRUE(has({{0, 4}, {0, 2}, {2, 2}}));
}

// Relief 3 x 2, cells 1 x 2, origin (10, 20), step 0.1: the plain writer's
// faces with the mended Y.
TEST_F(Relief3DExportTest, PlainDxfWriterPlacesTheTopRowAtTheTop) {
  TReliefHeader h{};
  // Two rows 2 mm apart from Y 20 put row 0 at Y 22 and row 1 at Y 20. Height 5 times step 0.1
  // gives the lower Z of 0.5.
  FillReliefHeader(h, 2, 3, 0, 20, 1, 2, 0.1f, 10, 20, 0, "DXF");
  WriteRelief("RELAR0.TMR", h, {{0, 10, 20}, {5, 5, 5}});
  ASSERT_TRUE(WriteReliefDxfFaces("RELAR0.TMR", "plain.dxf"));
  const std::string text = ReadFile("plain.dxf");
  const std::vector<std::string> lines = Lines(text);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  // The first LF in the text must be the one that follows the first CR.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[4], "999");
  // The size is again points times cell size: 3 * 1 and 2 * 2 mm.
  EXPECT_EQ(lines[5], "3Pkte. x 2Pkte. / 3.0000mm x 4.0000mm");
  std::vector<std::string> values;
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] == "3DFACE")
      for (size_t k = 0; k < 12; ++k) values.push_back(lines[i + 4 + 2 * k]);
  // Each face goes lower left, upper left, upper right, lower right. The second face repeats the
  // first one's right edge as its left edge, at X 11.
  EXPECT_EQ(values, (std::vector<std::string>{
                        "10.0000", "20.0000", "0.5000", "10.0000", "22.0000", "0.0000",
                        "11.0000", "22.0000", "1.0000", "11.0000", "20.0000", "0.5000",
                        "11.0000", "20.0000", "0.5000", "11.0000", "22.0000", "1.0000",
                        "12.0000", "22.0000", "2.0000", "12.0000", "20.0000", "0.5000"}));
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
            (std::vector<std::string>{"0", "ENDSEC", "0", "EOF"}));
  // One row: comments and the frame only.
  WriteRelief("RELAR0.TMR", h = [] {
    TReliefHeader one{};
    FillReliefHeader(one, 1, 3, 0, 20, 1, 2, 0.1f, 10, 20, 0, "ONE");
    return one;
  }(), {{0, 10, 20}});
  ASSERT_TRUE(WriteReliefDxfFaces("RELAR0.TMR", "one.dxf"));
  const std::vector<std::string> one = Lines(ReadFile("one.dxf"));
  EXPECT_EQ(std::count(one.begin(), one.end(), "3DFACE"), 0);
  EXPECT_EQ(one.size(), 14u);  // three comments, SECTION, ENTITIES, ENDSEC, EOF
}

// Has an independent DXF reader confirm the file, with the relief and corner values of the
// previous test.
TEST_F(Relief3DExportTest, EzdxfReadsThePlainFaces) {
  TReliefHeader h{};
  FillReliefHeader(h, 2, 3, 0, 20, 1, 2, 0.1f, 10, 20, 0, "DXF");
  WriteRelief("RELAR0.TMR", h, {{0, 10, 20}, {5, 5, 5}});
  ASSERT_TRUE(WriteReliefDxfFaces("RELAR0.TMR", "plain.dxf"));
  WriteFile("faces.py",
            "import sys\n"
            "try:\n    import ezdxf\nexcept ImportError:\n    sys.exit(77)\n"
            "doc = ezdxf.readfile(sys.argv[1])\n"
            "for f in doc.modelspace().query('3DFACE'):\n"
            "    print(' '.join('%.4f %.4f %.4f' % tuple(v) for v in f.wcs_vertices(True)[:4]))\n");
  std::string out;
  const int code = testing::RunProgram({"/usr/bin/python3", "faces.py", "plain.dxf"}, out);
  // The script ends with 77 when the import of ezdxf fails; -1 is treated the same way. Both skip
  // the test, while any other code but 0 fails it.
  if (code == 77 || code == -1) GTEST_SKIP() << "python3-ezdxf is not installed (/usr/bin/python3)";
  ASSERT_EQ(code, 0);
  EXPECT_EQ(out,
            "10.0000 20.0000 0.5000 10.0000 22.0000 0.0000 11.0000 22.0000 1.0000 11.0000 20.0000 0.5000\n"
            "11.0000 20.0000 0.5000 11.0000 22.0000 1.0000 12.0000 22.0000 2.0000 12.0000 20.0000 0.5000\n");
}

// Checks the number format, then the layout of a whole file. A number always takes 16 characters
// in these cases: a sign or blank, one digit, the point, seven decimals, and an exponent with its
// sign and four digits.
TEST_F(Relief3DExportTest, VdaNumbersAndLines) {
  EXPECT_EQ(VdaNumber(0.375), " 3.7500000E-0001");
  EXPECT_EQ(VdaNumber(-12.25), "-1.2250000E+0001");
  EXPECT_EQ(VdaNumber(0.0), " 0.0000000E+0000");
  EXPECT_EQ(VdaNumber(3.0), " 3.0000000E+0000");

  // 13 x 7 flat cells, 6 divisions: blocks 3 x 2, 12 patches.
  TReliefHeader h{};
  FillReliefHeader(h, 7, 13, 5, 5, 1, 1, 0.01f, 0, 0, 0, "FLAT");
  const TReliefRaster raster =
      Load(h, std::vector<std::vector<int16_t>>(7, std::vector<int16_t>(13, 5)));
  int32_t patches = 0;
  ASSERT_TRUE(WriteReliefPatches(raster, "flat.vda", 6, [&](int32_t n) { patches = n; }, "", "",
                                 {}, kExportVda, 0.01f));
  EXPECT_EQ(patches, 12);
  const std::string text = ReadFile("flat.vda");
  // Four lines of header, 12 patches of 13 lines and the END line make 161. Each has 80 characters
  // and CR LF, so 161 * 82 = 13202 bytes.
  ASSERT_EQ(text.size(), 13202u);
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 161u);
  for (const std::string& l : lines) EXPECT_EQ(l.size(), 80u);
  EXPECT_EQ(lines[0], std::string("VDADAT    = HEADER / 3").append(49, ' ') + " 00000010");
  EXPECT_EQ(lines[4].substr(0, 40), "S0000001  = SURF / 1,1,0.,1.,0.,1.,4,4, ");
  EXPECT_EQ(lines[4 + 13 * 11].substr(0, 8), "S0000012");
  EXPECT_EQ(lines[160], std::string("VDADAT    = END").append(56, ' ') + " 00001610");
  int surf = 0;
  for (const std::string& l : lines) surf += l.find("= SURF") != std::string::npos ? 1 : 0;
  EXPECT_EQ(surf, 12);
}

// 4 x 4 cells of 1 mm, every stored row (0, 4, 8, 12), one division: one
// block as set up, X = 3v, Y = 3 - 3u, Z = 3v.
TEST_F(Relief3DExportTest, VdaPatchOfARampInThePowerBasis) {
  TReliefHeader h{};
  FillReliefHeader(h, 4, 4, 0, 12, 1, 1, 0.25f, 0, 0, 0, "RAMP");
  const TReliefRaster raster =
      Load(h, std::vector<std::vector<int16_t>>(4, std::vector<int16_t>{0, 4, 8, 12}));
  ASSERT_TRUE(WriteReliefPatches(raster, "ramp.vda", 1, nullptr, "", "", {}, kExportVda, 0.01f));
  const std::vector<std::string> lines = Lines(ReadFile("ramp.vda"));
  ASSERT_EQ(lines.size(), 4u + 13u + 1u);
  std::vector<double> numbers;
  for (size_t i = 5; i < 17; ++i) {
    std::stringstream in(lines[i].substr(0, 71));
    std::string item;
    while (std::getline(in, item, ','))
      if (item.find_first_not_of(' ') != std::string::npos) numbers.push_back(std::stod(item));
  }
  ASSERT_EQ(numbers.size(), 48u);
  for (size_t k = 0; k < 48; ++k) {
    // Sixteen coefficients belong to each of X, Y and Z, with the power of u running fastest.
    // Index 4 is therefore v in X, 16 and 17 are the constant and u in Y, and 36 = 32 + 4 is v in
    // Z. The ramp's end height is 12 * 0.25 = 3.
    const double want = k == 4 ? 3 : k == 16 ? 3 : k == 17 ? -3 : k == 36 ? 3 : 0;
    EXPECT_DOUBLE_EQ(numbers[k], want) << "#" << k + 1;
  }
  EXPECT_EQ(lines[9].substr(0, 71),
            " 3.0000000E+0000,-3.0000000E+0000, 0.0000000E+0000, 0.0000000E+0000,   ");
}

// On an uneven relief every patch meets its block's corner heights at
// u, v in {0, 1} (corner control points never move).
TEST_F(Relief3DExportTest, VdaPatchCornersAreTheBlockCorners) {
  TReliefHeader h{};
  // Origin (5, 7) and Z offset 0.5 are all different from 0, so a patch that leaves one of them
  // out is noticed.
  FillReliefHeader(h, 61, 61, 0, 96, 1, 1, 0.01f, 5, 7, 0.5f, "CONE");
  const TReliefRaster raster = Load(h, Cone());
  ASSERT_TRUE(WriteReliefPatches(raster, "cone.vda", 6, nullptr, "", "", {}, kExportVda, 0.01f));
  const std::vector<std::string> lines = Lines(ReadFile("cone.vda"));
  const auto cells = Cone();
  int patches = 0;
  for (size_t i = 0; i + 12 < lines.size(); ++i) {
    if (lines[i].find("= SURF") == std::string::npos) continue;
    ++patches;
    std::vector<double> n;
    for (size_t k = i + 1; k <= i + 12; ++k) {
      std::stringstream in(lines[k].substr(0, 71));
      std::string item;
      while (std::getline(in, item, ','))
        if (item.find_first_not_of(' ') != std::string::npos) n.push_back(std::stod(item));
    }
    ASSERT_EQ(n.size(), 48u);
    // The value at (u, v) of coordinate `axis`: sum of a[i][j] u^i v^j.
    auto at = [&](int axis, double u, double v) {
      double s = 0;
      // Follows the order in the file: 16 numbers per coordinate, j for the power of v outside and
      // k for the power of u inside. std::pow(0, 0) is 1, so the constant term survives at u = v =
      // 0.
      for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) s += n[size_t(16 * axis + 4 * j + k)] * std::pow(u, k) * std::pow(v, j);
      return s;
    };
    for (double u : {0.0, 1.0})
      for (double v : {0.0, 1.0}) {
        const double x = at(0, u, v), y = at(1, u, v), z = at(2, u, v);
        // Turns a patch corner back into its cell; the two checks after it make sure that it
        // really lies on the grid. The tip, row 30 and column 30, would be at X 35, Y 37 and Z 96
        // * 0.01 + 0.5 = 1.46.
        const int c = int(std::lround(x - 5)), r = 60 - int(std::lround(y - 7));
        ASSERT_NEAR(x - 5, c, 1e-4);
        ASSERT_NEAR(y - 7, 60 - r, 1e-4);
        EXPECT_NEAR(z, cells[size_t(r)][size_t(c)] * 0.01 + 0.5, 1e-5) << r << " " << c;
      }
  }
  EXPECT_GE(patches, 36);
}

// Goes through the export command's steps in turn: proposed file name, stored tolerance, export
// without a relief and export of the current one.
TEST_F(Relief3DExportTest, ExportCommandProposesTheKindsFileAndKeepsTheTolerance) {
  AnswerFileDialogs();
  std::vector<std::string> extensions;
  // Replaces the file dialog's answer after AnswerFileDialogs has set one, and notes the extension
  // that each kind asks for.
  ReliefFileRoutines().SelectFileName = [&](const std::string&, const std::string& ext, uint8_t,
                                            uint8_t mode, std::string& name) {
    extensions.push_back(ext);
    EXPECT_EQ(mode, 1);
    name = Path("out" + ext);
  };
  for (uint8_t kind : {0, 10, 11, 1, 2}) ChooseReliefExportFile(kind);
  EXPECT_EQ(extensions, (std::vector<std::string>{".STL", ".STL", ".STL", ".DXF", ".VDA"}));
  EXPECT_EQ(ChooseReliefExportFile(5), "");

  // A stored 0 (or nonsense) reads as the spinner's floor.
  uint8_t section[8] = {};
  WriteSection(55, section, 8);
  EXPECT_FLOAT_EQ(StoredExportTolerance(), 0.001f);
  const float nan = std::nanf("");
  // NaN fails every ordered comparison, so a simple test for "below the floor" would let it
  // through. It is written as a float into bytes 4 to 7 of the section.
  std::memcpy(section + 4, &nan, 4);
  WriteSection(55, section, 8);
  EXPECT_FLOAT_EQ(StoredExportTolerance(), 0.001f);

  // No relief data: text 42 and no file.
  EXPECT_EQ(testing::CountMessageBoxes([&] { ExportReliefFacets("RELAR0.TMR", "none.stl", 6, 11, 0.01f); }),
            1u);
  EXPECT_FALSE(Exists("none.stl"));

  // "STL (geschl.)": kind 11 from the current relief.
  TReliefHeader h{};
  FillReliefHeader(h, 2, 2, 0, 100, 0.5f, 0.5f, 0.01f, 0, 0, 0, "PLATE7");
  WriteRelief("RELAR0.TMR", h, {{0, 100}, {0, 100}});
  ExportReliefFacets(CurrentReliefName(), Path("closed.stl"), 6, kExportStlClosed, 0.01f);
  std::vector<StlFacet> f;
  EXPECT_EQ(ReadStl("closed.stl", f), 2u);
}

// The bar of the export goes when the file is written.
TEST_F(Relief3DExportTest, AnStlExportLeavesNoProgressBar) {
  testing::ShownProgress shown;
  TReliefHeader h{};
  FillReliefHeader(h, 20, 20, 0, 100, 0.5f, 0.5f, 0.01f, 0, 0, 0, "PLATE");
  WriteRelief("RELAR0.TMR", h, std::vector<std::vector<int16_t>>(20, std::vector<int16_t>(20, 50)));
  ExportReliefFacets(CurrentReliefName(), Path("plate.stl"), 6, kExportStl, 0.01f);
  // Checked first because an export that gave up early would leave no progress marks either.
  ASSERT_TRUE(Exists("plate.stl"));
  EXPECT_EQ(testing::ProgressFieldMarks(), 0);
}

// The same check for the plain DXF writer, which reads the relief file itself; its result is
// asserted first, so the bar is judged after a completed export.
TEST_F(Relief3DExportTest, ADxfFaceExportLeavesNoProgressBar) {
  testing::ShownProgress shown;
  TReliefHeader h{};
  FillReliefHeader(h, 20, 20, 0, 100, 0.5f, 0.5f, 0.01f, 0, 0, 0, "PLATE");
  WriteRelief("RELAR0.TMR", h, std::vector<std::vector<int16_t>>(20, std::vector<int16_t>(20, 50)));
  ASSERT_TRUE(WriteReliefDxfFaces(CurrentReliefName(), "plate.dxf"));
  EXPECT_EQ(testing::ProgressFieldMarks(), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
