// The relief's 3D imports: the DXF 3DFACE reader (pairs of code and value,
// damaged files), the scan of face polygons and the median filter, the STL
// import (fixtures, scaling, damaged files, the shift to Z = 0), the
// placement dialog's angles and view modes, and the converter import.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../model/relief_fixture.h"
#include "foundation/drawing_device.h"
#include "foundation/element_files.h"
#include "foundation/settings_file.h"
#include "relief/construct/stl_preview_relief.h"
#include "relief/exchange/converter_import.h"
#include "construct/relief_projection.h"
#include "relief/exchange/dxf_faces.h"
#include "relief/exchange/exchange_menus.h"
#include "relief/texture/new_relief.h"
#include "relief/exchange/stl_placement.h"
#include "relief/exchange/stl_relief.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/facet_raster.h"
#include "relief/model/raster/raster_helpers.h"
#include "support/build_paths.h"
#include "support/file_size_limit.h"
#include "support/folder_listing.h"
#include "support/message_boxes.h"
#include "platform/window.h"
#include "support/paced_input.h"
#include "support/progress_field.h"
#include "support/text_file.h"
#include "ui/status_line.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

constexpr int16_t E = kEmptyReliefCell;

class Relief3DImportTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    AnswerFileDialogs();
    ReliefFileRoutines().RedrawDrawing = [](const std::string&, uint8_t) {};
    savedZWarning_ = ZWarning;
    SetZWarning(1);  // the one-time notice is not what these tests look at
    savedWorkArea_ = WorkArea;
    // The new-relief form of an import is accepted as proposed.
    NewReliefRoutines().RunForm = [](const std::string&, TFieldDescArray& f, uint16_t) {
      f[kFieldRecordCount - 1].Decimals = 2;
    };
    NewReliefRoutines().AskFit = [](const std::string&, const std::string&) { return int16_t(1); };
  }
  void TearDown() override {
    ZWarning = savedZWarning_;
    WorkArea = savedWorkArea_;
    StlViewMode = kStlViewModeStart;
    ResetNewReliefRoutines();
    platform::UseHeadlessBackend(800, 600);
    ReliefFixture::TearDown();
  }

  static std::string Dxf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
  }
  // A face: groups 10..33 of the four corners.
  static std::vector<std::string> Face(const double (&v)[4][3], const std::vector<std::string>& before = {}) {
    std::vector<std::string> lines{"0", "3DFACE", "8", "0"};
    lines.insert(lines.end(), before.begin(), before.end());
    for (int k = 0; k < 4; ++k)
      for (int a = 0; a < 3; ++a) {
        lines.push_back(std::to_string(10 * (a + 1) + k));
        char text[32];
        std::snprintf(text, sizeof text, "%g", v[k][a]);
        lines.push_back(text);
      }
    return lines;
  }
  std::vector<TElementRec> Polygons() const {
    const std::string b = ReadFile("VekAR2.TMP");
    std::vector<TElementRec> r(b.size() / sizeof(TElementRec));
    if (!r.empty()) std::memcpy(r.data(), b.data(), r.size() * sizeof(TElementRec));
    return r;
  }
  std::vector<TElementRec> ReadFaces(const std::string& text, TBox3DRec& box) {
    WriteFile("in.dxf", text);
    InitBox3D(box);
    ReadDxf3DFaceFile("in.dxf", FacetWorkFileName(), box);
    return Polygons();
  }

  // A raster of 10 x 10 cells of 1 mm at the origin, step 0.01, all empty.
  static TReliefRaster EmptyRaster(int rows = 10, int columns = 10) {
    TReliefRaster raster;
    FillReliefHeader(raster.Header, uint16_t(rows), columns, 0, 1000, 1, 1, 0.01f, 0, 0, 0, "R");
    EXPECT_TRUE(AllocReliefRaster(raster));
    FillRaster(raster, E);
    return raster;
  }
  void ScanOneFace(TReliefRaster& raster, const float (&v)[4][2]) {
    std::vector<TElementRec> r;
    for (int k = 0; k < 5; ++k) r.push_back({uint8_t(k == 0 ? 11 : 12), v[k % 4][0], v[k % 4][1], 1.0f});
    WriteFile("faces.TMP", std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof r[0]));
    ScanFacePolygons("faces.TMP", raster);
  }
  static std::string RowMask(const TReliefRaster& raster, int row) {
    std::string mask;
    for (int c = 0; c < raster.Header.Columns; ++c) mask += raster.Rows[size_t(row)][size_t(c)] == E ? '.' : '#';
    return mask;
  }

  void WritePlate() {
    ReliefFixture::WritePlate("RELAR0.TMR");
    WriteFile("RELAR0.BAK", "backup");
  }
  // The plate as the current relief and the block's facets ready for the
  // placement dialog, shown as facets.
  TStlImport BlockToPlace() {
    WritePlate();
    StlViewMode = 1;
    TStlImport s;
    s.WorkName = FacetWorkFileName();
    std::string status;
    ConvertStlFile(std::string(ZARN_FIXTURES) + "/stl/block.stl", s.WorkName, s.Extents, 255,
                   status);
    s.Centre = {0, 0, 0, 0};
    s.PreviewBox = {{1, -4, -4, -4}, {5, 4, 4, 4}};
    return s;
  }
  void ExpectPlateUntouched() {
    std::string plate;
    {
      const TReliefHeader h = PlateHeader();
      plate = Bytes(&h, sizeof h);
      const std::vector<std::vector<int16_t>> rows = {
          {10, 12, 12, 12, 300}, {10, 12, 12, 12, 300}, {-40, -40, -40, -40, -40}};
      for (const auto& row : rows) plate += Bytes(row.data(), row.size() * 2);
    }
    EXPECT_EQ(ReadFile("RELAR0.TMR"), plate);
    EXPECT_EQ(ReadFile("RELAR0.BAK"), "backup");
    EXPECT_FALSE(Exists("RELAR00.BAK"));
  }

  uint8_t savedZWarning_ = 0;
  TBoxRec savedWorkArea_{};
};

// --- DXF -----------------------------------------------------------------------------

TEST_F(Relief3DImportTest, DxfFacesAreReadInPairsWhereverTheyStand) {
  const double a[4][3] = {{0, 0, 1}, {10, 0, 1}, {10, 5, 2}, {0, 5, 2}};
  TBox3DRec box{};
  // Outside any section, as plain faces.
  std::vector<std::string> plain = Face(a);
  plain.push_back("0");
  plain.push_back("EOF");
  const std::vector<TElementRec> want = ReadFaces(Dxf(plain), box);
  ASSERT_EQ(want.size(), 5u);
  EXPECT_EQ(+want[0].Op, 11);
  for (int k = 1; k < 5; ++k) EXPECT_EQ(+want[size_t(k)].Op, 12);
  EXPECT_EQ(+want[4].X, +want[0].X);
  EXPECT_FLOAT_EQ(+want[2].X, 10.0f);
  EXPECT_FLOAT_EQ(+want[2].Z, 2.0f);
  EXPECT_FLOAT_EQ(+box.Max.Y, 5.0f);
  // A colour group whose value reads "10" (and a 70 with "11") changes nothing.
  std::vector<std::string> coloured = {"0", "SECTION", "2", "ENTITIES"};
  const std::vector<std::string> face = Face(a, {"62", "10", "70", "11"});
  coloured.insert(coloured.end(), face.begin(), face.end());
  coloured.insert(coloured.end(), {"0", "ENDSEC", "0", "EOF"});
  const std::vector<TElementRec> got = ReadFaces(Dxf(coloured), box);
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(TElementRec)), 0);
  // Exponents count with their number.
  std::vector<std::string> exp = Face(a);
  exp[5] = "1.5E+01";  // the value of group 10
  const std::vector<TElementRec> scaled = ReadFaces(Dxf(exp), box);
  ASSERT_EQ(scaled.size(), 5u);
  EXPECT_FLOAT_EQ(+scaled[0].X, 15.0f);
}

TEST_F(Relief3DImportTest, DamagedDxfFacesAreDroppedAndReadingGoesOn) {
  const double a[4][3] = {{0, 0, 1}, {10, 0, 1}, {10, 5, 2}, {0, 5, 2}};
  TBox3DRec box{};
  // A group 21 that does not parse drops its face; the next face is read.
  std::vector<std::string> lines = Face(a);
  lines[9] = "x";  // value of group 21
  std::vector<std::string> second = Face(a);
  lines.insert(lines.end(), second.begin(), second.end());
  EXPECT_EQ(ReadFaces(Dxf(lines), box).size(), 5u);
  // A group 33 that does not parse: Z 0 for the last corner.
  std::vector<std::string> last = Face(a);
  last.back() = "nan";
  const std::vector<TElementRec> zero = ReadFaces(Dxf(last), box);
  ASSERT_EQ(zero.size(), 5u);
  EXPECT_EQ(+zero[3].Z, 0.0f);
  // A value that is not a finite number is refused.
  std::vector<std::string> infinite = Face(a);
  infinite[5] = "1e999";
  EXPECT_EQ(ReadFaces(Dxf(infinite), box).size(), 0u);
  // The file ends inside a face: nothing stored, no endless loop.
  EXPECT_EQ(ReadFaces(Dxf({"0", "3DFACE", "10"}), box).size(), 0u);
  EXPECT_EQ(ReadFaces("0", box).size(), 0u);
  // A line longer than 255 characters makes no second line.
  std::vector<std::string> longLine = {"999", std::string(300, 'a') + "0"};
  const std::vector<std::string> f = Face(a);
  longLine.insert(longLine.end(), f.begin(), f.end());
  EXPECT_EQ(ReadFaces(Dxf(longLine), box).size(), 5u);
}

TEST_F(Relief3DImportTest, DamagedDxfLeavesTheReliefAsItWas) {
  WritePlate();
  for (const std::string& text : {std::string("0"), Dxf({"0", "3DFACE", "10"})}) {
    WriteFile("bad.dxf", text);
    bool result = true;
    EXPECT_EQ(testing::CountMessageBoxes([&] { result = ImportDxf3DFaceRelief("bad.dxf"); }), 1u);
    EXPECT_FALSE(result);
    ExpectPlateUntouched();
  }
  EXPECT_FALSE(ImportDxf3DFaceRelief(""));
}

TEST_F(Relief3DImportTest, DxfFaceBecomesTheRelief) {
  const double a[4][3] = {{0, 0, 2}, {9, 0, 2}, {9, 9, 2}, {0, 9, 2}};
  std::vector<std::string> lines = Face(a);
  lines.insert(lines.end(), {"0", "EOF"});
  WriteFile("square.dxf", Dxf(lines));
  WritePlate();
  ASSERT_TRUE(ImportDxf3DFaceRelief("square.dxf"));
  const TReliefHeader h = HeaderOf("RELAR0.TMR");
  // A quarter of the proposed cells over 9 x 9 mm: 0.0225... mm wide.
  EXPECT_GT(h.Columns, 300);
  EXPECT_FLOAT_EQ(h.OriginX, 0.0f);
  TReliefRaster raster;
  LoadReliefRaster("RELAR0.TMR", raster);
  ASSERT_FALSE(raster.Rows.empty());
  const int16_t middle = raster.Rows[size_t(h.Rows / 2)][size_t(h.Columns / 2)];
  EXPECT_NEAR(middle * h.HeightStep + h.ZOffset, 2.0, h.HeightStep);
}

TEST_F(Relief3DImportTest, ADxfImportCancelledAtTheReliefSizeKeepsTheReliefAndItsObjects) {
  const double a[4][3] = {{0, 0, 2}, {9, 0, 2}, {9, 9, 2}, {0, 9, 2}};
  std::vector<std::string> lines = Face(a);
  lines.insert(lines.end(), {"0", "EOF"});
  WriteFile("square.dxf", Dxf(lines));
  WritePlate();
  WriteFile("RO000004.TMR", "object 4");
  const std::string relief = ReadFile("RELAR0.TMR");
  NewReliefRoutines().RunForm = [](const std::string&, TFieldDescArray& f, uint16_t) {
    f[kFieldRecordCount - 1].Decimals = 3;  // cancelled
  };
  WorkArea = {{kOpBoxMin, -5, -5}, {kOpBoxMax, 50, 40}};
  EXPECT_FALSE(ImportDxf3DFaceRelief("square.dxf"));
  EXPECT_EQ(ReadFile("RELAR0.TMR"), relief);
  EXPECT_EQ(ReadFile("RO000004.TMR"), "object 4");
  // The work area is the user's again, not the faces' box.
  EXPECT_FLOAT_EQ(WorkArea.Min.X, -5.0f);
  EXPECT_FLOAT_EQ(WorkArea.Min.Y, -5.0f);
  EXPECT_FLOAT_EQ(WorkArea.Max.X, 50.0f);
  EXPECT_FLOAT_EQ(WorkArea.Max.Y, 40.0f);
  PendingErrorCode = 0;
}

// A diamond whose side corners lie on a scan line: the line is lowered a
// twentieth of a cell and still gives one span.
TEST_F(Relief3DImportTest, ScanLineThroughAVertexGivesOneSpan) {
  TReliefRaster raster = EmptyRaster();
  ScanOneFace(raster, {{1, 3.1f}, {4, 6.1f}, {7, 3.1f}, {4, 0.1f}});
  EXPECT_EQ(RowMask(raster, 3), ".#######..");
  EXPECT_EQ(raster.Rows[3][4], 100);
}

// A non-convex quad crossed four times: two spans with the notch between.
TEST_F(Relief3DImportTest, NonConvexFaceFillsTwoSpans) {
  TReliefRaster raster = EmptyRaster();
  ScanOneFace(raster, {{1, 8.5f}, {4.5f, 3.5f}, {8, 8.5f}, {4.5f, 0.5f}});
  // The scan line of row 6 lies at Y 6.1: crossings 2.05, 2.68, 6.32, 6.95.
  EXPECT_EQ(RowMask(raster, 6), "..##..##..");
}

TEST_F(Relief3DImportTest, MedianFilterByRowsThenColumns) {
  EXPECT_EQ(MedianOfThree(1, 9, 5), 5);
  EXPECT_EQ(MedianOfThree(E, 3, 4), 3);
  TReliefRaster a = EmptyRaster(3, 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) a.Rows[size_t(r)][size_t(c)] = 10;
  a.Rows[1][1] = 90;
  MedianFilter3Raster(a);
  EXPECT_EQ(RowMask(a, 1), "###");
  EXPECT_EQ(a.Rows[1][1], 10);
  TReliefRaster b = EmptyRaster(1, 3);
  b.Rows[0][0] = 10;
  b.Rows[0][1] = 90;
  b.Rows[0][2] = 10;
  MedianFilter3Raster(b);
  EXPECT_EQ(b.Rows[0][1], 10);
  TReliefRaster c = EmptyRaster(3, 2);
  c.Rows[1][0] = 77;
  MedianFilter3Raster(c);
  EXPECT_EQ(c.Rows[1][0], 77);
  EXPECT_EQ(c.Rows[0][0], E);
  PendingErrorCode = 1;
  MedianFilter3Raster(a = EmptyRaster(3, 3));
  PendingErrorCode = 0;
}

// --- STL -----------------------------------------------------------------------------

TEST_F(Relief3DImportTest, TextAndBinaryBlockGiveTheSameRelief) {
  std::string reliefs[2];
  int i = 0;
  for (const char* name : {"block.stl", "block-binary.stl"}) {
    TStlImport s;
    s.WorkName = FacetWorkFileName();
    std::string status;
    ConvertStlFile(std::string(ZARN_FIXTURES) + "/stl/" + name, s.WorkName, s.Extents, 255, status);
    ASSERT_EQ(GetReliefState(), 0);
    s.Centre = {0, 0, 0, 0};
    WriteFile("RELAR0.TMR", "");
    EXPECT_TRUE(RasterizeStlFacets(s, WorkArea));
    reliefs[i++] = ReadFile("RELAR0.TMR");
  }
  ASSERT_GT(reliefs[0].size(), 128u);
  EXPECT_EQ(reliefs[0], reliefs[1]);
  TReliefHeader h{};
  std::memcpy(&h, reliefs[0].data(), sizeof h);
  EXPECT_EQ(ReliefHeaderName(h), "STL #ZKORR 0.0");
  // The top of the cube (Z 1.9685) is the relief's top.
  EXPECT_NEAR(h.MaxHeight * h.HeightStep + h.ZOffset, 1.9685, h.HeightStep);
  // The extents widened by 5 % of the larger half size.
  EXPECT_NEAR(+WorkArea.Min.X, -1.9685 * 1.05, 1e-4);
  EXPECT_NEAR(+WorkArea.Max.Y, 1.9685 * 1.05, 1e-4);
}

// The bar of the rasterising goes with it: nothing is left in the progress
// field once the new relief stands.
TEST_F(Relief3DImportTest, AnStlImportLeavesNoProgressBar) {
  testing::ShownProgress shown;
  TStlImport s;
  s.WorkName = FacetWorkFileName();
  std::string status;
  ConvertStlFile(std::string(ZARN_FIXTURES) + "/stl/block.stl", s.WorkName, s.Extents, 255, status);
  ASSERT_EQ(GetReliefState(), 0);
  s.Centre = {0, 0, 0, 0};
  WriteFile("RELAR0.TMR", "");
  EXPECT_TRUE(RasterizeStlFacets(s, WorkArea));
  ASSERT_GT(ReadFile("RELAR0.TMR").size(), 128u);
  EXPECT_EQ(testing::ProgressFieldMarks(), 0);
}

TEST_F(Relief3DImportTest, HugeStlIsScaledAfterAWarning) {
  std::vector<TElementRec> r = {{12, 0, 0, 0}, {12, 25000, 0, 0}, {12, 0, 10, 5}};
  WriteFile("VekAR2.TMP", std::string(reinterpret_cast<const char*>(r.data()), 39));
  TBox3DRec box{{1, 0, 0, 0}, {5, 25000, 10, 5}};
  bool fine = false;
  testing::OpenShippedTexts();  // the warning in the words shown
  EXPECT_EQ(testing::CountMessageBoxes([&] { fine = CheckStlSize(box, "VekAR2.TMP"); }), 1u);
  EXPECT_TRUE(fine);
  EXPECT_NE(LastMessageBox().text.find("is scaled down to fit!"), std::string::npos);
  const std::string b = ReadFile("VekAR2.TMP");
  std::memcpy(r.data(), b.data(), 39);
  EXPECT_FLOAT_EQ(+r[1].X, 1000.0f);
  EXPECT_FLOAT_EQ(+r[2].Y, 0.4f);
  EXPECT_FLOAT_EQ(+r[2].Z, 0.2f);
  // Within 9999 mm nothing happens; extents that are no numbers fail.
  TBox3DRec within{{1, 0, 0, 0}, {5, 9999, 1, 1}}, noNumber{{1, 0, 0, 0}, {5, std::nanf(""), 1, 1}};
  EXPECT_EQ(testing::CountMessageBoxes([&] { EXPECT_TRUE(CheckStlSize(within, "VekAR2.TMP")); }), 0u);
  EXPECT_FALSE(CheckStlSize(noNumber, "VekAR2.TMP"));
  EXPECT_EQ(PreviewFacetStride(200000), 1);
  EXPECT_EQ(PreviewFacetStride(200001), 2);
  EXPECT_EQ(PreviewFacetStride(500001), 3);
  EXPECT_EQ(PreviewFacetStride(1000001), 4);
  EXPECT_EQ(PreviewFacetStride(1500001), 0);
}

TEST_F(Relief3DImportTest, DamagedStlLeavesTheReliefAsItWas) {
  const std::string binary = ReadFile(std::string(ZARN_FIXTURES) + "/stl/block-binary.stl");
  std::string claiming(300, '\0');
  const uint32_t million = 1000000;
  std::memcpy(claiming.data() + 80, &million, 4);
  const std::string cases[] = {
      binary.substr(0, 84 + 2 * 50 + 20),  // cut inside the third facet
      claiming,
      "solid x\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex nan 1 0\n"
      "   vertex 1 1 0\n  endloop\n endfacet\nendsolid x\n"};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    WritePlate();
    WriteFile("bad.stl", bytes);
    bool result = true;
    EXPECT_EQ(testing::CountMessageBoxes([&] { result = ImportStlRelief(Path("bad.stl")); }), 1u);
    EXPECT_FALSE(result);
    ExpectPlateUntouched();
  }
}

// One facet reaching 1e25 mm, placed turned by 30 degrees: the mesh is
// scaled to 1000 mm, and the turn's centre and the preview cube follow the
// scaled extents, so the new relief has finite cells about 1000 mm across.
TEST_F(Relief3DImportTest, AHugeMeshIsTurnedAboutItsScaledCentre) {
  WritePlate();
  WriteFile("huge.stl",
            "solid x\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n"
            "   vertex 1e25 0 0\n   vertex 0 1e25 1e24\n  endloop\n endfacet\nendsolid x\n");
  TStlImport s;
  s.WorkName = FacetWorkFileName();
  std::string status;
  ConvertStlFile(Path("huge.stl"), s.WorkName, s.Extents, 255, status);
  ASSERT_EQ(GetReliefState(), 0);
  bool sized = false;
  EXPECT_EQ(testing::CountMessageBoxes([&] { sized = CheckStlSize(s.Extents, s.WorkName); }), 1u);
  ASSERT_TRUE(sized);
  // The extents went with the facets: 1000 mm across X and Y, 100 in Z.
  EXPECT_FLOAT_EQ(+s.Extents.Max.X, 1000.0f);
  EXPECT_FLOAT_EQ(+s.Extents.Max.Y, 1000.0f);
  EXPECT_FLOAT_EQ(+s.Extents.Max.Z, 100.0f);
  PlaceStlImport(s);
  EXPECT_FLOAT_EQ(+s.Centre.X, 500.0f);
  EXPECT_FLOAT_EQ(+s.Centre.Y, 500.0f);
  EXPECT_FLOAT_EQ(+s.Centre.Z, 50.0f);
  // Half diagonal sqrt(500^2 + 500^2 + 50^2) = 708.87, 4 % wider.
  EXPECT_NEAR(+s.PreviewBox.Max.X, 500.0 + 1.04 * 708.872, 0.01);
  s.Angle[0] = 30.0f;
  EXPECT_TRUE(RasterizeStlFacets(s, WorkArea));
  ASSERT_EQ(PendingErrorCode, 0);
  const TReliefHeader h = HeaderOf("RELAR0.TMR");
  EXPECT_TRUE(std::isfinite(h.CellX) && h.CellX > 0.0f);
  EXPECT_TRUE(std::isfinite(h.CellY) && h.CellY > 0.0f);
  EXPECT_GT(h.Columns, 1);
  EXPECT_GT(h.Rows, 1);
  // The turned facet lies within its 1000 mm: the relief spans no more
  // than the diagonal with the 5 % margin.
  EXPECT_LE(h.Columns * h.CellX, 1000.0f * 1.5f);
  EXPECT_LE(h.Rows * h.CellY, 1000.0f * 1.5f);
}

// Turned coordinates that are no numbers are refused like extents that are
// none: the relief stays byte for byte.
TEST_F(Relief3DImportTest, TurnedCoordinatesThatAreNoNumbersAreRefused) {
  WritePlate();
  const std::vector<TElementRec> facet = {
      {12, -3e38f, -3e38f, 0}, {12, 3e38f, -3e38f, 0}, {12, 3e38f, 3e38f, 0}};
  WriteFile("facets.TMP", std::string(reinterpret_cast<const char*>(facet.data()),
                                      facet.size() * sizeof(TElementRec)));
  TStlImport s;
  s.WorkName = Path("facets.TMP");
  s.Centre = {0, 3e38f, 3e38f, 0};
  s.Angle[0] = 45.0f;
  TBox3DRec box{};
  EXPECT_FALSE(TurnedStlBox(s, box));
  EXPECT_EQ(testing::CountMessageBoxes([&] { EXPECT_FALSE(RasterizeStlFacets(s, WorkArea)); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "The file cannot be read!");
  ExpectPlateUntouched();
  PendingErrorCode = 0;
}

TEST_F(Relief3DImportTest, ShiftToZeroNamesTheReliefAfterTheTop) {
  TReliefHeader h{};
  FillReliefHeader(h, 2, 2, 0, 250, 1, 1, 0.02f, 0, 0, 1.0f, "STL #ZKORR 0.0");
  WriteRelief("RELAR0.TMR", h, {{0, 250}, {7, 9}});
  const std::string cells = ReadFile("RELAR0.TMR").substr(128);
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('J'));
  ShiftStlReliefToZero();
  TReliefHeader yes = HeaderOf("RELAR0.TMR");
  EXPECT_FLOAT_EQ(yes.ZOffset, -5.0f);
  EXPECT_EQ(ReliefHeaderName(yes), "STL #ZKORR 6.0000");
  EXPECT_EQ(ReadFile("RELAR0.TMR").substr(128), cells);
  WriteRelief("RELAR0.TMR", h, {{0, 250}, {7, 9}});
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('N'));
  ShiftStlReliefToZero();
  TReliefHeader no = HeaderOf("RELAR0.TMR");
  EXPECT_FLOAT_EQ(no.ZOffset, 1.0f);
  EXPECT_EQ(ReliefHeaderName(no), "STL #ZKORR 0.0");
  EXPECT_EQ(ReadFile("RELAR0.TMR").substr(128), cells);
}

// --- Placement -----------------------------------------------------------------------

TEST_F(Relief3DImportTest, WheelAndTypedAnglesAreWrapped) {
  EXPECT_FLOAT_EQ(WheelTurnedAngle(20, 240, 5), 30.0f);    // two notches: 10 degrees
  EXPECT_FLOAT_EQ(WheelTurnedAngle(10, 360, 5), 25.0f);    // three notches
  EXPECT_FLOAT_EQ(WheelTurnedAngle(175, 240, 5), -175.0f);
  EXPECT_FLOAT_EQ(WrapAngle(-200), 160.0f);
  EXPECT_FLOAT_EQ(WrapAngle(190), -170.0f);
  EXPECT_FLOAT_EQ(WrapAngle(180), 180.0f);
  EXPECT_EQ(StlViewModeAfter(1, 2), 3);  // the relief picture beside the facets
  EXPECT_EQ(StlViewModeAfter(1, 1), 4);  // facets off alone: the rendered picture
  EXPECT_EQ(StlViewModeAfter(4, 3), 1);  // rendered off alone: the facets
  EXPECT_EQ(StlViewModeAfter(5, 2), 3);  // relief replaces rendered
  EXPECT_EQ(StlViewModeAfter(5, 1), 4);
  EXPECT_EQ(StlViewModeAfter(2, 1), 3);
}

// The preview's size read-out in the words shown, its numbers compact.
TEST_F(Relief3DImportTest, TheExtentLineReadsEnglish) {
  const testing::ScopedShippedTexts texts;
  EXPECT_EQ(StlExtentLine(1.5f, 20, 300), "Size X=1.5 Y=20 Z=300");
  EXPECT_EQ(StlExtentLine(123.456f, 0.25f, 0), "Size X=123.456 Y=0.25 Z=0");
  // Left of the relief module's top buttons at 800 x 600 a row holds 23
  // characters: a longer line goes on in the second row, broken at a blank.
  using Rows = std::vector<std::string>;
  EXPECT_EQ(StatusRowsOf("Size X=130.25 Y=8.5 Z=3", 23), Rows{"Size X=130.25 Y=8.5 Z=3"});
  EXPECT_EQ(StatusRowsOf("Size X=123.456 Y=0.25 Z=0", 23), (Rows{"Size X=123.456 Y=0.25", "Z=0"}));
  EXPECT_EQ(StatusRowsOf("Size X=123.456 Y=0.25 Z=0", 14), (Rows{"Size X=123.456", "Y=0.25 Z=0"}));
  EXPECT_EQ(StatusRowsOf("Size X=1234567890", 8), (Rows{"Size", "X=123456"}));
}

// "190" and Enter in the first field take angle A as -170 without ending
// the dialog; Esc then cancels and the user's relief is back.
TEST_F(Relief3DImportTest, PlacementDialogTakesTypedAnglesAndEscCancels) {
  TStlImport s = BlockToPlace();
  std::deque<platform::Message> feed;
  testing::AppendTyped(feed, "190");
  for (const auto& m : testing::KeyStrokeOf("Enter")) feed.push_back(m);
  for (const auto& m : testing::KeyStrokeOf("Esc")) feed.push_back(m);
  testing::UseFieldFeed(feed);
  uint8_t exit = 0;
  RunStlPlacementDialog(exit, s);
  EXPECT_EQ(exit, 3);
  EXPECT_FLOAT_EQ(s.Angle[0], -170.0f);
  ExpectPlateUntouched();
}

// Every wheel notch turns the active angle (A at the start) by 5 degrees:
// from the first moment, while angle A's field stands open for typing, and
// after a click in the drawing has closed that field.
TEST_F(Relief3DImportTest, EveryWheelNotchTurnsTheActiveAngleFiveDegrees) {
  WritePlate();
  StlViewMode = 1;
  const struct {
    const char* when;
    bool clickFirst;
    int notches;
    float angle;
  } cases[] = {{"field open", false, 3, 15.0f}, {"after a click in the drawing", true, 6, 30.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    TStlImport s;
    s.WorkName = FacetWorkFileName();
    std::string status;
    ConvertStlFile(std::string(ZARN_FIXTURES) + "/stl/block.stl", s.WorkName, s.Extents, 255,
                   status);
    s.Centre = {0, 0, 0, 0};
    s.PreviewBox = {{1, -4, -4, -4}, {5, 4, 4, 4}};
    std::deque<platform::Message> feed;
    if (c.clickFirst) testing::Click(feed, 200, 300);
    for (int n = 0; n < c.notches; ++n) feed.push_back(testing::WheelNotches(1));
    for (const auto& m : testing::KeyStrokeOf("Esc")) feed.push_back(m);
    testing::UseFieldFeed(feed);
    uint8_t exit = 0;
    RunStlPlacementDialog(exit, s);
    EXPECT_EQ(exit, 3);
    EXPECT_FLOAT_EQ(s.Angle[0], c.angle);
    EXPECT_FLOAT_EQ(s.Angle[1], 0.0f);
    EXPECT_FLOAT_EQ(s.Angle[2], 0.0f);
    ExpectPlateUntouched();
  }
}

// The preview's extent line stands inside the status line and goes with the
// dialog: the top band is as it was before.
TEST_F(Relief3DImportTest, PlacementPreviewLeavesTheTopBandAsItWas) {
  TStlImport s = BlockToPlace();
  const int16_t keptWidth = StatusLineWidth;
  StatusLineWidth = 198;
  DrawIdleStatusLine();
  StatusLineWidth = 198;
  const platform::Surface& screen = platform::Framebuffer();
  auto band = [&] {
    return std::vector<platform::Pixel>(screen.pixels.begin() + 16 * screen.width,
                                        screen.pixels.begin() + 52 * screen.width);
  };
  const std::vector<platform::Pixel> before = band();
  testing::UseFieldFeed(testing::KeyStrokeOf("Esc"));
  uint8_t exit = 0;
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  RunStlPlacementDialog(exit, s);
  RecordDrawing(nullptr);
  EXPECT_EQ(exit, 3);
  // The extent line's characters (row 2 of the band) end inside the status line.
  int beyond = 0;
  for (const TDrawCall& c : log)
    if (c.op == "OutTextXY" && c.args.size() == 2 && c.args[1] >= 32 && c.args[1] < 48 &&
        c.args[0] + 8 > StatusLineWidth)
      ++beyond;
  EXPECT_EQ(beyond, 0);
  EXPECT_TRUE(band() == before);
  StatusLineWidth = keptWidth;
}

// The placement's relief preview of 400 x 400 cells (320 128 bytes) cannot
// be written where a file may hold 100 000 bytes: the error shows, and the
// file under the current name (here the plate) stays as it was.
TEST_F(Relief3DImportTest, PlacementPreviewTheDiskCannotHoldSaysSo) {
  const TStlImport s = BlockToPlace();
  uint32_t boxes = 0;
  {
    const testing::FileSizeLimit limit(100000);
    boxes = testing::CountMessageBoxes([&] {
      MakeStlPreviewRelief(s.WorkName, s.PreviewBox, s.Centre, 400, 400, 0, 0, 0);
    });
  }
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
  EXPECT_EQ(PendingErrorCode, 1);
  ExpectPlateUntouched();
  EXPECT_EQ(testing::FilesBeginning(Path(""), "RELAR0"),
            (std::vector<std::string>{"RELAR0.BAK", "RELAR0.TMR"}));
  PendingErrorCode = 0;
}

TEST_F(Relief3DImportTest, AnStlImportCancelledAtTheReliefSizeKeepsTheReliefAndItsObjects) {
  WritePlate();
  WriteFile("RO000004.TMR", "object 4");
  StlViewMode = 1;
  // The placement taken by its OK icon, 48 pixels in from the dialog's
  // right edge and 4 below its top.
  std::deque<platform::Message> feed;
  testing::Click(feed, ScreenLastColumn - 40, ScreenTop + 28);
  testing::UseFieldFeed(feed);
  int forms = 0;
  NewReliefRoutines().RunForm = [&forms](const std::string&, TFieldDescArray& f, uint16_t) {
    ++forms;
    f[kFieldRecordCount - 1].Decimals = 3;  // cancelled
  };
  const TBoxRec area = WorkArea;
  // No import: the menus then neither shift nor rename the relief.
  EXPECT_FALSE(ImportStlRelief(std::string(ZARN_FIXTURES) + "/stl/block.stl"));
  EXPECT_EQ(forms, 1);
  ExpectPlateUntouched();
  EXPECT_EQ(std::memcmp(&WorkArea, &area, sizeof area), 0);
  EXPECT_EQ(ReadFile("RO000004.TMR"), "object 4");
  PendingErrorCode = 0;
}

// Both import menus' STL rows, the size form cancelled: no question, and
// the relief with its name and Z offset byte for byte.
TEST_F(Relief3DImportTest, ACancelledSizeFormFromEitherImportMenuLeavesTheRelief) {
  StlViewMode = 1;
  chosenFile = std::string(ZARN_FIXTURES) + "/stl/block.stl";
  NewReliefRoutines().RunForm = [](const std::string&, TFieldDescArray& f, uint16_t) {
    f[kFieldRecordCount - 1].Decimals = 3;
  };
  int16_t row = 0;
  ExchangeMenuRoutines().RunMenu = [&row](TMenuRec& menu) {
    ASSERT_EQ(menu.Items[row], "STL (*.STL)");
    menu.Selected = row;
  };
  const struct {
    const char* menu;
    int16_t row;
    void (*run)();
  } menus[] = {{"full", 13, ReliefImportMenu}, {"short", 1, ReliefImportShortMenu}};
  for (const auto& m : menus) {
    SCOPED_TRACE(m.menu);
    WritePlate();
    row = m.row;
    // The placement taken by its OK icon.
    std::deque<platform::Message> feed;
    testing::Click(feed, ScreenLastColumn - 40, ScreenTop + 28);
    testing::UseFieldFeed(feed);
    EXPECT_EQ(testing::CountMessageBoxes(m.run), 0u);
    ExpectPlateUntouched();
    PendingErrorCode = 0;
  }
  ResetExchangeMenuRoutines();
}

TEST_F(Relief3DImportTest, EscInTheFirstFieldCancelsTheImport) {
  WritePlate();
  StlViewMode = 1;
  std::deque<platform::Message> feed = testing::KeyStrokeOf("Esc");
  testing::UseFieldFeed(feed);
  EXPECT_FALSE(ImportStlRelief(std::string(ZARN_FIXTURES) + "/stl/block.stl"));
  ExpectPlateUntouched();
}

// --- Converter -----------------------------------------------------------------------

class ConverterImportTest : public Relief3DImportTest {
 protected:
  void SetUp() override {
    Relief3DImportTest::SetUp();
    ReliefFileRoutines().SelectFileName = [this](const std::string&, const std::string& ext,
                                                 uint8_t, uint8_t, std::string& name) {
      asked.push_back(ext);
      name = ext == ".IGS" ? Path("part one;x.IGS") : "";
    };
    WriteFile("part one;x.IGS", "surfaces");
    WriteFile("RELAR1.TMR", "milling relief");
  }
  void UseConverter(const std::string& path) {
    uint8_t section[256] = {};
    section[0] = uint8_t(path.size());
    std::memcpy(section + 1, path.data(), path.size());
    WriteSection(49, section, sizeof section);
  }
  std::string StandIn(int status) {
    WriteFile("conv.sh", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$1.args\"\nexit " +
                             std::to_string(status) + "\n");
    ::chmod(Path("conv.sh").c_str(), 0755);
    return Path("conv.sh");
  }
  std::vector<std::string> asked;
};

TEST_F(ConverterImportTest, TheFileReachesTheConverterAsOneArgument) {
  UseConverter(StandIn(0));
  EXPECT_EQ(ConverterProgramPath(), Path("conv.sh"));
  RunConverterImport(".IGS");
  EXPECT_EQ(ReadFile("part one;x.IGS.args"), "1|" + Path("part one;x.IGS"));
  EXPECT_EQ(asked, (std::vector<std::string>{".IGS", ".STL"}));
  EXPECT_TRUE(Exists("RELAR1.TMR"));
  EXPECT_EQ(ReadFile("RELAR1.TMR"), "");
}

TEST_F(ConverterImportTest, AFailingConverterIsReportedAndNoImportFollows) {
  for (const std::string& converter : {Path("missing/conv"), StandIn(3)}) {
    SCOPED_TRACE(converter);
    UseConverter(converter);
    asked.clear();
    WriteFile("RELAR1.TMR", "milling relief");
    EXPECT_EQ(testing::CountMessageBoxes([&] { RunConverterImport(".IGS"); }), 1u);
    EXPECT_NE(LastMessageBox().text.find(converter), std::string::npos);
    EXPECT_EQ(asked, (std::vector<std::string>{".IGS"}));
    EXPECT_EQ(ReadFile("RELAR1.TMR"), "");
  }
  // Without a converter nothing is asked.
  UseConverter("");
  asked.clear();
  RunConverterImport(".VDA");
  EXPECT_TRUE(asked.empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
