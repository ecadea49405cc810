#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/contour_chaining.h"
#include "machining/contour_crossings.h"
#include "machining/vector_optimisation.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::ArrayOf;
using testing::Records;
using testing::SplitContours;

class ContourEngines : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    SilentMode = 1;
    ReliefState = 0;
  }
  void TearDown() override {
    SilentMode = 0;
    TempProgramFolder::TearDown();
  }
};

// Brute force: proper crossings of all segment pairs that are not neighbours
// in the record list, and pairs of non-move points closer than 0.001.
std::pair<int, int> BruteForce(const Records& r) {
  int cross = 0, close = 0;
  for (size_t i = 1; i < r.size(); ++i) {
    if (r[i].Op == kOpMove) continue;
    for (size_t j = i + 2; j < r.size(); ++j) {
      if (r[j].Op == kOpMove) continue;
      const double ax = r[i - 1].X, ay = r[i - 1].Y, bx = r[i].X, by = r[i].Y;
      const double cx = r[j - 1].X, cy = r[j - 1].Y, dx = r[j].X, dy = r[j].Y;
      const double den = (bx - ax) * (dy - cy) - (by - ay) * (dx - cx);
      if (den == 0) continue;
      const double u = ((cx - ax) * (dy - cy) - (cy - ay) * (dx - cx)) / den;
      const double v = ((cx - ax) * (by - ay) - (cy - ay) * (bx - ax)) / den;
      if (u > 0.00001 && u < 0.999999 && v > 0.00001 && v < 0.999999) ++cross;
    }
    for (size_t j = i + 1; j < r.size(); ++j)
      if (r[j].Op != kOpMove && std::hypot(r[j].X - r[i].X, r[j].Y - r[i].Y) < 0.001) ++close;
  }
  return {cross, close};
}

TEST_F(ContourEngines, CrossingSearchAgreesWithBruteForceInOneTile) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(0, 10);
  for (int round = 0; round < 20; ++round) {
    Records r;
    for (int c = 0; c < 4; ++c) {
      r.push_back(Move(u(rng), u(rng)));
      for (int k = 0; k < 4; ++k) r.push_back(Draw(u(rng), u(rng)));
    }
    ASSERT_LT(r.size(), 40u);  // round(sqrt(20 / 80)) = 1 tile: every pair once
    const auto [cross, close] = BruteForce(r);
    TCrossingMarks marks;
    bool abort = false;
    int32_t crossings = 0, coincident = 0;
    FindContourCrossings(ArrayOf(r), marks, 0, abort, crossings, coincident, 0, 1);
    EXPECT_EQ(crossings, cross) << round;
    EXPECT_EQ(coincident, close) << round;
    EXPECT_EQ(marks.X.size(), size_t(cross + close));
  }
}

TEST_F(ContourEngines, TiledSearchFindsEveryCrossingOfAGrid) {
  // 60 long vertical and 60 horizontal lines (240 records, 2 x 2 tiles):
  // each of the 3600 crossings is found at least once.
  Records r;
  for (int k = 0; k < 60; ++k) {
    r.push_back(Move(k + 0.5f, -1));
    r.push_back(Draw(k + 0.5f, 61));
  }
  for (int k = 0; k < 60; ++k) {
    r.push_back(Move(-1, k + 0.25f));
    r.push_back(Draw(61, k + 0.25f));
  }
  TCrossingMarks marks;
  bool abort = false;
  int32_t crossings = 0, coincident = 0;
  FindContourCrossings(ArrayOf(r), marks, 0, abort, crossings, coincident, 0, 1);
  EXPECT_GE(crossings, 3600);
  std::set<std::pair<int, int>> seen;
  for (size_t k = 0; k < marks.X.size(); ++k)
    seen.insert({int(std::floor(marks.X[k])), int(std::floor(marks.Y[k]))});
  EXPECT_EQ(seen.size(), 3600u);
  // Stop at the first.
  marks = {};
  crossings = 0;
  FindContourCrossings(ArrayOf(r), marks, 1, abort, crossings, coincident, 0, 1);
  EXPECT_TRUE(abort);
  EXPECT_EQ(crossings, 1);
}

TEST_F(ContourEngines, HasCrossingsCases) {
  PutRecords("E.TMP", {Move(0, 0), Draw(10, 10), Draw(10, 0), Draw(0, 10), Draw(0, 0)});
  EXPECT_TRUE(HasContourCrossings("E.TMP", 0));
  PutRecords("S.TMP", {Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 10), Draw(0, 0)});
  EXPECT_FALSE(HasContourCrossings("S.TMP", 0));
  PutRecords("N.TMP", {});
  EXPECT_FALSE(HasContourCrossings("N.TMP", 0));
  EXPECT_TRUE(CheckContourCrossings("N.TMP", 0, 0, 0));
  PutRecords("D.TMP", {Draw(NAN, 0), Move(INFINITY, 1), Draw(1e30f, 0), Draw(0, 0), {77, 1, 1, 1}});
  HasContourCrossings("D.TMP", 0);  // no crash
}

TEST_F(ContourEngines, LoopRemovalCutsASmallLoop) {
  // The bottom edge runs past x = 5, turns up and back and crosses itself
  // at (5, 0): the two loop points go and the vertex moves to the crossing.
  PutRecords("L.TMP", {Move(0, 0), Draw(6, 0), Draw(6, 1), Draw(5, 1), Draw(5, -1), Draw(10, 0),
                       Draw(10, 10), Draw(0, 10), Draw(0, 0)});
  RemoveContourLoops("L.TMP");
  const Records r = GetRecords("L.TMP");
  EXPECT_EQ(BruteForce(r).first, 0);
  ASSERT_EQ(r.size(), 7u);
  EXPECT_NEAR(r[1].X, 5.0f, 1e-5);
  EXPECT_NEAR(r[1].Y, 0.0f, 1e-5);
  EXPECT_EQ(+r[2].Y, -1.0f);
  EXPECT_EQ(+r[0].X, +r.back().X);  // the move sits on the last kept point
}

TEST_F(ContourEngines, OptimiseWindowsAndSmallContours) {
  // A straight contour of 700 collinear points keeps its ends and one point
  // at each window border.
  Records line{Move(0, 0)};
  for (int k = 1; k < 700; ++k) line.push_back(Draw(float(k) * 0.1f, 0));
  PutRecords("W.TMP", line);
  OptimizeVectorFile("W.TMP", 2, 0, 0.0f, 0.0f, 0.0f, 0.001f, 0.0005f, 256);
  const Records w = GetRecords("W.TMP");
  EXPECT_GE(w.size(), 3u);
  EXPECT_LE(w.size(), 6u);
  EXPECT_NEAR(+w.back().X, 69.9f, 1e-3);
  // A small clockwise contour is dropped by the first pass of the clean-up,
  // a small counter-clockwise one survives it (leftmost crossing runs down)
  // and goes in the second pass after the reversal.
  PutRecords("C.TMP", {Move(0, 0), Draw(0.005f, 0), Draw(0.005f, 0.005f), Draw(0, 0.005f),
                       Draw(0, 0), Move(10, 10), Draw(20, 10), Draw(20, 20), Draw(10, 20),
                       Draw(10, 10)});
  EXPECT_FALSE(CleanContourFile("C.TMP", 0.5f));
  const auto contours = SplitContours(GetRecords("C.TMP"));
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_EQ(+contours[0][0].X, 10.0f);
}

TEST_F(ContourEngines, ShortSegments) {
  auto run = [](std::initializer_list<float> xs) {
    Records r;
    for (float x : xs) r.push_back(r.empty() ? Move(x, 0) : Draw(x, 0));
    PutRecords("R.TMP", r);
    RemoveShortSegments("R.TMP", 1.0f);
    std::vector<float> out;
    for (const TElementRec& e : GetRecords("R.TMP")) out.push_back(+e.X);
    return out;
  };
  EXPECT_EQ(run({0, 5, 5.5f, 10}), (std::vector<float>{0, 4, 5.5f, 10}));
  EXPECT_EQ(run({0, 2, 2.5f, 10}), (std::vector<float>{0, 2.5f, 10}));
}

TEST_F(ContourEngines, ChainingCoversExactlyTheInputSegments) {
  // Shuffled, partly reversed unit segments round 30 squares: every square
  // closes, and the chained segments are the input segments.
  std::mt19937 rng(5);
  std::vector<std::array<float, 4>> segs;
  for (int s = 0; s < 30; ++s) {
    const float x = float(s % 6) * 3, y = float(s / 6) * 3;
    const float c[5][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}, {x, y}};
    for (int k = 0; k < 4; ++k) segs.push_back({c[k][0], c[k][1], c[k + 1][0], c[k + 1][1]});
  }
  std::shuffle(segs.begin(), segs.end(), rng);
  Records in;
  std::multiset<std::array<float, 4>> want;
  auto key = [](float a, float b, float c, float d) {
    return std::make_tuple(a, b) < std::make_tuple(c, d) ? std::array<float, 4>{a, b, c, d}
                                                        : std::array<float, 4>{c, d, a, b};
  };
  for (auto& s : segs) {
    if (rng() & 1) std::swap(s[0], s[2]), std::swap(s[1], s[3]);
    in.push_back(Move(s[0], s[1]));
    in.push_back(Draw(s[2], s[3]));
    want.insert(key(s[0], s[1], s[2], s[3]));
  }
  PutRecords("CH.TMP", in);
  ChainContours("CH.TMP", kChainNoWarning, 0, 0.001f);
  const Records out = GetRecords("CH.TMP");
  const auto contours = SplitContours(out);
  EXPECT_EQ(contours.size(), 30u);
  std::multiset<std::array<float, 4>> got;
  for (const auto& c : contours) {
    EXPECT_EQ(c.size(), 5u);
    EXPECT_EQ(+c.front().X, +c.back().X);
    for (size_t k = 1; k < c.size(); ++k) got.insert(key(c[k - 1].X, c[k - 1].Y, c[k].X, c[k].Y));
  }
  EXPECT_EQ(got, want);
}

TEST_F(ContourEngines, OpenPiecesMeetingAtACornerBecomeOneContour) {
  // Head to tail, and both drawn outward from the shared corner: one open
  // chain through the corner, whichever way it runs.
  const std::vector<Records> cases = {
      {Move(0, 0), Draw(10, 0), Move(10, 0), Draw(10, 10)},
      {Move(10, 0), Draw(0, 0), Move(10, 0), Draw(10, 10)},
  };
  for (const Records& in : cases) {
    PutRecords("CO.TMP", in);
    ChainContours("CO.TMP", kChainNoWarning, 0, 0.001f);
    const auto contours = SplitContours(GetRecords("CO.TMP"));
    ASSERT_EQ(contours.size(), 1u);
    const auto& c = contours[0];
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(+c[1].X, 10.0f);
    EXPECT_EQ(+c[1].Y, 0.0f);
    EXPECT_EQ(+c[0].X + c[2].X, 10.0f);  // the ends are (0,0) and (10,10)
    EXPECT_EQ(+c[0].Y + c[2].Y, 10.0f);
    EXPECT_EQ(PendingErrorCode, 0);
  }
}

TEST_F(ContourEngines, QuietChainingBridgesAndClearsErrors) {
  PutRecords("Q.TMP", {Move(0, 0), Draw(10, 0), Move(10.3f, 0), Draw(10, 10), Draw(0, 10),
                       Draw(0, 0.2f)});
  EXPECT_TRUE(ChainContoursQuiet("Q.TMP"));
  const auto contours = SplitContours(GetRecords("Q.TMP"));
  ASSERT_EQ(contours.size(), 1u);  // joined at 0.64 (gaps 0.3 and 0.2)
  EXPECT_EQ(+contours[0].front().X, +contours[0].back().X);
  PutRecords("Q.TMP", {Move(0, 0)});
  EXPECT_TRUE(ChainContoursQuiet("Q.TMP"));
  EXPECT_EQ(PendingErrorCode, 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
