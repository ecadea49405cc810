/*
 * Scripted mouse messages drive the layer panel on a headless window, and the tests check its
 * geometry, its result, the flags it edits and the pixels it draws. A test asks the geometry
 * functions where a button lies, turns that place into a click, queues the click and then runs the
 * panel to its end. The panel works on globals such as HighestLayer and CurrentLayer, which the
 * fixture resets. Geometry depends on HighestLayer, so it has to be computed after that is set,
 * and input has to be queued before the panel starts.
 */
#include "ui/layer_chooser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "drawing/selection.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "platform/backends.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/own_windows.h"
#include "support/paced_input.h"
#include "ui/ui_colours.h"
#include "ui/view_content.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::Framebuffer;
using platform::Pixel;

// The expected panel places derive from this size: the right edge at kW - 1, and the centre at
// 400, 300.
constexpr int32_t kW = 800, kH = 600;
// Painted before the panel opens; finding this colour again afterwards proves that the screen was
// restored.
constexpr Pixel kBackdrop = 0x00336699;

using testing::ClickAt;
// Joins the messages of several clicks into one script, in the order of the points, so a later
// click meets the state an earlier one left.
std::deque<platform::Message> Clicks(std::initializer_list<std::pair<int32_t, int32_t>> points) {
  std::deque<platform::Message> steps;
  for (auto [x, y] : points)
    for (const platform::Message& m : ClickAt(x, y)) steps.push_back(m);
  return steps;
}
// Integer midpoint, well inside the button. Cell 0 of the usual panel spans 223 to 503 and 48 to
// 68, which gives 363, 58.
std::pair<int32_t, int32_t> Middle(const TButtonRec& b) {
  return {(b.X1 + b.X2) / 2, (b.Y1 + b.Y2) / 2};
}

using SnapshotInput = testing::SnapshotWhenDone;

// Colours 0 to 15 of the screen palette, so that pixels tell them apart.
void SetFixedPalette() {
  // Entries 12 (255, 35, 35) and 15 (255, 255, 255) are the red and white that the crossing-out
  // test looks for; change them together.
  static const TColourTriple kFixed[16] = {
      {3, 3, 3},     {3, 3, 171},     {3, 171, 3},     {3, 171, 171},
      {203, 11, 11}, {123, 3, 123},   {171, 87, 3},    {159, 159, 159},
      {19, 19, 19},  {87, 87, 255},   {87, 255, 87},   {87, 255, 255},
      {255, 35, 35}, {255, 87, 255},  {255, 255, 87},  {255, 255, 255}};
  // Sixteen entries are written from index 0, so the palette needs at least that many first.
  if (CurrentPalette().size() < 16) AllocatePalette(256);
  SetPaletteColours(kFixed, 0, 16);
}

// Gives each test the same five empty, visible layers and a known input state, since these globals
// outlive a single test.
class LayerChooserTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(kW, kH);
    ResetUiColours();
    InitOwnWindows();
    ResetWriteMode();
    SetTextJustify(0, 2);
    HideCursor();
    CursorMode = kCursorArrow;
    MouseButtonState = 0;
    ViewInterrupt = 0;
    // The highest index, not a count: layers 0 to 4 exist.
    HighestLayer = 4;
    CurrentLayer = 0;
    SelectionActive = 0;
    std::fill(std::begin(LayerRecordCounts), std::end(LayerRecordCounts), 0);
    std::fill(std::begin(LayerVisible), std::end(LayerVisible), 1);
    Framebuffer().Fill(kBackdrop);
  }
  void TearDown() override {
    // Replaces the scripted input first, so that a test which stopped early leaves no messages for
    // the next one.
    platform::UseHeadlessBackend(kW, kH);
    ClearKeyQueue();
    HighestLayer = 0;
    CurrentLayer = 0;
    TempProgramFolder::TearDown();
  }
  // Runs one panel session. The panel edits the caller's flags in place, and the meaning of the
  // result depends on the mode. The plain headless backend returns before the checks, so unused
  // steps do not reach a later run.
  bool Run(int16_t mode, uint8_t (&flags)[kLayerTableSize], std::deque<platform::Message> steps) {
    testing::UseScriptedInput(std::move(steps));
    const bool result = RunLayerPanelPlain(mode, flags);
    platform::UseHeadlessBackend(kW, kH);
    return result;
  }
};

TEST_F(LayerChooserTest, FiveLayersFillTwoColumns) {
  const TLayerPanelGeometry g = LayerPanelGeometry(kLayerPanelChoose, 0);
  // Five layers in two columns need 5 / 2 rounded up, so 3 rows.
  EXPECT_EQ(+g.RowsPerColumn, 3);
  // Layers fill a column downwards before the next one starts: layer 3 is row 0 of column 1.
  struct Case {
    int16_t layer, column, row;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 1, 0}, {4, 1, 1}};
  for (const Case& c : cases) {
    int16_t column = -1, row = -1;
    LayerPanelCellPlace(g, c.layer, column, row);
    EXPECT_EQ(column, c.column) << c.layer;
    EXPECT_EQ(row, c.row) << c.layer;
    const TButtonRec cell = LayerPanelCell(g, c.layer);
    // The column step of 35 * 8 = 280 equals the cell width, so the columns touch. Column 1 starts
    // 37 * 8 = 296 pixels right of the panel edge, and row 2 starts 40 + 48 = 88 below its top.
    EXPECT_EQ(+cell.X1, g.X1 + (35 * c.column + 2) * 8) << c.layer;
    EXPECT_EQ(+cell.X2, cell.X1 + 280) << c.layer;
    EXPECT_EQ(+cell.Y1, g.Y1 + 20 * c.row + 48) << c.layer;
    EXPECT_EQ(+cell.Y2, cell.Y1 + 20) << c.layer;
  }
}

TEST_F(LayerChooserTest, GeometryByMode) {
  HighestLayer = 9;  // five rows per column
  // The usual panel sits at the top right corner of the screen.
  TLayerPanelGeometry g = LayerPanelGeometry(kLayerPanelChoose, 0);
  EXPECT_EQ(+g.X1, kW - 1 - 592);
  EXPECT_EQ(+g.Y1, 0);
  EXPECT_EQ(+g.X2, kW - 1);
  EXPECT_EQ(+g.Y2, 5 * 20 + 63);
  // 100 pixels of cells are 6 full bands of 16 plus one for the remaining 4; with the 4 fixed rows
  // that makes 11.
  EXPECT_EQ(+g.Rows, 100 / 16 + 1 + 4);
  // Mode 1 is wider, with edit buttons right of the cells and a gap.
  g = LayerPanelGeometry(kLayerPanelChooseEdit, 0);
  EXPECT_EQ(+g.X2 - g.X1, 648);
  // Layer 5 opens the second column. The step is 39 * 8 = 312 here: 280 for the cell, 24 for the
  // edit button and a gap of 8.
  EXPECT_EQ(+LayerPanelCell(g, 5).X1, g.X1 + (39 + 2) * 8);
  const TButtonRec edit = LayerPanelEditButton(g, 5);
  EXPECT_EQ(+edit.X1, +LayerPanelCell(g, 5).X2);
  EXPECT_EQ(+edit.X2 - edit.X1, 24);
  // Without edit buttons the function still returns a record, with State 0.
  EXPECT_EQ(+LayerPanelEditButton(LayerPanelGeometry(kLayerPanelChoose, 0), 5).State, 0);
  // Mode 2 is centred.
  g = LayerPanelGeometry(kLayerPanelVisibility, 0);
  EXPECT_EQ(+g.X1, 400 - 296);
  // 163 is the height from above, 5 * 20 + 63; the halving drops the remainder, so the top is 300
  // - 81 = 219.
  EXPECT_EQ(+g.Y1, 300 - 163 / 2);
  // Band rows: 4 rows are 80 pixels (no remainder), 13 rows 260 = 16 * 16 + 4.
  HighestLayer = 1;  // one row
  EXPECT_EQ(+LayerPanelGeometry(kLayerPanelChoose, 3).Rows, 80 / 16 + 4);
  EXPECT_EQ(+LayerPanelGeometry(kLayerPanelChoose, 12).Rows, 260 / 16 + 1 + 4);
}

TEST_F(LayerChooserTest, ChoosingModes) {
  // The clicks for modes 0, 3, 4 and 10 all come from this one geometry, so the test also relies
  // on their cells lying in the same place.
  const TLayerPanelGeometry g = LayerPanelGeometry(kLayerPanelChoose, 0);
  struct Case {
    const char* name;
    int16_t mode, current, click;
    bool result;
    int16_t after;
  } cases[] = {
      {"mode 0 another layer", 0, 1, 3, true, 3},
      {"mode 0 the current layer cancels", 0, 2, 2, false, 2},
      {"mode 4 the current layer is a choice", 4, 2, 2, true, 2},
      {"mode 4 another layer", 4, 2, 4, true, 4},
      {"mode 10 the current layer", 10, 1, 1, true, 1},
      {"mode 3 the current layer cancels", 3, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    CurrentLayer = c.current;
    uint8_t flags[kLayerTableSize] = {};
    auto [x, y] = Middle(LayerPanelCell(g, c.click));
    // Repainted per case, so the backdrop check below cannot pass or fail because of an earlier
    // run.
    Framebuffer().Fill(kBackdrop);
    const bool result = Run(c.mode, flags, ClickAt(x, y));
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(CurrentLayer, c.after) << c.name;
    // The screen under the panel is put back.
    EXPECT_EQ(Framebuffer().At(x, y), kBackdrop) << c.name;
  }
}

TEST_F(LayerChooserTest, EscAndModeButtonsOfChoosingModes) {
  const TLayerPanelGeometry g = LayerPanelGeometry(kLayerPanelChoose, 0);
  uint8_t flags[kLayerTableSize] = {};
  CurrentLayer = 1;
  // Both header buttons are hit 20 pixels below the top edge, above the cells, which begin at 48.
  EXPECT_FALSE(Run(kLayerPanelChoose, flags, ClickAt(g.X2 - 80, g.Y1 + 20)));  // Esc
  EXPECT_FALSE(Run(kLayerPanelChoose, flags, ClickAt(g.X2 - 200, g.Y1 + 20)));  // mode button
  EXPECT_EQ(CurrentLayer, 1);
  // In mode 10 the mode button does nothing; the right click then ends.
  EXPECT_FALSE(Run(kLayerPanelChooseFixed, flags, ClickAt(g.X2 - 200, g.Y1 + 20)));
  EXPECT_EQ(CurrentLayer, 1);
}

TEST_F(LayerChooserTest, ToggleModesKeepTheirFlags) {
  const TLayerPanelGeometry g = LayerPanelGeometry(kLayerPanelDelete, 0);
  const auto modeButton = std::make_pair(g.X2 - 200, g.Y1 + 20);
  const auto esc = std::make_pair(g.X2 - 80, g.Y1 + 20);
  uint8_t flags[kLayerTableSize] = {};
  // A mark set by the caller is part of the starting state, so clicking cell 4 clears it.
  flags[4] = 1;
  // Marks 1 and 3, unmarks 4, confirms.
  EXPECT_TRUE(Run(kLayerPanelDelete, flags,
                  Clicks({Middle(LayerPanelCell(g, 1)), Middle(LayerPanelCell(g, 3)),
                          Middle(LayerPanelCell(g, 4)), modeButton})));
  EXPECT_EQ(+flags[0], 0);
  EXPECT_EQ(+flags[1], 1);
  EXPECT_EQ(+flags[3], 1);
  EXPECT_EQ(+flags[4], 0);
  // A cancel keeps the toggles made before it.
  uint8_t more[kLayerTableSize] = {};
  // The false result does not undo anything in the array; a caller that wants a cancel without
  // effect must ignore the flags itself.
  EXPECT_FALSE(Run(kLayerPanelMark9, more, Clicks({Middle(LayerPanelCell(g, 2)), esc})));
  EXPECT_EQ(+more[2], 1);
  EXPECT_EQ(CurrentLayer, 0);
}

TEST_F(LayerChooserTest, VisibilityPanelCancelsOnClickOutside) {
  const TLayerPanelGeometry g = LayerPanelGeometry(kLayerPanelVisibility, 0);
  uint8_t flags[kLayerTableSize] = {};
  // The second point lies 20 pixels left of the panel. The toggle of cell 0 before it survives the
  // cancel.
  EXPECT_FALSE(Run(kLayerPanelVisibility, flags,
                   Clicks({Middle(LayerPanelCell(g, 0)), {g.X1 - 20, g.Y1 + 5}})));
  EXPECT_EQ(+flags[0], 1);
  // A click inside the window beside every button keeps it open.
  EXPECT_TRUE(Run(kLayerPanelVisibility, flags,
                  Clicks({{g.X1 + 5, g.Y2 - 5}, {g.X2 - 200, g.Y1 + 20}})));
}

TEST_F(LayerChooserTest, EditButtonsSwitchLayersInModeOne) {
  const TLayerPanelGeometry g = LayerPanelGeometry(kLayerPanelChooseEdit, 0);
  uint8_t flags[kLayerTableSize] = {};
  std::fill(std::begin(flags), std::end(flags), 1);
  CurrentLayer = 0;
  // Here true means that a flag was switched. Layer 2 goes from 1 to 0 while the current layer
  // stays.
  EXPECT_TRUE(Run(kLayerPanelChooseEdit, flags, ClickAt(Middle(LayerPanelEditButton(g, 2)).first,
                                                      Middle(LayerPanelEditButton(g, 2)).second)));
  EXPECT_EQ(+flags[2], 0);
  EXPECT_EQ(CurrentLayer, 0);
  // Choosing a layer alone reports no switch.
  EXPECT_FALSE(Run(kLayerPanelChooseEdit, flags,
                   ClickAt(Middle(LayerPanelCell(g, 3)).first, Middle(LayerPanelCell(g, 3)).second)));
  EXPECT_EQ(CurrentLayer, 3);
}

TEST_F(LayerChooserTest, ChooseLayerNumberPutsTheCurrentLayerBack) {
  const TLayerPanelGeometry g = LayerPanelGeometry(kLayerPanelChooseAny, 0);
  CurrentLayer = 1;
  // Serves as both the preset and the answer: clicking the preset 3 again counts as a choice, not
  // as a cancel.
  int16_t n = 3;
  testing::UseScriptedInput(ClickAt(Middle(LayerPanelCell(g, 3)).first,
                                  Middle(LayerPanelCell(g, 3)).second));
  EXPECT_TRUE(ChooseLayerNumber(n));
  EXPECT_EQ(n, 3);
  testing::UseScriptedInput(ClickAt(Middle(LayerPanelCell(g, 4)).first,
                                  Middle(LayerPanelCell(g, 4)).second));
  EXPECT_TRUE(ChooseLayerNumber(n));
  platform::UseHeadlessBackend(kW, kH);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(CurrentLayer, 1);
}

TEST_F(LayerChooserTest, DeleteModeCrossesOutMarkedCellsOnly) {
  SetFixedPalette();
  const TLayerPanelGeometry g = LayerPanelGeometry(kLayerPanelDelete, 0);
  uint8_t flags[kLayerTableSize] = {};
  flags[2] = 1;
  platform::Surface shot;
  // The picture has to be taken while the panel is open, because closing it restores the screen.
  // The pointer rests at 10, 10, left of the panel, and nothing is confirmed, hence the false
  // result.
  platform::UseBackend(std::make_unique<SnapshotInput>(
      std::deque<platform::Message>{testing::MoveTo(10, 10)}, shot));
  EXPECT_FALSE(RunLayerPanelPlain(kLayerPanelDelete, flags));
  platform::UseHeadlessBackend(kW, kH);
  ASSERT_EQ(shot.width, kW);
  const Pixel red = platform::RgbToPixel(platform::MakeRgb(255, 35, 35));
  const Pixel white = platform::RgbToPixel(platform::MakeRgb(255, 255, 255));
  for (int16_t a = 0; a <= 4; ++a) {
    const TButtonRec c = LayerPanelCell(g, a);
    const bool marked = a == 2;
    // One sample near each upper corner of the cell: both must be red for layer 2 and neither for
    // the others.
    EXPECT_EQ(shot.At(c.X1 + 4, c.Y1 + 4) == red, marked) << a;
    EXPECT_EQ(shot.At(c.X2 - 5, c.Y1 + 4) == red, marked) << a;
    // Unmarked cells keep their layer colour: never the white of an
    // unflagged cell in the other modes.
    EXPECT_NE(shot.At(c.X1 + 140, c.Y1 + 3), white) << a;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
