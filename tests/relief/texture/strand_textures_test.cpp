// The strand textures: the spiral path, the weave strand kernel with its
// crossing search, the three-zone strand, and the spiral rings' own rules.
// Expected values are worked by hand from the textures' rules.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/silent_files.h"
#include "geometry/record_lists.h"
#include "machining/property_store.h"
#include "machining/texture_properties.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/texture/spiral_path.h"
#include "relief/texture/spiral_rings.h"
#include "relief/texture/weave_strand.h"
#include "relief/texture/weave_textures.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "texture_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

constexpr double kPi = std::numbers::pi;
constexpr uint8_t kStrand = 12;

using TRecords = std::vector<TElementRec>;

class StrandTexturesTest : public testing::ReliefFixture {};

// --- The spiral path ----------------------------------------------------------------------

TEST_F(StrandTexturesTest, SpiralPathStepsTheRadiusByThePitchPerTurn) {
  TRecords r;
  int32_t n = -1;
  ASSERT_EQ(SpiralPath(r, n, 'N', 0, 0, 0, 2.5f, 0, float(kPi / 2), 4, 0, 0, 0), 0);
  // Radial step 4 x (pi/2) / (2 pi) = 1: radii 0, 1, 2; radius 3 passes 2.5.
  ASSERT_EQ(n, 3);
  const TRecords want = {{kOpMove, 0, 0, 0}, {kOpDraw, 0, 1, 0}, {kOpDraw, -2, 0, 0}};
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(r[k].Op, want[k].Op) << k;
    EXPECT_NEAR(r[k].X, want[k].X, 1e-6) << k;
    EXPECT_NEAR(r[k].Y, want[k].Y, 1e-6) << k;
    EXPECT_NEAR(r[k].Z, 0, 1e-6) << k;
  }
  // A negative angle step turns clockwise.
  ASSERT_EQ(SpiralPath(r, n, 'N', 0, 0, 0, 2.5f, 0, float(-kPi / 2), 4, 0, 0, 0), 0);
  ASSERT_GE(n, 2);
  EXPECT_NEAR(r[1].X, 0, 1e-6);
  EXPECT_NEAR(r[1].Y, -1, 1e-6);
}

TEST_F(StrandTexturesTest, SpiralPathRefusals) {
  struct Case {
    float r0, r1, step, pitch, zPitch;
  } cases[] = {
      {2, 2, float(kPi / 2), 4, 0},       // equal radii without a rise
      {0, 0, float(kPi / 2), 4, 1},       // from the centre to the centre
      {0, 2.5f, float(kPi / 2500), 4, 0}, // an angle step of pi/2000 or less
      {0, 2.5f, float(kPi / 2), 0.005f, 0.005f},  // neither pitch above 0.009
  };
  for (const Case& c : cases) {
    TRecords r = {{kOpDraw, 1, 1, 1}};
    int32_t n = -1;
    EXPECT_EQ(SpiralPath(r, n, 'K', 0, 0, c.r0, c.r1, 0, c.step, c.pitch, c.zPitch, 0, 5), 1)
        << c.r0 << " " << c.step;
    EXPECT_EQ(n, 0);
  }
}

TEST_F(StrandTexturesTest, SpiralPathClosingCirclesAndRise) {
  // Outward from radius 1 to 1.6, pitch 2, step pi/2 (radial step 0.5), Z
  // pitch 4 (Z step 1) from 1 to 10: points at radius 1 (start), 1.5.
  TRecords r;
  int32_t n = 0;
  ASSERT_EQ(SpiralPath(r, n, 'N', 0, 0, 1, 1.6f, 0, float(kPi / 2), 2, 4, 1, 10), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(r[0].Op, kStrand);  // Z start above 0: a 3D draw
  EXPECT_NEAR(r[0].Z, 1, 1e-6);
  EXPECT_EQ(r[1].Op, kStrand);
  EXPECT_NEAR(r[1].Y, 1.5, 1e-6);
  EXPECT_NEAR(r[1].Z, 1, 1e-6);
  // "E" on an outward spiral: a full circle at the start radius first, four
  // quarter steps (the fifth passes 2 pi), back at the first point.
  ASSERT_EQ(SpiralPath(r, n, 'E', 0, 0, 1, 1.6f, 0, float(kPi / 2), 2, 4, 1, 10), 0);
  ASSERT_EQ(n, 2 + 4);
  EXPECT_NEAR(r[1].Y, 1, 1e-6);
  EXPECT_NEAR(r[4].X, 1, 1e-6);
  EXPECT_NEAR(r[4].Y, 0, 1e-5);
  // "J" on the same spiral: the circle after it, at the radius reached (2).
  ASSERT_EQ(SpiralPath(r, n, 'J', 0, 0, 1, 1.6f, 0, float(kPi / 2), 2, 4, 1, 10), 0);
  ASSERT_EQ(n, 2 + 4);
  EXPECT_NEAR(std::hypot(r[5].X, r[5].Y), 2, 1e-5);
  // A closing circle below radius 0.1 is left out; Z start above Z end
  // leaves the first point only.
  ASSERT_EQ(SpiralPath(r, n, 'E', 0, 0, 0.05f, 0.6f, 0, float(kPi / 2), 2, 4, 1, 10), 0);
  EXPECT_NEAR(std::hypot(r[1].X, r[1].Y), 0.55, 1e-5);
  ASSERT_EQ(SpiralPath(r, n, 'N', 0, 0, 1, 5, 0, float(kPi / 2), 2, 4, 6, 5), 0);
  EXPECT_EQ(n, 1);
}

// --- The weave kernel ----------------------------------------------------------------------

TRecords Line(float length) { return {{kOpMove, 0, 0, 0}, {kOpDraw, length, 0, 0}}; }

TWeaveKernelParams LinearMiddle(int32_t form) {
  TWeaveKernelParams p;
  p.CrossingMode = kCrossMiddle;
  p.CrossingKind = kLinearRamp;
  p.CrossingForm = form;
  p.W = 10;
  p.I = 2;
  p.H0 = 0.5f;
  p.H = 1.5f;
  p.RunOutEnds = 0;
  p.Segments = 40;
  return p;
}

// Every strand point of a path along +X from 0 against the offset wanted
// at its X.
void ExpectOffsets(const TRecords& out, const std::function<double(double)>& want, double tol,
                   int32_t least = 20) {
  int32_t strand = 0;
  for (const TElementRec& r : out) {
    if (r.Op != kStrand) continue;
    ++strand;
    EXPECT_NEAR(r.Z, want(r.X), tol) << "at X " << float(r.X);
  }
  EXPECT_GT(strand, least);
}

TEST_F(StrandTexturesTest, OneCrossingInTheMiddleOfALine) {
  // Length 40, W 10, I 2, rise 1: flat to 15, up to 1 at 19, flat to 21,
  // down to 0 at 25, flat after.
  auto zone = [](double x) {
    if (x <= 15 || x >= 25) return 0.0;
    if (x < 19) return (x - 15) / 4;
    if (x <= 21) return 1.0;
    return 1 - (x - 21) / 4;
  };
  for (const int32_t form : {0, 1}) {
    TRecords in = Line(40), out;
    int32_t n = 0;
    BuildWeaveStrandPath(in, 2, out, n, LinearMiddle(form));
    EXPECT_EQ(ReliefState, 0);
    ASSERT_EQ(n, int32_t(out.size()));
    const double sign = form == 0 ? 1 : -1;
    ExpectOffsets(out, [&](double x) { return sign * zone(x); }, 0.01);
    // The strand reaches the far end.
    EXPECT_NEAR(out.back().X, 40, 1e-4);
  }
}

TEST_F(StrandTexturesTest, StepCrossingJumpsWithRestarts) {
  TWeaveKernelParams p = LinearMiddle(0);
  p.CrossingKind = kStepRamp;
  TRecords in = Line(40), out;
  int32_t n = 0;
  BuildWeaveStrandPath(in, 2, out, n, p);
  // Restarts at X 15 (up to 1) and X 25 (back to 0), each followed by a
  // strand point at the same place.
  std::vector<std::pair<float, float>> jumps;
  for (size_t k = 1; k + 1 < out.size(); ++k)
    if (out[k].Op == kOpMove) {
      EXPECT_EQ(out[k + 1].Op, kStrand);
      EXPECT_EQ(float(out[k + 1].X), float(out[k].X));
      jumps.emplace_back(float(out[k].X), float(out[k + 1].Z));
    }
  ASSERT_EQ(jumps.size(), 2u);
  EXPECT_NEAR(jumps[0].first, 15, 1e-4);
  EXPECT_NEAR(jumps[0].second, 1, 1e-6);
  EXPECT_NEAR(jumps[1].first, 25, 1e-4);
  EXPECT_NEAR(jumps[1].second, 0, 1e-6);
  // The strand runs raised from the first jump to the second, flat outside.
  size_t second = 0;
  for (size_t k = 1; k < out.size(); ++k)
    if (out[k].Op == kOpMove) second = k;
  ASSERT_GT(second, 2u);
  EXPECT_NEAR(out[second - 1].X, 25, 1e-4);
  EXPECT_NEAR(out[second - 1].Z, 1, 1e-6);
  TRecords outer;
  for (const TElementRec& r : out)
    if (r.X < 14.999f || r.X > 25.001f) outer.push_back(r);
  ExpectOffsets(outer, [](double) { return 0.0; }, 1e-6, 1);
}

TEST_F(StrandTexturesTest, KernelFailuresInTheReliefState) {
  TRecords out;
  int32_t n = 0;
  TRecords one = {{kOpMove, 0, 0, 0}};
  BuildWeaveStrandPath(one, 1, out, n, LinearMiddle(0));
  EXPECT_EQ(ReliefState, 2);
  EXPECT_EQ(n, 0);
  TRecords two = {{kOpMove, 0, 0, 0}, {kOpDraw, 10, 0, 0}, {kOpMove, 0, 5, 0}, {kOpDraw, 10, 5, 0}};
  BuildWeaveStrandPath(two, 4, out, n, LinearMiddle(0));
  EXPECT_EQ(ReliefState, 3);
  EXPECT_LE(n, 2);
  // No crossing search and no contour entries: nothing to weave.
  TWeaveKernelParams p = LinearMiddle(0);
  p.CrossingMode = kCrossNone;
  p.RunOutEnds = 7;
  TRecords line = Line(10);
  BuildWeaveStrandPath(line, 2, out, n, p);
  EXPECT_EQ(ReliefState, 1105);
}

TEST_F(StrandTexturesTest, FigureEightCrossesItselfOnceOverThenUnder) {
  // One closed contour (0,0) (10,10) (10,0) (0,10) (0,0): segments 1 and 3
  // cross at (5,5); the closing point is no crossing. First passage at
  // 5 sqrt 2, the second at 10 sqrt 2 + 10 + 5 sqrt 2.
  TRecords in = {{kOpMove, 0, 0, 0}, {kOpDraw, 10, 10, 0}, {kOpDraw, 10, 0, 0},
                 {kOpDraw, 0, 10, 0}, {kOpDraw, 0, 0, 0}};
  double total = 0;
  bool several = true;
  AccumulatePathLength(in, 5, total, several);
  EXPECT_FALSE(several);
  EXPECT_NEAR(total, 20 * std::sqrt(2.0) + 20, 1e-4);
  std::vector<TWeaveCrossing> list;
  ASSERT_TRUE(FindLineCrossings(in, 5, true, true, list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Kind, 1);
  EXPECT_NEAR(list[0].Position, 5 * std::sqrt(2.0), 1e-4);
  EXPECT_EQ(list[1].Kind, 2);
  EXPECT_NEAR(list[1].Position, 15 * std::sqrt(2.0) + 10, 1e-4);
  TWeaveKernelParams p = LinearMiddle(2);
  p.CrossingMode = kCrossAll;
  TRecords out;
  int32_t n = 0;
  in = {{kOpMove, 0, 0, 0}, {kOpDraw, 10, 10, 0}, {kOpDraw, 10, 0, 0}, {kOpDraw, 0, 10, 0},
        {kOpDraw, 0, 0, 0}};
  BuildWeaveStrandPath(in, 5, out, n, p);
  EXPECT_EQ(ReliefState, 0);
  // Around (5, 5) the strand passes twice: its plateau (I/2 = 1 to each
  // side) once at +1, once at -1.
  std::vector<float> atCrossing;
  for (const TElementRec& r : out)
    if (r.Op == kStrand && std::hypot(r.X - 5.0, r.Y - 5.0) < 1.01) atCrossing.push_back(float(r.Z));
  ASSERT_FALSE(atCrossing.empty());
  EXPECT_NEAR(atCrossing.front(), 1, 1e-3);
  EXPECT_NEAR(atCrossing.back(), -1, 1e-3);
}

TEST_F(StrandTexturesTest, GridSearchFindsTheCrossingsOfAllPairsInTheirOrder) {
  // A lattice of crossing polylines with random kinks, also touching ends
  // and collinear pieces: both searches give the same list, entry for entry.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> jitter(-0.4f, 0.4f);
  TRecords in;
  for (int line = 0; line < 12; ++line) {
    const bool across = line % 2 == 0;
    for (int k = 0; k <= 15; ++k) {
      const float a = float(k) * 2, b = float(line) * 2.5f + jitter(random);
      in.push_back({uint8_t(k == 0 ? kOpMove : kOpDraw), across ? a : b, across ? b : a, 0});
    }
  }
  in.push_back({kOpDraw, 0, 0, 0});
  in.push_back({kOpDraw, 30, 30, 0});
  double total = 0;
  bool several = false;
  AccumulatePathLength(in, int32_t(in.size()), total, several);
  for (const bool alternate : {false, true}) {
    std::vector<TWeaveCrossing> fast, all;
    ASSERT_TRUE(FindLineCrossings(in, int32_t(in.size()), false, alternate, fast));
    ASSERT_TRUE(FindLineCrossingsAllPairs(in, int32_t(in.size()), false, alternate, all));
    ASSERT_GT(all.size(), 60u);
    ASSERT_EQ(fast.size(), all.size());
    for (size_t k = 0; k < all.size(); ++k) {
      EXPECT_EQ(fast[k].Kind, all[k].Kind) << k;
      EXPECT_EQ(float(fast[k].Position), float(all[k].Position)) << k;
    }
  }
}

// --- The three-zone strand -----------------------------------------------------------------

TZoneParams Zones(float l, float m) {
  TZoneParams z;
  z.H0 = 1.5f;
  z.L = l;
  z.HeightA = 1;
  z.HeightM = 3;
  z.HeightE = 0;
  z.PositionM = m;
  z.Segments = 20;
  return z;
}

TEST_F(StrandTexturesTest, ThreeZoneStrandHeights) {
  // 60 mm, h0 1.5, factors 1, 3, 0, M at 0.25, L 10: 0 at the start, +3
  // from 10 to 20, -1.5 at the end.
  TRecords in = Line(60), out;
  int32_t n = 0;
  BuildZoneStrandPath(in, 2, out, n, Zones(10, 0.25f));
  EXPECT_EQ(ReliefState, 0);
  ASSERT_GT(n, 10);
  EXPECT_EQ(out[0].Op, 27);
  EXPECT_NEAR(out[0].Z, 0, 1e-6);
  EXPECT_NEAR(out[1].Z, 0, 1e-6);
  for (const TElementRec& r : out) {
    if (r.X >= 10 && r.X <= 20) {
      EXPECT_NEAR(r.Z, 3, 1e-3) << float(r.X);
    }
  }
  EXPECT_NEAR(out.back().X, 60, 1e-4);
  EXPECT_NEAR(out.back().Z, -1.5, 1e-3);
  // Factors all 1: flat.
  TZoneParams flat = Zones(10, 0.25f);
  flat.HeightM = flat.HeightE = 1;
  in = Line(60);
  BuildZoneStrandPath(in, 2, out, n, flat);
  for (const TElementRec& r : out) EXPECT_NEAR(r.Z, 0, 1e-6);
}

TEST_F(StrandTexturesTest, ThreeZoneStrandRefusals) {
  TRecords out;
  int32_t n = 0;
  TRecords in = Line(60);
  BuildZoneStrandPath(in, 2, out, n, Zones(30, 0.25f));  // a = 15 - 15 = 0
  EXPECT_EQ(ReliefState, 3);
  in = Line(60);
  BuildZoneStrandPath(in, 2, out, n, Zones(10, 1));  // no room for zone E
  EXPECT_EQ(ReliefState, 3);
  TRecords two = {{kOpMove, 0, 0, 0}, {kOpDraw, 60, 0, 0}, {kOpMove, 0, 5, 0}, {kOpDraw, 60, 5, 0}};
  BuildZoneStrandPath(two, 4, out, n, Zones(10, 0.5f));
  EXPECT_EQ(ReliefState, 3);
  TRecords one = {{kOpMove, 0, 0, 0}};
  BuildZoneStrandPath(one, 1, out, n, Zones(10, 0.5f));
  EXPECT_EQ(ReliefState, 2);
}

// --- The spiral rings ----------------------------------------------------------------------

TEST_F(StrandTexturesTest, SpiralRingDefaultsClimbByTheHeightStepPerTurn) {
  TSpiralRingProps p;
  // 10 turns from radius 10 to 0, heights 0.1 to 4: 0.39 per turn.
  EXPECT_NEAR(SpiralHeightStep(p), 0.39, 1e-6);
}

TEST_F(StrandTexturesTest, SpiralCentreKeepsTheObjectsTagAndOnePoint) {
  testing::PutRecords(kSelectionFile, {{kOpMove, 1, 2, 7}, {kOpDraw, 1, 2, 0}});
  EXPECT_FLOAT_EQ(WriteSpiralCentre({kOpDraw, 5, 6, 0}), 7);
  const TRecords r = LoadRecordList(kSelectionFile);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].Op, kOpMove);
  EXPECT_FLOAT_EQ(float(r[0].X), 5);
  EXPECT_FLOAT_EQ(float(r[0].Z), 7);
  EXPECT_EQ(r[1].Op, kOpDraw);
  EXPECT_FLOAT_EQ(float(r[1].Y), 6);
  testing::PutRecords(kSelectionFile, {});
  EXPECT_FLOAT_EQ(WriteSpiralCentre({kOpDraw, 5, 6, 0}), 0);
}

// --- The commands on a relief -------------------------------------------------------------

// The flat relief of 40 x 40 cells of 1 mm (step 0.01 mm) and a profile of
// height 0.8 to 0.25 mm from the strand's middle, falling to 0.4 at 0.5 mm:
// narrower than a cell, so a cell on the path holds the middle's height.
// Cell counts are compared within one count of the rounding.
class StrandCommandsTest : public testing::TextureCommandFixture {
 protected:
  void SetUp() override {
    TextureCommandFixture::SetUp();
    area_ = WorkArea;
    WorkArea = TBoxRec{{1, 0, 0}, {5, 40, 40}};
    testing::PutRecords(kProfile,
                       {{kOpMove, 0, 0.8f, 0}, {kOpDraw, 0.25f, 0.8f, 0}, {kOpDraw, 0.5f, 0.4f, 0}});
    ConstructionFrameRoutines().ChooseProfile = [](std::string& name, const TWindowRec&) {
      name = kProfile;
    };
  }
  void TearDown() override {
    WorkArea = area_;
    TextureCommandFixture::TearDown();
  }
  // The cell at whole X, Y in steps of 0.01 mm.
  int16_t At(int x, int y) const { return Cells()[size_t(39 - y)][size_t(x)]; }

  static constexpr const char* kProfile = "Prof.TMP";
  TBoxRec area_{};
};

constexpr int16_t kWeaveAccept = 20;
constexpr int16_t kSpiralAccept = 13;

TWeaveProps StepWeave() {
  TWeaveProps p;
  p.Profile = "Prof.TMP";
  p.CrossForm = kCrossMiddle;
  p.Value3 = kStepRamp;
  p.Value4 = 0;
  p.Value7 = 1.25f;
  p.Value8 = 10;
  p.RunOutEnd = 0;
  return p;
}

TEST_F(StrandCommandsTest, WeaveRiseIsTheHeightFactorOverTheProfilesOwnHeight) {
  // Factor 1.25 on a first height of 0.8: the crossing zone (15 to 25) is
  // 0.2 higher than the strand's 0.8 elsewhere.
  testing::PutRecords(kSelectionFile, {{kOpMove, 0, 20, 0}, {kOpDraw, 40, 20, 0}});
  ComputeWeaveTexture(StepWeave(), 0);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_NEAR(At(5, 20), 80, 1);
  EXPECT_NEAR(At(20, 20), 100, 1);
  EXPECT_NEAR(At(35, 20), 80, 1);
  EXPECT_EQ(At(20, 30), 0);
}

TEST_F(StrandCommandsTest, NewWeaveNeedsAProfileAndIsStoredInTheReliefLayer) {
  testing::PutRecords(kIntermediateFile, {{kOpMove, 0, 20, 0}, {kOpDraw, 40, 20, 0}});
  PickAll();
  // Accept without a profile: the warning, the menu again; then cancel.
  AnswerMenus({kWeaveAccept, 0});
  const std::string relief = ReadFile(CurrentReliefName());
  ConstructionFrameRoutines().ChooseProfile = [](std::string&, const TWindowRec&) {};
  WeaveTextureCommand(1);
  EXPECT_EQ(menus_.size(), 2u);
  EXPECT_TRUE(ReadFile(CurrentReliefName()) == relief);
  EXPECT_EQ(testing::GetRecords(kIntermediateFile).size(), 2u);
  // Crossings none with run-out ends none: nothing to weave, the menu stays.
  menus_.clear();
  PickAll();
  ConstructionFrameRoutines().ChooseProfile = [](std::string& name, const TWindowRec&) {
    name = kProfile;
  };
  AnswerMenus({1, 2, 2, 9, kWeaveAccept, 0});  // mode 2 -> 3 -> -1; ends 3 -> 0
  WeaveTextureCommand(1);
  EXPECT_EQ(menus_.size(), 6u);
  EXPECT_TRUE(ReadFile(CurrentReliefName()) == relief);
  // Chosen and accepted with the defaults: the strand is in the relief and
  // the line is the object's outline.
  menus_.clear();
  PickAll();
  AnswerMenus({1, kWeaveAccept});
  WeaveTextureCommand(1);
  EXPECT_GT(At(20, 20), 0);
  const TRecords stored = testing::GetRecords(ReliefDrawingLayerFile);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(float(stored[0].Z), -1001.0f);
  TWeaveProps p;
  ASSERT_TRUE(ReadWeaveProperties(1, p));
  EXPECT_EQ(p.Profile, kProfile);
  EXPECT_EQ(p.CrossForm, kCrossAll);
}

TEST_F(StrandCommandsTest, InactiveWeaveIsSkippedByTheRecompute) {
  testing::PutRecords(kSelectionFile, {{kOpMove, 0, 20, 0}, {kOpDraw, 40, 20, 0}});
  TWeaveProps p = StepWeave();
  p.Mode = 1 | 128;
  WriteWeaveProperties(kSelectionFile, p);
  const TRecords outline = testing::GetRecords(kSelectionFile);
  const std::string relief = ReadFile(CurrentReliefName());
  RecomputeWeaveObject(1);
  EXPECT_TRUE(ReadFile(CurrentReliefName()) == relief);
  // Active, the same object is computed.
  p.Mode = 1;
  testing::PutRecords(kSelectionFile, outline);
  WriteWeaveProperties(kSelectionFile, p);
  RecomputeWeaveObject(1);
  EXPECT_NEAR(At(20, 20), 100, 1);
}

// A strand path stops growing at the record limit (20,000,000, lowered
// here to 12) with warning 1097, and what was built up to there is still
// laid into the relief: the weave's strand along Y 20 begins at X 0 but
// does not reach X 35; the spiral begins on its outer turn (radius 10) but
// does not come near its centre.
TEST_F(StrandCommandsTest, APathAtTheRecordLimitEndsThereWithWarning1097) {
  struct KeptLimit {
    int32_t was = StrandRecordLimit;
    ~KeptLimit() { StrandRecordLimit = was; }
  } kept;
  StrandRecordLimit = 12;
  SilentMode = 0;
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  // The line along Y 20 drawn in steps of 1 mm: a record at least a step.
  TRecords line = {{kOpMove, 0, 20, 0}};
  for (int x = 1; x <= 40; ++x) line.push_back({kOpDraw, float(x), 20, 0});
  testing::PutRecords(kSelectionFile, line);
  EXPECT_EQ(testing::CountMessageBoxes([] { ComputeWeaveTexture(StepWeave(), 0); }), 1u);
  EXPECT_NEAR(At(0, 20), 80, 1);
  EXPECT_EQ(At(35, 20), 0);

  Flat(40, 1.0f, 0.01f);
  TSpiralRingProps p;
  p.Profile = kProfile;
  p.Centre = {kOpDraw, 20, 20, 0};
  EXPECT_EQ(testing::CountMessageBoxes([&p] { ComputeSpiralRings(p, 0); }), 1u);
  EXPECT_GT(At(30, 20), 0);
  EXPECT_EQ(At(21, 20), 0);
}

TEST_F(StrandCommandsTest, SpiralRingsWithEqualRadiiLeaveTheReliefAlone) {
  TSpiralRingProps p;
  p.Profile = kProfile;
  p.Centre = {kOpDraw, 20, 20, 0};
  p.Value4 = p.Value5 = 5;
  const std::string relief = ReadFile(CurrentReliefName());
  ComputeSpiralRings(p, 0);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_TRUE(ReadFile(CurrentReliefName()) == relief);
}

TEST_F(StrandCommandsTest, SpiralObjectIsStoredAsOnePointAndEditedInPlace) {
  // A new spiral around the work area's centre (20, 20), from radius 10:
  // its first point (30, 20) lies at the start height 0.1 over the
  // profile's 0.8.
  AnswerMenus({1, kSpiralAccept});
  SpiralRingsCommand(1);
  EXPECT_NEAR(At(30, 20), 90, 1);
  TRecords stored = testing::GetRecords(ReliefDrawingLayerFile);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].Op, kOpMove);
  EXPECT_EQ(float(stored[0].Z), -1001.0f);
  EXPECT_EQ(float(stored[1].X), 20.0f);
  // The stored centre moved, then a re-edit accepted: the one point moves
  // in place, the layer file holds no second one.
  TSpiralRingProps p;
  ASSERT_TRUE(ReadSpiralRingProperties(1, p));
  p.Centre = {kOpDraw, 15, 12, 0};
  testing::PutRecords(kSelectionFile, stored);
  WriteSpiralRingProperties(kSelectionFile, p);
  menus_.clear();
  AnswerMenus({kSpiralAccept});
  SpiralRingsCommand(0);
  stored = testing::GetRecords(ReliefDrawingLayerFile);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(float(stored[0].X), 15.0f);
  EXPECT_EQ(float(stored[1].Y), 12.0f);
  EXPECT_EQ(float(stored[0].Z), -1001.0f);
  EXPECT_FALSE(Exists("RO000001.TMR"));  // computed by the next recompute
}

TEST_F(StrandCommandsTest, NewSpiralGivesTheSelectedContoursBack) {
  const TRecords line = {{kOpMove, 1, 1, 0}, {kOpDraw, 9, 1, 0}};
  testing::PutRecords(kSelectionFile, line);
  AnswerMenus({1, kSpiralAccept});
  SpiralRingsCommand(1);
  EXPECT_EQ(testing::GetRecords(kIntermediateFile).size(), 2u);
  const TRecords stored = testing::GetRecords(ReliefDrawingLayerFile);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(float(stored[0].X), 20.0f);  // the centre, not the line
}

// The selected line cannot be given to the free contours (no room at all,
// none to grow, room for one of its two records): it stays selected, byte
// for byte, the free contours as they were, and no spiral is made.
TEST_F(StrandCommandsTest, NewSpiralKeepsTheSelectionWhenItCannotBeGivenBack) {
  UseReliefFileTexts();
  SilentMode = 0;  // the write error shows
  testing::PutRecords(kSelectionFile, {{kOpMove, 1, 1, 0}, {kOpDraw, 9, 1, 0}});
  testing::PutRecords(kIntermediateFile, {{kOpMove, 2, 2, 0}, {kOpDraw, 3, 2, 0}});
  const std::string selection = ReadFile(kSelectionFile);
  const std::string free = ReadFile(kIntermediateFile);
  const std::string relief = ReadFile(CurrentReliefName());
  for (const rlim_t limit : {rlim_t(0), rlim_t(free.size()), rlim_t(free.size() + 13)}) {
    SCOPED_TRACE(limit);
    menus_.clear();
    AnswerMenus({1, kSpiralAccept});
    uint32_t boxes = 0;
    {
      const testing::FileSizeLimit full(limit);
      boxes = testing::CountBoxesAnsweringEach([] { SpiralRingsCommand(1); });
    }
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
    EXPECT_EQ(ReadFile(kSelectionFile), selection);
    EXPECT_EQ(ReadFile(kIntermediateFile), free);
    EXPECT_TRUE(testing::GetRecords(ReliefDrawingLayerFile).empty());
    EXPECT_EQ(ReadFile(CurrentReliefName()), relief);
    platform::UseHeadlessBackend(800, 600);
  }
}

TEST_F(StrandCommandsTest, SpiralRecomputeUsesItsOwnStoredProfile) {
  AnswerMenus({1, kSpiralAccept});
  SpiralRingsCommand(1);
  const TRecords outline = testing::GetRecords(ReliefDrawingLayerFile);
  // Another object's profile took the work file; the cache is gone.
  testing::PutRecords(kProfilePreviewFile, {{kOpMove, 0, 3, 0}, {kOpDraw, 2, 3, 0}});
  DeleteFileQuiet("RO000001.TMR");
  Flat(40, 1.0f, 0.01f);
  testing::PutRecords(kSelectionFile, outline);
  RecomputeSpiralRingsObject(1);
  EXPECT_NEAR(At(30, 20), 90, 1);
  EXPECT_TRUE(Exists("RO000001.TMR"));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
