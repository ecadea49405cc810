#include "toolpaths/contour_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "drawing/undo.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"
#include "toolpaths/contour_rays.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;
using testing::Square;

Records Join(std::initializer_list<Records> parts) {
  Records r;
  for (const Records& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}

// The start X of every contour (a move-to) of the file, in file order.
std::vector<float> Starts(const Records& r) {
  std::vector<float> xs;
  for (const TElementRec& e : r)
    if (e.Op == kOpMove) xs.push_back(float(e.X));
  return xs;
}

class ContourOrder : public testing::DialogFolder {
 protected:
  ContourOrder()
      : DialogFolder({{29, "Abort?"}, {62, "Too few records!"}, {5911, "No number"}}, 6000) {}
};

TEST_F(ContourOrder, AutoOrderTakesTheGridSweepOverTheFilesOwnOrder) {
  PutRecords("L.TMP", Join({Square(20, 0, 21, 1), Square(0, 0, 1, 1), Square(10, 0, 11, 1)}));
  std::vector<TContourEntryRec> entries;
  TBoxRec extents{};
  ASSERT_EQ(LoadContourEntries("L.TMP", entries, extents), 0);
  // Cells of 2 x 2 (the minimum); the file's own order travels 30.
  const float travel[5] = {20, 30, 20, 20, 20};
  const std::vector<int32_t> orders[5] = {{1, 2, 0}, {0, 1, 2}, {1, 2, 0}, {1, 2, 0}, {1, 2, 0}};
  for (int c = 1; c <= 5; ++c) {
    const std::vector<int32_t> order = CandidateOrder(c, entries, extents);
    EXPECT_EQ(order, orders[c - 1]) << c;
    EXPECT_FLOAT_EQ(OrderTravel(entries, order), travel[c - 1]) << c;
  }
  ContourAutoOrder("L.TMP");
  EXPECT_EQ(PendingErrorCode, 0);
  const Records sorted = GetRecords("L.TMP");
  EXPECT_EQ(sorted.size(), 15u);
  EXPECT_EQ(Starts(sorted), (std::vector<float>{0, 10, 20}));
  // Already in that order: the file stays byte for byte.
  const std::string before = ReadFile("L.TMP");
  ContourAutoOrder("L.TMP");
  EXPECT_EQ(ReadFile("L.TMP"), before);
  // Fewer than 4 records: code 1103 and the file as it was.
  PutRecords("L.TMP", {Move(5, 5), Draw(1, 1), Move(0, 0)});
  const std::string small = ReadFile("L.TMP");
  ContourAutoOrder("L.TMP");
  EXPECT_EQ(PendingErrorCode, 1103);
  EXPECT_EQ(ReadFile("L.TMP"), small);
  PendingErrorCode = 0;
}

TEST_F(ContourOrder, BottomToTopKeepsTheFileOrderOfEqualStarts) {
  // Starts at y 5, 0, 0, 5: the two at 0 in file order, then the two at 5.
  PutRecords("L.TMP", Join({Square(7, 5, 8, 6), Square(3, 0, 4, 1), Square(1, 0, 2, 1),
                            Square(0, 5, 1, 6)}));
  std::vector<TContourEntryRec> entries;
  TBoxRec extents{};
  ASSERT_EQ(LoadContourEntries("L.TMP", entries, extents), 0);
  EXPECT_EQ(CandidateOrder(2, entries, extents), (std::vector<int32_t>{1, 2, 0, 3}));
  EXPECT_EQ(CandidateOrder(3, entries, extents), (std::vector<int32_t>{3, 2, 1, 0}));
}

TEST_F(ContourOrder, LevelByLevelChainsEachLevelWithPenUpLinks) {
  PutRecords("L.TMP", Join({Square(0, 0, 10, 10), Square(2, 2, 8, 8), Square(20, 0, 30, 10)}));
  ContourTreeSort("L.TMP", 1);
  const Records r = GetRecords("L.TMP");
  ASSERT_EQ(r.size(), 15u);
  EXPECT_EQ(+r[0].Op, +kOpMove);
  EXPECT_FLOAT_EQ(r[0].X, 0);
  // C joined to A by a draw with Z -10000, then B with its own move.
  EXPECT_EQ(+r[5].Op, +kOpDraw);
  EXPECT_FLOAT_EQ(r[5].X, 20);
  EXPECT_FLOAT_EQ(r[5].Z, -10000);
  EXPECT_EQ(+r[10].Op, +kOpMove);
  EXPECT_FLOAT_EQ(r[10].X, 2);
  EXPECT_EQ(Starts(r), (std::vector<float>{0, 2}));
}

TEST_F(ContourOrder, InnerBeforeOuterPutsTheOpenLineFirst) {
  // A ring (outer square, hole) and an open line.
  PutRecords("L.TMP", Join({Square(0, 0, 10, 10), {Move(20, 0), Draw(25, 5)}, Square(3, 3, 6, 6)}));
  ContourTreeSort("L.TMP", 0);
  const Records r = GetRecords("L.TMP");
  EXPECT_EQ(r.size(), 12u);
  EXPECT_EQ(Starts(r), (std::vector<float>{20, 3, 0}));
}

TEST_F(ContourOrder, OverlappingContoursThatEncloseEachOtherAreKept) {
  // A's probe (just left of x 0 at height 2) lies inside B, and B's (just
  // left of x -2 at height 3.5) inside A's arm reaching to x -5: each is the
  // other's parent, and neither is reached from a contour without parent.
  const Records aa = {Move(0, 0), Draw(10, 0), Draw(10, 4), Draw(-5, 4),
                      Draw(-5, 3), Draw(0, 3), Draw(0, 0)};
  const Records b = {Move(-2, 1.5f), Draw(12, 1.5f), Draw(12, 5.5f), Draw(-2, 5.5f), Draw(-2, 1.5f)};
  for (uint8_t mode : {0, 1}) {
    PutRecords("L.TMP", Join({aa, b, Square(20, 0, 21, 1)}));
    std::vector<TContourEntryRec> entries;
    TBoxRec extents{};
    ASSERT_EQ(LoadContourEntries("L.TMP", entries, extents), 0);
    EXPECT_EQ(ContourParents(Join({aa, b, Square(20, 0, 21, 1)}), entries), (std::vector<int32_t>{1, 0, -1}));
    ContourTreeSort("L.TMP", mode);
    EXPECT_EQ(GetRecords("L.TMP").size(), 17u) << int(mode);
  }
}

TEST_F(ContourOrder, TooFewRecordsWarnWithText62AndClearTheCode) {
  PutRecords("L.TMP", {Move(0, 0), Draw(1, 0), Draw(0, 0)});
  const std::string before = ReadFile("L.TMP");
  EXPECT_EQ(testing::CountMessageBoxes([] { ContourTreeSort("L.TMP", 1); }), 1u);
  EXPECT_NE(LastMessageBox().text.find("Too few records!"), std::string::npos);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(ReadFile("L.TMP"), before);
}

TEST_F(ContourOrder, ParentsFoundWhenTheLineRunsThroughAVertex) {
  // The inner diamond has vertices at its middle height; far out, a
  // single-precision nudge of 0.00002 would not move the line at all.
  for (float o : {0.0f, 5000.0f}) {
    const Records r = Join({Square(o, o, o + 10, o + 10),
                            {Move(o + 5, o + 3), Draw(o + 7, o + 5), Draw(o + 5, o + 7),
                             Draw(o + 3, o + 5), Draw(o + 5, o + 3)},
                            Square(o + 20, o, o + 30, o + 10)});
    PutRecords("L.TMP", r);
    std::vector<TContourEntryRec> entries;
    TBoxRec extents{};
    ASSERT_EQ(LoadContourEntries("L.TMP", entries, extents), 0);
    EXPECT_EQ(ContourParents(r, entries), (std::vector<int32_t>{-1, 0, -1})) << o;
  }
}

TEST_F(ContourOrder, ReversingTwiceGivesTheOrderBack) {
  const Records r = Join({Square(0, 0, 1, 1), {Move(5, 5), Draw(6, 6)}, Square(9, 0, 10, 1)});
  PutRecords("L.TMP", r);
  const std::string before = ReadFile("L.TMP");
  ReverseContourOrder("L.TMP");
  EXPECT_EQ(Starts(GetRecords("L.TMP")), (std::vector<float>{9, 5, 0}));
  ReverseContourOrder("L.TMP");
  EXPECT_EQ(ReadFile("L.TMP"), before);
  // A lone move-to is dropped, records before the first move are not written.
  PutRecords("L.TMP", {{kOpBoxMin, 0, 0, 0}, Move(1, 1), Move(2, 2), Draw(3, 3)});
  ReverseContourOrder("L.TMP");
  EXPECT_EQ(GetRecords("L.TMP").size(), 2u);
  // More than 65,536 contours: code 101, file unchanged.
  Records many;
  for (int i = 0; i <= 65536; ++i) many.insert(many.end(), {Move(float(i), 0), Draw(float(i), 1)});
  PutRecords("L.TMP", many);
  const std::string big = ReadFile("L.TMP");
  ReverseContourOrder("L.TMP");
  EXPECT_EQ(PendingErrorCode, 101);
  EXPECT_EQ(ReadFile("L.TMP"), big);
  PendingErrorCode = 0;
}

TEST_F(ContourOrder, APickedContourTradesPlacesWithItsNeighbour) {
  const Records file = Join({Square(0, 0, 1, 1), Square(10, 0, 11, 1), Square(20, 0, 21, 1)});
  FitViewToBox({{1, -5, -5}, {5, 30, 30}});
  struct Case {
    float x;
    uint8_t direction;
    std::vector<float> starts;
  } cases[] = {
      {10.5f, 1, {0, 20, 10}},  // the middle one later
      {10.5f, 0, {10, 0, 20}},  // the middle one earlier
      {20.5f, 1, {0, 10, 20}},  // the last one later: unchanged
      {0.5f, 0, {0, 10, 20}},   // the first one earlier: unchanged
  };
  for (const Case& c : cases) {
    PutRecords("L.TMP", file);
    int32_t sx = 0, sy = 0;
    WorldToScreen32(sx, sy, c.x, 1);
    Feed(testing::ClickAt(sx, sy));
    StepPickedContour("L.TMP", c.direction);
    testing::SettleInput();
    const Records r = GetRecords("L.TMP");
    EXPECT_EQ(r.size(), 15u) << c.x;
    EXPECT_EQ(Starts(r), c.starts) << c.x << " " << int(c.direction);
  }
}

TEST_F(ContourOrder, APickedContourMovesToTheFrontOrTheEnd) {
  AllocUndoStores();
  CurrentLayer = 2;
  std::string layer;
  CurrentLayerFileName(layer);
  FitViewToBox({{1, -5, -5}, {5, 30, 30}});
  const auto pick = [&](float x, uint8_t direction) {
    int32_t sx = 0, sy = 0;
    WorldToScreen32(sx, sy, x, 1);
    Feed(testing::ClickAt(sx, sy));
    MovePickedContour(direction);
    testing::SettleInput();
  };
  PutRecords(layer, Join({Square(0, 0, 1, 1), Square(10, 0, 11, 1), Square(20, 0, 21, 1)}));
  pick(20.5f, 1);
  EXPECT_EQ(Starts(GetRecords(layer)), (std::vector<float>{20, 0, 10}));
  pick(20.5f, 0);
  EXPECT_EQ(Starts(GetRecords(layer)), (std::vector<float>{0, 10, 20}));
  pick(0.5f, 0);
  EXPECT_EQ(Starts(GetRecords(layer)), (std::vector<float>{10, 20, 0}));
  EXPECT_EQ(GetRecords(layer).size(), 15u);
  FreeUndoStores();
}

TEST_F(ContourOrder, AutoOrderRefusesAPointThatIsNoFiniteNumber) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float bad : {inf, -inf, nan}) {
    PutRecords("L.TMP", Join({Square(20, 0, 21, 1), Square(0, 0, 1, 1),
                              {Move(10, 0), Draw(11, bad), Draw(11, 1), Draw(10, 0)}}));
    const std::string before = ReadFile("L.TMP");
    EXPECT_EQ(testing::CountMessageBoxes([] { ContourAutoOrder("L.TMP"); }), 1u) << bad;
    EXPECT_NE(LastMessageBox().text.find("No number"), std::string::npos) << bad;
    EXPECT_NE(PendingErrorCode, 0) << bad;
    EXPECT_EQ(ReadFile("L.TMP"), before) << bad;
    PendingErrorCode = 0;
  }
}

TEST(ContourOrderSearch, GridSweepEndsWhereItsStepNoLongerMovesTheCorner) {
  // Far from the origin a twentieth of the extents is below a float's
  // spacing (64 at 1e9), and an infinite extent steps to infinity: the
  // sweep still ends, each contour taken once, as the plain scan takes them.
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float y0, y1;
  } cases[] = {{1e9f, 1e9f + 128}, {-inf, 10}, {0, inf}};
  for (const auto& c : cases) {
    std::vector<TContourEntryRec> entries(3);
    for (size_t k = 0; k < entries.size(); ++k) {
      entries[k] = TContourEntryRec{};
      entries[k].StartX = entries[k].EndX = float(k);
      entries[k].StartY = entries[k].EndY = std::isfinite(c.y0) ? c.y0 : 0.0f;
    }
    const TBoxRec extents{{1, 0, c.y0}, {5, 2, c.y1}};
    std::vector<int32_t> order = CandidateOrder(1, entries, extents);
    EXPECT_EQ(order, CandidateOrderByScan(1, entries, extents)) << c.y0;
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2})) << c.y0;
  }
}

TEST(ContourOrderSearch, FastChoicesEqualThePlainScanWithManyTies) {
  // Starts and ends on a coarse integer grid, so that equal keys and equal
  // distances are common; the extents sometimes narrower than 40 (cells of
  // the minimum 2) and sometimes wider.
  std::mt19937 random(58);
  for (int round = 0; round < 30; ++round) {
    const int span = round % 3 == 0 ? 6 : round % 3 == 1 ? 40 : 200;
    std::uniform_int_distribution<int> at(0, span);
    std::vector<TContourEntryRec> entries(size_t(50 + 25 * (round % 5)));
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (TContourEntryRec& c : entries) {
      c = TContourEntryRec{};
      c.StartX = float(at(random)), c.StartY = float(at(random));
      c.EndX = round % 2 == 0 ? c.StartX : float(at(random));
      c.EndY = round % 2 == 0 ? c.StartY : float(at(random));
      for (float x : {float(c.StartX), float(c.EndX)}) x0 = std::min(x0, x), x1 = std::max(x1, x);
      for (float y : {float(c.StartY), float(c.EndY)}) y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    const TBoxRec extents{{1, x0, y0}, {5, x1, y1}};
    for (int candidate = 1; candidate <= 5; ++candidate)
      EXPECT_EQ(CandidateOrder(candidate, entries, extents),
                CandidateOrderByScan(candidate, entries, extents))
          << "round " << round << " candidate " << candidate;
  }
}

TEST_F(ContourOrder, FastParentsEqualThePlainScan) {
  // Random squares on an integer grid: nested, side by side, overlapping,
  // sharing edges and with corners level with the middles of others.
  std::mt19937 random(5858);
  for (int round = 0; round < 6; ++round) {
    std::uniform_int_distribution<int> corner(0, 40), size(1, 12);
    Records file;
    for (int k = 0; k < 120; ++k) {
      const float x = float(corner(random)), y = float(corner(random)), s = float(size(random));
      const Records sq = Square(x, y, x + s, y + s, k % 2 == 0);
      file.insert(file.end(), sq.begin(), sq.end());
    }
    PutRecords("L.TMP", file);
    std::vector<TContourEntryRec> entries;
    TBoxRec extents{};
    ASSERT_EQ(LoadContourEntries("L.TMP", entries, extents), 0);
    const std::vector<int32_t> parents = ContourParents(file, entries);
    EXPECT_EQ(parents, ContourParentsByScan(file, entries)) << round;
    EXPECT_GT(std::count_if(parents.begin(), parents.end(), [](int32_t p) { return p >= 0; }), 10);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
