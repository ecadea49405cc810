// Slots and shaped rectangles: the outlines from their settings, and the
// dialogs' refusals.
#include "construct/slots.h"

#include <gtest/gtest.h>

#include <cmath>

#include "construct_fixture.h"
#include "support/message_boxes.h"
#include "ui/field_dialogs.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::V;
constexpr float kTol = 0.001f;

struct Extents {
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
};
Extents Of(const std::vector<TElementRec>& r) {
  Extents e;
  for (const TElementRec& p : r) {
    e.minX = std::min(e.minX, V(p.X));
    e.minY = std::min(e.minY, V(p.Y));
    e.maxX = std::max(e.maxX, V(p.X));
    e.maxY = std::max(e.maxY, V(p.Y));
  }
  return e;
}

TShapeParams Shape(float w, float h, float r, uint8_t ref, float x, float y, float a) {
  TShapeParams p;
  p.Width = w;
  p.Height = h;
  p.Corner = r;
  p.Reference = ref;
  p.X = x;
  p.Y = y;
  p.Angle = a;
  return p;
}

void ExpectClosed(const std::vector<TElementRec>& r) {
  ASSERT_GT(r.size(), 3u);
  EXPECT_EQ(r.front().Op, kOpMove);
  EXPECT_EQ(V(r.back().X), V(r.front().X));
  EXPECT_EQ(V(r.back().Y), V(r.front().Y));
  for (size_t i = 1; i < r.size(); ++i) EXPECT_EQ(r[i].Op, kOpDraw);
}

TEST(SlotOutlines, ReferencePositionsPlaceTheBox) {
  struct Case {
    uint8_t ref;
    float x0, y0;
  } cases[] = {{1, 0, -10}, {2, -10, -10}, {3, -20, -10}, {5, -10, -5}, {7, 0, 0}, {9, -20, 0}};
  for (const Case& c : cases) {
    float x0, y0;
    ReferenceBoxOrigin(c.ref, 0, 0, 20, 10, x0, y0);
    EXPECT_FLOAT_EQ(x0, c.x0) << int(c.ref);
    EXPECT_FLOAT_EQ(y0, c.y0) << int(c.ref);
  }
}

TEST(SlotOutlines, CornerKindsAreClosedCentredAndShapedAtTheCorners) {
  for (uint8_t kind = 1; kind <= 4; ++kind) {
    SCOPED_TRACE(int(kind));
    std::vector<TElementRec> r;
    CornerRectangleOutline(kind, Shape(40, 20, 5, 5, 0, 0, 0), r);
    ExpectClosed(r);
    const Extents e = Of(r);
    EXPECT_NEAR(e.minX, -20, kTol);
    EXPECT_NEAR(e.maxX, 20, kTol);
    EXPECT_NEAR(e.minY, -10, kTol);
    EXPECT_NEAR(e.maxY, 10, kTol);
    // The box corner itself is cut away by every kind.
    for (const TElementRec& p : r) EXPECT_FALSE(std::fabs(p.X + 20) < kTol && std::fabs(p.Y - 10) < kTol);
    // Runs clockwise: the first steps go up the left edge.
    EXPECT_NEAR(V(r[0].X), -20, kTol);
    EXPECT_GT(V(r[1].Y), V(r[0].Y));
  }
  // Rounded corners keep the distance r from the inner corner centre;
  // hollowed ones from the box corner; a notch passes the inner corner point.
  std::vector<TElementRec> round, hollow, notch;
  CornerRectangleOutline(1, Shape(40, 20, 5, 5, 0, 0, 0), round);
  CornerRectangleOutline(2, Shape(40, 20, 5, 5, 0, 0, 0), hollow);
  CornerRectangleOutline(4, Shape(40, 20, 5, 5, 0, 0, 0), notch);
  bool roundOk = false, hollowOk = false, notchOk = false;
  for (const TElementRec& p : round)
    roundOk |= std::fabs(std::hypot(p.X + 15, p.Y - 5) - 5) < kTol && p.X < -15 && p.Y > 5;
  for (const TElementRec& p : hollow)
    hollowOk |= std::fabs(std::hypot(p.X + 20, p.Y - 10) - 5) < kTol && p.X > -20 && p.Y < 10;
  for (const TElementRec& p : notch) notchOk |= std::fabs(p.X + 15) < kTol && std::fabs(p.Y - 5) < kTol;
  EXPECT_TRUE(roundOk);
  EXPECT_TRUE(hollowOk);
  EXPECT_TRUE(notchOk);
}

TEST(SlotOutlines, EllipseRhombusAndTurn) {
  std::vector<TElementRec> ellipse;
  EllipseInBoxOutline(Shape(20, 10, 0, 8, 0, 0, 0), ellipse);
  ExpectClosed(ellipse);
  for (const TElementRec& p : ellipse)
    EXPECT_NEAR(std::pow(p.X / 10.0, 2) + std::pow((p.Y - 5) / 5.0, 2), 1, 0.001);
  // A quarter turn counter-clockwise about the reference point.
  std::vector<TElementRec> rhombus;
  RhombusOutline(Shape(20, 10, 0, 7, 0, 0, 90), rhombus);
  ASSERT_EQ(rhombus.size(), 5u);
  EXPECT_NEAR(V(rhombus[0].X), -5, kTol);
  EXPECT_NEAR(V(rhombus[0].Y), 0, kTol);
  EXPECT_NEAR(V(rhombus[2].X), -5, kTol);
  EXPECT_NEAR(V(rhombus[2].Y), 20, kTol);
}

TEST(SlotOutlines, CircularSlotModesAndUndefinedChords) {
  TSlotParams p;
  p.ReferenceMode = 1;
  p.Radius = 20;
  p.Width = 4;
  p.AngleMode = 2;
  p.MiddleAngle = 90;
  p.Length = 5;  // below twice the width: raised to 8
  float span = 0, middle = 0;
  ASSERT_TRUE(CircularSlotAngles(p, span, middle));
  EXPECT_FLOAT_EQ(p.Length, 8);
  const double expected = 2 * (std::asin(2.0 / 20) + std::asin(2.0 / 20)) * 180 / 3.14159265358979;
  EXPECT_NEAR(span, expected, 1e-3);
  // A chord longer than the circle allows gives no slot.
  p.Length = 60;
  EXPECT_FALSE(CircularSlotAngles(p, span, middle));
  std::vector<TElementRec> none;
  EXPECT_FALSE(CircularSlotOutline(p, none));
  EXPECT_TRUE(none.empty());
  // A width not below the diameter of the centre line neither.
  p.AngleMode = 1;
  p.Span = 90;
  p.Width = 40;
  EXPECT_FALSE(CircularSlotAngles(p, span, middle));
  // Mode 4: the span from start to end, counter-clockwise.
  p.Width = 4;
  p.AngleMode = 4;
  p.StartAngle = 30;
  p.EndAngle = 60;
  ASSERT_TRUE(CircularSlotAngles(p, span, middle));
  EXPECT_FLOAT_EQ(span, 330);
  EXPECT_FLOAT_EQ(middle, -135);
  // Mode 2 reference: the point lies on the centre line in the middle direction.
  p.AngleMode = 1;
  p.Span = 60;
  p.MiddleAngle = 0;
  p.ReferenceMode = 2;
  p.X = 20;
  p.Y = 0;
  std::vector<TElementRec> slot;
  ASSERT_TRUE(CircularSlotOutline(p, slot));
  ExpectClosed(slot);
  for (const TElementRec& q : slot) EXPECT_LE(std::hypot(q.X, q.Y), 22 + kTol);
}

class SlotDialogTest : public testing::ConstructFixture {};

TEST_F(SlotDialogTest, ASlotNoLongerThanWideReopensTheDialog) {
  TSlotParams p;
  p.Length = 10;
  p.Width = 10;
  WriteSlotParams(p);
  std::deque<platform::Message> feed;
  testing::AppendTyped(feed, "\r\r\r\r\r");  // the five fields as they are
  testing::AppendTyped(feed, "\r");          // the warning
  feed.push_back(platform::Message{MainWindow, platform::kMsgChar, 27, 1, 0});
  testing::UseFieldFeed(feed);
  const uint32_t before = LastMessageBox().shownCount;
  std::vector<TElementRec> records;
  EXPECT_FALSE(StraightSlotDialog(records));
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
  EXPECT_TRUE(records.empty());
}

TEST_F(SlotDialogTest, ACornerTooLargeForTheBoxIsRefusedAndAFittingOneIsStored) {
  WriteShapeParams(Shape(40, 20, 10, 5, 0, 0, 0));
  std::deque<platform::Message> feed;
  testing::AppendTyped(feed, "\r\r\r\r\r\r\r");  // seven fields
  testing::AppendTyped(feed, "\r");              // warning 2751
  testing::AppendTyped(feed, "\r\r5\r\r\r\r\r");  // corner 5 this time
  testing::UseFieldFeed(feed);
  const uint32_t before = LastMessageBox().shownCount;
  std::vector<TElementRec> records;
  EXPECT_TRUE(CornerRectangleDialog(1, records));
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
  EXPECT_FLOAT_EQ(ReadShapeParams().Corner, 5);
  ExpectClosed(records);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
