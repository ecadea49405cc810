// Finding text lines under a point (straight and on an arc, at two view
// scales), the contour pick, the snapped point input and the alignment that
// follows from the help lines around a contour.
#include "signs/editor/line_picking.h"

#include <gtest/gtest.h>

#include <cmath>

#include "signs/sign_lines_fixture.h"

namespace zarn {
namespace {

using namespace zarn::testing;

class LinePicking : public SignLinesFixture {};

TEST_F(LinePicking, TheFirstLineOfTheLayerWhoseFrameHoldsThePointIsFound) {
  // Lines 1 and 2 overlap; line 3 lies on layer 2 over the same spot.
  WriteSign({Line(10, 50), Line(12, 52), Line(10, 50, 10, "AA", 2), Line(10, 20)});
  const TProfilePointRec inBoth = MiddleOf(Line(11, 51));
  EXPECT_EQ(FindTextLineAt(kTextLineFileName, -1, inBoth), 1);
  EXPECT_EQ(FindTextLineAt(kTextLineFileName, 2, inBoth), 3);
  EXPECT_EQ(FindTextLineAt(kTextLineFileName, 5, inBoth), 0);
  EXPECT_EQ(FindTextLineAt(kTextLineFileName, -1, MiddleOf(Line(10, 20))), 4);
  EXPECT_EQ(FindTextLineAt(kTextLineFileName, -1, TProfilePointRec{0, 90, 90}), 0);
}

TEST_F(LinePicking, AMissingShortOrTruncatedFileFindsNothingOrOnlyWhatItHolds) {
  const TProfilePointRec p = MiddleOf(Line(10, 50));
  EXPECT_EQ(FindTextLineAt(kTextLineFileName, -1, p), 0);
  WriteFile(kTextLineFileName, std::string(200, '\x7f'));
  EXPECT_EQ(FindTextLineAt(kTextLineFileName, -1, p), 0);
  // A header that counts 4000 lines over a file that holds one.
  WriteSign({Line(10, 50)});
  std::string bytes = SignBytes();
  bytes[35] = char(0xA0);
  bytes[36] = char(0x0F);
  WriteFile(kTextLineFileName, bytes.substr(0, 379 + 160));
  EXPECT_EQ(FindTextLineAt(kTextLineFileName, -1, p), 1);
}

TEST_F(LinePicking, VerticesOnTheRayCountOnce) {
  const std::vector<TFramePoint> diamond{{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  EXPECT_TRUE(PointInPolygon(diamond, 0, 0));
  EXPECT_FALSE(PointInPolygon(diamond, -2, 0));
  EXPECT_FALSE(PointInPolygon(diamond, 0.9f, 0.9f));
}

TEST_F(LinePicking, ArcChordsFollowTheViewScale) {
  // A frame on an arc of radius 100 about (0, 0), 1 radian of sweep, 10 mm deep.
  TTextFrameRec f{};
  f.ArcFlag = 1;
  f.Radius1 = 100;
  f.Start1 = 0;
  f.Sweep1 = 1;
  f.Corners[0] = {100, 0};
  f.Corners[1] = {float(100 * std::cos(1.0)), float(100 * std::sin(1.0))};
  f.Corners[2] = {float(90 * std::cos(1.0)), float(90 * std::sin(1.0))};
  f.Radius2 = 90;
  f.Start2 = 1;
  f.Sweep2 = -1;
  f.Corners[3] = {90, 0};
  ArcStepMax = 80.0f;
  // Scale 1: 100/40 = 2.5 points a radian, raised to 4: three inner points.
  EXPECT_EQ(FrameOutlinePolygon(f, 1.0f).size(), 1u + 4 + 1 + 4 + 1);
  // Scale 8: 20 points a radian on the outer arc, 18 on the inner one.
  EXPECT_EQ(FrameOutlinePolygon(f, 8.0f).size(), 1u + 20 + 1 + 18 + 1);
  // Just inside the outer arc at half the sweep: beyond the coarse chord,
  // inside the fine one.
  const float x = float(99.8 * std::cos(0.5)), y = float(99.8 * std::sin(0.5));
  EXPECT_FALSE(PointInPolygon(FrameOutlinePolygon(f, 1.0f), float(99.8 * std::cos(0.4)),
                              float(99.8 * std::sin(0.4))));
  EXPECT_TRUE(PointInPolygon(FrameOutlinePolygon(f, 8.0f), x, y));
  // A sweep of two steps or fewer keeps only its midpoint.
  f.Sweep1 = 0.4f;
  EXPECT_EQ(FrameOutlinePolygon(f, 1.0f).size(), 1u + 2 + 1 + 4 + 1);
}

TEST_F(LinePicking, TheWaitGivesTheLineUnderALeftClickAndMinusOneForTheRightButton) {
  WriteSign({Line(10, 50), Line(10, 20)});
  std::deque<platform::Message> steps;
  const TProfilePointRec p = MiddleOf(Line(10, 20));
  ClickAt(steps, p.X, p.Y);
  Drive(steps);
  int16_t n = 0;
  TProfilePointRec at{};
  WaitAndFindTextLine(kTextLineFileName, n, at);
  EXPECT_EQ(n, 2);
  EXPECT_NEAR(at.X, p.X, 0.5f);

  SettleInput();
  Drive({MoveTo(100, 100), RightDown(100, 100), RightUp(100, 100)});
  WaitAndFindTextLine(kTextLineFileName, n, at);
  EXPECT_EQ(n, -1);
}

TEST_F(LinePicking, APickedContourGivesItsBoxAndAnEmptySpotTheError) {
  WriteLayer({Mv(20, 20), Dr(60, 20), Dr(60, 40), Dr(20, 40), Dr(20, 20)});
  std::deque<platform::Message> steps;
  Pause(steps);
  ClickAt(steps, 60, 30);
  Drive(steps);
  TBoxRec box{};
  ASSERT_TRUE(PickContourBox(box));
  EXPECT_FLOAT_EQ(box.Min.X, 20);
  EXPECT_FLOAT_EQ(box.Min.Y, 20);
  EXPECT_FLOAT_EQ(box.Max.X, 60);
  EXPECT_FLOAT_EQ(box.Max.Y, 40);
  EXPECT_EQ(SelectionActive, 0);
  EXPECT_EQ(Layer().size(), 5u);  // the contour stays in its layer

  SettleInput();
  steps.clear();
  Pause(steps);
  ClickAt(steps, 95, 95);
  Pause(steps);
  for (const platform::Message& m : KeyStrokeOf("Enter")) steps.push_back(m);
  Drive(steps);
  EXPECT_FALSE(PickContourBox(box));
  EXPECT_EQ(LastMessageBox().text, "No contour");

  SettleInput();
  Drive({MoveTo(100, 100), RightDown(100, 100), RightUp(100, 100)});
  EXPECT_FALSE(PickContourBox(box));
}

TEST_F(LinePicking, ASnappedPointComesFromTheHelpLinesOrTypedNumbers) {
  THelpLinesRec lines;
  ClearHelpLines(lines);
  AddHelpLine(true, 50.0f, lines);
  lines.Show = lines.Snap = 1;
  WriteSection(1, &lines, sizeof lines);
  HelpLineSnapActive = 1;

  std::deque<platform::Message> steps;
  Pause(steps);
  ClickAt(steps, 51, 30);
  Drive(steps);
  TProfilePointRec p{};
  InputSnappedPoint(p);
  EXPECT_EQ(p.Op, 10);
  EXPECT_FLOAT_EQ(p.X, 50.0f);

  SettleInput();
  steps.clear();
  Type(steps, "12 34");
  Drive(steps);
  InputSnappedPoint(p);
  EXPECT_EQ(p.Op, 10);
  EXPECT_FLOAT_EQ(p.X, 12.0f);
  EXPECT_FLOAT_EQ(p.Y, 34.0f);

  SettleInput();
  Drive({MoveTo(100, 100), RightDown(100, 100), RightUp(100, 100)});
  InputSnappedPoint(p);
  EXPECT_EQ(p.Op, 0);
}

TEST_F(LinePicking, TheHelpLineHitChoosesTheAlignment) {
  const TBoxRec box{{1, 20, 20}, {5, 60, 40}};
  const float d = 3;
  struct Case {
    float x, y;
    uint8_t alignment;
  } cases[] = {
      {40, 30, 154},          // both middle lines: middle, centre
      {63, 43, 76},           // right and top lines: bottom left
      {17, 17, 210},          // left and bottom lines: top right
      {17.0005f, 30, 146},    // within 0.001 mm of the left line
      {50, 10, 76},           // no line
  };
  for (const Case& c : cases)
    EXPECT_EQ(AlignmentAtContourLines(box, d, c.x, c.y), c.alignment) << c.x << " " << c.y;
}

}  // namespace
}  // namespace zarn
