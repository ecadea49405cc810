// Whole-layer transforms, rotation and the interactive move, the work-area
// codes and dialog, and the reference position of the layout menu.
#include "construct/layer_transforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "construct/layer_rotation.h"
#include "construct/work_area_dialog.h"
#include "construct_fixture.h"
#include "machining/layout_menu.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::ConstructFixture;
using testing::Dr;
using testing::Mv;
using testing::Rec;
using testing::V;
constexpr float kTol = 0.001f;

// Twice the signed area of the first contour: positive counter-clockwise.
double SignedArea(const std::vector<Rec>& r) {
  // Shoelace sum without a closing edge, so it gives the doubled area for a contour whose last
  // draw returns to its start. The 20 by 10 rectangle of the mirror test gives -200 + 300 + 400 -
  // 100 = 400.
  double a = 0;
  for (size_t i = 1; i < r.size() && r[i].Op == kOpDraw; ++i)
    a += double(r[i - 1].X) * r[i].Y - double(r[i].X) * r[i - 1].Y;
  return a;
}

TBoxRec Box(float x1, float y1, float x2, float y2) {
  return TBoxRec{MakeProfilePointRec(0, x1, y1), MakeProfilePointRec(0, x2, y2)};
}

// WorkArea and WorkMargins are globals that outlive a test, so they are put back before the base
// fixture is torn down. AllLayersMode goes to 0, not to its earlier value.
class LayerTransformTest : public ConstructFixture {
 protected:
  void SetUp() override {
    ConstructFixture::SetUp();
    savedWorkArea_ = WorkArea;
    savedMargins_ = WorkMargins;
    AllLayersMode = 0;
  }
  void TearDown() override {
    WorkArea = savedWorkArea_;
    WorkMargins = savedMargins_;
    AllLayersMode = 0;
    ConstructFixture::TearDown();
  }
  // Runs f with the messages as input (field dialogs and clicks).
  template <typename F>
  void WithInput(std::deque<platform::Message> steps, F f) {
    // A pause goes in front of the caller's steps. They come in by value, so the caller's deque
    // still holds them afterwards and must be cleared before it is filled again.
    std::deque<platform::Message> start;
    Pause(start);
    steps.insert(steps.begin(), start.begin(), start.end());
    Drive(std::move(steps));
    f();
    platform::UseHeadlessBackend(testing::kViewW, testing::kViewH);
  }
  TBoxRec savedWorkArea_{}, savedMargins_{};
};

// The points of a contour swap ends while the tag in the move's Z stays in the first slot: the Z
// of 3 on the old last point gives way to it, and the old start becomes a draw with Z 0.
TEST(ContourReversal, ContoursRunBackwardsAndOtherRecordsStayInPlace) {
  const std::vector<TElementRec> in = {
      MakeElementRec(kOpBoxMin, 0, 0, 0), MakeElementRec(kOpBoxMax, 10, 10, 0),
      MakeElementRec(kOpMove, 0, 0, -2001), Dr(10, 0), MakeElementRec(kOpDraw, 10, 10, 3),
      MakeElementRec(kOpLayer, 2, 0, 0),    Mv(5, 5), MakeElementRec(kOpDraw3D, 6, 6, -1),
      Dr(7, 5),                             MakeElementRec(kOpPause, 0, 0, 0)};
  bool depth = false;
  const std::vector<TElementRec> out = ReversedContours(in, depth);
  ASSERT_EQ(out.size(), in.size());
  EXPECT_TRUE(depth);
  EXPECT_EQ(out[0].Op, kOpBoxMin);
  EXPECT_EQ(out[1].Op, kOpBoxMax);
  // The first contour: its last point becomes the move with the move's tag.
  EXPECT_EQ(out[2].Op, kOpMove);
  EXPECT_EQ(V(out[2].X), 10.0f);
  EXPECT_EQ(V(out[2].Y), 10.0f);
  EXPECT_EQ(V(out[2].Z), -2001.0f);
  EXPECT_EQ(out[3].Op, kOpDraw);
  EXPECT_EQ(V(out[3].X), 10.0f);
  EXPECT_EQ(V(out[3].Y), 0.0f);
  EXPECT_EQ(out[4].Op, kOpDraw);
  EXPECT_EQ(V(out[4].X), 0.0f);
  EXPECT_EQ(V(out[4].Z), 0.0f);
  // The layer switch between the contours keeps its place.
  EXPECT_EQ(out[5].Op, kOpLayer);
  EXPECT_EQ(out[6].Op, kOpMove);
  EXPECT_EQ(V(out[6].X), 7.0f);
  EXPECT_EQ(V(out[6].Z), 0.0f);
  EXPECT_EQ(out[7].Op, kOpDraw3D);
  EXPECT_EQ(V(out[7].Z), -1.0f);
  EXPECT_EQ(out[8].Op, kOpDraw);
  EXPECT_EQ(V(out[8].X), 5.0f);
  EXPECT_EQ(out[9].Op, kOpPause);
}

// Mirroring alone would turn the area of 400 into -400, so the contour is also reversed. With the
// centre at x 20, x becomes 40 - x: the points run (30, 10), (10, 10), (10, 20), (30, 20), (30,
// 10), and backwards the second one is (30, 20).
TEST_F(LayerTransformTest, MirroringKeepsACounterClockwiseOutlineCounterClockwise) {
  WriteLayer({Mv(10, 10), Dr(30, 10), Dr(30, 20), Dr(10, 20), Dr(10, 10)});
  ASSERT_GT(SignedArea(Layer()), 0);
  MirrorLayers(16 + 2);
  const auto r = Layer();
  ASSERT_EQ(r.size(), 5u);
  EXPECT_GT(SignedArea(r), 0);
  // The mirrored start (30, 10) is now the end: the reversed contour starts there too.
  EXPECT_FLOAT_EQ(r[0].X, 30);
  EXPECT_FLOAT_EQ(r[0].Y, 10);
  EXPECT_FLOAT_EQ(r[1].X, 30);
  EXPECT_FLOAT_EQ(r[1].Y, 20);
  // Mirrored in X about the centre of its own box: the same place.
  for (const Rec& p : r) {
    EXPECT_GE(p.X, 10 - kTol);
    EXPECT_LE(p.X, 30 + kTol);
  }
  // A vertical line has no width to mirror about: nothing changes.
  WriteLayer({Mv(5, 0), Dr(5, 10)});
  MirrorLayers(16 + 3);
  const auto line = Layer();
  ASSERT_EQ(line.size(), 2u);
  EXPECT_EQ(line[0].Y, 0.0f);
}

// Typing -50 counts as 50 percent. Scaling about the origin takes x 10 to 5 and 30 to 15; about
// the box centre at x 16 they would become 13 and 23.
TEST_F(LayerTransformTest, PercentScalingDropsTheSignAndScalesAboutTheOrigin) {
  WriteLayer({MakeElementRec(kOpMove, 10, 20, -2001), Dr(30, 40), MakeElementRec(kOpDraw3D, 2, 4, -6)});
  std::deque<platform::Message> steps;
  Type(steps, "-50");
  WithInput(steps, [] { ScaleLayersPercent(false); });
  const auto r = Layer();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_FLOAT_EQ(r[0].X, 5);
  EXPECT_FLOAT_EQ(r[0].Y, 10);
  EXPECT_FLOAT_EQ(r[0].Z, -2001);  // the tag of the move stays
  EXPECT_FLOAT_EQ(r[1].X, 15);
  EXPECT_FLOAT_EQ(r[2].Z, -3);
}

// Factors are held between 0.001 and 1000. A negative one goes to the minimum instead of losing
// its sign as in the percent scaling, and NaN, for which ordinary comparisons are false, must be
// caught as well.
TEST_F(LayerTransformTest, AxisFactorsAreHeldInRangeAndMovesKeepTheirTags) {
  struct Case {
    float in, out;
  } cases[] = {{0, 0.001f}, {5000, 1000}, {-3, 0.001f}, {2.5f, 2.5f},
               {std::numeric_limits<float>::quiet_NaN(), 0.001f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(LimitAxisFactor(c.in), c.out) << c.in;
  WriteLayer({MakeElementRec(kOpMove, 1, 1, -2001), MakeElementRec(kOpDraw3D, 2, 2, -1)});
  ScaleFileAxes(LayerFile(), 2, 3, 4);
  const auto r = Layer();
  EXPECT_FLOAT_EQ(r[0].X, 2);
  EXPECT_FLOAT_EQ(r[0].Y, 3);
  EXPECT_FLOAT_EQ(r[0].Z, -2001);
  EXPECT_FLOAT_EQ(r[1].Z, -4);
}

// Form 2 gives the turn in radians that makes the line horizontal, form 3 the one that makes it
// vertical. A 45 degree line thus needs -45 or +45, and swapping its ends changes nothing because
// the slope stays the same.
TEST(LayerRotation, LineAnglesForTheHorizontalAndVerticalForms) {
  const auto a = MakeProfilePointRec(0, 0, 0), b = MakeProfilePointRec(0, 10, 10);
  constexpr float kDeg = 3.14159265f / 180;
  EXPECT_NEAR(LineRotation(2, a, b), -45 * kDeg, 1e-6);
  EXPECT_NEAR(LineRotation(2, b, a), -45 * kDeg, 1e-6);
  EXPECT_NEAR(LineRotation(3, a, b), 45 * kDeg, 1e-6);
  // A vertical line in the horizontal form: no angle.
  EXPECT_EQ(LineRotation(2, a, MakeProfilePointRec(0, 0, 10)), 0.0f);
  EXPECT_EQ(LineRotation(3, a, MakeProfilePointRec(0, 10, 0)), 0.0f);
}

// Turning by -45 degrees about (20, 20) takes the offset (10, 10) to (14.142, 0) and the offset
// (20, 0) to (14.142, -14.142), so the last point ends near (34.142, 5.858).
TEST_F(LayerTransformTest, APickedDiagonalMadeHorizontalTurnsTheLayerAboutItsFirstPoint) {
  WriteLayer({Mv(20, 20), Dr(30, 30), Dr(40, 20)});
  std::deque<platform::Message> steps;
  ClickAt(steps, 20, 20);
  ClickAt(steps, 30, 30);
  WithInput(steps, [] { RotateInteractive(2); });
  const auto r = Layer();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_NEAR(r[0].X, 20, kTol);
  EXPECT_NEAR(r[0].Y, 20, kTol);
  EXPECT_NEAR(r[1].X, 20 + 10 * std::sqrt(2.0), kTol);
  EXPECT_NEAR(r[1].Y, 20, kTol);
  EXPECT_NEAR(r[2].X, 20 + 20 * std::sqrt(0.5), kTol);
  EXPECT_NEAR(r[2].Y, 20 - 20 * std::sqrt(0.5), kTol);
}

TEST_F(LayerTransformTest, TheInteractiveMoveTurnsBySixtyDegreesAfterThreeF3AndOneF4) {
  WriteLayer({Mv(40, 40), Dr(60, 40), Dr(60, 50), Dr(40, 50), Dr(40, 40)});
  const auto [px, py] = Pixel(50, 50);
  std::deque<platform::Message> steps;
  steps.push_back(testing::MoveTo(px, py));
  Pause(steps);
  const auto f3 = KeyDown(platform::kVkF1 + 2, 61), f4 = KeyDown(platform::kVkF1 + 3, 62);
  for (const auto& k : {f3, f3, f3, f4}) {
    steps.push_back(k);
    Pause(steps);
  }
  TProfilePointRec start{};
  steps.push_back(testing::MoveTo(px, py));
  Type(steps, "60 55");
  WithInput(steps, [&] {
    // The first mouse move is processed here so that MouseWorld is known before the command
    // starts. It is read back because a whole pixel need not map to exactly (50, 50).
    PollInput();
    start = MouseWorld;
    MoveLayersInteractive(false);
  });
  // Shifted by (typed - start), then turned 60 degrees about the moved box centre.
  const double dx = 60 - start.X, dy = 55 - start.Y;
  const double cx = 50 + dx, cy = 45 + dy, c = std::cos(3.14159265 / 3), s = std::sin(3.14159265 / 3);
  const auto r = Layer();
  ASSERT_EQ(r.size(), 5u);
  // The first corner relative to the box centre is (-10, -5) whatever the shift. From a start of
  // exactly (50, 50) the shift would be (10, 5), the centre (60, 50), and the corner would land
  // near (59.33, 38.84).
  const double x0 = 40 + dx - cx, y0 = 40 + dy - cy;
  EXPECT_NEAR(r[0].X, cx + c * x0 - s * y0, 0.01);
  EXPECT_NEAR(r[0].Y, cy + s * x0 + c * y0, 0.01);
}

// --- Work area -------------------------------------------------------------------------------

TEST(WorkAreaCodes, OriginCodesButtonsAndBoxes) {
  // The code tells where the origin lies in the box, and the button is looked up from the code.
  // Here 76 is the lower left corner, 154 the centre, 210 the upper right, 82 the lower right and
  // 218 the middle of the top edge; a box that does not hold the origin gets 0 and button 28.
  struct Case {
    TBoxRec box;
    uint8_t code;
    int button;
  } cases[] = {{Box(0, 0, 300, 200), 76, 25},       {Box(-150, -100, 150, 100), 154, 23},
               {Box(-300, -200, 0, 0), 210, 21},     {Box(-300, 0, 0, 200), 82, 27},
               {Box(-150, -200, 150, 0), 218, 20},   {Box(5, 5, 300, 200), 0, 28}};
  for (const Case& c : cases) {
    EXPECT_EQ(WorkAreaOriginCode(c.box), c.code);
    EXPECT_EQ(WorkAreaOriginButton(c.code), c.button) << int(c.code);
  }
  const TBoxRec topRight = BoxForOriginButton(21, 300, 200);
  EXPECT_FLOAT_EQ(V(topRight.Min.X), -300);
  EXPECT_FLOAT_EQ(V(topRight.Min.Y), -200);
  EXPECT_FLOAT_EQ(V(topRight.Max.X), 0);
  EXPECT_FLOAT_EQ(V(topRight.Max.Y), 0);
  EXPECT_EQ(WorkAreaOptionsForMode(7), 1);
  EXPECT_EQ(WorkAreaOptionsForMode(23), 0);
  EXPECT_EQ(WorkAreaOptionsForMode(3), 9);
  EXPECT_EQ(WorkAreaOptionsForMode(0), 8);
}

// Uses the same codes as the work area. The shift is the negated reference point: the centre of x
// 10 to 310 and y 20 to 220 is (160, 120), so code 154 gives (-160, -120).
TEST(LayoutMenu, ReferenceShiftBringsTheChosenPointToTheOrigin) {
  float dx = 0, dy = 0;
  ReferenceShift(Box(10, 20, 310, 220), 154, dx, dy);
  EXPECT_FLOAT_EQ(dx, -160);
  EXPECT_FLOAT_EQ(dy, -120);
  ReferenceShift(Box(10, 20, 310, 220), 210, dx, dy);
  EXPECT_FLOAT_EQ(dx, -310);
  EXPECT_FLOAT_EQ(dy, -220);
  ReferenceShift(Box(10, 20, 310, 220), 76, dx, dy);
  EXPECT_FLOAT_EQ(dx, -10);
  EXPECT_FLOAT_EQ(dy, -20);
}

TEST_F(LayerTransformTest, AMarginOfFiftyIsRefusedAndCancelRestoresEverything) {
  WorkArea = Box(0, 0, 300, 200);
  WorkMargins = Box(0, 0, 0, 0);
  WorkMargins.Min.Op = 1;
  std::deque<platform::Message> steps;
  for (int i = 0; i < 7; ++i) Key(steps, '\r');  // rows 7 to 13
  Type(steps, "50");                              // refused: the field stays
  Type(steps, "20");
  // OK in the title band.
  steps.push_back(testing::MoveTo(459, 63));
  steps.push_back(testing::LeftDown(459, 63));
  steps.push_back(testing::LeftUp(459, 63));
  WithInput(steps, [] { WorkAreaDialog(0); });
  EXPECT_FLOAT_EQ(V(WorkMargins.Min.X), 20);
  uint8_t section[122];
  ReadSection(3, section, sizeof section);
  float stored = 0;
  std::memcpy(&stored, section + 33, sizeof stored);
  EXPECT_FLOAT_EQ(stored, 20);

  // Cancel after editing puts the box and the margins back.
  steps.clear();
  // Entering 123 already leaves the first row, so six more returns reach the same margin field as
  // the seven above.
  Type(steps, "123");
  for (int i = 0; i < 6; ++i) Key(steps, '\r');
  Type(steps, "7");
  steps.push_back(testing::MoveTo(481, 63));
  steps.push_back(testing::LeftDown(481, 63));
  steps.push_back(testing::LeftUp(481, 63));
  WithInput(steps, [] { WorkAreaDialog(0); });
  EXPECT_FLOAT_EQ(V(WorkArea.Min.X), 0);
  // The 20 accepted in the first half has to survive the cancel, not the 0 the margin started
  // with.
  EXPECT_FLOAT_EQ(V(WorkMargins.Min.X), 20);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
