// The line-driven reliefs: the 3D line ("LINE3D"), the sculpting brush
// ("SCULPT") and the polygon profile ("POLYLA") on a relief of 40 x 40 cells of 0.5 mm (X and Y 0 to 19.5),
// height step 0.01, origin (0, 0), Z offset 0, every cell at 10 mm (count
// 1000) unless a test fills it anew. Expected values are worked by hand from
// the ramp, the hanging profile and the brush shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/property_store.h"
#include "machining/surface_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/line_3d.h"
#include "relief/construct/polygon_profile.h"
#include "relief/construct/sculpt_brush.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/relief_raster.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "support/record_checks.h"
#include "support/paced_input.h"
#include "support/text_file.h"
#include "ui/picture_menus.h"
#include "ui/world_view.h"
#include "../model/relief_fixture.h"
#include "construction_test_support.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::ExpectRecordsEqual;
using testing::Draw;
using testing::Draw3D;
using testing::Move;
using testing::Records;

class LineReliefsTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    CloseTextFile();
    WriteFile(kTextFileName,
              testing::MakeTextFile({{8, "Error writing the file!"},
                                     {29, "Abort the current operation?"},
                                     {58, testing::kInvalidDataWording},
                                     {787, "OK"},
                                     {1704, "The file"},
                                     {1809, "is missing."},
                                     {1950, "Calculate"},
                                     {1951, "Choose profile curve..."},
                                     {1959, "Ends"},
                                     {2131, "Start depth"},
                                     {2132, "End depth"},
                                     {2693, "Choose a profile curve first!"},
                                     {3110, "3D line"},
                                     {3178, "There is no relief yet!"},
                                     {697, "Relief"},
                                     {1969, "Base height"},
                                     {8250, "Brush"},
                                     {1030, "Variant"},
                                     {2566, "Polygon profile"},
                                     {7100, "Round"},
                                     {7104, "Flat"}},
                                    8300));
    OpenTextFile();
    layer_ = ReliefDrawingLayer;
    layerFile_ = ReliefDrawingLayerFile;
    ReliefDrawingLayer = 5;
    UpdateReliefDrawingLayerFile();
    TReliefHeader h{};
    FillReliefHeader(h, 40, 40, 0, 2000, 0.5f, 0.5f, 0.01f, 0.0f, 0.0f, 0.0f, "Full");
    WriteRelief(CurrentReliefName(), h,
                std::vector<std::vector<int16_t>>(40, std::vector<int16_t>(40, 1000)));
    fullRelief_ = ReadFile(CurrentReliefName());
    std::filesystem::create_directories(ProjectFolder());
    // A ridge falling from 2 mm at the line to 0 at 1 mm from it.
    ridge_ = ProjectFolder() + "RIDGE.PLI";
    testing::WriteProfilePoints(ridge_, {{0, 2}, {1, 0}});
    WriteFile(kPropertyStoreName, "");
    ReadSection(28, section28_.data(), uint16_t(section28_.size()));
  }
  void TearDown() override {
    testing::SettleInput();
    WriteSection(28, section28_.data(), uint16_t(section28_.size()));
    ResetConstructionFrameRoutines();
    ReliefDrawingLayer = layer_;
    ReliefDrawingLayerFile = layerFile_;
    PendingErrorCode = 0;
    ReliefFixture::TearDown();
  }

  int16_t At(float x, float y) const {
    return RowsOf(CurrentReliefName(), 40)[size_t(39 - std::lround(y / 0.5f))]
                                          [size_t(std::lround(x / 0.5f))];
  }
  void Fill(int16_t count) {
    TReliefHeader h{};
    FillReliefHeader(h, 40, 40, 0, 2000, 0.5f, 0.5f, 0.01f, 0.0f, 0.0f, 0.0f, "Filled");
    WriteRelief(CurrentReliefName(), h,
                std::vector<std::vector<int16_t>>(40, std::vector<int16_t>(40, count)));
  }
  void Cell(float x, float y, int16_t count) {
    auto rows = RowsOf(CurrentReliefName(), 40);
    rows[size_t(39 - std::lround(y / 0.5f))][size_t(std::lround(x / 0.5f))] = count;
    TReliefHeader h{};
    FillReliefHeader(h, 40, 40, 0, 2000, 0.5f, 0.5f, 0.01f, 0.0f, 0.0f, 0.0f, "Filled");
    WriteRelief(CurrentReliefName(), h, rows);
  }
  void AnswerMenu(std::vector<std::string> choices) {
    testing::AnswerConstructionMenu(menus_, std::move(choices));
  }
  void SetSectionHeights(float z0, float z1) {
    std::array<uint8_t, 287> s = section28_;
    std::memcpy(&s[279], &z0, 4);
    std::memcpy(&s[283], &z1, 4);
    WriteSection(28, s.data(), uint16_t(s.size()));
  }

  std::string ridge_, fullRelief_;
  std::vector<TMenuRec> menus_;
  std::array<uint8_t, 287> section28_{};
  int16_t layer_ = 0;
  std::string layerFile_;
};

// --- 3D line -----------------------------------------------------------------------------

TEST_F(LineReliefsTest, RampRunsByLengthAlongEachChainFromItsStartCopy) {
  struct Case {
    const char* what;
    Records in;
    float z0, z1;
    Records out;
  };
  const std::vector<Case> cases = {
      // Segments of 30 and 10: Z grows by length (2 + 30 x 4 / 40 = 5), the
      // start through the inserted copy of the first point.
      {"polyline",
       {Move(0, 0, -1001), Draw3D(30, 0, 0), Draw3D(30, 10, 0)},
       2, 6,
       {Move(0, 0, -1001), Draw3D(0, 0, 2), Draw3D(30, 0, 5), Draw3D(30, 10, 6)}},
      // A second, separate line ramps on its own; op 10 becomes op 12.
      {"two lines",
       {Move(0, 0), Draw(10, 0), Move(0, 5), Draw(0, 25)},
       2, 6,
       {Move(0, 0), Draw3D(0, 0, 2), Draw3D(10, 0, 6), Move(0, 5), Draw3D(0, 5, 2),
        Draw3D(0, 25, 6)}},
      // A re-edited outline already starts with its copy: none is added.
      {"re-edit",
       {Move(0, 0, -1001), Draw3D(0, 0, 2), Draw3D(30, 0, 5), Draw3D(30, 10, 6)},
       1, 3,
       {Move(0, 0, -1001), Draw3D(0, 0, 1), Draw3D(30, 0, 2.5f), Draw3D(30, 10, 3)}},
      // A chain without length and a lone move-to vanish.
      {"empty chains",
       {Move(5, 5), Draw(5, 5), Move(9, 9), Move(0, 0), Draw(4, 3)},
       0, 5,
       {Move(0, 0), Draw3D(0, 0, 0), Draw3D(4, 3, 5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Records r = c.in;
    RampChainHeights(r, c.z0, c.z1);
    ExpectRecordsEqual(r, c.out);
  }
}

TEST_F(LineReliefsTest, NewLineEngravesWithItsRampAndStoresSubtraction) {
  SetSectionHeights(1, 1);
  ConstructionFrameRoutines().PickContours = [] {
    testing::PutRecords(kSelectionFile, {Move(2, 5.2f), Draw(18, 5.2f)});
  };
  const std::string profile = ridge_;
  ConstructionFrameRoutines().ChooseProfile = [profile](std::string& name, const TWindowRec&) {
    name = profile;
  };
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  // Accepting without a profile is refused first.
  AnswerMenu({"Calculate", "Choose profile curve...", "Calculate"});
  Line3DCommand(1);
  ASSERT_EQ(menus_.size(), 3u);
  EXPECT_EQ(menus_[0].Title, "3D line");
  EXPECT_EQ(menus_[0].Items[2], "Ends Round");
  EXPECT_EQ(menus_[0].Items[3], "Start depth 1.000");
  EXPECT_EQ(menus_[0].Icons[3], "_Lin3DPosZ0");
  EXPECT_EQ(menus_[0].Icons[4], "_Lin3DPosZ1");
  TLine3DProps back;
  ASSERT_TRUE(ReadLine3DProperties(1, back));
  EXPECT_EQ(back.Mode, 5);
  EXPECT_EQ(back.Profile, "RIDGE.PLI");
  EXPECT_FLOAT_EQ(back.StartHeight, 1);
  EXPECT_FLOAT_EQ(back.EndHeight, 1);
  // Path at Z 1 under a ridge 2 high: 1 + profile - 2 = 1 - 2d, so 0.6 mm
  // at d = 0.2, 0.4 mm at d = 0.3, nothing from d = 0.5 on.
  EXPECT_EQ(At(10, 5), 940);
  EXPECT_EQ(At(10, 5.5f), 960);
  EXPECT_EQ(At(10, 4.5f), 1000);
  EXPECT_EQ(At(10, 6), 1000);
  // The outline stored with its ramp: tag, start copy, end.
  const Records layer = testing::GetRecords(ReliefDrawingLayerFile);
  ExpectRecordsEqual(layer, {Move(2, 5.2f, -1001), Draw3D(2, 5.2f, 1), Draw3D(18, 5.2f, 1)});
  // The recompute from the stored outline, without the cached raster, gives
  // the same cells.
  const auto made = RowsOf(CurrentReliefName(), 40);
  WriteFile(CurrentReliefName(), fullRelief_);
  std::filesystem::remove(Path(ObjectReliefFileName(1)));
  testing::PutRecords(kSelectionFile, layer);
  RecomputeLine3D(1);
  EXPECT_EQ(RowsOf(CurrentReliefName(), 40), made);
}

TEST_F(LineReliefsTest, CancelledNewLineGivesTheContoursBackAsThreeDDraws) {
  // The pick takes the 3D lines out of the free contours into the
  // selection, joined by a pen-up link.
  const Records lines = {Move(2, 5), Draw3D(8, 5, 0.3f), Move(0, 0), Draw3D(4, 4, 0.7f)};
  testing::PutRecords(kIntermediateFile, lines);
  ConstructionFrameRoutines().PickContours = [] {
    testing::PutRecords(kIntermediateFile, {});
    testing::PutRecords(kSelectionFile, {Move(2, 5), Draw(8, 5, 0.3f), Draw(0, 0, -10000),
                                         Draw(4, 4, 0.7f)});
  };
  AnswerMenu({""});
  Line3DCommand(1);
  ExpectRecordsEqual(testing::GetRecords(kIntermediateFile), lines);
  EXPECT_EQ(ReadFile(CurrentReliefName()), fullRelief_);
}

TEST_F(LineReliefsTest, ReEditRewritesTheStoredHeightsOfAnOutlineOfAnyLength) {
  // Object 8 stored with 2 .. 6, its record now asking 1 .. 3; object 9
  // behind it must stay. The outline is long (6000 records): it is written
  // back whole.
  TLine3DProps p;
  p.Profile = "RIDGE.PLI";
  p.StartHeight = 1;
  p.EndHeight = 3;
  p.Mode = 5;
  WriteFile(kPropertyStoreName, "#000008\r\nLINE3D " + Line3DValues(p) + "\r\n");
  Records outline = {Move(0, 0, -1008), Draw3D(0, 0, 2)};
  for (int i = 1; i <= 5998; ++i) outline.push_back(Draw3D(0.005f * float(i), 0, 0));
  const Records other = {Move(5, 5, -1009), Draw(6, 5)};
  Records layer = outline;
  layer.insert(layer.end(), other.begin(), other.end());
  testing::PutRecords(ReliefDrawingLayerFile, layer);
  testing::PutRecords(kSelectionFile, outline);
  AnswerMenu({"OK"});
  Line3DCommand(0);
  const Records back = testing::GetRecords(ReliefDrawingLayerFile);
  ASSERT_EQ(back.size(), 6002u);
  EXPECT_FLOAT_EQ(back[0].Z, -1008);
  EXPECT_FLOAT_EQ(back[1].Z, 1);
  EXPECT_NEAR(back[2999].Z, 1 + 2 * 2998.0 / 5998.0, 1e-4);
  EXPECT_NEAR(back[5999].Z, 3, 1e-4);
  EXPECT_FLOAT_EQ(back[6000].Z, -1009);
  EXPECT_EQ(back[6001].Op, kOpDraw);
  // Nothing computed on re-edit.
  EXPECT_EQ(ReadFile(CurrentReliefName()), fullRelief_);
}

// --- Sculpting brush --------------------------------------------------------------------

TEST_F(LineReliefsTest, BrushPositionsSpreadEvenlyWithBothEnds) {
  // Spacing 1 mm (cell X + cell Y): 10 mm give n = round(10.002) = 10 steps
  // of 1.0002, so 11 positions; a 0.3 mm line gets its start and its end.
  const std::vector<TBrushPoint> ten = BrushPathPoints({Move(0, 0, 0), Draw3D(10, 0, -2)}, 1);
  ASSERT_EQ(ten.size(), 11u);
  EXPECT_FLOAT_EQ(ten[0].Point.X, 0);
  EXPECT_NEAR(ten[5].Point.X, 5.001f, 1e-4);
  EXPECT_NEAR(ten[5].Point.Z, -1.0002f, 1e-4);
  EXPECT_FLOAT_EQ(ten[10].Point.X, 10);
  EXPECT_FLOAT_EQ(ten[10].Point.Z, -2);
  EXPECT_NEAR(ten[3].Angle, 2 * 3.14159265, 1e-5);  // along +X
  const std::vector<TBrushPoint> shortLine = BrushPathPoints({Move(1, 1), Draw(1, 1.3f)}, 1);
  ASSERT_EQ(shortLine.size(), 2u);
  EXPECT_FLOAT_EQ(shortLine[0].Point.Y, 1);
  EXPECT_FLOAT_EQ(shortLine[1].Point.Y, 1.3f);
  EXPECT_NEAR(shortLine[1].Angle, 3.14159265 / 2, 1e-6);
  // Two polylines; a lone move-to and a record of another kind are passed
  // over. Down the second line: 3 pi / 2.
  const std::vector<TBrushPoint> two = BrushPathPoints(
      {Move(0, 0), Draw(2, 0), Move(7, 7), TElementRec{27, 0, 0, 0}, Move(5, 5), Draw(5, 3)}, 1);
  ASSERT_EQ(two.size(), 6u);
  EXPECT_FLOAT_EQ(two[3].Point.Y, 5);
  EXPECT_NEAR(two[4].Angle, 3 * 3.14159265 / 2, 1e-6);
  EXPECT_TRUE(BrushPathPoints({Move(0, 0)}, 1).empty());
}

TEST_F(LineReliefsTest, BrushPositionsStopAtTheLimitWithAWarning) {
  // 250 mm at a spacing of 0.001 would give 250,003 positions.
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  const uint32_t before = LastMessageBox().shownCount;
  const std::vector<TBrushPoint> p = BrushPathPoints({Move(0, 0), Draw(250, 0)}, 0.001f);
  EXPECT_EQ(p.size(), kMostBrushPositions);
  EXPECT_EQ(LastMessageBox().shownCount, before + 1);
  EXPECT_NEAR(p.back().Point.X, 199999 * (250.002 / 250002), 1e-3);
}

TEST_F(LineReliefsTest, PointBrushFollowsItsFallingProfileAndLeavesTheRestAlone) {
  Fill(0);
  testing::PutRecords(kSelectionFile, {Move(10, 10), Draw(10, 10)});
  TSculptBrush b;
  b.Kind = kBrushPoint;
  b.SizeX = b.SizeY = 2;
  b.Height = 1;
  b.Profile = 1;  // linear: 1 mm at the centre to 0 at 2 mm
  SculptKernel(b, false, 4);
  EXPECT_EQ(At(10, 10), 100);
  EXPECT_EQ(At(11, 10), 50);
  EXPECT_EQ(At(10, 8.5f), 25);
  EXPECT_EQ(At(12, 10), 0);
  EXPECT_EQ(At(10, 13), 0);
}

TEST_F(LineReliefsTest, EllipticalBrushPeakAndThreeDMethods) {
  struct Case {
    const char* what;
    int16_t method;
    float z, level, height, peakX;
    std::vector<std::pair<float, int16_t>> alongX;  // x' and the count there
  };
  // A single position at (10, 10), half-axes 2 and 1, linear profile: on
  // the row through the centre the height is sqrt(P(tx)) of the brush
  // height, tx rising from the edge to the ridge at peakX x 2.
  const std::vector<Case> cases = {
      {"ridge half-way to +X", kMethodNone, 0, 0, 1, 0.5f,
       {{1, 100}, {0, 82}, {1.5f, 71}, {-1, 58}}},
      {"height by |Z| 0.5", kMethodHeight, -0.5f, 0, 1, 0, {{0, 50}, {1, 35}}},
      // Base 2 x 1.5 = 3 mm under a brush of no height.
      {"base by |Z|", kMethodBase, -1.5f, 2, 0, 0, {{0, 300}, {1, 300}, {-1.5f, 300}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(0);
    testing::PutRecords(kSelectionFile, {Move(10, 10, 0), Draw3D(10, 10, c.z)});
    TSculptBrush b;
    b.Kind = kBrushEllipse;
    b.Method = c.method;
    b.SizeX = 2;
    b.SizeY = 1;
    b.Height = c.height;
    b.Level = c.level;
    b.PeakX = c.peakX;
    b.Turn = 0;
    b.Profile = 1;
    SculptKernel(b, false, 4);
    for (auto [x, count] : c.alongX) EXPECT_EQ(At(10 + x, 10), count) << x;
    EXPECT_EQ(At(12.5f, 10), 0);
    EXPECT_EQ(At(10, 11.5f), 0);
  }
}

TEST_F(LineReliefsTest, TurnWithTheLineTurnsTheBrushByTheLinesDirection) {
  struct Case {
    const char* what;
    bool alongX;  // the line along +X (direction 2 pi), else along +Y (pi / 2)
    float angle;
    int16_t turn;
    bool across;  // the brush's long X axis stands across the line
  };
  const std::vector<Case> cases = {
      {"+X, 90 degrees, turned", true, 90, 1, true},
      {"+X, turned only", true, 0, 1, false},
      {"+Y, turned only", false, 0, 1, false},
      {"+Y, not turned", false, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(0);
    testing::PutRecords(kSelectionFile, c.alongX ? Records{Move(5, 10), Draw(15, 10)}
                                                 : Records{Move(10, 5), Draw(10, 15)});
    TSculptBrush b;
    b.Kind = kBrushEllipse;
    b.SizeX = 2;
    b.SizeY = 0.5f;
    b.Angle = c.angle;
    b.Turn = c.turn;
    b.Profile = 1;
    SculptKernel(b, false, 4);
    // 1.5 mm beside the line's middle: inside only a brush standing across.
    const int16_t beside = c.alongX ? At(10, 11.5f) : At(11.5f, 10);
    if (c.across)
      EXPECT_GT(beside, 0);
    else
      EXPECT_EQ(beside, 0);
  }
}

TEST_F(LineReliefsTest, SmoothingBrushSmoothsOnlyUnderItsTrack) {
  Fill(0);
  Cell(10, 10, 1000);  // on the track
  Cell(10, 16, 1000);  // far from it
  testing::PutRecords(kSelectionFile, {Move(6, 10), Draw(14, 10)});
  TSculptBrush b;
  b.Kind = kBrushSmooth;
  b.SizeX = 1;
  b.SizeY = 1;
  b.Height = 1;
  // A local radius of (brush height) x 3 mm: some cells on every side.
  b.SmoothRadius = 3;
  b.Profile = 1;
  SculptKernel(b, false, 0);  // COPY
  EXPECT_LT(At(10, 10), 1000);
  EXPECT_GT(At(10, 10), 0);
  EXPECT_GT(At(10.5f, 10), 0);
  EXPECT_EQ(At(10, 16), 1000);
  // A radius below 0.01 mm (only from a stored record) does nothing.
  Fill(0);
  Cell(10, 10, 1000);
  const std::string before = ReadFile(CurrentReliefName());
  b.SmoothRadius = 0.005f;
  SculptKernel(b, false, 0);
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
}

TEST_F(LineReliefsTest, ThreadedStampsEqualOneThreadCellForCell) {
  // 150 rows of 130 cells of 0.1 mm; a zigzag crossing most rows several
  // times, its Z changing, so that hundreds of overlapping stamps straddle
  // wherever the bands are cut. Each band must take every stamp that
  // reaches it and write every row it owns, whatever the number of bands.
  TReliefHeader h{};
  FillReliefHeader(h, 150, 130, 0, 2000, 0.1f, 0.1f, 0.01f, 0.0f, 0.0f, 0.0f, "Bands");
  WriteRelief(CurrentReliefName(), h,
              std::vector<std::vector<int16_t>>(150, std::vector<int16_t>(130, 0)));
  testing::PutRecords(kSelectionFile, {Move(1, 1, -1), Draw3D(12, 5, -0.4f), Draw3D(2, 9, -1.6f),
                                       Draw3D(12, 14.5f, -0.8f), Draw3D(6.5f, 0.5f, -1.2f)});
  struct Case {
    const char* what;
    int16_t kind, method;
    float peakX;
  };
  const std::vector<Case> cases = {
      {"elliptical, height by |Z|, ridge off-centre", kBrushEllipse, kMethodHeight, 0.4f},
      {"point, size by |Z|", kBrushPoint, kMethodSize, 0},
  };
  struct Restore {
    ~Restore() { SculptThreads = 0; }
  } restore;
  auto sculpt = [](const TSculptBrush& b, int32_t threads) {
    SculptThreads = threads;
    TReliefRaster raster;
    int32_t copyFlag = 0;
    ReliefRasterCreate(raster, copyFlag);
    SculptIntoRaster(raster, b, false);
    std::vector<std::vector<int16_t>> rows;
    for (const auto& row : raster.Rows) rows.emplace_back(row.get(), row.get() + 130);
    FreeRaster(raster);
    return rows;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSculptBrush b;
    b.Kind = c.kind;
    b.Method = c.method;
    b.SizeX = 1.5f;
    b.SizeY = 0.7f;
    b.Height = 1;
    b.PeakX = c.peakX;
    b.Angle = 20;
    b.Profile = 1;
    const auto one = sculpt(b, 1);
    ASSERT_EQ(one.size(), 150u);
    // Not a blank result matching a blank result: most rows are stamped.
    int32_t stamped = 0;
    for (const auto& row : one)
      stamped += std::any_of(row.begin(), row.end(), [](int16_t v) { return v > 0; }) ? 1 : 0;
    EXPECT_GT(stamped, 120);
    for (int32_t threads : {2, 3, 7, 16}) {
      const auto many = sculpt(b, threads);
      ASSERT_EQ(many.size(), one.size()) << threads;
      for (size_t r = 0; r < one.size(); ++r)
        ASSERT_EQ(many[r], one[r]) << threads << " threads, row " << r;
    }
  }
}

TEST_F(LineReliefsTest, MissingStampFileIsToldAndTheNewObjectStoredUncomputed) {
  ConstructionFrameRoutines().PickContours = [] {
    testing::PutRecords(kSelectionFile, {Move(2, 5), Draw(18, 5)});
  };
  // The menu and the message in the words shown.
  testing::OpenShippedTexts();
  // The brush kind comes from the menu: point, then the relief file.
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  const uint32_t before = LastMessageBox().shownCount;
  AnswerMenu({"Brush:Point", "Calculate"});
  SculptCommand(1);
  ASSERT_EQ(menus_.size(), 2u);
  EXPECT_EQ(menus_[0].Title, "Sculpting");
  EXPECT_EQ(menus_[1].Items[1], "Brush:Relief");
  EXPECT_EQ(menus_[1].Colours[2], 17);  // the file entry acts for this brush
  EXPECT_EQ(menus_[0].Colours[2], 19);
  EXPECT_EQ(LastMessageBox().shownCount, before + 1);
  EXPECT_NE(LastMessageBox().text.find("Relief file not found!"), std::string::npos);
  TSculptProps back;
  ASSERT_TRUE(ReadSculptProperties(1, back));
  EXPECT_EQ(back.Source, kBrushRelief);
  EXPECT_EQ(back.File, "");
  EXPECT_EQ(back.Mode, 1);
  // Nothing stamped: every cell as it was.
  EXPECT_EQ(RowsOf(CurrentReliefName(), 40),
            std::vector<std::vector<int16_t>>(40, std::vector<int16_t>(40, 1000)));
  // A stored Windows path is found through the host's name mapping.
  std::filesystem::create_directories(Path("stamps"));
  WriteFile("stamps/Gone.rel", "x");
  std::string name = Path("STAMPS") + "\\GONE.REL";
  EXPECT_TRUE(StampReliefCheck(kBrushRelief, name));
  EXPECT_FALSE(name.empty());
  std::string none;
  EXPECT_TRUE(StampReliefCheck(kBrushPoint, none));
  // The recompute of a stored relief-file brush whose file has gone tells
  // it and leaves the relief alone.
  TSculptProps gone;
  gone.Source = kBrushRelief;
  gone.File = "GONE.REL";
  WriteFile(kPropertyStoreName, "#000003\r\nSCULPT " + SculptValues(gone) + "\r\n");
  testing::PutRecords(kSelectionFile, {Move(2, 5, -1003), Draw(18, 5)});
  const uint32_t shown = LastMessageBox().shownCount;
  SculptRecompute(3);
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_FALSE(Exists(ObjectReliefFileName(3)));
  EXPECT_EQ(RowsOf(CurrentReliefName(), 40),
            std::vector<std::vector<int16_t>>(40, std::vector<int16_t>(40, 1000)));
}

TEST_F(LineReliefsTest, DamagedStampFileIsToldAndNothingStamped) {
  // Files that are there but hold no relief: a cut header, a packed file of
  // noise, a header whose rows are missing, a header of 60000 x 60000 cells
  // over 20 bytes, 300 bytes of 0xFF, and a whole 2 x 2 relief whose cells
  // have no size.
  std::filesystem::create_directories(ProjectFolder());
  TReliefHeader h{};
  FillReliefHeader(h, 20, 20, 0, 100, 0.5f, 0.5f, 0.01f, 0, 0, 0, "Cut");
  const std::string header(reinterpret_cast<const char*>(&h), sizeof h);
  TReliefHeader huge = h;
  huge.Rows = huge.Columns = 60000;
  TReliefHeader noSize = h;
  noSize.Rows = noSize.Columns = 2;
  noSize.CellX = std::nanf("");
  const std::string cells(8, '\x01');
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {{"CUT.ZRL", std::string(100, '\x11')},
               {"NOISE.ZRP", std::string(3000, '\x5a')},
               {"EMPTY.ZRL", header},
               {"HUGE.ZRL", std::string(reinterpret_cast<const char*>(&huge), sizeof huge) +
                                std::string(20, '\x02')},
               {"FF.ZRL", std::string(300, '\xff')},
               {"NOSIZE.ZRL",
                std::string(reinterpret_cast<const char*>(&noSize), sizeof noSize) + cells}};
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string stamp = ProjectFolder() + f.name;
    WriteFile(stamp, f.bytes);
    testing::PutRecords(kSelectionFile, {Move(5, 10), Draw(15, 10)});
    TSculptBrush b;
    b.Kind = kBrushRelief;
    b.File = stamp;
    b.SizeX = b.SizeY = 2;
    b.Height = 1;
    const uint32_t before = LastMessageBox().shownCount;
    SculptKernel(b, false, 4);
    EXPECT_EQ(LastMessageBox().shownCount, before + 1);
    EXPECT_NE(LastMessageBox().text.find(testing::kInvalidDataWording), std::string::npos);
    EXPECT_EQ(ReadFile(CurrentReliefName()), fullRelief_);
    PendingErrorCode = 0;
  }
}

// A float stamp is converted into a working copy: a copy the disk cannot
// hold is told as a write error, and nothing is stamped.
TEST_F(LineReliefsTest, AStampWhoseWorkingCopyCannotBeWrittenIsToldAndNothingStamped) {
  const std::string stamp = ProjectFolder() + "FLOAT.ZRS";
  WriteFloatRelief(stamp, HeaderFloat(20, 20, 0, 1), std::vector<float>(400, 1.0f));
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  TSculptBrush b;
  b.Kind = kBrushRelief;
  b.File = stamp;
  b.SizeX = b.SizeY = 2;
  b.Height = 1;
  auto stampLine = [&] {
    testing::PutRecords(kSelectionFile, {Move(5, 10), Draw(15, 10)});
    PendingErrorCode = 0;
    SculptKernel(b, false, 4);
  };
  // 128 + 2 x 400 bytes of working copy where 500 may be written.
  uint32_t boxes = 0;
  {
    testing::FileSizeLimit disk(500);
    boxes = testing::CountMessageBoxes(stampLine);
  }
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
  EXPECT_EQ(PendingErrorCode, 1);
  EXPECT_EQ(ReadFile(CurrentReliefName()), fullRelief_);
  // With room, the same stamp raises the relief.
  EXPECT_EQ(testing::CountMessageBoxes(stampLine), 0u);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_NE(ReadFile(CurrentReliefName()), fullRelief_);
  PendingErrorCode = 0;
}

// A flat stamp has no Z extent to bring to the brush height: from either
// kind of file, a flat 5 mm stamp stamps 5 mm (count 500) along the track,
// whatever the height, and nothing beyond the brush's 2 mm.
TEST_F(LineReliefsTest, AFlatReliefBrushStampsItsOwnHeight) {
  WriteRelief(ProjectFolder() + "FLAT.ZRL", Header16(3, 3, 500, 500, 0.01f),
              std::vector<std::vector<int16_t>>(3, {500, 500, 500}));
  WriteFloatRelief(ProjectFolder() + "FLAT.ZRS", HeaderFloat(3, 3, 5, 5),
                   std::vector<float>(9, 5.0f));
  for (const char* file : {"FLAT.ZRL", "FLAT.ZRS"}) {
    SCOPED_TRACE(file);
    Fill(0);
    testing::PutRecords(kSelectionFile, {Move(5, 10), Draw(15, 10)});
    TSculptBrush b;
    b.Kind = kBrushRelief;
    b.File = ProjectFolder() + file;
    b.SizeX = b.SizeY = 2;
    b.Height = 3;
    SculptKernel(b, false, 4);
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(At(10, 10), 500);
    EXPECT_EQ(At(10, 11.5f), 500);
    EXPECT_EQ(At(10, 13), 0);
  }
}

// --- Polygon profile -------------------------------------------------------------------

// A straight ridge from (x0, y) to (x1, y) at height z: its control points
// at thirds.
TRidgeSegment Ridge(float x0, float x1, float y, float z) {
  const float d = (x1 - x0) / 3;
  return {Draw3D(x0, y, z), Draw3D(x0 + d, y, z), Draw3D(x0 + 2 * d, y, z), Draw3D(x1, y, z)};
}

class PolygonProfileTest : public LineReliefsTest {
 protected:
  // The square contour from 1.75 to 18.25 (edges between cell rows) and the
  // ridges, raised into a fresh construction raster.
  void Raise(std::vector<TRidgeSegment> ridges, uint8_t kind, uint8_t variant, uint8_t step = 1) {
    testing::PutRecords(kSelectionFile, testing::Square(1.75f, 1.75f, 18.25f, 18.25f));
    TRidgeList list;
    list.Segments = std::move(ridges);
    SaveRidgeSegments(list);
    raster_ = TReliefRaster{};
    int32_t copy = 0;
    ReliefRasterCreate(raster_, copy);
    RaisePolygonProfile(raster_, kind, step, 0, false, variant, 0.0f);
  }
  int16_t Cell(float x, float y) const {
    return raster_.Rows[size_t(std::lround(y / 0.5f))][size_t(std::lround(x / 0.5f))];
  }
  TReliefRaster raster_;
};

TEST_F(PolygonProfileTest, OneRidgeFadesToTheContourByTheKind) {
  // Ridge at y = 10.25, height 4. The scan lines run a tenth of a cell
  // above the rows, so the row at 6 is computed at y = 6.05: dc = 4.3,
  // dr = 4.2; the row at 4: dc = 2.3, dr = 6.2; the row at 10: dc = 8.2,
  // dr = 0.2.
  struct Case {
    uint8_t kind;
    int16_t halfWay, low, nearRidge;
  };
  const std::vector<Case> cases = {
      {0, 202, 108, 390},  // e = dc / c: 0.5059, 0.2706, 0.9762
      {1, 302, 187, 400},  // e = 1 - (dr / c)^2: 0.7559, 0.4680, 0.9994
      {2, 204, 72, 399},   // e = 3f^2(1 - f) + f^3, f = dc / c: 0.5088, 0.1800, 0.9983
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    Raise({Ridge(1.75f, 18.25f, 10.25f, 4)}, c.kind, 1);
    EXPECT_EQ(Cell(10, 6), c.halfWay);
    EXPECT_EQ(Cell(10, 4), c.low);
    EXPECT_EQ(Cell(10, 10), c.nearRidge);
    EXPECT_EQ(Cell(1, 10), kEmptyReliefCell);  // outside the contour
  }
}

TEST_F(PolygonProfileTest, TwoRidgesNearestOrHighest) {
  // Ridges at y = 6.25 (3 mm) and y = 14.25 (6 mm), kind 0. The row at 10
  // (computed at 10.05): dc = 8.2, 3.8 to the low ridge, 4.2 to the high
  // one; the row at 10.5 (10.55): dc = 7.7, 4.3 and 3.7.
  const std::vector<TRidgeSegment> two = {Ridge(1.75f, 18.25f, 6.25f, 3),
                                          Ridge(1.75f, 18.25f, 14.25f, 6)};
  Raise(two, 0, 1);
  EXPECT_EQ(Cell(10, 10), 205);     // the nearer, low ridge: 3 x 8.2 / 12
  EXPECT_EQ(Cell(10, 10.5f), 405);  // the nearer, high ridge: 6 x 7.7 / 11.4: a crease
  Raise(two, 0, 2);
  EXPECT_EQ(Cell(10, 10), 397);     // the higher: 6 x 8.2 / 12.4
  EXPECT_EQ(Cell(10, 10.5f), 405);
  // No ridge at all: every inside cell 0.
  Raise({}, 0, 1);
  EXPECT_EQ(Cell(10, 10), 0);
  EXPECT_EQ(Cell(2, 2), 0);
  Raise({}, 0, 2);
  EXPECT_EQ(Cell(17.5f, 12), 0);
}

TEST_F(PolygonProfileTest, SkippedColumnsAreFilledAndNegativeHeightsCutUnderTheHighest) {
  Raise({Ridge(1.75f, 18.25f, 10.25f, 4)}, 0, 1, 3);
  for (float x = 2; x <= 18; x += 0.5f) EXPECT_NE(Cell(x, 6), kEmptyReliefCell) << x;
  // Computed columns keep their value: column 18 (x = 9) at y = 6.
  EXPECT_EQ(Cell(9, 6), 202);
  Raise({Ridge(1.75f, 18.25f, 10.25f, -4)}, 0, 1);
  EXPECT_EQ(Cell(10, 6), -202);
  Raise({Ridge(1.75f, 18.25f, 10.25f, -4)}, 0, 2);
  EXPECT_EQ(Cell(10, 6), 0);
}

TEST_F(PolygonProfileTest, RidgeFileAndEditorHelpers) {
  TRidgeList list;
  list.Segments = {Ridge(0, 3, 0, 0.5f), Ridge(10, 13, 5, -1.5f)};
  SaveRidgeSegments(list);
  const Records file = testing::GetRecords(kRidgeFile);
  ASSERT_EQ(file.size(), 10u);
  EXPECT_EQ(file[5].Op, kOpMove);
  EXPECT_FLOAT_EQ(file[5].Z, 0);
  EXPECT_EQ(file[9].Op, kOpDraw3D);
  EXPECT_FLOAT_EQ(file[9].Z, -1.5f);
  // An incomplete last group is dropped.
  Records longer = file;
  longer.push_back(Move(1, 1));
  longer.push_back(Draw3D(1, 1, 1));
  testing::PutRecords(kRidgeFile, longer);
  TRidgeList back;
  LoadRidgeSegments(back);
  ASSERT_EQ(back.Segments.size(), 2u);
  EXPECT_FLOAT_EQ(back.Segments[1][3].X, 13);
  // The nearest control point; op 0 is never picked.
  int32_t s = 0, k = 0;
  NearestControlPoint(back, 12.2f, 5.1f, s, k);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(k, 3);
  back.Segments[1][2].Op = 0;
  NearestControlPoint(back, 12.2f, 5.1f, s, k);
  EXPECT_EQ(k, 4);
  NearestControlPoint(TRidgeList{}, 0, 0, s, k);
  EXPECT_EQ(s, -1);
  EXPECT_EQ(k, -1);
  // Height marks: a 1.5 x 1.5 square for -1.5, a circle of radius 0.5, none for 0.
  const Records square = HeightMark(Draw3D(10, 5, -1.5f));
  ASSERT_EQ(square.size(), 5u);
  EXPECT_FLOAT_EQ(square[0].X, 9.25f);
  EXPECT_FLOAT_EQ(square[0].Y, 4.25f);
  EXPECT_FLOAT_EQ(square[2].X, 10.75f);
  EXPECT_FLOAT_EQ(square[2].Y, 5.75f);
  const Records circle = HeightMark(Draw3D(0, 0, 0.5f));
  ASSERT_EQ(circle.size(), 41u);
  for (const TElementRec& r : circle) EXPECT_NEAR(std::hypot(r.X, r.Y), 0.5, 1e-5);
  EXPECT_TRUE(HeightMark(Draw3D(0, 0, 0)).empty());
}

TEST_F(PolygonProfileTest, WheelStepsTheHeightOfThePickedPoint) {
  // A drawing area showing the 20 x 20 mm relief, put back afterwards.
  const TScreenAreaRec area = DrawingArea();
  const uint8_t grid = GridActive;
  SetDrawingArea(TScreenAreaRec{1, 20, 60, 600, 500});
  FitViewToBox(TBoxRec{{1, -1, -1}, {5, 21, 21}});
  GridActive = 0;
  TRidgeList list;
  list.Segments = {Ridge(10, 13, 5, 1.2f)};
  list.ScrollStep = 0.5f;
  // The last control point picked, three wheel steps up, a click to end
  // the stepping (which must not pick again) and the right button to end.
  int16_t sx = 0, sy = 0;
  WorldToScreen(sx, sy, 13, 5);
  std::deque<platform::Message> steps;
  testing::Click(steps, sx, sy);
  for (int i = 0; i < 3; ++i)
    steps.push_back(platform::Message{MainWindow, platform::kMsgWheel,
                                      uintptr_t(uint16_t(120)) << 16, 0, 0});
  testing::Click(steps, sx, sy);
  testing::RightClick(steps);
  testing::UseScriptedInput(std::move(steps));
  WheelHeights(list);
  SetDrawingArea(area);
  GridActive = grid;
  // 1.2 to the step's grid and up: 1.5, 2.0, 2.5; the others stay.
  EXPECT_FLOAT_EQ(list.Segments[0][3].Z, 2.5f);
  EXPECT_FLOAT_EQ(list.Segments[0][2].Z, 1.2f);
}

TEST_F(PolygonProfileTest, ContoursAndRidgesStayOneObjectThroughReEditAndRecompute) {
  // Two contours and three ridge segments stored as object 1, object 2
  // behind it in the layer file.
  Fill(0);
  TPolylineBlendProps p;
  p.Shape = 0;
  p.Smoothing = 1;
  p.Value6 = 1;
  p.Mode = 4;
  WriteFile(kPropertyStoreName, "");
  testing::PutRecords(kSelectionFile, testing::Joined({testing::Square(1.75f, 1.75f, 8.25f, 8.25f),
                                                       testing::Square(11.75f, 11.75f, 18.25f, 18.25f)}));
  TRidgeList list;
  list.Segments = {Ridge(1.75f, 8.25f, 5.25f, 2), Ridge(11.75f, 18.25f, 15.25f, 4),
                   Ridge(11.75f, 18.25f, 12.25f, 1)};
  SaveRidgeSegments(list);
  AppendMarkedFile(kSelectionFile, kRidgeFile);
  WritePolylineBlendProperties(kSelectionFile, p);
  Records stored = testing::GetRecords(kSelectionFile);
  ASSERT_EQ(std::count_if(stored.begin(), stored.end(),
                          [](const TElementRec& r) { return r.Op == kOpMove; }),
            1);
  EXPECT_FLOAT_EQ(stored[0].Z, -1001);
  Records layer = stored;
  for (const TElementRec& r : Records{Move(0, 0, -1002), Draw(1, 0)}) layer.push_back(r);
  testing::PutRecords(ReliefDrawingLayerFile, layer);
  // Re-edit: the variant becomes 2; the whole outline goes back once.
  AnswerMenu({"Variant 1", "OK"});
  PolygonProfileCommand(0);
  ASSERT_EQ(menus_.size(), 2u);
  EXPECT_EQ(menus_[0].Title, "Polygon profile");
  EXPECT_EQ(menus_[0].Colours[2], 1);  // the editors act: there are segments
  TPolylineBlendProps back;
  ASSERT_TRUE(ReadPolylineBlendProperties(1, back));
  EXPECT_EQ(back.Value6, 2);
  EXPECT_FALSE(ReadPolylineBlendProperties(2, back));
  const Records after = testing::GetRecords(ReliefDrawingLayerFile);
  ASSERT_EQ(after.size(), stored.size() + 2);
  for (size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(after[i].Op, stored[i].Op) << i;
    EXPECT_FLOAT_EQ(after[i].Z, stored[i].Z) << i;
  }
  EXPECT_FLOAT_EQ(after[stored.size()].Z, -1002);
  // The recompute takes both contours and all three ridges together.
  testing::PutRecords(kSelectionFile, stored);
  RecomputePolygonProfile(1);
  EXPECT_TRUE(Exists(ObjectReliefFileName(1)));
  // Variant 2, rows computed at a tenth of a cell above: (5, 6.55) lies 1.7
  // from the first square's nearest edge and 1.3 from its ridge: 2 x 1.7 /
  // 3; (15, 13.55) in the second square: dc = 1.8, 1.7 to the 4 mm ridge,
  // 1.3 to the 1 mm one: the higher faded height 4 x 1.8 / 3.5.
  EXPECT_EQ(At(5, 6.5f), 113);
  EXPECT_EQ(At(15, 13.5f), 206);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
