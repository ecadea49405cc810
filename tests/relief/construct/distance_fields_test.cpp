// The distance-field constructions on a relief of 50 x 50 cells of 0.5 mm
// at origin (0, 0), height step 0.01, Z offset 0 (X and Y 0 to 24.5), all
// heights 0 unless said. Scan lines lie a tenth of a cell above the rows
// (y = row Y + 0.05). Expected counts are worked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/correction_settings.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "machining/property_store.h"
#include "machining/relief_properties.h"
#include "machining/surface_properties.h"
#include "relief/construct/ball_surface.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/contour_distance_relief.h"
#include "relief/construct/distance_field_rows.h"
#include "relief/construct/gradient_relief.h"
#include "relief/construct/profile_smoothing.h"
#include "relief/construct/radius_profile_body.h"
#include "relief/construct/vault_relief.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/raster_gaps.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/relief_raster.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/text_file.h"
#include "ui/picture_menus.h"
#include "ui/world_view.h"
#include "../../../bench/letter_outline.h"
#include "../model/relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Draw3D;
using testing::Move;
using testing::Records;
using testing::Square;

constexpr int32_t kCells = 50;

class DistanceFieldsTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    CloseTextFile();
    WriteFile(kTextFileName, testing::MakeTextFile({{8, "Write error"},
                                                    {29, "Abort the current operation?"},
                                                    {32, "Point (click or X Y)"},
                                                    {58, "Invalid values or data!"},
                                                    {787, "OK"},
                                                    {1030, "Method"},
                                                    {1097, "Too many elements for this operation!"},
                                                    {1371, "Profile course"},
                                                    {2713, "Ball"},
                                                    {7900, "Shortest distance"},
                                                    {1289, "The selection does not fit this command."},
                                                    {1950, "Calculate"},
                                                    {1951, "Choose profile curve..."},
                                                    {1969, "Base height"},
                                                    {1985, "Reference height"},
                                                    {1986, "Contour height"},
                                                    {2395, "Radius-profile body"},
                                                    {2693, "Choose a profile curve first!"},
                                                    {3178, "There is no relief yet!"},
                                                    {7903, "Reference: vertex"},
                                                    {7905, "Height gradient"}},
                                                   7950));
    OpenTextFile();
    layer_ = ReliefDrawingLayer;
    layerFile_ = ReliefDrawingLayerFile;
    workArea_ = WorkArea;
    ReliefDrawingLayer = 5;
    UpdateReliefDrawingLayerFile();
    WorkArea = TBoxRec{{1, 0, 0}, {5, 24.5f, 24.5f}};
    WriteFlat(0);
    std::filesystem::create_directories(ProjectFolder());
    WriteFile(kPropertyStoreName, "");
    testing::PutRecords(kIntermediateFile, {});
    // A profile falling linearly from 2 mm at 0 to 0 at 4 mm.
    falling_ = WriteProfile("FALL.PLI", {{0, 2}, {4, 0}});
  }
  void TearDown() override {
    testing::SettleInput();
    ResetConstructionFrameRoutines();
    ResetGradientClickRoutine();
    ResetVaultRoutines();
    DistanceFieldThreads = 0;
    ReliefDrawingLayer = layer_;
    ReliefDrawingLayerFile = layerFile_;
    WorkArea = workArea_;
    PendingErrorCode = 0;
    ReliefFixture::TearDown();
  }

  void WriteFlat(int16_t v) {
    TReliefHeader h{};
    FillReliefHeader(h, kCells, kCells, 0, v, 0.5f, 0.5f, 0.01f, 0.0f, 0.0f, 0.0f, "Flat");
    WriteRelief(CurrentReliefName(), h, std::vector<std::vector<int16_t>>(
                                            kCells, std::vector<int16_t>(kCells, v)));
  }
  std::string WriteProfile(const std::string& name, std::vector<std::pair<float, float>> points,
                           uint8_t firstOp = kOpMove) {
    std::string bytes;
    for (auto [x, y] : points) {
      const TProfilePointRec p{uint8_t(bytes.empty() ? firstOp : uint8_t(kOpDraw)), x, y};
      bytes += Bytes(&p, sizeof p);
    }
    const std::string path = ProjectFolder() + name;
    WriteFile(path, bytes);
    return path;
  }
  // The relief's cell at a world point (the file stores its top row first).
  int16_t At(float x, float y) const {
    return RowsOf(CurrentReliefName(), kCells)[size_t(kCells - 1 - std::lround(y / 0.5f))]
                                              [size_t(std::lround(x / 0.5f))];
  }
  // A construction raster's cell (row 0 at the bottom).
  static int16_t Cell(const TReliefRaster& r, float x, float y) {
    return r.Rows[size_t(std::lround(y / 0.5f))][size_t(std::lround(x / 0.5f))];
  }
  static std::unique_ptr<TProfileTableRec> Falling(float zFactor = 1) {
    auto t = std::make_unique<TProfileTableRec>();
    LoadProfileTable(ProjectFolder() + "FALL.PLI", *t, 1.0f, zFactor);
    return t;
  }
  void UseFallingProfile() { ConvertProfileFile(falling_, kProfilePreviewFile); }
  // The menu answered by the texts of the entries to choose, one a round;
  // "" closes it.
  void AnswerMenu(std::vector<std::string> choices) {
    ConstructionFrameRoutines().RunMenu = [this, choices](TMenuRec& menu) {
      menus_.push_back(menu);
      const size_t round = menus_.size() - 1;
      menu.Selected = 0;
      if (round >= choices.size() || choices[round].empty()) return;
      for (size_t i = 1; i < menu.Items.size(); ++i)
        if (menu.Items[i] == choices[round]) menu.Selected = int16_t(i);
      ASSERT_GT(menu.Selected, 0) << choices[round];
    };
  }
  static Records Tagged(Records r, int32_t n) {
    r[0].Z = float(-(1000 + n));
    return r;
  }

  std::string falling_;
  std::vector<TMenuRec> menus_;
  int16_t layer_ = 0;
  std::string layerFile_;
  TBoxRec workArea_{};
};

// --- Contour distance ------------------------------------------------------------------

TEST_F(DistanceFieldsTest, MirrorSquareTakesTheProfileAtEachCellsDistance) {
  // d = 1: index trunc(1 / (4 / 9999)) = 2499, 2 - 2499 x 4 / 9999 / 2 =
  // 1.50015 mm; beyond 4 mm the end height 0.001 rounds to 0.
  struct Case {
    float zFactor;
    int16_t nearEdge;
  };
  for (const Case& c : {Case{1, 150}, Case{2, 300}}) {
    SCOPED_TRACE(c.zFactor);
    WriteFlat(0);
    UseFallingProfile();
    testing::PutRecords(kSelectionFile, Square(0, 0, 20, 20));
    ContourDistanceKernel(4, 1, 0, 0, 1.0f, c.zFactor, 0.0f, 0, kMirrorMethod);
    EXPECT_EQ(At(1, 10), c.nearEdge);
    EXPECT_EQ(At(10, 10), 0);
    EXPECT_EQ(At(22, 10), 0);  // outside
  }
}

TEST_F(DistanceFieldsTest, NewContourDistanceObjectKeepsItsValuesAndMethod) {
  ConstructionFrameRoutines().PickContours = [] {
    testing::PutRecords(kSelectionFile, Square(0, 0, 20, 20));
  };
  const std::string profile = falling_;
  ConstructionFrameRoutines().ChooseProfile = [profile](std::string& name, const TWindowRec&) {
    name = profile;
  };
  // Accepting without a profile is refused; then the profile, the method
  // menu (ball 1), and the accept entry.
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  AnswerMenu({"Calculate", "Choose profile curve...", "Method:Shortest distance", "Ball 1",
              "Calculate"});
  ContourDistanceCommand(1);
  ASSERT_EQ(menus_.size(), 5u);
  EXPECT_EQ(menus_[3].Title, "Method");
  EXPECT_EQ(menus_[3].Icons[2], "_VERFBALL1");
  EXPECT_EQ(menus_[4].Items[5], "Method:Ball 1");
  TMirrorSurfaceProps back;
  ASSERT_TRUE(ReadMirrorSurfaceProperties(1, back));
  EXPECT_EQ(back.Method, BallMethod(1));
  EXPECT_EQ(back.Profile, "FALL.PLI");
  uint8_t section[17] = {};
  ReadSection(63, section, sizeof section);
  EXPECT_EQ(section[14], BallMethod(1));
  // Ball methods scale the highest cell to the end height (0.001 mm): 0.
  EXPECT_EQ(At(10, 10), 0);
  EXPECT_TRUE(Exists(ObjectReliefFileName(1)));
}

TEST_F(DistanceFieldsTest, ColumnStepComputesMultiplesAndTheTwoColumnsAtEachEnd) {
  struct Case {
    int32_t first, last, step;
    std::vector<int32_t> computed;
  };
  for (const Case& c : {Case{5, 12, 2, {5, 6, 8, 10, 11, 12}}, Case{0, 9, 3, {0, 1, 3, 6, 8, 9}},
                        Case{4, 9, 1, {4, 5, 6, 7, 8, 9}}}) {
    std::vector<int32_t> got;
    for (int32_t i = c.first; i <= c.last; ++i)
      if (ComputedColumn(i, c.first, c.last, c.step)) got.push_back(i);
    EXPECT_EQ(got, c.computed) << c.first << ".." << c.last << " step " << c.step;
  }
}

TEST_F(DistanceFieldsTest, SkippedColumnsComeFromTheGapFill) {
  // The rectangle from x 2.5 to 6 spans columns 5 to 12.
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  Records outline = Square(2.5f, 0, 6, 20);
  TPointBoxRec box{};
  ElementBufferBox(outline, int32_t(outline.size()), box);
  TContourDistanceFill fill;
  fill.ColumnStep = 2;
  ASSERT_TRUE(FillContourDistance(raster, outline, int32_t(outline.size()), box, *Falling(), fill));
  const auto& row = raster.Rows[20];
  for (int32_t c : {5, 6, 8, 10, 11, 12}) EXPECT_GT(row[size_t(c)], 0) << c;
  for (int32_t c : {7, 9}) EXPECT_EQ(row[size_t(c)], -32767) << c;
  const int16_t c6 = row[6], c8 = row[8], c10 = row[10];
  FillRowGaps(raster, 2);
  EXPECT_NEAR(row[7], (c6 + c8) / 2.0, 1.0);
  EXPECT_NEAR(row[9], (c8 + c10) / 2.0, 1.0);
  FreeRaster(raster);
}

TEST_F(DistanceFieldsTest, FrameOptionRaisesTheBandAroundTheContours) {
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  Records outline = Square(0, 0, 20, 20);
  TPointBoxRec box{};
  ElementBufferBox(outline, int32_t(outline.size()), box);
  TContourDistanceFill fill;
  fill.Frame = true;
  ASSERT_TRUE(FillContourDistance(raster, outline, int32_t(outline.size()), box, *Falling(), fill));
  EXPECT_EQ(Cell(raster, 21, 10), 150);  // 1 mm outside
  EXPECT_EQ(Cell(raster, 10, 10), -32767);
  EXPECT_EQ(Cell(raster, 1, 10), -32767);
  FreeRaster(raster);
}

TEST_F(DistanceFieldsTest, MeanMethodOnAVertexTakesTheFirstHeight) {
  const Records outline = Square(0, 0, 20, 20);
  TContourDistanceField field;
  ASSERT_TRUE(field.Prepare(outline, int32_t(outline.size()), kMeanMethod, 0.5f));
  const auto profile = Falling();
  const float h = ContourDistanceHeight(field, *profile, 0.0, 0.0);
  EXPECT_NEAR(h, 1.9998f, 0.0001f);
  EXPECT_EQ(h, profile->Heights[0]);
}

TEST_F(DistanceFieldsTest, MirrorOverFiftyRecordsFindsTheNearestListedPoint) {
  // A 60-sided polygon: the window search against the plain minimum over
  // every listed point.
  Records outline{Move(12, 20)};
  for (int i = 1; i <= 60; ++i) {
    const double a = 2 * std::numbers::pi * i / 60;
    outline.push_back(Draw(float(12 + 8 * std::sin(a)), float(12 + 8 * std::cos(a))));
  }
  TContourDistanceField field;
  ASSERT_TRUE(field.Prepare(outline, int32_t(outline.size()), kMirrorMethod, 0.5f));
  ASSERT_TRUE(field.UsesPointList());
  int32_t blockIndex = -1, fill = kPointBlockSize, total = 0;
  TPointBlocks blocks;
  DensifyElementRecords(outline, int32_t(outline.size()), blockIndex, fill, blocks, total, 0.5f, 1);
  ASSERT_EQ(total, field.PointCount());
  TContourDistanceField::TWindow window;
  for (double y = 5; y <= 19; y += 0.5)
    for (double x = 5; x <= 19; x += 0.7) {
      double best = 25.0;  // (length 4 + 1)^2
      for (int32_t i = 0; i < total; ++i) {
        const TXYZPointRec& p = blocks[size_t(i / kPointBlockSize)][size_t(i % kPointBlockSize)];
        best = std::min(best, (p.X - x) * (p.X - x) + (p.Y - y) * (p.Y - y));
      }
      EXPECT_DOUBLE_EQ(field.Distance(x, y, 4.0, window, 0.5f), std::sqrt(best)) << x << " " << y;
    }
  FreePointBlocks(blockIndex, blocks);
}

TEST_F(DistanceFieldsTest, BallRasterIsScaledToTheEndHeight) {
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  raster.Rows[0][0] = 40;
  raster.Rows[0][1] = 10;
  raster.Rows[0][2] = -5;
  ScaleBallRaster(raster, 100);
  EXPECT_EQ(raster.Rows[0][0], 100);
  EXPECT_EQ(raster.Rows[0][1], 25);
  EXPECT_EQ(raster.Rows[0][2], -5);  // not positive: kept
  EXPECT_EQ(raster.Rows[1][1], -32767);
  FreeRaster(raster);
}

TEST_F(DistanceFieldsTest, PointListOverAThousandBlocksShowsTooManyAndMergesNothing) {
  // Cells of 0.001 mm: a square of side 2501 lists 10,004,000 points.
  TReliefHeader h{};
  FillReliefHeader(h, kCells, kCells, 0, 0, 0.001f, 0.001f, 0.01f, 0.0f, 0.0f, 0.0f, "Fine");
  WriteRelief(CurrentReliefName(), h, std::vector<std::vector<int16_t>>(
                                          kCells, std::vector<int16_t>(kCells, 0)));
  const std::string before = ReadFile(CurrentReliefName());
  UseFallingProfile();
  testing::PutRecords(kSelectionFile, Square(-1, -1, 2500, 2500));
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  const uint32_t shown = LastMessageBox().shownCount;
  ContourDistanceKernel(4, 1, 0, 0, 1.0f, 1.0f, 0.5f, 0, BallMethod(1));
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_NE(LastMessageBox().text.find("Too many elements"), std::string::npos);
  EXPECT_NE(PendingErrorCode, 0);
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
}

TEST_F(DistanceFieldsTest, BallMethodGivesTheSameBytesOnOneThreadAndOnSeveral) {
  Records outline;
  for (int n = 0; n < 4; ++n) {
    const auto letter = bench::LetterOutline(5 + 10 * (n % 2), 5 + 10 * (n / 2), n, 40);
    outline.push_back(Move(float(letter[0].first), float(letter[0].second)));
    for (size_t i = 1; i <= letter.size(); ++i)
      outline.push_back(Draw(float(letter[i % letter.size()].first),
                             float(letter[i % letter.size()].second)));
  }
  TPointBoxRec box{};
  ElementBufferBox(outline, int32_t(outline.size()), box);
  const auto profile = Falling();
  std::vector<std::string> bytes;
  for (int32_t threads : {1, 4}) {
    DistanceFieldThreads = threads;
    TReliefRaster raster;
    int32_t keep = 0;
    ReliefRasterCreate(raster, keep);
    TContourDistanceFill fill;
    fill.Method = BallMethod(1);
    ASSERT_TRUE(FillContourDistance(raster, outline, int32_t(outline.size()), box, *profile, fill));
    std::string b;
    for (const auto& row : raster.Rows) b += Bytes(row.get(), kCells * 2);
    bytes.push_back(b);
    FreeRaster(raster);
  }
  EXPECT_EQ(bytes[0], bytes[1]);
  EXPECT_NE(bytes[0], std::string(bytes[0].size(), '\x01'));
}

TEST_F(DistanceFieldsTest, BallMethodWithNoPointApartFromTheCellTakesTheContoursHeight) {
  // A contour that is one point: at that point no listed point lies at a
  // distance above 0, so the cell counts as on the contour, distance 0,
  // and takes the profile's first height (2 mm).
  const Records outline = {Move(10, 10), Draw(10, 10), Draw(10, 10)};
  TContourDistanceField field;
  ASSERT_TRUE(field.Prepare(outline, int32_t(outline.size()), BallMethod(1), 0.5f));
  EXPECT_EQ(field.Distance(10, 10, 4), 0.0);
  const auto profile = Falling();
  EXPECT_EQ(ContourDistanceHeight(field, *profile, 10, 10), profile->Heights[0]);
}

// --- Smoothing -------------------------------------------------------------------------

TEST_F(DistanceFieldsTest, AWindowWhoseWeightsAddUpToNothingKeepsItsCells) {
  // Weight shape 8 gives no weight at any distance at this radius (its
  // table is 0 over its whole length): every set cell keeps its height,
  // empty cells stay empty.
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  raster.Rows[20][20] = 100;
  raster.Rows[20][21] = 40;
  raster.Rows[21][20] = -7;
  FixedRadiusSmoothing(raster, 8, false, 1.0f, 2.0f);
  EXPECT_EQ(raster.Rows[20][20], 100);
  EXPECT_EQ(raster.Rows[20][21], 40);
  EXPECT_EQ(raster.Rows[21][20], -7);
  EXPECT_EQ(raster.Rows[21][21], -32767);
  FreeRaster(raster);
}


TEST_F(DistanceFieldsTest, HeightFactorScalesTheSmoothedArea) {
  WriteFlat(100);
  testing::PutRecords(kSelectionFile, Square(5, 5, 15, 15));
  ProfileSmoothingKernel(5, 0, 0, 0, kSmoothArea, 0.0f, 2.0f, 0.5f);
  EXPECT_EQ(At(10, 10), 200);
  EXPECT_EQ(At(2, 2), 100);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
}

TEST_F(DistanceFieldsTest, SmoothingBandOnAFullDiskKeepsOutlineAndRelief) {
  // The outline (5 records, 65 bytes) cannot be kept whole under a limit of
  // 40 bytes a file: nothing is smoothed and the outline stays as it was.
  WriteFlat(100);
  testing::PutRecords(kSelectionFile, Square(5, 5, 15, 15));
  const std::string outline = ReadFile(kSelectionFile);
  const std::string relief = ReadFile(CurrentReliefName());
  for (const uint8_t band : {uint8_t(kSmoothOffsetRight), uint8_t(kSmoothContourBand),
                             uint8_t(kSmoothBandRight), uint8_t(kSmoothBandLeft)}) {
    uint32_t boxes = 0;
    {
      const testing::FileSizeLimit limit(40);
      boxes = testing::CountMessageBoxes(
          [band] { ProfileSmoothingKernel(5, 0, 0, 0, band, 0.0f, 2.0f, 0.5f); });
    }
    EXPECT_EQ(boxes, 1u) << int(band);
    EXPECT_EQ(LastMessageBox().text, "Write error") << int(band);
    EXPECT_EQ(ReadFile(kSelectionFile), outline) << int(band);
    EXPECT_EQ(ReadFile(CurrentReliefName()), relief) << int(band);
  }
}

TEST_F(DistanceFieldsTest, SmallRadiusKeepsEveryCellOnItsOwnRow) {
  // Rows step from 0 to 100 between Y 9.5 and 10: a radius below half a
  // cell is a 1 x 1 window, so every cell stays, in its own row.
  TReliefHeader h{};
  FillReliefHeader(h, kCells, kCells, 0, 100, 0.5f, 0.5f, 0.01f, 0.0f, 0.0f, 0.0f, "Step");
  std::vector<std::vector<int16_t>> rows(kCells, std::vector<int16_t>(kCells, 0));
  for (int32_t r = 0; r < kCells - 20; ++r) rows[size_t(r)].assign(kCells, 100);
  WriteRelief(CurrentReliefName(), h, rows);
  const std::string before = ReadFile(CurrentReliefName());
  testing::PutRecords(kSelectionFile, Square(2, 2, 20, 20));
  ProfileSmoothingKernel(5, 0, 0, 0, kSmoothArea, 0.0f, 1.0f, 0.2f);
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
}

TEST_F(DistanceFieldsTest, FixedRadiusWindowsReachTheLastColumn) {
  // Every column past the radius takes its weights by a signed offset. A
  // radius under half a cell is the cell alone (times the factor 2); a flat
  // row stays flat under a window of 2 cells each way.
  const struct {
    float radius, factor;
    std::vector<int16_t> cells, want;
  } cases[] = {
      {0.4f, 2, {10, 20, kEmptyReliefCell, -5, 7}, {20, 40, kEmptyReliefCell, -10, 14}},
      {3, 1, std::vector<int16_t>(12, 100), std::vector<int16_t>(12, 100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    TReliefRaster raster;
    FillReliefHeader(raster.Header, 2, int32_t(c.cells.size()), 0, 100, 1, 1, 0.01f, 0, 0, 0,
                     "Row");
    ASSERT_TRUE(AllocRasterRows(raster));
    for (size_t r = 0; r < 2; ++r)
      std::copy(c.cells.begin(), c.cells.end(), raster.Rows[r].get());
    FixedRadiusSmoothing(raster, 5, false, c.factor, c.radius);
    for (size_t r = 0; r < 2; ++r)
      EXPECT_EQ(std::vector<int16_t>(raster.Rows[r].get(), raster.Rows[r].get() + c.cells.size()),
                c.want)
          << r;
    FreeRaster(raster);
  }
}

TEST_F(DistanceFieldsTest, SoftEdgeRadiusGrowsWithTheDistanceFromTheContour) {
  // Soft edge 4 mm: the ramp reaches 3/4 at 3 mm, a mask count of 750.
  auto ramp = std::make_unique<TProfileTableRec>();
  BuildStandardProfileTable(1, *ramp, 1.0f, 0.0f, 4.0f, 1.0f);
  TReliefRaster mask;
  int32_t keep = 0;
  ReliefRasterCreate(mask, keep);
  mask.Header.HeightStep = 0.001f;
  Records outline = Square(5, 5, 20, 20);
  TPointBoxRec box{};
  ElementBufferBox(outline, int32_t(outline.size()), box);
  TContourDistanceFill fill;
  fill.ColumnStep = 3;
  ASSERT_TRUE(FillContourDistance(mask, outline, int32_t(outline.size()), box, *ramp, fill));
  FillRowGaps(mask, 3);
  EXPECT_NEAR(Cell(mask, 8, 12), 750, 1);
  EXPECT_NEAR(Cell(mask, 6, 12), 250, 1);
  EXPECT_NEAR(Cell(mask, 12, 12), 1000, 1);  // beyond the soft edge: the full radius
  FreeRaster(mask);
}

TEST_F(DistanceFieldsTest, RecomputeLeavesNoObjectRaster) {
  WriteFlat(100);
  TStepProfileProps p;
  p.Level = 2;
  p.Mode = 0;
  WriteFile(kPropertyStoreName, "#000008\r\nRSSKAL " + StepProfileValues(p) + "\r\n");
  testing::PutRecords(kSelectionFile, Tagged(Square(5, 5, 15, 15), 8));
  ProfileSmoothingRecompute(8);
  EXPECT_EQ(At(10, 10), 200);
  EXPECT_FALSE(Exists("RO000008.TMR"));
  EXPECT_FALSE(Exists("ROSICH.TMR"));
}

TEST_F(DistanceFieldsTest, EachBandKindSmoothsItsOwnStrip) {
  // A flat relief of 100 and the square 5 .. 15 smoothed at factor 2 with
  // radius 2 mm: every smoothed cell is a mean of cells of 100, doubled, so
  // along the row Y 10 a 200 marks the band kind's area and 100 the relief
  // left alone. The square runs counter-clockwise, so the offset side 0
  // (left of the travel) is its inside. Lines: within 2 mm of the sides
  // (3 .. 7 and 13 .. 17); area: the square; offset right and band right
  // (side 0): the square shrunk by 2 mm (7 .. 13); band left (side 1):
  // grown by 2 mm (3 .. 17); contour band: between the two. The outline is
  // the selection again afterwards, and no copy of it is left.
  const float xs[] = {2, 4, 6, 10, 14, 16, 18};
  const struct {
    uint8_t band;
    std::vector<int16_t> want;
  } cases[] = {
      {kSmoothLines, {100, 200, 200, 100, 200, 200, 100}},
      {kSmoothArea, {100, 100, 200, 200, 200, 100, 100}},
      {kSmoothOffsetRight, {100, 100, 100, 200, 100, 100, 100}},
      {kSmoothContourBand, {100, 200, 200, 100, 200, 200, 100}},
      {kSmoothBandRight, {100, 100, 100, 200, 100, 100, 100}},
      {kSmoothBandLeft, {100, 200, 200, 200, 200, 200, 100}},
  };
  // The offset engine's settings as a fresh settings file holds them.
  TCorrectionSettingsRec settings{};
  InitCorrectionSettings(settings);
  WriteSection(kCorrectionSection, &settings, kCorrectionSectionSize);
  testing::PutRecords(kSelectionFile, Square(5, 5, 15, 15));
  const std::string outline = ReadFile(kSelectionFile);
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.band));
    WriteFlat(100);
    ProfileSmoothingKernel(5, 0, 0, 0, c.band, 0.0f, 2.0f, 2.0f);
    EXPECT_EQ(PendingErrorCode, 0);
    std::vector<int16_t> got;
    for (const float x : xs) got.push_back(At(x, 10));
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(ReadFile(kSelectionFile), outline);
    EXPECT_FALSE(Exists("VekAR8.TMP"));
  }
}

TEST_F(DistanceFieldsTest, SmoothingBandKindsStepAsTheMenuDoes) {
  EXPECT_EQ(NextSmoothingBand(kSmoothLines), kSmoothArea);
  EXPECT_EQ(NextSmoothingBand(kSmoothArea), kSmoothContourBand);
  EXPECT_EQ(NextSmoothingBand(kSmoothContourBand), kSmoothLines);
  EXPECT_EQ(NextSmoothingBand(kSmoothBandLeft), kSmoothLines);
  testing::OpenShippedTexts();  // the kinds in the words shown
  EXPECT_EQ(SmoothingBandName(kSmoothContourBand), "Contour band");
  EXPECT_EQ(SmoothingBandName(9), "Area");
}

// --- Gradient --------------------------------------------------------------------------

TEST_F(DistanceFieldsTest, EdgeReferenceRampsFromTheReferenceToTheContour) {
  Records outline = Square(0, 0, 20, 10);
  ASSERT_TRUE(MarkEdgeReference(outline, 0.0f, 5.0f));
  EXPECT_EQ(ReferenceKind(outline), 2);
  testing::PutRecords(kSelectionFile, outline);
  ComputeGradient(4, 0, 2.0f, 6.0f);
  // 2 + (6 - 2) x 5 / 20 = 3 mm and 2 + 4 x 15 / 20 = 5 mm.
  EXPECT_EQ(At(5, 5), 300);
  EXPECT_EQ(At(15, 2), 500);
  for (float y : {1.0f, 3.0f, 7.5f, 9.5f}) EXPECT_EQ(At(5, y), 300) << y;
}

TEST_F(DistanceFieldsTest, VertexPickOnTheStartRotatesAndAddsTwoMarks) {
  const Records square = Square(0, 0, 20, 20);
  Records outline = square;
  ASSERT_TRUE(MarkVertexReference(outline, 0.1f, 0.1f));
  ASSERT_EQ(outline.size(), square.size() + 2);
  EXPECT_EQ(outline[0].Op, kOpMove);
  EXPECT_EQ(ReferenceKind(outline), 1);
  // The vertices without the marks: the square's in the same cyclic order,
  // started one vertex on (the click's nearest record is the closing one,
  // the move-to counting a little farther).
  std::vector<std::pair<float, float>> seen;
  for (const TElementRec& r : outline)
    if (r.Z >= 0) seen.emplace_back(float(r.X), float(r.Y));
  const std::vector<std::pair<float, float>> expected{{20, 0}, {20, 20}, {0, 20}, {0, 0}, {20, 0}};
  EXPECT_EQ(seen, expected);
  // ..., V(i-1), start mark at V(i), V(i), end mark at V(i), V(i+1), ...
  ASSERT_EQ(outline.size(), 7u);
  for (size_t i : {3u, 4u, 5u}) {
    EXPECT_EQ(float(outline[i].X), 0.0f) << i;
    EXPECT_EQ(float(outline[i].Y), 0.0f) << i;
  }
  EXPECT_EQ(+outline[3].Op, +kOpDraw3D);
  EXPECT_EQ(float(outline[3].Z), kReferenceStartMark);
  EXPECT_EQ(float(outline[5].Z), kReferenceEndMark);
}

TEST_F(DistanceFieldsTest, ReEditWritesThePickedOutlineBackWhole) {
  const Records stored = Tagged(Square(0, 0, 20, 20), 3);
  testing::PutRecords(ReliefDrawingLayerFile, stored);
  WriteFile(kPropertyStoreName, "#000003\r\nVERLAU 2 6 4\r\n");
  testing::PutRecords(kSelectionFile, stored);
  GradientClickRoutine() = [](float& x, float& y) {
    x = 0.1f;
    y = 0.1f;
    return true;
  };
  AnswerMenu({"Reference: vertex", ""});
  GradientCommand(0);
  const Records layer = testing::GetRecords(ReliefDrawingLayerFile);
  ASSERT_EQ(layer.size(), stored.size() + 2);
  EXPECT_EQ(float(layer[0].Z), float(stored[0].Z));
  EXPECT_EQ(ReferenceKind(layer), 1);
}

TEST_F(DistanceFieldsTest, ZeroHeightsSetNothingAndTheObjectIsStored) {
  const std::string before = ReadFile(CurrentReliefName());
  Records outline = Square(0, 0, 20, 10);
  ASSERT_TRUE(MarkEdgeReference(outline, 0.0f, 5.0f));
  ConstructionFrameRoutines().PickContours = [outline] {
    testing::PutRecords(kSelectionFile, outline);
  };
  float zero[2] = {0, 0};
  uint8_t bytes[10] = {};
  std::memcpy(bytes, zero, 8);
  bytes[9] = 4;
  WriteSection(54, bytes, 10);
  AnswerMenu({"Calculate"});
  GradientCommand(1);
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
  EXPECT_NE(ReadFile(kPropertyStoreName).find("VERLAU 0 0 4"), std::string::npos);
}

// --- Vault -----------------------------------------------------------------------------

TEST_F(DistanceFieldsTest, VaultIsHalfHighWhereEdgeAndCrownAreEquallyFar) {
  auto profile = std::make_unique<TProfileTableRec>();
  BuildStandardProfileTable(1, *profile, 1.0f, 0.0f, 1.0f, 1.0f);
  TVaultLines lines;
  lines.Contour = Square(0, 0, 20, 20);
  lines.Crown = CrownFactors({Move(2, 10), Draw3D(18, 10, 1)});
  EXPECT_NEAR(VaultHeightAt(lines, *profile, kVaultNearestEdge, 10, 5), 0.5, 0.001);
  EXPECT_NEAR(VaultHeightAt(lines, *profile, kVaultNearestEdge, 10, 10), 1.0, 0.001);
  // A crown factor of 0 pulls the vault down.
  lines.Crown = CrownFactors({Move(2, 10), Draw3D(18, 10, 0)});
  EXPECT_NEAR(VaultHeightAt(lines, *profile, kVaultNearestEdge, 17.9, 9), 0.0, 0.01);
  // Through the kernel: about 50 at (10, 5).
  testing::PutRecords(kSelectionFile, Square(0, 0, 20, 20));
  testing::PutRecords("VekAR3.TMP", {Move(2, 10), Draw3D(18, 10, 1)});
  ComputeVault(4, 1, kVaultNearestEdge, 1.0f, 0.0f, 0.0f, 1, 0);
  EXPECT_NEAR(At(10, 5), 50, 1);
  EXPECT_NEAR(At(10, 10), 100, 1);
}

TEST_F(DistanceFieldsTest, AZeroLengthVaultProfileTakesItsFirstHeightShortOfTheCrown) {
  // A profile whose points all lie at X 0 has length 0 and step 0: no index
  // follows from the distance, so every point short of the crown takes the
  // first height and the crown the end height (the crown factor is 1).
  auto profile = std::make_unique<TProfileTableRec>();
  profile->Heights.fill(0.25f);
  profile->Heights[0] = 0.75f;
  profile->Length = 0;
  profile->Step = 0;
  profile->EndHeight = 1;
  TVaultLines lines;
  lines.Contour = Square(0, 0, 20, 20);
  lines.Crown = CrownFactors({Move(2, 10), Draw3D(18, 10, 1)});
  for (const uint8_t mode : {uint8_t(kVaultNearestEdge), uint8_t(kVaultBetter)}) {
    SCOPED_TRACE(int(mode));
    EXPECT_EQ(VaultHeightAt(lines, *profile, mode, 10, 5), 0.75);
    EXPECT_EQ(VaultHeightAt(lines, *profile, mode, 10, 10), 1.0);
  }
}

TEST_F(DistanceFieldsTest, CancelledVaultReEditLeavesTheLayerFileAlone) {
  Records outline = Tagged(Square(0, 0, 20, 20), 4);
  outline.push_back(Draw(2, 10, -10001));
  outline.push_back(Draw3D(18, 10, 1));
  testing::PutRecords(ReliefDrawingLayerFile, outline);
  const std::string before = ReadFile(ReliefDrawingLayerFile);
  WriteFile(kPropertyStoreName, "#000004\r\nSURFA3 1 0 0 0 1 2 4 \".pli\" 1\r\n");
  testing::PutRecords(kSelectionFile, outline);
  AnswerMenu({""});
  VaultCommand(0);
  EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), before);
}

TEST_F(DistanceFieldsTest, VaultWithoutRoomForTheContourGivesItBackUnasked) {
  // The contour's copy cannot be written (a folder holds its name): the
  // command ends before the crown lines are asked, the contour back among
  // the free contours, the layer and the relief untouched.
  const Records contour = Square(0, 0, 20, 20);
  testing::PutRecords(kIntermediateFile, contour);
  const std::string free = ReadFile(kIntermediateFile);
  testing::PutRecords(ReliefDrawingLayerFile, {});
  const std::string relief = ReadFile(CurrentReliefName());
  std::filesystem::create_directory("VekAR2.TMP");
  ConstructionFrameRoutines().PickContours = [contour] {
    testing::PutRecords(kIntermediateFile, {});
    testing::PutRecords(kSelectionFile, contour);
  };
  bool asked = false;
  VaultRoutines().SelectCrownLines = [&asked] {
    asked = true;
    testing::PutRecords(kSelectionFile, {Move(2, 10), Draw(18, 10)});
  };
  AnswerMenu({""});
  const uint32_t boxes = testing::CountMessageBoxes([] { VaultCommand(1); });
  std::filesystem::remove("VekAR2.TMP");
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Write error");
  EXPECT_FALSE(asked);
  EXPECT_EQ(ReadFile(kIntermediateFile), free);
  EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), "");
  EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
}

// A new vault takes its contour and then its crown line out of the free
// contours (65 + 26 bytes); the disk fills up while the crown line is
// picked. Whichever way the run then ends without an object, the free
// contours come back byte for byte as they were, the layer and the relief
// untouched; only a failed write of the crown line shows an error.
TEST_F(DistanceFieldsTest, VaultEndedOnAFullDiskGivesTheFreeContoursBackAsTheyWere) {
  const Records contour = Square(0, 0, 20, 20);
  const Records crownLine = {Move(2, 10), Draw(18, 10)};
  const struct Way {
    const char* what;
    bool picked;
    rlim_t limit;
    uint32_t boxes;
  } ways[] = {
      // Giving the contour back (26 + 65 bytes) does not fit under 50 bytes.
      {"no crown line picked", false, 50, 0},
      // The crown polyline (its start repeated as a 3D draw: 39 bytes) does
      // not fit under 30 bytes.
      {"the crown line cannot be written", true, 30, 1},
      // Contour and crown polyline given back would take 104 bytes: more
      // than the 91 bytes the free contours held.
      {"cancelled at the menu", true, 91, 0},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    testing::PutRecords(kIntermediateFile, testing::Joined({contour, crownLine}));
    const std::string free = ReadFile(kIntermediateFile);
    testing::PutRecords(ReliefDrawingLayerFile, {});
    const std::string relief = ReadFile(CurrentReliefName());
    std::unique_ptr<testing::FileSizeLimit> disk;
    ConstructionFrameRoutines().PickContours = [&] {
      testing::PutRecords(kIntermediateFile, crownLine);
      testing::PutRecords(kSelectionFile, contour);
    };
    VaultRoutines().SelectCrownLines = [&] {
      if (way.picked) {
        testing::PutRecords(kIntermediateFile, {});
        testing::PutRecords(kSelectionFile, crownLine);
      }
      disk = std::make_unique<testing::FileSizeLimit>(way.limit);
    };
    AnswerMenu({""});
    const uint32_t boxes = testing::CountMessageBoxes([] { VaultCommand(1); });
    disk.reset();
    EXPECT_EQ(boxes, way.boxes);
    if (way.boxes > 0) {
      EXPECT_EQ(LastMessageBox().text, "Write error");
    }
    EXPECT_EQ(ReadFile(kIntermediateFile), free);
    EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), "");
    EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
    EXPECT_FALSE(Exists("VekArZw.BAK"));
    PendingErrorCode = 0;
  }
}

// --- Radius-profile body ---------------------------------------------------------------

TEST_F(DistanceFieldsTest, ConstantRadiusGivesAHalfCylinderAlongTheAxis) {
  const std::string rad = WriteProfile("RAD.PLI", {{0, 1.5f}, {10, 1.5f}}, kOpDraw);
  testing::PutRecords(kSelectionFile, {Move(2, 5.2f), Draw(12, 5.2f)});
  ComputeRadiusProfileBody(rad, 4, 0, 0.25f);
  EXPECT_EQ(At(7, 5.0f), 174);  // Round((0.25 + sqrt(2.21)) / 0.01)
  EXPECT_EQ(At(7, 6.0f), 152);  // Round((0.25 + sqrt(1.61)) / 0.01)
  EXPECT_EQ(At(12.5f, 5.0f), 0);
  EXPECT_EQ(At(7, 8.0f), 0);
}

TEST_F(DistanceFieldsTest, RadiusTableTakesDrawsNegativeRadiiAsZero) {
  const std::string rad = WriteProfile("NEG.PLI", {{0, 1}, {2, -3}, {4, 2}});
  float rmax = -1;
  const std::vector<TProfilePointRec> t = RadiusTable(rad, rmax);
  ASSERT_EQ(t.size(), 2u);  // the move-to is passed over
  EXPECT_EQ(float(t[0].Y), 0.0f);
  EXPECT_EQ(rmax, 2.0f);
  EXPECT_NEAR(RadiusAt(t, 3), 1.0, 1e-6);
  EXPECT_EQ(RadiusAt(t, 5), 0.0);
}

TEST_F(DistanceFieldsTest, RadiusRecordReadsAsStored) {
  TPolygonRadiusProps p;
  p.Profile = "RAD.PLI";
  p.LowerLimit = 0.25f;
  p.Mode = 4;
  EXPECT_EQ(PolygonRadiusValues(p), "\"RAD.PLI\" 0.25 4");
}

TEST_F(DistanceFieldsTest, ThreePointSelectionIsRefusedWithText1289) {
  const std::string before = ReadFile(CurrentReliefName());
  ConstructionFrameRoutines().PickContours = [] {
    testing::PutRecords(kSelectionFile, {Move(2, 5), Draw(6, 5), Draw(10, 7)});
  };
  AnswerMenu({"Calculate"});
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  const uint32_t shown = LastMessageBox().shownCount;
  RadiusProfileCommand(1);
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_NE(LastMessageBox().text.find("does not fit"), std::string::npos) << LastMessageBox().text;
  EXPECT_TRUE(menus_.empty());
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
}

// Refused contours on a full disk: the free contours (a three-point line
// of 39 bytes and a square of 65) come back byte for byte from the frame's
// copy of them, with no append that could fail (giving the line back
// behind the square would take 104 bytes); the refusal is the one message.
TEST_F(DistanceFieldsTest, RefusedContoursComeBackWholeOnAFullDisk) {
  const Records line = {Move(2, 5), Draw(6, 5), Draw(10, 7)};
  const Records square = Square(12, 12, 16, 16);
  for (const rlim_t limit : {66, 80, 103}) {
    SCOPED_TRACE(limit);
    testing::PutRecords(kIntermediateFile, testing::Joined({line, square}));
    testing::PutRecords(ReliefDrawingLayerFile, {});
    const std::string free = ReadFile(kIntermediateFile);
    const std::string relief = ReadFile(CurrentReliefName());
    std::unique_ptr<testing::FileSizeLimit> disk;
    ConstructionFrameRoutines().PickContours = [&] {
      testing::PutRecords(kIntermediateFile, square);
      testing::PutRecords(kSelectionFile, line);
      disk = std::make_unique<testing::FileSizeLimit>(limit);
    };
    testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
    const uint32_t shown = LastMessageBox().shownCount;
    RadiusProfileCommand(1);
    disk.reset();
    EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
    EXPECT_NE(LastMessageBox().text.find("does not fit"), std::string::npos) << LastMessageBox().text;
    EXPECT_EQ(ReadFile(kIntermediateFile), free);
    EXPECT_EQ(ReadFile(kSelectionFile), "");
    EXPECT_EQ(ReadFile(ReliefDrawingLayerFile), "");
    EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
    PendingErrorCode = 0;
  }
}

// --- Ball surface ----------------------------------------------------------------------

TEST_F(DistanceFieldsTest, CircleFitsAHalfSphere) {
  Records circle{Move(16, 10)};
  for (int i = 1; i <= 120; ++i) {
    const double a = 2 * std::numbers::pi * i / 120;
    circle.push_back(Draw(float(10 + 6 * std::cos(a)), float(10 + 6 * std::sin(a))));
  }
  const TVaultFit f = FitVault(circle, 6.0f);
  EXPECT_NEAR(f.RadiusX, 6.0f, 0.02f);
  EXPECT_NEAR(f.RadiusY, 6.0f, 0.02f);
  EXPECT_NEAR(f.CentreX, 10.0f, 1e-4f);
  EXPECT_FLOAT_EQ(f.Width, 0.8f);
}

TEST_F(DistanceFieldsTest, RectangleFitThroughItsCorners) {
  const TVaultFit f = FitVault(Square(0, 0, 30, 10), 1.0f);
  EXPECT_NEAR(f.Scale, 21.21f, 0.02f);  // sqrt(450)
  EXPECT_NEAR(f.AxisX, 21.21f, 0.02f);
  EXPECT_NEAR(f.AxisY, 7.07f, 0.01f);
  EXPECT_NEAR(f.RadiusY, (50.0f + 1.0f) / 2.0f, 0.1f);
}

TEST_F(DistanceFieldsTest, OutsideTheFootprintEveryCellTakesTheLowerLimit) {
  TBallSurfaceProps p;
  p.Height = 2;
  p.LowerLimit = 0.3f;
  p.Value4 = 0.8f;
  p.Value6 = 10;
  p.Value7 = 5;
  p.RadiusX = p.RadiusY = 4;
  WriteFile(kPropertyStoreName, "#000006\r\nBALLFL " + BallSurfaceValues(p) + "\r\n");
  testing::PutRecords(kSelectionFile, Tagged(Square(0, 0, 20, 10), 6));
  RecomputeBallSurface(6);
  EXPECT_EQ(At(2, 5), 30);
  EXPECT_EQ(At(18, 8), 30);
  EXPECT_GT(At(10, 5), 30);  // under the cap
  EXPECT_EQ(At(22, 5), 0);
}

// Typed keys for a spinner, one each after four polls and four empty waits;
// the right button once they have run out and the program has waited a while.
void UseTyped(const std::string& keys) {
  testing::SettleInput();
  std::deque<platform::Message> steps;
  for (char c : keys) steps.push_back(testing::CharKey(c));
  testing::UseInput(std::make_unique<testing::PacedInput>(
      std::move(steps), nullptr, std::deque<platform::Message>{},
      testing::PacingRules{4, 4, {}, true, true, 2000, {}}));
}

// A drawing area and view of the fixture's relief for the outline and the
// marker, put back afterwards.
struct BallView {
  BallView() {
    SetDrawingArea(TScreenAreaRec{1, 20, 60, 600, 500});
    FitViewToBox(TBoxRec{{1, -1, -1}, {5, 26, 26}});
    GridActive = 0;
  }
  ~BallView() {
    SetDrawingArea(area);
    GridActive = grid;
  }
  const TScreenAreaRec area = DrawingArea();
  const uint8_t grid = GridActive;
};

TEST_F(DistanceFieldsTest, RadiusSpinnerRedrawsTheOutlineAtEveryChange) {
  // The spinner opens its value for typing: a change takes the outline at
  // the old radius away and draws it at the new one; at the end the outline
  // goes and comes back. Esc ends it as Cancel, which keeps the value the
  // spinner shows.
  const struct {
    const char* keys;
    std::vector<float> outlines;
    float radius;
  } cases[] = {{"9\r", {6, 9, 9, 9}, 9}, {"8\x1b", {6, 8, 8, 8}, 8}, {"\r", {6, 6}, 6}};
  for (const auto& c : cases) {
    UseTyped(c.keys);
    float radius = 6;
    std::vector<float> outlines;
    RunBallRadiusSpinner("Radius X", radius, [&] { outlines.push_back(radius); });
    EXPECT_EQ(outlines, c.outlines) << c.keys;
    EXPECT_EQ(radius, c.radius) << c.keys;
  }
}

TEST_F(DistanceFieldsTest, BallMenuMarksTheCentreAndItsRadiusSpinnerSetsRX) {
  const BallView view;
  // The 20 x 10 rectangle with h 1 fits a = 14.14, b = 7.07 around (10, 5):
  // RY = (50 + 1) / 2 = 25.5 and RX = 2 RY = 51.
  ConstructionFrameRoutines().PickContours = [] {
    testing::PutRecords(kSelectionFile, Square(0, 0, 20, 10));
  };
  int16_t sx = 0, sy = 0;
  WorldToScreen(sx, sy, 10, 5);
  auto centreBox = [sx, sy] {
    std::vector<platform::Pixel> box;
    for (int32_t y = sy - 12; y <= sy + 12; ++y)
      for (int32_t x = sx - 12; x <= sx + 12; ++x) box.push_back(platform::Framebuffer().At(x, y));
    return box;
  };
  const std::vector<platform::Pixel> before = centreBox();
  std::vector<std::vector<platform::Pixel>> inMenu;
  // Round 0: radius X, 52 typed into its spinner; round 1: closed.
  ConstructionFrameRoutines().RunMenu = [&](TMenuRec& menu) {
    menus_.push_back(menu);
    inMenu.push_back(centreBox());
    menu.Selected = menus_.size() == 1 ? int16_t(6) : int16_t(0);
  };
  UseTyped("52\r");
  BallSurfaceCommand(1);
  ASSERT_EQ(menus_.size(), 2u);
  EXPECT_EQ(menus_[0].Icons[6], "_ElRadiusX");
  auto shown = [](const std::string& item) { return std::stof(item.substr(item.rfind(' ') + 1)); };
  EXPECT_NEAR(shown(menus_[0].Items[6]), 51.0f, 0.002f) << menus_[0].Items[6];
  EXPECT_EQ(shown(menus_[1].Items[6]), 52.0f) << menus_[1].Items[6];
  // The numbered marker stands at the centre while the menu runs, the same
  // after the spinner; closed, the screen there is as before.
  EXPECT_NE(inMenu[0], before);
  EXPECT_EQ(inMenu[1], inMenu[0]);
  EXPECT_EQ(centreBox(), before);
}

TEST_F(DistanceFieldsTest, CancelledBallMenuTakesMarkerAndOutlineAway) {
  const BallView view;
  ConstructionFrameRoutines().PickContours = [] {
    testing::PutRecords(kSelectionFile, Square(0, 0, 20, 10));
  };
  const platform::Surface before = platform::Framebuffer();
  int16_t sx = 0, sy = 0;
  WorldToScreen(sx, sy, 10, 5);
  bool marked = false;
  ConstructionFrameRoutines().RunMenu = [&](TMenuRec& menu) {
    marked = platform::Framebuffer().At(sx, sy) != before.At(sx, sy);
    menu.Selected = 0;
  };
  BallSurfaceCommand(1);
  EXPECT_TRUE(marked);
  // The marker's screen is put back and the XOR outline drawn off again
  // (the square goes back to its layer, drawn at its place).
  for (int32_t y = sy - 12; y <= sy + 12; ++y)
    for (int32_t x = sx - 12; x <= sx + 12; ++x)
      ASSERT_EQ(platform::Framebuffer().At(x, y), before.At(x, y)) << x << " " << y;
  EXPECT_EQ(ReadFile(kPropertyStoreName), "");
}

TEST_F(DistanceFieldsTest, BallRecordKeepsTheReservedByte) {
  TBallSurfaceProps p;
  p.Height = 2;
  p.Shape = 2;
  p.Value3 = 1;
  p.Value4 = 0.8f;
  p.Value6 = 10;
  p.Value7 = 5;
  p.RadiusX = p.RadiusY = 6;
  p.Mode = 4;
  EXPECT_EQ(BallSurfaceValues(p), "2 2 1 0.8 0 10 5 6 6 4");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
