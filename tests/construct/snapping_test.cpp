// Help lines, point snapping and the object-snap modes.
#include "construct/help_lines.h"

#include <gtest/gtest.h>

#include "construct/object_snap.h"
#include "construct_fixture.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::ConstructFixture;
using testing::Dr;
using testing::Mv;
using testing::V;

// Exercises snapping against help lines, layer elements and object-snap targets. Help lines live
// in a record stored as section 1, so most cases fill a local record, store it, call the code and
// then check either the moved point or the record read back. Calls that ask the user for something
// get their clicks and keystrokes queued with Drive beforehand, and the headless backend is
// installed again afterwards. A caught point is marked with Op 10, an uncaught one keeps Op 0, and
// a coordinate of -10000 means an unused line slot.
class SnappingTest : public ConstructFixture {
 protected:
  static THelpLinesRec Lines() {
    THelpLinesRec lines;
    ReadSection(1, &lines, sizeof lines);
    return lines;
  }
  // Stores the record and brings the global switch into line with it. Snapping obeys that switch,
  // so writing the section alone would leave the state of an earlier store in force.
  static void StoreLines(const THelpLinesRec& lines) {
    WriteSection(1, &lines, sizeof lines);
    HelpLineSnapActive = lines.Show != 0 && lines.Snap != 0 ? 1 : 0;
  }
};

TEST_F(SnappingTest, TheRecordIsSection1AndClearsTo110Markers) {
  // The record is stored byte for byte: 110 four-byte coordinates and three single bytes make 443.
  // Ordinary alignment would pad it to 444 and change the stored layout.
  EXPECT_EQ(sizeof(THelpLinesRec), 443u);
  THelpLinesRec lines;
  // Fills every byte with a foreign value so that a field ClearHelpLines fails to set shows up.
  std::memset(&lines, 7, sizeof lines);
  lines.Reserved = 42;
  ClearHelpLines(lines);
  for (float x : lines.X) EXPECT_EQ(x, -10000.0f);
  for (float y : lines.Y) EXPECT_EQ(y, -10000.0f);
  EXPECT_EQ(V(lines.Show), 0);
  EXPECT_EQ(V(lines.Snap), 0);
  EXPECT_EQ(V(lines.Reserved), 42);  // not ours: kept
}

TEST_F(SnappingTest, AHelpLineCatchesOnlyStrictlyWithinTenPixels) {
  // 4 pixels per mm: 10 pixels are exactly 2.5 mm.
  ScaleX = 4.0f;
  THelpLinesRec lines;
  ClearHelpLines(lines);
  // The line is 2.5 mm from X 50, and 2.5 * 4 is exactly 10 pixels. These numbers are exact in
  // binary, so the comparison really tests the boundary and not rounding.
  lines.X[0] = 52.5f;
  lines.Show = lines.Snap = 1;
  StoreLines(lines);
  auto p = MakeProfilePointRec(0, 50, 20);
  SnapToHelpLines(p);
  EXPECT_EQ(V(p.Op), 0);
  p = MakeProfilePointRec(0, 52.5f - 9.99f / 4, 20);
  SnapToHelpLines(p);
  EXPECT_EQ(V(p.Op), 10);
  EXPECT_EQ(V(p.X), 52.5f);
  // No horizontal line is set, so only X moves.
  EXPECT_EQ(V(p.Y), 20.0f);
  MouseWorld = MakeProfilePointRec(0, 50, 20);
  EXPECT_FALSE(IsNearHelpLine());
  // 2.49 mm * 4 = 9.96 pixels, just inside the limit.
  MouseWorld = MakeProfilePointRec(0, 50.01f, 20);
  EXPECT_TRUE(IsNearHelpLine());
  // Snapping off: nothing moves.
  HelpLineSnapActive = 0;
  p = MakeProfilePointRec(0, 50.01f, 20);
  SnapToHelpLines(p);
  EXPECT_EQ(V(p.Op), 0);
}

TEST_F(SnappingTest, EqualDistancesGoToTheEarlierLineAndToTheElementPoint) {
  THelpLinesRec lines;
  ClearHelpLines(lines);
  lines.X[0] = 49;
  lines.X[1] = 51;
  lines.Show = lines.Snap = 1;
  StoreLines(lines);
  auto p = MakeProfilePointRec(0, 50, 20);
  float dx, dy;
  // Both lines are 1 mm away and inside the limit of 5, so only the slot order decides.
  NearestHelpLines(lines, p, dx, dy, 5);
  EXPECT_EQ(V(p.X), 49.0f);

  // A help line and an element point both 0.5 mm away: the element point wins.
  ClearHelpLines(lines);
  lines.X[0] = 30.5f;
  lines.Show = lines.Snap = 1;
  StoreLines(lines);
  // The element point at 29.5 and the line at 30.5 lie on opposite sides of 30, which makes the
  // resulting X show which one won.
  WriteLayer({Mv(29.5f, 40), Dr(80, 80)});
  ToolBoxHalfSize = 10;
  p = MakeProfilePointRec(0, 30, 40);
  EXPECT_EQ(SnapPointToLayer(p, -1), 10);
  EXPECT_EQ(V(p.X), 29.5f);
  // A nearer help line wins over a farther element point.
  p = MakeProfilePointRec(0, 30.2f, 40);
  // The line is now 0.3 mm away and the element point 0.7 mm.
  SnapPointToLayer(p, -1);
  EXPECT_EQ(V(p.X), 30.5f);
}

TEST_F(SnappingTest, ElementSnappingExcludesTheCornerOfItsSquare) {
  WriteLayer({Mv(10, 10)});
  auto p = MakeProfilePointRec(0, 9, 9);
  NearestElementPoint(LayerFile(), p, 1.0f);  // |dx| = |dy| = r: 2 r^2 is not below 2 r^2
  EXPECT_EQ(V(p.Op), 0);
  // At 0.999 per axis the squared distance is 1.996, just below the limit of 2.
  p = MakeProfilePointRec(0, 9.001f, 9.001f);
  NearestElementPoint(LayerFile(), p, 1.0f);
  EXPECT_EQ(V(p.Op), 10);
  EXPECT_EQ(V(p.X), 10.0f);
}

TEST_F(SnappingTest, SnapPointSearchesTheSelectionForNegativeSelectors) {
  WriteLayer({Mv(10, 10)});
  // One 13-byte record: the selection file exists but has nothing near (10, 10).
  WriteFile("VekAR1.TMP", std::string(13, '\0'));
  ToolBoxHalfSize = 10;
  auto p = MakeProfilePointRec(0, 10.01f, 10.01f);
  EXPECT_EQ(SnapPoint(p, -1), 0);  // the selection holds no point there
  // The snap functions change the point they are given, so each call starts from a fresh one.
  p = MakeProfilePointRec(0, 10.01f, 10.01f);
  EXPECT_EQ(SnapPointToLayer(p, -1), 10);  // the current layer does
}

TEST_F(SnappingTest, TheFiftyFirstLineIsRefusedWithText1137) {
  THelpLinesRec lines;
  ClearHelpLines(lines);
  // With false the position goes into Y and makes a horizontal line; true fills X. The 50 calls
  // take slots 0 to 49, and slot 50 has to keep its empty marker although the array has room for
  // it.
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(AddHelpLine(false, float(i), lines));
  EXPECT_FALSE(AddHelpLine(false, 99, lines));
  EXPECT_EQ(V(lines.Y[50]), -10000.0f);
  lines.Show = lines.Snap = 1;
  StoreLines(lines);
  std::deque<platform::Message> steps;
  Type(steps, "77");
  // The Return has to be queued before the call, since the message box appears while NewHelpLine
  // is still running.
  Key(steps, '\r');  // closes the message box
  Drive(steps);
  const uint32_t before = LastMessageBox().shownCount;
  NewHelpLine(false);
  platform::UseHeadlessBackend(testing::kViewW, testing::kViewH);
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
  EXPECT_NE(LastMessageBox().text.find("No more help lines"), std::string::npos);
  EXPECT_EQ(V(Lines().Y[49]), 49.0f);
  EXPECT_EQ(V(Lines().Y[50]), -10000.0f);
}

TEST_F(SnappingTest, NewLineByTypedPositionAndHiddenLinesWarn) {
  THelpLinesRec lines;
  ClearHelpLines(lines);
  StoreLines(lines);
  // Show is still 0 after clearing, so the request ends in the warning and no position needs to be
  // queued.
  const uint32_t boxes = testing::CountMessageBoxes([] { NewHelpLine(true); });
  EXPECT_EQ(boxes, 1u);  // hidden: warning 1147
  lines.Show = lines.Snap = 1;
  StoreLines(lines);
  std::deque<platform::Message> steps;
  Type(steps, "12.5");
  Drive(steps);
  NewHelpLine(true);
  platform::UseHeadlessBackend(testing::kViewW, testing::kViewH);
  EXPECT_EQ(V(Lines().X[0]), 12.5f);
}

TEST_F(SnappingTest, MovingALineOutOfTheViewRemovesItAndClosesTheGap) {
  THelpLinesRec lines;
  ClearHelpLines(lines);
  lines.Y[0] = 10;
  lines.Y[1] = 20;
  lines.Y[2] = 30;
  lines.Show = lines.Snap = 1;
  StoreLines(lines);
  // The mouse at Y 21 is 1 mm from the line at 20 and 9 mm from the one at 30, so the middle line
  // is the one moved.
  MouseWorld = MakeProfilePointRec(0, 50, 21);
  std::deque<platform::Message> steps;
  Type(steps, "5000");
  Drive(steps);
  MoveHelpLine();
  platform::UseHeadlessBackend(testing::kViewW, testing::kViewH);
  EXPECT_EQ(V(Lines().Y[0]), 10.0f);
  // The line at 30 moves down into the freed slot, and the last used slot gets the empty marker.
  EXPECT_EQ(V(Lines().Y[1]), 30.0f);
  EXPECT_EQ(V(Lines().Y[2]), -10000.0f);
}

TEST_F(SnappingTest, BoxSnapMovesTheBoxByItsNearestReference) {
  THelpLinesRec lines;
  ClearHelpLines(lines);
  lines.X[0] = 40;
  lines.Show = lines.Snap = 1;
  StoreLines(lines);
  // The right edge is 0.1 mm from the line at 40. The whole box shifts by that amount, so its left
  // edge goes from 10 to 10.1 and the width stays 29.9.
  TBoxRec box{MakeProfilePointRec(1, 10, 10), MakeProfilePointRec(5, 39.9f, 20)};
  SnapBoxToHelpLines(box);
  EXPECT_NEAR(V(box.Max.X), 40, 1e-4);
  EXPECT_NEAR(V(box.Min.X), 10.1f, 1e-4);
  EXPECT_EQ(V(box.Min.Y), 10.0f);
}

// --- Object snap --------------------------------------------------------------------------

TEST_F(SnappingTest, LineCrossingOutsideTheSegmentsOnlyInMode5) {
  const TElementRec a[2] = {Mv(0, 0), Dr(10, 0)};
  const TElementRec b[2] = {Mv(20, -5), Dr(20, 5)};
  float x = 0, y = 0;
  // The first segment ends at X 10, while the crossing is at X 20. Only the mode that extends the
  // segments to full lines finds it.
  EXPECT_TRUE(SnapCrossing(kSnapLineCrossing, a, b, x, y));
  EXPECT_FLOAT_EQ(x, 20);
  EXPECT_FLOAT_EQ(y, 0);
  EXPECT_FALSE(SnapCrossing(kSnapSegmentCrossing, a, b, x, y));
  const TElementRec c[2] = {Mv(0, 1), Dr(10, 1)};
  EXPECT_FALSE(SnapCrossing(kSnapLineCrossing, a, c, x, y));  // parallel
}

TEST_F(SnappingTest, DrivenCrossingModesAcceptOrCancelThePendingPoint) {
  WriteLayer({Mv(10, 50), Dr(40, 50), Mv(60, 20), Dr(60, 40)});
  // The same clicks serve both modes. The two lines cross at (60, 50), beyond the end of either
  // segment, so one mode accepts the point and the other cancels.
  for (uint8_t mode : {kSnapLineCrossing, kSnapSegmentCrossing}) {
    std::deque<platform::Message> steps;
    ClickAt(steps, 25, 50);
    ClickAt(steps, 60, 30);
    Drive(steps);
    std::string typed = "12 13";
    MouseButtonState = 0;
    RunObjectSnapMode(mode, MouseWorld, typed, -1);
    platform::UseHeadlessBackend(testing::kViewW, testing::kViewH);
    if (mode == kSnapLineCrossing) {
      // State 2 reports an accepted point and 4 a cancelled one. Acceptance also clears the typed
      // text, while cancelling leaves it for the caller.
      EXPECT_EQ(MouseButtonState, 2);
      EXPECT_NEAR(V(MouseWorld.X), 60, 1e-3);
      EXPECT_NEAR(V(MouseWorld.Y), 50, 1e-3);
      EXPECT_TRUE(typed.empty());
    } else {
      EXPECT_EQ(MouseButtonState, 4);
      EXPECT_EQ(typed, "12 13");
    }
  }
}

TEST_F(SnappingTest, PerpendicularFootAndNearestPoint) {
  const TElementRec seg[2] = {Mv(0, 0), Dr(10, 0)};
  float x, y;
  ASSERT_TRUE(PerpendicularFoot(MakeProfilePointRec(10, 25, 7), seg, x, y));
  EXPECT_FLOAT_EQ(x, 25);  // on the line, beyond the segment
  EXPECT_FLOAT_EQ(y, 0);
  const TElementRec zero[2] = {Mv(3, 3), Dr(3, 3)};
  // A segment of zero length has no direction to drop a perpendicular on.
  EXPECT_FALSE(PerpendicularFoot(MakeProfilePointRec(10, 25, 7), zero, x, y));
  std::vector<TElementRec> records = {Mv(0, 0), Dr(10, 0), Dr(10, 10)};
  // (4, 1) is 1 from the horizontal side and 6 from the vertical one, so the result is (4, 0).
  ASSERT_TRUE(NearestPointOnRecords(records, MakeProfilePointRec(0, 4, 1), x, y));
  EXPECT_FLOAT_EQ(x, 4);
  EXPECT_FLOAT_EQ(y, 0);
  EXPECT_FALSE(NearestPointOnRecords({}, MakeProfilePointRec(0, 4, 1), x, y));
}

TEST_F(SnappingTest, SegmentMiddleAndPerpendicularFootFromTheLastPoint) {
  WriteLayer({Mv(0, 0), Dr(20, 10)});
  std::string name;
  LayerFileName(3, name);
  std::string bytes(2 * 13, '\0');
  EncodeElementRec(Mv(0, 30), reinterpret_cast<uint8_t*>(bytes.data()));
  EncodeElementRec(Dr(100, 30), reinterpret_cast<uint8_t*>(bytes.data()) + 13);
  // Keeps only the part after the last slash. Without a slash, rfind returns npos and adding 1
  // wraps to 0, which keeps the whole name.
  WriteFile(name.substr(name.rfind('/') + 1), bytes);
  struct Case {
    uint8_t mode;
    float x, y;
  } cases[] = {{kSnapSegmentMiddle, 50, 30}, {kSnapPerpendicular, 20, 30}};
  for (const Case& c : cases) {
    std::deque<platform::Message> steps;
    // The click only picks the line, slightly off it at Y 30.5. The middle is (0 + 100) / 2 = 50,
    // and the perpendicular drops from the last point (20, 10) to (20, 30), so neither result has
    // the clicked X of 70.
    ClickAt(steps, 70, 30.5f);
    Drive(steps);
    std::string typed;
    MouseButtonState = 0;
    RunObjectSnapMode(c.mode, MouseWorld, typed, 3);
    platform::UseHeadlessBackend(testing::kViewW, testing::kViewH);
    EXPECT_EQ(MouseButtonState, 2) << int(c.mode);
    EXPECT_NEAR(V(MouseWorld.X), c.x, 1e-3) << int(c.mode);
    EXPECT_NEAR(V(MouseWorld.Y), c.y, 1e-3) << int(c.mode);
  }
}

TEST_F(SnappingTest, PerpendicularOnAnEmptyLayerFails) {
  WriteFile("VekAR1.TMP", "");
  std::string name;
  LayerFileName(3, name);
  {
    // The line to pick does exist on layer 3, so the cancel comes from having no last point to
    // start from.
    std::vector<TElementRec> r = {Mv(0, 0), Dr(100, 0)};
    std::string bytes(r.size() * 13, '\0');
    for (size_t i = 0; i < r.size(); ++i)
      EncodeElementRec(r[i], reinterpret_cast<uint8_t*>(bytes.data()) + i * 13);
    WriteFile(name.substr(name.rfind('/') + 1), bytes);
  }
  std::deque<platform::Message> steps;
  ClickAt(steps, 50, 0.5f);
  Drive(steps);
  std::string typed;
  RunObjectSnapMode(kSnapPerpendicular, MouseWorld, typed, 3);
  platform::UseHeadlessBackend(testing::kViewW, testing::kViewH);
  EXPECT_EQ(MouseButtonState, 4);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class HelpLineFrameTest : public testing::ConstructFixture {};

TEST_F(HelpLineFrameTest, WorkAreaEdgesAndCrossInTheirOrder) {
  // WorkArea is global, so it is saved here and put back before the first check; later tests then
  // see the old value even if a check fails.
  const TBoxRec saved = WorkArea;
  WorkArea = TBoxRec{MakeProfilePointRec(1, 10, 20), MakeProfilePointRec(5, 110, 80)};
  THelpLinesRec lines;
  ClearHelpLines(lines);
  lines.Show = lines.Snap = 1;
  WriteSection(1, &lines, sizeof lines);
  AddFrameHelpLines();
  // The cross goes after the frame and takes the next free slots, with the centre at (10 + 110) /
  // 2 = 60 and (20 + 80) / 2 = 50. Swapping the two calls would change the slot order checked
  // below.
  AddCrossHelpLines();
  WorkArea = saved;
  ReadSection(1, &lines, sizeof lines);
  const float x[3] = {lines.X[0], lines.X[1], lines.X[2]};
  const float y[3] = {lines.Y[0], lines.Y[1], lines.Y[2]};
  EXPECT_EQ(x[0], 10.0f);
  EXPECT_EQ(x[1], 110.0f);
  EXPECT_EQ(x[2], 60.0f);
  EXPECT_EQ(y[0], 20.0f);
  EXPECT_EQ(y[1], 80.0f);
  EXPECT_EQ(y[2], 50.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
