// The milling commands that take the user's contours out of the selection or
// a layer, run on a disk that fills while they write: every contour still
// stands whole in a layer or the selection afterwards, no torn piece of one
// is left, and the user was told.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/settings_file.h"
#include "machining/machining_cycles.h"
#include "machining/tool_table.h"
#include "support/command_state.h"
#include "support/contour_disk_fixture.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "support/tool_fixture.h"
#include "toolpaths/contour_machining.h"
#include "toolpaths/contour_milling.h"
#include "toolpaths/contour_order.h"
#include "toolpaths/drill_patterns.h"
#include "toolpaths/layer_clearing.h"
#include "toolpaths/milling_paths.h"
#include "toolpaths/toolpath_values.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

constexpr int16_t kTarget = 5;
constexpr const char* kWriteError = "Error writing the file!";

class FullDiskPaths : public DialogFolder {
 protected:
  FullDiskPaths() : DialogFolder({{8, kWriteError}, {42, "No data"}}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    ResetCommandState();
    WriteDefaultSettings();
    AllocUndoStores();
    WorkArea = TBoxRec{{kOpBoxMin, 0, 0}, {kOpBoxMax, 100, 100}};
    FitViewToBox(WorkArea);
    CurrentLayer = 0;
    TToolRec tool = MakeTool({.name = "Cutter", .station = 1, .tip = 1.0f, .shaft = 3.0f,
                              .depth = 1.0f});
    tool.FeedXY = tool.PlungeFeed = 1.0f;
    for (int16_t n = 0; n < 8; ++n) SetToolRec(tool, n);
    // The path commands: into layer 5, the source removed.
    TMillingPathValues v = ReadMillingPathValues();
    v.Tool = 0;
    v.Layer = kTarget;
    v.Value1 = 1.0f;
    v.Value2 = 2.0f;
    v.SaveWithTool = 'N';
    v.Remove = 'J';
    WriteMillingPathValues(v);
    TMachiningValues m = ReadMachiningValues();
    m.Tool = 0;
    m.TargetLayer = kTarget;
    m.Direction = 1;
    m.TabCount = 0;
    WriteMachiningValues(m);
  }
  void TearDown() override {
    FreeUndoStores();
    DialogFolder::TearDown();
  }
  enum class Selected { Nothing, Polygon, SquareAndTriangle };
  // The user's drawing, with the polygon or the two others of layer 0
  // taken out into the selection when asked.
  static void Drawing(Selected selected) {
    WriteContourDrawing();
    SelectionActive = 0;
    if (selected == Selected::Nothing) return;
    const DiskContours& c = UserContours();
    const Records small = Joined({c.Square0, c.Triangle});
    const bool polygon = selected == Selected::Polygon;
    PutRecords("Layer0.TMP", polygon ? small : c.Polygon);
    PutRecords(kSelectionFileName, polygon ? c.Polygon : small);
    SelectionActive = 1;
  }
  // The section the engraving reads its target and source choice from.
  static void EngraveIntoTargetDeletingTheSource() {
    TContourMillParamRec r{};
    ReadSection(kContourMillSection, &r, sizeof r);
    r.Tool = 0;
    r.TargetLayer = kTarget;
    r.DeleteSource = 'J';
    r.SaveWithTool = 'N';
    WriteSection(kContourMillSection, &r, sizeof r);
  }
  static void PathType(int16_t type) {
    TMillingPathValues v = ReadMillingPathValues();
    v.Type = type;
    WriteMillingPathValues(v);
  }
};

TEST_F(FullDiskPaths, EveryCommandLeavesTheUserContoursWholeAndSaysSo) {
  const DiskContours& c = UserContours();
  const int64_t rest = BytesOf(c.Square0) + BytesOf(c.Triangle);
  const int64_t polygon = BytesOf(c.Polygon);
  const struct Case {
    const char* name;
    Selected selected;
    // The write whose failure the limits aim at: behind a file of `before`
    // bytes, `bytes` more.
    int64_t before, bytes;
    std::function<void()> setUp;
    std::function<void()> command;
  } cases[] = {
      // The selection back into layer 0 before the drill points.
      {"drilling at the selection", Selected::Polygon, rest, polygon, [] {},
       [] { DrillAtSelection(true); }},
      // The source copied for the computation, the path into layer 5.
      {"several parallel paths", Selected::Polygon, 0, polygon, [] { PathType(3); },
       [] { MillingPathMenu(); }},
      {"the path as it is", Selected::Polygon, 0, polygon, [] { PathType(1); },
       [] { MillingPathMenu(); }},
      {"a stroke parallel", Selected::Polygon, 0, polygon, [] { PathType(6); },
       [] { MillingPathMenu(); }},
      // Each contour rounded on its own through a scratch copy of it.
      {"corners rounded contour by contour", Selected::Polygon, 0, polygon, [] { PathType(8); },
       [] { MillingPathMenu(); }},
      {"engraving on the line", Selected::Polygon, 0, polygon,
       [] { EngraveIntoTargetDeletingTheSource(); }, [] { EngraveOnLine(); }},
      // The cut-out: the selection back into layer 0 first.
      {"the cut-out", Selected::Polygon, rest, polygon, [] {},
       [] { CutOutOutsideCommand(ClassifySelection()); }},
      // The cut-out's turning of the selection, through a copy of it (the
      // polygon is longer than a contour the turning takes).
      {"the cut-out contours oriented", Selected::SquareAndTriangle, 0, rest, [] {},
       [] {
         // No input but the answer to the box: a key or a click would be
         // taken for Esc.
         platform::UseBackend(std::make_unique<AnswerEachBox>('\r'));
         (void)OrientCutOutContours(1, 1);
       }},
      // The polygon picked to the front: the layer rebuilt behind it.
      {"a contour to the front", Selected::Nothing, polygon, rest, [] {},
       [] {
         int32_t sx = 0, sy = 0;
         WorldToScreen32(sx, sy, 75, 55);
         std::deque<platform::Message> steps;
         for (const auto& m : ClickAt(sx, sy)) steps.push_back(m);
         for (int i = 0; i < 4; ++i)
           for (const auto& m : KeyStrokeOf("Enter")) steps.push_back(m);
         UseFieldFeed(std::move(steps));
         MovePickedContour(1);
       }},
  };
  for (const Case& k : cases) {
    for (const rlim_t limit : FullDiskLimits(k.before, k.bytes)) {
      SCOPED_TRACE(std::string(k.name) + " at " + std::to_string(limit) + " bytes");
      Drawing(k.selected);
      k.setUp();
      std::deque<platform::Message> steps;
      Key(steps, "F1");
      for (int i = 0; i < 4; ++i) Key(steps, "Enter");
      Feed(std::move(steps));
      const uint32_t shown = LastMessageBox().shownCount;
      {
        const FileSizeLimit full(limit);
        k.command();
      }
      SettleInput();
      EXPECT_TRUE(UserContoursStandWhole(SelectionActive != 0));
      EXPECT_GE(LastMessageBox().shownCount - shown, 1u);
      EXPECT_EQ(LastMessageBox().text, kWriteError);
    }
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
