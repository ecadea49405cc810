// Boolean merge of contour sets: the outlines of two overlapping squares,
// and the area identity |A u B| = |A| + |B| - |A n B| on random polygons.
#include "geometry/boolean_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "toolpaths/helix_paths.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;

using testing::Square;

// The signed area of every contour, added up.
double Area(const Records& r) {
  double sum = 0;
  for (const Records& c : testing::SplitContours(r)) {
    for (size_t i = 1; i < c.size(); ++i) {
      sum += double(c[i - 1].X) * c[i].Y - double(c[i].X) * c[i - 1].Y;
    }
  }
  return sum / 2;
}

// The corners of a closed contour: points where the direction turns.
std::vector<std::pair<float, float>> Corners(const Records& c) {
  std::vector<std::pair<double, double>> p;
  for (const TElementRec& r : c) {
    if (p.empty() || std::hypot(p.back().first - r.X, p.back().second - r.Y) > 1e-4) {
      p.emplace_back(double(r.X), double(r.Y));
    }
  }
  if (p.size() > 1 && std::hypot(p.back().first - p[0].first, p.back().second - p[0].second) < 1e-4) {
    p.pop_back();
  }
  std::vector<std::pair<float, float>> out;
  const size_t n = p.size();
  for (size_t i = 0; i < n; ++i) {
    const auto& a = p[(i + n - 1) % n];
    const auto& b = p[i];
    const auto& c2 = p[(i + 1) % n];
    const double cross = (b.first - a.first) * (c2.second - b.second) -
                         (b.second - a.second) * (c2.first - b.first);
    if (std::fabs(cross) > 1e-6) out.emplace_back(float(b.first), float(b.second));
  }
  return out;
}

class BooleanMergeTest : public testing::SilentProgramFolder {
 protected:
  Records Merge(const Records& a, const Records& b, uint8_t modeA, uint8_t modeB) {
    testing::PutRecords("SA.TMP", a);
    testing::PutRecords("SB.TMP", b);
    EXPECT_TRUE(MergeContourSets("SA.TMP", "SB.TMP", "R.TMP", false, modeB, modeA));
    return testing::GetRecords("R.TMP");
  }
};

TEST_F(BooleanMergeTest, TwoOverlappingSquares) {
  const Records a = Square(0, 0, 10, 10), b = Square(5, 5, 15, 15);
  const Records u = Merge(a, b, kMergeKeepOutside, kMergeKeepOutside);
  ASSERT_EQ(testing::SplitContours(u).size(), 1u);
  EXPECT_EQ(Corners(u).size(), 8u);
  EXPECT_NEAR(std::fabs(Area(u)), 175, 1e-3);

  const Records common = Merge(a, b, kMergeKeepInside, kMergeKeepInside);
  ASSERT_EQ(testing::SplitContours(common).size(), 1u);
  const auto inner = Corners(common);
  ASSERT_EQ(inner.size(), 4u);
  for (const auto& [x, y] : inner) {
    EXPECT_TRUE((x == 5 || x == 10) && (y == 5 || y == 10)) << x << " " << y;
  }
  EXPECT_NEAR(std::fabs(Area(common)), 25, 1e-3);

  const Records l = Merge(a, b, kMergeKeepOutside, kMergeKeepInside);  // A less B
  ASSERT_EQ(testing::SplitContours(l).size(), 1u);
  EXPECT_EQ(Corners(l).size(), 6u);
  EXPECT_NEAR(std::fabs(Area(l)), 75, 1e-3);
}

TEST_F(BooleanMergeTest, CutWithKeepsAInsideBAndDropsB) {
  const Records out = Merge(Square(0, 0, 10, 10), Square(5, 5, 15, 15), kMergeKeepInside,
                            kMergeNothing);
  // Unchained pieces of A inside B: the corner path (10,5)-(10,10)-(5,10).
  ASSERT_FALSE(out.empty());
  for (const TElementRec& r : out) {
    EXPECT_GE(+r.X, 5.0f - 1e-4f);
    EXPECT_GE(+r.Y, 5.0f - 1e-4f);
    EXPECT_LE(+r.X, 10.0f + 1e-4f);
  }
}

TEST_F(BooleanMergeTest, TouchingAtTheStartIsNotACut) {
  // Segment (0,0)-(10,0) starts on B's edge x = 0: one piece, kept whole.
  testing::PutRecords("SA.TMP", {Move(0, 0), Draw(10, 0)});
  const Records other = Square(-5, -5, 0, 5);
  const TElementArray o = testing::ArrayOf(other);
  ASSERT_TRUE(SplitAtIntersections(o, o.Count, "SA.TMP", false, "P.TMP"));
  const Records pieces = testing::GetRecords("P.TMP");
  EXPECT_EQ(std::count_if(pieces.begin(), pieces.end(),
                          [](const TElementRec& r) { return r.Op == kOpMove; }),
            1);
}

TEST_F(BooleanMergeTest, PointInsideLowersTheRayAtAVertexHeight) {
  const Records sq = Square(0, 0, 10, 10);
  EXPECT_TRUE(PointInsideContours(5, 5, sq.data(), int32_t(sq.size())));
  EXPECT_FALSE(PointInsideContours(5, 15, sq.data(), int32_t(sq.size())));
  // A diamond whose left vertex lies at the ray's height.
  const Records diamond{Move(0, 5), Draw(5, 0), Draw(10, 5), Draw(5, 10), Draw(0, 5)};
  EXPECT_TRUE(PointInsideContours(5, 5, diamond.data(), 5));
  EXPECT_FALSE(PointInsideContours(5, 12, diamond.data(), 5));
}

// Without a frame file the work area stands for the frame: the spiral
// fills the area between it and the contours.
TEST_F(BooleanMergeTest, SpiralFillCoversTheFrameLessTheContours) {
  const TBoxRec savedArea = WorkArea;
  WorkArea = TBoxRec{{1, 0, 0}, {5, 40, 40}};
  WriteHelixPathHook = WriteHelixPath;
  testing::PutRecords("C.TMP", Square(10, 10, 30, 30));
  FillContoursWithSpiral("C.TMP", "F.TMP", 3, 1.0f);
  WriteHelixPathHook = nullptr;
  WorkArea = savedArea;
  const Records out = testing::GetRecords("F.TMP");
  ASSERT_GT(out.size(), 100u);
  for (size_t i = 1; i < out.size(); ++i) {
    const TElementRec& r = out[i];
    EXPECT_TRUE(r.X >= -1e-3f && r.X <= 40 + 1e-3f && r.Y >= -1e-3f && r.Y <= 40 + 1e-3f);
    if (r.Op != kOpDraw) continue;
    // No drawn piece runs through the square's inside.
    const float mx = (r.X + out[i - 1].X) / 2, my = (r.Y + out[i - 1].Y) / 2;
    EXPECT_FALSE(mx > 10.01f && mx < 29.99f && my > 10.01f && my < 29.99f) << mx << " " << my;
  }
}

// Sets that share edges and corners: each pair's union, common part and
// both differences, by the area of the result (outer outlines turn
// counter-clockwise and holes clockwise, so the signed areas add up to it).
TEST_F(BooleanMergeTest, SharedEdgesAndCorners) {
  struct Case {
    const char* name;
    Records a, b;
    double unionArea, common, aLessB, bLessA;
    size_t unionContours;
  };
  const Records triangleLow{Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 0)};
  const Records triangleHigh{Move(0, 0), Draw(10, 10), Draw(0, 10), Draw(0, 0)};
  const Case cases[] = {
      {"identical squares", Square(0, 0, 10, 10), Square(0, 0, 10, 10), 100, 100, 0, 0, 1},
      {"identical, other start and turn", Square(0, 0, 10, 10),
       {Move(10, 10), Draw(10, 0), Draw(0, 0), Draw(0, 10), Draw(10, 10)}, 100, 100, 0, 0, 1},
      {"half-shared edges", Square(0, 0, 10, 10), Square(5, 0, 15, 10), 150, 50, 50, 50, 1},
      {"one shared edge", Square(0, 0, 10, 10), Square(10, 0, 20, 10), 200, 0, 100, 100, 1},
      {"part of an edge", Square(0, 0, 10, 10), Square(10, 2, 14, 6), 116, 0, 100, 16, 1},
      {"inside, sharing a corner", Square(0, 0, 10, 10), Square(0, 0, 4, 4), 100, 16, 84, 0, 1},
      {"shared diagonal", triangleLow, triangleHigh, 100, 0, 50, 50, 1},
      // One outline through the shared corner or two: either reads the same.
      {"corner to corner", Square(0, 0, 5, 5), Square(5, 5, 10, 10), 50, 0, 25, 25, 0},
  };
  for (const Case& c : cases) {
    const Records u = Merge(c.a, c.b, kMergeKeepOutside, kMergeKeepOutside);
    EXPECT_NEAR(Area(u), c.unionArea, 1e-3) << c.name;
    if (c.unionContours > 0) {
      EXPECT_EQ(testing::SplitContours(u).size(), c.unionContours) << c.name;
    }
    const double common = Area(Merge(c.a, c.b, kMergeKeepInside, kMergeKeepInside));
    const double aLessB = Area(Merge(c.a, c.b, kMergeKeepOutside, kMergeKeepInside));
    const double bLessA = Area(Merge(c.a, c.b, kMergeKeepInside, kMergeKeepOutside));
    EXPECT_NEAR(common, c.common, 1e-3) << c.name;
    EXPECT_NEAR(aLessB, c.aLessB, 1e-3) << c.name;
    EXPECT_NEAR(bLessA, c.bLessA, 1e-3) << c.name;
  }
  // The union of two squares that share an edge is one outline, the
  // rectangle's four corners, counter-clockwise.
  const Records u = Merge(Square(0, 0, 10, 10), Square(10, 0, 20, 10), kMergeKeepOutside,
                          kMergeKeepOutside);
  ASSERT_EQ(testing::SplitContours(u).size(), 1u);
  EXPECT_EQ(Corners(u).size(), 4u);
  EXPECT_NEAR(Area(u), 200, 1e-3);
}

// A polygon on the unit grid: a histogram of columns standing on one of the
// four sides of its box, counter-clockwise. Two of them share edges, parts
// of edges and corners wherever the grid puts them, and every unit cell
// lies wholly inside or outside, so cell centres give exact areas.
Records GridHistogram(std::mt19937& rng, int x0, int y0) {
  const int width = 2 + int(rng() % 5);
  std::vector<std::pair<float, float>> p{{0, 0}, {float(width), 0}};
  for (int i = width; i > 0; --i) {
    const float h = float(1 + rng() % 5);
    p.emplace_back(float(i), h);
    p.emplace_back(float(i - 1), h);
  }
  const int side = int(rng() % 4);
  Records out;
  p.erase(std::unique(p.begin(), p.end()), p.end());
  for (const auto& [u, v] : p) {
    // Rotations by quarter turns keep the turning sense.
    const float x = side == 0 ? u : side == 1 ? -v : side == 2 ? -u : v;
    const float y = side == 0 ? v : side == 1 ? u : side == 2 ? -v : -u;
    const float px = float(x0) + x, py = float(y0) + y;
    out.push_back(out.empty() ? Move(px, py) : Draw(px, py));
  }
  out.push_back(Draw(out[0].X, out[0].Y));
  return out;
}

// Even-odd inside of a record list (an oracle of its own, not the engine's).
bool InsideRecords(double x, double y, const Records& r) {
  bool in = false;
  for (const Records& c : testing::SplitContours(r)) {
    for (size_t i = 1; i < c.size(); ++i) {
      const double x0 = c[i - 1].X, y0 = c[i - 1].Y, x1 = c[i].X, y1 = c[i].Y;
      if ((y0 > y) != (y1 > y) && x < x0 + (y - y0) / (y1 - y0) * (x1 - x0)) in = !in;
    }
  }
  return in;
}

TEST_F(BooleanMergeTest, GridPolygonsSharingEdgesAndCorners) {
  std::mt19937 rng(54);
  struct Op {
    uint8_t modeA, modeB;
    bool (*keep)(bool, bool);
  };
  const Op ops[] = {
      {kMergeKeepOutside, kMergeKeepOutside, [](bool a, bool b) { return a || b; }},
      {kMergeKeepInside, kMergeKeepInside, [](bool a, bool b) { return a && b; }},
      {kMergeKeepOutside, kMergeKeepInside, [](bool a, bool b) { return a && !b; }},
      {kMergeKeepInside, kMergeKeepOutside, [](bool a, bool b) { return b && !a; }},
  };
  for (int trial = 0; trial < 30; ++trial) {
    const Records a = GridHistogram(rng, int(rng() % 3), int(rng() % 3));
    const Records b = GridHistogram(rng, int(rng() % 3), int(rng() % 3));
    for (size_t k = 0; k < std::size(ops); ++k) {
      const Records out = Merge(a, b, ops[k].modeA, ops[k].modeB);
      double want = 0;
      int wrongCells = 0;
      for (int y = -8; y < 10; ++y) {
        for (int x = -8; x < 10; ++x) {
          const double cx = x + 0.5, cy = y + 0.5;
          const bool in = ops[k].keep(InsideRecords(cx, cy, a), InsideRecords(cx, cy, b));
          want += in ? 1 : 0;
          wrongCells += InsideRecords(cx, cy, out) != in;
        }
      }
      EXPECT_EQ(wrongCells, 0) << "trial " << trial << " op " << k;
      EXPECT_NEAR(Area(out), want, 1e-3) << "trial " << trial << " op " << k;
      for (const Records& c : testing::SplitContours(out)) {
        ASSERT_GE(c.size(), 4u) << "trial " << trial << " op " << k;
        EXPECT_NEAR(c.front().X, c.back().X, 1e-3) << "trial " << trial << " op " << k;
        EXPECT_NEAR(c.front().Y, c.back().Y, 1e-3) << "trial " << trial << " op " << k;
      }
    }
  }
}

Records RandomStar(std::mt19937& rng, double cx, double cy) {
  std::uniform_real_distribution<double> radius(3, 10), jitter(-0.2, 0.2);
  const int n = 7 + int(rng() % 10);
  Records out;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * (i + 0.5 + jitter(rng)) / n, r = radius(rng);
    const float x = float(cx + r * std::cos(a)), y = float(cy + r * std::sin(a));
    out.push_back(i == 0 ? Move(x, y) : Draw(x, y));
  }
  out.push_back(Draw(out[0].X, out[0].Y));
  return out;
}

TEST_F(BooleanMergeTest, AreasOfUnionAndCommonPartAgree) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> shift(-6, 6);
  for (int trial = 0; trial < 25; ++trial) {
    const Records a = RandomStar(rng, 0, 0), b = RandomStar(rng, shift(rng), shift(rng));
    const double areaA = std::fabs(Area(a)), areaB = std::fabs(Area(b));
    const double u = std::fabs(Area(Merge(a, b, kMergeKeepOutside, kMergeKeepOutside)));
    const double i = std::fabs(Area(Merge(a, b, kMergeKeepInside, kMergeKeepInside)));
    const double aLessB = std::fabs(Area(Merge(a, b, kMergeKeepOutside, kMergeKeepInside)));
    EXPECT_NEAR(u, areaA + areaB - i, 1e-3 * (areaA + areaB)) << trial;
    EXPECT_NEAR(aLessB, areaA - i, 1e-3 * areaA) << trial;
    EXPECT_LE(i, std::min(areaA, areaB) + 1e-3) << trial;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
