#include "geometry/tool_radius_correction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/record_defaults.h"
#include "geometry/offset_contours.h"
#include "geometry/offset_preparation.h"
#include "geometry/piece_assembly.h"
#include "geometry/offset_oracle.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

TEST(ToolRadiusTolerance, Values) {
  EXPECT_FLOAT_EQ(RadiusTolerance(0.5f), 0.525f);
  EXPECT_FLOAT_EQ(RadiusTolerance(0.01f), 0.03f);
  EXPECT_FLOAT_EQ(RadiusTolerance(0.1f), 0.11f);  // r + 0.01 wins
  TBoxRec box{{kOpBoxMin, 0, 0}, {kOpBoxMax, 1000, 10}};
  EXPECT_FLOAT_EQ(OffsetTolerance(box, 0.1f), 0.5f);
  EXPECT_FLOAT_EQ(OffsetTolerance(box, 2.0f), 2.1f);
}

class CorrectionRunTest : public TempProgramFolder {
 protected:
  void TearDown() override {
    OffsetRetryStep = OffsetAndAssemble;
    TempProgramFolder::TearDown();
  }

  // Corrects the rings on the side, with corner arcs of at most 10 degrees.
  std::vector<Ring> Correct(const std::vector<Ring>& rings, float r, uint8_t side, float corner = 10.0f) {
    PutRecords("SRC.TMP", ToRecords(rings));
    TCorrectionSettingsRec s;
    InitCorrectionSettings(s);
    s.CornerAngle = corner;
    s.Side = side;
    CorrectToolRadius("SRC.TMP", "DST.TMP", 0, r, 0.0f, s);
    return Rings(GetRecords("DST.TMP"));
  }
};

Ring Square(double x0, double y0, double x1, double y1) {  // counter-clockwise
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}
Ring Reversed(Ring r) {
  std::reverse(r.begin(), r.end());
  return r;
}

TEST_F(CorrectionRunTest, RetriesWalkTheRadiusUpToTheCeiling) {
  std::vector<float> tried;
  OffsetRetryStep = [&](const std::string&, const std::string&, uint8_t, float, float r, uint8_t,
                        int16_t) {
    tried.push_back(r);
    PendingErrorCode = kAssemblyPieceLeft;
  };
  OffsetContoursRetry("VekAR9", "DST.TMP", 1, 1.0f, 0.996f, -1, 0);
  ASSERT_EQ(tried.size(), 3u);
  EXPECT_FLOAT_EQ(tried[0], 0.996f);
  EXPECT_FLOAT_EQ(tried[1], 0.998f);
  EXPECT_FLOAT_EQ(tried[2], 0.999f);
  EXPECT_EQ(PendingErrorCode, kCorrectionRetriesFailed);

  // A run that does not leave code 102 is the only run.
  tried.clear();
  OffsetRetryStep = [&](const std::string&, const std::string&, uint8_t, float, float r, uint8_t,
                        int16_t) { tried.push_back(r); };
  PendingErrorCode = 0;
  OffsetContoursRetry("VekAR9", "DST.TMP", 1, 1.0f, 0.5f, -1, 0);
  EXPECT_EQ(tried.size(), 1u);
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(CorrectionRunTest, SquareOutwardHasStraightSidesAndRoundCorners) {
  const std::vector<Ring> square = {Square(0, 0, 10, 10)};
  const std::vector<Ring> out = Correct(square, 1.0f, 1);
  EXPECT_LE(PendingErrorCode, 0);
  ASSERT_EQ(out.size(), 1u);
  const Ring& c = out[0];
  EXPECT_NEAR(c.front().x, c.back().x, 1e-6);
  EXPECT_NEAR(c.front().y, c.back().y, 1e-6);
  for (const Pt& p : c) EXPECT_NEAR(BoundaryDistance(p, square), 1.0, 0.01) << p.x << " " << p.y;
  // The long edges are the straight parts, one on each line; every other
  // edge rounds a corner, outside the square on both axes.
  int straight = 0;
  for (size_t i = 0; i + 1 < c.size(); ++i) {
    const Pt& a = c[i];
    const Pt& b = c[i + 1];
    if (std::hypot(b.x - a.x, b.y - a.y) > 5) {
      const bool vertical = std::fabs(a.x - b.x) < 0.01;
      const double at = vertical ? a.x : a.y;
      EXPECT_TRUE(std::fabs(at + 1) < 0.01 || std::fabs(at - 11) < 0.01) << a.x << " " << a.y;
      EXPECT_NEAR(vertical ? b.x : b.y, at, 0.01);
      ++straight;
    } else {
      EXPECT_TRUE((a.x < 0 || a.x > 10) && (a.y < 0 || a.y > 10)) << a.x << " " << a.y;
    }
  }
  EXPECT_EQ(straight, 4);
  EXPECT_GE(c.size(), 4u * 6u);  // several arc points round each corner
  EXPECT_GT(SignedArea(c), 0.0);  // still counter-clockwise
  EXPECT_NEAR(SignedArea(c), 100 + 40 + std::numbers::pi, 0.05);
}

TEST_F(CorrectionRunTest, SquareInwardGivesTheSmallerSquare) {
  const std::vector<Ring> out = Correct({Square(0, 0, 10, 10)}, 1.0f, 0);
  EXPECT_LE(PendingErrorCode, 0);
  ASSERT_EQ(out.size(), 1u);
  for (const Pt& p : out[0]) {
    const bool onEdge = std::fabs(p.x - 1) < 0.01 || std::fabs(p.x - 9) < 0.01 ||
                        std::fabs(p.y - 1) < 0.01 || std::fabs(p.y - 9) < 0.01;
    EXPECT_TRUE(onEdge) << p.x << " " << p.y;
    EXPECT_GT(p.x, 0.99);
    EXPECT_LT(p.x, 9.01);
    EXPECT_GT(p.y, 0.99);
    EXPECT_LT(p.y, 9.01);
  }
  EXPECT_NEAR(SignedArea(out[0]), 64.0, 0.05);
}

TEST_F(CorrectionRunTest, NarrowSlotGetsNoPath) {
  // A 20 x 20 plate with a slot 2 wide and 10 deep from the top edge.
  const std::vector<Ring> plate = {{{0, 0}, {20, 0}, {20, 20}, {11, 20}, {11, 10}, {9, 10}, {9, 20}, {0, 20}}};
  const std::vector<Ring> out = Correct(plate, 1.2f, 0);
  EXPECT_LE(PendingErrorCode, 0);
  ASSERT_EQ(out.size(), 1u);
  for (const Pt& p : out[0]) {
    EXPECT_FALSE(p.x > 9 - 1e-3 && p.x < 11 + 1e-3 && p.y > 8.8 + 0.01) << p.x << " " << p.y;
    EXPECT_NEAR(BoundaryDistance(p, plate), 1.2, 0.012) << p.x << " " << p.y;
  }
  // A bar 2 wide vanishes altogether.
  PendingErrorCode = 0;
  EXPECT_TRUE(Correct({Square(0, 0, 20, 2)}, 1.2f, 0).empty());
  EXPECT_EQ(PendingErrorCode, kCorrectionNoData);
}

TEST_F(CorrectionRunTest, FewerThanFourRecordsIsCode100) {
  PutRecords("SRC.TMP", {Move(0, 0), Draw(1, 0), Draw(1, 1)});
  TCorrectionSettingsRec s;
  InitCorrectionSettings(s);
  CorrectToolRadius("SRC.TMP", "DST.TMP", 0, 1.0f, 0, s);
  EXPECT_EQ(PendingErrorCode, kCorrectionNoData);
  PendingErrorCode = 0;
  CorrectToolRadius("NONE.TMP", "DST.TMP", 0, 1.0f, 0, s);
  EXPECT_EQ(PendingErrorCode, kCorrectionNoData);
}

// --- Properties on generated polygons ------------------------------------------------------

// A star-like outline about the centre with radii from a fixed sequence.
Ring Star(double cx, double cy, double r0, double wobble, int n, unsigned seed) {
  Ring r;
  unsigned s = seed;
  for (int i = 0; i < n; ++i) {
    s = s * 1103515245u + 12345u;
    const double f = double((s >> 8) % 1000) / 1000.0;
    const double a = 2 * std::numbers::pi * i / n;
    const double rad = r0 * (1.0 - wobble * f);
    r.push_back({cx + rad * std::cos(a), cy + rad * std::sin(a)});
  }
  return r;
}

// The checks every offset must pass: each point at distance r from the
// input and on the offset side, edges midway not nearer than r (no gouge),
// no crossings, and each contour turning like the input.
void CheckOffset(const std::vector<Ring>& in, const std::vector<Ring>& out, double r, bool outward,
                 double tolerance) {
  ASSERT_FALSE(out.empty());
  for (const Ring& c : out) {
    for (size_t i = 0; i < c.size(); ++i) {
      const Pt& p = c[i];
      EXPECT_NEAR(BoundaryDistance(p, in), r, tolerance) << p.x << " " << p.y;
      EXPECT_EQ(Inside(p, in), !outward) << p.x << " " << p.y;
      if (i + 1 < c.size()) {
        const Pt m{(p.x + c[i + 1].x) / 2, (p.y + c[i + 1].y) / 2};
        EXPECT_GT(BoundaryDistance(m, in), r - tolerance) << m.x << " " << m.y;
      }
    }
  }
  EXPECT_EQ(Crossings(out), 0);
  // The material grows outward and shrinks inward; holes keep turning clockwise.
  const double before = TotalArea(in), after = TotalArea(out);
  if (outward) {
    EXPECT_GT(after, before);
  } else {
    EXPECT_LT(after, before);
  }
}

TEST_F(CorrectionRunTest, GeneratedPolygonsWithHoles) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    const std::vector<Ring> part = {Star(0, 0, 20, 0.3, 48, seed),
                                    Reversed(Star(0, 0, 6, 0.3, 24, seed + 10))};
    for (const bool outward : {true, false}) {
      PendingErrorCode = 0;
      const std::vector<Ring> out = Correct(part, 0.8f, outward ? 1 : 0);
      EXPECT_LE(PendingErrorCode, 0) << seed;
      CheckOffset(part, out, 0.8, outward, 0.02);
      int holes = 0;
      for (const Ring& c : out) holes += SignedArea(c) < 0;
      EXPECT_GE(holes, 1) << seed;
    }
  }
}

TEST_F(CorrectionRunTest, NearCollinearPoints) {
  // Edges made of many points that wander a few microns off the line.
  Ring ring;
  for (int side = 0; side < 4; ++side) {
    for (int i = 0; i < 40; ++i) {
      const double t = i / 40.0 * 10.0, wiggle = (i % 3 - 1) * 2e-5;
      const Pt p = side == 0 ? Pt{t, wiggle} : side == 1 ? Pt{10 + wiggle, t}
                 : side == 2 ? Pt{10 - t, 10 + wiggle} : Pt{wiggle, 10 - t};
      ring.push_back(p);
    }
  }
  for (const bool outward : {true, false}) {
    PendingErrorCode = 0;
    const std::vector<Ring> out = Correct({ring}, 0.5f, outward ? 1 : 0);
    EXPECT_LE(PendingErrorCode, 0);
    ASSERT_EQ(out.size(), 1u);
    CheckOffset({ring}, out, 0.5, outward, 0.01);
  }
}

// The checks of an offset of islands that touch or overlap: they are one
// piece of material, their union, so each point lies at r from the union's
// outline (not from an edge inside it) and on the offset side of it.
void CheckIslandOffset(const std::vector<Ring>& in, const std::vector<Ring>& out, double r,
                       bool outward, double tolerance) {
  ASSERT_FALSE(out.empty());
  const auto outline = UnionBoundary(in);
  for (const Ring& c : out) {
    for (size_t i = 0; i < c.size(); ++i) {
      const Pt& p = c[i];
      EXPECT_NEAR(DistanceToParts(p, outline), r, tolerance) << p.x << " " << p.y;
      EXPECT_EQ(InsideAny(p, in), !outward) << p.x << " " << p.y;
      if (i + 1 < c.size()) {
        const Pt m{(p.x + c[i + 1].x) / 2, (p.y + c[i + 1].y) / 2};
        EXPECT_GT(DistanceToParts(m, outline), r - tolerance) << m.x << " " << m.y;
      }
    }
  }
  EXPECT_EQ(Crossings(out), 0);
}

TEST_F(CorrectionRunTest, TouchingIslands) {
  // Islands closer than twice the radius: their offsets meet and merge into
  // one outline, corner to corner and edge to edge; a third pair stays apart.
  const std::vector<Ring> near = {Square(0, 0, 5, 5), Square(5.5, 5.5, 10, 10), Square(20, 0, 25, 5),
                                  Square(25.3, 2, 28, 4), Square(40, 0, 45, 5), Square(46, 0, 50, 5)};
  std::vector<Ring> out = Correct(near, 0.4f, 1);
  EXPECT_LE(PendingErrorCode, 0);
  CheckOffset(near, out, 0.4, true, 0.01);
  EXPECT_EQ(out.size(), 4u);

  // Islands that touch (along part of an edge, a whole edge, at a corner)
  // or overlap are one piece of material, on either side: no path runs
  // into the neighbour's material or along an edge inside the union.
  struct Case {
    const char* name;
    std::vector<Ring> islands;
    float r;
    size_t inward, outward;  // contours of the result
  };
  Ring star = Star(0, 0, 5, 0.3, 24, 7);
  const Case cases[] = {
      {"part of an edge", {Square(0, 0, 5, 5), Square(5, 1, 9, 4)}, 0.3f, 1, 1},
      {"part of an edge, wider", {Square(20, 20, 45, 45), Square(45, 25, 65, 40)}, 1.5f, 1, 1},
      {"a whole edge", {Square(0, 0, 5, 5), Square(5, 0, 10, 5)}, 0.4f, 1, 1},
      {"corner to corner", {Square(0, 0, 5, 5), Square(5, 5, 10, 10)}, 0.4f, 2, 1},
      {"overlapping", {Square(0, 0, 6, 6), Square(4, 2, 10, 8)}, 0.4f, 1, 1},
      {"across each other", {Square(0, 2, 10, 6), Square(3, 0, 7, 8)}, 0.4f, 1, 1},
      {"a star over a square", {star, Square(3, -2, 9, 2)}, 0.3f, 1, 1},
  };
  for (const Case& c : cases) {
    for (const bool outward : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (outward ? ", outward" : ", inward"));
      PendingErrorCode = 0;
      out = Correct(c.islands, c.r, outward ? 1 : 0);
      EXPECT_LE(PendingErrorCode, 0);
      EXPECT_EQ(out.size(), outward ? c.outward : c.inward);
      CheckIslandOffset(c.islands, out, c.r, outward, 0.01);
    }
  }
}

// Rectangles placed on a coarse grid share edges, parts of edges and corners
// and overlap wherever they fall; on either side the offset keeps to their
// union.
TEST_F(CorrectionRunTest, GeneratedIslandsOnAGrid) {
  unsigned s = 54;
  auto next = [&s](unsigned n) {
    s = s * 1103515245u + 12345u;
    return (s >> 8) % n;
  };
  for (int trial = 0; trial < 12; ++trial) {
    std::vector<Ring> islands;
    for (int k = 0; k < 3; ++k) {
      const double x = next(7), y = next(7), w = 2 + next(4), h = 2 + next(4);
      islands.push_back(Square(x, y, x + w, y + h));
    }
    for (const bool outward : {false, true}) {
      SCOPED_TRACE("trial " + std::to_string(trial) + (outward ? ", outward" : ", inward"));
      PendingErrorCode = 0;
      const std::vector<Ring> out = Correct(islands, 0.3f, outward ? 1 : 0);
      EXPECT_LE(PendingErrorCode, 0);
      CheckIslandOffset(islands, out, 0.3, outward, 0.01);
    }
  }
}

TEST_F(CorrectionRunTest, LettersOfASign) {
  // The letters of the benchmark's sign: a "C" of an outer and an inner arc
  // of 30 points each, in a frame of a border; default corner angle.
  std::vector<Ring> sign;
  for (int n = 0; n < 4; ++n) {
    Ring c;
    const double cx = (n % 2) * 10.0, cy = (n / 2) * 10.0, gap = 0.5 + 0.1 * n, inner = 2.2 + 0.2 * (n % 3);
    for (int i = 0; i < 30; ++i) {
      const double a = gap + (2 * std::numbers::pi - 2 * gap) * i / 29;
      c.push_back({cx + 4 * std::cos(a), cy + 4 * std::sin(a)});
    }
    for (int i = 29; i >= 0; --i) {
      const double a = gap + (2 * std::numbers::pi - 2 * gap) * i / 29;
      c.push_back({cx + inner * std::cos(a), cy + inner * std::sin(a)});
    }
    sign.push_back(c);
  }
  sign.push_back(Square(-10, -10, 20, 20));
  sign.push_back(Reversed(Square(-6, -6, 16, 16)));
  for (const bool outward : {true, false}) {
    PendingErrorCode = 0;
    const std::vector<Ring> out = Correct(sign, 0.3f, outward ? 1 : 0, 25.0f);
    EXPECT_LE(PendingErrorCode, 0);
    EXPECT_EQ(out.size(), 6u);
    // Corner arcs of at most 25 degrees stand out by up to 2 % of r, and
    // sharp corners were nudged by up to 0.0016 in X and Y.
    CheckOffset(sign, out, 0.3, outward, 0.3 * 0.02 + 0.0025);
  }
}

TEST_F(CorrectionRunTest, DamagedSourcesDoNotCrash) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  const Records cases[] = {
      {Move(0, 0), Draw(1e30f, 0), Draw(1e30f, 1e30f), Draw(0, 1e30f), Draw(0, 0)},
      {Move(0, 0), Draw(nan, 0), Draw(10, inf), Draw(0, 10), Draw(-inf, nan), Draw(0, 0)},
      {Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 0), Move(0, 0), Draw(10, 0), Draw(10, 10), Draw(0, 0)},
      {Move(5, 5), Draw(5, 5), Draw(5, 5), Draw(5, 5), Draw(5, 5)},
      {TElementRec{kOpLayer, 1, 1, 1}, TElementRec{200, 3, 3, 3}, Move(0, 0), Draw(0, 0)},
  };
  for (const Records& in : cases) {
    PutRecords("SRC.TMP", in);
    for (const uint8_t side : {uint8_t(0), uint8_t(1)}) {
      TCorrectionSettingsRec s;
      InitCorrectionSettings(s);
      s.Side = side;
      PendingErrorCode = 0;
      CorrectToolRadius("SRC.TMP", "DST.TMP", 0, 1.0f, 0.0f, s);
      // Whatever the code, no coordinate that is no number reaches the result.
      for (const TElementRec& r : GetRecords("DST.TMP")) {
        EXPECT_TRUE(std::isfinite(r.X) && std::isfinite(r.Y)) << PendingErrorCode;
      }
    }
  }
  // Torn records at the end of the source.
  PutRecords("SRC.TMP", ToRecords({Square(0, 0, 10, 10)}));
  WriteFile("SRC.TMP", ReadFile("SRC.TMP") + "\x0a\x01\x02");
  TCorrectionSettingsRec s;
  InitCorrectionSettings(s);
  PendingErrorCode = 0;
  CorrectToolRadius("SRC.TMP", "DST.TMP", 0, 1.0f, 0.0f, s);
  EXPECT_LE(PendingErrorCode, 0);
  EXPECT_EQ(Rings(GetRecords("DST.TMP")).size(), 1u);
}

TEST_F(CorrectionRunTest, HairlineBarKeepsItsOutline) {
  // A bar 0.01 wide, outward by 0.3: both long sides keep their paths.
  const std::vector<Ring> bar = {Square(0, 0, 10, 0.01)};
  const std::vector<Ring> out = Correct(bar, 0.3f, 1);
  EXPECT_LE(PendingErrorCode, 0);
  ASSERT_EQ(out.size(), 1u);
  CheckOffset(bar, out, 0.3, true, 0.005);
  EXPECT_NEAR(SignedArea(out[0]), 10 * 0.61 + std::numbers::pi * 0.09, 0.02);
}

// --- Fixtures: plain text with the expected contour count and area ---------------------

struct Fixture {
  std::string name;
  double radius = 0;
  int side = 0;
  float corner = 10;
  std::vector<Ring> rings;
  int contours = -1;
  double area = 0, areaTolerance = 0;
  int code = 0;
};

Fixture ReadFixture(const std::string& path) {
  Fixture f;
  f.name = path;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string word;
    if (!(s >> word) || word[0] == '#') continue;
    if (word == "radius") s >> f.radius;
    else if (word == "side") s >> f.side;
    else if (word == "corner") s >> f.corner;
    else if (word == "contour") f.rings.emplace_back();
    else if (word == "contours") s >> f.contours;
    else if (word == "area") s >> f.area >> f.areaTolerance;
    else if (word == "code") s >> f.code;
    else {
      Pt p{std::stod(word), 0};
      s >> p.y;
      f.rings.back().push_back(p);
    }
  }
  return f;
}

TEST_F(CorrectionRunTest, Fixtures) {
  for (const char* name : {"square-out", "square-in", "frame-out", "frame-in", "bar-vanishes",
                           "ell-in", "islands-in"}) {
    const Fixture f = ReadFixture(std::string(ZARN_FIXTURES) + "/offset/" + name + ".txt");
    ASSERT_FALSE(f.rings.empty()) << name;
    PendingErrorCode = 0;
    const std::vector<Ring> out = Correct(f.rings, float(f.radius), uint8_t(f.side), f.corner);
    const int code = PendingErrorCode > 0 ? PendingErrorCode : 0;
    EXPECT_EQ(code, f.code) << name;
    EXPECT_EQ(int(out.size()), f.contours) << name;
    if (f.contours > 0) {
      EXPECT_NEAR(TotalArea(out), f.area, f.areaTolerance) << name;
    }
  }
}

// --- Helpers ---------------------------------------------------------------------------

TEST_F(CorrectionRunTest, IsCounterClockwise) {
  PutRecords("A.TMP", {Move(0, 0), Draw(1, 0), Draw(1, 1)});
  EXPECT_TRUE(IsCounterClockwise("A.TMP"));
  PutRecords("A.TMP", ToRecords({Square(0, 0, 10, 10)}));
  EXPECT_TRUE(IsCounterClockwise("A.TMP"));
  PutRecords("A.TMP", ToRecords({Reversed(Square(0, 0, 10, 10))}));
  EXPECT_FALSE(IsCounterClockwise("A.TMP"));
  // The leftmost point decides, whatever else the file holds.
  PutRecords("A.TMP", ToRecords({Square(5, 0, 10, 10), Reversed(Star(0, 5, 3, 0.2, 12, 4))}));
  EXPECT_FALSE(IsCounterClockwise("A.TMP"));
  PutRecords("A.TMP", ToRecords({Reversed(Square(5, 0, 10, 10)), Star(0, 5, 3, 0.2, 12, 4)}));
  EXPECT_TRUE(IsCounterClockwise("A.TMP"));
}

TEST_F(CorrectionRunTest, AddBoundaryContour) {
  TBoxRec box{{kOpBoxMin, 1, 2}, {kOpBoxMax, 5, 7}};
  PutRecords("T.TMP", {Move(9, 9, 3)});
  AddBoundaryContour("T.TMP", "S.TMP", "", box, 1, -1);
  const Records cw = GetRecords("T.TMP");
  ASSERT_EQ(cw.size(), 6u);
  const float want[5][2] = {{1, 2}, {1, 7}, {5, 7}, {5, 2}, {1, 2}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(+cw[size_t(i + 1)].Op, i == 0 ? kOpMove : kOpDraw);
    EXPECT_EQ(+cw[size_t(i + 1)].X, want[i][0]);
    EXPECT_EQ(+cw[size_t(i + 1)].Y, want[i][1]);
    EXPECT_EQ(+cw[size_t(i + 1)].Z, 0.0f);
  }
  AddBoundaryContour("U.TMP", "S.TMP", "", box, 0, -1);
  const Records ccw = GetRecords("U.TMP");
  ASSERT_EQ(ccw.size(), 5u);
  EXPECT_EQ(+ccw[1].X, 5.0f);
  EXPECT_EQ(+ccw[1].Y, 2.0f);
  // A boundary file: as it is, or reversed.
  PutRecords("B.TMP", ToRecords({Square(0, 0, 2, 2)}));
  AddBoundaryContour("V.TMP", "S.TMP", "B.TMP", box, 1, -1);
  EXPECT_EQ(ReadFile("V.TMP"), ReadFile("B.TMP"));
  AddBoundaryContour("V.TMP", "S.TMP", "B.TMP", box, 0, -1);
  const std::vector<Ring> both = Rings(GetRecords("V.TMP"));
  ASSERT_EQ(both.size(), 2u);
  EXPECT_GT(SignedArea(both[0]), 0);
  EXPECT_LT(SignedArea(both[1]), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
