// The 3D facet view: the quad files, the surface raster, the mouse turn,
// entering and leaving the view, the volume view's menu and the timing of
// the milled-track simulation on the program clock.
#include "relief/view/facet_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "../model/relief_fixture.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "shell/input_loop.h"
#include "shell/screen_layout.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "relief/view/facet_surface.h"
#include "relief/view/milled_track.h"
#include "relief/view/relief_view_dialogs.h"
#include "relief/view/view_3d_drawing.h"
#include "relief/view/view_3d_module.h"
#include "relief/view/volume_view.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/raster/relief_raster.h"
#include "../../shell/menu_fixture.h"
#include "shell/screen_layout.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "ui/drawing_frame.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Rows = std::vector<std::vector<int16_t>>;

// A clock that keeps every wait.
class RecordingClock : public platform::ManualClock {
 public:
  void SleepMs(uint32_t ms) override {
    sleeps.push_back(ms);
    ManualClock::SleepMs(ms);
  }
  std::vector<uint32_t> sleeps;
};

class FacetViewTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    ResetReliefViewDialogs();
    ReliefViewDialogs().RunMenu = [this](TMenuRec& menu) {
      menus.push_back(menu);
      menu.Selected = int16_t(picks.empty() ? 0 : picks.front());
      if (!picks.empty()) picks.pop_front();
    };
    platform::SetClock(&clock_);
    PendingErrorCode = 0;
  }
  void TearDown() override {
    platform::SetClock(nullptr);
    ResetReliefViewDialogs();
    PendingErrorCode = 0;
    ReliefFixture::TearDown();
  }
  void Write(const std::string& name, const Rows& rows, float step = 0.01f) {
    int16_t lo = 32767, hi = -32767;
    for (const auto& r : rows)
      for (int16_t v : r) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    TReliefHeader h{};
    FillReliefHeader(h, uint16_t(rows.size()), int32_t(rows[0].size()), lo, hi, 1.0f, 1.0f, step,
                     0, 0, 0, "F");
    WriteRelief(name, h, rows);
  }
  std::vector<TElementRec> Quads(const std::string& name) {
    const std::string b = ReadFile(name);
    std::vector<TElementRec> out(b.size() / sizeof(TElementRec));
    if (!out.empty()) std::memcpy(out.data(), b.data(), out.size() * sizeof(TElementRec));
    return out;
  }
  RecordingClock clock_;
  std::vector<TMenuRec> menus;
  std::deque<int> picks;
};

// --- Facet files --------------------------------------------------------------------------

TEST_F(FacetViewTest, TheFactorOfALargeReliefAndTheGridItsQuadsAreMadeFrom) {
  EXPECT_NEAR(FacetFactor(1000, 1500, 3000), 1000000.0 / 4500000.0, 1e-6);
  EXPECT_FLOAT_EQ(FacetFactor(1000, 2000, 2000), 0.25f);
  EXPECT_FLOAT_EQ(FacetFactor(1000, 100, 100), 1.0f);
  Write("RELAR0.TMR", Rows(1500, std::vector<int16_t>(3000, 100)));
  TFacetViewState s = ReadFacetViewState();
  s.Resolution = 0;  // taken as 1000
  WriteFacetViewState(s);
  BuildReliefFacets();
  s = ReadFacetViewState();
  EXPECT_NEAR(s.Factor, 0.222222f, 1e-6);
  EXPECT_EQ(s.Kind, kFacetKindQuads);
  // 667 x 333 cells: (333 - 1) x (667 - 1) quads of 52 bytes.
  EXPECT_EQ(GetFileSize(FacetQuadFileName()), int64_t(332) * 666 * 52);
}

TEST_F(FacetViewTest, OnlyQuadsAboveTheBaseAreWritten) {
  Write("Flat.TMR", Rows(12, std::vector<int16_t>(12, 0)));
  TReliefRaster r;
  LoadRasterFile("Flat.TMR", r);
  TBox3DRec extents{};
  WriteGridQuads(r, "Q.TMR", extents, 0.002f);
  FreeRaster(r);
  EXPECT_TRUE(FileExists("Q.TMR"));
  EXPECT_EQ(GetFileSize("Q.TMR"), 0);

  Rows rows(12, std::vector<int16_t>(12, 0));
  rows[1][1] = 100;  // 1 mm at step 0.01
  Write("One.TMR", rows);
  LoadRasterFile("One.TMR", r);
  WriteGridQuads(r, "Q.TMR", extents, 0.002f);
  FreeRaster(r);
  const std::vector<TElementRec> q = Quads("Q.TMR");
  ASSERT_EQ(q.size(), 16u);  // the four quads around cell (1, 1)
  // The first: rows 0/1, columns 0/1; row j at y = (12 - j), column i at x = i.
  EXPECT_EQ(q[0].Op, 11);
  EXPECT_FLOAT_EQ(q[0].X, 0);
  EXPECT_FLOAT_EQ(q[0].Y, 12);
  EXPECT_FLOAT_EQ(q[2].X, 1);
  EXPECT_FLOAT_EQ(q[2].Y, 11);
  EXPECT_FLOAT_EQ(q[2].Z, 1.0f);
  for (int k = 1; k < 4; ++k) EXPECT_EQ(q[size_t(k)].Op, 12);
  EXPECT_FLOAT_EQ(extents.Max.Z, 1.0f);
  EXPECT_FLOAT_EQ(extents.Min.Z, 0.0f);
  // Empty cells are large negative heights and are written.
  rows = Rows(12, std::vector<int16_t>(12, 0));
  rows[5][5] = kEmptyReliefCell;
  Write("Empty.TMR", rows);
  LoadRasterFile("Empty.TMR", r);
  WriteGridQuads(r, "Q.TMR", extents, 0.002f);
  FreeRaster(r);
  EXPECT_EQ(Quads("Q.TMR").size(), 16u);
}

// --- Surface raster -----------------------------------------------------------------------

TEST_F(FacetViewTest, TheSurfaceRasterIsNByNAndUncoveredCellsShowTheBackground) {
  TFacetViewState s;
  s.Resolution = 600;
  s.Kind = kFacetKindQuads;
  s.Cube = {{1, 0, 0, 0}, {5, 60, 60, 10}};
  s.Centre = {0, 30, 30, 5};
  // One square facet in the middle, 10 mm high.
  const std::vector<TElementRec> quad = {
      {11, 20, 40, 10}, {12, 20, 20, 10}, {12, 40, 20, 10}, {12, 40, 40, 10}};
  WriteFile("REL4PKT0.TMR", std::string(reinterpret_cast<const char*>(quad.data()), 52));
  TReliefRaster r;
  ASSERT_TRUE(BuildSurfaceRaster(s, r));
  EXPECT_EQ(r.RowCount(), 600);
  EXPECT_EQ(r.CellColumns, 600);
  EXPECT_EQ(ReliefHeaderName(r.Header), "Surf");
  std::array<uint32_t, 65536> table{};
  const uint32_t background = FacetBackgroundColour(4);
  EXPECT_EQ(background, 0xB4B4B4u);
  BuildSurfaceGreyTable(r, background, table);
  auto colourAt = [&](int row, int column) {
    return table[size_t(uint16_t(int32_t(r.Rows[size_t(row)][size_t(column)]) -
                                 r.Header.MinHeight))];
  };
  EXPECT_EQ(colourAt(5, 5), background);
  EXPECT_NE(colourAt(300, 300), background);
  ShadeSurfaceRaster(r, TElementRec{0, -5000, 5000, 10000});
  BuildSurfaceGreyTable(r, background, table);
  EXPECT_EQ(colourAt(5, 5), background);
  EXPECT_NE(colourAt(300, 300), background);
  FreeRaster(r);
  EXPECT_EQ(FacetBackgroundColour(2), 0x020202u);
  EXPECT_EQ(FacetBackgroundColour(6), 0x71FFFCu);  // (252, 255, 113) as 0x00BBGGRR
  EXPECT_EQ(FacetBackgroundColour(12), 0xC28D12u);
}

// The view angles turn every corner about the centre (30, 30, 5) before the
// scan: a facet right of the centre (x 40..50, y 25..35) lands above it at
// XY +90 degrees (x 25..35, y 40..50) and left of it at 180 (x 10..20).
// Cells 0.1 mm, rows counted from the top: (x, y) is row (60 - y) / 0.1.
TEST_F(FacetViewTest, TheViewAnglesTurnTheFacetsAboutTheCentre) {
  const std::vector<TElementRec> quad = {
      {11, 40, 35, 10}, {12, 40, 25, 10}, {12, 50, 25, 10}, {12, 50, 35, 10}};
  WriteFile("REL4PKT0.TMR", std::string(reinterpret_cast<const char*>(quad.data()), 52));
  const float degree = float(std::numbers::pi / 180);
  const struct {
    float xy;
    int coveredRow, coveredColumn;
  } cases[] = {{0, 300, 450}, {90 * degree, 150, 300}, {180 * degree, 300, 150}};
  for (const auto& c : cases) {
    TFacetViewState s;
    s.Resolution = 600;
    s.Kind = kFacetKindQuads;
    s.Cube = {{1, 0, 0, 0}, {5, 60, 60, 10}};
    s.Centre = {0, 30, 30, 5};
    s.AngleXY = c.xy;
    TReliefRaster r;
    ASSERT_TRUE(BuildSurfaceRaster(s, r));
    int covered = 0;
    for (int row = 0; row < 600; ++row)
      for (int column = 0; column < 600; ++column)
        if (r.Rows[size_t(row)][size_t(column)] != -32768) ++covered;
    EXPECT_NE(r.Rows[size_t(c.coveredRow)][size_t(c.coveredColumn)], -32768) << c.xy;
    // About 100 x 100 cells, wherever the facet lies.
    EXPECT_NEAR(covered, 10000, 300) << c.xy;
    for (const auto& other : cases)
      if (other.coveredColumn != c.coveredColumn || other.coveredRow != c.coveredRow) {
        EXPECT_EQ(r.Rows[size_t(other.coveredRow)][size_t(other.coveredColumn)], -32768)
            << c.xy;
      }
    FreeRaster(r);
  }
}

TEST_F(FacetViewTest, AnEdgeOnAScanLineSetsTheSameCellsAsOneJustAboveIt) {
  auto cells = [](float top) {
    TReliefRaster r;
    FillReliefHeader(r.Header, 20, 20, -32768, 32767, 1, 1, 20.0f / 65534, 0, 0, 10, "Surf");
    EXPECT_TRUE(AllocRasterRows(r));
    FillRaster(r, -32768);
    const TElementRec q[4] = {{11, 5.2f, top, 5}, {12, 5.2f, top - 6, 5},
                              {12, 12.3f, top - 6, 5}, {12, 12.3f, top, 5}};
    RasterizeSurfaceQuad(r, q);
    CurrentRasterRow = nullptr;
    std::vector<int16_t> out;
    for (int i = 0; i < 20; ++i)
      out.insert(out.end(), r.Rows[size_t(i)].get(), r.Rows[size_t(i)].get() + 20);
    FreeRaster(r);
    return out;
  };
  // The scan lines of this raster lie at whole millimetres.
  const std::vector<int16_t> on = cells(15.0f), above = cells(15.001f);
  EXPECT_EQ(on, above);
  EXPECT_NE(std::count(on.begin(), on.end(), int16_t(-32768)), 400);
}

// --- Mouse rotation -----------------------------------------------------------------------

TEST_F(FacetViewTest, DraggingNearTheCentreTiltsAndNearTheRimTurns) {
  const double r = 10.0;
  // At 0.5 R: XZ and YZ change, XY stays.
  TDragAngles a;
  ApplyRotationDrag(a, 1.0, 1.0, 5.0, 0.0, 0.0, 0.0, r);
  EXPECT_NEAR(a.xz, -3.0, 1e-9);  // -1 x (1 - 0) x 30 / 10
  EXPECT_NEAR(a.yz, -3.0, 1e-9);
  EXPECT_EQ(a.xy, 0.0);
  // At least R away in X and Y: only XY.
  TDragAngles b;
  ApplyRotationDrag(b, 0.0, 10.0 / 3.0, 12.0, 12.0, 0.0, 0.0, r);
  EXPECT_NEAR(b.xz, 0.0, 1e-9);
  EXPECT_NEAR(b.yz, 0.0, 1e-9);
  EXPECT_NEAR(b.xy, 10.0, 1e-9);  // +1 (dy > 0, right of the centre) x 10/3 x 1 x 3
  // XY 175 + 10 wraps to -175; YZ 85 + 10 stops at 90.
  TDragAngles c{175.0, 0.0, 85.0};
  ApplyRotationDrag(c, 0.0, 10.0 / 3.0, 12.0, 12.0, 0.0, 0.0, r);
  EXPECT_NEAR(c.xy, -175.0, 1e-9);
  TDragAngles d{0.0, 0.0, 85.0};
  ApplyRotationDrag(d, 0.0, -10.0 / 3.0, 1.0, 0.0, 0.0, 0.0, r);
  EXPECT_NEAR(d.yz, 90.0, 1e-9);
}

// A drag turns the model; a press outside the drawing area then ends the
// turning at once and stays held for what lies there (a preset of the view's
// menu): it is neither taken as a drag nor waited out until its release.
TEST_F(FacetViewTest, APressOutsideTheDrawingAreaEndsTheTurnAndStaysForTheMenu) {
  TViewStateRec view;
  SaveViewState(view);
  SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
  FitViewToBox(TBoxRec{{1, 0, 0}, {5, 100, 100}});
  TFacetViewState s;
  s.Style = 2;
  s.Source = 0;
  s.Cross = s.Box = s.Axes = 0;
  s.Extents = {{1, 20, 20, 0}, {5, 80, 80, 1}};
  CentreView(s);
  // The centre (50, 50) in pixels; the drag runs 40 pixels to the right
  // through it, the press lands on the side panel right of the area.
  int16_t cx = 0, cy = 0;
  WorldToScreen(cx, cy, 50, 50);
  testing::SettleInput();
  MouseButtonState = 0;
  auto* input = testing::UseInput(std::make_unique<testing::PacedInput>(
      testing::AsSteps({testing::MoveTo(cx - 20, cy), testing::LeftDown(cx - 20, cy),
                        testing::MoveWithLeft(cx, cy), testing::MoveWithLeft(cx + 20, cy),
                        testing::LeftUp(cx + 20, cy), testing::MoveTo(700, 160),
                        testing::LeftDown(700, 160)}),
      testing::Pacing(false, true, 200, {{-1, 0}})));
  RotateByMouse(s);
  EXPECT_EQ(input->rescues, 0);  // nothing had to end the turning from outside
  EXPECT_EQ(MouseButtonState, kButtonLeft);
  // Dragged right near the centre: only the XZ angle, and down.
  EXPECT_LT(s.AngleXZ, 0.0f);
  EXPECT_EQ(s.AngleYZ, 0.0f);
  EXPECT_EQ(s.AngleXY, 0.0f);
  EXPECT_EQ(ReadFacetViewState().AngleXZ, s.AngleXZ);
  testing::SettleInput();
  MouseButtonState = 0;
  RestoreViewState(view);
}

// --- The view module ----------------------------------------------------------------------

TEST_F(FacetViewTest, EnteringAndLeavingTheReliefViewKeepsTheReliefAndSetsTheShadedMode) {
  Rows rows(30, std::vector<int16_t>(30, 0));
  for (int i = 10; i < 20; ++i)
    for (int c = 10; c < 20; ++c) rows[size_t(i)][size_t(c)] = 300;
  Write("RELAR0.TMR", rows);
  const std::string before = ReadFile("RELAR0.TMR");
  TReliefSettings v = ReliefSettings();
  v[5] = 0;
  v[6] = 1;
  WriteReliefSettings(v);
  std::deque<int16_t> codes{1836, 9999};
  // Laid out for the window, as the program is, the view keeps a copy of its
  // surface for turning it by the mouse; leaving the view frees it.
  TViewStateRec view;
  SaveViewState(view);
  const std::array<int16_t, 5> screen{ScreenWidth, ScreenHeight, ScreenLastColumn, ScreenLastRow,
                                      SidePanelX};
  std::tie(ScreenWidth, ScreenHeight, ScreenLastColumn, ScreenLastRow) =
      std::tuple(int16_t(800), int16_t(600), int16_t(799), int16_t(599));
  const size_t bitmapsBefore = LiveBitmapCount();
  double xy = 0, yz = 0, xz = 0;
  FacetInputLoop = [&] {
    if (codes.front() == 9999) {
      const TFacetViewState s = ReadFacetViewState();
      xy = s.AngleXY;
      yz = s.AngleYZ;
      xz = s.AngleXZ;
    }
    CommandCode = codes.front();
    codes.pop_front();
  };
  ShowReliefFacetView();
  FacetInputLoop = [] { MainInputLoop(); };
  EXPECT_EQ(LiveBitmapCount(), bitmapsBefore);
  std::tie(ScreenWidth, ScreenHeight, ScreenLastColumn, ScreenLastRow, SidePanelX) =
      std::tuple(screen[0], screen[1], screen[2], screen[3], screen[4]);
  RestoreViewState(view);
  EXPECT_NEAR(xy, M_PI, 1e-6);
  EXPECT_NEAR(yz, -M_PI / 2, 1e-6);
  EXPECT_NEAR(xz, 0.0, 1e-6);
  EXPECT_EQ(ReliefSettings()[5], 1);
  EXPECT_EQ(ReliefSettings()[6], 3);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
  EXPECT_FALSE(FileExists("RELAR01.BAK"));
  EXPECT_EQ(ReadFacetViewState().Kind, kFacetKindNone);
  EXPECT_EQ(GetFileSize("REL4PKT0.TMR"), 0);
  EXPECT_EQ(View3DMode, 0);
}

TEST_F(FacetViewTest, TheReliefViewOnAFullDiskLeavesTheReliefAsItWas) {
  Rows rows(200, std::vector<int16_t>(200, 0));
  for (size_t i = 90; i < 100; ++i)
    for (size_t c = 50; c < 60; ++c) rows[i][c] = int16_t(i + c);
  Write("RELAR0.TMR", rows);
  const std::string before = ReadFile("RELAR0.TMR");
  ASSERT_EQ(before.size(), 80128u);
  FacetInputLoop = [] { CommandCode = 9999; };
  {
    // No file may pass 80 000 bytes: a copy of the relief cannot be made
    // whole (the view's own small files fit).
    const testing::FileSizeLimit limit(80000);
    testing::CountBoxesAnsweringEach([] { ShowReliefFacetView(); });
  }
  FacetInputLoop = [] { MainInputLoop(); };
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
  EXPECT_FALSE(FileExists("RELAR01.BAK"));
  EXPECT_EQ(View3DMode, 0);
}

// The side buttons show the view's state: "Turn with mouse" pressed on
// entry, released for the parameter dialog and a preset direction, pressed
// again after the dialog and on 1837; "Parameters" pressed in light blue
// while its dialog runs; an unknown code is a warning.
TEST_F(FacetViewTest, SideButtonsShowTurningAndTheRunningParameterDialog) {
  Write("RELAR0.TMR", Rows(30, std::vector<int16_t>(30, 0)));
  testing::OpenMenuFileAt(std::string(ZARN_SHIPPED) + "/" + kMenuFileName);
  // The side menu of the 800 x 600 window shows the pages (not the tab menu
  // or the place of an earlier layout).
  const auto keptLayout = LayoutMode;
  const TButtonRec keptSide = SideMenuRect;
  LayoutMode = 1;
  SideMenuRect = TButtonRec{1, 624, 51, 799, 529};
  auto button = [](int16_t code) -> const TSideMenuEntry* {
    for (const TSideMenuEntry& e : SideMenu)
      if (e.code == code) return &e;
    return nullptr;
  };
  std::deque<int16_t> codes{1092, 1834, 1837, 4711, 9999};
  std::vector<bool> turning;
  const uint32_t boxes = LastMessageBox().shownCount;
  FacetInputLoop = [&] {
    ASSERT_NE(button(1837), nullptr);
    turning.push_back(button(1837)->pressed);
    CommandCode = codes.front();
    codes.pop_front();
    if (CommandCode == 4711) PushKey(13);
  };
  const auto keptFields = FacetParameterFields;
  bool turningInDialog = true, parameterInDialog = false;
  uint32_t parameterFill = 0;
  FacetParameterFields = [&](const std::string&, TFieldDescArray&, uint16_t) {
    turningInDialog = button(1837)->pressed;
    parameterInDialog = button(1838)->pressed;
    const int16_t i = int16_t(button(1838) - SideMenu.data());
    // Between the button's picture and its label.
    parameterFill = platform::Framebuffer().At(SideLeft() + 23, SideTop() + 17 * i + 17 + 8);
  };
  ShowReliefFacetView();
  FacetInputLoop = [] { MainInputLoop(); };
  FacetParameterFields = keptFields;
  LayoutMode = keptLayout;
  SideMenuRect = keptSide;
  testing::CloseMenuFileIfOpen();
  EXPECT_EQ(turning, (std::vector<bool>{true, true, false, true, true}));
  EXPECT_FALSE(turningInDialog);
  EXPECT_TRUE(parameterInDialog);
  EXPECT_EQ(parameterFill & 0xFFFFFF, 0xB4B4FFu);
  EXPECT_EQ(LastMessageBox().shownCount, boxes + 1);
  EXPECT_EQ(LastMessageBox().text, "#4711");
}

// A relief the raster load refuses (64 cells or fewer, or a header that
// claims more cells than the file holds) shows an empty view: no error box
// about the facet work file, and the relief stays as it was.
TEST_F(FacetViewTest, AReliefTheLoadRefusesShowsAnEmptyViewWithoutAnErrorBox) {
  for (const bool cut : {false, true}) {
    if (cut) {
      Write("RELAR0.TMR", Rows(30, std::vector<int16_t>(30, 5)));
      std::filesystem::resize_file(WorkFolder + "RELAR0.TMR", GetFileSize("RELAR0.TMR") / 2);
    } else {
      Write("RELAR0.TMR", Rows(8, std::vector<int16_t>(8, 5)));
    }
    std::filesystem::remove(FacetQuadFileName());
    const std::string before = ReadFile("RELAR0.TMR");
    const uint32_t boxes = LastMessageBox().shownCount;
    std::deque<int16_t> codes{1102, 9999};
    FacetInputLoop = [&] {
      CommandCode = codes.front();
      codes.pop_front();
    };
    // A box would be answered at once rather than wait.
    testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
    ShowReliefFacetView();
    FacetInputLoop = [] { MainInputLoop(); };
    testing::SettleInput();
    EXPECT_EQ(LastMessageBox().shownCount, boxes) << cut << " " << LastMessageBox().text;
    EXPECT_EQ(ReadFile("RELAR0.TMR"), before) << cut;
    EXPECT_FALSE(FileExists("RELAR01.BAK")) << cut;
  }
}

TEST_F(FacetViewTest, TheParameterListMapsResolutionsBothWays) {
  testing::OpenShippedTexts();  // the labels in the words shown
  struct Case {
    int n, entry;
  } cases[] = {{400, 1}, {500, 1}, {600, 2}, {800, 3}, {1000, 4}, {1200, 5}, {1400, 6}, {1600, 7}};
  for (const Case& c : cases) EXPECT_EQ(FacetResolutionEntry(c.n), c.entry) << c.n;
  TFacetViewState s = ReadFacetViewState();
  s.Source = 0;
  s.Resolution = 1000;
  WriteFacetViewState(s);
  FacetParameterFields = [](const std::string& title, TFieldDescArray& f, uint16_t count) {
    EXPECT_EQ(title, "Surface view settings");
    EXPECT_EQ(count, 5);
    EXPECT_EQ(f[0].Value, 4.0f);
    EXPECT_EQ(f[4].Label, "Background colour:");
    EXPECT_EQ(f[0].List->Entries[4], "Std 1000");
    EXPECT_EQ(f[4].List->Entries[1], "  Window");
    EXPECT_EQ(f[4].List->Entries[3], "dk. gray");
    f[0].Value = 2;  // 600
    f[2].Value = 1;  // the box
    f[4].Value = 8;
  };
  FacetParameterDialog();
  s = ReadFacetViewState();
  EXPECT_EQ(s.Resolution, 600);
  EXPECT_EQ(s.Box, 1);
  EXPECT_EQ(s.Background, 8);
  EXPECT_EQ(CommandCode, 0);
}

// --- Volume view --------------------------------------------------------------------------

TEST_F(FacetViewTest, ClosingTheVolumeMenuKeepsTheReliefBesideAStaleBackup) {
  Write("RELAR0.TMR", Rows(5, std::vector<int16_t>(5, 7)));
  Write("RELAR0.BAK", Rows(3, std::vector<int16_t>(3, 99)));  // another command's
  const std::string before = ReadFile("RELAR0.TMR");
  int built = 0;
  BuildMilledRelief = [&](const std::string&, int16_t, int16_t, bool& failed) {
    ++built;
    failed = true;
  };
  picks = {0};
  VolumeViewCommand("Path.TMP");
  EXPECT_EQ(built, 0);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
  // A computation that failed does not take the backup either.
  picks = {4};
  VolumeViewCommand("Path.TMP");
  EXPECT_EQ(built, 1);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
  ASSERT_FALSE(menus.empty());
  EXPECT_EQ(menus[0].Picture, "VOLUMENANSICHT");
  EXPECT_EQ(menus[0].PictureWidth, 160);
  EXPECT_EQ(menus[0].PictureHeight, 60);
  EXPECT_EQ(menus[0].Colours[4], 0x21);
}

// The milled relief as the volume view and the simulation build it: the
// user's relief waits in the one-step backup, a 12 x 12 relief of 50 (large
// enough to render) stands in its place.
class NestedReliefTest : public FacetViewTest {
 protected:
  void SetUp() override {
    FacetViewTest::SetUp();
    savedBuild_ = BuildMilledRelief;
    BuildMilledRelief = [this](const std::string&, int16_t, int16_t, bool& failed) {
      SaveReliefBackup();
      Write("RELAR0.TMR", Rows(12, std::vector<int16_t>(12, 50)));
      milled = ReadFile("RELAR0.TMR");
      failed = false;
    };
    Write("RELAR0.TMR", Rows(5, std::vector<int16_t>(5, 7)));
    users = ReadFile("RELAR0.TMR");
  }
  void TearDown() override {
    BuildMilledRelief = savedBuild_;
    FacetViewTest::TearDown();
  }
  std::string users, milled;

 private:
  std::function<void(const std::string&, int16_t, int16_t, bool&)> savedBuild_;
};

// Volume view, "Relief" display, Calculate; in the relief view menu the
// render menu, left without a choice, then the view menu: the user's relief
// is current again, as when the render menu is not opened.
TEST_F(NestedReliefTest, TheRenderMenuInsideTheVolumeViewLeavesTheUsersReliefToComeBack) {
  for (const bool renderOpened : {false, true}) {
    SCOPED_TRACE(renderOpened ? "render menu opened" : "render menu not opened");
    Write("RELAR0.TMR", Rows(5, std::vector<int16_t>(5, 7)));
    DeleteFileIfExists("RELAR0.BAK");
    std::vector<uint8_t> s(kSectionSizes[5]);
    ReadSection(5, s.data(), uint16_t(s.size()));
    const int16_t surface = 0;
    std::memcpy(&s[kVolumeDisplayByte], &surface, 2);
    WriteSection(5, s.data(), uint16_t(s.size()));
    // Display to "Relief", Calculate; the view menu: render menu (7), Esc
    // in it, Esc in the view menu.
    picks = renderOpened ? std::deque<int>{3, 4, 7, 0, 0} : std::deque<int>{3, 4, 0};
    VolumeViewCommand("Path.TMP");
    EXPECT_TRUE(picks.empty());
    EXPECT_EQ(ReadFile("RELAR0.TMR"), users);
    EXPECT_FALSE(FileExists("RELAR02.BAK"));
  }
}

// Simulation with "Relief" and "Render": the shading stands as the current
// relief and the user's relief waits in the one-step backup, as with Render
// off, for Undo to bring back.
TEST_F(NestedReliefTest, TheRenderInsideTheSimulationNeverPushesTheUsersReliefOut) {
  const std::vector<TElementRec> path = {{156, 120, 0, 0}, {9, 0, 0, 0}};
  WriteFile("Path.TMP", std::string(reinterpret_cast<const char*>(path.data()),
                                    path.size() * sizeof(TElementRec)));
  for (const bool render : {false, true}) {
    SCOPED_TRACE(render ? "render on" : "render off");
    Write("RELAR0.TMR", Rows(5, std::vector<int16_t>(5, 7)));
    SimulateToolpathFile(WorkFolder + "Path.TMP", 12, false, false, render, 2, true, 1.0f);
    EXPECT_EQ(ReadFile("RELAR0.BAK"), users);
    EXPECT_FALSE(FileExists("RELAR02.BAK"));
    const std::string current = ReadFile("RELAR0.TMR");
    if (!render) {
      EXPECT_EQ(current, milled);
    } else {
      // The shading of the 12 x 12 milled relief, not the relief itself.
      ASSERT_EQ(current.size(), milled.size());
      EXPECT_NE(current, milled);
    }
    PendingErrorCode = 0;
  }
}

TEST_F(FacetViewTest, ClosingTheResolutionSubMenuSelectsClassTwo) {
  std::vector<uint8_t> s(kSectionSizes[5]);
  ReadSection(5, s.data(), uint16_t(s.size()));
  const int16_t four = 4;
  std::memcpy(&s[kVolumeResolutionByte], &four, 2);
  WriteSection(5, s.data(), uint16_t(s.size()));
  picks = {2, 0, 0};  // the sub-menu, closed; then the menu closed
  VolumeViewCommand("Path.TMP");
  ReadSection(5, s.data(), uint16_t(s.size()));
  int16_t stored;
  std::memcpy(&stored, &s[kVolumeResolutionByte], 2);
  EXPECT_EQ(stored, 2);
  ASSERT_GE(menus.size(), 2u);
  EXPECT_EQ(menus[1].Colours[3], 50);
  picks = {2, 5, 0};  // entry 5: class 4
  VolumeViewCommand("Path.TMP");
  ReadSection(5, s.data(), uint16_t(s.size()));
  std::memcpy(&stored, &s[kVolumeResolutionByte], 2);
  EXPECT_EQ(stored, 4);
}

// --- Milled-track simulation --------------------------------------------------------------

TEST_F(FacetViewTest, SimulationPiecesAndWaits) {
  struct Case {
    double length, feed, factor;
    std::vector<uint32_t> waits;
  } cases[] = {
      {50, 120, 1, {25}},            // s = 200: one piece
      {30, 12, 1, {75, 75}},         // s = 20: two pieces of 15 mm
      {30, 12, 2, {75}},             // feed 24: s = 40
      {0.001, 12, 1, {}},            // 0.005 ms: no wait
      {7, 3, 1, {70, 70}},           // s = 5: two pieces of 3.5 mm
      {100, 600, 1, {10}},
  };
  for (const Case& c : cases) {
    TSimulation s;
    s.SpeedFactor = float(c.factor);
    clock_.sleeps.clear();
    SimulateSegment(s, 12, 12, false, float(c.feed), float(c.length), 0, 0);
    EXPECT_EQ(clock_.sleeps, c.waits) << c.length << " at " << c.feed;
    EXPECT_FLOAT_EQ(s.X, float(c.length));
    EXPECT_EQ(s.LastOp, 12);
  }
  EXPECT_EQ(SimulationPieces(100, 6), 11);
  EXPECT_NEAR(SimulationPause(100.0 / 11, 6), 90.909, 1e-3);
  EXPECT_EQ(SimulationPause(1000, 1), 5000.0);
  int16_t r = 2;
  std::vector<int16_t> cycle;
  for (int i = 0; i < 6; ++i) cycle.push_back(r = NextTrackResolution(r));
  EXPECT_EQ(cycle, (std::vector<int16_t>{1, 0, 5, 4, 3, 2}));
}

// Targets of a damaged path: not finite or a thousand reaches of the work
// area (its diagonal, at least 1 m) beyond it are left out without a wait;
// a move longer than ten reaches is cut into the pieces of a ten-reach
// move, each waiting as its own piece would.
TEST_F(FacetViewTest, DamagedTargetsAreLeftOutAndOverlongMovesCapped) {
  const TBoxRec keptArea = WorkArea;
  WorkArea = TBoxRec{{0, 0.0f, 0.0f}, {0, 100.0f, 100.0f}};  // reach 1000 mm
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float x, y, z;
  } dropped[] = {{1e9f, 5, 0}, {nan, 5, 0}, {5, inf, 0}, {5, -2e6f, 0}, {5, 5, 2e6f}};
  TSimulation s;
  s.X = 5;
  s.Y = 5;
  int32_t count = 0;
  for (const auto& t : dropped) {
    SCOPED_TRACE(std::to_string(t.x) + " " + std::to_string(t.y) + " " + std::to_string(t.z));
    clock_.sleeps.clear();
    SimulateSegment(s, 12, 12, false, 60000, t.x, t.y, t.z);
    EXPECT_TRUE(clock_.sleeps.empty());
    EXPECT_EQ(s.Dropped, ++count);
    EXPECT_EQ(s.X, 5.0f);
    EXPECT_EQ(s.Y, 5.0f);
    EXPECT_EQ(s.Z, 0.0f);
    EXPECT_EQ(s.LastOp, 11);
  }
  // 20 m at feed 120 (pieces of 200 mm): 101 pieces of 99 ms in the
  // formula, 51 (those of 10 m) here; 1 km beyond the area is still a move.
  clock_.sleeps.clear();
  SimulateSegment(s, 12, 12, false, 120, 20005, 5, 0);
  EXPECT_EQ(clock_.sleeps, std::vector<uint32_t>(51, 99));
  EXPECT_EQ(s.X, 20005.0f);
  EXPECT_EQ(s.Dropped, count);
  // A move of exactly ten reaches keeps the formula's pieces.
  s.X = 0;
  clock_.sleeps.clear();
  SimulateSegment(s, 12, 12, false, 120, 10000, 5, 0);
  EXPECT_EQ(clock_.sleeps, std::vector<uint32_t>(51, 98));
  WorkArea = keptArea;
}

// In a path file the damaged records are left out, the user learns how
// many, and the moves behind them run as usual.
TEST_F(FacetViewTest, APathWithDamagedTargetsIsSimulatedWithANote) {
  CloseTextFile();
  WriteFile(kTextFileName,
            testing::MakeTextFile({{3358, "moves to impossible points left out."}}, 4200));
  OpenTextFile();
  const TBoxRec keptArea = WorkArea;
  WorkArea = TBoxRec{{0, 0.0f, 0.0f}, {0, 100.0f, 100.0f}};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<TElementRec> records = {{156, 60000, 0, 0}, {9, 0, 0, 0},    {11, 0, 0, 0},
                                            {12, 1e9f, 0, 0},   {12, nan, 0, 0}, {11, nan, 5, 0},
                                            {156, 120, 0, 0},   {12, 30, 0, 0}};
  WriteFile("Path.TMP", std::string(reinterpret_cast<const char*>(records.data()),
                                    records.size() * sizeof(TElementRec)));
  clock_.sleeps.clear();
  const uint32_t before = LastMessageBox().shownCount;
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  SimulateToolpathFile(WorkFolder + "Path.TMP", 12, false, false, false, 2, false, 1.0f);
  platform::UseHeadlessBackend(800, 600);
  // 30 mm from the origin at feed 120: one piece of 15 ms.
  EXPECT_EQ(clock_.sleeps, std::vector<uint32_t>{15});
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
  EXPECT_EQ(LastMessageBox().text, "3 moves to impossible points left out.");
  WorkArea = keptArea;
}

// The information window shows the tool's side view as soon as the tool is
// known, and again at each tool record's end (157), and goes whole. The
// tool mark goes with the run, though the tool's width changed while it
// stood at the origin.
TEST_F(FacetViewTest, TheTrackRunShowsTheToolAndLeavesNoMark) {
  TViewStateRec view;
  SaveViewState(view);
  SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
  FitViewToBox(TBoxRec{{1, 0, 0}, {5, 100, 100}});
  const TElementRec wide{150, 3, 0.5f, 30}, narrow{150, 1, 0.2f, 30}, feed{156, 600, 2, 5},
      last{157, 0, 0, 0}, end{9, 0, 0, 0};
  const std::vector<TElementRec> records = {wide, feed, last, end, {11, 60, 60, 0},
                                            {10, 80, 60, 0}, narrow, last, {11, 60, 80, 0},
                                            {10, 80, 80, 0}};
  WriteFile("Path.TMP", std::string(reinterpret_cast<const char*>(records.data()),
                                    records.size() * sizeof(TElementRec)));
  // The information window's place (the track lies right of it) is given
  // back as it was.
  const platform::Surface& screen = platform::Framebuffer();
  auto windowPlace = [&] {
    std::vector<platform::Pixel> p;
    for (int32_t y = ScreenTop; y < ScreenTop + 200; ++y)
      for (int32_t x = ScreenLeft; x < ScreenLeft + 220; ++x) p.push_back(screen.At(x, y));
    return p;
  };
  ClearDrawingArea();  // as the run starts
  const std::vector<platform::Pixel> before = windowPlace();
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  SimulateToolpathFile(WorkFolder + "Path.TMP", 12, false, false, false, 2, false, 1.0f);
  RecordDrawing(nullptr);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_TRUE(windowPlace() == before);
  int toolPictures = 0;
  for (const TDrawCall& c : log) toolPictures += c.op == "DrawPolygon" ? 1 : 0;
  EXPECT_EQ(toolPictures, 2);
  // Right of and above the origin the drawing area is as the run found it:
  // one colour.
  int32_t ox = 0, oy = 0;
  WorldToScreen32(ox, oy, 0, 0);
  const platform::Point at = CurrentCanvas().Origin();
  const uint32_t background = screen.At(at.x + ox + 40, at.y + oy - 40);
  int marked = 0;
  for (int32_t y = oy - 12; y <= oy; ++y)
    for (int32_t x = ox; x <= ox + 12; ++x)
      if (screen.Contains(at.x + x, at.y + y))
        marked += screen.At(at.x + x, at.y + y) != background ? 1 : 0;
  EXPECT_EQ(marked, 0);
  RestoreViewState(view);
}

TEST_F(FacetViewTest, AMoveRightAfterABlockEndJumpsEvenWithRapidPathsShown) {
  auto run = [&](std::vector<TElementRec> records) {
    WriteFile("Path.TMP", std::string(reinterpret_cast<const char*>(records.data()),
                                      records.size() * sizeof(TElementRec)));
    clock_.sleeps.clear();
    SimulateToolpathFile(WorkFolder + "Path.TMP", 12, false, true, false, 2, false, 1.0f);
    return clock_.sleeps;
  };
  const TElementRec feed{156, 120, 0, 0}, end{9, 0, 0, 0}, move{11, 30, 0, 0},
      next{11, 60, 0, 0};
  EXPECT_TRUE(run({feed, end, move}).empty());
  // A second move is a rapid path at feed 5: 30 mm in pieces of 8.33 mm:
  // four pieces of 7.5 mm, 90 ms each.
  EXPECT_EQ(run({feed, end, move, next}), (std::vector<uint32_t>{90, 90, 90, 90}));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
