// Placing and cutting a relief as a new user would, by the real program on a
// script, from an empty program folder: the relief module from the Modules
// menu, a relief file opened, its zero point set to the centre of its top
// (code 5) in the placement menu's picture, the work area fitted to it, a
// 10 x 10 mm rectangle around the new zero point cut out with the extract
// dialog, then the volume shown. Menus are reached by their Alt letters; the
// picture menus take no letters, so their rows are clicked. The final
// relief is the cut rectangle with its top at Z 0; the snapshots show the
// zero-point picture with its marker, the extract box with its values and
// the volume box.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "relief/model/files/relief_header.h"
#include "support/pixel_checks.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;

constexpr int kRows = 31, kColumns = 41;

// Stored row r (from the top), column c of the fixture: 41 x 31 cells of
// 0.5 mm (20 x 15 mm), step 0.01, at the origin: a band of 100 in columns
// 0..4, a plateau of 200 in columns 15..25 and rows 10..20 with a block of
// 400 in columns 19..21 and rows 14..16 at its centre, elsewhere 0.
int16_t FixtureCell(int r, int c) {
  if (c >= 19 && c <= 21 && r >= 14 && r <= 16) return 400;
  if (c >= 15 && c <= 25 && r >= 10 && r <= 20) return 200;
  return c <= 4 ? 100 : 0;
}

std::string Fixture() {
  TReliefHeader h{};
  FillReliefHeader(h, kRows, kColumns, 0, 400, 0.5f, 0.5f, 0.01f, 0, 0, 0, "PLATE");
  std::string b(reinterpret_cast<const char*>(&h), sizeof h);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const int16_t v = FixtureCell(r, c);
      b.append(reinterpret_cast<const char*>(&v), 2);
    }
  return b;
}

platform::Surface Snapshot(const testing::ScriptedRun& run, const char* name) {
  platform::Surface s;
  EXPECT_EQ(platform::ReadBmpFile((run.base / name).string(), s), platform::BmpError::None)
      << name;
  return s;
}

bool Red(uint32_t p) { return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) < 80 && (p & 0xFF) < 80; }

TEST(PlacementExtractRun, ZeroPointAtTheTopCentreThenACutOfTenByTenAndItsVolume) {
  const testing::ScriptedRun run("placement-extract");
  std::ofstream(run.home / "PLATE.ZRL", std::ios::binary) << Fixture();
  // In the 1280 x 800 window: the relief module's pop-up menus open below
  // their bar entries with rows of 17 pixels from Y 28; the placement menu
  // opens at the pointer with its rows of 21 pixels from 38 pixels below it;
  // the zero-point window stands left of the drawing area's right edge
  // (1103), its picture at (986, 38 below the pointer's Y - 32).
  std::string script = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10);
  script += "key Alt+M\n" + Idle(20) + "key Esc\n" + Idle(10) + "key E\n" + Idle(60);
  // Objects, "Open relief" (row 2); the file by its name.
  script += "key Alt+O\n" + Idle(20) + Click("90 45", 30);
  script += "text \"PLATE.ZRL\"\n" + Idle(5) + "key Enter\n" + "settle\n";
  // Textures, "Placement" (row 18), "Relief zero point" (item 5): the picture
  // marks the code of the relief as it lies (left, front, bottom at 0).
  const std::string placement = "key Alt+T\n" + Idle(20) + Click("120 317", 30);
  script += placement + Click("190 407", 30) + run.Shot("zero.bmp");
  // The centre of the top face (50, 32 in the picture), then the Z warning's
  // notice.
  script += Click("1036 445", 30) + "key Enter\n" + "settle\n";
  // The picture again: the marker now stands on code 5; the right button
  // leaves it.
  script += placement + Click("190 407", 30) + run.Shot("zero_set.bmp");
  script += "click 1036 445 right\nsettle\n";
  // "Fit to the drawing" (item 1): the work area becomes the relief's frame,
  // X -10..10 over pixels 40..1008.
  script += placement + Click("190 323", 10) + "settle\n";
  // Exchange, "Extract with limits" (row 13); the corners typed; the dialog.
  script += "key Alt+E\n" + Idle(20) + Click("300 232", 30);
  script += "text \"-5 -5\"\n" + Idle(5) + "key Enter\n" + Idle(30);
  script += "text \"5 5\"\n" + Idle(5) + "key Enter\n" + Idle(30) + run.Shot("extract.bmp");
  // "Extract" (item 10 of the dialog); then Milling, "Relief volume" (row 21).
  script += Click("1150 324", 10) + "settle\n" + run.Shot("cut.bmp");
  script += "key Alt+M\n" + Idle(20) + Click("180 368", 10) + "settle\n" + run.Shot("volume.bmp");
  script += "key Enter\n" + Idle(20);
  ASSERT_EQ(run.Run(script, "1280x800"), 0);
  EXPECT_EQ(testing::ReadWholeFile(run.base / "stdout.txt").find("script step"),
            std::string::npos);

  // Code 5 put the origin at (-20 / 2, -15 / 2) = (-10, -7.5) and the Z
  // offset at -400 x 0.01 = -4. The box from (-5, -5) to (5, 5) keeps the
  // columns round(5 / 0.5) = 10 up to round(15 / 0.5) = 30 and the rows from
  // the top 31 - round(12.5 / 0.5) = 6 up to 31 - round(2.5 / 0.5) = 26,
  // each range without its end: 20 x 20 cells whose first lies at
  // (-10 + 10 x 0.5, -7.5 + (31 - 26) x 0.5) = (-5, -5). Their lowest count
  // is 0, so the Z offset stays -4: the plateau's top lies at Z 0.
  const std::string relief = testing::ReadWholeFile(run.home / "RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + 20 * 20 * 2);
  TReliefHeader h{};
  std::memcpy(&h, relief.data(), sizeof h);
  EXPECT_EQ(h.Rows, 20);
  EXPECT_EQ(h.Columns, 20);
  EXPECT_FLOAT_EQ(h.CellX, 0.5f);
  EXPECT_FLOAT_EQ(h.CellY, 0.5f);
  EXPECT_FLOAT_EQ(h.OriginX, -5.0f);
  EXPECT_FLOAT_EQ(h.OriginY, -5.0f);
  EXPECT_FLOAT_EQ(h.ZOffset, -4.0f);
  EXPECT_EQ(h.MinHeight, 0);
  EXPECT_EQ(h.MaxHeight, 400);
  // Its cells span the cut rectangle: from the origin 20 cells of 0.5 mm to
  // (5, 5), as the dialog's "mm edge" unit measures a relief.
  EXPECT_FLOAT_EQ(h.OriginX + h.Columns * h.CellX, 5.0f);
  EXPECT_FLOAT_EQ(h.OriginY + h.Rows * h.CellY, 5.0f);
  // The cells are the fixture's rows 6..25 and columns 10..29: the whole
  // plateau, nothing of the band. (Their volume, (112 x 200 + 9 x 400) x
  // 0.01 x 0.25 = 65 mm3, is what the volume box shows.)
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 20; ++c) {
      int16_t v = 0;
      std::memcpy(&v, relief.data() + 128 + (r * 20 + c) * 2, 2);
      EXPECT_EQ(v, FixtureCell(r + 6, c + 10)) << r << ", " << c;
    }

  // The zero-point picture: the marker, a red block of 8 x 7 pixels with a
  // cross, stands first on code 32 (picture point (50, 82), screen (1036,
  // 495)) and, once chosen, on code 5 (1036, 445); its block is filled.
  const platform::Surface zero = Snapshot(run, "zero.bmp");
  const platform::Surface set = Snapshot(run, "zero_set.bmp");
  EXPECT_TRUE(Red(zero.At(1034, 493)));
  EXPECT_FALSE(Red(zero.At(1034, 443)));
  EXPECT_TRUE(Red(set.At(1034, 443)));
  EXPECT_FALSE(Red(set.At(1034, 493)));
  // The extract box, drawn over the relief at X -5 and 5 (pixels 282 and
  // 766 at 48.4 pixels a millimetre), the relief's extent in the status line
  // and the dialog's rows of values.
  const platform::Surface extract = Snapshot(run, "extract.bmp");
  EXPECT_TRUE(testing::AnyBluish(extract, 279, 420, 285, 420));
  EXPECT_TRUE(testing::AnyBluish(extract, 763, 420, 769, 420));
  EXPECT_TRUE(testing::LegibleText(extract, 8, 34, 500, 47, 50));
  for (const int y : {156, 198, 261})
    EXPECT_TRUE(testing::LegibleText(extract, 1200, y - 6, 1255, y + 6, 5)) << y;
  // The volume box with its two lines over the cut relief.
  const platform::Surface volume = Snapshot(run, "volume.bmp");
  const platform::Surface cut = Snapshot(run, "cut.bmp");
  EXPECT_TRUE(testing::LegibleText(volume, 520, 377, 810, 406, 60));
  EXPECT_NE(volume.At(480, 420), cut.At(480, 420));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
