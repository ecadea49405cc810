// Offsets of the selection put into the current layer: in steps of 0.01
// up to a distance, and to the right or left of open contours.
#include "drawing/selection_offsets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "drawing/transform_fixture.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;
using testing::SplitContours;
using testing::Square;

class SelectionOffsetsTest : public testing::TransformFixture {
 protected:
  // The box of the records.
  static TBoxRec BoxOf(const Records& r) {
    TBoxRec b{{1, 1e9f, 1e9f}, {5, -1e9f, -1e9f}};
    for (const TElementRec& e : r) {
      b.Min.X = std::fmin(b.Min.X, e.X), b.Min.Y = std::fmin(b.Min.Y, e.Y);
      b.Max.X = std::fmax(b.Max.X, e.X), b.Max.Y = std::fmax(b.Max.Y, e.Y);
    }
    return b;
  }
};

TEST_F(SelectionOffsetsTest, StepsOfOneHundredthUntilTheirSumReachesTheDistance) {
  // 0.025 takes three steps (0.03 is the first sum to reach it); an exact
  // multiple is not overshot by the rounding of the sum.
  const struct {
    float distance;
    int steps;
  } cases[] = {{0.025f, 3}, {0.03f, 3}, {0.005f, 1}, {0.01f, 1}};
  for (const auto& c : cases) {
    WriteFile("Layer0.TMP", "");
    Select(Square(0, 0, 10, 10));
    EXPECT_EQ(OffsetSelectionInSteps(c.distance), c.steps) << c.distance;
    // The offset is appended to the layer, the source goes back behind it.
    const std::vector<Records> contours = SplitContours(LayerRecords(0));
    ASSERT_EQ(contours.size(), 2u) << c.distance;
    EXPECT_EQ(testing::RecordBytes(contours[1]), testing::RecordBytes(Square(0, 0, 10, 10)));
    const TBoxRec box = BoxOf(contours[0]);
    const float d = 0.01f * float(c.steps);
    EXPECT_NEAR(box.Min.X, -d, 1e-4) << c.distance;
    EXPECT_NEAR(box.Min.Y, -d, 1e-4) << c.distance;
    EXPECT_NEAR(box.Max.X, 10 + d, 1e-4) << c.distance;
    EXPECT_NEAR(box.Max.Y, 10 + d, 1e-4) << c.distance;
    EXPECT_EQ(SelectionActive, 0);
  }
}

TEST_F(SelectionOffsetsTest, ParallelLinesAreOfferedUntilOneIsRefused) {
  const Records line = {Move(0, 0), Draw(10, 0)};
  // Refused at once: the layer gets the selection back and nothing else.
  Select(line);
  ClearKeyQueue();
  PushKey(27);
  ParallelLinesAt(1);
  EXPECT_EQ(testing::RecordBytes(LayerRecords(0)), testing::RecordBytes(line));
  EXPECT_EQ(SelectionActive, 0);
  // Two accepted: at one and two distances, the second from the first.
  WriteFile("Layer0.TMP", "");
  Select(line);
  ClearKeyQueue();
  for (int key : {13, 13, 27}) PushKey(uint8_t(key));
  ParallelLinesAt(1);
  const std::vector<Records> contours = SplitContours(LayerRecords(0));
  ASSERT_EQ(contours.size(), 3u);
  EXPECT_NEAR(+contours[0][0].Y, -1, 1e-4);
  EXPECT_NEAR(+contours[1][0].Y, -2, 1e-4);
  EXPECT_EQ(testing::RecordBytes(contours[2]), testing::RecordBytes(line));
}

TEST_F(SelectionOffsetsTest, CorrectionMenuKeepsOrRemovesTheSourceAndStoresItsChoice) {
  // A titled menu opens 32 pixels above the pointer; its items are 21 high
  // below the 24-pixel title band and 4 pixels of frame.
  auto item = [](int16_t x, int16_t y, int k) {
    return testing::ClickAt(x + 20, y - 32 + 24 + 4 + 21 * (k - 1) + 10);
  };
  auto preset = [](float distance, TOffsetMenuRec flags) {
    uint8_t section[kOffsetMenuSectionSize] = {};
    ReadSection(kOffsetMenuSection, section, sizeof section);
    std::memcpy(section + kOffsetMenuDistanceByte, &distance, 4);
    std::memcpy(section + kOffsetMenuFlagsByte, &flags, sizeof flags);
    WriteSection(kOffsetMenuSection, section, sizeof section);
  };
  WriteFile(kTextFileName, testing::MakeTextFile({{1724, "Tool correction"},
                                                  {1725, "Outside"},
                                                  {1726, "Inside"},
                                                  {1727, "Round"},
                                                  {1728, "Sharp"},
                                                  {1729, "Keep"},
                                                  {1730, "Remove"},
                                                  {1731, "OK"}},
                                                 5000));
  OpenTextFile();
  // Outside, round, keep: OK at once gives the source and the outline.
  preset(1, TOffsetMenuRec{1, 1, 1});
  Select(Square(0, 0, 10, 10));
  Feed({item(300, 300, 5)});
  MouseX = 300, MouseY = 300;
  ToolCorrectionMenu();
  std::vector<Records> contours = SplitContours(LayerRecords(0));
  ASSERT_EQ(contours.size(), 2u);
  EXPECT_EQ(SelectionActive, 0);
  bool source = false;
  for (const Records& c : contours) {
    if (testing::RecordBytes(c) == testing::RecordBytes(Square(0, 0, 10, 10))) source = true;
    else EXPECT_NEAR(BoxOf(c).Max.X, 11, 0.01);
  }
  EXPECT_TRUE(source);
  // Keep toggled to remove (the menu opens again where the click was), then OK.
  WriteFile("Layer0.TMP", "");
  Select(Square(0, 0, 10, 10));
  const int16_t x2 = 320, y2 = int16_t(300 - 32 + 24 + 4 + 21 * 3 + 10);
  Feed({item(300, 300, 4), item(x2, y2, 5)});
  MouseX = 300, MouseY = 300;
  ToolCorrectionMenu();
  contours = SplitContours(LayerRecords(0));
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_NEAR(BoxOf(contours[0]).Min.X, -1, 0.01);
  uint8_t section[kOffsetMenuSectionSize] = {};
  ReadSection(kOffsetMenuSection, section, sizeof section);
  EXPECT_EQ(section[kOffsetMenuFlagsByte + 2], 0);  // "remove" is stored
  // Open contours are refused with a warning.
  const Records line = {Move(0, 0), Draw(10, 0)};
  Select(line);
  EXPECT_EQ(testing::CountMessageBoxes([] { ToolCorrectionMenu(); }), 1u);
  EXPECT_EQ(testing::RecordBytes(Selection()), testing::RecordBytes(line));
}

TEST_F(SelectionOffsetsTest, OffsetMenuSideHasAByteOfItsOwnBesideThePathType) {
  // Section 32 holds the milling path type 5 at byte 40 (16 bits), the side
  // "right" and a distance of 2: toggled to the left and run, the offset
  // lies at +2, the side "left" is stored and the path type is still 5.
  auto item = [](int16_t x, int16_t y, int k) {
    return testing::ClickAt(x + 20, y - 32 + 24 + 4 + 21 * (k - 1) + 10);
  };
  WriteFile(kTextFileName, testing::MakeTextFile({{2791, "Offset"}, {655, "Right"}, {653, "Left"},
                                                  {1729, "Keep"}, {1730, "Remove"}, {1731, "OK"}},
                                                 5000));
  OpenTextFile();
  uint8_t section[kOffsetMenuSectionSize] = {};
  ReadSection(kOffsetMenuSection, section, sizeof section);
  const float distance = 2;
  std::memcpy(section + kOffsetMenuDistanceByte, &distance, 4);
  section[kOffsetMenuFlagsByte + 2] = 1;  // keep the source
  section[kOffsetMenuRightByte] = 1;
  section[40] = 5, section[41] = 0;
  WriteSection(kOffsetMenuSection, section, sizeof section);
  const Records line = {Move(0, 0), Draw(10, 0)};
  Select(line);
  const int16_t x2 = 320, y2 = int16_t(300 - 32 + 24 + 4 + 21 * 1 + 10);
  Feed({item(300, 300, 2), item(x2, y2, 4)});
  MouseX = 300, MouseY = 300;
  OffsetSideMenu();
  const std::vector<Records> contours = SplitContours(LayerRecords(0));
  ASSERT_EQ(contours.size(), 2u);
  EXPECT_NEAR(contours[0][0].Y, 2, 1e-4);
  EXPECT_NEAR(contours[0][1].Y, 2, 1e-4);
  ReadSection(kOffsetMenuSection, section, sizeof section);
  EXPECT_EQ(section[kOffsetMenuRightByte], 0);
  EXPECT_EQ(section[40], 5);
  EXPECT_EQ(section[41], 0);
}

TEST_F(SelectionOffsetsTest, RightIsMinusTheDistanceLeftIsPlus) {
  const Records line = {Move(0, 0), Draw(10, 0)};
  // Right, keeping the source: the source goes back to the layer first.
  Select(line);
  OffsetSelectionToSide(2, true, true);
  std::vector<Records> contours = SplitContours(LayerRecords(0));
  ASSERT_EQ(contours.size(), 2u);
  EXPECT_EQ(testing::RecordBytes(contours[1]), testing::RecordBytes(line));
  EXPECT_NEAR(contours[0][0].Y, -2, 1e-4);
  EXPECT_NEAR(contours[0][1].Y, -2, 1e-4);
  // Left, removing the source: only the offset is left.
  WriteFile("Layer0.TMP", "");
  Select(line);
  OffsetSelectionToSide(2, false, false);
  contours = SplitContours(LayerRecords(0));
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_NEAR(contours[0][0].Y, 2, 1e-4);
  EXPECT_NEAR(contours[0][1].X, 10, 1e-4);
  EXPECT_EQ(SelectionActive, 0);
  EXPECT_TRUE(Selection().empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
