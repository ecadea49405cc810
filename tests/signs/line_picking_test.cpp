// Finding text lines under a point (straight and on an arc, at two view
// scales), the contour pick, the snapped point input and the alignment that
// follows from the help lines around a contour.
#include "signs/editor/line_picking.h"

#include <gtest/gtest.h>

#include <cmath>

#include "signs/editor/text_blocks.h"
#include "signs/sign_lines_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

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
  SnappingHelpLines({50.0f}, {});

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

// --- The click, the position command and placing beside a contour ----------------------------

class LinePositioning : public SignLinesFixture {
 protected:
  void SetUp() override {
    SignLinesFixture::SetUp();
    BlockMode = 1;
    HidePreviewMarks();
  }
  // Three lines of one block (spacing 15) from (10, 80).
  void WriteBlock() {
    TTextLineRec a = Line(10, 80), b = Line(0, 0), c = Line(0, 0);
    for (TTextLineRec* l : {&a, &b, &c}) l->LineSpacing = 15.0f;
    float x = 0, y = 0;
    NextLinePosition(a, b, x, y);
    b.X = x;
    b.Y = y;
    NextLinePosition(b, c, x, y);
    c.X = x;
    c.Y = y;
    WriteSign({a, b, c, Line(60, 20)});
  }
  void MakeCurrent(int16_t n) {
    CurrentTextLineNumber = n;
    LoadSignHeader();
    LoadTextLine(n, CurrentTextLine);
  }
};

TEST_F(LinePositioning, AbsoluteAndRelativeMovesTakeTypedValuesAndMoveTheWholeBlock) {
  WriteBlock();
  MakeCurrent(2);
  std::deque<platform::Message> steps;
  Type(steps, "5 -10");
  Drive(steps);
  PositionCommand(3);
  EXPECT_FLOAT_EQ(V(FileLine(1).X), 15.0f);
  EXPECT_FLOAT_EQ(V(FileLine(1).Y), 70.0f);
  EXPECT_FLOAT_EQ(V(FileLine(2).Y), 55.0f);  // 15 mm under line 1, as before
  EXPECT_FLOAT_EQ(V(FileLine(3).Y), 40.0f);
  EXPECT_FLOAT_EQ(V(FileLine(4).Y), 20.0f);
  EXPECT_EQ(CurrentTextLineNumber, 2);
  EXPECT_FLOAT_EQ(V(CurrentTextLine.Y), 55.0f);

  // Absolute: the block's first line goes to the point.
  SettleInput();
  steps.clear();
  Type(steps, "40 30");
  Drive(steps);
  PositionCommand(7);
  EXPECT_FLOAT_EQ(V(FileLine(1).X), 40.0f);
  EXPECT_FLOAT_EQ(V(FileLine(1).Y), 30.0f);
  EXPECT_FLOAT_EQ(V(FileLine(3).Y), 0.0f);

  // A shift in Y takes one value; two are the wrong count and change nothing.
  SettleInput();
  const std::string before = SignBytes();
  steps.clear();
  Type(steps, "1 2");
  Drive(steps);
  PositionCommand(2);
  EXPECT_EQ(SignBytes().substr(379, 219 * 3), before.substr(379, 219 * 3));
  SettleInput();
  steps.clear();
  Type(steps, "4");
  Drive(steps);
  PositionCommand(2);
  EXPECT_FLOAT_EQ(V(FileLine(1).Y), 34.0f);
  EXPECT_FLOAT_EQ(V(FileLine(1).X), 40.0f);
}

TEST_F(LinePositioning, TheRightButtonLeavesTheLineWhereItWas) {
  WriteBlock();
  MakeCurrent(4);
  const std::string before = SignBytes();
  Drive({MoveTo(200, 200), MoveTo(220, 230), RightDown(220, 230), RightUp(220, 230)});
  PositionCommand(7);
  EXPECT_EQ(SignBytes().substr(379), before.substr(379));
}

TEST_F(LinePositioning, AClickPicksALineOrStartsANewOneAtTheSnappedPoint) {
  WriteBlock();
  MakeCurrent(1);
  std::deque<platform::Message> steps;
  const TProfilePointRec on4 = MiddleOf(Line(60, 20));
  ClickAt(steps, on4.X, on4.Y);
  Drive(steps);
  ClickInSignEditor();
  EXPECT_EQ(CurrentTextLineNumber, 4);
  EXPECT_FLOAT_EQ(V(CurrentTextLine.X), 60.0f);

  // On empty ground with a help line at X 50: a new line 5 there, placed
  // by the absolute position command, which the second click ends.
  SnappingHelpLines({50.0f}, {});
  SettleInput();
  steps.clear();
  ClickAt(steps, 51, 90);
  Pause(steps);
  ClickAt(steps, 51, 90);
  Drive(steps);
  ClickInSignEditor();
  EXPECT_EQ(V(FileHeader().LineCount), 5);
  EXPECT_EQ(CurrentTextLineNumber, 5);
  EXPECT_FLOAT_EQ(V(FileLine(5).X), 50.0f);
  EXPECT_NEAR(V(FileLine(5).Y), 90.0f, 0.5f);
  EXPECT_EQ(FileLine(5).Text[0], 0);
  EXPECT_EQ(BlockMode, 1);
}

TEST_F(LinePositioning, PlacingBesideAContourAlignsByTheHelpLineHitAndRestoresTheLines) {
  WriteSign({Line(10, 80)});
  MakeCurrent(1);
  WriteLayer({Mv(20, 20), Dr(60, 20), Dr(60, 40), Dr(20, 40), Dr(20, 20)});
  THelpLinesRec own;
  ClearHelpLines(own);
  AddHelpLine(false, 5.0f, own);
  WriteSection(1, &own, sizeof own);
  std::deque<platform::Message> steps;
  Pause(steps);
  steps.push_back(Char('4'));
  steps.push_back(Char('\r'));  // the text distance: 4 mm
  Pause(steps);
  ClickAt(steps, 60, 30);  // the contour
  Pause(steps);
  ClickAt(steps, 40.5f, 30.5f);  // snapped to the middle lines
  Drive(steps);
  PlaceTextAtContour();
  EXPECT_FLOAT_EQ(V(CurrentTextLine.X), 40.0f);
  EXPECT_FLOAT_EQ(V(CurrentTextLine.Y), 30.0f);
  EXPECT_EQ(CurrentTextLine.Alignment, 154);
  EXPECT_FLOAT_EQ(V(FileHeader().Reserved169), 4.0f);
  THelpLinesRec after;
  ReadSection(1, &after, sizeof after);
  EXPECT_EQ(0, std::memcmp(&after, &own, sizeof own));

  // At the right and top lines the text stands outside above right: 76.
  SettleInput();
  steps.clear();
  Pause(steps);
  steps.push_back(Char('\r'));
  Pause(steps);
  ClickAt(steps, 60, 30);
  Pause(steps);
  ClickAt(steps, 63.5f, 44.5f);
  Drive(steps);
  PlaceTextAtContour();
  EXPECT_FLOAT_EQ(V(CurrentTextLine.X), 64.0f);
  EXPECT_FLOAT_EQ(V(CurrentTextLine.Y), 44.0f);
  EXPECT_EQ(CurrentTextLine.Alignment, 76);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
