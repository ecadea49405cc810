// A stone layer turned into circles or drilling cycles, and the guard that
// keeps both from touching a layer that holds anything but stone points.
#include "signs/rhinestone/stone_conversion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "drawing/stone_points.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "platform/window.h"
#include "signs/rhinestone/rhinestone_layout.h"
#include "signs/rhinestone/stone_fixture.h"
#include "support/file_size_limit.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

class StoneConversion : public StoneFolder {
 protected:
  // Tool 0: a flat cutter of radius 1.5 with a station and a depth.
  void SetUp() override {
    StoneFolder::SetUp();
    TToolRec t{};
    GetToolRec(t, 0);
    t.TipRadius = 1.5f;
    t.FlankAngle = 0;
    t.BallRadius = 0;
    t.ShaftRadius = 3;
    t.PlungeDepth = 2;
    t.PassDepth = 1;
    t.Station = 1;
    t.FeedXY = 100;
    t.PlungeFeed = 50;
    SetToolRec(t, 0);
  }
};

std::vector<std::pair<float, float>> Grid(int n) {
  std::vector<std::pair<float, float>> at;
  for (int i = 0; i < n; ++i) at.push_back({float(10 * (i % 6)), float(10 * (i / 6))});
  return at;
}

TEST_F(StoneConversion, ThirtyStonesBecomeThirtyClosedCircles) {
  const auto at = Grid(30);
  PutRecords(Layer(16), StonePoints(at));
  ASSERT_TRUE(StonesToCirclesInLayer(Layer(16), 3.0f));
  const Records out = GetRecords(Layer(16));
  std::vector<size_t> starts;
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i].Op == kOpMove) starts.push_back(i);
  ASSERT_EQ(starts.size(), 30u);
  starts.push_back(out.size());
  for (size_t k = 0; k < 30; ++k) {
    const auto [x, y] = at[k];
    const TElementRec& first = out[starts[k]];
    const TElementRec& last = out[starts[k + 1] - 1];
    EXPECT_FLOAT_EQ(V(first.X), x + 1.5f);
    EXPECT_FLOAT_EQ(V(first.Y), y);
    EXPECT_NEAR(V(last.X), x + 1.5f, 1e-4);
    EXPECT_NEAR(V(last.Y), y, 1e-4);
    for (size_t i = starts[k] + 1; i < starts[k + 1]; ++i) {
      EXPECT_EQ(V(out[i].Op), kOpDraw);
      EXPECT_NEAR(std::hypot(V(out[i].X) - x, V(out[i].Y) - y), 1.5, 1e-4);
    }
  }
}

TEST_F(StoneConversion, ALayerWithAContourBehindItsFirstThousandRecordsIsLeftAlone) {
  // 500 stones fill the first 1000 records; the 1,001st starts a contour.
  Records layer = StonePoints(std::vector<std::pair<float, float>>(500, {1, 1}));
  for (const TElementRec& r : Square(0, 0, 5, 5)) layer.push_back(r);
  PutRecords(Layer(16), layer);
  EXPECT_FALSE(LayerHoldsOnlyStones(Layer(16)));
  EXPECT_FALSE(StonesToCirclesInLayer(Layer(16), 3.0f));
  EXPECT_FALSE(StonesToDrillCyclesInLayer(Layer(16), 1, 3.0f, PrepareStoneDrill(0)));
  EXPECT_EQ(GetRecords(Layer(16)).size(), layer.size());
  // The menu item says why and changes nothing.
  EXPECT_EQ(CountMessageBoxes([] { StonesToCirclesCommand(); }), 1u);
  EXPECT_NE(LastMessageBox().text.find("more than stones"), std::string::npos);
  EXPECT_EQ(GetRecords(Layer(16)).size(), layer.size());

  struct Case {
    Records records;
    bool stones;
  } cases[] = {
      {{}, true},
      {{Move(1, 1), Draw(1.0005f, 1)}, true},
      {{Move(1, 1), Draw(1.002f, 1)}, false},
      {{Draw(1, 1)}, false},
      {{Move(1, 1), Draw(1, 1), Draw(1, 1)}, false},
      {{Move(1, 1), Move(2, 2), Draw(2, 2)}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(RecordsAreOnlyStones(c.records), c.stones);
}

// The records behind the drilling header, the header's kind, and whether
// any path point leaves the stone points.
struct DrillResult {
  uint32_t boxes = 0;
  float kind = 0;
  bool offPoint = false;
  size_t pathRecords = 0;
};

DrillResult Drill(const std::string& layer, float diameter,
                  const std::vector<std::pair<float, float>>& at) {
  PutRecords(layer, StoneFolder::StonePoints(at));
  DrillResult r;
  r.boxes = CountMessageBoxes([&] {
    EXPECT_TRUE(StonesToDrillCyclesInLayer(layer, 1, diameter, PrepareStoneDrill(0)));
  });
  const Records out = GetRecords(layer);
  EXPECT_GE(out.size(), 13u);
  if (out.size() < 13) return r;
  EXPECT_EQ(V(out[0].Op), 1);
  for (size_t i = 0; i < 12; ++i)
    if (out[i].Op == 155) r.kind = V(out[i].X);
  EXPECT_EQ(V(out.back().Op), 9);
  for (size_t i = 12; i + 1 < out.size(); ++i) {
    const TElementRec& p = out[i];
    if (p.Op != kOpDraw && p.Op != kOpMove && p.Op != kOpDraw3D && p.Op != kOpMove3D) continue;
    ++r.pathRecords;
    bool on = false;
    for (auto [x, y] : at) on = on || (std::fabs(V(p.X) - x) < 1e-4 && std::fabs(V(p.Y) - y) < 1e-4);
    r.offPoint = r.offPoint || !on;
  }
  return r;
}

TEST_F(StoneConversion, DrillingBlockOfKindSeventyWithPlainCyclesForNarrowHoles) {
  // The tool cuts 1.5 wide: twice that less 0.0008 is within the 0.001
  // allowance, less 0.02 is not (warning 1425); both drill plain.
  const std::vector<std::pair<float, float>> at = {{0, 0}, {10, 0}, {10, 10}};
  const DrillResult fits = Drill(Layer(16), 3.0f - 0.0008f, at);
  EXPECT_EQ(fits.boxes, 0u);
  EXPECT_EQ(fits.kind, 70.0f);
  EXPECT_FALSE(fits.offPoint);
  EXPECT_GE(fits.pathRecords, 3u);

  const DrillResult narrow = Drill(Layer(17), 3.0f - 0.02f, at);
  EXPECT_EQ(narrow.boxes, 1u);
  EXPECT_NE(LastMessageBox().text.find("narrower"), std::string::npos);
  EXPECT_EQ(narrow.kind, 70.0f);
  EXPECT_FALSE(narrow.offPoint);

  // A hole 1 mm wider than the tool on each side is milled round.
  const DrillResult wide = Drill(Layer(18), 5.0f, at);
  EXPECT_EQ(wide.boxes, 0u);
  EXPECT_TRUE(wide.offPoint);
}

// Thirty stones milled round (5 mm holes) make a layer of thirty cycles
// behind a header; when the disk is full after a quarter, half or all but
// the last byte of them (its end record), the layer keeps its stones byte
// for byte, with the write error the one message.
TEST_F(StoneConversion, StonesWhoseCyclesTheDiskCannotHoldStayStones) {
  const auto at = Grid(30);
  PutRecords(Layer(16), StonePoints(at));
  const std::string stones = ReadFile(Layer(16));
  PutRecords(Layer(17), StonePoints(at));
  ASSERT_TRUE(StonesToDrillCyclesInLayer(Layer(17), 1, 5.0f, PrepareStoneDrill(0)));
  const size_t drilled = ReadFile(Layer(17)).size();
  for (const rlim_t limit : {rlim_t(drilled / 4), rlim_t(drilled / 2), rlim_t(drilled - 1)}) {
    SCOPED_TRACE(limit);
    bool converted = true;
    uint32_t boxes = 0;
    {
      FileSizeLimit disk(limit);
      boxes = CountBoxesAnsweringEach([&converted] {
        converted = StonesToDrillCyclesInLayer(Layer(16), 1, 5.0f, PrepareStoneDrill(0));
      });
    }
    platform::UseHeadlessBackend(800, 600);
    EXPECT_FALSE(converted);
    EXPECT_EQ(boxes, 1u);
    EXPECT_TRUE(ReadFile(Layer(16)) == stones);
    PendingErrorCode = 0;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
