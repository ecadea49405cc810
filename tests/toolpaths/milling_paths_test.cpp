/*
 * Runs the milling path menu on a small square and checks the records it leaves in the target
 * layer, besides a short check of the path type names. The fixture empties the layers, stores one
 * tool and makes the square the active selection. RunWith then saves the dialog's values as
 * settings, queues the keys and calls the menu, so input travels through files and shared state,
 * not through arguments. A test that runs the menu twice must restore the selection in between,
 * because a run hands it back to the current layer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "support/command_state.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/tool_fixture.h"
#include "toolpaths/milling_paths.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

// Differs from layer 0, where the selection returns after a run, so output and returned selection
// can be checked apart.
constexpr int16_t kTarget = 5;

class MillingPaths : public DialogFolder {
 protected:
  MillingPaths() : DialogFolder({{2330, "Step too large"}}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    ResetCommandState();
    WriteDefaultSettings();
    ClearKeyQueue();
    TToolRec tool = MakeTool({.name = "Cutter", .station = 1, .tip = 1.0f, .shaft = 3.0f,
                              .depth = 1.0f});
    tool.FeedXY = tool.PlungeFeed = 1.0f;
    SetToolRec(tool, 0);
    // The bound is inclusive: HighestLayer is itself a layer that gets emptied.
    for (int16_t n = 0; n <= HighestLayer; ++n) PutRecords(Layer(n), {});
    PutRecords(kSelectionFileName, Square(10, 10, 30, 30));
    SelectionActive = 1;
  }
  static std::string Layer(int16_t n) {
    std::string name;
    LayerFileName(n, name);
    return name;
  }
  // Section 32 set up for a run, then the dialog confirmed at once.
  void RunWith(int16_t type, float value1, float value2, uint8_t save,
               std::initializer_list<const char*> answers = {}) {
    // Starting from the stored values keeps valid settings in the fields that are not set here.
    TMillingPathValues v = ReadMillingPathValues();
    v.Tool = 0;
    v.Layer = kTarget;
    v.Type = type;
    v.Value1 = value1;
    v.Value2 = value2;
    v.SaveWithTool = save;
    v.Remove = 'N';
    WriteMillingPathValues(v);
    // The keys must be queued before the menu is called. The answers follow F1 in the order in
    // which the messages appear.
    std::deque<platform::Message> steps;
    Key(steps, "F1");
    for (const char* a : answers) Key(steps, a);
    Feed(steps);
    MillingPathMenu();
  }
  // Counts the moves, which equals the contours as long as each one opens with a single move: the
  // square is one move and four draws.
  static size_t Contours(const Records& r) {
    return size_t(std::count_if(r.begin(), r.end(), [](const TElementRec& e) { return e.Op == kOpMove; }));
  }
  // Starts from an inverted box so that the first point replaces both corners. Without a move or
  // draw it stays inverted at 1e9 and -1e9, so callers check for an empty layer first.
  static TBoxRec BoxOf(const Records& r) {
    TBoxRec b{{1, 1e9f, 1e9f}, {5, -1e9f, -1e9f}};
    for (const TElementRec& e : r) {
      if (e.Op != kOpMove && e.Op != kOpDraw) continue;
      b.Min.X = std::min(V(b.Min.X), V(e.X));
      b.Min.Y = std::min(V(b.Min.Y), V(e.Y));
      b.Max.X = std::max(V(b.Max.X), V(e.X));
      b.Max.Y = std::max(V(b.Max.Y), V(e.Y));
    }
    return b;
  }
};

TEST_F(MillingPaths, TypeNamesAreCutAndUnknownTypesShowError) {
  const testing::ScopedShippedTexts texts;
  std::string text;
  PathTypeName(0, text);
  EXPECT_EQ(text, "   Error");
  PathTypeName(8, text);
  EXPECT_EQ(text, "   Error");
}

TEST_F(MillingPaths, SeveralParallelContoursCountWidthOverStepHeldToAHundred) {
  // 2 / 0.5: four contours; 6 / 0.04 = 150 is held to 100 (4 mm inside the square).
  const struct {
    float step, width;
    size_t contours;
  } cases[] = {{0.5f, 2.0f, 4}, {0.04f, 6.0f, 100}};
  // Even 150 steps of 0.04 would take only 6 mm off each side and leave an 8 mm square, so the 100
  // comes from the limit and not from contours shrinking away.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    PutRecords(Layer(kTarget), {});
    PutRecords(kSelectionFileName, Square(10, 10, 30, 30));
    SelectionActive = 1;
    RunWith(3, c.step, c.width, 'N');
    EXPECT_EQ(Contours(GetRecords(Layer(kTarget))), c.contours);
  }
}

TEST_F(MillingPaths, StrokeParallelTakesANegativeValueForTheOtherSide) {
  // The counter-clockwise square 10..30: value 1 lies outside, -1 inside.
  const struct {
    float value;
    float low, high;
  } cases[] = {{1.0f, 9.0f, 31.0f}, {-1.0f, 11.0f, 29.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    PutRecords(Layer(kTarget), {});
    PutRecords(kSelectionFileName, Square(10, 10, 30, 30));
    SelectionActive = 1;
    RunWith(6, c.value, 0, 'N');
    const Records out = GetRecords(Layer(kTarget));
    // Stops here on an empty layer, where the box would only report its start values.
    ASSERT_FALSE(out.empty());
    const TBoxRec b = BoxOf(out);
    EXPECT_NEAR(V(b.Min.X), c.low, 1e-3);
    EXPECT_NEAR(V(b.Max.X), c.high, 1e-3);
    EXPECT_NEAR(V(b.Min.Y), c.low, 1e-3);
    EXPECT_NEAR(V(b.Max.Y), c.high, 1e-3);
    // The sign must survive in the saved settings too, not just in the geometry.
    EXPECT_FLOAT_EQ(ReadMillingPathValues().Value1, c.value);
  }
}

TEST_F(MillingPaths, CopyWithoutHeaderOrBehindTheToolsHeader) {
  RunWith(1, 1.0f, 0, 'N');
  // No header: the layer holds the selection as it was; the saved tool stays.
  EXPECT_EQ(GetRecords(Layer(kTarget)).size(), 5u);
  EXPECT_EQ(ReadMillingPathValues().Tool, 0);
  // The selection went back to the current layer.
  EXPECT_EQ(GetRecords(Layer(0)).size(), 5u);

  PutRecords(Layer(kTarget), {});
  PutRecords(kSelectionFileName, Square(10, 10, 30, 30));
  SelectionActive = 1;
  RunWith(1, 1.0f, 0, 'J');
  const Records out = GetRecords(Layer(kTarget));
  ASSERT_EQ(out.size(), 12u + 5u + 1u);
  EXPECT_EQ(V(out[0].Op), kOpBoxMin);
  // The first header record carries the length of the whole block in its raw Z: 12 header records,
  // 5 of the square and 1 block end make 18.
  EXPECT_EQ(ElementRecRawZ(out[0]), 18);
  EXPECT_EQ(V(out[12].Op), kOpMove);
  EXPECT_EQ(V(out.back().Op), kOpBlockEnd);
}

TEST_F(MillingPaths, AStepAboveTheWidthIsRefusedWithAWarning) {
  // The counter runs on across dialogs, so only its difference tells how many boxes this run
  // showed.
  const uint32_t before = LastMessageBox().shownCount;
  RunWith(3, 3.0f, 2.0f, 'N', {"Enter"});
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
  EXPECT_EQ(LastMessageBox().text, "Step too large");
  EXPECT_TRUE(GetRecords(Layer(kTarget)).empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
