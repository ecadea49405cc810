#include "raster/scan/scan_trace.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/drawing_device.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/scan_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using ScanTraceTest = testing::ScanFolder;
using Rows = std::vector<std::string>;

TScanImage ImageOf(const Rows& rows) {
  TScanImage img;
  img.Resize(int32_t((rows[0].size() + 7) / 8 * 8), int32_t(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      if (rows[r][c] == '#') img.Set(int32_t(c), int32_t(r), true);
  return img;
}

// The contours of a record list: each from its op-11 record on.
std::vector<std::vector<TElementRec>> Contours(const std::vector<TElementRec>& recs) {
  std::vector<std::vector<TElementRec>> out;
  for (const TElementRec& r : recs) {
    if (r.Op == kOpMove || out.empty()) out.emplace_back();
    out.back().push_back(r);
  }
  return out;
}

std::vector<TElementRec> ReadRecords(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<TElementRec> recs;
  TElementRec r{};
  while (in.read(reinterpret_cast<char*>(&r), sizeof r)) recs.push_back(r);
  return recs;
}

// Scale 1, no offset: pixel (c, r) at (c, height - r).
const TTraceScale kUnit{0.0, 0.0, 1.0, 1.0};

const Rows kBlock = {"................", "................", "................",
                     "......###.......", "......###.......", "......###.......",
                     "................", "................"};

// Every point lies on the outline of the box, the contour is closed, and
// the box is reached on all four sides.
void ExpectClosedAround(const std::vector<TElementRec>& c, float x1, float y1, float x2, float y2) {
  ASSERT_GE(c.size(), 5u);
  const float fx = c.front().X, fy = c.front().Y, lx = c.back().X, ly = c.back().Y;
  EXPECT_EQ(fx, lx);
  EXPECT_EQ(fy, ly);
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (const TElementRec& r : c) {
    const float x = r.X, y = r.Y;  // the record is packed
    const bool onSide = x == x1 || x == x2 || y == y1 || y == y2;
    EXPECT_TRUE(onSide) << x << ", " << y;
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  EXPECT_EQ(minX, x1);
  EXPECT_EQ(maxX, x2);
  EXPECT_EQ(minY, y1);
  EXPECT_EQ(maxY, y2);
}

TEST_F(ScanTraceTest, EdgeTracerGoesAroundABlockOnThePixelEdges) {
  bool stopped = true;
  const auto recs = TraceImageEdges(ImageOf(kBlock), 1, 0, kUnit, stopped);
  EXPECT_FALSE(stopped);
  const auto contours = Contours(recs);
  ASSERT_EQ(contours.size(), 1u);
  // Columns 6 to 8 and rows 3 to 5 (Y 5 to 3), half a pixel out.
  ExpectClosedAround(contours[0], 5.5f, 2.5f, 8.5f, 5.5f);
}

TEST_F(ScanTraceTest, BlockOnTheLeftBorderIsTracedAsIfColumnZeroWereWhite) {
  PutScan({"................", "................", "................", "###.............",
           "###.............", "###.............", "................", "................"});
  const std::string before = ScanBytes();
  ScanContourKind = 1;
  ScanSmoothing = 0;
  TraceScanEdges(1, 0, 0, Path("out.TMP"), 0.0f, 0.0f, 1.0f, 1.0f);
  const auto contours = Contours(ReadRecords(Path("out.TMP")));
  ASSERT_EQ(contours.size(), 1u);
  ExpectClosedAround(contours[0], 0.5f, 2.5f, 2.5f, 5.5f);
  EXPECT_EQ(ScanBytes(), before);
}

TEST_F(ScanTraceTest, RingGivesTwoContoursAndAPixelNone) {
  Rows ring(16, std::string(16, '.'));
  for (int r = 3; r <= 12; ++r)
    for (int c = 3; c <= 12; ++c)
      if (r < 6 || r > 9 || c < 6 || c > 9) ring[size_t(r)][size_t(c)] = '#';
  bool stopped = false;
  const auto contours = Contours(TraceImageEdges(ImageOf(ring), 1, 0, kUnit, stopped));
  ASSERT_EQ(contours.size(), 2u);
  // The outer outline, then the hole's: columns 6 to 9 and rows 6 to 9 are
  // white, so the hole's edges lie on the inner pixels' outer sides.
  ExpectClosedAround(contours[0], 2.5f, 3.5f, 12.5f, 13.5f);
  ExpectClosedAround(contours[1], 5.5f, 6.5f, 9.5f, 10.5f);

  Rows dot(6, std::string(8, '.'));
  dot[3][3] = '#';
  EXPECT_TRUE(TraceImageEdges(ImageOf(dot), 1, 0, kUnit, stopped).empty());
  EXPECT_TRUE(TraceImageCentres(ImageOf(dot), false, 1, 0, kUnit, stopped).empty());
}

TEST_F(ScanTraceTest, CentreTracerFollowsThePixelCentres) {
  bool stopped = false;
  const auto contours = Contours(TraceImageCentres(ImageOf(kBlock), false, 1, 0, kUnit, stopped));
  ASSERT_EQ(contours.size(), 1u);
  ExpectClosedAround(contours[0], 6.0f, 3.0f, 8.0f, 5.0f);
}

TEST_F(ScanTraceTest, StrengthTwelveLeavesTheFollowedPathAsItIs) {
  // The follower from (6, 3) with start direction 4 goes right along the top,
  // down the right side, back along the bottom and up to the start; strength
  // 12 has no kernel, corner factor 2 no corners, offset 0 no move.
  bool stopped = false;
  const auto recs =
      TraceImageSmooth(ImageOf(kBlock), 1000, 2.0f, 10.0f, 12, 0.0f, 6, kUnit, stopped);
  const float expected[9][2] = {{6, 5}, {7, 5}, {8, 5}, {8, 4}, {8, 3},
                                {7, 3}, {6, 3}, {6, 4}, {6, 5}};
  ASSERT_EQ(recs.size(), 9u);
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(recs[i].Op, i == 0 ? kOpMove : kOpDraw) << i;
    const float x = recs[i].X, y = recs[i].Y;
    EXPECT_EQ(x, expected[i][0]) << i;
    EXPECT_EQ(y, expected[i][1]) << i;
  }
}

TEST_F(ScanTraceTest, TwoByTwoBlockOnlyWithTheSkipMarkedCentreTracer) {
  const Rows square = {"........", "........", "...##...", "...##...", "........", "........"};
  bool stopped = false;
  EXPECT_TRUE(TraceImageEdges(ImageOf(square), 1, 0, kUnit, stopped).empty());
  EXPECT_TRUE(TraceImageCentres(ImageOf(square), false, 1, 0, kUnit, stopped).empty());
  EXPECT_EQ(Contours(TraceImageCentres(ImageOf(square), true, 1, 0, kUnit, stopped)).size(), 1u);
}

TEST_F(ScanTraceTest, SmoothingKernelsKeepAStraightClosedSquareSymmetric) {
  // A closed square of 8 points: smoothing pulls every point inwards by the
  // same amount on each side, so the centre stays.
  std::vector<double> xs = {0, 1, 2, 2, 2, 1, 0, 0, 0}, ys = {0, 0, 0, 1, 2, 2, 2, 1, 0};
  SmoothClosedContour(xs, ys, 2);
  // Corner (0,0): (1*(0,1) + 2*(0,0) + 1*(1,0)) / 4 = (0.25, 0.25).
  EXPECT_DOUBLE_EQ(xs[0], 0.25);
  EXPECT_DOUBLE_EQ(ys[0], 0.25);
  EXPECT_DOUBLE_EQ(xs[8], xs[0]);
  // Mid-side point (1,0) stays: (0 + 2 + 2) / 4 = 1.
  EXPECT_DOUBLE_EQ(xs[1], 1.0);
  EXPECT_DOUBLE_EQ(ys[1], 0.0);
  std::vector<double> same = xs;
  SmoothClosedContour(xs, ys, 12);  // no kernel at level 12
  EXPECT_EQ(xs, same);
}

// A scan 524288 pixels wide holds one row a block (524280 div width is 0,
// taken as 1), so a budget of a few blocks pages rows in and out all the time
// while the shapes near its left end are followed up and down.
TEST_F(ScanTraceTest, TracingInASmallBudgetGivesTheSameFileAsInMemory) {
  const int32_t width = 524288, height = 40;
  TScanImage img;
  img.Resize(width, height);
  auto fill = [&](int32_t c1, int32_t r1, int32_t c2, int32_t r2, bool on) {
    for (int32_t r = r1; r <= r2; ++r)
      for (int32_t c = c1; c <= c2; ++c) img.Set(c, r, on);
  };
  fill(3, 2, 30, 37, true);  // a tall ring with a hole
  fill(8, 6, 25, 33, false);
  fill(12, 10, 20, 14, true);  // an island in the hole
  for (int32_t r = 3; r < 36; ++r) fill(40 + r, r, 44 + r, r, true);  // a slanted bar
  fill(width - 20, 5, width - 1, 30, true);  // against the right border
  PutImage(img);
  const std::string scanBefore = ScanBytes();
  ScanContourKind = 1;
  ScanSmoothing = 2;
  const size_t block = size_t(width) / 8;
  struct Engine {
    const char* name;
    void (*run)(const std::string&);
  };
  const Engine engines[] = {
      {"edges", [](const std::string& o) { TraceScanEdges(0, 0, 0, o, -0.5f, 0.5f, 1.0f, 1.0f); }},
      {"centres",
       [](const std::string& o) { TraceScanCentres(0, 0, 0, o, 1, 0.0f, 0.0f, 1.0f, 1.0f); }},
      {"corners", [](const std::string& o) { TraceScanCorners(0, 0, 0, o, 0.0f, 0.0f, 1.0f, 1.0f); }},
      {"smooth", [](const std::string& o) { TraceScanSmoothDefault(o, -0.5f, 0.5f, 1.0f, 1.0f); }},
  };
  for (const Engine& e : engines) {
    SetScanTraceMemoryBudget(0);
    e.run(Path("whole.TMP"));
    const std::string whole = ReadFile("whole.TMP");
    // Three contours at least: the ring's two outlines and the bar.
    EXPECT_GE(whole.size(), 3 * 7 * sizeof(TElementRec)) << e.name;
    for (size_t slots : {1, 2, 3}) {
      SetScanTraceMemoryBudget(slots * 2 * block);
      e.run(Path("paged.TMP"));
      EXPECT_EQ(ReadFile("paged.TMP"), whole) << e.name << " in " << slots << " blocks";
      EXPECT_EQ(PendingErrorCode, 0) << e.name;
    }
  }
  SetScanTraceMemoryBudget(0);
  EXPECT_EQ(ScanBytes(), scanBefore);
}

// Each step of the follower is drawn as it is taken: at zoom 2 the line runs
// through the pixel centres of the block's outline (columns 6 to 8, rows 3
// to 5 at 12 to 16 and 6 to 10), not along the traced edge half a pixel out.
TEST_F(ScanTraceTest, EachFollowedStepIsDrawnOverThePreview) {
  testing::EnsureHeadlessWindow();
  const int16_t kept[4] = {ScreenLeft, ScreenTop, ScreenRight, ScreenBottom};
  ScreenLeft = 10, ScreenTop = 10, ScreenRight = 399, ScreenBottom = 299;
  PutScan(kBlock);
  ScanContourKind = 1;
  ScanSmoothing = 0;
  const int32_t left = ScreenLeft, first = ScreenTop + 20;
  auto pixel = [&](int32_t x, int32_t y) {
    return platform::Framebuffer().At(left + x, first + y) & platform::kPixelMask;
  };
  // Colour 1 as the screen shows it, from a line of our own beside the block.
  SetColorMode(platform::kRop2CopyPen, 1);
  DrawLine(left + 40, first + 40, left + 42, first + 40);
  const uint32_t ink = pixel(40, 40);
  ASSERT_NE(pixel(14, 8), ink);
  auto drawn = [&](int32_t x, int32_t y) { return pixel(x, y) == ink; };
  ASSERT_FALSE(drawn(14, 8));
  ASSERT_FALSE(drawn(12, 8));
  TraceScanEdges(2, first, 0, Path("out.TMP"), -0.5f, 0.5f, 1.0f, 1.0f);
  for (const auto& [x, y] : {std::pair{12, 6}, {14, 6}, {16, 6}, {16, 8}, {16, 10}, {14, 10},
                            {12, 10}, {12, 8}})
    EXPECT_TRUE(drawn(x, y)) << x << ", " << y;
  EXPECT_FALSE(drawn(14, 8));  // the block's middle
  EXPECT_FALSE(drawn(11, 8));  // where the edge contour lies
  EXPECT_FALSE(drawn(17, 8));
  ScreenLeft = kept[0], ScreenTop = kept[1], ScreenRight = kept[2], ScreenBottom = kept[3];
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
