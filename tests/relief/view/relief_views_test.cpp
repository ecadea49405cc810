// The relief views: height lines and the projection view read from the
// headless canvas, the rotated raster, the light dialog driven by clicks on
// the program clock, the view settings menu and the render menu with every
// way out of it.
#include "relief/view/height_line_view.h"

#include <gtest/gtest.h>

#include "foundation/element_file_utils.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "../model/relief_fixture.h"
#include "construct/view_rotation_panel.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "relief/view/light_dialog.h"
#include "relief/view/projection_view.h"
#include "relief/view/relief_view_dialogs.h"
#include "relief/view/render_menu.h"
#include "relief/view/rotated_raster.h"
#include "relief/view/view_settings_menu.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_views.h"
#include "relief/model/raster/relief_raster.h"
#include "support/file_size_limit.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/progress_field.h"
#include "support/session_log_lines.h"
#include "ui/drawing_frame.h"
#include "ui/picture_menus.h"
#include "ui/screen_palette.h"
#include "ui/view_direction_panel.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using Rows = std::vector<std::vector<int16_t>>;

class ReliefViewTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    BuildBasePalette();
    saved_ = {ScreenLeft, ScreenTop, ScreenRight, ScreenBottom};
    // A drawing area of 104 x 54 pixels: a grey image of 100 x 50.
    ScreenLeft = 0;
    ScreenTop = 0;
    ScreenRight = 104;
    ScreenBottom = 54;
    ResetReliefViewDialogs();
    ReliefViewDialogs().RunMenu = [this](TMenuRec& menu) {
      menus.push_back(menu);
      menu.Selected = int16_t(picks.empty() ? 0 : picks.front());
      if (!picks.empty()) picks.pop_front();
    };
    ReliefViewDialogs().Navigator = [this](const std::string&, uint8_t) { ++navigations; };
    ReliefViewDialogs().SaveBmp = [this] { exported.push_back(ReadFile("RELAR0.TMR")); };
    PendingErrorCode = 0;
    platform::SetClock(&clock_);
  }
  void TearDown() override {
    platform::SetClock(nullptr);
    ResetReliefViewDialogs();
    ScreenLeft = saved_[0];
    ScreenTop = saved_[1];
    ScreenRight = saved_[2];
    ScreenBottom = saved_[3];
    ReliefOverlayFlags[0] = ReliefOverlayFlags[1] = 1;
    PendingErrorCode = 0;
    ReliefFixture::TearDown();
  }
  // A relief of 0.01 mm steps and 1 mm cells from its rows.
  void Write(const std::string& name, const Rows& rows, int16_t min, int16_t max) {
    TReliefHeader h{};
    FillReliefHeader(h, uint16_t(rows.size()), int32_t(rows[0].size()), min, max, 1.0f, 1.0f,
                     0.01f, 0, 0, 0, "V");
    WriteRelief(name, h, rows);
  }
  static Rows Halves(int rows, int columns, int16_t left, int16_t right) {
    Rows r(size_t(rows), std::vector<int16_t>(size_t(columns), left));
    for (auto& row : r)
      for (int c = columns / 2; c < columns; ++c) row[size_t(c)] = right;
    return r;
  }
  // The grey level the canvas shows at image pixel (x, y): the level
  // given when its colour in the grey table is that one (levels sharing a
  // colour are not told apart), else -1.
  static int GreyAt(int32_t x, int32_t y, std::initializer_list<int> levels = {42, 240}) {
    const uint32_t c = CurrentCanvas().GetPixel(ScreenLeft + 2 + x, ScreenTop + 2 + y);
    const uint8_t* t = GreyImageColourTable();
    for (int v : levels)
      if (t[4 * v] == platform::BlueOf(c) && t[4 * v + 1] == platform::GreenOf(c) &&
          t[4 * v + 2] == platform::RedOf(c))
        return v;
    return -1;
  }
  void Section5(const std::function<void(std::vector<uint8_t>&)>& change) {
    std::vector<uint8_t> s(kSectionSizes[5]);
    ReadSection(5, s.data(), uint16_t(s.size()));
    change(s);
    WriteSection(5, s.data(), uint16_t(s.size()));
  }
  static void PutFloat(std::vector<uint8_t>& s, size_t at, float v) { std::memcpy(&s[at], &v, 4); }
  float Stored(size_t at) {
    std::vector<uint8_t> s(kSectionSizes[5]);
    ReadSection(5, s.data(), uint16_t(s.size()));
    float v;
    std::memcpy(&v, &s[at], 4);
    return v;
  }

  std::array<int16_t, 4> saved_{};
  platform::ManualClock clock_;
  std::vector<TMenuRec> menus;
  std::deque<int> picks;
  int navigations = 0;
  std::vector<std::string> exported;
};

// --- Height lines -------------------------------------------------------------------------

TEST_F(ReliefViewTest, HeightLinesMarkTheSeamBetweenTwoBands) {
  Write("RELAR0.TMR", Halves(50, 100, 0, 100), 0, 100);
  ShowHeightLineView();
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 100; ++x)
      ASSERT_EQ(GreyAt(x, y), x == 50 ? 42 : 240) << x << "," << y;
}

TEST_F(ReliefViewTest, HeightsWithinOneBandOrAFlatReliefShowOnlyBackground) {
  // Range 0..1000, cells 0..9: every band is round(h * 0.05) = 0.
  Rows rows(50, std::vector<int16_t>(100, 0));
  for (int r = 0; r < 50; ++r)
    for (int c = 0; c < 100; ++c) rows[size_t(r)][size_t(c)] = int16_t((r + c) % 10);
  Write("RELAR0.TMR", rows, 0, 1000);
  ShowHeightLineView();
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 100; ++x) ASSERT_EQ(GreyAt(x, y), 240) << x << "," << y;
  // max = min draws nothing at all (no division by zero).
  FillBarRGB(0, 0, 104, 54, 0x102030);
  Write("RELAR0.TMR", Rows(50, std::vector<int16_t>(100, 7)), 7, 7);
  ShowHeightLineView();
  EXPECT_EQ(CurrentCanvas().GetPixel(30, 30) & 0xFFFFFF, 0x102030u);
}

TEST_F(ReliefViewTest, AStretchedReliefComparesOnlyOnTheLastScreenRowOfARun) {
  // 10 x 5 cells into 100 x 50 pixels: scale 10; screen column k shows cell
  // round(k / 10) (halves to even), so cell 3 covers columns 26..34.
  Rows rows(5, std::vector<int16_t>(10, 0));
  rows[2][3] = 100;  // band 50 among band 0
  Write("RELAR0.TMR", rows, 0, 100);
  ShowHeightLineView();
  // Row 1 against row 2 only on screen row 10, row 2 against row 3 only on 20.
  EXPECT_EQ(GreyAt(30, 10), 42);
  EXPECT_EQ(GreyAt(30, 20), 42);
  EXPECT_EQ(GreyAt(30, 9), 240);
  EXPECT_EQ(GreyAt(30, 15), 240);
  EXPECT_EQ(GreyAt(25, 10), 240);
  // Within row 2 (screen rows 11..20) the band changes at 26 and 35.
  for (int32_t y = 11; y <= 20; ++y) {
    EXPECT_EQ(GreyAt(26, y), 42) << y;
    EXPECT_EQ(GreyAt(35, y), 42) << y;
  }
  EXPECT_EQ(GreyAt(26, 10), 42);  // the horizontal mark of row 10
  EXPECT_EQ(GreyAt(35, 10), 240);
  EXPECT_EQ(GreyAt(31, 15), 240);
}

TEST_F(ReliefViewTest, AThinnedReliefAddsTheChangesOfEveryRowOnOneScreenRow) {
  // 100 x 200 cells into 100 x 50: scale 0.25; rows 0..3 share screen row 0
  // (e = round(i / 4) stays 0 for i = 0, 1; row 1's vertical change counts).
  Rows rows(200, std::vector<int16_t>(100, 0));
  for (int c = 60; c < 100; ++c) rows[1][size_t(c)] = 100;
  Write("RELAR0.TMR", rows, 0, 100);
  ShowHeightLineView();
  // n = trunc(100 * 0.25) - 1 = 24; column k shows cell round(k * 4): cell 60
  // at k = 15. Row 1 is prev at i = 1 (e = 0): its change marks (15, 0).
  EXPECT_EQ(GreyAt(15, 0), 42);
  EXPECT_EQ(GreyAt(14, 0), 240);
  EXPECT_EQ(GreyAt(30, 0), 240);  // beyond n nothing is drawn
}

// --- Projection ---------------------------------------------------------------------------

TEST_F(ReliefViewTest, TrianglesSeenFromAboveTakeTheHeightColoursOfTheirHalf) {
  Write("RELAR0.TMR", Halves(20, 40, 0, 200), 0, 200);
  Section5([](std::vector<uint8_t>& s) {
    PutFloat(s, kProjectionTiltByte, 0.0f);
    PutFloat(s, kProjectionTurnByte, 0.0f);
  });
  THeightColourTable table{};
  BuildHeightColourTable(200, 0, table);
  DrawProjection(true, kProjectionTriangles);
  EXPECT_EQ(ViewType, 2);
  int low = 0, high = 0;
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 100; ++x) {
      const int g = GreyAt(x, y, {240, table[0], table[200]});
      if (g == 240) continue;
      // Painted: column 0..39 of the relief lie left or right of the seam
      // at relief X 19.5 mm.
      double wx = x / ScaleX + ViewLeft;
      if (wx < 19.5 - 1.0 / ScaleX * 1.5) {
        ASSERT_EQ(g, table[0]) << x << "," << y;
        ++low;
      } else if (wx > 19.5 + 1.0 / ScaleX * 1.5) {
        ASSERT_EQ(g, table[200]) << x << "," << y;
        ++high;
      }
    }
  EXPECT_GT(low, 100);
  EXPECT_GT(high, 100);
}

TEST_F(ReliefViewTest, AStoredTiltOfNinetyIsTakenAsJustBelowIt) {
  EXPECT_FLOAT_EQ(UsableTilt(90.0f), 89.99f);
  EXPECT_FLOAT_EQ(UsableTilt(120.0f), 89.99f);
  EXPECT_FLOAT_EQ(UsableTilt(45.0f), 45.0f);
  EXPECT_FLOAT_EQ(UsableTilt(NAN), 0.0f);
  // A flat relief (max = min) in the window mode at T 90: no division by
  // zero; the view clears and frames the drawing area (pixels 0 to 104 by
  // 0 to 54) and paints nothing beyond it, where an image run over its
  // edges would land (a band of 60 pixels to its right and below it).
  Write("RELAR0.TMR", Rows(6, std::vector<int16_t>(6, 5)), 5, 5);
  Section5([](std::vector<uint8_t>& s) { PutFloat(s, kProjectionTiltByte, 90.0f); });
  ReliefViewDialogs().PickWindow = [](TBoxRec& box, uint8_t& ok) {
    box = {{1, 0, 0}, {5, 6, 6}};
    ok = 1;
  };
  platform::Surface& screen = *CurrentCanvas().Target();
  constexpr platform::Pixel kUntouched = 0x123456;
  constexpr int32_t kBand = 60;
  for (int16_t mode : {kProjectionTriangles, kProjectionStrips}) {
    SCOPED_TRACE(mode);
    screen.Fill(kUntouched);
    DrawProjection(false, mode);
    EXPECT_EQ(PendingErrorCode, 0);
    int32_t beyond = 0, inside = 0;
    for (int32_t y = ScreenTop; y <= ScreenBottom + kBand; ++y)
      for (int32_t x = ScreenLeft; x <= ScreenRight + kBand; ++x) {
        const bool inArea = x <= ScreenRight && y <= ScreenBottom;
        (inArea ? inside : beyond) += screen.At(x, y) != kUntouched ? 1 : 0;
      }
    EXPECT_EQ(beyond, 0);
    EXPECT_EQ(inside, (ScreenRight - ScreenLeft + 1) * (ScreenBottom - ScreenTop + 1));
  }
}

TEST_F(ReliefViewTest, AZoomWindowBesideTheReliefDrawsNoRows) {
  Write("RELAR0.TMR", Halves(20, 40, 0, 200), 0, 200);
  Section5([](std::vector<uint8_t>& s) {
    PutFloat(s, kProjectionTiltByte, 0.0f);
    PutFloat(s, kProjectionTurnByte, 0.0f);
  });
  ReliefViewDialogs().PickWindow = [](TBoxRec& box, uint8_t& ok) {
    box = {{1, 100, 100}, {5, 140, 120}};
    ok = 1;
  };
  for (int16_t mode : {kProjectionStrips, kProjectionLines, kProjectionPoints, kProjectionTriangles}) {
    DrawProjection(false, mode);
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = 0; x < 100; ++x) ASSERT_EQ(GreyAt(x, y), 240) << mode;
  }
}

TEST_F(ReliefViewTest, StripsRunLeftToRightUnturnedAndRightToLeftForAPositiveTurn) {
  EXPECT_EQ(StripColumnOrder(10, 3, 0.0), (std::vector<int32_t>{0, 3, 6}));
  EXPECT_EQ(StripColumnOrder(10, 3, -0.2), (std::vector<int32_t>{0, 3, 6}));
  // From columns - step - 1 down: the last strip painted is the leftmost.
  EXPECT_EQ(StripColumnOrder(10, 3, 15.0 * M_PI / 180.0), (std::vector<int32_t>{6, 3, 0}));
  EXPECT_EQ(StripColumnOrder(11, 2, 0.1), (std::vector<int32_t>{8, 6, 4, 2, 0}));
}

TEST_F(ReliefViewTest, RotationPanelExitsDrawOnceOrTwiceAndCancelDrawsNothing) {
  Write("RELAR0.TMR", Halves(20, 40, 0, 200), 0, 200);
  std::deque<uint8_t> exits{kRotExitZoom};
  std::vector<std::pair<float, float>> asked;
  ReliefViewDialogs().RotationPanel = [&](float& turn, float& tilt, int16_t& mode, uint8_t& exit,
                                          uint8_t&) {
    asked.emplace_back(turn, tilt);
    turn = 0;
    tilt = 0;
    mode = kProjectionTriangles;
    exit = exits.front();
    exits.pop_front();
  };
  int windows = 0;
  ReliefViewDialogs().PickWindow = [&](TBoxRec&, uint8_t& ok) {
    ++windows;
    ok = 0;
  };
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  ShowProjectionView();
  RecordDrawing(nullptr);
  // 'c': the whole relief first (nothing drawn yet), then the window asked.
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(asked.size(), 1u);
  int greyRows = 0;
  for (const TDrawCall& c : log) greyRows += c.op == "DrawGreyImage";
  EXPECT_EQ(greyRows, 50);
  // Byte 115 is 1 after the start.
  std::vector<uint8_t> s(kSectionSizes[5]);
  ReadSection(5, s.data(), uint16_t(s.size()));
  int16_t kind;
  std::memcpy(&kind, &s[kProjectionKindByte], 2);
  EXPECT_EQ(kind, 1);

  exits = {kRotExitCancel};
  log.clear();
  RecordDrawing(&log);
  ShowProjectionView();
  RecordDrawing(nullptr);
  EXPECT_TRUE(log.empty() || std::none_of(log.begin(), log.end(), [](const TDrawCall& c) {
    return c.op == "DrawGreyImage";
  }));
}

TEST_F(ReliefViewTest, TurningAPointAboutTheCentre) {
  struct Case {
    double x, y, angleDeg, wantX, wantY;
  } cases[] = {{2, 0, 90, 0, 2}, {0, 2, 90, -2, 0}, {0, -2, 180, 0, 2}, {1, 1, -90, 1, -1}};
  for (const Case& c : cases) {
    double x = c.x, y = c.y;
    RotateAboutCentre(x, y, c.angleDeg * M_PI / 180.0, 0.0, 0.0);
    EXPECT_NEAR(x, c.wantX, 1e-9) << c.x << "," << c.y;
    EXPECT_NEAR(y, c.wantY, 1e-9) << c.x << "," << c.y;
  }
  double x = 5, y = 7;  // about (4, 6): (1, 1) turned by 90 is (-1, 1)
  RotateAboutCentre(x, y, M_PI / 2, 6.0, 4.0);
  EXPECT_NEAR(x, 3.0, 1e-9);
  EXPECT_NEAR(y, 7.0, 1e-9);
}

// --- Rotated raster -----------------------------------------------------------------------

TEST_F(ReliefViewTest, ATinyTurnedReliefIsResampledToFiveHundredCellsAndContrastScalesTheStep) {
  auto project = [](float contrast) {
    TReliefRaster r;
    FillReliefHeader(r.Header, 10, 20, 0, 100, 0.01f, 0.01f, 0.01f, 0, 0, 0, "T");
    EXPECT_TRUE(AllocRasterRows(r));
    for (int i = 0; i < 10; ++i)
      for (int c = 0; c < 20; ++c) r.Rows[size_t(i)][size_t(c)] = int16_t(c * 5);
    ProjectReliefRaster(r, 1, contrast, 0.0, 30.0 * M_PI / 180.0);
    return r;
  };
  TReliefRaster one = project(1.0f);
  TReliefRaster four = project(4.0f);
  ASSERT_EQ(PendingErrorCode, 0);
  EXPECT_GE(one.Header.Columns, 500);
  EXPECT_GE(one.Header.Rows, 500);
  EXPECT_EQ(ReliefHeaderName(one.Header), "ProjAnsicht");
  EXPECT_EQ(one.Header.MinHeight, 0);
  EXPECT_EQ(one.Header.MaxHeight, 32000);
  // (100 - 0) * 0.01 / 32000 * contrast.
  EXPECT_FLOAT_EQ(one.Header.HeightStep, 1.0f / 32000.0f);
  EXPECT_FLOAT_EQ(four.Header.HeightStep, 4.0f / 32000.0f);
  ASSERT_EQ(one.Header.Columns, four.Header.Columns);
  ASSERT_EQ(one.Header.Rows, four.Header.Rows);
  bool anyHigh = false;
  for (int i = 0; i < one.RowCount(); ++i) {
    ASSERT_EQ(std::memcmp(one.Rows[size_t(i)].get(), four.Rows[size_t(i)].get(),
                          size_t(one.CellColumns) * 2),
              0);
    for (int c = 0; c < one.CellColumns; ++c) anyHigh |= one.Rows[size_t(i)][size_t(c)] > 30000;
  }
  EXPECT_TRUE(anyHigh);  // the highest column reaches (95 - 0) * 32000 / 100 = 30400
  FreeRaster(one);
  FreeRaster(four);
  TReliefRaster empty;
  ProjectReliefRaster(empty, 1, 1.0f, 0.1, 0.0);
  EXPECT_EQ(PendingErrorCode, 1);
}

TEST_F(ReliefViewTest, ATriangleFillsTheCellsBetweenItsEdgesWithInterpolatedHeights) {
  TReliefRaster r;
  FillReliefHeader(r.Header, 6, 8, 0, 100, 1, 1, 1, 0, 0, 0, "T");
  ASSERT_TRUE(AllocRasterRows(r));
  FillRaster(r, 0);
  // A right triangle: (0,0) h 0, (6,0) h 60, (0,4) h 0.
  FillRasterTriangle(r, {0.0, 6.0, 0.0}, {0.0, 0.0, 4.0}, {0.0, 60.0, 0.0});
  // Row 2 (y 1.999): crossings x 0 (h 0) and x 6 * (1 - 1.999/4) = 3.0015 (h 30.015);
  // cells round(-0.45) = 0 .. round(3.4515) = 3, heights 0, 10, 20, 30.
  EXPECT_EQ(r.Rows[2][0], 0);
  EXPECT_EQ(r.Rows[2][1], 10);
  EXPECT_EQ(r.Rows[2][2], 20);
  EXPECT_EQ(r.Rows[2][3], 30);
  EXPECT_EQ(r.Rows[2][4], 0);
  EXPECT_EQ(r.Rows[5][0], 0);  // below the triangle
  FreeRaster(r);
}

// --- Light dialog -------------------------------------------------------------------------

class LightDialogTest : public ReliefViewTest {
 protected:
  // The dialog's window and a button's middle: 3 x 3 block of 40 pixels at
  // (left + 172, top + 80); OK and Esc 60 wide below it.
  static std::pair<int32_t, int32_t> Button(int n) {
    const int32_t left = ScreenLastColumn - 296, top = DrawingArea().Top + 32;
    if (n >= 10) return {left + 172 + (n - 10) * 60 + 30, top + 220};
    return {left + 172 + ((n - 1) % 3) * 40 + 20, top + 80 + ((n - 1) / 3) * 40 + 20};
  }
  static void Click(std::deque<testing::InputStep>& steps, int n) {
    const auto [x, y] = Button(n);
    for (int i = 0; i < 3; ++i) steps.push_back(testing::MoveTo(x, y));
    steps.push_back(testing::LeftDown(x, y));
    steps.push_back(testing::LeftUp(x, y));
  }
  void Store(float wx, float wy, float a) {
    Section5([&](std::vector<uint8_t>& s) {
      PutFloat(s, kLightAngleXByte, wx);
      PutFloat(s, kLightAngleYByte, wy);
      PutFloat(s, kLightDistanceByte, a);
    });
  }
};

TEST_F(LightDialogTest, AcceptedAnglesGiveTheLightPointAndAreStoredOnlyOnOk) {
  Store(30, -20, 1000);
  std::deque<testing::InputStep> steps;
  Click(steps, 10);
  testing::UseRecordedInput(std::move(steps));
  TLightRec light;
  RunLightDialog(light);
  testing::SettleInput();
  EXPECT_EQ(light.Result, kLightAccepted);
  EXPECT_NEAR(light.X, -500.0f, 1e-3);
  EXPECT_NEAR(light.Y, 342.020f, 1e-3);
  EXPECT_FLOAT_EQ(light.Z, 1000.0f);

  // An arrow, then Esc: nothing stored, the result 0.
  steps.clear();
  Click(steps, 4);
  Click(steps, 11);
  testing::UseRecordedInput(std::move(steps));
  TLightRec cancelled;
  cancelled.X = 7;
  RunLightDialog(cancelled);
  testing::SettleInput();
  EXPECT_EQ(cancelled.Result, 0);
  EXPECT_FLOAT_EQ(cancelled.X, 7.0f);
  EXPECT_FLOAT_EQ(Stored(kLightAngleXByte), 30.0f);
}

TEST_F(LightDialogTest, ReadOutShowsTheVerticalAngleNegated) {
  Store(0, -20, 1000);
  std::deque<testing::InputStep> steps;
  Click(steps, 10);
  testing::UseRecordedInput(std::move(steps));
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  TLightRec light;
  RunLightDialog(light);
  RecordDrawing(nullptr);
  testing::SettleInput();
  bool shown = false;
  for (const TDrawCall& c : log)
    if (c.op == "OutTextArial" && c.text.find("      20") == 0) shown = true;
  EXPECT_TRUE(shown);
}

TEST_F(LightDialogTest, AHeldArrowRepeatsAfter200ThenEvery100MsUpTo90) {
  Store(30, 0, 1000);
  const auto [x, y] = Button(4);  // "MarkLinks": WX + 10
  std::deque<testing::InputStep> steps;
  for (int i = 0; i < 3; ++i) steps.push_back(testing::MoveTo(x, y));
  steps.push_back(testing::LeftDown(x, y));
  // 150 ms (and the polls' own waits) is not yet the 200 of the first repeat.
  steps.push_back(std::function<void()>([this] { clock_.Advance(150); }));
  steps.push_back(std::function<void()>([this] { clock_.Advance(60); }));   // step 2
  steps.push_back(std::function<void()>([this] { clock_.Advance(100); }));  // step 3
  steps.push_back(std::function<void()>([this] { clock_.Advance(100); }));  // step 4
  steps.push_back(testing::LeftUp(x, y));
  Click(steps, 10);
  testing::UseRecordedInput(std::move(steps));
  TLightRec light;
  RunLightDialog(light);
  testing::SettleInput();
  EXPECT_FLOAT_EQ(Stored(kLightAngleXByte), 70.0f);

  Store(80, 0, 1000);
  steps.clear();
  for (int i = 0; i < 3; ++i) steps.push_back(testing::MoveTo(x, y));
  steps.push_back(testing::LeftDown(x, y));
  steps.push_back(std::function<void()>([this] { clock_.Advance(250); }));
  steps.push_back(testing::LeftUp(x, y));
  Click(steps, 10);
  testing::UseRecordedInput(std::move(steps));
  RunLightDialog(light);
  testing::SettleInput();
  EXPECT_FLOAT_EQ(Stored(kLightAngleXByte), 90.0f);
}

TEST_F(LightDialogTest, TheDistanceSpinnerKeepsToItsRange) {
  Store(0, 0, 1000);
  float min = 0, max = 0;
  ReliefViewDialogs().Spinner = [&](const std::string&, int16_t, int16_t, float& value, float lo,
                                    float hi, float, uint8_t, uint8_t& exit) {
    min = lo;
    max = hi;
    value = 50;  // what the spinner would refuse
    exit = 2;
  };
  std::deque<testing::InputStep> steps;
  Click(steps, 5);
  Click(steps, 10);
  testing::UseRecordedInput(std::move(steps));
  TLightRec light;
  RunLightDialog(light);
  testing::SettleInput();
  EXPECT_FLOAT_EQ(min, 100.0f);
  EXPECT_FLOAT_EQ(max, 9999.0f);
  EXPECT_FLOAT_EQ(Stored(kLightDistanceByte), 1000.0f);
}

// --- View settings ------------------------------------------------------------------------

class ViewSettingsTest : public ReliefViewTest {};

TEST_F(ViewSettingsTest, TheSlopeContrastIsSetOnlyWhenTheSpinnerIsAccepted) {
  TReliefSettings v = ReliefSettings();
  v[6] = 1;
  v[7] = 3;
  WriteReliefSettings(v);
  uint8_t answer = 2;
  ReliefViewDialogs().Spinner = [&](const std::string&, int16_t, int16_t, float& value, float lo,
                                    float hi, float, uint8_t decimals, uint8_t& exit) {
    EXPECT_FLOAT_EQ(value, 3.0f);
    EXPECT_FLOAT_EQ(lo, 1.0f);
    EXPECT_FLOAT_EQ(hi, 5.0f);
    EXPECT_EQ(decimals, 0);
    value = 4;
    exit = answer;
  };
  CommandCode = 1115;
  picks = {2, 7};
  answer = 3;  // cancelled
  EXPECT_FALSE(ReliefViewSettingsMenu());
  EXPECT_EQ(ReliefSettings()[6], 1);
  EXPECT_EQ(ReliefSettings()[7], 3);
  EXPECT_EQ(testing::CountLogLines("Kontrast dz-Grafik"), 0);
  picks = {2, 7};
  answer = 2;
  EXPECT_TRUE(ReliefViewSettingsMenu());
  EXPECT_EQ(ReliefSettings()[6], 2);
  EXPECT_EQ(ReliefSettings()[7], 4);
  EXPECT_EQ(testing::CountLogLines("Kontrast dz-Grafik"), 1);
  // The menu shows the contrast in item 2 after the change.
  picks = {0};
  menus.clear();
  ReliefViewSettingsMenu();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_NE(menus[0].Items[2].find(" = 4"), std::string::npos);
  CommandCode = 0;
}

TEST_F(ViewSettingsTest, ItemsAndTheirEffects) {
  ReliefDrawingLayer = 0;
  ReliefOutlineFlags[0] = 1;
  MirrorReliefOutlineFlag();
  ReliefOverlayFlags[1] = 1;
  CommandCode = 1115;
  // Relief objects twice: back where it was, two lines logged.
  picks = {4, 4, 7};
  EXPECT_TRUE(ReliefViewSettingsMenu());
  EXPECT_EQ(ReliefOutlineFlags[0], 1);
  EXPECT_EQ(ReliefOverlayFlags[0], 1);
  EXPECT_EQ(testing::CountLogLines("Relief Objekte"), 2);
  // The icons and colours follow the switches: shown 5 / 6, hidden 3.
  ASSERT_EQ(menus.size(), 3u);
  EXPECT_EQ(menus[0].Icons[4], "Eingabe");
  EXPECT_EQ(menus[0].Colours[4], 5);
  EXPECT_EQ(menus[1].Icons[4], "Abbruch");
  EXPECT_EQ(menus[1].Colours[4], 3);
  EXPECT_EQ(menus[0].Colours[5], 6);
  EXPECT_EQ(menus[0].Colours[7], 33);
  // Render, then the clipboard, left with Esc: no redraw although both changed.
  picks = {3, 5, 0};
  EXPECT_FALSE(ReliefViewSettingsMenu());
  EXPECT_EQ(ReliefSettings()[6], 3);
  EXPECT_EQ(ReliefOverlayFlags[1], 0);
  EXPECT_EQ(testing::CountLogLines("Rendern"), 1);
  EXPECT_EQ(testing::CountLogLines("Zwischenablage"), 1);
  // Standard view and the palette, then OK.
  int palettes = 0;
  ReliefViewDialogs().PaletteMenu = [&](uint8_t type) {
    EXPECT_EQ(type, 7);
    ++palettes;
  };
  picks = {1, 6, 7};
  EXPECT_TRUE(ReliefViewSettingsMenu());
  EXPECT_EQ(ReliefSettings()[6], 1);
  EXPECT_EQ(palettes, 1);
  EXPECT_EQ(testing::CountLogLines("Standard Graubild"), 1);
  EXPECT_EQ(testing::CountLogLines("Farben"), 1);
  // Nothing chosen but OK: no redraw.
  picks = {7};
  EXPECT_FALSE(ReliefViewSettingsMenu());
  CommandCode = 0;
}

// --- Render -------------------------------------------------------------------------------

class RenderTest : public ReliefViewTest {
 protected:
  void SetUp() override {
    ReliefViewTest::SetUp();
    ReliefViewDialogs().AnglePanel = [this](float& turn, float& tilt, int16_t&, uint8_t&,
                                            uint8_t& exit) {
      turn = panelTurn;
      tilt = panelTilt;
      exit = panelExit;
    };
  }
  // A dome of 30 x 20 cells.
  Rows Dome() const {
    Rows rows(20, std::vector<int16_t>(30, 0));
    for (int r = 0; r < 20; ++r)
      for (int c = 0; c < 30; ++c) {
        const double d = std::hypot(c - 14.5, r - 9.5);
        rows[size_t(r)][size_t(c)] = int16_t(d < 9 ? std::sqrt(81 - d * d) * 100 : 0);
      }
    return rows;
  }
  void StoreRender(float turn, float tilt, uint8_t q, uint8_t smoothing, uint8_t contrast) {
    Section5([&](std::vector<uint8_t>& s) {
      PutFloat(s, kRenderTurnByte, turn);
      PutFloat(s, kRenderTiltByte, tilt);
      PutFloat(s, kLightAngleXByte, 0);
      PutFloat(s, kLightAngleYByte, 0);
      PutFloat(s, kLightDistanceByte, 1000);
      s[kRenderResolutionByte] = q;
      s[kRenderSmoothingByte] = smoothing;
      s[kRenderContrastByte] = contrast;
    });
  }
  // The current relief before the menu, and that nothing of the render is
  // left after it.
  void ExpectReliefBack(const std::string& before) {
    EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
    EXPECT_FALSE(FileExists("RELAR0.BAK"));
    EXPECT_FALSE(FileExists("RELAR02.BAK"));
    EXPECT_FALSE(FileExists("RELAR2.TMR"));
    EXPECT_FALSE(FileExists("RELAR2.BAK"));
  }
  float panelTurn = 0, panelTilt = 0;
  uint8_t panelExit = kViewPanelOk;
};

TEST_F(RenderTest, UnturnedFullResolutionRenderIsThePointLitShadingOfTheRenderSource) {
  Write("RELAR02.BAK", Dome(), 0, 900);
  TLightRec light;
  LightPoint(0, 0, 1000, light);  // (0, 0, 1000): above the origin corner
  RenderShadedRelief(2, 2, 3, -1, light, 0.0, 0.0);
  ASSERT_EQ(PendingErrorCode, 0);
  TReliefRaster expected;
  LoadRasterFile("RELAR02.BAK", expected);
  ShadeRelief(expected, TElementRec{0, 0.0f, 0.0f, 1000.0f});
  TReliefRaster got;
  LoadRasterFile("RELAR0.TMR", got);
  ASSERT_EQ(got.Header.Rows, 20);
  ASSERT_EQ(got.Header.Columns, 30);
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(std::memcmp(got.Rows[size_t(i)].get(), expected.Rows[size_t(i)].get(), 60), 0) << i;
  FreeRaster(expected);
  FreeRaster(got);
  // A point light: a flat relief is not one uniform value.
  Write("RELAR02.BAK", Rows(20, std::vector<int16_t>(30, 0)), 0, 0);
  RenderShadedRelief(2, 2, 3, -1, light, 0.0, 0.0);
  const Rows flat = RowsOf("RELAR0.TMR", 30);
  ASSERT_EQ(flat.size(), 20u);
  EXPECT_NE(flat[0][0], flat[19][29]);
}

TEST_F(RenderTest, NormalResolutionRendersALargeReliefFromTheReducedCopy) {
  EXPECT_EQ(ReliefSizeClass(400, 1499), 1);
  EXPECT_EQ(ReliefSizeClass(400, 1500), 2);
  EXPECT_EQ(ReliefSizeClass(2100, 10), 2);
  EXPECT_EQ(ReliefSizeClass(2101, 10), 3);
  EXPECT_EQ(ReliefSizeClass(10, 2800), 3);
  EXPECT_EQ(ReliefSizeClass(10, 2801), 4);
  Write("RELAR02.BAK", Rows(400, std::vector<int16_t>(1600, 10)), 10, 10);
  TLightRec light;
  LightPoint(0, 0, 1000, light);
  RenderShadedRelief(2, 1, 3, -1, light, 0.0, 0.0);
  ASSERT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(HeaderOf("RELAR1.BAK").Columns, 800);
  EXPECT_EQ(HeaderOf("RELAR1.BAK").Rows, 200);
  EXPECT_EQ(HeaderOf("RELAR0.TMR").Columns, 800);
  EXPECT_EQ(HeaderOf("RELAR0.TMR").Rows, 200);
  RenderShadedRelief(2, 2, 3, -1, light, 0.0, 0.0);
  EXPECT_EQ(HeaderOf("RELAR0.TMR").Columns, 1600);
  EXPECT_EQ(HeaderOf("RELAR0.TMR").Rows, 400);
}

TEST_F(RenderTest, ATurnedRenderShadesTheProjectedRaster) {
  Write("RELAR02.BAK", Dome(), 0, 900);
  TLightRec light;
  LightPoint(0, 0, 1000, light);
  RenderShadedRelief(2, 2, 3, -1, light, 20 * M_PI / 180, 30 * M_PI / 180);
  ASSERT_EQ(PendingErrorCode, 0);
  const TReliefHeader h = HeaderOf("RELAR0.TMR");
  EXPECT_EQ(ReliefHeaderName(h), "ProjAnsicht");
  EXPECT_GE(h.Columns, 1000);  // 500 * q across at least
}

// The rendered picture (128 + 1200 bytes) where 500 may be written: said,
// the render ends, the relief in its place stays as it was.
TEST_F(RenderTest, ARenderTheDiskCannotHoldSaysSoAndEnds) {
  Write("RELAR02.BAK", Dome(), 0, 900);
  Write("RELAR0.TMR", Rows(2, std::vector<int16_t>(3, 5)), 5, 5);
  const std::string before = ReadFile("RELAR0.TMR");
  TLightRec light;
  LightPoint(0, 0, 1000, light);
  // The render's progress takes the keys waiting: the box is answered as shown.
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
  uint32_t boxes = 0;
  {
    testing::FileSizeLimit disk(500);
    boxes = testing::CountMessageBoxes([&] { RenderShadedRelief(2, 2, 3, -1, light, 0.0, 0.0); });
  }
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
  EXPECT_EQ(PendingErrorCode, 1);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), before);
  PendingErrorCode = 0;
}

// A render, turned or not, leaves no bar in the progress field.
TEST_F(RenderTest, ARenderLeavesNoProgressBar) {
  testing::ShownProgress shown;
  Write("RELAR02.BAK", Dome(), 0, 900);
  TLightRec light;
  LightPoint(0, 0, 1000, light);
  for (const double angle : {0.0, 20 * M_PI / 180}) {
    RenderShadedRelief(2, 2, 3, -1, light, angle, angle);
    ASSERT_EQ(PendingErrorCode, 0) << angle;
    EXPECT_EQ(testing::ProgressFieldMarks(), 0) << angle;
  }
}

TEST_F(RenderTest, EveryWayOutOfTheMenuPutsTheReliefBack) {
  Write("RELAR0.TMR", Dome(), 0, 900);
  const std::string before = ReadFile("RELAR0.TMR");
  StoreRender(0, 0, 2, 3, 2);
  struct Way {
    const char* name;
    std::deque<int> picks;
  } ways[] = {{"closed at once", {0}},
              {"rendered, then closed", {6, 0}},
              {"exported, then closed", {7, 0}},
              {"a repaint ends the menu", {3, 6, -2}}};
  for (const Way& w : ways) {
    picks = w.picks;
    RenderMenu();
    ExpectReliefBack(before);
    SCOPED_TRACE(w.name);
  }
  // The export saw the rendered picture, not the relief.
  ASSERT_EQ(exported.size(), 1u);
  EXPECT_NE(exported[0], before);
  EXPECT_EQ(exported[0].size(), before.size());

  // An aborted render (Escape confirmed during the turned raster) closes it.
  StoreRender(20, 30, 2, 3, 2);
  picks = {6, 6};
  PushKey(27);
  PushKey('y');
  RenderMenu();
  ExpectReliefBack(before);
  ClearKeyQueue();
  PendingErrorCode = 0;
}

TEST_F(RenderTest, AReliefTooLargeForTheRasterLimitClosesTheMenuAndComesBack) {
  TReliefHeader h{};
  FillReliefHeader(h, 30000, 30000, 0, 10, 1, 1, 0.01f, 0, 0, 0, "Big");
  WriteRelief("RELAR0.TMR", h, {{1, 2, 3, 4}});
  const std::string before = ReadFile("RELAR0.TMR");
  StoreRender(0, 0, 2, 3, 2);
  picks = {6, 6, 0};
  RenderMenu();
  EXPECT_NE(PendingErrorCode, 0);
  EXPECT_EQ(navigations, 0);
  EXPECT_EQ(menus.size(), 1u);  // closed after the failed render
  ExpectReliefBack(before);
  PendingErrorCode = 0;
}

TEST_F(RenderTest, CancellingTheAnglePanelDropsTheAnglesWithoutARender) {
  Write("RELAR0.TMR", Dome(), 0, 900);
  StoreRender(20, 30, 2, 3, 2);
  panelExit = kViewPanelCancel;
  // Render (turned), cancel the panel, then item 6 opens the navigator.
  picks = {6, 1, 6, 0};
  RenderMenu();
  EXPECT_EQ(navigations, 1);
  ASSERT_EQ(menus.size(), 4u);
  EXPECT_EQ(menus[0].Colours[5], 17);  // an angle in use
  EXPECT_EQ(menus[2].Colours[5], 19);  // none after the cancel
  // The stored angles stay as they were.
  EXPECT_FLOAT_EQ(Stored(kRenderTurnByte), 20.0f);
  // Accepted: stored, and the next render is turned.
  panelExit = kViewPanelOk;
  panelTurn = 15;
  panelTilt = 40;
  std::string rendered;
  ReliefViewDialogs().SaveBmp = [&] { rendered = ReadFile("RELAR0.TMR"); };
  picks = {1, 7, 0};
  RenderMenu();
  EXPECT_FLOAT_EQ(Stored(kRenderTurnByte), 15.0f);
  EXPECT_FLOAT_EQ(Stored(kRenderTiltByte), 40.0f);
  TReliefHeader h{};
  ASSERT_GE(rendered.size(), sizeof h);
  std::memcpy(&h, rendered.data(), sizeof h);
  EXPECT_EQ(ReliefHeaderName(h), "ProjAnsicht");
}

TEST_F(RenderTest, TheChoicesCycleAndAreStoredOnLeaving) {
  Write("RELAR0.TMR", Dome(), 0, 900);
  StoreRender(0, 0, 1, 1, 4);
  TReliefSettings v = ReliefSettings();
  v[6] = 3;
  WriteReliefSettings(v);
  int16_t modeDuring = 0;
  ReliefViewDialogs().RunMenu = [&](TMenuRec& menu) {
    menus.push_back(menu);
    modeDuring = ReliefSettings()[6];
    menu.Selected = int16_t(picks.front());
    picks.pop_front();
  };
  picks = {3, 4, 4, 5, 0};
  RenderMenu();
  EXPECT_EQ(modeDuring, 1);
  EXPECT_EQ(ReliefSettings()[6], 3);
  std::vector<uint8_t> s(kSectionSizes[5]);
  ReadSection(5, s.data(), uint16_t(s.size()));
  EXPECT_EQ(s[kRenderResolutionByte], 2);  // 1 -> 2
  EXPECT_EQ(s[kRenderSmoothingByte], 3);   // 1 -> 2 -> 3
  EXPECT_EQ(s[kRenderContrastByte], 1);    // 4 -> 1
  EXPECT_FLOAT_EQ(ContrastFactor(1), 0.5f);
  EXPECT_FLOAT_EQ(ContrastFactor(4), 4.0f);
  EXPECT_FLOAT_EQ(ContrastFactor(9), 1.0f);
  EXPECT_EQ(menus[0].Icons[3], "Velmorand");
  EXPECT_EQ(menus[0].Icons[8], "EXPGRAFI");
}

TEST_F(RenderTest, NoReliefShowsTheErrorAndChangesNothing) {
  ReliefViewDialogs().RunMenu = [](TMenuRec&) { FAIL() << "no menu without a relief"; };
  EXPECT_EQ(testing::CountMessageBoxes([] { RenderMenu(); }), 1u);
  EXPECT_FALSE(FileExists("RELAR0.BAK"));
  EXPECT_FALSE(FileExists("RELAR0.TMR"));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
