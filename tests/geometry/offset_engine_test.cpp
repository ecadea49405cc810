// The stages of the offset engine one by one: preparation, grid, regions,
// the cut at a distance and the piece assembly.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "foundation/checked_files.h"
#include "geometry/engine_files.h"
#include "geometry/offset_contours.h"
#include "geometry/offset_oracle.h"
#include "geometry/offset_preparation.h"
#include "geometry/piece_assembly.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

constexpr float kPi = float(std::numbers::pi);

TOffsetTable Table(const std::vector<Pt>& pts) {
  TOffsetTable t;
  for (const Pt& p : pts) {
    TOffsetEntryRec e{};
    e.X = p.x;
    e.Y = p.y;
    t.push_back(e);
  }
  return t;
}

TEST(OffsetPreparation, DirectionOfEntries) {
  const struct {
    double dx, dy, want;
  } cases[] = {{1, 0, 0}, {1, 1, kPi / 4}, {0, 1, kPi / 2}, {-1, 0.5, kPi - std::atan(0.5)},
               {-1, -1, 5 * kPi / 4}, {0, -1, 3 * kPi / 2}, {1, -0.01, 2 * kPi - std::atan(0.01)}};
  for (const auto& c : cases) {
    TOffsetEntryRec e{};
    ComputeDerived(e, c.dx, c.dy);
    EXPECT_NEAR(+e.Direction, c.want, 1e-6) << c.dx << " " << c.dy;
    EXPECT_EQ(+e.Steep, std::fabs(c.dy) >= std::fabs(c.dx) ? 1 : 0);
  }
}

TEST(OffsetPreparation, SquareCornersByTheSide) {
  // Counter-clockwise square. Offset outside (side 1, flag 0): convex
  // corners, rounded when they turn by at least the step angle.
  TOffsetTable t = Table({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  ShapeCorners(t, 0, 25 * kPi / 180, kPi);
  EXPECT_EQ(t.size(), 4u + 4u * 4u);  // k = trunc(90 / 25) + 1 = 4 more points a corner
  for (const TOffsetEntryRec& e : t) EXPECT_EQ(+e.CornerKind, 0);
  // Each arc point lies within 0.001 + 0.0017 of its corner.
  for (const TOffsetEntryRec& e : t) {
    const double d = std::min({std::hypot(e.X, e.Y), std::hypot(e.X - 10, e.Y), std::hypot(e.X - 10, e.Y - 10),
                               std::hypot(e.X, e.Y - 10)});
    EXPECT_LT(d, 0.0028);
  }
  // A step of more than 90 degrees leaves them sharp.
  t = Table({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  ShapeCorners(t, 0, 100 * kPi / 180, kPi);
  EXPECT_EQ(t.size(), 4u);
  // Offset inside (flag 1): concave corners of kind 2 under the pi limit,
  // kind 1 under a limit of 36 degrees.
  t = Table({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  ShapeCorners(t, 1, 25 * kPi / 180, kPi);
  ASSERT_EQ(t.size(), 4u);
  for (const TOffsetEntryRec& e : t) EXPECT_EQ(+e.CornerKind, 2);
  ShapeCorners(t, 1, 25 * kPi / 180, 36 * kPi / 180);
  for (const TOffsetEntryRec& e : t) EXPECT_EQ(+e.CornerKind, 1);
}

TEST(OffsetPreparation, SlightKinkIsJoined) {
  // A 0.5 degree kink toward the offset side.
  const double k = std::tan(0.5 * std::numbers::pi / 180) * 5;
  TOffsetTable t = Table({{0, 0}, {5, 0}, {10, k}, {10, 10}, {0, 10}});
  ShapeCorners(t, 1, 25 * kPi / 180, kPi);
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(+t[1].CornerKind, 0);
  const TOffsetTable o = OffsetContourTable(t, 1, 1.0);
  // The offset copies of the two halves meet in one point.
  EXPECT_NEAR(+o[0].X + +o[0].DX, +o[1].X, 1e-9);
  EXPECT_NEAR(+o[0].Y + +o[0].DY, +o[1].Y, 1e-9);
  EXPECT_NEAR(+o[1].Y, 1.0, 0.01);
}

class OffsetStages : public TempProgramFolder {};

TEST_F(OffsetStages, TooFewRecordsIsCode100WithoutWorkFiles) {
  PutRecords("IN.TMP", {Move(0, 0), Draw(1, 0), Draw(1, 1)});
  PrepareContourOffset("IN.TMP", 0, 1.0f, 0.3f, kPi);
  EXPECT_EQ(PendingErrorCode, kOffsetNoData);
  EXPECT_TRUE(OffsetEngine.Points.empty());
  EXPECT_FALSE(Exists(kOffsetBoundaryFile));
}

TEST_F(OffsetStages, CrowdedPointsAreDroppedOnLoad) {
  // The point 0.002 / 0.0025 from its predecessor goes; the rest stays.
  PutRecords("IN.TMP", {Move(0, 0), Draw(10, 0), Draw(10.002f, 0.0025f), Draw(10, 10), Draw(0, 10), Draw(0, 0)});
  PrepareContourOffset("IN.TMP", 0, 1.0f, 2.0f, kPi);
  EXPECT_LE(PendingErrorCode, 0);
  const auto& pts = OffsetEngine.Points;
  ASSERT_EQ(pts.size(), 5u);  // four corners and the closing op 11
  EXPECT_EQ(+pts[0].Op, kOpMove);
  EXPECT_EQ(+pts[4].Op, kOpMove);
  EXPECT_EQ(+pts[4].X, 0.0);
  // One index record a segment and the total.
  const auto index = LoadWorkRecords<int32_t>(kOffsetIndexFile);
  ASSERT_EQ(index.size(), 5u);
  EXPECT_EQ(size_t(index[4]), LoadWorkRecords<TEngineVertexRec>(kOffsetBoundaryFile).size());
}

TEST_F(OffsetStages, DenseContourIsThinnedUntilItsCornersFit) {
  // 20,000 sharp convex teeth: rounding them all would pass the table limit.
  Records r;
  constexpr int kTeeth = 10000;
  for (int i = 0; i < kTeeth; ++i) {
    const float x = float(i) * 0.02f;
    r.push_back(i == 0 ? Move(x, 0) : Draw(x, 0));
    r.push_back(Draw(x + 0.01f, 0.05f));
  }
  r.push_back(Draw(kTeeth * 0.02f, -5));
  r.push_back(Draw(0, -5));
  r.push_back(Draw(0, 0));
  PutRecords("IN.TMP", r);
  PrepareContourOffset("IN.TMP", 1, 0.2f, 5 * kPi / 180, kPi);
  EXPECT_LE(PendingErrorCode, 0);
  const auto& pts = OffsetEngine.Points;
  EXPECT_GT(pts.size(), 4u);
  EXPECT_LE(pts.size(), size_t(kContourEntriesMax) + 1);
}

TEST_F(OffsetStages, WideDrawingGetsAGridBelow127Cells) {
  PutRecords("IN.TMP", ToRecords({{{0, 0}, {1000, 0}, {1000, 10}, {0, 10}}}));
  PrepareContourOffset("IN.TMP", 0, 0.5f, 0.3f, kPi);
  EXPECT_LE(PendingErrorCode, 0);
  EXPECT_LT(OffsetEngine.Columns, 127);
  EXPECT_LT(OffsetEngine.Rows, 127);
  EXPECT_GT(OffsetEngine.CellSize, 1000.0f / 127);
  // The bounds were lowered by two cells.
  EXPECT_NEAR(OffsetEngine.Xmin, -2.0 * OffsetEngine.CellSize, 0.01);
}

TEST_F(OffsetStages, TableLimitsStopThePreparation) {
  // A contour of 32,766 points (code 2) and 20,000 contours (code 3).
  Records ring;
  for (int i = 0; i < 33000; ++i) {
    const double a = 2 * std::numbers::pi * i / 33000;
    const float x = float(100 * std::cos(a)), y = float(100 * std::sin(a));
    ring.push_back(i == 0 ? Move(x, y) : Draw(x, y));
  }
  PutRecords("IN.TMP", ring);
  PrepareContourOffset("IN.TMP", 0, 0.5f, 0.3f, kPi);
  EXPECT_EQ(PendingErrorCode, kOffsetContourTooLong);
  PendingErrorCode = 0;
  Records many;
  for (int i = 0; i < kContoursMax; ++i) {
    const float x = float(i % 200), y = float(i / 200);
    for (const TElementRec& r : {Move(x, y), Draw(x + 0.5f, y), Draw(x, y + 0.5f), Draw(x, y)}) many.push_back(r);
  }
  PutRecords("IN.TMP", many);
  PrepareContourOffset("IN.TMP", 0, 0.1f, 0.3f, kPi);
  EXPECT_EQ(PendingErrorCode, kOffsetTooManyContours);
  EXPECT_TRUE(LoadWorkRecords<TEngineVertexRec>(kOffsetBoundaryFile).empty());
}

TEST_F(OffsetStages, CrowdedCellStopsTheGridWithCode9) {
  // A large frame makes 124 x 124 cells of about 8 mm, each holding at most
  // 1363 numbers; a comb of 800 teeth 0.01 apart
  // sends far more swept areas through one or two cells than they may hold.
  Records r = ToRecords({{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}});
  constexpr int kTeeth = 800;
  for (int i = 0; i < kTeeth; ++i) {
    const float x = 500.0f + float(i) * 0.01f;
    r.push_back(i == 0 ? Move(x, 3) : Draw(x, 3));
    r.push_back(Draw(x, 5));
    r.push_back(Draw(x + 0.005f, 5));
    r.push_back(Draw(x + 0.005f, 3));
  }
  r.push_back(Draw(500.0f + kTeeth * 0.01f, 2));
  r.push_back(Draw(500, 2));
  r.push_back(Draw(500, 3));
  PutRecords("IN.TMP", r);
  PrepareContourOffset("IN.TMP", 0, 0.5f, kPi, kPi);
  EXPECT_EQ(PendingErrorCode, kOffsetCellFull);
  EXPECT_TRUE(LoadWorkRecords<TEngineVertexRec>(kOffsetBoundaryFile).empty());
}

TEST_F(OffsetStages, ConvexOutlineRegionsAreTheirOffsetCopies) {
  // Outward, every corner is rounded and joined: each region is bounded by
  // its offset copy alone, S''s start and end with T = 1.
  PutRecords("IN.TMP", ToRecords({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}));
  PrepareContourOffset("IN.TMP", 1, 1.0f, 10 * kPi / 180, kPi);
  ASSERT_LE(PendingErrorCode, 0);
  const auto bounds = LoadWorkRecords<TEngineVertexRec>(kOffsetBoundaryFile);
  const auto index = LoadWorkRecords<int32_t>(kOffsetIndexFile);
  ASSERT_GT(index.size(), 40u);  // four sides and their corner arcs
  for (size_t k = 0; k + 2 < index.size(); ++k) {
    ASSERT_EQ(index[k + 1] - index[k], 2) << k;
    EXPECT_NEAR(+bounds[size_t(index[k])].T, 1.0, 1e-9);
    EXPECT_NEAR(+bounds[size_t(index[k]) + 1].T, 1.0, 1e-9);
  }
  EXPECT_EQ(+bounds.front().Op, kOpMove);
  EXPECT_EQ(+bounds.back().Op, kOpMove);  // the closing repeat of the first point
  EXPECT_EQ(+bounds.back().X, +bounds.front().X);
}

TEST_F(OffsetStages, CutLevels) {
  PutRecords("IN.TMP", ToRecords({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}));
  PrepareContourOffset("IN.TMP", 0, 1.0f, 10 * kPi / 180, kPi);
  ASSERT_LE(PendingErrorCode, 0);
  // r = D: nothing lies above level 1.
  OffsetContours("", "OUT.TMP", 0, 1.0f, 1.0f, 0, 1, -1, 1);
  EXPECT_TRUE(GetRecords("OUT.TMP").empty());
  // Centre-line mode: the boundary below the level with its ratio in Z, the
  // crossings at 1.0.
  OffsetContours("", "OUT.TMP", 0, 1.0f, 0.5f, 0, 0, -1, 1);
  const Records out = GetRecords("OUT.TMP");
  ASSERT_FALSE(out.empty());
  int crossings = 0;
  for (const TElementRec& p : out) {
    EXPECT_GE(+p.Z, 0.0f);
    EXPECT_LE(+p.Z, 1.0f);
    crossings += p.Z == 1.0f;
    // Inside the square, no deeper than r from its nearest side.
    EXPECT_LE(BoundaryDistance({+p.X, +p.Y}, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}), 0.5 + 1e-3);
  }
  EXPECT_GE(crossings, 4);  // one a side: the next side's start repeats the point
  // Offsets at two distances from one preparation.
  OffsetAndAssemble("VekAR9", "A.TMP", 0, 1.0f, 0.3f, 0, -1);
  EXPECT_NEAR(TotalArea(Rings(GetRecords("A.TMP"))), 9.4 * 9.4, 0.02);
  OffsetAndAssemble("VekAR9", "B.TMP", 0, 1.0f, 0.9f, 0, -1);
  EXPECT_NEAR(TotalArea(Rings(GetRecords("B.TMP"))), 8.2 * 8.2, 0.02);
}

TEST_F(OffsetStages, CornerPiecesOfALargerTool) {
  // Inside an L the larger tool (r = 0.9) cannot reach the outer corners;
  // the smaller one (a = 0.3) can. The corner pieces lie within r of them.
  const std::vector<Ring> ell = {{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}};
  PutRecords("IN.TMP", ToRecords(ell));
  PrepareContourOffset("IN.TMP", 0, 1.0f, 10 * kPi / 180, kPi);
  ASSERT_LE(PendingErrorCode, 0);
  OffsetCornerPieces(0, -1, 1, 1.0f, 0.9f, 0.3f);
  EXPECT_TRUE(GetRecords(kOffsetPiecesFile).empty());
  const Records corners = GetRecords("VekAR1.Eck");
  ASSERT_FALSE(corners.empty());
  for (const TElementRec& p : corners) {
    EXPECT_NEAR(BoundaryDistance({+p.X, +p.Y}, ell), 0.3, 0.01) << +p.X << " " << +p.Y;
  }
}

TEST_F(OffsetStages, DamagedWorkFilesDoNotCrash) {
  PutRecords("IN.TMP", ToRecords({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}));
  PrepareContourOffset("IN.TMP", 0, 1.0f, 0.3f, kPi);
  ASSERT_LE(PendingErrorCode, 0);
  // An index that runs backwards and past the boundary file, then a torn one.
  SaveWorkRecords<int32_t>(kOffsetIndexFile, {5, 2, 999999, -7, 3});
  OffsetContours("", "OUT.TMP", 0, 1.0f, 0.5f, 0, 1, -1, 1);
  WriteFile(kOffsetBoundaryFile, ReadFile(kOffsetBoundaryFile).substr(0, 60));
  OffsetContours("", "OUT.TMP", 0, 1.0f, 0.5f, 0, 1, -1, 1);
  SUCCEED();
}

TEST_F(OffsetStages, CutNeedsNoWorkFilesOfItsPreparation) {
  // The third stage cuts the boundaries the second kept: with both work files
  // gone the inward offset of the 10 x 10 square by 0.3 is still 9.4 x 9.4.
  PutRecords("IN.TMP", ToRecords({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}));
  PrepareContourOffset("IN.TMP", 0, 1.0f, 0.3f, kPi);
  ASSERT_LE(PendingErrorCode, 0);
  ASSERT_TRUE(Exists(kOffsetBoundaryFile));
  std::filesystem::remove(Path(kOffsetBoundaryFile));
  std::filesystem::remove(Path(kOffsetIndexFile));
  OffsetAndAssemble("VekAR9", "A.TMP", 0, 1.0f, 0.3f, 0, -1);
  EXPECT_NEAR(TotalArea(Rings(GetRecords("A.TMP"))), 9.4 * 9.4, 0.02);
}

TEST_F(OffsetStages, WorkFileWrittenOverHoldsOnlyTheNewRecords) {
  // Written over in place, a shorter or empty record list leaves no tail.
  ASSERT_TRUE(SaveWorkRecords<int32_t>("W.TMP", {1, 2, 3, 4, 5}));
  ASSERT_TRUE(SaveWorkRecords<int32_t>("W.TMP", {7, 8}));
  EXPECT_EQ(LoadWorkRecords<int32_t>("W.TMP"), (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(ReadFile("W.TMP").size(), 8u);
  ASSERT_TRUE(SaveWorkRecords<int32_t>("W.TMP", {}));
  EXPECT_TRUE(Exists("W.TMP"));
  EXPECT_TRUE(ReadFile("W.TMP").empty());
}

// --- Piece assembly ---------------------------------------------------------------------

class PieceAssembly : public TempProgramFolder {
 protected:
  Records Assemble(const Records& pieces, float join = 0.5f) {
    PutRecords("P.TMP", pieces);
    AssemblePieces("P.TMP", "T.TMP", 0, join);
    return GetRecords("T.TMP");
  }
};

TEST_F(PieceAssembly, ClosedPieceIsCopiedWithZeroDepth) {
  const Records out = Assemble({Move(0, 0, 1), Draw(4, 0, 1), Draw(4, 4, 0.5f), Draw(0, 0, 1)});
  ASSERT_EQ(out.size(), 4u);
  for (const TElementRec& r : out) EXPECT_EQ(+r.Z, 0.0f);
  EXPECT_EQ(+out[2].X, 4.0f);
  EXPECT_LE(PendingErrorCode, 0);
}

TEST_F(PieceAssembly, PiecesThatMeetAreChainedAndClosed) {
  // Three pieces of a triangle, the second out of order and with a gap.
  const Records out = Assemble({Move(0, 0), Draw(4, 0), Move(2, 3.1f), Draw(0, 0.1f), Move(4.05f, 0), Draw(2, 3)});
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(+out[0].Op, kOpMove);
  EXPECT_EQ(+out[2].X, 2.0f);  // the third piece runs on without its move-to
  EXPECT_EQ(+out[2].Y, 3.0f);
  EXPECT_EQ(+out[3].X, 0.0f);
  EXPECT_EQ(+out[4].X, 0.0f);  // closed by a draw-to to the chain's start
  EXPECT_EQ(+out[4].Y, 0.0f);
  for (size_t i = 1; i < out.size(); ++i) EXPECT_EQ(+out[i].Op, kOpDraw);
  EXPECT_LE(PendingErrorCode, 0);
}

TEST_F(PieceAssembly, LonelyOpenPieceIsClosedByALine) {
  const Records out = Assemble({Move(0, 0), Draw(4, 0), Draw(4, 4), Move(20, 20), Draw(21, 20), Draw(21, 21), Draw(20, 20)});
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(+out[0].X, 20.0f);  // the closed piece first
  EXPECT_EQ(+out[4].Op, kOpMove);
  EXPECT_EQ(+out[7].X, 0.0f);
  EXPECT_EQ(+out[7].Y, 0.0f);
}

TEST_F(PieceAssembly, Codes) {
  EXPECT_TRUE(Assemble({Move(0, 0), Draw(1, 0), Draw(1, 1)}).empty());
  EXPECT_EQ(PendingErrorCode, kAssemblyNoData);
  EXPECT_TRUE(Exists("T.TMP"));
  // A code pending on entry: nothing is written and the code stays.
  PendingErrorCode = 7;
  EXPECT_TRUE(Assemble({Move(0, 0), Draw(4, 0), Draw(4, 4), Draw(0, 0)}).empty());
  EXPECT_EQ(PendingErrorCode, 7);
  // Too many pieces.
  PendingErrorCode = 0;
  Records many;
  for (int i = 0; i < kAssemblyPiecesMax + 2; ++i) {
    many.push_back(Move(float(i), 0));
    many.push_back(Draw(float(i), 1));
  }
  Assemble(many);
  EXPECT_EQ(PendingErrorCode, kAssemblyTooManyPieces);
  // Bytes that are no records: whatever comes out, nothing crashes.
  PendingErrorCode = 0;
  std::string noise;
  for (int i = 0; i < 13 * 400 + 7; ++i) noise += char((i * 7919 + i / 13) % 256);
  WriteFile("P.TMP", noise);
  AssemblePieces("P.TMP", "T.TMP", 0, 0.5f);
  EXPECT_TRUE(Exists("T.TMP"));
}

TEST_F(PieceAssembly, ManyPiecesOfCircles) {
  // 300 circles cut into 8 pieces each and shuffled: every circle comes back
  // closed, and nothing is left over.
  Records pieces;
  for (int c = 0; c < 300; ++c) {
    const double cx = (c % 20) * 3.0, cy = (c / 20) * 3.0;
    for (int k0 = 0; k0 < 8; ++k0) {
      const int k = (k0 * 3 + c) % 8;
      for (int j = 0; j <= 4; ++j) {
        const double a = 2 * std::numbers::pi * (k * 4 + j) / 32;
        const float x = float(cx + std::cos(a)), y = float(cy + std::sin(a));
        pieces.push_back(j == 0 ? Move(x, y) : Draw(x, y));
      }
    }
  }
  const std::vector<Ring> out = Rings(Assemble(pieces, 0.01f));
  EXPECT_LE(PendingErrorCode, 0);
  ASSERT_EQ(out.size(), 300u);
  for (const Ring& r : out) EXPECT_NEAR(std::fabs(SignedArea(r)), 3.1214, 0.01);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
