/*
 * Tests the commands that move the view over the drawing: the zoom menu, zooming out threefold,
 * panning and zooming to extents. A command computes a box in drawing coordinates, which is kept
 * in StoredView, while ViewLeft to ViewTop hold the window actually shown; that window can be
 * larger than the box. The fixture starts each test with the work area as the view, and the tests
 * then change the window, the layers or the selection through shared globals.
 */
#include "ui/view_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/screen_palette.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// A work area wider than high, so that X and Y mix-ups show.
constexpr TBoxRec kWork{{1, 0.0f, 0.0f}, {5, 200.0f, 100.0f}};

// Packs the records one after another in their fixed encoded size, the form in which the layer,
// selection and other element files are written.
std::string Bytes(const std::vector<TElementRec>& records) {
  std::string out(records.size() * kElementRecSize, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    EncodeElementRec(records[i], reinterpret_cast<uint8_t*>(&out[i * kElementRecSize]));
  return out;
}

void ClearSection(int16_t section) {
  std::vector<uint8_t> image(kSectionSizes[size_t(section)], 0);
  WriteSection(section, image.data(), uint16_t(image.size()));
}

// Sets only the window and leaves StoredView as it was, so a test can tell which of the two a
// command starts from.
void SetWindow(float left, float bottom, float right, float top) {
  ViewLeft = left;
  ViewBottom = bottom;
  ViewRight = right;
  ViewTop = top;
}

class ViewCommandsTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow(800, 600);
    LayerListArea = TScreenAreaRec{0, 0, 51, 0, 51};
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
    PixelMargin = 8;
    PixelAspect = 1.0f;
    ToolRadius = 0.0f;
    WorkArea = kWork;
    BackgroundColour = 261;
    HighestLayer = 4;
    CurrentLayer = 0;
    std::fill(std::begin(LayerVisible), std::end(LayerVisible), 1);
    ScreenOptions = 0;
    SelectionActive = 0;
    LastPaletteIndex = 245;
    ViewInterrupt = 1;
    FreeUndoStores();
    for (int16_t s : {0, 1, 3, 7, 8, 37, 58}) ClearSection(s);
    // Comes last, since it fits the view into the drawing area and work area set above.
    SetViewAndRedraw("", kWork, kViewDrawing);
  }
  void WriteLayer(int16_t n, const std::vector<TElementRec>& records) {
    std::string name;
    LayerFileName(n, name);
    // LayerFileName gives the path with the work folder in front, while WriteFile takes a name
    // inside that folder, so the prefix is cut off.
    WriteFile(name.substr(WorkFolder.size()), Bytes(records));
  }
};

void ExpectBox(const TBoxRec& box, float x1, float y1, float x2, float y2) {
  EXPECT_NEAR(box.Min.X, x1, 1e-3);
  EXPECT_NEAR(box.Min.Y, y1, 1e-3);
  EXPECT_NEAR(box.Max.X, x2, 1e-3);
  EXPECT_NEAR(box.Max.Y, y2, 1e-3);
}

TEST_F(ViewCommandsTest, HundredPercentShowsTheWorkAreaAndTenPercentTenTimesIt) {
  RunZoomMenuChoice("", kViewDrawing, 13, 7);  // "100%"
  // The percentages scale about the work area's centre (100, 50). At 10% the box is 2000 by 1000,
  // so x runs from 100 - 1000 = -900 to 1100; at 500% it is 40 by 20, from (80, 40) to (120, 60).
  ExpectBox(StoredView, 0, 0, 200, 100);
  EXPECT_LE(ViewLeft, 0.0f);
  EXPECT_GE(ViewRight, 200.0f);
  EXPECT_LE(ViewBottom, 0.0f);
  EXPECT_GE(ViewTop, 100.0f);
  RunZoomMenuChoice("", kViewDrawing, 13, 3);  // "10%"
  ExpectBox(StoredView, -900, -450, 1100, 550);
  RunZoomMenuChoice("", kViewDrawing, 13, 9);  // "500%"
  ExpectBox(StoredView, 80, 40, 120, 60);
}

TEST_F(ViewCommandsTest, SelectionItemAndCancelChangeNothing) {
  RunZoomMenuChoice("", kViewDrawing, 13, 9);
  const TBoxRec before = StoredView;
  for (int16_t item : {0, -1, 10}) RunZoomMenuChoice("", kViewDrawing, 13, item);
  // Item 2 with the selection item disabled, and with no selection at all.
  SelectionActive = 1;
  WriteFile(kSelectionFileName, Bytes({{11, 1, 1, 0}, {10, 50, 30, 0}}));
  // A selection exists here, yet the item counts as disabled and the view stays. With 13 as the
  // argument the same item zooms to the selection's box, (1, 1) to (50, 30).
  RunZoomMenuChoice("", kViewDrawing, kNoSelectionItem, 2);
  ExpectBox(StoredView, before.Min.X, before.Min.Y, before.Max.X, before.Max.Y);
  RunZoomMenuChoice("", kViewDrawing, 13, 2);
  ExpectBox(StoredView, 1, 1, 50, 30);
}

TEST_F(ViewCommandsTest, ZoomOutThreefoldTriplesAboutTheCentre) {
  ViewStored = 1;
  // The centre is (20, 40) and the size 20 by 40. Tripled to 60 by 120, the box runs from (-10,
  // -20) to (50, 100).
  SetWindow(10, 20, 30, 60);
  ZoomOutThreefold("", kViewDrawing);
  ExpectBox(StoredView, -10, -20, 50, 100);
}

TEST_F(ViewCommandsTest, ZoomOutFirstShowsTheWorkAreaWhenNoViewIsStored) {
  ViewStored = 0;
  // With no view stored these values must be ignored. The work area is 200 wide around x 100, so
  // three times its width reaches at least from -200 to 400.
  SetWindow(10, 20, 30, 60);
  ZoomOutThreefold("", kViewDrawing);
  // Three times the fitted work area window, which contains the work area.
  EXPECT_LE(float(StoredView.Min.X), -200.0f);
  EXPECT_GE(float(StoredView.Max.X), 400.0f);
  EXPECT_EQ(ViewStored, 1);
}

struct PanCase {
  const char* what;
  int16_t direction;
  float left, bottom, right, top;  // the window before
  bool moves;
  float x1, y1;                    // the new lower-left corner
};

// A pan moves by 70% of the window's size: 70 for a width of 100 and 35 for a height of 50. An
// edge exactly on the work area's edge still moves; only an edge beyond it blocks. Diagonals test
// each axis by itself, so up-left with the left side blocked still goes up.
TEST_F(ViewCommandsTest, PanStopsOnlyOnceTheWindowReachesBeyondTheWorkArea) {
  const PanCase cases[] = {
      {"right, edge inside", kPanRight, 0, 0, 100, 50, true, 70, 0},
      {"right, edge on the work area's edge", kPanRight, 100, 0, 200, 50, true, 170, 0},
      {"right, edge beyond", kPanRight, 150, 0, 250, 50, false, 0, 0},
      {"left, edge beyond", kPanLeft, -1, 0, 99, 50, false, 0, 0},
      {"left, edge on the edge", kPanLeft, 0, 0, 100, 50, true, -70, 0},
      {"up", kPanUp, 0, 0, 100, 50, true, 0, 35},
      {"down, bottom beyond", kPanDown, 0, -5, 100, 45, false, 0, 0},
      {"up-left, left blocked, still goes up", kPanLeftUp, -10, 0, 90, 50, true, -10, 35},
      {"right-down, both free", kPanRightDown, 0, 20, 100, 70, true, 70, -15},
      {"middle pans nothing", 5, 0, 0, 100, 50, false, 0, 0},
      {"ten pans nothing", 10, 0, 0, 100, 50, false, 0, 0},
  };
  for (const PanCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetWindow(c.left, c.bottom, c.right, c.top);
    TBoxRec box;
    ASSERT_EQ(PanBox(c.direction, box), c.moves);
    // When PanBox reports no move, the contents of the box are not looked at.
    if (!c.moves) continue;
    EXPECT_NEAR(box.Min.X, c.x1, 1e-3);
    EXPECT_NEAR(box.Min.Y, c.y1, 1e-3);
    EXPECT_NEAR(box.Max.X - box.Min.X, c.right - c.left, 1e-3);
    EXPECT_NEAR(box.Max.Y - box.Min.Y, c.top - c.bottom, 1e-3);
  }
}

TEST_F(ViewCommandsTest, PanRightStopsAfterTheWindowPassesTheWorkArea) {
  RunZoomMenuChoice("", kViewDrawing, 13, 9);  // a small window in the middle
  int moves = 0;
  for (int i = 0; i < 20; ++i) {
    const float before = ViewLeft;
    PanView("", kViewDrawing, kPanRight);
    // A blocked pan leaves the window untouched, so an unchanged ViewLeft marks the end. The limit
    // of 20 keeps the loop finite should the pan never stop.
    if (ViewLeft == before) break;
    ++moves;
  }
  EXPECT_GT(moves, 0);
  EXPECT_LT(moves, 20);
  EXPECT_GT(ViewRight, float(WorkArea.Max.X));
}

TEST_F(ViewCommandsTest, ExtentsOfAnEmptyDrawingAreTheWorkArea) {
  ZoomToExtents("", kViewAllLayers);
  ExpectBox(StoredView, 0, 0, 200, 100);
}

TEST_F(ViewCommandsTest, ExtentsOfVisibleLayersOnly) {
  WriteLayer(0, {{11, 10, 5, 0}, {10, 40, 25, 0}});
  WriteLayer(1, {{11, -50, 5, 0}, {10, 0, 300, 0}});
  // The op 1 record at -999 must not count, so this layer adds only the point (20, 2). It lowers
  // the bottom edge to 2, while the other edges come from layer 0.
  WriteLayer(2, {{1, -999, -999, 0}, {10, 20, 2, 0}});  // op 1 is no drawing point
  LayerVisible[1] = 0;
  ZoomToExtents("", kViewAllLayers);
  ExpectBox(StoredView, 10, 2, 40, 25);
  // The drawing view unites them with the work area.
  ZoomToExtents("", kViewDrawing);
  ExpectBox(StoredView, 0, 0, 200, 100);
}

TEST_F(ViewCommandsTest, EmptyOrFlatExtentsLeaveTheView) {
  RunZoomMenuChoice("", kViewDrawing, 13, 9);
  const TBoxRec before = StoredView;
  ZoomToExtents("", kViewToolPreview);  // no selection
  ZoomToExtents("", 99);                // a type without extents
  // Both points have y 5, so the box has no height and cannot be zoomed to.
  WriteFile("FLAT.TMP", Bytes({{11, 0, 5, 0}, {10, 100, 5, 0}}));
  ZoomToExtents(WorkFolder + "FLAT.TMP", kViewFileOnGrid);
  ExpectBox(StoredView, before.Min.X, before.Min.Y, before.Max.X, before.Max.Y);
}

TEST_F(ViewCommandsTest, ExtentsOfAFileByTypeTwentyOneScanTheRecords) {
  // A stored pair that disagrees with the points: only the full scan ignores it.
  WriteFile("F.TMP", Bytes({{1, 0, 0, 0}, {5, 500, 500, 0}, {11, 3, 4, 0}, {10, 30, 8, 0}}));
  // Scanning the points finds the largest x, 30. The plain file type takes the stored pair of ops
  // 1 and 5 instead and gets 500.
  EXPECT_NEAR(ExtentsBoxForType(WorkFolder + "F.TMP", kViewFileOnGrid).Max.X, 30, 1e-3);
  EXPECT_NEAR(ExtentsBoxForType(WorkFolder + "F.TMP", kViewFile).Max.X, 500, 1e-3);
  // Bit 7 does not change which box is taken.
  EXPECT_NEAR(ExtentsBoxForType(WorkFolder + "F.TMP", kViewFileOnGrid | kViewNoWorkArea).Min.Y,
              4, 1e-3);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
