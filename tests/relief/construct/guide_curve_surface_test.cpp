// The surface between guide curves and its arch profile: the arch halves
// and file, new names, the station counts, sampling, the profile split, the
// stored outline, the ridge sweep, variable and target heights, and the
// cancelled pick.
#include "relief/construct/guide_curve_surface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "relief/construct/arch_profile_editor.h"
#include "relief/construct/construction_rasters.h"
#include "relief/model/profiles/arch_halves.h"
#include "relief/model/raster/relief_command_support.h"
#include "support/file_size_limit.h"
#include "support/folder_listing.h"
#include "support/message_boxes.h"
#include "surface_kinds_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Draw3D;
using testing::GetRecords;
using testing::Joined;
using testing::Move;
using testing::PutRecords;
using testing::Records;

class GuideCurveSurfaceTest : public testing::SurfaceKindsFixture {
 protected:
  void TearDown() override {
    ResetGuideCurveRoutines();
    SurfaceKindsFixture::TearDown();
  }
  // Two straight curves from x 5 to 45 at the two Y, with their start records.
  static TGuideCurve Line(float y) {
    TGuideCurve c = {Move(5, y), Draw(45, y)};
    AddGuideStartRecord(c);
    return c;
  }
  // The pick as the command's own takes the free contour at `index` (move-to
  // and draws) out of the free contours and gives it with its start record.
  static TGuideCurve TakeFreeContour(size_t index) {
    Records free = GetRecords(kIntermediateFile);
    size_t first = 0, seen = 0;
    for (size_t k = 0; k < free.size(); ++k)
      if (free[k].Op == kOpMove && seen++ == index) first = k;
    size_t end = first + 1;
    while (end < free.size() && free[end].Op != kOpMove) ++end;
    TGuideCurve curve(free.begin() + ptrdiff_t(first), free.begin() + ptrdiff_t(end));
    free.erase(free.begin() + ptrdiff_t(first), free.begin() + ptrdiff_t(end));
    PutRecords(kIntermediateFile, free);
    AddGuideStartRecord(curve);
    return curve;
  }
  // The highest height the band raises between curves at y1 and y2.
  static float Highest(float y1, float y2, bool variable, const std::string& profile) {
    TReliefRaster raster;
    EmptyRaster(raster);
    SweepGuideCurves(raster, Line(y1), Line(y2), {}, 0, 0, variable, -2, profile);
    const float h = MaxFilledHeight(raster);
    FreeRaster(raster);
    return h;
  }
};

TEST_F(GuideCurveSurfaceTest, ArchHalvesTakeTheirArmsFromTheHeights) {
  std::vector<TElementRec> points;
  TArchHandles left{}, right{};
  ASSERT_TRUE(BuildArchHalf(kArchLeftHalf, 3, 90, 4, 0, 3, points, &left));
  // m = sqrt(9 + 16) / 3 = 5/3; u = min(m, HS - HL = 1) = 1.
  EXPECT_NEAR(left.P1.X, 0, 1e-5);
  EXPECT_NEAR(left.P1.Y, 4, 1e-5);
  EXPECT_NEAR(left.P2.X, 1.3333, 1e-4);
  EXPECT_NEAR(left.P2.Y, 4, 1e-5);
  // The left edge: (0, 0), then up to (0, HL), then 20 curve points.
  ASSERT_EQ(points.size(), 22u);
  EXPECT_EQ(points[1].Op, kOpDraw);
  // With HR 2 the right arm is not limited: u = 5/3 lifts P2 of an end
  // angle of 90 to 2 + 5/3.
  ASSERT_TRUE(BuildArchHalf(kArchRightHalf, 2, 90, 4, 0, 3, points, &right));
  EXPECT_NEAR(right.P2.Y, 3.6667, 1e-4);
}

TEST_F(GuideCurveSurfaceTest, ArchFileKeepsItsSevenValuesAndMarksTheVertex) {
  const TArchParams arch = {3, 90, 4, 0, 10, 2, 45};
  ASSERT_TRUE(WriteArchProfile(arch, "ARCH.PLI"));
  TArchParams back = kNewArchParams;
  ReadArchHeader(back, "ARCH.PLI");
  EXPECT_EQ(back, arch);
  const TGuideCurve points = GuideProfilePoints("ARCH.PLI");
  ASSERT_GE(points.size(), 3u);
  int vertices = 0;
  for (const TElementRec& p : points) {
    if (p.Op != 16) continue;
    ++vertices;
    const float x = p.X, y = p.Y;
    EXPECT_NEAR(x, 3, 1e-5);
    EXPECT_NEAR(y, 4, 1e-5);
  }
  EXPECT_EQ(vertices, 1);
  EXPECT_EQ(points.front().Op, kOpMove);
  const float endX = points.back().X;
  EXPECT_FLOAT_EQ(endX, 6);
}

TEST_F(GuideCurveSurfaceTest, ForeignHeadersLeaveTheValues) {
  testing::OpenShippedTexts();  // the warning in the words shown
  auto write = [this](TProfilePointRec first) {
    const TProfilePointRec records[2] = {first, {136, 9, 6}};
    WriteFile("OTHER.PLI", std::string(reinterpret_cast<const char*>(records), sizeof records));
  };
  TArchParams values = kNewArchParams;
  write({135, 6.5f, 3});
  EXPECT_EQ(testing::CountMessageBoxes([&] { ReadArchHeader(values, "OTHER.PLI"); }), 0u);
  EXPECT_EQ(values, kNewArchParams);
  write({135, 7, 2});
  EXPECT_EQ(testing::CountMessageBoxes([&] { ReadArchHeader(values, "OTHER.PLI"); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "Wrong kind of profile curve!");
  EXPECT_EQ(values, kNewArchParams);
}

TEST_F(GuideCurveSurfaceTest, NewArchNamesTakeTheNextFreeNumber) {
  std::filesystem::create_directories(ProjectFolder());
  WriteFile(ProjectFolder() + "LEITK0001.PLI", "x");
  WriteFile(ProjectFolder() + "LEITK0002.PLI", "x");
  std::string name = "Bogen.000";
  NewArchProfileName(name);
  EXPECT_EQ(name, ProjectFolder() + "LEITK0003.PLI");
  name = "MyArch.PLI";
  NewArchProfileName(name);
  EXPECT_EQ(name, "MyArch.PLI");
  for (int i = 3; i <= 9999; ++i) {
    char n[32];
    std::snprintf(n, sizeof n, "LEITK%04d.PLI", i);
    WriteFile(ProjectFolder() + n, "");
  }
  name = "Standard.LG1";
  NewArchProfileName(name);
  EXPECT_EQ(name, ProjectFolder() + "LEITK10000.PLI");
}

TEST_F(GuideCurveSurfaceTest, StationCountsAndTheMenuCycle) {
  const std::pair<int16_t, int32_t> counts[] = {{-3, 25}, {-2, 50}, {0, 200}, {3, 1200},
                                                {4, 1600}, {7, 7},  {-9, 400}};
  for (const auto& [code, n] : counts) EXPECT_EQ(SurfaceStationCount(code), n) << code;
  EXPECT_EQ(NextResolutionCode(4), -2);
  EXPECT_EQ(NextResolutionCode(-2), -1);
  EXPECT_EQ(NextResolutionCode(-1), 0);
  EXPECT_EQ(NextResolutionCode(3), 0);
}

TEST_F(GuideCurveSurfaceTest, SamplingWalksTheCurveByLength) {
  TGuideCurve curve = {Move(0, 0), Draw(6, 0, 3), Draw(6, 4, 3)};
  AddGuideStartRecord(curve);
  ASSERT_EQ(curve.size(), 4u);
  EXPECT_EQ(curve[1].Op, kOpDraw3D);
  const TGuideCurve s = SampleCurveByLength(curve, 2.5);
  // Length 10: samples at 0, 2.5, 5, 7.5 and 10; heights interpolated.
  ASSERT_EQ(s.size(), 5u);
  const float x1 = s[1].X, z1 = s[1].Z, y3 = s[3].Y, x4 = s[4].X, y4 = s[4].Y;
  EXPECT_FLOAT_EQ(x1, 2.5f);
  EXPECT_FLOAT_EQ(z1, 1.25f);
  EXPECT_FLOAT_EQ(y3, 1.5f);
  EXPECT_FLOAT_EQ(x4, 6);
  EXPECT_FLOAT_EQ(y4, 4);
}

TEST_F(GuideCurveSurfaceTest, ProfileWithoutVertexSplitsWhereItsPathReachesItsExtent) {
  const TGuideCurve profile = {Move(0, 0), Draw(1, 1), Draw(2, 0)};
  TGuideCurve first, second;
  SplitProfileAtVertex(profile, first, second);
  // Path 1.414 after the first segment; the extent 2 is reached 0.586 into
  // the second: the vertex (1.414, 0.586), not the middle.
  ASSERT_EQ(first.size(), 3u);
  const float vx = first[2].X, vy = first[2].Y, sx = second.front().X, ex = second.back().X;
  EXPECT_NEAR(vx, 1.4142, 1e-3);
  EXPECT_NEAR(vy, 0.5858, 1e-3);
  EXPECT_FLOAT_EQ(sx, 0);
  EXPECT_NEAR(ex, 0.5858, 1e-3);
}

TEST_F(GuideCurveSurfaceTest, StoredOutlineSplitsBackAtItsTwoLinks) {
  const TGuideCurve c1 = {Move(0, 0, -1001), Draw3D(0, 0, 0), Draw(10, 0)};
  const TGuideCurve c2 = {Move(0, 5), Draw3D(0, 5, 0), Draw(10, 5)};
  const TGuideCurve z = {Move(5, -1), Draw(5, 6)};
  const std::vector<TElementRec> outline = GuideCurveOutline(c1, c2, z);
  ASSERT_EQ(outline.size(), 8u);
  const float link1 = outline[3].Z, link2 = outline[6].Z;
  EXPECT_EQ(outline[3].Op, kOpDraw);
  EXPECT_EQ(link1, -10001.0f);
  EXPECT_EQ(link2, -10001.0f);
  testing::PutRecords(kSelectionFile, outline);
  TGuideCurve a, b, c;
  ReadGuideCurves(kSelectionFile, a, b, c);
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(b.size(), 3u);
  ASSERT_EQ(c.size(), 2u);
  const float bz = b[0].Z, cx = c[0].X;
  EXPECT_EQ(b[0].Op, kOpMove);
  EXPECT_EQ(bz, 0.0f);
  EXPECT_EQ(c[0].Op, kOpMove);
  EXPECT_EQ(cx, 5.0f);
}

TEST_F(GuideCurveSurfaceTest, VariableHeightGrowsWithTheCrossLine) {
  // An arch of width 6 and height 1.5.
  ASSERT_TRUE(WriteArchProfile({0, 0, 1.5f, 0, 0, 0, 0}, "ARCH.PLI"));
  EXPECT_NEAR(Highest(5, 23, true, "ARCH.PLI"), 4.5f, 0.05f);
  EXPECT_NEAR(Highest(5, 9, true, "ARCH.PLI"), 1.0f, 0.05f);
  EXPECT_NEAR(Highest(5, 23, false, "ARCH.PLI"), 1.5f, 0.05f);
  EXPECT_NEAR(Highest(5, 9, false, "ARCH.PLI"), 1.5f, 0.05f);
}

TEST_F(GuideCurveSurfaceTest, RidgeSweepPutsTheVertexOnTheZProfileWhereItCrosses) {
  // A profile of width 6 with its vertex (op 16) at (2, 2): halves of
  // width 2 and 4.
  std::string bytes;
  for (const TProfilePointRec p : {TProfilePointRec{kOpMove, 0, 0}, TProfilePointRec{16, 2, 2},
                                   TProfilePointRec{kOpDraw, 6, 0}})
    bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
  WriteFile("RIDGE.PLI", bytes);
  // Curves at Y 5 and 25, stations 1 mm apart from X 5 to 45; the cross
  // lines are 20 mm long. Variable height is on and must play no part.
  auto sweep = [](TGuideCurve z) {
    AddGuideStartRecord(z);
    TReliefRaster raster;
    EmptyRaster(raster);
    SweepGuideCurves(raster, Line(5), Line(25), z, 0, 0, true, -2, "RIDGE.PLI");
    return raster;
  };
  struct Case {
    float x, y, count;
  };
  // The quads are scanned from a fifth of a cell above a row's centre, so
  // the row of a cell at Y holds the band's height at Y + 0.1.
  //
  // A Z profile along Y 10 from X 0 (Z 0, its start) to X 30 (Z 3): at X 20
  // the ridge point is (20, 10) at Z 2, the vertex there at 4 mm; the first
  // half rises from Y 5 to it (4 (Y - 5) / 5), the second falls to Y 25
  // (4 (25 - Y) / 15). The stations beyond X 30 miss it and carry the whole
  // profile at factor 1: the vertex at Y 5 + 20 / 3, 2 mm high; 0.3 (Y - 5)
  // before it, 0.15 (25 - Y) after it.
  TReliefRaster raster = sweep({Move(0, 10), Draw(30, 10, 3)});
  for (const Case& c : {Case{20, 7.5f, 208}, Case{20, 15, 264}, Case{20, 20, 130.7f},
                        Case{35, 7.5f, 78}, Case{35, 20, 73.5f}})
    EXPECT_NEAR(RasterCell(raster, c.x, c.y), c.count, 1) << c.x << " " << c.y;
  FreeRaster(raster);
  // A Z profile beyond curve 2 crosses no cross line: the whole profile
  // everywhere.
  raster = sweep({Move(0, 30), Draw(50, 30, 3)});
  for (const Case& c : {Case{20, 7.5f, 78}, Case{20, 20, 73.5f}, Case{35, 7.5f, 78}})
    EXPECT_NEAR(RasterCell(raster, c.x, c.y), c.count, 1) << c.x << " " << c.y;
  FreeRaster(raster);
}

TEST_F(GuideCurveSurfaceTest, TargetHeightScalesTheBuiltSurface) {
  // A box profile 3 mm high: the band's highest cell is 3 mm.
  std::string bytes;
  for (const TProfilePointRec p : {TProfilePointRec{kOpMove, 0, 0}, TProfilePointRec{kOpDraw, 0, 3},
                                   TProfilePointRec{kOpDraw, 6, 3}, TProfilePointRec{kOpDraw, 6, 0}})
    bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
  WriteFile("ARCH.PLI", bytes);
  GuideCurveSurfaceKernel(Line(5), Line(11), {}, 0, 0, 0, 0, false, -2, "ARCH.PLI");
  const auto plain = RowsOf(CurrentReliefName(), kColumns);
  TReliefHeader h{};
  FillReliefHeader(h, kRows, kColumns, 0, 0, kCell, kCell, 0.01f, 0.0f, 0.0f, 0.0f, "Flat");
  WriteRelief(CurrentReliefName(), h,
              std::vector<std::vector<int16_t>>(kRows, std::vector<int16_t>(kColumns, 0)));
  GuideCurveSurfaceKernel(Line(5), Line(11), {}, 0, 0, 0, 6, false, -2, "ARCH.PLI");
  const auto doubled = RowsOf(CurrentReliefName(), kColumns);
  int16_t highest = 0;
  for (size_t r = 0; r < kRows; ++r)
    for (size_t c = 0; c < kColumns; ++c) {
      highest = std::max(highest, plain[r][c]);
      ASSERT_NEAR(doubled[r][c], 2 * plain[r][c], 1) << r << " " << c;
    }
  EXPECT_EQ(highest, 300);
}

TEST_F(GuideCurveSurfaceTest, CancellingTheSecondPickPutsCurveOneBack) {
  // Curve 1 stands between two other free contours; the pick takes it out.
  PutRecords(kIntermediateFile, Joined({{Move(1, 1), Draw(2, 1)}, {Move(5, 5), Draw(45, 5)},
                                        {Move(1, 3), Draw(2, 3)}}));
  const std::string free = ReadFile(kIntermediateFile);
  int picks = 0;
  GuideCurveRoutines().Pick = [&](const std::string&, TGuideCurve& curve) {
    if (++picks > 1) return false;
    curve = TakeFreeContour(1);
    return true;
  };
  GuideCurveSurfaceCommand(1);
  EXPECT_EQ(picks, 2);
  EXPECT_EQ(ReadFile(kIntermediateFile), free);
  EXPECT_EQ(ReadFile(kPropertyStoreName), "");
  EXPECT_TRUE(testing::FilesBeginning(".", "VekArZw.B").empty());
}

// Both curves taken out of the free contours, then the menu closed or the
// surface accepted on a full disk: the curves are free contours again, byte
// for byte, and no object stays behind. The disk fills once both are
// picked: for every write (0), inside the outline's append (200), and with
// room for the relief but none for the layer file (20000 bytes a file).
TEST_F(GuideCurveSurfaceTest, CurvesGivenBackOnAFullDiskStayFreeContours) {
  Records otherObjects;
  for (int k = 0; k < 1600; ++k) otherObjects.push_back(Move(float(k % 40), 55));
  PutRecords(ReliefDrawingLayerFile, otherObjects);  // 20800 bytes
  const std::string layer = ReadFile(ReliefDrawingLayerFile);
  const struct {
    const char* what;
    int16_t choice;
  } ends[] = {{"the menu closed", 0}, {"accepted", 13}};
  for (const auto& end : ends) {
    for (const rlim_t limit : {rlim_t(0), rlim_t(200), rlim_t(20000)}) {
      SCOPED_TRACE(std::string(end.what) + " at " + std::to_string(limit));
      PutRecords(kIntermediateFile, Joined({{Move(5, 5), Draw(45, 5)}, {Move(1, 1), Draw(2, 1)},
                                            {Move(5, 23), Draw(45, 23)}}));
      const std::string free = ReadFile(kIntermediateFile);
      std::unique_ptr<testing::FileSizeLimit> full;
      int picks = 0;
      GuideCurveRoutines().Pick = [&](const std::string&, TGuideCurve& curve) {
        if (picks >= 2) return false;
        // Curve 1 stands first, curve 2 (after the short one) then second.
        curve = TakeFreeContour(picks++ == 0 ? 0 : 1);
        if (picks == 2) full = std::make_unique<testing::FileSizeLimit>(limit);
        return true;
      };
      ConstructionFrameRoutines().RunMenu = [&end](TMenuRec& menu) { menu.Selected = end.choice; };
      const uint32_t boxes =
          testing::CountBoxesAnsweringEach([] { GuideCurveSurfaceCommand(1); });
      full.reset();
      EXPECT_EQ(ReadFile(kIntermediateFile), free);
      EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), layer);
      EXPECT_EQ(ReadFile(kPropertyStoreName), "");
      EXPECT_FALSE(Exists("RO000001.TMR"));
      EXPECT_TRUE(testing::FilesBeginning(".", "VekArZw.B").empty());
      // Closing the menu writes nothing that could fail.
      if (end.choice != 0) {
        EXPECT_GE(boxes, 1u);
        EXPECT_EQ(LastMessageBox().text, "Write error");
      }
      platform::UseHeadlessBackend(800, 600);
    }
  }
}

TEST_F(GuideCurveSurfaceTest, AcceptedSurfaceStoresItsOutlineAndLine) {
  std::filesystem::create_directories(ProjectFolder());
  ASSERT_TRUE(WriteArchProfile({0, 0, 1.5f, 0, 0, 0, 0}, ProjectFolder() + "LEITK0001.PLI"));
  const testing::Records curves[2] = {{Move(5, 5), Draw(45, 5)}, {Move(5, 23), Draw(45, 23)}};
  int picks = 0;
  GuideCurveRoutines().Pick = [&](const std::string&, TGuideCurve& curve) {
    if (picks >= 2) return false;
    curve = curves[picks++];
    AddGuideStartRecord(curve);
    return true;
  };
  ConstructionFrameRoutines().RunMenu = [](TMenuRec& menu) { menu.Selected = 13; };
  GuideCurveSurfaceCommand(1);
  // Defaults; no profile was chosen (an empty name is stored as ".PLI").
  EXPECT_EQ(ReadFile(kPropertyStoreName), "#000001\r\nLEITKU 0 0 0 1 1 \".PLI\"\r\n");
  const testing::Records layer = testing::GetRecords(ReliefDrawingLayerFile);
  ASSERT_EQ(layer.size(), 6u);
  const float link = layer[3].Z;
  EXPECT_EQ(link, -10001.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
