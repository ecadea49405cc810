/*
 * Runs the inlay shoulder and clearing commands through their dialogs and checks the element files
 * they leave behind. Each test stores the dialog's values in the settings, puts source contours
 * into the selection or the current layer, queues the confirming key and only then calls the
 * command. The results are read back from the layer files, where a toolpath block is recognised by
 * its first and last records and its rings are counted by their move records. Settings, tools,
 * layer files and globals such as SelectionActive and CurrentLayer are shared state, so the order
 * of these steps matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/held_aside.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "support/command_state.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/left_parked_selection.h"
#include "support/tool_fixture.h"
#include "toolpaths/inlay.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

class Inlay : public DialogFolder {
 protected:
  Inlay() : DialogFolder({}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    ResetCommandState();
    WriteDefaultSettings();
    ClearKeyQueue();
    // Both tools get the same measurements, so the ring distances don't depend on which one a
    // command picks.
    for (int16_t n = 0; n < 2; ++n) {
      TToolRec t = MakeTool({.name = "Cutter", .station = 1, .tip = 0.5f, .shaft = 3.0f,
                             .depth = 2.0f});
      t.FeedXY = t.PlungeFeed = 1.0f;
      SetToolRec(t, n);
    }
    // Emptied layers let a test take whatever it later finds in one as the command's own output.
    for (int16_t n = 0; n <= HighestLayer; ++n) PutRecords(Layer(n), {});
    WorkArea.Min.X = 0;
    WorkArea.Min.Y = 0;
    WorkArea.Max.X = 100;
    WorkArea.Max.Y = 50;
  }
  static std::string Layer(int16_t n) {
    std::string name;
    LayerFileName(n, name);
    return name;
  }
  // Reads the stored values first so that fields not set here keep theirs. Tool one's path goes to
  // layer 3 and tool two's to layer 4; remove decides whether the source contours are dropped
  // ('J') or kept ('N').
  static void Values(float width, float depth, float finishing, uint8_t remove = 'N') {
    TInlayValues v = ReadInlayValues();
    v.Tool1 = 0;
    v.Tool2 = 1;
    v.Layer1 = 3;
    v.Layer2 = 4;
    v.Allowance = 0.0f;
    v.ShoulderWidth = width;
    v.ShoulderDepth = depth;
    v.Finishing = finishing;
    v.SaveWithTool = 'J';
    v.Kind = 1;
    v.Side = 1;
    v.Direction = 1;
    v.Method = 4;
    v.Delete = remove;
    WriteInlayValues(v);
  }
  // Must be called before the command, which finds the key already waiting when its dialog opens.
  void Confirm() {
    std::deque<platform::Message> steps;
    Key(steps, "F1");
    Feed(steps);
  }
  // Equals the number of rings because a ring is entered with a single move and continues with
  // draws.
  static size_t Moves(const Records& r) {
    return size_t(std::count_if(r.begin(), r.end(), [](const TElementRec& e) { return e.Op == kOpMove; }));
  }
  // Covers the records from "from" up to but not including "to", and only in X; Y keeps its
  // starting values. Other ops are skipped so that header records can't widen the box.
  static TBoxRec PathBox(const Records& r, size_t from, size_t to) {
    TBoxRec b{{1, 1e9f, 1e9f}, {5, -1e9f, -1e9f}};
    for (size_t i = from; i < to; ++i) {
      if (r[i].Op != kOpMove && r[i].Op != kOpDraw) continue;
      b.Min.X = std::min(V(b.Min.X), V(r[i].X));
      b.Max.X = std::max(V(b.Max.X), V(r[i].X));
    }
    return b;
  }
};

TEST_F(Inlay, ShoulderWithoutWidthWritesOnlyToolOnesBlock) {
  Values(0.0f, 1.0f, 0.0f);
  PutRecords(kSelectionFileName, Square(10, 10, 30, 30));
  SelectionActive = 1;
  Confirm();
  InlayShoulderCommand();
  const Records l1 = GetRecords(Layer(3));
  ASSERT_GT(l1.size(), 13u);
  EXPECT_EQ(V(l1[0].Op), kOpBoxMin);
  EXPECT_EQ(V(l1.back().Op), kOpBlockEnd);
  EXPECT_EQ(Moves(l1), 1u);  // one ring for the one contour
  EXPECT_TRUE(GetRecords(Layer(4)).empty());
}

TEST_F(Inlay, FinishingPercentageAddsAWiderRingFirst) {
  // Tool width 0.5: 0.5 % gives one ring, 5 % a first ring wider by 0.025.
  for (float p : {0.5f, 5.0f}) {
    SCOPED_TRACE(p);
    // Without this the second pass would also count the first pass's ring.
    PutRecords(Layer(3), {});
    Values(0.0f, 0.0f, p);
    PutRecords(kSelectionFileName, Square(10, 10, 30, 30));
    SelectionActive = 1;
    Confirm();
    InlayShoulderCommand();
    const Records l1 = GetRecords(Layer(3));
    const size_t rings = Moves(l1);
    ASSERT_EQ(rings, p > 1 ? 2u : 1u);
    if (rings == 2) {
      size_t second = 0;
      // Starts behind the block's leading records and stops changing "second" after the second
      // move, which splits the path into [12, second) and [second, end).
      for (size_t i = 12, seen = 0; i < l1.size(); ++i)
        if (l1[i].Op == kOpMove && ++seen == 2) second = i;
      const TBoxRec first = PathBox(l1, 12, second), last = PathBox(l1, second, l1.size());
      // The wider ring starts further left and ends further right, so both differences are
      // positive: 5 % of 0.5 is 0.025 on each side.
      EXPECT_NEAR(V(last.Min.X) - V(first.Min.X), 0.025f, 0.003f);
      EXPECT_NEAR(V(first.Max.X) - V(last.Max.X), 0.025f, 0.003f);
    }
  }
}

TEST_F(Inlay, ClearingIntoTheCurrentLayerRemovesOnlyTheSourceRecords) {
  Values(0.0f, 0.0f, 0.0f, 'J');
  TInlayValues v = ReadInlayValues();
  v.Layer1 = 0;  // the current layer
  WriteInlayValues(v);
  CurrentLayer = 0;
  const Records source = Square(10, 10, 30, 30);
  PutRecords(Layer(0), source);
  // With nothing selected, the clearing takes its contours from the current layer, which is also
  // its target here.
  SelectionActive = 0;
  Confirm();
  InlayClearingCommand();
  const Records out = GetRecords(Layer(0));
  ASSERT_GT(out.size(), 13u);
  // The block stands alone: the square's five records went.
  EXPECT_EQ(V(out[0].Op), kOpBoxMin);
  // The first record's Z holds the block's record count as a raw integer, header and end record
  // included.
  EXPECT_EQ(ElementRecRawZ(out[0]), int32_t(out.size()));
  EXPECT_EQ(V(out.back().Op), kOpBlockEnd);
  EXPECT_EQ(Moves(out), 1u);
}

// A selection that a module's exit could not take back waits in the
// intermediate under the park mark while the user inlays other contours:
// both commands leave it there whole, and put their source contours back
// into their layer as they were, though the clearing works on them sorted
// inner before outer and both on them oriented.
TEST_F(Inlay, ASelectionLeftParkedStaysAndTheSourceGoesBackAsItWas) {
  const Records parked = Square(60, 5, 90, 45);
  // Outer before inner, and the two in opposite directions, so a sorted or reoriented copy put
  // back would differ in its bytes.
  const Records source = Joined({Square(10, 10, 30, 30, false), Square(15, 15, 25, 25)});
  for (const bool clearing : {false, true}) {
    SCOPED_TRACE(clearing);
    for (int16_t n = 0; n <= HighestLayer; ++n) PutRecords(Layer(n), {});
    Values(0.0f, 0.0f, 0.0f);
    const LeftParkedSelection left(parked);
    PutRecords(kSelectionFileName, source);
    SelectionActive = 1;
    MarkSelectionUserRecords();
    Confirm();
    if (clearing) {
      InlayClearingCommand();
    } else {
      InlayShoulderCommand();
    }
    left.ExpectStillParked();
    EXPECT_EQ(RecordBytes(GetRecords(Layer(0))), RecordBytes(source));
    EXPECT_EQ(SelectionActive, 0);
    EXPECT_EQ(HeldAsideCount(), 0u);
    // The rings were computed: one around each contour.
    EXPECT_EQ(Moves(GetRecords(Layer(3))), 2u);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
