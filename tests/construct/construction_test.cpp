// The construction commands driven as a user drives them: paced clicks and
// typed values on the headless window, then the element records the layer
// file holds.
#include "construct/construction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "construct/arcs.h"
#include "construct/lines.h"
#include "construct_fixture.h"
#include "platform/canvas.h"
#include "ui/view_content.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::ConstructFixture;
using testing::Dr;
using testing::Mv;
using testing::V;
using testing::Rec;
// Typed values reach the command as exact numbers, so a thousandth of a millimetre only has to
// cover float rounding. Checks on clicked points use wider limits such as 0.2 or 0.3, because a
// click passes through whole pixels.
constexpr float kTol = 0.001f;
constexpr double kPi = std::numbers::pi;

// Tests that drive a command write a starting layer, queue the steps in the order the prompts take
// them, and judge the records Layer() decodes afterwards. Run takes its steps by value, so a deque
// that is used twice still holds the first input until it is cleared. The geometry functions are
// called directly, without input.
class ConstructionTest : public ConstructFixture {};

// --- Circles and arcs ----------------------------------------------------------------------

TEST_F(ConstructionTest, ObjectCircleByCentreAndTypedRadius) {
  // The circle starts on the +X side of its centre: centre (0, 0) with radius 10 gives a Move to
  // (10, 0), followed by one single record for the whole circle instead of a chain of Draws.
  std::deque<platform::Message> steps;
  Type(steps, "0 0");
  Type(steps, "10");
  Run(227, steps);
  const auto r = Layer();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].Op, kOpMove);
  EXPECT_FLOAT_EQ(r[0].X, 10);
  EXPECT_FLOAT_EQ(r[0].Y, 0);
  EXPECT_FLOAT_EQ(r[0].Z, 0);
  EXPECT_EQ(r[1].Op, 20);
  EXPECT_FLOAT_EQ(r[1].X, 10);
  EXPECT_FLOAT_EQ(r[1].Y, 10);
  EXPECT_FLOAT_EQ(r[1].Z, -1);
}

TEST_F(ConstructionTest, PolylineCircleEndsExactlyOnItsStartAndLiesOnTheCircle) {
  std::deque<platform::Message> steps;
  Type(steps, "50 50");
  Type(steps, "20");
  Run(100, steps);
  const auto r = Layer();
  ASSERT_GT(r.size(), 20u);
  EXPECT_EQ(r.front().Op, kOpMove);
  EXPECT_FLOAT_EQ(r.front().X, 70);
  EXPECT_FLOAT_EQ(r.front().Y, 50);
  EXPECT_EQ(r.back().Op, kOpDraw);
  // Compared exactly, unlike the radius below: a contour counts as closed here only if the last
  // point repeats the first bit for bit, not if it merely comes within a tolerance.
  EXPECT_EQ(r.back().X, r.front().X);
  EXPECT_EQ(r.back().Y, r.front().Y);
  for (size_t i = 1; i < r.size(); ++i) {
    EXPECT_EQ(r[i].Op, kOpDraw);
    EXPECT_NEAR(std::hypot(r[i].X - 50, r[i].Y - 50), 20, kTol) << i;
  }
}

TEST_F(ConstructionTest, ObjectArcByTypedValuesWritesRadiusAnglesAndItsEndPoint) {
  // An object arc needs a current point to start from. The angles are typed in degrees and stored
  // in radians, so the sweep of 90 comes back as pi/2, and the arc record is followed by a second
  // record that holds the end point (20, 40).
  WriteLayer({Mv(30, 30)});
  std::deque<platform::Message> steps;
  Type(steps, "10 0 90");
  Run(221, steps);
  const auto r = Layer();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1].Op, 13);
  EXPECT_FLOAT_EQ(r[1].X, 10);
  EXPECT_NEAR(r[1].Y, 0, 1e-6);
  EXPECT_NEAR(r[1].Z, kPi / 2, 1e-6);
  // Start angle 0 puts the centre 10 mm left of the start; a quarter turn ends above it.
  EXPECT_EQ(r[2].Op, 0);
  EXPECT_NEAR(r[2].X, 20, kTol);
  EXPECT_NEAR(r[2].Y, 40, kTol);
}

TEST_F(ConstructionTest, TypedArcByRadiusAndHeight) {
  // Height 2 on radius 10: the chord is 2 sqrt(100 - 64) = 12 along +X, bulging to -Y.
  WriteLayer({Mv(10, 50)});
  std::deque<platform::Message> steps;
  Type(steps, "10 2");
  Run(130, steps);  // the one polyline code that reaches type 1
  // Type 1 needs three values: two write nothing.
  EXPECT_EQ(Layer().size(), 1u);

  // The geometry is checked on the function itself. Both angles are seen from the centre, so the
  // centre is recovered by stepping back from the start point: (10, 50) gives (16, 58), the end
  // lies 12 further along X, and half the sweep reaches the lowest point at Y = 58 - 10 = 48.
  float start = 0, sweep = 0;
  ASSERT_TRUE(ArcFromRadiusHeight(10, 2, 0.01f, start, sweep));
  const double cx = 10 - 10 * std::cos(start), cy = 50 - 10 * std::sin(start);
  EXPECT_NEAR(cx + 10 * std::cos(start + sweep), 22, kTol);
  EXPECT_NEAR(cy + 10 * std::sin(start + sweep), 50, kTol);
  EXPECT_NEAR(cy + 10 * std::sin(start + sweep / 2), 48, kTol);
  // The height has to stay below the radius by more than a small margin: 9.995 on radius 10 leaves
  // 0.005, less than the 0.01 passed in, and is refused just as 10 is. A zero radius is refused
  // too.
  EXPECT_FALSE(ArcFromRadiusHeight(10, 10, 0.01f, start, sweep));
  EXPECT_FALSE(ArcFromRadiusHeight(0, 0, 0.01f, start, sweep));
  EXPECT_FALSE(ArcFromRadiusHeight(10, 9.995f, 0.01f, start, sweep));
}

TEST_F(ConstructionTest, TypedArcTooHighShowsText58AndWritesNothing) {
  WriteLayer({Mv(10, 50)});
  std::deque<platform::Message> steps;
  Type(steps, "10 10");
  Key(steps, '\r');  // closes the message box
  // The counter is read before the run and only the difference is judged, so message boxes shown
  // earlier do not matter.
  const uint32_t before = LastMessageBox().shownCount;
  Run(223, steps);
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
  EXPECT_NE(LastMessageBox().text.find("Arc too high"), std::string::npos);
  EXPECT_EQ(Layer().size(), 1u);
}

TEST_F(ConstructionTest, ArcThroughThreeClickedPointsPassesThroughThem) {
  WriteLayer({Mv(20, 50)});
  std::deque<platform::Message> steps;
  // The first click is the point to pass through, the second is the end. With the start at (20,
  // 50) they fix a circle of radius 30 about (50, 50).
  ClickAt(steps, 50, 80);
  ClickAt(steps, 80, 50);
  Run(98, steps);
  const auto r = Layer();
  ASSERT_GT(r.size(), 5u);
  EXPECT_NEAR(r.back().X, 80, 0.3);
  EXPECT_NEAR(r.back().Y, 50, 0.3);
  bool nearTop = false;
  // A polyline need not have a vertex exactly on the clicked point, so one within 2 mm is enough.
  for (const Rec& p : r) nearTop |= std::hypot(p.X - 50, p.Y - 80) < 2;
  EXPECT_TRUE(nearTop);
  // Every point lies on one circle about the centre (50, 50).
  for (size_t i = 1; i < r.size(); ++i) EXPECT_NEAR(std::hypot(r[i].X - 50, r[i].Y - 50), 30, 0.5);
}

TEST_F(ConstructionTest, TangentArcContinuesTheLastSegmentsDirection) {
  // The first two points give the direction, the third is the one to reach. The start angle is
  // measured from the centre (10, 10), from which (10, 0) lies straight down, hence 1.5 pi; the
  // quarter turn then runs counterclockwise.
  float radius, start, sweep;
  TangentArcGeometry(MakeProfilePointRec(11, 0, 0), MakeProfilePointRec(10, 10, 0),
                     MakeProfilePointRec(10, 20, 10), radius, start, sweep);
  // From (10, 0) heading +X through (20, 10): the quarter circle about (10, 10).
  EXPECT_NEAR(radius, 10, kTol);
  EXPECT_NEAR(start, 1.5 * kPi, 1e-5);
  EXPECT_NEAR(sweep, kPi / 2, 1e-5);
  // The mouse straight ahead stays finite.
  TangentArcGeometry(MakeProfilePointRec(11, 0, 0), MakeProfilePointRec(10, 10, 0),
                     MakeProfilePointRec(10, 20, 0), radius, start, sweep);
  // A target on the tangent itself would need an infinite radius, so this case guards against a
  // division by zero spreading into the results.
  EXPECT_TRUE(std::isfinite(radius) && std::isfinite(start) && std::isfinite(sweep));
}

TEST_F(ConstructionTest, TwoPointArcVariantsAndTooShortChord) {
  float cx, cy, start, sweep;
  bool tooShort;
  const auto l = MakeProfilePointRec(10, 0, 0), e = MakeProfilePointRec(10, 10, 0);
  // A radius of 5 is exactly half the chord of 10, the smallest that fits, so the centre falls on
  // the chord's middle. Variant 1 turns clockwise, which shows as a negative sweep.
  TwoPointArcGeometry(l, e, 5, 1, cx, cy, start, sweep, tooShort);
  EXPECT_FALSE(tooShort);
  EXPECT_NEAR(cx, 5, kTol);
  EXPECT_NEAR(cy, 0, kTol);
  EXPECT_LT(sweep, 0);
  // With radius 13 the centre lies sqrt(169 - 25) = 12 off the chord. Variant 4 puts it below and
  // turns counterclockwise, so the arc takes the long way round, about 315 degrees.
  TwoPointArcGeometry(l, e, 13, 4, cx, cy, start, sweep, tooShort);
  EXPECT_NEAR(cy, -12, kTol);
  EXPECT_GT(sweep, 0);
  // Radius 2 spans at most 4 of the 10 mm between the points. The flag reports it, yet the angles
  // must remain finite numbers.
  TwoPointArcGeometry(l, e, 2, 3, cx, cy, start, sweep, tooShort);
  EXPECT_TRUE(tooShort);
  EXPECT_TRUE(std::isfinite(start) && std::isfinite(sweep));
}

// --- Lines ----------------------------------------------------------------------------------

TEST_F(ConstructionTest, PolylinePointWithSClosesExactlyOnTheContourStart) {
  WriteLayer({Mv(10, 10), Dr(40, 10), Dr(40, 40)});
  std::deque<platform::Message> steps;
  // The pointer is parked far from the contour start, so a fourth point at (10, 10) can only come
  // from the S key and not from the mouse position.
  MoveAt(steps, 70, 70);
  Key(steps, 'S');
  Run(105, steps);
  const auto r = Layer();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[3].Op, kOpDraw);
  EXPECT_EQ(r[3].X, 10.0f);
  EXPECT_EQ(r[3].Y, 10.0f);
}

TEST_F(ConstructionTest, PolylinePointOnEmptyLayerStartsAContourThenDraws) {
  std::deque<platform::Message> steps;
  Type(steps, "5 6");
  Run(105, steps);
  // Without this the second run would be fed "5 6" again. The two runs must be separate: the first
  // finds an empty layer and writes a Move, the second finds that point and draws from it.
  steps.clear();
  Type(steps, "15 6");
  Run(105, steps);
  const auto r = Layer();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].Op, kOpMove);
  EXPECT_EQ(r[1].Op, kOpDraw);
  EXPECT_FLOAT_EQ(r[1].X, 15);
}

TEST_F(ConstructionTest, LineKind3RoundsTheAngleTo15Degrees) {
  WriteLayer({Mv(10, 10)});
  std::deque<platform::Message> steps;
  // Length 10 at 50 degrees: the nearest multiple of 15 is 45, so both offsets become 10 / sqrt(2)
  // = 7.071.
  Type(steps, "10 50");
  Run(117, steps);
  const auto r = Layer();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(r[1].X, 10 + 10 / std::sqrt(2.0), kTol);
  EXPECT_NEAR(r[1].Y, 10 + 10 / std::sqrt(2.0), kTol);
}

TEST_F(ConstructionTest, LinePointsByValuesForEveryKind) {
  const auto l = MakeProfilePointRec(10, 10, 20);
  const auto below = MakeProfilePointRec(0, 10, 0), right = MakeProfilePointRec(0, 50, 20);
  // What v1 and v2 mean depends on the kind: 1 takes both offsets, 2 length and angle, 3 the same
  // with the angle rounded, 4 length and X offset, 5 length and Y offset, 6 angle and X offset, 7
  // angle and Y offset. Kinds 4 and 5 derive the other leg, as in sqrt(25 - 9) = 4, and the mouse
  // picks its sign. Kinds 6 and 7 take the sign from the angle.
  struct Case {
    uint8_t kind;
    float v1, v2;
    TProfilePointRec mouse;
    bool ok;
    float x, y;
  } cases[] = {
      {1, 3, -4, below, true, 13, 16},
      {2, 10, 90, below, true, 10, 30},
      {3, 10, 50, below, true, 10 + 7.0710678f, 20 + 7.0710678f},
      {4, 5, 3, below, true, 13, 16},      // mouse below: downwards
      {5, 5, 3, right, true, 14, 23},
      {4, 3, 3, below, false, 0, 0},       // no length beyond the offset
      {5, 2, 3, right, false, 0, 0},
      {6, 135, 4, below, true, 6, 24},     // left and up
      {6, 0, 4, below, true, 14, 20},      // the tangent of 0 is 0
      {6, 90, 4, below, false, 0, 0},      // vertical: no X offset to follow
      {7, 225, 4, below, true, 6, 16},
      {7, 180, 4, below, false, 0, 0},     // horizontal: no Y offset to follow
  };
  for (const Case& c : cases) {
    TProfilePointRec p{};
    EXPECT_EQ(LinePointByValues(c.kind, l, c.v1, c.v2, c.mouse, p), c.ok) << int(c.kind);
    // A refused case has no point to compare.
    if (!c.ok) continue;
    EXPECT_NEAR(V(p.X), c.x, kTol) << int(c.kind) << " " << c.v1;
    EXPECT_NEAR(V(p.Y), c.y, kTol) << int(c.kind) << " " << c.v1;
  }
}

TEST_F(ConstructionTest, ReadoutAngleAndTheFifteenDegreeTurn) {
  // The readout is not a plain 0 to 360 angle: points on the left get 180 added to the arctangent,
  // so (-1, -1) reads 225, while points to the lower right stay negative, as (1, -1) reads -45.
  EXPECT_FLOAT_EQ(ReadoutAngle(1, 1), 45);
  EXPECT_FLOAT_EQ(ReadoutAngle(-1, 1), 135);
  EXPECT_FLOAT_EQ(ReadoutAngle(-1, -1), 225);
  EXPECT_FLOAT_EQ(ReadoutAngle(1, -1), -45);
  EXPECT_FLOAT_EQ(ReadoutAngle(0, -5), -90);
  auto last = MakeProfilePointRec(10, 0, 0);
  auto p = MakeProfilePointRec(0, 10, 2);  // 11.3° -> 15°
  TurnTo15Degrees(last, p);
  EXPECT_NEAR(V(p.Y), 10 * std::tan(kPi / 12), 1e-4);
  // The turn keeps X and recomputes Y from the tangent, which fails close to the vertical. There X
  // is set to that of the last point instead, so 0.005 becomes exactly 0.
  p = MakeProfilePointRec(0, 0.005f, 7);
  TurnTo15Degrees(last, p);
  EXPECT_EQ(V(p.X), 0);
}

TEST_F(ConstructionTest, SingleLineByTwoClicksStartsANewContour) {
  WriteLayer({Mv(0, 0), Dr(5, 0)});
  std::deque<platform::Message> steps;
  Type(steps, "20 20");
  Type(steps, "60 20");
  Run(106, steps);
  const auto r = Layer();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[2].Op, kOpMove);
  EXPECT_FLOAT_EQ(r[2].X, 20);
  EXPECT_EQ(r[3].Op, kOpDraw);
  EXPECT_FLOAT_EQ(r[3].X, 60);
  EXPECT_FLOAT_EQ(r[3].Y, 20);
}

TEST_F(ConstructionTest, ContinuousPolylineFromTheLastPointContinuesTheContour) {
  WriteLayer({Mv(0, 0), Dr(10, 0)});
  std::deque<platform::Message> steps;
  // The first typed point equals the end of the existing contour, so it must be joined with a Draw
  // and not start a new contour with a Move. Three typed points on top of two records give the
  // five expected below.
  Type(steps, "10 0");
  Type(steps, "10 10");
  Type(steps, "0 10");
  Key(steps, 27);
  Run(123, steps);
  const auto r = Layer();
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[2].Op, kOpDraw);
  EXPECT_EQ(r[3].Op, kOpDraw);
  EXPECT_FLOAT_EQ(r[4].X, 0);
  EXPECT_FLOAT_EQ(r[4].Y, 10);
}

TEST_F(ConstructionTest, PositionPointsRightClickMovesAndEscEnds) {
  WriteLayer({Mv(0, 0), Dr(10, 0)});
  std::deque<platform::Message> steps;
  const auto [px, py] = Pixel(40, 40);
  steps.push_back(testing::MoveTo(px, py));
  steps.push_back(testing::RightDown(px, py));
  steps.push_back(testing::RightUp(px, py));
  Key(steps, 27);
  Run(93, steps);
  const auto r = Layer();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[2].Op, kOpMove);
  EXPECT_NEAR(r[2].X, 40, 0.2);
  EXPECT_NEAR(r[2].Y, 40, 0.2);
}

TEST_F(ConstructionTest, CodesNeedingAContourOnAnEmptyLayerShowText67) {
  for (int16_t code : {99, 103, 108, 114, 221}) {
    // No steps are queued, only the quiet pointer moves that Drive adds. RunConstruction is called
    // directly so that it sits inside the box counter, which is why the headless backend has to be
    // put back by hand.
    Drive({});
    const uint32_t boxes = testing::CountMessageBoxes([&] { RunConstruction(LayerFile(), code); });
    platform::UseHeadlessBackend(testing::kViewW, testing::kViewH);
    EXPECT_EQ(boxes, 1u) << code;
    EXPECT_NE(LastMessageBox().text.find("The layer is empty"), std::string::npos) << code;
    EXPECT_TRUE(Layer().empty()) << code;
  }
}

TEST_F(ConstructionTest, TangentArcAfterAnArcRecordIsRefusedWithText18) {
  // The layer ends in an arc: its record and the record with its end point (3, 4). The refusal
  // must leave all three records in place.
  WriteLayer({Mv(0, 0), MakeElementRec(13, 5, 0, 1), MakeElementRec(0, 3, 4, 0)});
  Drive({});
  const uint32_t boxes = testing::CountMessageBoxes([&] { RunConstruction(LayerFile(), 99); });
  platform::UseHeadlessBackend(testing::kViewW, testing::kViewH);
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(Layer().size(), 3u);
}

TEST_F(ConstructionTest, TailEditingCodes) {
  // Each run works on the file the previous one left. Code 91 drops the last record (5 to 4), 90
  // drops the whole last contour (4 to 2), and 108 closes the remaining one by appending its start
  // point (0, 0).
  WriteLayer({Mv(0, 0), Dr(10, 0), Mv(20, 0), Dr(30, 0), Dr(30, 10)});
  Run(91, {});
  EXPECT_EQ(Layer().size(), 4u);
  Run(90, {});
  ASSERT_EQ(Layer().size(), 2u);
  EXPECT_FLOAT_EQ(Layer()[1].X, 10);
  Run(108, {});
  ASSERT_EQ(Layer().size(), 3u);
  EXPECT_EQ(Layer()[2].X, 0.0f);
  WriteLayer({Mv(1, 1)});
  Run(91, {});
  EXPECT_TRUE(Layer().empty());
  // The object variant takes an arc's end record with it.
  WriteLayer({Mv(0, 0), Dr(1, 0), MakeElementRec(13, 5, 0, 1), MakeElementRec(0, 3, 4, 0)});
  Run(229, {});
  EXPECT_EQ(Layer().size(), 3u);
}

// --- Undo and the preview ------------------------------------------------------------------

TEST_F(ConstructionTest, EveryConstructionIsOneUndoStep) {
  std::deque<platform::Message> steps;
  Type(steps, "0 0");
  Type(steps, "10 0");
  Run(106, steps);
  steps.clear();
  Type(steps, "50 50");
  Type(steps, "5");
  Run(100, steps);
  // This total includes the two records of the line, which are what must remain after the first
  // undo. Undo goes backwards, so the circle disappears as a whole before the line does.
  const size_t afterCircle = Layer().size();
  EXPECT_GT(afterCircle, 10u);
  testing::UseScriptedInput({});
  UndoRedo(0);
  EXPECT_EQ(Layer().size(), 2u);
  UndoRedo(0);
  EXPECT_TRUE(Layer().empty());
  platform::UseHeadlessBackend(testing::kViewW, testing::kViewH);
}

TEST_F(ConstructionTest, EscapeLeavesNoTraceOfTheRubberBand) {
  WriteLayer({Mv(20, 20)});
  // A copy is needed, because the command draws into the live framebuffer while it runs.
  platform::Surface before = platform::Framebuffer();
  std::deque<platform::Message> steps;
  MoveAt(steps, 60, 70);
  MoveAt(steps, 70, 30);
  Key(steps, 27);
  Run(114, steps);
  EXPECT_EQ(Layer().size(), 1u);
  const platform::Surface after = platform::Framebuffer();
  // The drawing area looks as it did (the status line may differ).
  EXPECT_EQ(testing::DrawingAreaDifference(before, after), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::ConstructFixture;

// The dialog is called directly and not through Run, so each test sets its input with Drive and
// restores the headless backend itself before checking.
class ArcDialogTest : public ConstructFixture {};

TEST_F(ArcDialogTest, RadiusAndHeightTypedThenOk) {
  std::deque<platform::Message> steps;
  Type(steps, "10");   // R
  Type(steps, "2");    // H; W follows as 12
  Pause(steps);
  steps.push_back(KeyDown(platform::kVkF1, 59));  // F1: OK
  Drive(steps);
  // The starting values differ from the typed ones, so the checks pass only if the dialog hands
  // the typed numbers back.
  float r = 1, h = 0.5f, extra = -1;
  const bool ok = ArcInputDialog(r, h, extra);
  platform::UseHeadlessBackend(testing::kViewW, testing::kViewH);
  EXPECT_TRUE(ok);
  EXPECT_FLOAT_EQ(r, 10);
  EXPECT_FLOAT_EQ(h, 2);
}

TEST_F(ArcDialogTest, CancelRestoresTheValues) {
  std::deque<platform::Message> steps;
  // The Enter after 10 completes the field before Esc arrives, so cancelling has to undo a value
  // already entered, not just ignore half-typed text.
  Type(steps, "10");
  Key(steps, 27);
  Drive(steps);
  float r = 3, h = -0.5f, extra = -1;
  EXPECT_FALSE(ArcInputDialog(r, h, extra));
  platform::UseHeadlessBackend(testing::kViewW, testing::kViewH);
  EXPECT_EQ(r, 3.0f);
  EXPECT_EQ(h, -0.5f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class PreviewRedrawTest : public testing::ConstructFixture {};

TEST_F(PreviewRedrawTest, AZoomUnderTheRubberBandLeavesNoTraceAfterEscape) {
  WriteLayer({Mv(20, 20)});
  ViewStored = 1;
  StoredView = TBoxRec{MakeProfilePointRec(1, 0, 0), MakeProfilePointRec(5, 100, 100)};
  std::deque<platform::Message> steps;
  // Pixels are worked out while the steps are queued, with the scale before the zoom. After the
  // wheel step the same pixels stand for other world points, which does no harm: these moves only
  // have to redraw the rubber band in the changed view.
  MoveAt(steps, 60, 70);
  steps.push_back(platform::Message{MainWindow, platform::kMsgWheel, uint32_t(120) << 16,
                                    platform::MouseParam(300, 300), 0});
  MoveAt(steps, 30, 40);
  MoveAt(steps, 50, 45);
  Key(steps, 27);
  Run(114, steps);
  EXPECT_EQ(Layer().size(), 1u);
  // The zoom changes the view, so a frame from before the command would be no use for comparison.
  // The result is copied first, then the drawing is rendered again and compared with it.
  const platform::Surface after = platform::Framebuffer();
  // The same view drawn afresh: the drawing area must match.
  RedrawDrawing("", 2);
  const platform::Surface clean = platform::Framebuffer();
  EXPECT_EQ(testing::DrawingAreaDifference(after, clean), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
