#include "toolpaths/clearing_patterns.h"

#include <gtest/gtest.h>

#include <cmath>

#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/texts.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/tool_fixture.h"
#include "toolpaths/area_clearing.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;

struct P {
  uint8_t op;
  float x, y;
};

void ExpectChain(const Records& got, const std::vector<P>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(+got[i].Op, +want[i].op) << what << " record " << i;
    EXPECT_NEAR(got[i].X, want[i].x, 1e-4) << what << " record " << i;
    EXPECT_NEAR(got[i].Y, want[i].y, 1e-4) << what << " record " << i;
    EXPECT_FLOAT_EQ(got[i].Z, 0) << what << " record " << i;
  }
}

constexpr uint8_t M = kOpMove, D = kOpDraw;

// Lines along X and Y: where they lie, which way each runs, where the frame
// starts; and the inward spiral of mode S, all worked out from the rules.
TEST(ClearingPatterns, LinesFramesAndSpiralFollowTheirRules) {
  // 10 high, step 4, no frame: B, B+4, B+8 and the one cut to T.
  ExpectChain(RectanglePatternRecords(0, 20, 5, 15, 'H', 4, kWithoutFrame),
              {{M, 0, 5},
               {D, 20, 5},
               {D, 20, 9},
               {D, 0, 9},
               {D, 0, 13},
               {D, 20, 13},
               {D, 20, 15},
               {D, 0, 15}},
              "H without frame");
  // 10 wide, step 4, frame: L+4 and L+8, then the frame from (R, B), where
  // the second line (downwards) ended nearest.
  ExpectChain(RectanglePatternRecords(2, 12, 0, 30, 'V', 4, kWithFrame),
              {{M, 6, 0},
               {D, 6, 30},
               {D, 10, 30},
               {D, 10, 0},
               {D, 12, 0},
               {D, 12, 30},
               {D, 2, 30},
               {D, 2, 0},
               {D, 12, 0}},
              "V with frame");
  ExpectChain(
      RectanglePatternRecords(0, 10, 0, 6, 'S', 2, kWithoutFrame),
      {{M, 0, 0}, {D, 10, 0}, {D, 10, 6}, {D, 0, 6}, {D, 0, 2}, {D, 8, 2}, {D, 8, 4}, {D, 2, 4}},
      "S");
  // Frame with a step of 3.5 on 10 x 10: B+3.5, B+7, one cut to T-0.0005.
  const Records h = RectanglePatternRecords(0, 10, 0, 10, 'H', 3.5f, kWithFrame);
  ASSERT_GE(h.size(), 6u);
  EXPECT_NEAR(h[0].Y, 3.5, 1e-5);
  EXPECT_NEAR(h[2].Y, 7, 1e-5);
  EXPECT_NEAR(h[4].Y, 9.9995, 1e-4);
  EXPECT_EQ(h.size(), 6u + 5u);
  // Nothing for an empty rectangle, a step of 0, too many passes, or a
  // letter of no pattern.
  EXPECT_TRUE(RectanglePatternRecords(5, 5, 0, 10, 'H', 1, kWithoutFrame).empty());
  EXPECT_TRUE(RectanglePatternRecords(0, 10, 0, 10, 'S', 0, kWithoutFrame).empty());
  EXPECT_TRUE(RectanglePatternRecords(0, 10, 0, 10, 'H', 0.0005f, kWithoutFrame).empty());
  EXPECT_TRUE(RectanglePatternRecords(0, 10, 0, 10, 'X', 1, kWithoutFrame).empty());
}

TEST(ClearingPatterns, CornerSpiralKeepsTheBoxProportionsAndSharpOuterCorners) {
  // 60 x 20, step 3: dy = 3 * 10 / 30 = 1 and dx = 3. The start lies one Y
  // step below the box; the outer corners and the first inner one at
  // (L + dx, B) lie closer than step / 2 to the box and stay sharp.
  TBoxRec box{};
  box.Min = {kOpBoxMin, 0, 0};
  box.Max = {kOpBoxMax, 60, 20};
  const Records r = CornerSpiralRecords(box, 3, 'U');
  ASSERT_GE(r.size(), 6u);
  ExpectChain(Records(r.begin(), r.begin() + 5),
              {{M, 0, -1}, {D, 0, 20}, {D, 60, 20}, {D, 60, 0}, {D, 3, 0}}, "corner spiral");
  // Inwards it ends in the centre.
  EXPECT_NEAR(r.back().X, 30, 1e-4);
  EXPECT_NEAR(r.back().Y, 10, 1e-4);
  // Outwards (T) starts in the centre.
  const Records t = CornerSpiralRecords(box, 3, 'T');
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(+t[0].Op, +kOpMove);
  EXPECT_NEAR(t[0].X, 30, 1e-4);
  EXPECT_NEAR(t[0].Y, 10, 1e-4);
  EXPECT_TRUE(CornerSpiralRecords(box, 3, 'H').empty());
}

TEST(ClearingPatterns, ArcSpiralWithARadiusBelowTheStepStartsAtTheFirstCorner) {
  // Radius 0.5 and step 1: no point of the entry arc lies inside, so the
  // path starts with a move to (R - rho, B).
  TBoxRec box{};
  box.Min = {kOpBoxMin, 0, 0};
  box.Max = {kOpBoxMax, 10, 8};
  const Records r = ArcSpiralRecords(box, 1, 0, 0.5f, 'S');
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(+r[0].Op, +kOpMove);
  EXPECT_NEAR(r[0].X, 9.5, 1e-5);
  EXPECT_NEAR(r[0].Y, 0, 1e-5);
  for (size_t i = 1; i < r.size(); ++i) EXPECT_EQ(+r[i].Op, +kOpDraw) << i;
  // R is the same chain reversed.
  const Records back = ArcSpiralRecords(box, 1, 0, 0.5f, 'R');
  ASSERT_EQ(back.size(), r.size());
  EXPECT_NEAR(back.back().X, r.front().X, 1e-5);
  EXPECT_NEAR(back.back().Y, r.front().Y, 1e-5);
  EXPECT_EQ(+back.front().Op, +kOpMove);
  EXPECT_TRUE(ArcSpiralRecords(box, 1, 0, 0.5f, 'V').empty());
}

TEST(ClearingPatterns, SpiralAngleStepIsNegatedOnlyForAnInwardSpiral) {
  TClearingValues v;
  v.AngleStep = 10;
  v.FirstRadius = 4;
  v.LastRadius = 12;
  EXPECT_NEAR(SpiralAngleStep(v), 10 * 0.017453292519943295, 1e-7);
  v.FirstRadius = 10;
  v.LastRadius = 2;
  v.AngleStep = 5;
  EXPECT_NEAR(SpiralAngleStep(v), -5 * 0.017453292519943295, 1e-7);
}

class ClearingLayerTest : public testing::ToolTableFolder {
 protected:
  void SetUp() override {
    ToolTableFolder::SetUp();
    AllocUndoStores();
    CurrentLayer = 3;
    WorkArea.Min = {kOpBoxMin, 0, 0};
    WorkArea.Max = {kOpBoxMax, 10, 6};
    CurrentLayerFileName(layer_);
  }
  void TearDown() override {
    FreeUndoStores();
    ToolTableFolder::TearDown();
  }
  std::string layer_;
};

TEST_F(ClearingLayerTest, AnUnknownCornerSpiralLetterLeavesTheLayerByteIdentical) {
  const Records before = {Move(1, 1), Draw(2, 2), Move(3, 3), Draw(4, 5)};
  PutRecords(layer_, before);
  const std::string bytes = ReadFile(layer_);
  WriteCornerSpiral(layer_, 5, WorkArea, 2, 'H');
  EXPECT_EQ(ReadFile(layer_), bytes);
  // A letter it knows replaces the layer's contents.
  WriteCornerSpiral(layer_, 5, WorkArea, 2, 'U');
  const Records after = GetRecords(layer_);
  ASSERT_FALSE(after.empty());
  EXPECT_NEAR(after[0].X, 0, 1e-5);
  EXPECT_NEAR(after[0].Y, -1.2, 1e-5);  // dy = 2 * 3 / 5
}

TEST_F(ClearingLayerTest, ReversedSpiralTurnsEveryContourOfTheLayer) {
  PutRecords(layer_, {Move(20, 20), Draw(30, 20)});
  ClearWorkAreaPattern('R', 0, 2, kWithoutFrame);
  const std::vector<Records> c = testing::SplitContours(GetRecords(layer_));
  ASSERT_EQ(c.size(), 2u);
  ExpectChain(c[0], {{M, 30, 20}, {D, 20, 20}}, "other contour");
  // Mode S's chain in reverse: from (2, 4) out to (0, 0).
  ExpectChain(
      c[1],
      {{M, 2, 4}, {D, 8, 4}, {D, 8, 2}, {D, 0, 2}, {D, 0, 6}, {D, 10, 6}, {D, 10, 0}, {D, 0, 0}},
      "spiral");
  EXPECT_EQ(UndoLevelsInUse(), 1);
  // A margin that leaves no rectangle writes nothing and takes no snapshot.
  ClearWorkAreaPattern('H', 4, 1, kWithoutFrame);
  EXPECT_EQ(GetRecords(layer_).size(), 10u);
  EXPECT_EQ(UndoLevelsInUse(), 1);
}

TEST_F(ClearingLayerTest, ANonEmptyLayerIsAskedAboutFirstAndNoChangesNothing) {
  // The selection goes back into the layer first; the question (answered
  // no, as in a batch run) then ends the command before its menu.
  const Records layer = {Move(1, 1), Draw(2, 2)};
  PutRecords(layer_, layer);
  PutRecords(kSelectionFileName, {Move(5, 5), Draw(6, 6)});
  SelectionActive = 1;
  SilentMode = 1;
  AreaClearingCommand();
  SilentMode = 0;
  const Records after = GetRecords(layer_);
  ASSERT_EQ(after.size(), 4u);
  EXPECT_FLOAT_EQ(after[2].X, 5);
  EXPECT_EQ(UndoLevelsInUse(), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ClearingDialogTest : public testing::DialogFolder {
 protected:
  ClearingDialogTest()
      : DialogFolder({{236, "Clearing the work area"},
                      {274, "X lines"},
                      {275, "Y lines"},
                      {100, "Yes"},
                      {101, "No"}}) {}
};

// The rectangle-clearing dialog edits its four rows in turn and writes them
// to settings section 5 on OK; Escape writes nothing.
TEST_F(ClearingDialogTest, RowsAreEditedInTurnAndStoredOnlyOnOk) {
  TClearingValues v = ReadClearingValues();
  v.Mode = 'H';
  v.Margin = 0;
  v.Step = 1;
  v.Frame = 'N';
  WriteClearingValues(v);
  std::deque<platform::Message> steps;
  testing::AppendTyped(steps, "V");
  Key(steps, "Enter");
  testing::AppendTyped(steps, "2");
  Key(steps, "Enter");
  testing::AppendTyped(steps, "3.5");
  Key(steps, "Enter");
  testing::AppendTyped(steps, "J");
  Key(steps, "F1");
  Feed(std::move(steps));
  TClearingValues edited = ReadClearingValues();
  ASSERT_TRUE(ClearingModeDialog(kClearRectangle, edited));
  EXPECT_EQ(feed_->rescues, 0);
  const TClearingValues stored = ReadClearingValues();
  EXPECT_EQ(stored.Mode, 'V');
  EXPECT_FLOAT_EQ(stored.Margin, 2);
  EXPECT_FLOAT_EQ(stored.Step, 3.5f);
  EXPECT_EQ(stored.Frame, 'J');

  // The corner spiral offers T and U only: a typed H is no choice there,
  // and Escape leaves the section as it was.
  std::deque<platform::Message> cancel;
  testing::AppendTyped(cancel, "H");
  Key(cancel, "Esc");
  Feed(std::move(cancel));
  TClearingValues again = ReadClearingValues();
  EXPECT_FALSE(ClearingModeDialog(kClearCornerSpiral, again));
  EXPECT_EQ(ReadClearingValues().Mode, 'V');
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
