// Picking cells of the current relief: the cell under the cursor, the pick
// loop and its read-outs, the height pickers of the construction dialogs.
#include "relief/texture/relief_pickers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "platform/window.h"
#include "relief/model/files/relief_header.h"
#include "support/paced_input.h"
#include "support/pixel_checks.h"
#include "ui/text_cells.h"
#include "ui/drawing_frame.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/world_view.h"
#include "../model/relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// "R34": 3 rows x 4 columns, origin (10, 20), cells 0.5 x 0.5, step 0.01,
// Z offset 2, counts 0 to 300. Rows from the top: 10 20 30 40 / 100 50 150
// 60 / 0 0 0 300.
class ReliefPickerTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    area_ = DrawingArea();
    view_ = {ViewLeft, ViewBottom, ViewRight, ViewTop};
    zWarning_ = ZWarning;
    grid_ = GridActive;
    GridActive = 0;
    ZWarning = 0;
    SetDrawingArea(TScreenAreaRec{1, 20, 60, 600, 500});
    FitViewToBox(TBoxRec{{1, 8, 18}, {5, 14, 23}});
    TReliefHeader h{};
    FillReliefHeader(h, 3, 4, 0, 300, 0.5f, 0.5f, 0.01f, 10.0f, 20.0f, 2.0f, "R34");
    WriteRelief(CurrentReliefName(), h, {{10, 20, 30, 40}, {100, 50, 150, 60}, {0, 0, 0, 300}});
  }
  void TearDown() override {
    SettleInput();
    platform::UseHeadlessBackend(800, 600);
    SetDrawingArea(area_);
    FitViewToBox(TBoxRec{{1, view_[0], view_[1]}, {5, view_[2], view_[3]}});
    ZWarning = zWarning_;
    GridActive = grid_;
    ReliefFixture::TearDown();
  }
  static std::pair<int32_t, int32_t> PixelOf(float x, float y) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(sx, sy, x, y);
    return {sx, sy};
  }
  static void SettleInput() {
    for (int i = 0; i < 20; ++i) PollInput();
    testing::SettleInput();
  }
  static void Run(std::deque<platform::Message> steps, const std::function<void()>& call) {
    testing::UseScriptedInput(std::move(steps));
    call();
    SettleInput();
  }
  // A click of the button at the world point.
  static std::deque<platform::Message> ClickAtWorld(float x, float y, bool left = true) {
    const auto [sx, sy] = PixelOf(x, y);
    return left ? testing::ClickAt(sx, sy) : testing::RightClickAt(sx, sy);
  }
  TScreenAreaRec area_{};
  std::array<float, 4> view_{};
  uint8_t zWarning_ = 0, grid_ = 0;
};

TEST_F(ReliefPickerTest, HeightAtPointReadsTheNearestCellClampedToTheRelief) {
  struct Case {
    float x, y, z;
  };
  // (11.2, 20.6): column round(2.4) = 2, row round(3 - 1.2 - 1) = 1, count
  // 150: 1.5 + 2. (9, 25) lies beside the relief: column 0, row 0, count 10.
  for (const Case& c : {Case{11.2f, 20.6f, 3.5f}, Case{9.0f, 25.0f, 2.1f}}) {
    float z = -1;
    HeightAtPoint(z, c.x, c.y);
    EXPECT_FLOAT_EQ(z, c.z) << c.x << " " << c.y;
  }
  // Without a relief file, or with a header cut short, Z stays.
  WriteFile(CurrentReliefName(), std::string(100, '\0'));
  float z = 7.25f;
  HeightAtPoint(z, 11.2f, 20.6f);
  EXPECT_FLOAT_EQ(z, 7.25f);
  std::filesystem::remove(CurrentReliefName());
  HeightAtPoint(z, 11.2f, 20.6f);
  EXPECT_FLOAT_EQ(z, 7.25f);
}

TEST_F(ReliefPickerTest, LeftClickPicksTheCellWithItsHeight) {
  float x = 0, y = 0;
  int32_t column = -5, row = -5, height = 0, colour = 0;
  bool picked = false;
  Run(ClickAtWorld(10.0f, 20.5f), [&] {
    picked = ReliefPickLoop("Pick", x, y, 0, 0, 0, column, row, height, colour);
  });
  EXPECT_TRUE(picked);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 1);
  EXPECT_FLOAT_EQ(x, 10.0f);
  EXPECT_FLOAT_EQ(y, 20.5f);
  EXPECT_EQ(height, 100);
  // 32 + round(100 x (n - 32) / 300) for the n palette colours.
  EXPECT_EQ(colour, 32 + int32_t(std::nearbyint(100.0 * (LastPaletteIndex - 32) / 300.0)));
}

TEST_F(ReliefPickerTest, ReadoutShowsPositionHeightAndSlopes) {
  TReliefCellFile file;
  ASSERT_TRUE(file.Open(CurrentReliefName()));
  const TCellReadout cell = ReadCellReadout(file, 0, 1);
  // First column: the cell itself and its right neighbour, one cell apart:
  // atan((100 - 50) x 0.01 / 0.5) = 45 degrees. B: rows 0 and 2, two cells
  // apart: atan((0 - 10) x 0.01 / 1) = -5.71 degrees.
  const std::string slopes = "  A=   45.00\xF8  B=   -5.71\xF8";
  EXPECT_EQ(CellReadoutText(file.Header(), cell),
            "X=  10.000mm  Y=  20.500mm  Z=  1.0000mm" + slopes);
  ZWarning = 1;
  EXPECT_EQ(CellReadoutText(file.Header(), cell),
            "X=  10.000mm  Y=  20.500mm  Z=  3.0000mm" + slopes);
  EXPECT_EQ(CellRawText(cell),
            "px=     0 py=     1 pzl=   100 pz=   100 pzr=    50 pzo=    10 pzu=     0");
  // The last column and the bottom row use the cell itself on that side.
  const TCellReadout corner = ReadCellReadout(file, 3, 2);
  EXPECT_EQ(CellRawText(corner),
            "px=     3 py=     2 pzl=     0 pz=   300 pzr=   300 pzo=    60 pzu=   300");
  EXPECT_NEAR(corner.A, -80.5377, 1e-3);  // atan((0 - 300) x 0.01 / 0.5)
  EXPECT_NEAR(corner.B, 78.2317, 1e-3);   // atan((300 - 60) x 0.01 / 0.5)
  EXPECT_EQ(ShortReadoutText(file.Header(), 2, 1, 150, 1),
            "RX=  11.000  RY=  20.500  RZ=  3.5000");
  EXPECT_EQ(ShortReadoutText(file.Header(), 2, 1, 150, 0),
            "RX=  11.000  RY=  20.500  RZ=  1.5000");
}

// The read-out lines, looked at in pixels: in the status band of a wide
// window (678 pixels left of the top buttons at 1280 x 800) and in the
// drawing area's top rows at 800 x 600, where the band holds 198 pixels.
class ReadoutLinesTest : public ReliefPickerTest {
 protected:
  void SetUp() override {
    ReliefPickerTest::SetUp();
    savedWidth_ = StatusLineWidth;
    ASSERT_TRUE(file_.Open(CurrentReliefName()));
  }
  void TearDown() override {
    EndReadouts();
    file_.Close();
    StatusLineWidth = savedWidth_;
    ReliefPickerTest::TearDown();
  }
  static platform::Surface Screen() {
    BitmapHandle shot = CopyScreenToBitmap(0, 0, 799, 599);
    platform::Surface s = *BitmapSurface(shot);
    FreeBitmap(shot);
    return s;
  }
  // A screen with something in every place a read-out could cover: text in
  // the band's two rows, stripes over the drawing area.
  static void Paint() {
    FillBarRGB(0, 0, 799, 599, 0x00C0C0C0);
    FillBarRGB(0, 17, StatusLineWidth, 50, 0x00FFFFFF);
    SetColor(274);
    OutTextArial(8, 21, "A prompt in the first row");
    OutTextArial(8, 37, "and one in the second");
    for (int32_t y = 60; y < 600; y += 7) FillBarRGB(0, y, 799, y + 2, 0x00306090);
  }
  TReliefCellFile file_;
  int16_t savedWidth_ = 0;
};

TEST_F(ReadoutLinesTest, TheShortReadoutLeavesNothingOfTheLongOneAndTheEndPutsTheBandBack) {
  using testing::DifferingPixels;
  StatusLineWidth = 678;
  Paint();
  const platform::Surface before = Screen();
  const TCellReadout cell = ReadCellReadout(file_, 0, 1);
  ShowCellReadout(file_.Header(), cell, 100);
  ShowShortReadout(file_.Header(), 2, 1, 150, 1, 2, 100, 0);
  const platform::Surface shown = Screen();
  // Row 2 shows the short read-out alone on what was there; row 1 the raw line.
  Paint();
  int16_t box = 0, ink = 0;
  ReadoutColours(100, box, ink);
  WriteTextCell(1, 2, ShortReadoutText(file_.Header(), 2, 1, 150, 0), false, ink, box);
  WriteTextCell(1, 1, CellRawText(cell), false, 274, 261);
  EXPECT_EQ(DifferingPixels(shown, Screen(), 0, 0, 799, 599), 0);

  EndReadouts();
  EXPECT_EQ(DifferingPixels(before, Screen(), 0, 0, 799, 599), 0);
}

TEST_F(ReadoutLinesTest, AtEightHundredTheReadoutsStandInTheDrawingAreaAndGoWhenTheToolEnds) {
  using testing::DifferingPixels;
  StatusLineWidth = 198;
  SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 599});
  FitViewToBox(TBoxRec{{1, 8, 18}, {5, 14, 23}});
  Paint();
  const platform::Surface before = Screen();
  const TCellReadout cell = ReadCellReadout(file_, 0, 1);
  ShowCellReadout(file_.Header(), cell, 100);
  WriteReadout(2, 41, "ZMin=  1.000", 274, 261);
  const platform::Surface shown = Screen();
  // Nothing above the drawing area changes: the band's prompts and the top
  // buttons stay as they were.
  EXPECT_EQ(DifferingPixels(before, shown, 0, 0, 799, 65), 0);
  // The raw line from the first whole text cell of the drawing area
  // (column 5, x 40) in row 4 (y 68..79), the read-out below it in row 5,
  // the piece at read-out column 41 in text column 45; the longest line
  // (73 cells) ends at x 623, the drawing area's right edge.
  Paint();
  WriteTextCell(5, 4, CellRawText(cell), false, 274, 261);
  int16_t box = 0, ink = 0;
  ReadoutColours(100, box, ink);
  WriteTextCell(5, 5, CellReadoutText(file_.Header(), cell), false, ink, box);
  WriteTextCell(45, 5, "ZMin=  1.000", false, 274, 261);
  EXPECT_EQ(DifferingPixels(shown, Screen(), 0, 0, 799, 599), 0);
  EndReadouts();
  EXPECT_EQ(DifferingPixels(before, Screen(), 0, 0, 799, 599), 0);

  // A pick ends: what its read-outs covered is drawn again (the pointer's
  // position display of this bare screen reaches y 68).
  Paint();
  float x = 0, y = 0;
  int32_t column = 0, row = 0, height = 0, colour = 0;
  Run(ClickAtWorld(10.0f, 20.5f), [&] {
    ReliefPickLoop("", x, y, 0, 0, 0, column, row, height, colour);
  });
  EXPECT_EQ(column, 0);
  EXPECT_EQ(DifferingPixels(before, Screen(), 35, 69, 623, 100), 0);
}

TEST_F(ReliefPickerTest, OneColumnOrOneRowHasNoSlopeAcrossIt) {
  TReliefHeader h{};
  FillReliefHeader(h, 1, 3, 0, 90, 1.0f, 1.0f, 0.1f, 0.0f, 0.0f, 0.0f, "Row");
  WriteRelief(CurrentReliefName(), h, {{0, 30, 90}});
  TReliefCellFile file;
  ASSERT_TRUE(file.Open(CurrentReliefName()));
  const TCellReadout cell = ReadCellReadout(file, 1, 0);
  EXPECT_DOUBLE_EQ(cell.B, 0.0);
  EXPECT_NEAR(cell.A, -77.4712, 1e-3);  // atan((0 - 90) x 0.1 / 2)
}

TEST_F(ReliefPickerTest, RightButtonAndPicksOutsideTheDrawingAreaCancel) {
  float x = 0, y = 0;
  int32_t column = 0, row = 0, height = 0, colour = 0;
  bool picked = true;
  Run(ClickAtWorld(10.0f, 20.5f, false), [&] {
    picked = ReliefPickLoop("", x, y, 0, 1, 0, column, row, height, colour);
  });
  EXPECT_FALSE(picked);

  float z = 9.0f;
  Run(ClickAtWorld(11.0f, 20.5f, false), [&] { PickHeight(1, 1, z); });
  EXPECT_FLOAT_EQ(z, 9.0f);
  // Left of the drawing area: no cell, a cancelled pick.
  Run(testing::ClickAt(10, 200), [&] { PickHeight(1, 1, z); });
  EXPECT_FLOAT_EQ(z, 9.0f);
}

TEST_F(ReliefPickerTest, PickHeightGivesTheHeightWithOrWithoutTheOffset) {
  float z = 0;
  Run(ClickAtWorld(11.0f, 20.5f), [&] { PickHeight(1, 1, z); });
  EXPECT_FLOAT_EQ(z, 3.5f);
  Run(ClickAtWorld(11.0f, 20.5f), [&] { PickHeight(0, 0, z); });
  EXPECT_FLOAT_EQ(z, 1.5f);
}

TEST_F(ReliefPickerTest, PickKeyThenRightButtonKeepsTheTypedHeight) {
  std::deque<platform::Message> steps;
  testing::AppendTyped(steps, "4.5");
  for (const platform::Message& m : testing::KeyStrokeOf("F2")) steps.push_back(m);
  for (const platform::Message& m : ClickAtWorld(11.0f, 20.5f, false)) steps.push_back(m);
  float value = 1.0f;
  // Each step waits until the program has read the key before it: a right
  // button going down while the pick key still waits in the key queue would
  // cancel the spinner instead of ending the pick, and how many empty looks
  // for input the field makes before it reads a key is not the test's to
  // count.
  testing::UseInput(std::make_unique<testing::PacedInput>(std::move(steps), nullptr,
                                                          std::deque<platform::Message>{},
                                                          testing::Pacing(true)));
  InputHeightOrPick("Height", value, 5, 1);
  SettleInput();
  EXPECT_FLOAT_EQ(value, 4.5f);
}

TEST_F(ReliefPickerTest, PickKeyThenLeftClickTakesThePickedHeight) {
  // A typed 4.5 gives way to the height of the cell clicked: count 150,
  // with the Z offset 3.5, without it 1.5. The click comes a few polls
  // after the key, as a hand's does: a click in the very polls of the key
  // reaches the spinner, not the pick.
  for (uint8_t absolute : {1, 0}) {
    std::deque<testing::InputStep> steps;
    std::deque<platform::Message> typed;
    testing::AppendTyped(typed, "4.5");
    for (const platform::Message& m : typed) steps.push_back(m);
    for (const platform::Message& m : testing::KeyStrokeOf("F2")) steps.push_back(m);
    testing::AddQuietPolls(steps);
    for (const platform::Message& m : ClickAtWorld(11.0f, 20.5f)) steps.push_back(m);
    testing::AddQuietPolls(steps);
    float value = 1.0f;
    testing::UseRecordedInput(std::move(steps));
    InputHeightOrPick("Height", value, 5, absolute);
    SettleInput();
    EXPECT_FLOAT_EQ(value, absolute != 0 ? 3.5f : 1.5f) << int(absolute);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
