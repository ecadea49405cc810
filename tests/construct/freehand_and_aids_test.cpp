// Freehand lines and the small input aids (slots, typed 3D point, move axes).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "construct/input_aids.h"
#include "construct_fixture.h"
#include "geometry/freehand.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::ConstructFixture;
using testing::Mv;
using testing::V;

// One test runs the whole command and reads the layer, the other calls the sketching function
// directly and reads the track file it writes.
class FreehandTest : public ConstructFixture {};

TEST_F(FreehandTest, ALongFreehandTrackIsCopiedWhole) {
  std::deque<platform::Message> steps;
  const auto [x0, y0] = Pixel(2, 50);
  steps.push_back(testing::MoveTo(x0, y0));
  steps.push_back(testing::LeftDown(x0, y0));
  // 1100 one-pixel steps, right and up and down in turn, never back at the start.
  int32_t x = x0, y = y0;
  // Even steps go right, odd ones toggle Y by one pixel, so every message moves the pointer. X
  // never decreases, so the track cannot meet its start and close. It ends 550 pixels to the
  // right, which is why it begins near the left edge at X = 2.
  for (int i = 0; i < 1100; ++i) {
    if (i % 2 == 0) {
      ++x;
    } else {
      y = (y == y0) ? y0 - 1 : y0;
    }
    steps.push_back(testing::MoveWithLeft(x, y));
  }
  steps.push_back(testing::LeftUp(x, y));
  Run(107, steps);
  const auto r = Layer();
  // One Move for the button press plus one Draw for each of the 1100 moves: no step may be dropped
  // or merged.
  ASSERT_EQ(r.size(), 1101u);
  EXPECT_EQ(r[0].Op, kOpMove);
  for (size_t i = 1; i < r.size(); ++i) ASSERT_EQ(r[i].Op, kOpDraw) << i;
  EXPECT_NEAR(r.back().X, r[0].X + 550 / ScaleX, 0.01);
}

TEST_F(FreehandTest, ATrackBackAtItsStartClosesExactlyThere) {
  std::deque<platform::Message> steps;
  const auto [x0, y0] = Pixel(30, 30);
  steps.push_back(testing::MoveTo(x0, y0));
  steps.push_back(testing::LeftDown(x0, y0));
  // The track is a triangle: 40 pixels right, 40 up (screen Y falls), then diagonally back, with
  // the last move at i = 0 landing on the starting pixel.
  for (int i = 1; i <= 40; ++i) steps.push_back(testing::MoveWithLeft(x0 + i, y0));
  for (int i = 1; i <= 40; ++i) steps.push_back(testing::MoveWithLeft(x0 + 40, y0 - i));
  for (int i = 39; i >= 0; --i) steps.push_back(testing::MoveWithLeft(x0 + i, y0 - i));
  steps.push_back(testing::LeftUp(x0, y0));
  Drive(steps);
  bool closed = false;
  SketchFreehand("track.TMP", kSketchDraw, closed);
  platform::UseHeadlessBackend(testing::kViewW, testing::kViewH);
  EXPECT_TRUE(closed);
  const std::string bytes = ReadFile("track.TMP");
  // A record takes 13 bytes in the file, so 26 is the least that holds a separate first and last
  // record. The last one is found by counting back from the end.
  ASSERT_GE(bytes.size(), 26u);
  const TElementRec first = DecodeElementRec(reinterpret_cast<const uint8_t*>(bytes.data()));
  const TElementRec last =
      DecodeElementRec(reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size() - 13);
  EXPECT_EQ(V(last.X), V(first.X));
  EXPECT_EQ(V(last.Y), V(first.Y));
}

class InputAidsTest : public ConstructFixture {};

TEST_F(InputAidsTest, ASlotAsLongAsWideIsACircleOfTwoHalves) {
  std::vector<TElementRec> records(400);
  uint16_t count = 0;
  // The width comes before the length, and the centre is given as Y, then X: 5, 7 means the point
  // (7, 5), as the distance check shows. With equal width and length the straight sides vanish,
  // leaving a circle of radius 5 that the angle 0.3 cannot alter.
  StraightSlotOutline(records, count, 0.3f, 10, 10, 5, 7);
  ASSERT_GT(count, 10u);
  EXPECT_EQ(V(records[0].Op), kOpMove);
  EXPECT_EQ(V(records[count - 1u].X), V(records[0].X));
  EXPECT_EQ(V(records[count - 1u].Y), V(records[0].Y));
  for (uint16_t i = 0; i < count; ++i)
    EXPECT_NEAR(std::hypot(records[i].X - 7, records[i].Y - 5), 5, 1e-3) << i;
}

TEST_F(InputAidsTest, StraightSlotKeepsItsWidthAroundTheCentreLine) {
  std::vector<TElementRec> records(400);
  uint16_t count = 0;
  // At angle 0 the slot lies along X. The length of 20 is the overall size including the round
  // ends, so the extents must be 20 by 4.
  StraightSlotOutline(records, count, 0, 4, 20, 0, 0);
  float lo = 1e9f, hi = -1e9f, left = 1e9f, right = -1e9f;
  for (uint16_t i = 0; i < count; ++i) {
    lo = std::min(lo, V(records[i].Y));
    hi = std::max(hi, V(records[i].Y));
    left = std::min(left, V(records[i].X));
    right = std::max(right, V(records[i].X));
  }
  EXPECT_NEAR(hi - lo, 4, 1e-3);
  EXPECT_NEAR(right - left, 20, 1e-2);
}

TEST_F(InputAidsTest, ArcSlotStaysBetweenItsInnerAndOuterRadius) {
  std::vector<TElementRec> records(1000);
  uint16_t count = 0;
  ArcSlotOutline(records, count, float(std::numbers::pi / 2), 0, 4, 20, 0, 0);
  ASSERT_GT(count, 10u);
  EXPECT_EQ(V(records[count - 1u].X), V(records[0].X));
  for (uint16_t i = 0; i < count; ++i) {
    // The centre line has radius 20 and the slot is 4 wide, which puts the walls at 18 and 22. The
    // round ends stay within the same limits.
    const float d = std::hypot(records[i].X, records[i].Y);
    EXPECT_GE(d, 18 - 1e-3);
    EXPECT_LE(d, 22 + 1e-3);
  }
}

TEST_F(InputAidsTest, SlotDialogRowAndModeTexts) {
  // The row is inset by 4 pixels on either side, from 100 to 104 and from 300 to 296.
  const TScreenAreaRec row = SlotDialogRow(TScreenAreaRec{1, 100, 50, 300, 400}, 3);
  EXPECT_EQ(V(row.Left), 104);
  EXPECT_EQ(V(row.Right), 296);
  EXPECT_EQ(V(row.Top), 48);
  EXPECT_EQ(V(row.Bottom), 63);
  EXPECT_EQ(SlotModeText(0), std::string(8, ' '));
}

TEST_F(InputAidsTest, TypedRectangleCorner) {
  std::deque<platform::Message> steps;
  // One corner is clicked and so only pixel-accurate; the other is typed and must come back
  // exactly.
  ClickAt(steps, 5, 5);
  Type(steps, "10 20");
  Drive(steps);
  TBoxRec box{};
  bool valid = false;
  InputRectangle(box, valid);
  platform::UseHeadlessBackend(testing::kViewW, testing::kViewH);
  ASSERT_TRUE(valid);
  EXPECT_NEAR(V(box.Min.X), 5, 0.2);
  EXPECT_EQ(V(box.Max.X), 10.0f);
  EXPECT_EQ(V(box.Max.Y), 20.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
