// The relief editing tools as a user reaches them, by the real program on a
// script: the row profile (a relief file opened, "Row profile" in the side
// menu and the pointer moved over two rows; the snapshot shows the profile
// band above the drawing area with the second row's curve), and from a
// ramp written into an empty program folder the cell editor and the window
// brush, the height correction and the relief floor, each checked cell by
// cell in the relief file the run leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "relief/model/files/relief_header.h"
#include "support/pixel_checks.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;

// 60 rows x 80 columns of 1 mm at (10, 10), step 0.01, counts 0..1000:
// 500 + 500 sin(c / 10) cos(r / 8), r counted from the top.
void WriteWave(const std::string& path) {
  TReliefHeader h{};
  FillReliefHeader(h, 60, 80, 0, 1000, 1, 1, 0.01f, 10, 10, 0, "WAVE");
  std::vector<int16_t> cells;
  for (int r = 0; r < 60; ++r)
    for (int c = 0; c < 80; ++c)
      cells.push_back(int16_t(std::clamp(
          int(500 + 500 * std::sin(c / 10.0) * std::cos(r / 8.0)), 0, 1000)));
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&h), sizeof h);
  out.write(reinterpret_cast<const char*>(cells.data()), std::streamsize(cells.size() * 2));
}

bool Red(uint32_t c) {
  return (c >> 16 & 0xFF) > 150 && (c >> 8 & 0xFF) < 100 && (c & 0xFF) < 100;
}

TEST(ReliefEditingRun, RowProfileShowsTheRowUnderThePointerAboveTheDrawing) {
  const testing::ScriptedRun run("rowprofilerun");
  WriteWave((run.home / "WAVE.ZRL").string());
  // The relief tab, "Open relief", the file (the first file of the list,
  // below the four folders the program folder holds: the wizard's samples,
  // icons, PROJECT and ZMedia) with Enter; then "Row profile" (first row
  // of the textures, second icon)
  // and the pointer over world Y 56 (row 13, nearly flat) and then over
  // world Y 37 (row 32, which swings from about 170 to 830).
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) + Click("723 108", 20) +
      Click("672 173", 30) + Click("98 190", 10) + "key Enter\n" + Idle(200) +
      Click("672 365", 20) + "move 300 300\n" + Idle(10) + "move 300 400\n" + Idle(10) +
      run.Shot("profile.bmp") + "click 300 400 right\n" + Idle(10) + "close\n";
  ASSERT_EQ(run.Run(script), 0);
  platform::Surface shot;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "profile.bmp").string(), shot),
            platform::BmpError::None);
  // The view shows the relief from pixel 89 to 510 (5.31 pixels a mm, X 0
  // at pixel 47); the band lies above the drawing area (top at 63).
  auto curveY = [&](int32_t x) {
    for (int32_t y = 0; y < 63; ++y)
      if (Red(shot.At(x, y))) return y;
    return -1;
  };
  int32_t drawn = 0, top = 63, bottom = 0;
  for (int32_t x = 90; x < 510; ++x) {
    const int32_t y = curveY(x);
    if (y < 0) continue;
    ++drawn;
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  EXPECT_GT(drawn, 400);
  // Row 32's swing of about 660 counts at 57 / 1000 pixels a count; row 13
  // would swing by 3 pixels only.
  EXPECT_GT(bottom - top, 30);
  // Low at column 16 (X 26, pixel 185), high at column 47 (X 57, pixel 350).
  EXPECT_GT(curveY(185), curveY(350) + 25);
  // Nothing of the curve below the band.
  for (int32_t x = 90; x < 510; x += 7) EXPECT_FALSE(Red(shot.At(x, 200))) << x;
}

// The ramp the editing runs start from: 24 x 24 cells of 4 mm, cell (row r
// from the top, column c) at 37 c counts of 0.01 mm, and a spike of 500
// more on row 20, column 10: heights 0 to 870.
constexpr int kRampCells = 24;
int Ramp(int r, int c) { return 37 * c + (r == 20 && c == 10 ? 500 : 0); }

// Where the 800 x 600 window shows a cell's centre (taken from a snapshot:
// 5.275 pixels a mm, X 0 at pixel 40; the top row, at Y 92, on pixel 111).
int32_t CellX(int c) { return int32_t(std::lround(40 + 21.1 * c)); }
int32_t CellY(int r) { return int32_t(std::lround(111 + 21.1 * r)); }
std::string At(int r, int c) { return std::to_string(CellX(c)) + " " + std::to_string(CellY(r)); }

// The start, and the relief tab with the ramp as the current relief; the
// module's first redraw has ended before the next click.
std::string ReliefTabOnTheRamp(const testing::ScriptedRun& run) {
  testing::WriteReliefFrom((run.home / "RELAR0.TMR").string(), kRampCells, kRampCells, 4.0f,
                           "Ramp", Ramp);
  return Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) + Click("723 108", 100) +
         "settle\n";
}

// The current relief the run left, every cell against the expected height
// (each differing cell named); its header.
TReliefHeader ExpectReliefCells(const testing::ScriptedRun& run,
                                const std::function<int(int, int)>& expected) {
  TReliefHeader h{};
  std::vector<int16_t> cells;
  EXPECT_TRUE(testing::ReadReliefCells(run.home / "RELAR0.TMR", h, cells));
  EXPECT_EQ(int(h.Rows), kRampCells);
  EXPECT_EQ(int(h.Columns), kRampCells);
  if (cells.size() != size_t(kRampCells * kRampCells)) return h;
  for (int r = 0; r < kRampCells; ++r)
    for (int c = 0; c < kRampCells; ++c)
      EXPECT_EQ(cells[size_t(r * kRampCells + c)], expected(r, c))
          << "row " << r << ", column " << c;
  return h;
}

bool ReadShot(const testing::ScriptedRun& run, const char* name, platform::Surface& shot) {
  return platform::ReadBmpFile((run.base / name).string(), shot) == platform::BmpError::None &&
         shot.width == 800 && shot.height == 600;
}

// The grey of a pixel (the relief and its cells are drawn in greys).
int Grey(const platform::Surface& shot, int32_t x, int32_t y) { return int(shot.At(x, y) & 0xFF); }

TEST(ReliefEditingRun, CellEditorAndWindowBrushChangeTheCellsTheUserClicks) {
  const testing::ScriptedRun run("cellbrushrun");
  // "Cell editor" (the textures' second row, third icon), "Fill up to the
  // reference": the reference picked on (4, 12), 444; a click on (4, 6),
  // 222, fills it up to 444; one on (4, 18), 666, leaves it. A right click
  // ends the tool and the editor's menu opens again under the pointer, its
  // items 21 pixels apart from 6 below it: "A fifth towards zero" (item 8),
  // the reference picked anywhere; (6, 3), 111, becomes 111 - 111 / 5 = 89
  // and (6, 23), 851, becomes 851 - 170 = 681 (the fifth truncated). Right
  // clicks end the tool and the menu.
  // "Brush window" (same row, fifth icon): "Window size 2" steps the size to
  // 3 and opens the menu again under the pointer, "Mean of the window"; a
  // click on the spike. The window starts a cell up and left of it: rows 19
  // to 21, columns 9 to 11, which hold 3 x (333 + 370 + 407) + 500 = 3830;
  // its nine cells become 3830 / 9 = 425 (truncated).
  const std::string script =
      ReliefTabOnTheRamp(run) + Click("698 365", 20) + "settle\n" + Click("670 413", 20) +
      "settle\n" + Click(At(4, 12).c_str(), 10) + Click(At(4, 6).c_str(), 10) +
      Click(At(4, 18).c_str(), 10) + Click("200 300 right", 20) + "settle\n" +
      Click("260 453", 20) + "settle\n" + Click(At(10, 12).c_str(), 10) +
      Click(At(6, 3).c_str(), 10) + Click(At(6, 23).c_str(), 10) + Click("200 300 right", 20) +
      "settle\n" + Click("200 300 right", 20) + "settle\n" + Click("750 365", 20) + "settle\n" +
      Click("672 434", 20) + "settle\n" + Click("672 440", 20) + "settle\n" +
      Click(At(20, 10).c_str(), 10) + run.Shot("brush.bmp") + Click("300 300 right", 20) +
      "settle\n";
  ASSERT_EQ(run.Run(script), 0);

  ExpectReliefCells(run, [](int r, int c) {
    if (r >= 19 && r <= 21 && c >= 9 && c <= 11) return 425;
    if (r == 4 && c == 6) return 444;
    if (r == 6 && c == 3) return 89;
    if (r == 6 && c == 23) return 681;
    return Ramp(r, c);
  });

  // Each clicked cell is painted in the grey of the height it now holds: the
  // palette runs from black at the relief's lowest height (0) to white at
  // its highest (870), so a height h shows as 255 h / 870 (within the
  // palette's steps). (4, 18) kept its 666, and shows that.
  platform::Surface shot;
  ASSERT_TRUE(ReadShot(run, "brush.bmp", shot));
  auto grey = [](int h) { return 255.0 * h / 870.0; };
  for (int r = 19; r <= 21; ++r)
    for (int c = 9; c <= 11; ++c) EXPECT_NEAR(Grey(shot, CellX(c), CellY(r)), grey(425), 2);
  EXPECT_NEAR(Grey(shot, CellX(6), CellY(4)), grey(444), 2);
  EXPECT_NEAR(Grey(shot, CellX(18), CellY(4)), grey(666), 2);
  EXPECT_NEAR(Grey(shot, CellX(3), CellY(6)), grey(89), 2);
  // The brushed window's paint ends at its cells.
  EXPECT_GT(std::abs(Grey(shot, CellX(8), CellY(20)) - Grey(shot, CellX(9), CellY(20))), 20);
  EXPECT_GT(std::abs(Grey(shot, CellX(12), CellY(20)) - Grey(shot, CellX(11), CellY(20))), 20);
}

// "Height correction" (the textures' second row, sixth icon), "Replace a
// height range": the left button held from (8, 4) over columns 5 to 8 of
// row 8, a right click to end the collecting.
std::string SweepColumns5To8OfRow8() {
  return Click("775 365", 20) + "settle\n" + Click("672 371", 20) + "settle\nmove " + At(8, 4) +
         "\n" + Idle(5) + "press " + At(8, 4) + "\n" + Idle(5) + "move " + At(8, 5) + "\n" +
         Idle(5) + "move " + At(8, 6) + "\n" + Idle(5) + "move " + At(8, 7) + "\n" + Idle(5) +
         "move " + At(8, 8) + "\n" + Idle(5) + "release " + At(8, 8) + "\n" + Idle(5) +
         Click((At(14, 14) + " right").c_str(), 20) + "settle\n";
}

// In the replace dialog both limits kept, the new height 1 mm typed.
std::string ReplaceByOneMillimetre() {
  return "key Enter\n" + Idle(5) + "key Enter\n" + Idle(5) + "text \"1\"\n" + Idle(5) +
         "key Enter\n" + Idle(20) + "settle\n";
}

TEST(ReliefEditingRun, HeightCorrectionReplacesTheSweptRangeAndTiltsByTypedValues) {
  const testing::ScriptedRun run("heightfixrun");
  // "Height correction" (the textures' second row, sixth icon), "Replace a
  // height range": the left button held from (8, 4) over columns 5 to 8 of
  // row 8 collects 185 to 296 (the cell pressed on is not entered, so not
  // collected); a right click ends the collecting. The dialog offers 1.850,
  // 2.960 and their mean 2.405 mm: both limits kept, the new height typed,
  // 1 mm (100 counts). Every cell from 185 to 296, columns 5 to 8 of every
  // row, becomes 100.
  // Then "Tilt by values" (item 5): 1.15 mm from left to right (115 counts
  // over the 23 column steps: 5 a column) and 0.46 mm from bottom to top (the
  // rows, counted from the top, fall by 46 / 23 = 2 each); OK. The lowest
  // tilted cell, -46 (row 23, column 0), becomes 0: every cell gains 46.
  const std::string script =
      ReliefTabOnTheRamp(run) + SweepColumns5To8OfRow8() + run.Shot("range.bmp") +
      ReplaceByOneMillimetre() + run.Shot("replaced.bmp") + Click("775 365", 20) + "settle\n" + Click("672 455", 20) +
      "settle\ntext \"1.15\"\n" + Idle(5) + "key Enter\n" + Idle(5) + "text \"0.46\"\n" +
      Idle(5) + Click("363 14", 20) + "settle\n";
  ASSERT_EQ(run.Run(script), 0);

  const TReliefHeader h = ExpectReliefCells(run, [](int r, int c) {
    return (c >= 5 && c <= 8 ? 100 : Ramp(r, c)) - 2 * r + 5 * c + 46;
  });
  // The highest: row 0, column 23, 851 + 115 + 46.
  EXPECT_EQ(int(h.MinHeight), 0);
  EXPECT_EQ(int(h.MaxHeight), 1012);

  // The replaced relief is drawn again: the flat band (columns 5 to 7, each
  // shaded by its slope to the next) in one grey, apart from the ramp's.
  platform::Surface shot;
  ASSERT_TRUE(ReadShot(run, "replaced.bmp", shot));
  const int32_t y = CellY(9);
  const int band = Grey(shot, CellX(6), y), ramp = Grey(shot, CellX(15), y);
  // Apart by more than the two tolerances below.
  EXPECT_GT(std::abs(band - ramp), 4);
  for (int c : {5, 7}) EXPECT_NEAR(Grey(shot, CellX(c), y), band, 2) << c;
  for (int c : {1, 2, 10, 12, 20, 22}) EXPECT_NEAR(Grey(shot, CellX(c), y), ramp, 2) << c;
}

// A finished command's result stands whatever comes after it: "Replace a
// height range" (as above: columns 5 to 8 swept, 185 to 296 become 100)
// keeps the relief before it aside as its Undo copy, held until the command
// has ended; the session then idles and is closed, and the close keeps the
// replaced relief instead of giving the kept one back.
TEST(ReliefEditingRun, AReplacedHeightRangeStandsWhenTheSessionIsClosedLater) {
  const testing::ScriptedRun run("heightfixclose");
  const std::string script = ReliefTabOnTheRamp(run) + SweepColumns5To8OfRow8() +
                             ReplaceByOneMillimetre() + Idle(30) + "close\n";
  ASSERT_EQ(run.Run(script), 0);
  ExpectReliefCells(run, [](int r, int c) { return c >= 5 && c <= 8 ? 100 : Ramp(r, c); });
}

TEST(ReliefEditingRun, ReliefFloorAtHalfTheRangeRaisesTheLowCellsAndPutsTheTopAtZero) {
  const testing::ScriptedRun run("floorrun");
  // "Relief floor" (the textures' third row, first icon), "Floor height in
  // %"; in the floor window the value clicked, 50 typed, OK. The range is
  // 870 x 0.01 = 8.7 mm, half of it 4.35 mm above the lowest cell (0): the
  // floor is 435 counts. Columns 0 to 11 (up to 407) rise to it, column 12
  // (444) and the spike stay.
  const std::string script = ReliefTabOnTheRamp(run) + Click("645 397", 20) + "settle\n" +
                             Click("700 376", 20) + "settle\n" + Click("716 216", 5) +
                             "text \"50\"\n" + Idle(5) + "key Enter\n" + Idle(5) +
                             Click("762 151", 20) + "settle\n" + run.Shot("floor.bmp");
  ASSERT_EQ(run.Run(script), 0);

  const TReliefHeader h =
      ExpectReliefCells(run, [](int r, int c) { return std::max(Ramp(r, c), 435); });
  EXPECT_EQ(int(h.MinHeight), 435);
  EXPECT_EQ(int(h.MaxHeight), 870);
  EXPECT_FLOAT_EQ(float(h.MinZ), 435 * 0.01f);
  // The highest cell at Z 0.
  EXPECT_FLOAT_EQ(float(h.ZOffset), -(870 * 0.01f));

  // The relief is drawn again: the floor, columns 0 to 11, in one grey, the
  // ramp from column 12 on in another.
  platform::Surface shot;
  ASSERT_TRUE(ReadShot(run, "floor.bmp", shot));
  const int32_t y = CellY(9);
  const int floor = Grey(shot, CellX(5), y), ramp = Grey(shot, CellX(18), y);
  // Apart by more than the two tolerances below.
  EXPECT_GT(std::abs(floor - ramp), 4);
  for (int c = 0; c <= 10; ++c) EXPECT_NEAR(Grey(shot, CellX(c), y), floor, 2) << c;
  for (int c = 12; c < kRampCells; ++c) EXPECT_NEAR(Grey(shot, CellX(c), y), ramp, 2) << c;
}

TEST(ReliefEditingRun, TiltToLevelThreePointsSaysWhatToClickBesideTheReadOuts) {
  const testing::ScriptedRun run("tiltthree");
  // "Height correction", "Tilt to level three points", the pointer over a
  // cell: the read-outs stand in the drawing area's top rows, the status
  // band asks for the first of the three points. A right click leaves it.
  const std::string script = ReliefTabOnTheRamp(run) + Click("775 365", 20) + "settle\n" +
                             Click("672 434", 20) + "settle\nmove " + At(10, 10) + "\n" +
                             Idle(10) + "move " + At(12, 12) + "\n" + Idle(10) +
                             run.Shot("tilt.bmp") + Click((At(12, 12) + " right").c_str(), 20) +
                             "settle\n";
  ASSERT_EQ(run.Run(script), 0);
  ExpectReliefCells(run, Ramp);
  platform::Surface shot;
  ASSERT_TRUE(ReadShot(run, "tilt.bmp", shot));
  // "1. Click three points that become level" over both rows of the band,
  // left of the top buttons (from x 199): each row holds a dozen letters or more.
  EXPECT_TRUE(testing::LegibleText(shot, 4, 19, 196, 34, 12));
  EXPECT_TRUE(testing::LegibleText(shot, 4, 35, 196, 48, 12));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
