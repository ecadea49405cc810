// Transforms of the selection: the point map, the handles, the transform
// dialog and its apply step, and their undo.
#include "drawing/selection_transform.h"

#include <gtest/gtest.h>

#include "drawing/selection_handles.h"
#include "drawing/transform_dialog.h"
#include "drawing/transform_fixture.h"
#include "foundation/drawing_device.h"
#include "foundation/texts.h"
#include "support/text_file.h"
#include "ui/work_file_cleanup.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Move;
using testing::Records;
using testing::RecordBytes;
using testing::Square;

class SelectionTransformTest : public testing::TransformFixture {
 protected:
  void SetUp() override {
    TransformFixture::SetUp();
    ResetTransformDialogState();
  }
  static TBoxRec BoxOf(float x0, float y0, float x1, float y1) {
    return TBoxRec{{1, x0, y0}, {5, x1, y1}};
  }
};

TEST_F(SelectionTransformTest, OnlyPointRecordsMoveAndTheBlockBoxFollows) {
  TElementRec count{kOpBoxMin, 10, 10, 0};
  SetElementRecRawZ(count, 7);  // the record count of the block
  const Records block = {count,
                         TElementRec{kOpBoxMax, 20, 30, 0},
                         TElementRec{6, 3, 4, 5},
                         TElementRec{7, 1, 2, 3},
                         TElementRec{150, 2, 0.5f, 30},
                         TElementRec{156, 0, 1.5f, 0},
                         TElementRec{128, 2, 0, 0},
                         Move(10, 10),
                         Draw(20, 30, -1),
                         TElementRec{kOpDraw3D, 20, 10, 2}};
  Select(block);
  // Mirror in X about x = 0 by the dialog's scale of -100 %.
  TTransformValues v{kTransformPercent, kInputRelative, 7, kApplyTransform, -100, 100, 0};
  TBoxRec box = BoxOf(10, 10, 20, 30);
  ApplyTransform(v, box);
  const Records r = Selection();
  ASSERT_EQ(r.size(), block.size());
  // About the bottom-left point (10, 10): x becomes 20 - x.
  EXPECT_EQ(+r[0].X, 0);
  EXPECT_EQ(+r[1].X, 10);  // the box pair stays ordered
  EXPECT_EQ(ElementRecRawZ(r[0]), 7);
  for (int i = 2; i <= 6; ++i) EXPECT_EQ(RecordBytes({r[size_t(i)]}), RecordBytes({block[size_t(i)]}));
  EXPECT_EQ(+r[8].X, 0);
  EXPECT_EQ(+r[8].Z, -1);
  EXPECT_EQ(+r[9].X, 0);
  EXPECT_EQ(+box.Min.X, 0);
  EXPECT_EQ(+box.Max.X, 10);
}

TEST_F(SelectionTransformTest, AbsolutePositionAppliedTwiceMovesOnce) {
  Select(Square(0, 0, 10, 10));
  TBoxRec box = BoxOf(0, 0, 10, 10);
  TTransformValues v{kTransformPosition, kInputAbsolute, 5, kApplyTransform, 50, 60, 0};
  ApplyTransform(v, box);
  EXPECT_EQ(+box.Min.X, 45);
  EXPECT_EQ(+box.Min.Y, 55);
  EXPECT_EQ(+v.X, 45);  // the shift the absolute position became
  const Records once = Selection();
  TTransformValues again{kTransformPosition, kInputAbsolute, 5, kApplyTransform, 50, 60, 0};
  ApplyTransform(again, box);
  EXPECT_EQ(+again.X, 0);
  EXPECT_EQ(+again.Y, 0);
  EXPECT_EQ(RecordBytes(Selection()), RecordBytes(once));
}

TEST_F(SelectionTransformTest, DuplicateLeavesTheOriginalInTheLayer) {
  Select(Square(0, 0, 10, 10));
  TBoxRec box = BoxOf(0, 0, 10, 10);
  TTransformValues v{kTransformRotate, kInputAbsolute, 5, kApplyDuplicate, 90, 0, 0};
  ApplyTransform(v, box);
  EXPECT_EQ(RecordBytes(LayerRecords(0)), RecordBytes(Square(0, 0, 10, 10)));
  const Records r = Selection();
  ASSERT_EQ(r.size(), 5u);
  // Rotated a quarter turn about the origin: (10, 0) goes to (0, 10).
  EXPECT_NEAR(+r[1].X, 0, 1e-5);
  EXPECT_NEAR(+r[1].Y, 10, 1e-5);
  EXPECT_NEAR(+box.Min.X, -10, 1e-5);
}

TEST_F(SelectionTransformTest, SizeSlantAndThinBoxes) {
  struct Case {
    TTransformValues v;
    float x, y;  // where the corner (10, 10) of the square goes
  } cases[] = {
      {{kTransformSize, kInputRelative, 7, kApplyTransform, 20, 5, 0}, 20, 5},
      {{kTransformSlant, kInputRelative, 7, kApplyTransform, 45, 0, 0}, 0, 10},
      {{kTransformPercent, kInputRelative, 9, kApplyTransform, 50, 200, 0}, 10, 20},
  };
  for (Case& c : cases) {
    Select(Square(0, 0, 10, 10));
    TBoxRec box = BoxOf(0, 0, 10, 10);
    ApplyTransform(c.v, box);
    const Records r = Selection();
    EXPECT_NEAR(+r[2].X, c.x, 1e-4) << int(c.v.Mode);
    EXPECT_NEAR(+r[2].Y, c.y, 1e-4) << int(c.v.Mode);
  }
  // A size for a line with no height collapses that axis onto the reference.
  Select({Move(0, 5), Draw(10, 5)});
  TBoxRec box = BoxOf(0, 5, 10, 5);
  TTransformValues v{kTransformSize, kInputRelative, 7, kApplyTransform, 20, 8, 0};
  ApplyTransform(v, box);
  EXPECT_EQ(+Selection()[1].X, 20);
  EXPECT_EQ(+Selection()[1].Y, 5);
}

TEST_F(SelectionTransformTest, HandleFactorsMirrorPastTheOppositeSide) {
  const TBoxRec box = BoxOf(0, 0, 10, 10);
  double fx = 0, fy = 0;
  // Middle-right dragged to x = -5: mirrored about the left edge at half size.
  HandleFactors(box, 6, -5, 3, fx, fy);
  EXPECT_DOUBLE_EQ(fx, -0.5);
  EXPECT_DOUBLE_EQ(fy, 1);
  Select(Square(0, 0, 10, 10));
  TBoxRec b = box;
  ScaleFromHandle(b, 6, fx, fy);
  EXPECT_EQ(+b.Min.X, -5);
  EXPECT_EQ(+b.Max.X, 0);
  EXPECT_EQ(+Selection()[1].X, -5);
  // The top-right corner to double the width and half the height: the
  // smaller factor, 0.5, for both.
  HandleFactors(box, 3, 20, 5, fx, fy);
  EXPECT_DOUBLE_EQ(fx, 0.5);
  EXPECT_DOUBLE_EQ(fy, 0.5);
  // The bottom-left corner to (20, -10): -1 and 2, the smaller keeps its sign.
  HandleFactors(box, 7, 20, -10, fx, fy);
  EXPECT_DOUBLE_EQ(fx, -1);
  EXPECT_DOUBLE_EQ(fy, -1);
}

TEST_F(SelectionTransformTest, HandlesOfAPartlyHiddenBoxStickOutOfTheView) {
  TSelectionHandles h;
  ComputeHandles(BoxOf(-500, 20, 50, 60), h);
  EXPECT_EQ(+h[kHandleFrame].X1, ScreenLeft - 1);
  EXPECT_EQ(+h[1].X1, -10 - 7);  // the top-left point is off the view
  const platform::Point p = Pixel(50, 60);
  EXPECT_EQ(+h[3].X1, p.x + 1);
  EXPECT_EQ(+h[3].Y2, p.y - 1);
}

TEST_F(SelectionTransformTest, DialogStateKeepsProportionsAndReopensAbsolute) {
  TTransformDialogRec d;
  const TBoxRec box = BoxOf(0, 0, 10, 20);
  OpenTransformState(d, box, true);
  // The start state: position, absolute, the centre: its coordinates shown.
  EXPECT_EQ(d.Mode, kTransformPosition);
  EXPECT_EQ(d.Values[0], 5);
  EXPECT_EQ(d.Values[1], 10);
  ChooseReference(d, 9);
  EXPECT_EQ(d.Values[0], 10);
  EXPECT_EQ(d.Values[1], 0);
  ChooseTransformMode(d, kTransformPercent);
  EXPECT_EQ(d.Step, 1.0f);
  ToggleOption(d);
  ASSERT_TRUE(d.KeepProportions);
  TypedRowValue(d, 0, 50);
  EXPECT_EQ(d.Values[1], 50);
  StepRow(d, 0, 1);  // the mirror button negates both
  EXPECT_EQ(d.Values[0], -50);
  EXPECT_EQ(d.Values[1], -50);
  ChooseTransformMode(d, kTransformSize);
  EXPECT_EQ(d.Values[0], 10);
  StepRow(d, 1, 1);  // a step on Y steps X by minus the step
  EXPECT_FLOAT_EQ(d.Values[1], 20.1f);
  EXPECT_FLOAT_EQ(d.Values[0], 9.9f);
  ChooseTransformMode(d, kTransformSlant);
  TypedRowValue(d, 0, 60);  // slant is limited to 45
  EXPECT_EQ(d.Values[0], 45);
  CloseTransformState(d);
  TTransformDialogRec again;
  OpenTransformState(again, box, true);
  EXPECT_EQ(again.Mode, kTransformSlant);
  EXPECT_EQ(again.Values[0], 45);
}

TEST_F(SelectionTransformTest, DialogAppliesTypedValuesAndUndoRestoresTheBytes) {
  PutLayer(0, {Move(70, 70), Draw(80, 80)});
  Select(Square(0, 0, 10, 10));
  const std::string layerBefore = Layer(0);
  const std::string selectionBefore = ReadFile(kSelectionFileName);
  // The last state: relative position.
  TransformDialogChoices = {kTransformPosition, kInputRelative, 5, kApplyTransform};
  TTransformDialogRec layout;
  layout.DuplicateOffered = true;
  layout.Mode = kTransformPosition;
  int16_t x1 = 0, y1 = 0;
  TransformDialogOrigin(x1, y1);
  LayoutTransformDialog(layout, x1, y1);
  const TButtonRec& apply = layout.Buttons[kTdApply];
  std::deque<platform::Message> feed;
  testing::AppendTyped(feed, "12\r3\r");
  testing::Click(feed, (apply.X1 + apply.X2) / 2, (apply.Y1 + apply.Y2) / 2);
  testing::UseInput(std::make_unique<testing::PacedInput>(std::move(feed), nullptr,
                                                          std::deque<platform::Message>{},
                                                          testing::Pacing(true)));
  TSelectionHandles h{};
  TBoxRec box{};
  TransformDialog(h, box, true);
  EXPECT_EQ(RecordBytes(Selection()), RecordBytes(Square(12, 3, 22, 13)));
  EXPECT_EQ(+box.Min.X, 12);
  ASSERT_TRUE(UndoRedo(0));
  EXPECT_EQ(Layer(0), layerBefore);
  EXPECT_EQ(ReadFile(kSelectionFileName), selectionBefore);
}

TEST_F(SelectionTransformTest, CancelledDialogChangesNothing) {
  Select(Square(0, 0, 10, 10));
  const std::string before = ReadFile(kSelectionFileName);
  testing::UseScriptedInput(testing::RightClickAt(300, 300));
  TSelectionHandles h{};
  TBoxRec box{};
  TransformDialog(h, box, true);
  EXPECT_EQ(ReadFile(kSelectionFileName), before);
  EXPECT_EQ(UndoLevelsInUse(), 0);
}

// In every mode each row shows its label, then its minus button, its field
// and its plus button side by side inside the window, below the mode title:
// nothing covers the label (in rotate mode the angle's row must be told from
// the centre's).
TEST_F(SelectionTransformTest, DialogRowsShowLabelButtonsAndFieldSideBySide) {
  CloseTextFile();
  WriteFile(kTextFileName, testing::MakeTextFile({{2872, "Angle"}}, 3000));
  OpenTextFile();
  struct Case {
    uint8_t mode;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases = {{kTransformPosition, {"X", "Y", "Z"}},
                                   {kTransformRotate, {"Angle", "X", "Y"}},
                                   {kTransformPercent, {"X", "Y", "Z"}},
                                   {kTransformSize, {"X", "Y", "Z"}},
                                   {kTransformSlant, {"H", "V"}}};
  // At its own place and dragged to odd pixels.
  for (const auto& [x1, y1] : {std::pair<int16_t, int16_t>{600, 80}, {503, 91}, {410, 95}}) {
    for (const Case& c : cases) {
      TTransformDialogRec d;
      d.Mode = c.mode;
      d.Show3D = true;
      LayoutTransformDialog(d, x1, y1);
      const TWindowRec& w = d.Window;
      int previousBottom = w.Y1 + 53 + 14;  // the mode title's line
      for (size_t row = 0; row < c.labels.size(); ++row) {
        const TButtonRec& minus = d.Buttons[kTdFirstRow + 3 * row];
        const TButtonRec& field = d.Buttons[kTdFirstRow + 3 * row + 1];
        const TButtonRec& plus = d.Buttons[kTdFirstRow + 3 * row + 2];
        const std::string where = "mode " + std::to_string(c.mode) + " row " +
                                  std::to_string(row) + " at " + std::to_string(x1);
        ASSERT_EQ(int(field.State), 1) << where;
        ASSERT_EQ(int(plus.State), 1) << where;
        const int labelEnd = w.X1 + 8 + TextWidthArial(c.labels[row]);
        const int firstX = minus.State != 0 ? minus.X1 : field.X1;
        EXPECT_LT(labelEnd, firstX) << where;
        if (minus.State != 0) {
          EXPECT_LT(int(minus.X2), int(field.X1)) << where;
        }
        EXPECT_LT(int(field.X2), int(plus.X1)) << where;
        EXPECT_LE(int(plus.X2), w.X2 - 4) << where;
        EXPECT_GE(std::min(int(field.Y1), int(plus.Y1)), previousBottom) << where;
        previousBottom = std::max(int(field.Y2), int(plus.Y2));
      }
      EXPECT_LT(previousBottom, int(d.Buttons[kTdOption].Y1));
    }
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
