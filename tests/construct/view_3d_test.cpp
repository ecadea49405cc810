#include "construct/view_3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <string>
#include <vector>

#include "construct/view_rotation_panel.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "machining/tool_table.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;

class View3DTest : public testing::DialogFolder {
 protected:
  View3DTest()
      : DialogFolder({{42, "No data: layer or selection is empty!"},
                      {5152, "Ansicht 3D"},
                      {5153, "Drehung:"},
                      {5154, "Neigung:"},
                      {5155, "Darstellung:"},
                      {5156, "Ebene Z:"}},
                     5200) {}
  void SetUp() override {
    DialogFolder::SetUp();
    keptPalette_ = PaletteSize;
    ResetToolTable();
    View3D = TView3DState{};
    View3DShown = 0;
    FitViewToBox(TBoxRec{{kOpDraw, 0, 0}, {kOpDraw, 40, 30}});
  }
  void TearDown() override {
    RecordDrawing(nullptr);
    PaletteSize = keptPalette_;
    View3D = TView3DState{};
    DialogFolder::TearDown();
  }
  static void SetDepth(int16_t tool, float depth) {
    TToolRec t{};
    GetToolRec(t, tool);
    t.PlungeDepth = depth;
    SetToolRec(t, tool);
  }
  // The current layer's view, its projected picture written to VekAR2.TMP.
  static void PrepareCurrentLayerView(uint8_t displayMode) {
    View3D.Flags = uint16_t(kView3DOutput | 6);
    View3D.Content = 6;
    View3D.First = View3D.Last = CurrentLayer;
    View3D.DisplayMode = displayMode;
    // The level was asked already (none), so no dialog comes.
    View3D.LevelAsked = true;
    View3D.Level = kNoZLevel;
  }

  static std::string CurrentFile() {
    std::string name;
    CurrentLayerFileName(name);
    return name;
  }

  int16_t keptPalette_ = 0;
};

struct Projected {
  uint8_t op;
  float x, y;
};

TEST_F(View3DTest, LinesFormDrawsPlungesAndRetracts) {
  // Two cuts along the X axis, tool 0 at depth 1.5. Seen from the front
  // (tilt 90, turn 0) a point (x, 0, z) is drawn at (x, -z).
  PutRecords(CurrentFile(), {Move(0, 0), Draw(10, 0), Move(20, 0), Draw(30, 0)});
  SetDepth(0, 1.5f);
  struct Case {
    uint8_t mode;
    std::vector<Projected> want;
  };
  const std::vector<Case> cases = {
      // Rapid moves shown: the plunge and the retract are lines.
      {1,
       {{11, 0, 0}, {10, 0, -1.5f}, {10, 10, -1.5f}, {10, 10, 0}, {10, 20, 0}, {10, 20, -1.5f},
        {10, 30, -1.5f}, {11, 30, -1.5f}}},
      // Hidden: the pen only moves down to the depth and up again.
      {0,
       {{11, 0, 0}, {11, 0, -1.5f}, {10, 10, -1.5f}, {11, 10, 0}, {11, 20, 0}, {11, 20, -1.5f},
        {10, 30, -1.5f}, {11, 30, -1.5f}}},
  };
  for (const Case& c : cases) {
    PrepareCurrentLayerView(c.mode);
    DrawView3D(90, 0);
    const auto r = GetRecords(kProjectionOutputFile);
    ASSERT_EQ(r.size(), c.want.size()) << int(c.mode);
    for (size_t i = 0; i < r.size(); ++i) {
      EXPECT_EQ(r[i].Op, c.want[i].op) << int(c.mode) << " " << i;
      EXPECT_NEAR(r[i].X, c.want[i].x, 1e-4) << int(c.mode) << " " << i;
      EXPECT_NEAR(r[i].Y, c.want[i].y, 1e-4) << int(c.mode) << " " << i;
    }
  }
  EXPECT_EQ(View3DShown, 2);
}

TEST_F(View3DTest, FlatFormScalesTheHeightsToThePalette) {
  PaletteSize = 20;
  EXPECT_FLOAT_EQ(FlatHeightScale(0, 4), 5);
  PaletteSize = 48;
  EXPECT_FLOAT_EQ(FlatHeightScale(0, 4), 4);
  // No height range: the divisor is 1.
  EXPECT_FLOAT_EQ(FlatHeightScale(2, 2), 16);
  EXPECT_FLOAT_EQ(FlatHeightScale(3, 1), 16);
}

TEST_F(View3DTest, FlatFormColoursEachSegmentByItsHeights) {
  // Depth 2 along the first edge, then 0 after the depth record.
  PutRecords(CurrentFile(),
             {TElementRec{kOpDraw3D, 0, 0, 0}, TElementRec{kOpDraw3D, 10, 0, 2},
              TElementRec{156, 0, 0, 0}, Draw(10, 10)});
  SetDepth(0, 0);
  PaletteSize = 20;
  PrepareCurrentLayerView(0);
  View3D.Flags = 6;
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  DrawView3D(0, 0);
  RecordDrawing(nullptr);
  // Heights 0..2 with 20 colours: 10 steps a unit, index 20 - 10 z. The
  // first edge climbs from 0 to 2 (indices 20 down to 0), the second runs
  // from 2 back to the depth 0 of the depth record (0 up to 20).
  std::vector<int> colours;
  for (const TDrawCall& c : log)
    if (c.op == "SetColor") colours.push_back(c.args[0]);
  std::vector<int> want;
  for (int i = 20; i >= 0; --i) want.push_back(i);
  for (int i = 0; i <= 20; ++i) want.push_back(i);
  ASSERT_GE(colours.size(), want.size());
  EXPECT_EQ(std::vector<int>(colours.end() - long(want.size()), colours.end()), want);
  EXPECT_FLOAT_EQ(View3D.HeightScale, 10);
}

TEST_F(View3DTest, ZLevelDialogKeepsTheLevelInsideTheBox) {
  View3D.Extents.Min = TElementRec{kOpDraw, 0, 0, 0};
  View3D.Extents.Max = TElementRec{kOpDraw, 10, 10, 2};
  struct Case {
    const char* typed;
    uint8_t mode;
    float want;
  };
  const std::vector<Case> cases = {
      {"1\r", 0, 1.0f}, {"-1\r", 0, 0.0f}, {"5\r", 0, kNoZLevel}, {"1\r", 2, kNoZLevel}};
  for (const Case& c : cases) {
    View3D.DisplayMode = c.mode;
    View3D.LevelAsked = false;
    BeginProjection(View3D.Extents, View3D.Projection, false, true, 'J', 30, 30);
    std::deque<platform::Message> steps;
    testing::AppendTyped(steps, c.typed);
    Feed(steps);
    ZLevelDialog();
    testing::SettleInput();
    EXPECT_FLOAT_EQ(View3D.Projection.Centre.Z, c.want) << c.typed << int(c.mode);
    if (c.mode == 0) {
      EXPECT_FLOAT_EQ(ReadViewSettings().ZLevel, c.want) << c.typed;
      // A level takes colour 11 below it.
      EXPECT_EQ(View3D.Projection.ColourBelow, c.want < kNoZLevel ? 11 : 8) << c.typed;
    }
    EndProjection(View3D.Projection);
  }
}

// The parameter dialog takes its title and captions from the language
// texts, so a language variant changes them.
TEST_F(View3DTest, ParameterDialogTextsComeFromTheLanguageFile) {
  std::deque<platform::Message> steps;
  Key(steps, "Esc");
  Feed(steps);
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  ThreeDViewParameterDialog();
  RecordDrawing(nullptr);
  // The captions are drawn a character a cell: their texts in drawing order.
  std::string drawn;
  for (const TDrawCall& c : log) drawn += c.text;
  for (const char* text : {"Ansicht 3D", "Drehung:", "Neigung:", "Darstellung:", "Ebene Z:"})
    EXPECT_NE(drawn.find(text), std::string::npos) << text;
}

TEST_F(View3DTest, EmptyCurrentLayerShowsErrorFortyTwo) {
  // The selection file and the layer files are always there; the layer is empty.
  PutRecords("VekAR1.TMP", {});
  PutRecords(CurrentFile(), {});
  uint32_t boxes = testing::CountMessageBoxes([] { EXPECT_FALSE(Show3DView(7)); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_NE(LastMessageBox().text.find("No data"), std::string::npos);
}

TEST_F(View3DTest, OverviewFlagDrawsAtTurn30AndTilt60) {
  std::string name;
  ToolpathLayerFileName(3, name);
  PutRecords(name, {Move(0, 0), Draw(10, 0)});
  // No panel comes: nothing is queued and nothing waits.
  EXPECT_FALSE(Show3DView(128));
  constexpr float kDeg = std::numbers::pi_v<float> / 180;
  EXPECT_NEAR(View3D.Projection.Turn, 30 * kDeg, 1e-6);
  EXPECT_NEAR(View3D.Projection.Tilt, 60 * kDeg, 1e-6);
  EXPECT_EQ(View3D.DisplayMode, 4);
  EXPECT_EQ(View3DShown, 2);
}

TEST_F(View3DTest, WallsAreFilledUnlessDisplayModeOneAsksForOutlines) {
  PutRecords(CurrentFile(), {Move(0, 0), Draw(10, 0), Draw(10, 10)});
  SetDepth(0, 1);
  for (uint8_t mode : {0, 1}) {
    PrepareCurrentLayerView(mode);
    View3D.Flags = uint16_t(kView3DWalls | 6);
    std::vector<TDrawCall> log;
    RecordDrawing(&log);
    DrawView3D(30, 20);
    RecordDrawing(nullptr);
    int polygons = 0, outlines = 0;
    for (const TDrawCall& c : log) {
      if (c.op == "DrawPolygon") ++polygons;
      if (c.op == "DrawPolyline") ++outlines;
    }
    // Two walls: one per drawn segment.
    EXPECT_EQ(polygons, mode == 1 ? 0 : 2) << int(mode);
    EXPECT_EQ(outlines, mode == 1 ? 2 : 0) << int(mode);
  }
}

TEST_F(View3DTest, LayerFileNamesFollowTheContent) {
  CurrentLayer = 3;
  std::string current, path, drawing, tool;
  CurrentLayerFileName(current);
  PathLayerFilePath(2, path);
  LayerFileName(2, drawing);
  ToolpathLayerFileName(2, tool);
  EXPECT_EQ(ViewLayerFileName(2, 2), path);
  EXPECT_EQ(ViewLayerFileName(2, 4), drawing);
  EXPECT_EQ(ViewLayerFileName(3, 6), current);
  EXPECT_EQ(ViewLayerFileName(2, 6), "");
  EXPECT_EQ(ViewLayerFileName(2, 8), "VekAR1.TMP");
  EXPECT_EQ(ViewLayerFileName(2, 0), tool);
  CurrentLayer = 0;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// The docked rotation panel loop: each turn redraws the view and calls the
// panel again, which keeps the changed angle; OK ends it, Esc cancels.
TEST_F(View3DTest, DockedPanelLoopRedrawsAfterEachChangeUntilOk) {
  const TScreenAreaRec kept = DrawingArea();
  SetDrawingArea(TScreenAreaRec{1, 40, 60, 600, 580});
  PutRecords(CurrentFile(), {Move(0, 0), Draw(10, 0), Draw(10, 10)});
  TViewSettings s = ReadViewSettings();
  s.Turn = 10;
  s.Tilt = 20;
  s.Placement = 0;
  s.DisplayMode = 1;
  WriteViewSettings(s);
  const TRotationPanelLayout l = LayOutRotationPanel(true, false);
  auto clickOn = [&](std::deque<platform::Message>& steps, int n) {
    const TButtonRec& b = l.Buttons[size_t(n)];
    const int32_t x = (b.X1 + b.X2) / 2, y = (b.Y1 + b.Y2) / 2;
    for (int i = 0; i < 3; ++i) steps.push_back(testing::MoveTo(x, y));
    steps.push_back(testing::LeftDown(x, y));
    steps.push_back(testing::LeftUp(x, y));
  };
  std::deque<platform::Message> steps;
  clickOn(steps, kRotRight);
  clickOn(steps, kRotRight);
  clickOn(steps, kRotOk);
  testing::UseScriptedInput(std::move(steps));
  EXPECT_FALSE(Show3DView(kView3DPanelLoop | 6));
  testing::SettleInput();
  EXPECT_FLOAT_EQ(View3D.Turn, 20);
  EXPECT_FLOAT_EQ(ReadViewSettings().Turn, 20);
  EXPECT_FLOAT_EQ(View3D.Projection.Turn, 20 * std::numbers::pi_v<float> / 180);
  EXPECT_EQ(RotationPanel, nullptr);

  std::deque<platform::Message> esc;
  clickOn(esc, kRotEsc);
  testing::UseScriptedInput(std::move(esc));
  EXPECT_TRUE(Show3DView(kView3DPanelLoop | 6));
  testing::SettleInput();
  SetDrawingArea(kept);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// In display mode 2 a tool-direction record (op 131, both angles 0: the
// tool stands upright) adds a line of 20 pixels down onto every point.
TEST_F(View3DTest, ToolDirectionLinesFollowEachPointInDisplayModeTwo) {
  PutRecords(CurrentFile(), {TElementRec{131, 0, 0, 0}, Move(0, 0), TElementRec{kOpDraw3D, 10, 0, 1}});
  SetDepth(0, 0);
  PrepareCurrentLayerView(2);
  DrawView3D(90, 0);
  // Seen from the front (tilt 90) a point (x, 0, z) is drawn at (x, -z);
  // the direction line starts h = 20 pixels higher in Z.
  const float h = 20.0f / ScaleX;
  const std::vector<Projected> want = {{11, 0, 0},      {11, 0, h},   {10, 0, 0},
                                       {10, 10, -1},    {11, 10, h - 1}, {10, 10, -1},
                                       {11, 10, -1}};
  const auto r = GetRecords(kProjectionOutputFile);
  ASSERT_EQ(r.size(), want.size());
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(r[i].Op, want[i].op) << i;
    EXPECT_NEAR(r[i].X, want[i].x, 1e-4) << i;
    EXPECT_NEAR(r[i].Y, want[i].y, 1e-3) << i;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
