#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "machining/tool_table.h"
#include "support/command_state.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/tool_fixture.h"
#include "toolpaths/whirl_milling.h"
#include "toolpaths/whirl_paths.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

constexpr const char* kOut = "WHIRL.TMP";

class WhirlMilling : public DialogFolder {
 protected:
  WhirlMilling() : DialogFolder({{1032, "The tool has no radius!"}}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    ResetCommandState();
    WriteDefaultSettings();
    ClearKeyQueue();
    for (int16_t n = 0; n <= HighestLayer; ++n) {
      std::string name;
      LayerFileName(n, name);
      PutRecords(name, {});
    }
  }
  static TWhirlRun Run(float r) {
    TWhirlRun run;
    ReadSection(32, &run.Milling, sizeof run.Milling);
    run.TipRadius = r;
    run.Depth = 1.5f;
    run.Helix = 'N';
    run.Finishing = 'N';
    run.Colour = -1;
    run.Values = WhirlValues(r, 1.5f, 50, 20, 10, 20);
    run.Target = kOut;
    run.Milling.FrameMode = 2;  // inside, as the spiral pocket sets it
    run.Milling.Strategy = 4;
    return run;
  }
  static void Select(const Records& r) {
    PutRecords(kSelectionFileName, r);
    SelectionActive = 1;
  }
};

TEST_F(WhirlMilling, DerivedValuesFollowTheTipRadiusAndTheClearingMethod) {
  // Tip radius 2, loop factor 1.5, steps 50 % and 20 %, allowance 10 %,
  // overlap 20 %.
  const TWhirlValues v = WhirlValues(2.0f, 1.5f, 50.0f, 20.0f, 10.0f, 20.0f);
  EXPECT_FLOAT_EQ(v.LoopRadius, 3.0f);
  EXPECT_FLOAT_EQ(v.HorizontalStep, 1.0f);
  EXPECT_FLOAT_EQ(v.VerticalStep, 0.4f);
  EXPECT_FLOAT_EQ(v.CentreOffset, 5.2f);
  EXPECT_FLOAT_EQ(v.LineStep, 3.2f);
  EXPECT_FLOAT_EQ(v.RingStep, 1.6f);
  const struct {
    int16_t method;
    float withCentreLine, spiral;
  } cases[] = {{1, 8.4f, 5.2f}, {2, 8.4f, 5.2f}, {3, 6.8f, 3.6f}, {4, 5.2f, 2.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    EXPECT_FLOAT_EQ(WhirlClearingOffset(v, 2.0f, c.method, true), c.withCentreLine);
    EXPECT_FLOAT_EQ(WhirlClearingOffset(v, 2.0f, c.method, false), c.spiral);
  }
}

TEST_F(WhirlMilling, TrochoidStartsByMoveOrAtDepthAndRestartsItsLoopEveryHundredPoints) {
  // A segment of 10.005 with h = 1: a centre point every 0.01, the start
  // and 1000 more (the last 0.005 is dropped).
  const Records line = {Move(0, 0), Draw(10.005f, 0)};
  for (char helix : {'N', 'J'}) {
    SCOPED_TRACE(helix);
    PutRecords(kOut, {});
    TBoxRec box;
    TrochoidAlongContours(line.data(), 2, 100, -1, box, kOut, helix, 1.5f, 0.4f, true, 1.0f, 3.0f);
    EXPECT_EQ(PendingErrorCode, 0);
    const Records out = GetRecords(kOut);
    ASSERT_GE(out.size(), 1001u);
    const size_t first = out.size() - 1001;
    // Without helix the file is the trochoid alone.
    EXPECT_EQ(first > 0, helix == 'J');
    EXPECT_EQ(V(out[first].Op), helix == 'J' ? kOpDraw3D : kOpMove);
    EXPECT_FLOAT_EQ(V(out[first].Z), helix == 'J' ? 1.5f : 0.0f);
    EXPECT_NEAR(V(out[first].X), 3.0f, 1e-5);  // centre (0, 0) + loop point 0 (R, 0)
    EXPECT_NEAR(V(out[first].Y), 0.0f, 1e-5);
    // Point 25: centre (0.25, 0) a quarter loop on, counter-clockwise.
    EXPECT_NEAR(V(out[first + 25].X), 0.25f, 1e-4);
    EXPECT_NEAR(V(out[first + 25].Y), 3.0f, 1e-4);
    EXPECT_EQ(V(out[first + 25].Op), kOpDraw3D);
    EXPECT_FLOAT_EQ(V(out[first + 25].Z), 1.5f);
    // Point 100 is loop point 0 again, one h further on.
    EXPECT_NEAR(V(out[first + 100].X), 4.0f, 1e-4);
    EXPECT_NEAR(V(out[first + 100].Y), 0.0f, 1e-4);
    EXPECT_NEAR(V(out.back().X), 10.0f + 3.0f, 1e-3);
    EXPECT_FLOAT_EQ(box.Max.X, V(out.back().X));
    EXPECT_FLOAT_EQ(box.Max.Y, 3.0f);
  }
}

TEST_F(WhirlMilling, ShortSegmentsGiveCentrePointsOnlyWhereAFullStepFits) {
  // h / 100 = 0.01: a segment of 0.025 gives two points, one of 0.01 none.
  const struct {
    float length;
    size_t points;
  } cases[] = {{0.025f, 3}, {0.01f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    PutRecords(kOut, {});
    const Records line = {Move(0, 0), Draw(c.length, 0)};
    TBoxRec box;
    TrochoidAlongContours(line.data(), 2, 100, -1, box, kOut, 'N', 1.0f, 0.4f, false, 1.0f, 2.0f);
    const Records out = GetRecords(kOut);
    EXPECT_EQ(out.size(), c.points);
    if (out.size() == 3) {
      // Clockwise loops: point 1 lies at -3.6 degrees.
      const double a = -2.0 * std::numbers::pi / 100.0;
      EXPECT_NEAR(V(out[1].X), 0.01 + 2.0 * std::cos(a), 1e-4);
      EXPECT_NEAR(V(out[1].Y), 2.0 * std::sin(a), 1e-4);
    }
  }
}

TEST_F(WhirlMilling, AFailureOnAnEarlierContourIsStillReported) {
  // The first contour has no length (code 121), the second is fine.
  const Records r = {Move(5, 5), Draw(5, 5), Move(0, 0), Draw(1.005f, 0)};
  TBoxRec box;
  TrochoidAlongContours(r.data(), int32_t(r.size()), 100, -1, box, kOut, 'N', 1.0f, 0.4f, true,
                        1.0f, 2.0f);
  EXPECT_EQ(PendingErrorCode, kWhirlZeroLength);
  EXPECT_EQ(GetRecords(kOut).size(), 101u);  // the second contour's trochoid
}

TEST_F(WhirlMilling, RayCrossingsCountOnlyEdgesLeftOfThePoint) {
  const Records l = {Move(1, 1), Draw(39, 1), Draw(39, 9), Draw(9, 9),
                     Draw(9, 39), Draw(1, 39), Draw(1, 1)};
  EXPECT_EQ(CountRayCrossings(20, 20, l), 2);  // x = 9 and x = 1
  EXPECT_EQ(CountRayCrossings(20, 5, l), 1);
  EXPECT_EQ(CountRayCrossings(0, 5, l), 0);
  // On a vertex's height the ray moves up a little and meets the left edge.
  EXPECT_EQ(CountRayCrossings(20, 1, l), 1);
}

TEST_F(WhirlMilling, SpiralOfARectangleStartsOnItsCentreLineAndEndsOnTheOffset) {
  // 50 x 20: the offset at r is (50 - 2r) x (20 - 2r), its centre line
  // from x = 10 to 40 at y = 10 whatever r below 10.
  for (float r : {1.0f, 3.0f}) {
    SCOPED_TRACE(r);
    PutRecords(kOut, {});
    Select(Square(0, 0, 50, 20));
    TBoxRec box;
    SpiralPocketPaths(Run(r), box);
    EXPECT_EQ(PendingErrorCode, 0);
    const Records out = GetRecords(kOut);
    ASSERT_GT(out.size(), 10u);
    EXPECT_EQ(V(out[0].Op), kOpMove);
    EXPECT_EQ(V(out[0].Z), 0.0f);
    EXPECT_NEAR(V(out[0].Y), 10.0f, 0.01);
    EXPECT_GE(V(out[0].X), 10.0f - 0.01);
    EXPECT_LE(V(out[0].X), 40.0f + 0.01);
    for (size_t i = 1; i < out.size(); ++i) {
      EXPECT_EQ(V(out[i].Op), kOpDraw3D);
      EXPECT_EQ(V(out[i].Z), 1.5f);
      // Never beyond the offset contour.
      EXPECT_GE(V(out[i].X), r - 0.01f);
      EXPECT_LE(V(out[i].X), 50 - r + 0.01f);
      EXPECT_GE(V(out[i].Y), r - 0.01f);
      EXPECT_LE(V(out[i].Y), 20 - r + 0.01f);
    }
    // The last ring ends on the offset contour.
    const float x = out.back().X, y = out.back().Y;
    const float edge = std::min({std::fabs(x - r), std::fabs(x - (50 - r)), std::fabs(y - r),
                                 std::fabs(y - (20 - r))});
    EXPECT_LT(edge, 0.01f);
    EXPECT_FLOAT_EQ(box.Max.X, 50.0f);
  }
}

TEST_F(WhirlMilling, SpiralOfAnLShapeIsRefusedBecauseItsCentreLiesOutside) {
  // The offset at 1 has its box centre (20, 20) outside: two crossings.
  Select({Move(0, 0), Draw(40, 0), Draw(40, 10), Draw(10, 10), Draw(10, 40), Draw(0, 40),
          Draw(0, 0)});
  TBoxRec box;
  SpiralPocketPaths(Run(1.0f), box);
  EXPECT_EQ(PendingErrorCode, kSpiralTargetOutside);
  EXPECT_TRUE(GetRecords(kOut).empty());
}

TEST_F(WhirlMilling, SpiralWithHelixEntersAtDepthAroundTheCentre) {
  Select(Square(0, 0, 20, 20));
  TWhirlRun run = Run(1.0f);
  run.Helix = 'J';
  TBoxRec box;
  SpiralPocketPaths(run, box);
  EXPECT_EQ(PendingErrorCode, 0);
  const Records out = GetRecords(kOut);
  ASSERT_FALSE(out.empty());
  // The helix of radius r circles the centre (10, 10), falling to 1.5.
  EXPECT_EQ(V(out[0].Op), kOpMove);
  EXPECT_NEAR(std::hypot(V(out[0].X) - 10.0f, V(out[0].Y) - 10.0f), 1.0, 0.01);
  EXPECT_NEAR(std::hypot(V(out[1].X) - 10.0f, V(out[1].Y) - 10.0f), 1.0, 0.01);
  // One move: the helix's; the spiral follows it at depth.
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const TElementRec& e) { return e.Op == kOpMove; }),
            1);
  EXPECT_EQ(V(out.back().Z), 1.5f);
}

TEST_F(WhirlMilling, SelectionSizeLimitsTheBreakOut) {
  // 4 x records + 10000 may reach 200000: 47500 records, not 47501.
  for (int32_t n : {47500, 47501}) {
    SCOPED_TRACE(n);
    PutRecords(kOut, {});
    Records circle{Move(10, 0)};
    for (int32_t i = 1; i < n; ++i) {
      const double a = 2.0 * std::numbers::pi * i / (n - 1);
      circle.push_back(Draw(float(10 * std::cos(a)), float(10 * std::sin(a))));
    }
    circle.back() = Draw(10, 0);
    Select(circle);
    TWhirlRun run = Run(1.0f);
    TBoxRec box;
    BreakOutPaths(run, box);
    if (n == 47501) {
      EXPECT_EQ(PendingErrorCode, kWhirlSelectionTooLarge);
      EXPECT_TRUE(GetRecords(kOut).empty());
    } else {
      EXPECT_EQ(PendingErrorCode, 0);
      EXPECT_FALSE(GetRecords(kOut).empty());
    }
  }
}

TEST_F(WhirlMilling, ToolWithoutTipRadiusIsRefusedBeforeAnyPath) {
  TToolRec tool = MakeTool({.name = "Ball", .station = 1, .tip = 0, .ball = 1.0f, .shaft = 3,
                            .depth = 1});
  tool.FeedXY = tool.PlungeFeed = 1.0f;
  SetToolRec(tool, 0);
  Select(Square(0, 0, 20, 20));
  std::deque<platform::Message> steps;
  Key(steps, "F1");
  Key(steps, "Enter");
  Feed(steps);
  const uint32_t before = LastMessageBox().shownCount;
  EXPECT_FALSE(WhirlMillCommand());
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
  EXPECT_EQ(LastMessageBox().text, "The tool has no radius!");
  std::string layer;
  LayerFileName(16, layer);
  EXPECT_TRUE(GetRecords(layer).empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
