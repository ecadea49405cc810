// The pattern textures: the frame around them (cancel, storing, re-edit,
// the inactive mode), the placements along lines, the pattern fill's grids
// and turning, the ellipse points and the hammered surface. Expected values
// are worked by hand from the textures' rules.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "machining/property_store.h"
#include "machining/texture_properties.h"
#include "platform/window.h"
#include "relief/construct/construction_frame.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/texture/ellipse_points.h"
#include "relief/texture/hammered_surface.h"
#include "relief/texture/pattern_fill_texture.h"
#include "relief/texture/pattern_line_texture.h"
#include "relief/texture/texture_random.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/folder_listing.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "texture_fixture.h"
#include "ui/drawing_frame.h"
#include "ui/picture_menus.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;

constexpr int16_t kEmpty = -32767;
constexpr double kPi = std::numbers::pi;

class PatternTexturesTest : public testing::TextureCommandFixture {};

// Hammer menu: entries 1 to 11, modes 12 to 17, the toggle 18, accept 19.
constexpr int16_t kHammerAccept = 19;

// --- The frame ------------------------------------------------------------------------------

TEST_F(PatternTexturesTest, CancelledNewTexturePutsThePickBackUnchanged) {
  testing::PutRecords(kIntermediateFile, testing::Square(5, 5, 30, 30));
  const std::string picked = ReadFile(kIntermediateFile);
  const std::string relief = ReadFile(CurrentReliefName());
  PickAll();
  AnswerMenus({0});
  HammeredSurfaceCommand(1);
  EXPECT_EQ(ReadFile(kIntermediateFile), picked);
  EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
  EXPECT_TRUE(testing::GetRecords(ReliefDrawingLayerFile).empty());
}

TEST_F(PatternTexturesTest, TwoContoursBecomeOneObjectAndAReEditKeepsTheRelief) {
  testing::PutRecords(kIntermediateFile, testing::Joined({testing::Square(2, 2, 18, 18),
                                                          testing::Square(22, 22, 38, 38)}));
  PickAll();
  AnswerMenus({kHammerAccept});
  HammeredSurfaceCommand(1);
  EXPECT_TRUE(testing::GetRecords(kIntermediateFile).empty());
  const Records stored = testing::GetRecords(ReliefDrawingLayerFile);
  int moves = 0, links = 0;
  for (const TElementRec& r : stored) {
    if (r.Op == kOpMove) {
      ++moves;
      EXPECT_EQ(+r.Z, -1001.0f);  // object 1
    }
    if (r.Op == kOpDraw && r.Z == -10000.0f) ++links;
  }
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(links, 1);
  THammerProps p;
  ASSERT_TRUE(ReadHammerProperties(1, p));
  EXPECT_EQ(p.Mode, 4);  // ADD unless changed
  ASSERT_TRUE(Exists("RO000001.TMR"));
  const std::string relief = ReadFile(CurrentReliefName());
  EXPECT_NE(relief.substr(128), std::string(relief.size() - 128, '\0'));
  // A stale raster before the re-edit never becomes the object's cache.
  WriteFile("ROSICH.TMR", ReadFile(CurrentReliefName()));
  testing::PutRecords(kSelectionFile, stored);
  menus_.clear();
  AnswerMenus({kHammerAccept});
  HammeredSurfaceCommand(0);
  EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
  EXPECT_FALSE(Exists("RO000001.TMR"));
  EXPECT_FALSE(Exists("ROSICH.TMR"));
  // The next recompute computes the object anew (random number 0: the clock).
  Flat(40, 1.0f, 0.01f);
  testing::PutRecords(kSelectionFile, stored);
  RecomputeHammeredObject(1);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_TRUE(Exists("RO000001.TMR"));
  EXPECT_NE(ReadFile(CurrentReliefName()).substr(128), std::string(40 * 40 * 2, '\0'));
}

TEST_F(PatternTexturesTest, InactiveNewTextureIsStoredButNotMerged) {
  // The toggle three times, then accept.
  testing::PutRecords(kIntermediateFile, testing::Square(5, 5, 30, 30));
  PickAll();
  AnswerMenus({18, 18, 18, kHammerAccept});
  const std::string relief = ReadFile(CurrentReliefName());
  HammeredSurfaceCommand(1);
  THammerProps p;
  ASSERT_TRUE(ReadHammerProperties(1, p));
  EXPECT_EQ(p.Mode, 4 | 128);  // ADD, inactive
  EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
  ASSERT_EQ(menus_.size(), 4u);
  EXPECT_EQ(menus_[0].Icons[18], "_RELACTIV");
  EXPECT_EQ(menus_[1].Icons[18], "_RELINACTIV");
  EXPECT_EQ(menus_[2].Icons[18], "_RELACTIV");  // twice toggled: the mode again
  EXPECT_EQ(menus_[2].Colours[12], menus_[0].Colours[12]);
  // The recompute skips the inactive object.
  testing::PutRecords(kSelectionFile, testing::GetRecords(ReliefDrawingLayerFile));
  ConvertPenUpMarks(kSelectionFile, 0);
  RecomputeHammeredObject(1);
  EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
}

// --- Placements along lines -------------------------------------------------------------

std::vector<float> Along(const Records& line, int16_t mode, float spacing,
                         int16_t progression = 0, float step = 1,
                         std::vector<float>* sizes = nullptr) {
  TPatternLineParams p;
  p.SpacingMode = mode;
  p.Spacing = spacing;
  p.Progression = progression;
  p.SizeStep = step;
  std::vector<TLinePlacement> out;
  PatternLinePlacements(line, int32_t(line.size()), p, out);
  std::vector<float> xs;
  for (const TLinePlacement& q : out) {
    xs.push_back(q.X);
    if (sizes != nullptr) sizes->push_back(q.Size);
  }
  return xs;
}

TEST(PatternLinePlacementTest, SpacingModesOnAnOpenLine) {
  const Records line = {Move(0, 0), Draw(26, 0)};
  struct Case {
    int16_t mode;
    std::vector<float> at;
  } cases[] = {
      {0, {0, 10, 20}},
      {1, {0, 8.6667f, 17.3333f, 26}},
      {2, {0, 13, 26}},
      {3, {0, 8.6667f, 17.3333f, 26}},  // the fraction 0.6 is above 0.05
  };
  for (const Case& c : cases) {
    const std::vector<float> got = Along(line, c.mode, 10);
    ASSERT_EQ(got.size(), c.at.size()) << c.mode;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.at[i], 3e-3) << c.mode;
  }
  // 30.3 in mode 3: the fraction 0.03 gives 3 intervals of 10.1.
  const std::vector<float> three = Along({Move(0, 0), Draw(30.3f, 0)}, 3, 10);
  ASSERT_EQ(three.size(), 4u);
  EXPECT_NEAR(three[1], 10.1f, 1e-3);
  // A line of length 4 in mode 1 with spacing 10 gets one interval.
  const std::vector<float> shortLine = Along({Move(0, 0), Draw(4, 0)}, 1, 10);
  ASSERT_EQ(shortLine.size(), 2u);
  EXPECT_NEAR(shortLine[0], 0, 1e-6);
  EXPECT_NEAR(shortLine[1], 4, 3e-3);
}

TEST(PatternLinePlacementTest, SizeProgressions) {
  std::vector<float> sizes;
  Along({Move(0, 0), Draw(30, 0)}, 0, 10, 1, 1.5f, &sizes);
  EXPECT_EQ(sizes, (std::vector<float>{1, 1.5f, 2, 2.5f}));
  sizes.clear();
  Along({Move(0, 0), Draw(50, 0)}, 0, 10, 2, 1.5f, &sizes);
  EXPECT_EQ(sizes, (std::vector<float>{1, 1.5f, 2, 2, 1.5f, 1}));
  sizes.clear();
  Along({Move(0, 0), Draw(40, 0)}, 0, 10, 2, 1.5f, &sizes);
  EXPECT_EQ(sizes, (std::vector<float>{1, 1.5f, 2, 1.5f, 1}));
  sizes.clear();
  Along({Move(0, 0), Draw(30, 0)}, 0, 10, 2, 1.5f, &sizes);
  EXPECT_EQ(sizes, (std::vector<float>{1, 1.5f, 1.5f, 1}));
  sizes.clear();
  Along({Move(0, 0), Draw(30, 0)}, 0, 10, 0, 2, &sizes);
  EXPECT_EQ(sizes, (std::vector<float>{2, 2, 2, 2}));
}

TEST(PatternLinePlacementTest, DirectionsAndTheClosedSquare) {
  struct Case {
    double dx, dy, angle;
  } cases[] = {
      {1, 0, 2 * kPi}, {0, 1, kPi / 2}, {-1, 0, kPi}, {0, -1, 3 * kPi / 2}, {0, 0, kPi},
      {1, 1, kPi / 4}, {-1, 1, 3 * kPi / 4}, {-1, -1, 5 * kPi / 4}, {1, -1, 7 * kPi / 4},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(SegmentDirection(c.dx, c.dy), c.angle, 1e-12) << c.dx << " " << c.dy;
  // A closed square of side 10, spacing 10, mode 1: four placements, the
  // fifth (the start again) dropped; the corners take the side ending there.
  TPatternLineParams p;
  p.Spacing = 10;
  const Records square = testing::Square(0, 0, 10, 10);
  std::vector<TLinePlacement> out;
  PatternLinePlacements(square, int32_t(square.size()), p, out);
  ASSERT_EQ(out.size(), 4u);
  const double first = SegmentDirection(double(square[1].X) - square[0].X,
                                        double(square[1].Y) - square[0].Y);
  EXPECT_NEAR(out[0].Angle, first, 1e-6);
  EXPECT_NEAR(out[1].X, square[1].X, 1e-4);
  EXPECT_NEAR(out[1].Y, square[1].Y, 1e-4);
  EXPECT_NEAR(out[1].Angle, first, 1e-6);
  // A segment along -Y.
  out.clear();
  const Records down = {Move(0, 10), Draw(0, 0)};
  PatternLinePlacements(down, 2, p, out);
  ASSERT_FALSE(out.empty());
  EXPECT_NEAR(out[0].Angle, 3 * kPi / 2, 1e-6);
}

TEST_F(PatternTexturesTest, PlacementsStopAtTheirLimit) {
  // 6000 mm at spacing 1: 6001 placements wanted, 5000 given.
  std::vector<TLinePlacement> out;
  TPatternLineParams p;
  p.Spacing = 1;
  p.SpacingMode = 0;
  const Records line = {Move(0, 0), Draw(6000, 0)};
  PatternLinePlacements(line, 2, p, out);
  EXPECT_EQ(out.size(), size_t(kPlacementsMax));
  EXPECT_EQ(ReliefState, 1);
}

TEST_F(PatternTexturesTest, PatternAlongALineStampsBasicShapesAtItsPlacements) {
  // Basic shape 1 (a dome of radius 2) every 10 mm along Y 20 from X 5 to 35.
  testing::PutRecords(kSelectionFile, {Move(5, 20), Draw(35, 20)});
  TPatternLineParams p;
  p.Kind = 1;
  p.SpacingMode = 0;
  p.SizeStep = 2;
  p.Mode = 1;
  ComputePatternLineTexture(p, 0);
  EXPECT_EQ(PendingErrorCode, 0);
  const auto cells = Cells();
  for (int x : {5, 15, 25, 35}) EXPECT_GT(cells[size_t(39 - 20)][size_t(x)], 0) << x;
  EXPECT_EQ(cells[size_t(39 - 20)][10], 0);  // between the domes
  EXPECT_EQ(cells[size_t(39 - 30)][15], 0);  // far off the line
  // The selection (the outline) comes through the shape library unchanged.
  EXPECT_EQ(testing::GetRecords(kSelectionFile).size(), 2u);
}

// --- Pattern fill ---------------------------------------------------------------------------

TPatternFillParams FillKind(int32_t kind) {
  TPatternFillParams p;
  p.Kind = kind;
  return p;
}

TEST(PatternFillGridTest, LineKindsGiveRowsAndColumns) {
  const TBoxRec box{{1, 0, 0}, {5, 30, 20}};
  std::vector<TElementRec> grid;
  BuildFillLineGrid(FillKind(3), box, 0, grid);
  const Records want = {Move(0, 15), Draw(40, 15),  Move(0, 5),  Draw(40, 5),
                        Move(0, -5), Draw(40, -5),  Move(5, 20), Draw(5, 0),
                        Move(15, 20), Draw(15, 0),  Move(25, 20), Draw(25, 0),
                        Move(35, 20), Draw(35, 0)};
  ASSERT_EQ(grid.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(grid[i].Op, want[i].Op) << i;
    EXPECT_NEAR(grid[i].X, want[i].X, 1e-5) << i;
    EXPECT_NEAR(grid[i].Y, want[i].Y, 1e-5) << i;
  }
  BuildFillLineGrid(FillKind(1), box, 0, grid);
  EXPECT_EQ(grid.size(), 6u);  // the rows only
  BuildFillLineGrid(FillKind(2), box, 0, grid);
  ASSERT_EQ(grid.size(), 8u);  // the columns only
  EXPECT_NEAR(grid[0].X, 5, 1e-5);
  // Factors 2: each step twice the previous. Rows at 15, 5, then -15 lies
  // below minY - 10; columns at 5, 15, 35, then 75 lies beyond maxX + 10.
  TPatternFillParams doubled = FillKind(3);
  doubled.FactorX = doubled.FactorY = 2;
  BuildFillLineGrid(doubled, box, 0, grid);
  std::vector<float> rows, columns;
  for (const TElementRec& r : grid)
    if (r.Op == kOpMove) (r.X == 0 ? rows : columns).push_back(float(r.X == 0 ? r.Y : r.X));
  EXPECT_EQ(rows, (std::vector<float>{15, 5}));
  EXPECT_EQ(columns, (std::vector<float>{5, 15, 35}));
}

TEST(PatternFillGridTest, ReliefGridStartsOneSpacingBackForAPositiveOffset) {
  TPatternFillParams p = FillKind(-1);
  p.OffsetX = 3;
  std::vector<PointXY> points;
  BuildFillReliefPoints(p, TBoxRec{{1, 0, 0}, {5, 30, 20}}, points);
  ASSERT_FALSE(points.empty());
  EXPECT_NEAR(points[0].X, 0 + 5 - 7, 1e-5);
  EXPECT_NEAR(points[0].Y, 15, 1e-5);
}

TEST(PatternFillTurnTest, RecordsAndBoxesTurn) {
  TElementRec r[2] = {{kOpDraw, 1, 0, 0}, {kOpBoxMin, 1, 0, 0}};
  TurnRecordsAbout(r, 2, PointXY{0, 0}, float(kPi / 2));
  EXPECT_NEAR(r[0].X, 0, 1e-6);
  EXPECT_NEAR(r[0].Y, 1, 1e-6);
  EXPECT_EQ(+r[1].X, 1.0f);  // not a point record
  TBoxRec box{{1, 0, 0}, {5, 2, 2}};
  EnlargeTurnBox(box, 0, 1);
  EXPECT_EQ(+box.Min.X, -1.0f);
  EXPECT_EQ(+box.Min.Y, -1.0f);
  EXPECT_EQ(+box.Max.X, 3.0f);
  EXPECT_EQ(+box.Max.Y, 3.0f);
  // Margin 1, angle pi/4: the corners of (-1, -1)-(3, 3) turned about (1, 1)
  // lie 2 sqrt(8) apart along each axis.
  box = TBoxRec{{1, 0, 0}, {5, 2, 2}};
  EnlargeTurnBox(box, float(kPi / 4), 1);
  EXPECT_NEAR(box.Min.X, -1.8284, 1e-4);
  EXPECT_NEAR(box.Min.Y, -1.8284, 1e-4);
  EXPECT_NEAR(box.Max.X, 3.8284, 1e-4);
  EXPECT_NEAR(box.Max.Y, 3.8284, 1e-4);
}

TEST_F(PatternTexturesTest, FillAroundTheContourKeepsItsInside) {
  // Basic shape 1 (domes of radius 2, kind 44) every 4 mm around a square.
  testing::PutRecords(kSelectionFile, testing::Square(10.5f, 10.5f, 29.5f, 29.5f));
  TPatternFillParams p = FillKind(44);
  p.SpacingX = p.SpacingY = 4;
  p.SizeX = p.SizeY = 2;
  p.Around = 1;
  ComputePatternFillTexture(p, 0);
  EXPECT_EQ(PendingErrorCode, 0);
  const auto cells = Cells();
  int raisedOutside = 0;
  for (int r = 0; r < 40; ++r)
    for (int c = 0; c < 40; ++c) {
      const int y = 39 - r;
      if (c >= 11 && c <= 29 && y >= 11 && y <= 29) {
        EXPECT_EQ(cells[size_t(r)][size_t(c)], 0) << c << " " << y;
      } else if (cells[size_t(r)][size_t(c)] > 0) {
        ++raisedOutside;
      }
    }
  EXPECT_GT(raisedOutside, 100);
}

TEST_F(PatternTexturesTest, FillKindZeroChangesNothingAndAHalfFactorIsOne) {
  testing::PutRecords(kSelectionFile, testing::Square(5, 5, 30, 30));
  const std::string relief = ReadFile(CurrentReliefName());
  ComputePatternFillTexture(FillKind(0), 0);
  EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
  // Factor 0.5 read from a property line is computed as 1 and ends: the
  // same raster as factor 1.
  TPatternFillParams half = FillKind(44), one = FillKind(44);
  half.FactorX = 0.5f;
  half.FactorY = 0.5f;
  half.SpacingX = one.SpacingX = 6;
  TReliefRaster a = NewRaster(), b = NewRaster();
  PatternFillRaster(a, half, 0);
  PatternFillRaster(b, one, 0);
  for (int r = 0; r < 40; ++r)
    for (int c = 0; c < 40; ++c)
      ASSERT_EQ(a.Rows[size_t(r)][size_t(c)], b.Rows[size_t(r)][size_t(c)]) << c << " " << r;
}

TEST_F(PatternTexturesTest, ReliefFileCopiesLandOnTheGridAndAlongTheLine) {
  // The element: 3 x 3 cells of 1 mm, 1 mm high in the middle.
  TReliefHeader e{};
  FillReliefHeader(e, 3, 3, 0, 100, 1.0f, 1.0f, 0.01f, 0.0f, 0.0f, 0.0f, "Dot");
  WriteRelief("Dot.ZRL", e, {{0, 0, 0}, {0, 100, 0}, {0, 0, 0}});
  // The fill over (5, 5)-(35, 35), spacings 10: copies centred at X 10, 20,
  // 30 on rows at Y 30, 20, 10.
  testing::PutRecords(kSelectionFile, testing::Square(5, 5, 35, 35));
  TPatternFillParams fill = FillKind(-1);
  fill.File = Path("Dot.ZRL");
  ComputePatternFillTexture(fill, 0);
  EXPECT_EQ(PendingErrorCode, 0) << fill.File;
  auto cells = Cells();
  for (int x : {10, 20, 30})
    for (int y : {10, 20, 30}) EXPECT_GT(cells[size_t(39 - y)][size_t(x)], 0) << x << " " << y;
  EXPECT_EQ(cells[size_t(39 - 15)][15], 0);
  EXPECT_EQ(cells[size_t(39 - 38)][10], 0);  // outside the square
  // Along a line from (5, 36) to (35, 36) every 15 mm: copies at X 5, 20, 35.
  Flat(40, 1.0f, 0.01f);
  testing::PutRecords(kSelectionFile, {Move(5, 36), Draw(35, 36)});
  TPatternLineParams line;
  line.Kind = -1;
  line.File = Path("Dot.ZRL");
  line.Spacing = 15;
  line.SpacingMode = 0;
  ComputePatternLineTexture(line, 0);
  EXPECT_EQ(PendingErrorCode, 0);
  cells = Cells();
  for (int x : {5, 20, 35}) EXPECT_GT(cells[size_t(39 - 36)][size_t(x)], 0) << x;
  EXPECT_EQ(cells[size_t(39 - 36)][12], 0);
  EXPECT_EQ(cells[size_t(39 - 30)][20], 0);
}

// --- Ellipse points -------------------------------------------------------------------------

TEST_F(PatternTexturesTest, EllipsePointsWithoutHeightMakeNoBumps) {
  testing::PutRecords(kSelectionFile, testing::Square(5, 5, 30, 30));
  ScatterEllipsePoints(1, 3, 0, 0, 2);
  EXPECT_TRUE(testing::GetRecords(kBumpFile).empty());
  ScatterEllipsePoints(1, 3, 0.1f, 0.2f, 0);
  const Records bumps = testing::GetRecords(kBumpFile);
  ASSERT_FALSE(bumps.empty());
  ASSERT_EQ(bumps.size() % 3, 0u);
  for (size_t i = 0; i < bumps.size(); i += 3) {
    EXPECT_EQ(bumps[i].Op, kOpMove);
    EXPECT_EQ(bumps[i + 1].Op, kOpDraw);
    EXPECT_EQ(bumps[i + 2].Op, kOpBumpAxes);
    EXPECT_EQ(+bumps[i + 2].X, +bumps[i + 2].Y);  // round
    EXPECT_GE(+bumps[i + 1].Z, 0.1f);
    EXPECT_LE(+bumps[i + 1].Z, 0.2f);
  }
}

TEST_F(PatternTexturesTest, EllipseBumpCapIsLimitedByItsSemiAxes) {
  // A relief of 40 x 40 cells of 0.1 mm, step 0.0001; bumps centred on
  // cell points (1, 1) and (3, 3).
  Flat(40, 0.1f, 0.0001f);
  testing::PutRecords(kBumpFile, {Move(1, 1), Draw(1, 1, 0.35f), {kOpBumpAxes, 0.4f, 0.25f, 0},
                                  Move(3, 3), Draw(3, 3, 0.2f), {kOpBumpAxes, 0.4f, 0.25f, 0}});
  StampEllipsePoints(1, 0);
  const auto cells = Cells();
  EXPECT_EQ(cells[size_t(39 - 10)][10], 2498);
  EXPECT_EQ(cells[size_t(39 - 30)][30], 2000);
  // Along its own X the first bump reaches 0.4: 0.3 away the cap is
  // sqrt(0.0625 - (0.3 x 0.25 / 0.4)^2) - (0.25 - 0.2498) = 0.16516.
  EXPECT_EQ(cells[size_t(39 - 10)][13], 1652);
  EXPECT_EQ(cells[size_t(39 - 10)][15], 0);
}

TEST_F(PatternTexturesTest, EllipsePointsCommandKeepsItsBumpsBehindTheOutline) {
  testing::PutRecords(kIntermediateFile, testing::Square(5, 5, 30, 30));
  PickAll();
  // Entries 1 to 6, modes 7 to 12, the toggle 13, accept 14.
  AnswerMenus({14});
  EllipsePointsCommand(1);
  const Records back = testing::GetRecords(kIntermediateFile);
  size_t marker = back.size();
  for (size_t i = 0; i < back.size(); ++i)
    if (back[i].Z == kSplitMarkerZ) {
      marker = i;
      break;
    }
  ASSERT_LT(marker, back.size());
  EXPECT_EQ(marker, 5u);  // the square, then the bumps
  EXPECT_EQ((back.size() - marker) % 3, 0u);
  EXPECT_NE(ReadFile(CurrentReliefName()).substr(128), std::string(40 * 40 * 2, '\0'));
  EXPECT_TRUE(testing::GetRecords(ReliefDrawingLayerFile).empty());  // no object
}

// The picked square (65 bytes) goes back to the free contours by an append.
// On a full disk (every write refused, the append cut inside the square or
// at its last byte) it is back as it was, closed or accepted alike.
TEST_F(PatternTexturesTest, EllipsePointsOnAFullDiskKeepThePickedSquareFree) {
  UseReliefFileTexts();
  SilentMode = 0;  // the write error shows
  for (const int16_t choice : {int16_t(0), int16_t(14)}) {
    for (const rlim_t limit : {rlim_t(0), rlim_t(30), rlim_t(64)}) {
      SCOPED_TRACE(std::to_string(choice) + " at " + std::to_string(limit));
      testing::PutRecords(kIntermediateFile, testing::Square(5, 5, 30, 30));
      const std::string free = ReadFile(kIntermediateFile);
      std::unique_ptr<testing::FileSizeLimit> full;
      ConstructionFrameRoutines().PickContours = [&full, limit] {
        testing::PutRecords(kSelectionFile, testing::GetRecords(kIntermediateFile));
        testing::PutRecords(kIntermediateFile, {});
        SelectionActive = 1;
        full = std::make_unique<testing::FileSizeLimit>(limit);
      };
      menus_.clear();
      AnswerMenus({choice});
      const uint32_t boxes = testing::CountBoxesAnsweringEach([] { EllipsePointsCommand(1); });
      full.reset();
      EXPECT_EQ(ReadFile(kIntermediateFile), free);
      EXPECT_GE(boxes, 1u);
      EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
      EXPECT_TRUE(testing::FilesBeginning(".", "VekArZw.B").empty());
      platform::UseHeadlessBackend(800, 600);
    }
  }
}

// --- Hammered surface ----------------------------------------------------------------------

THammerParams Hammer(float radius, float variation, float spacing) {
  THammerParams p;
  p.RadiusX = p.RadiusY = radius;
  p.VariationX = p.VariationY = variation;
  p.ColumnSpacing = p.RowSpacing = spacing;
  return p;
}

TEST_F(PatternTexturesTest, FirstHammerMarkFollowsTheSeededDraws) {
  Flat(80, 0.5f, 0.01f);
  Records square = testing::Square(0, 0, 30, 30);
  THammerParams p = Hammer(10, 1, 9);
  p.RandomNumber = 9;
  std::vector<THammerMark> marks;
  TReliefRaster raster = NewRaster();
  TPointBoxRec box{{1, 0, 0}, {5, 30, 30}};
  BuildHammeredRelief(square, 5, box, p, 0, raster, &marks);
  ASSERT_FALSE(marks.empty());
  // Draws 0.2824195 and 0.4983967 of state 9.
  EXPECT_NEAR(marks[0].X, 0.2824, 1e-4);
  EXPECT_NEAR(marks[0].RadiusX, 9.5648, 1e-4);
  EXPECT_NEAR(marks[0].RadiusY, 9.9968, 1e-4);
  // Computed twice, identical rasters.
  TReliefRaster again = NewRaster();
  square = testing::Square(0, 0, 30, 30);
  BuildHammeredRelief(square, 5, box, p, 0, again, nullptr);
  for (int r = 0; r < 80; ++r)
    for (int c = 0; c < 80; ++c)
      ASSERT_EQ(raster.Rows[size_t(r)][size_t(c)], again.Rows[size_t(r)][size_t(c)]);
}

TEST_F(PatternTexturesTest, HammerMarksWithoutVariationLieOnTheGrid) {
  Flat(80, 0.5f, 0.01f);
  Records square = testing::Square(0, 0, 30, 30);
  THammerParams p = Hammer(4, 0, 9);
  p.RadiusY = 3;
  std::vector<THammerMark> marks;
  TReliefRaster raster = NewRaster();
  BuildHammeredRelief(square, 5, TPointBoxRec{{1, 0, 0}, {5, 30, 30}}, p, 0, raster, &marks);
  // Rows 9 apart within 0..30, each with marks at X 0, 9, 18, 27.
  ASSERT_EQ(marks.size() % 4, 0u);
  ASSERT_GE(marks.size(), 12u);
  for (size_t i = 0; i < marks.size(); ++i) {
    EXPECT_EQ(marks[i].RadiusX, 4.0f);
    EXPECT_EQ(marks[i].RadiusY, 3.0f);
    EXPECT_NEAR(marks[i].X, 9.0f * float(i % 4), 1e-4) << i;
    EXPECT_NEAR(marks[i].Y, marks[0].Y - 9.0f * float(i / 4), 1e-3) << i;
  }
}

TEST_F(PatternTexturesTest, HammerInsideLeavesTheOutsideAndRefusesSmallSpacings) {
  testing::PutRecords(kSelectionFile, testing::Square(10.5f, 10.5f, 29.5f, 29.5f));
  THammerParams p = Hammer(3, 1, 4);
  p.RandomNumber = 5;
  ComputeHammeredSurface(p, 0);
  EXPECT_EQ(PendingErrorCode, 0);
  const auto cells = Cells();
  int raised = 0;
  for (int r = 0; r < 40; ++r)
    for (int c = 0; c < 40; ++c) {
      const int y = 39 - r;
      if (c >= 11 && c <= 29 && y >= 11 && y <= 29) {
        raised += cells[size_t(r)][size_t(c)] > 0;
      } else {
        EXPECT_EQ(cells[size_t(r)][size_t(c)], 0) << c << " " << y;
      }
    }
  EXPECT_GT(raised, 100);
  // A spacing below one cell (1 mm) is refused: nothing merged.
  EXPECT_FALSE(HammerSpacingsUsable(0, 9));
  EXPECT_FALSE(HammerSpacingsUsable(9, 0.5f));
  EXPECT_TRUE(HammerSpacingsUsable(1, 1));
  const std::string before = ReadFile(CurrentReliefName());
  ComputeHammeredSurface(Hammer(3, 1, 0), 0);
  EXPECT_EQ(PendingErrorCode, 1);
  EXPECT_EQ(ReadFile(CurrentReliefName()), before);
}

TEST_F(PatternTexturesTest, HammerProfileItemOffersTheParabolaOfKindFour) {
  // Item 6 from the default 5: 2 (radius), 4 (parabola), 5 again, and on.
  testing::PutRecords(kIntermediateFile, testing::Square(5, 5, 30, 30));
  PickAll();
  AnswerMenus({6, 6, 6, 6, 6, kHammerAccept});
  HammeredSurfaceCommand(1);
  ASSERT_EQ(menus_.size(), 6u);
  const char* const shown[] = {"RelLCUBIC", "_RELLRADIUS", "RelLParab",
                               "RelLCUBIC", "_RELLRADIUS", "RelLParab"};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(menus_[i].Icons[6], shown[i]) << i;
  THammerProps p;
  ASSERT_TRUE(ReadHammerProperties(1, p));
  EXPECT_EQ(p.Shape, 4);

  // The parabola of kind 4 stands at 1 - (1 - 0.5)^2 = 0.75 of its height
  // half way up; a stored kind 1 keeps its straight ramp (0.5).
  TMarkProfile parabola, ramp;
  BuildMarkProfile(parabola, 4, 1, 0);
  BuildMarkProfile(ramp, 1, 1, 0);
  EXPECT_NEAR(parabola.At(0.5), 0.75, 1e-3);
  EXPECT_NEAR(ramp.At(0.5), 0.5, 1e-3);
}

TEST_F(PatternTexturesTest, StoredHammerWithoutColumnSpacingIsLeftOutOfTheRecompute) {
  testing::PutRecords(kSelectionFile, testing::Square(10.5f, 10.5f, 29.5f, 29.5f));
  THammerProps p;
  p.SpacingX = 0;
  WriteHammerProperties(kSelectionFile, p);
  const std::string relief = ReadFile(CurrentReliefName());
  ConvertPenUpMarks(kSelectionFile, 0);
  RecomputeHammeredObject(1);
  EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
  EXPECT_EQ(PendingErrorCode, 0);  // the recompute goes on with the next object
  EXPECT_FALSE(Exists("RO000001.TMR"));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
