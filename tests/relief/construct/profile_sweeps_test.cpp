// The construction raster kernels and the profile sweeps on small rasters
// of 40 x 40 cells of 0.5 mm (X and Y 0 to 19.5), height step 0.01, origin
// (0, 0), Z offset 0. Expected counts are worked from the profiles by hand.
#include "relief/construct/profile_sweeps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/checked_files.h"
#include "relief/construct/construction_rasters.h"
#include "relief/construct/profile_band.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/raster_helpers.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "../model/relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Draw3D;
using testing::Move;
using testing::Records;

constexpr int16_t kEmpty = -32767;

TReliefRaster MakeRaster(uint16_t rows = 40, int32_t columns = 40) {
  TReliefRaster r;
  FillReliefHeader(r.Header, rows, columns, 0, 0, 0.5f, 0.5f, 0.01f, 0.0f, 0.0f, 0.0f, "Test");
  EXPECT_TRUE(AllocRasterRows(r));
  FillRaster(r, kEmpty);
  return r;
}
int16_t Cell(const TReliefRaster& r, float x, float y) {
  return r.Rows[size_t(std::lround(y / 0.5f))][size_t(std::lround(x / 0.5f))];
}

// A profile table from (d, height) points at factors 1.
std::unique_ptr<TProfileTableRec> Profile(std::vector<std::pair<float, float>> points) {
  std::vector<TProfilePointRec> p;
  for (auto [x, y] : points) p.push_back({uint8_t(p.empty() ? kOpMove : kOpDraw), x, y});
  auto t = std::make_unique<TProfileTableRec>();
  ResampleProfile(p, int32_t(p.size()), *t, 1.0f, 1.0f);
  return t;
}

class ProfileSweepsTest : public testing::ReliefFixture {
 protected:
  void TearDown() override {
    PendingErrorCode = 0;
    ReliefFixture::TearDown();
  }
};

// --- Unit profiles and scaling ---------------------------------------------------------

TEST_F(ProfileSweepsTest, UnitProfileShapesResampleTheTable) {
  std::array<float, kProfileSamples> h{};
  float length = 0, step = 0, end = 0;
  // Quarter round with a flat extension of 1: the rise over the first
  // half, then 5 to the end.
  UnitProfileShape(2, 5.0f, 1.0f, 1.0f, h, length, step, end);
  EXPECT_FLOAT_EQ(length, 2.0f);
  EXPECT_FLOAT_EQ(step, 2.0f / 9999.0f);
  EXPECT_FLOAT_EQ(end, 5.0f);
  for (int j = 5000; j < kProfileSamples; ++j) ASSERT_FLOAT_EQ(h[size_t(j)], 5.0f) << j;
  EXPECT_LT(h[4999], 5.0f);
  const double k = 5.0 * std::sin(1.0 / 6) * (2.0 / 9999) / (1 - std::cos(1.0 / 6));
  EXPECT_NEAR(h[1], k, 1e-5);
  EXPECT_NEAR(h[1], 0.01197, 1e-5);
  EXPECT_EQ(h[0], h[1]);

  // Shape 3 and any unknown number give the ramp of shape 1.
  std::array<float, kProfileSamples> ramp{}, other{};
  UnitProfileShape(1, 3.0f, 2.0f, 0.5f, ramp, length, step, end);
  EXPECT_FLOAT_EQ(length, 3.0f);  // (1 + 0.5) x 2
  EXPECT_FLOAT_EQ(end, 3.0f);
  EXPECT_FLOAT_EQ(ramp[9999], 3.0f);
  EXPECT_FLOAT_EQ(ramp[6666], 3.0f);  // flat over the last third
  EXPECT_LT(ramp[6000], 3.0f);
  for (int16_t shape : {3, 6, -1}) {
    float l2 = 0, s2 = 0, e2 = 0;
    UnitProfileShape(shape, 3.0f, 2.0f, 0.5f, other, l2, s2, e2);
    EXPECT_EQ(other, ramp) << shape;
    EXPECT_EQ(l2, length);
  }
  // The box: full height from the start.
  UnitProfileShape(0, 1.0f, 1.0f, 0.0f, h, length, step, end);
  EXPECT_FLOAT_EQ(end, 1.0f);
  EXPECT_FLOAT_EQ(h[5000], 1.0f);
}

TEST_F(ProfileSweepsTest, ScalingBringsTheHighestCellToTheWantedHeight) {
  TReliefRaster r = MakeRaster(1, 3);
  r.Rows[0][0] = 100;
  r.Rows[0][1] = 250;
  ScaleRasterToMaxHeight(r, 5.0f);
  EXPECT_EQ(r.Rows[0][0], 200);
  EXPECT_EQ(r.Rows[0][1], 500);
  EXPECT_EQ(r.Rows[0][2], kEmpty);
  EXPECT_EQ(r.Header.MaxHeight, 500);

  // Only negative heights: the factor is negative and the sign changes.
  TReliefRaster negative = MakeRaster(1, 2);
  negative.Rows[0][0] = -100;
  negative.Rows[0][1] = -50;
  ScaleRasterToMaxHeight(negative, 1.0f);
  EXPECT_EQ(negative.Rows[0][0], 200);
  EXPECT_EQ(negative.Rows[0][1], 100);

  // Nothing filled, or a top of exactly 0: unchanged.
  TReliefRaster empty = MakeRaster(2, 2);
  ScaleRasterToMaxHeight(empty, 3.0f);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(empty.Rows[size_t(i)][0], kEmpty);
  TReliefRaster zero = MakeRaster(1, 2);
  zero.Rows[0][0] = 0;
  zero.Rows[0][1] = -20;
  ScaleRasterToMaxHeight(zero, 3.0f);
  EXPECT_EQ(zero.Rows[0][1], -20);

  // Wider than 32,768 columns: the last cell is scaled too.
  TReliefRaster wide = MakeRaster(2, 40000);
  wide.Rows[1][39999] = 300;
  ScaleRasterToMaxHeight(wide, 6.0f);
  EXPECT_EQ(wide.Rows[1][39999], 600);
}

// --- The centred sweep ----------------------------------------------------------------

// A ridge falling from 2 mm on the path to 0 at 1 mm.
class CentredSweepTest : public ProfileSweepsTest {
 protected:
  void Sweep(Records path, uint8_t roundEnds, uint8_t hang, const TProfileTableRec& p) {
    float top = 0;
    ProfileMaxHeight(p, top);
    int32_t row = 0;
    SweepProfileAlongVectors(path, int32_t(path.size()), TBoxRec{}, raster_, row, p, top,
                             roundEnds, 0.0f, 0, hang, 0, 0);
  }
  TReliefRaster raster_ = MakeRaster();
  std::unique_ptr<TProfileTableRec> ridge_ = Profile({{0, 2}, {1, 0}});
};

TEST_F(CentredSweepTest, BandHeightFollowsTheDistanceFromThePath) {
  // No corner of the band lies on a row: its Y range is 4.2 to 6.2.
  Sweep({Move(2, 5.2f), Draw(12, 5.2f)}, 0, 0, *ridge_);
  EXPECT_EQ(Cell(raster_, 6, 5.0f), 160);  // d 0.2
  EXPECT_EQ(Cell(raster_, 6, 5.5f), 140);  // d 0.3
  EXPECT_EQ(Cell(raster_, 6, 6.0f), 40);   // d 0.8
  EXPECT_EQ(Cell(raster_, 6, 4.0f), kEmpty);
  EXPECT_EQ(Cell(raster_, 12.5f, 5.0f), kEmpty);  // flat end
  EXPECT_EQ(Cell(raster_, 1.5f, 5.0f), kEmpty);

  TReliefRaster round = MakeRaster();
  raster_ = std::move(round);
  Sweep({Move(2, 5.2f), Draw(12, 5.2f)}, 1, 0, *ridge_);
  EXPECT_EQ(Cell(raster_, 6, 5.0f), 160);
  // The end discs: (12.5, 5.0) lies 0.52 from the end on the disc's line.
  EXPECT_GT(Cell(raster_, 12.5f, 5.0f), 80);
  EXPECT_LT(Cell(raster_, 12.5f, 5.0f), 110);
  EXPECT_EQ(Cell(raster_, 12.5f, 5.0f), Cell(raster_, 1.5f, 5.0f));
}

TEST_F(CentredSweepTest, HangingProfileFollowsTheZOfThePath) {
  // Top 3 hanging from Z 2: heights from -1 upward; at or below 0.0005 none.
  auto p = Profile({{0, 3}, {1, 0}});
  Sweep({Draw3D(2, 5.2f, 2), Draw3D(12, 5.2f, 2)}, 0, 1, *p);
  EXPECT_EQ(Cell(raster_, 6, 5.0f), 140);         // -1 + 2.4
  EXPECT_EQ(Cell(raster_, 6, 6.0f), kEmpty);      // -1 + 0.6
  EXPECT_EQ(Cell(raster_, 6, 5.5f), 110);         // -1 + 2.1
}

TEST_F(CentredSweepTest, ShortSegmentGivesOneDiscAtItsStartAtTheHigherZ) {
  int32_t row = 0;
  SweepProfileSegment(Draw3D(5, 5, 1), Draw3D(5.3f, 5, 2), raster_, 0, 0, 0.0f, 1, 0, 0.0f,
                      *ridge_, row, TBoxRec{});
  // The disc's line for row 5.0 lies a tenth of a cell up (5.05): d 0.05
  // gives sample 499 of the ramp, 2 x (1 - 499 / 9999) + 2.
  EXPECT_EQ(Cell(raster_, 5, 5), 390);
  // Centred on the start, not the end.
  EXPECT_EQ(Cell(raster_, 4.5f, 5), Cell(raster_, 5.5f, 5));
  EXPECT_GT(Cell(raster_, 4.5f, 5), 200);
  EXPECT_EQ(Cell(raster_, 6.5f, 5), kEmpty);
}

TEST_F(CentredSweepTest, GrooveKeepsTheLowerValueAndRidgeTheHigher) {
  const Records crossing = {Move(2, 5.2f), Draw(12, 5.2f), Move(7.2f, 0.2f), Draw(7.2f, 10.2f)};
  struct Case {
    std::vector<std::pair<float, float>> points;
    int16_t expected;
  };
  // (7.5, 5.0) lies 0.2 from the first path and 0.3 from the second.
  for (const Case& c : {Case{{{0, 0}, {1, 2}}, 40}, Case{{{0, 2}, {1, 0}}, 160}}) {
    std::vector<TElementRec> profile;
    for (auto [x, y] : c.points) profile.push_back({uint8_t(profile.empty() ? 11 : 10), x, y, 0});
    testing::PutRecords("SPVERL.TMP", profile);
    TReliefRaster r = MakeRaster();
    Records path = crossing;
    int32_t row = 0;
    SweepProfileFile(path, int32_t(path.size()), TBoxRec{}, 0, 0, 0, 0.0f, 0, row, r);
    EXPECT_EQ(Cell(r, 7.5f, 5.0f), c.expected) << c.expected;
  }
}

TEST_F(CentredSweepTest, StreamSweepsLinkedContoursAndEqualsTheBlockSweep) {
  testing::PutRecords("SPVERL.TMP", {Move(0, 0), Draw(1, 2)});
  // Two contours, the second joined by a pen-up link.
  const Records path = {Move(2, 5.2f),     Draw(12, 5.2f),    Draw(12, 10.2f),
                        Draw(3, 15, -10000), Draw(9, 17.2f), Draw(15, 12)};
  testing::PutRecords("PATH.TMP", path);
  TReliefRaster streamed = MakeRaster();
  int32_t row = 0;
  SweepProfileFileStream("PATH.TMP", 1, 0, TBoxRec{}, streamed, row, 0, 0.0f);
  Records block = path;
  block[3].Op = kOpMove;
  TReliefRaster swept = MakeRaster();
  SweepProfileFile(block, int32_t(block.size()), TBoxRec{}, 0, 0, 0, 0.0f, 1, row, swept);
  int set = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      ASSERT_EQ(streamed.Rows[size_t(y)][size_t(x)], swept.Rows[size_t(y)][size_t(x)]) << x << " " << y;
      set += swept.Rows[size_t(y)][size_t(x)] != kEmpty;
    }
  EXPECT_GT(set, 100);
  // No segment across the link: the middle of (12, 10.2)-(3, 15) is empty.
  EXPECT_EQ(Cell(swept, 7.5f, 12.5f), kEmpty);
}

TEST_F(CentredSweepTest, StreamSweepsAContourLongerThanItsBufferInPieces) {
  // One contour of 200,003 records: 200,000 tiny steps from (2, 5.2) to
  // (3, 5.2), then a long segment to (16, 5.2) that crosses from the first
  // piece into the second, and one more. Swept in pieces that share their
  // joint record, it gives the raster of the whole contour swept at once,
  // the long segment's band included.
  testing::PutRecords("SPVERL.TMP", {Move(0, 0), Draw(1, 2)});
  Records path = {Move(2, 5.2f)};
  for (int i = 1; i <= 200000; ++i) path.push_back(Draw(2.0f + float(i) / 200000.0f, 5.2f));
  path.push_back(Draw(16, 5.2f));
  path.push_back(Draw(16, 9.2f));
  testing::PutRecords("LONG.TMP", path);
  TReliefRaster streamed = MakeRaster();
  int32_t row = 0;
  SweepProfileFileStream("LONG.TMP", 0, 0, TBoxRec{}, streamed, row, 0, 0.0f);
  TReliefRaster swept = MakeRaster();
  SweepProfileFile(path, int32_t(path.size()), TBoxRec{}, 0, 0, 0, 0.0f, 0, row, swept);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(streamed.Rows[size_t(y)][size_t(x)], swept.Rows[size_t(y)][size_t(x)]) << x << " " << y;
  EXPECT_EQ(Cell(swept, 10, 5.0f), 40);  // the long segment's band, d 0.2
}

TEST_F(CentredSweepTest, StreamSweepOnThreadsEqualsTheSweepOnOneThread) {
  // Each band of rows walks every contour reaching it and writes only its
  // own rows: the raster must be that of one thread, cell for cell. The
  // paths cross every row; the first segment's band has its corners on
  // rows (4 and 6), so its scan lines run a twentieth of a cell higher
  // from its top line on, across band borders; the second runs off the
  // raster's top and bottom, whose lines fall on the last and first rows.
  const Records outline = {Move(2, 5),          Draw(12, 5),        Draw(14.3f, 21),
                           Draw(3.1f, -1.5f),   Draw(9.7f, 11.3f),  Draw(2, 5),
                           Draw(8, 14, -10000), Draw(16.2f, 17.9f), Draw(17.1f, 2.4f)};
  // A 3D path under a hanging profile: cells at or below 0.0005 are left
  // alone, the rest hang from the path's Z.
  const Records hanging = {Move(1.5f, 18),          Draw3D(18, 17.4f, 2.5f),
                           Draw3D(10.2f, 1.3f, 0.4f), Draw3D(4, 9.6f, 1.8f),
                           Draw3D(4.2f, 9.6f, 1.8f), Draw3D(15, 6.1f, 2.2f)};
  struct Case {
    const char* what;
    std::vector<std::pair<float, float>> profile;
    const Records* path;
    uint8_t roundEnds, hang;
    float base;
  };
  const std::vector<Case> cases = {
      {"ridge, round ends: the greater wins", {{0, 2}, {1, 0}}, &outline, 1, 0, 0.0f},
      {"groove on a base: the lower wins, empty cells take any", {{0, 0}, {1.3f, 2}}, &outline,
       0, 0, 0.5f},
      {"hanging from a 3D path", {{0, 3}, {0.4f, 2.2f}, {1.1f, 0}}, &hanging, 1, 1, 0.0f},
  };
  struct Restore {
    ~Restore() { SweepThreads = 0; }
  } restore;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TElementRec> profile;
    for (auto [x, y] : c.profile) profile.push_back({uint8_t(profile.empty() ? 11 : 10), x, y, 0});
    testing::PutRecords("SPVERL.TMP", profile);
    testing::PutRecords("PATH.TMP", *c.path);
    auto run = [&](int32_t threads) {
      SweepThreads = threads;
      TReliefRaster r = MakeRaster();
      int32_t row = 0;
      SweepProfileFileStream("PATH.TMP", c.roundEnds, 0, TBoxRec{}, r, row, c.hang, c.base);
      EXPECT_EQ(PendingErrorCode, 0);
      return r;
    };
    const TReliefRaster one = run(1);
    int32_t set = 0, rowsSet = 0;
    for (int y = 0; y < 40; ++y) {
      int32_t inRow = 0;
      for (int x = 0; x < 40; ++x) inRow += one.Rows[size_t(y)][size_t(x)] != kEmpty;
      set += inRow;
      rowsSet += inRow > 0;
    }
    // Not two blank rasters alike: most rows are written.
    EXPECT_GT(set, 200);
    EXPECT_GE(rowsSet, 30);
    for (int32_t threads : {2, 3, 8}) {
      const TReliefRaster many = run(threads);
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
          ASSERT_EQ(many.Rows[size_t(y)][size_t(x)], one.Rows[size_t(y)][size_t(x)])
              << threads << " threads, cell " << x << " " << y;
    }
  }
}

TEST_F(CentredSweepTest, EscapeStopsAStreamSweepOnThreads) {
  struct Restore {
    ~Restore() { SweepThreads = 0; }
  } restore;
  SweepThreads = 4;
  testing::PutRecords("SPVERL.TMP", {Move(0, 2), Draw(1, 0)});
  Records path = {Move(1, 1)};
  for (int i = 0; i < 200; ++i) path.push_back(Draw(i % 2 == 0 ? 18.0f : 1.0f, 1 + 0.09f * i));
  testing::PutRecords("PATH.TMP", path);
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('J', testing::KeyStrokeOf("Esc")));
  int32_t row = 0;
  SweepProfileFileStream("PATH.TMP", 1, 0, TBoxRec{}, raster_, row, 0, 0.0f);
  EXPECT_EQ(LastMessageBox().text, "Abort the current operation?");
  EXPECT_EQ(PendingErrorCode, 1);
}

TEST_F(CentredSweepTest, AboveZeroSweepClipsAtTheOffset) {
  // A tool of 1 mm radius as a flat 1 mm cross-section, swept at Z 3 with
  // the offset 2.5: every cell within reach gets 1 + 3 - 2.5.
  auto flat = Profile({{0, 1}, {1, 1}});
  Records path = {Move(2, 5.2f, 3), Draw3D(12, 5.2f, 3)};
  path[0].Op = 27;
  SweepProfileAboveZero(path, 2, 2.5f, *flat, raster_);
  EXPECT_EQ(Cell(raster_, 6, 5.0f), 150);
  EXPECT_EQ(Cell(raster_, 12.5f, 5.0f), 150);  // the disc at the end
  TReliefRaster low = MakeRaster();
  path = {Move(2, 5.2f), Draw(12, 5.2f)};  // Z 0: 1 - 2.5 stays below
  SweepProfileAboveZero(path, 2, 2.5f, *flat, low);
  EXPECT_EQ(Cell(low, 6, 5.0f), kEmpty);
}

// --- The one-sided band ---------------------------------------------------------------

TEST_F(ProfileSweepsTest, LeftBandLiesInsideACounterClockwiseSquare) {
  auto ridge = Profile({{0, 2}, {1, 0}});
  const float corners[4][2] = {{1.5f, 1.5f}, {12.5f, 1.5f}, {12.5f, 12.5f}, {1.5f, 12.5f}};
  for (bool ccw : {true, false}) {
    SCOPED_TRACE(ccw);
    TReliefRaster r = MakeRaster();
    const Records square = testing::Square(2, 2, 12, 12, ccw);
    SweepProfileBand(square, 5, 0, 0, 0.0f, 0, *ridge, r);
    // The band's corners lie on rows, so its scan lines run a twentieth of
    // a cell higher: the row at 2.5 is scanned at 2.525 (d 0.525 inside),
    // the row at 1.5 at 1.525 (d 0.475 outside).
    if (ccw) {
      EXPECT_EQ(Cell(r, 7, 2.5f), 95);
      EXPECT_EQ(Cell(r, 7, 1.5f), kEmpty);
      for (auto& c : corners) EXPECT_EQ(Cell(r, c[0], c[1]), kEmpty);
      // Near a corner inside, the nearer side's distance: (2.5, 3.0),
      // scanned at 3.025, lies 0.5 from the left side, 1.025 from the bottom.
      EXPECT_EQ(Cell(r, 2.5f, 3.0f), 100);
    } else {
      EXPECT_EQ(Cell(r, 7, 1.5f), 105);
      EXPECT_EQ(Cell(r, 7, 2.5f), kEmpty);
      // The wedges fill each corner outside, on lines a tenth of a cell up:
      // 0.67 to 0.74 from the corner.
      for (auto& c : corners) {
        EXPECT_GE(Cell(r, c[0], c[1]), 51) << c[0] << " " << c[1];
        EXPECT_LE(Cell(r, c[0], c[1]), 66) << c[0] << " " << c[1];
      }
    }
    // The right band is the mirror of the left.
    TReliefRaster right = MakeRaster();
    SweepProfileBand(square, 5, 1, 0, 0.0f, 0, *ridge, right);
    EXPECT_EQ(Cell(right, 7, 1.5f), ccw ? 105 : kEmpty);
    EXPECT_EQ(Cell(right, 7, 2.5f), ccw ? kEmpty : 95);
  }
}

TEST_F(ProfileSweepsTest, OpenBandGetsCapsOnlyWithRoundEnds) {
  auto ridge = Profile({{0, 2}, {1, 0}});
  const Records line = {Move(4, 5.2f), Draw(12, 5.2f)};
  for (uint8_t round : {0, 1}) {
    TReliefRaster r = MakeRaster();
    SweepProfileBand(line, 2, 0, 0, 0.0f, round, *ridge, r);
    EXPECT_EQ(Cell(r, 8, 5.5f), 140);  // left of travel, d 0.3
    EXPECT_EQ(Cell(r, 8, 5.0f), kEmpty);
    // Quarter discs behind the start and beyond the end, on the band's side.
    EXPECT_EQ(Cell(r, 3.5f, 5.5f) != kEmpty, round == 1);
    EXPECT_EQ(Cell(r, 12.5f, 5.5f) != kEmpty, round == 1);
    EXPECT_EQ(Cell(r, 3.5f, 4.5f), kEmpty);
  }
}

TEST_F(ProfileSweepsTest, OverlappingBandsTakeTheNearestSegmentAndGapsAreClosed) {
  // Two parallel lines 1.5 mm apart, both bands to the left (upward), a
  // profile 2 - d over 1.5 mm: a cell takes the height of the nearest
  // segment only when it lies on that segment's band side.
  auto ridge = Profile({{0, 2}, {1.5f, 0.5f}});
  TReliefRaster r = MakeRaster();
  r.Rows[30][33] = 100;  // a single empty cell between 100 and 103
  r.Rows[30][31] = 103;
  const Records lines = {Move(2, 5.2f), Draw(12, 5.2f), Move(2, 6.7f), Draw(12, 6.7f)};
  SweepProfileBand(lines, 4, 0, 0, 0.0f, 0, *ridge, r);
  EXPECT_EQ(Cell(r, 7, 5.5f), 170);  // 0.3 above the lower line, its nearest
  // 0.7 and 0.2 below the upper line, which is nearer: left alone, where
  // the greater of the two bands would give 120 and 70.
  EXPECT_EQ(Cell(r, 7, 6.0f), kEmpty);
  EXPECT_EQ(Cell(r, 7, 6.5f), kEmpty);
  EXPECT_EQ(Cell(r, 7, 7.0f), 170);  // 0.3 above the upper line
  EXPECT_EQ(r.Rows[30][32], 102);    // (100 + 103) / 2 rounded to even
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
