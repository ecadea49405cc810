// An STL model made into a relief and written out again, as a user does it,
// by the real program on a script from an empty program folder: the relief
// tab, the import menu's STL row, the file typed into the file dialog, the
// model turned by 90 degrees with the mouse wheel in the placement dialog,
// OK, cells of 1 x 1.5 mm typed into the new-relief dialog, Yes to the shift
// of the top to Z 0, and then the relief exported as "STL (CAD)" with a
// tolerance of 0.05 mm. The relief's cells and the written STL are checked
// against values worked from the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "foundation/settings_file.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "relief/model/files/relief_header.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;
using testing::ReadWholeFile;

// A staircase of three boxes side by side along X, 8.5 mm deep in Y: X 0 to
// 9 is 1 mm high, 9 to 21 2 mm, 21 to 30 3 mm; each box as its twelve
// facets in text form.
std::string Staircase() {
  std::string s = "solid stairs\n";
  auto box = [&](float x0, float x1, float h) {
    const float y0 = 0, y1 = 8.5f;
    auto corner = [&](int k) {
      return std::to_string(k & 1 ? x1 : x0) + " " + std::to_string(k & 2 ? y1 : y0) + " " +
             std::to_string(k & 4 ? h : 0.0f);
    };
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads)
      for (const auto& t : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}}) {
        s += " facet normal 0 0 0\n  outer loop\n";
        for (int k : t) s += "   vertex " + corner(k) + "\n";
        s += "  endloop\n endfacet\n";
      }
  };
  box(0, 9, 1);
  box(9, 21, 2);
  box(21, 30, 3);
  return s + "endsolid stairs\n";
}

float FloatAt(const std::string& b, size_t at) {
  float v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

TEST(StlReliefRun, AStaircaseTurnedByTheWheelBecomesTheReliefAndGoesOutAsStl) {
  testing::ScriptedRun run("stl-relief");
  std::ofstream(run.home / "STAIRS.STL", std::ios::binary) << Staircase();
  // The relief tab; the import menu (fifth icon of the relief objects) and
  // its "STL" row (13th); the file typed into the file dialog.
  std::string script = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
                       Click("723 108", 100) + Click("749 173", 20) + Click("650 431", 30) +
                       "text \"STAIRS.STL\"\nkey Enter\nsettle\n";
  // Eighteen notches of 5 degrees turn angle XY, open for typing, to 90;
  // the tick in the dialog's title bar accepts.
  script += "wheel 18\n" + Idle(10) + "settle\n" + run.Shot("placement.bmp") +
            Click("762 96", 30) + "settle\n";
  // The new-relief dialog: Tab to the cell sizes (the seventh and eighth
  // fields), 1 and 1.5 typed, F1 accepts; J to the shift question, Enter
  // to the Z-warning notice that follows it.
  script += "key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\ntext \"1\"\nkey Tab\n"
            "text \"1.5\"\n" +
            Idle(5) + run.Shot("size.bmp") + "key F1\nsettle\nkey J\n" + Idle(10) +
            "settle\nkey Enter\n" + Idle(10) + "settle\n" + run.Shot("relief.bmp");
  // The export menu (sixth icon) and its "STL (CAD)" row (2nd): the name
  // OUT, then 0.05 typed over the tolerance.
  script += Click("775 173", 20) + Click("650 200", 30) + "text \"OUT\"\nkey Enter\n" + Idle(10) +
            "settle\ntext \"0.05\"\n" + Idle(5) + "key Enter\n" + Idle(10) + "settle\n" +
            run.Shot("exported.bmp") + "close\n";
  ASSERT_EQ(run.Run(script), 0);
  EXPECT_EQ(ReadWholeFile(run.base / "stdout.txt").find("script step"), std::string::npos);

  // The model spans X 0..30, Y 0..8.5, Z 0..3; it turns about the middle
  // (15, 4.25), counter-clockwise: X' = 19.25 - Y, from 10.75 to 19.25, and
  // Y' = X - 10.75, from -10.75 to 19.25, the steps now rising along Y'
  // with their edges at Y' -1.75 and 10.25. The work area takes 5 % of the
  // larger half size (0.75) on every side: X' 10..20, Y' -11.5..20, so 1 mm
  // cells give 11 columns and 1.5 mm cells 22 rows. Range 3 mm: the height
  // step for 6 mm is 0.0002, the top count 15000; Yes moves the top (15000
  // x 0.0002 = 3) to Z 0.
  const std::string relief = ReadWholeFile(run.home / "RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + 11u * 22u * 2u);
  TReliefHeader h{};
  std::memcpy(&h, relief.data(), sizeof h);
  EXPECT_EQ(int(h.Columns), 11);
  EXPECT_EQ(int(h.Rows), 22);
  EXPECT_FLOAT_EQ(+h.CellX, 1.0f);
  EXPECT_FLOAT_EQ(+h.CellY, 1.5f);
  EXPECT_FLOAT_EQ(+h.HeightStep, 0.0002f);
  EXPECT_NEAR(+h.OriginX, 10.0, 1e-3);
  EXPECT_NEAR(+h.OriginY, -11.5, 1e-3);
  EXPECT_NEAR(+h.ZOffset, -3.0, 1e-4);
  EXPECT_EQ(int(h.MaxHeight), 15000);
  EXPECT_EQ(ReliefHeaderName(h), "STL #ZKORR 3.0000");
  // Column c stands at X' 10 + c: columns 1 to 9 lie on the model, 0 and 10
  // (0.75 mm beyond its sides) keep the floor. Row k from the bottom stands
  // at Y' -11.5 + 1.5 k: rows 1 to 6 on the first step, 7 to 14 on the
  // second, 15 to 20 on the third, 0 and 21 beyond its ends. Stored top row
  // first: stored row r is k = 21 - r.
  auto expected = [](int r, int c) {
    const int k = 21 - r;
    if (c < 1 || c > 9 || k < 1 || k > 20) return 0;
    return k <= 6 ? 5000 : k <= 14 ? 10000 : 15000;
  };
  for (int r = 0; r < 22; ++r)
    for (int c = 0; c < 11; ++c) {
      int16_t cell = 0;
      std::memcpy(&cell, relief.data() + 128 + 2 * (r * 11 + c), 2);
      EXPECT_NEAR(cell, expected(r, c), 1) << "row " << r << " column " << c;
    }

  // The export: blocks of 2 x 2 cells (the smaller of ceil(11 / 6) and
  // ceil(22 / 6)) from the top left; the block column from column 10 has
  // no width and is left out, the last block row (rows 20 and 21) is one
  // cell high. Three block columns lie inside the model's sides (columns 2
  // to 8), two over a side (0 to 2, 8 to 10); three block rows cross a
  // step edge (rows 0 to 2, 6 to 8, 14 to 16), eight do not. A flat block
  // (a bilinear patch within 0.05 mm) is one quad; any other, at most 2 x 2
  // cells, tries its top, bottom, left and right halves: a flat one and the
  // two quarters of the other half, else four quarters (a quarter without
  // height left out).
  // - Inside, no edge: flat, 1. Inside, over an edge: the top half (two
  //   rows) is flat, 3. 3 x (8 x 1 + 3 x 3) = 51.
  // - Over a side, no edge: the left half (two columns) is flat, 3; in the
  //   one-row block row one of its quarters has no height, 2. Over a side
  //   and an edge: no half is flat, 4. 2 x (7 x 3 + 2 + 3 x 4) = 70.
  // 121 quads, two facets each.
  const std::string stl = ReadWholeFile(run.home / "OUT.STL");
  ASSERT_EQ(stl.size(), 84u + 242u * 50u);
  uint32_t count = 0;
  std::memcpy(&count, stl.data() + 80, 4);
  EXPECT_EQ(count, 242u);
  const std::string head = "VNS: STL #ZKORR 3.0000";
  EXPECT_EQ(stl.substr(0, head.size()), head);
  EXPECT_EQ(stl.find_first_not_of('\0', head.size()), 80u);
  float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
  for (size_t at = 84; at < stl.size(); at += 50)
    for (int v = 0; v < 3; ++v)
      for (int k = 0; k < 3; ++k) {
        const float x = FloatAt(stl, at + 12 + 12 * v + 4 * k);
        low[k] = std::min(low[k], x);
        high[k] = std::max(high[k], x);
      }
  // The grid corners: X 10..20, Y -11.5..20, Z from the floor (-3) to the
  // top (0).
  EXPECT_NEAR(low[0], 10.0, 1e-3);
  EXPECT_NEAR(high[0], 20.0, 1e-3);
  EXPECT_NEAR(low[1], -11.5, 1e-3);
  EXPECT_NEAR(high[1], 20.0, 1e-3);
  EXPECT_NEAR(low[2], -3.0, 1e-3);
  EXPECT_NEAR(high[2], 0.0, 1e-3);
  // The typed tolerance is the one kept for the next export.
  const std::string settings = ReadWholeFile(run.home / "ZARN.PAR");
  ASSERT_EQ(settings.size(), size_t(kSettingsSize));
  EXPECT_FLOAT_EQ(FloatAt(settings, size_t(GetSectionOffset(55)) + 4), 0.05f);

  // The rasterising's progress bar is gone once the relief stands: the
  // field at the top right of the side panel is one colour again.
  platform::Surface shot;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "relief.bmp").string(), shot),
            platform::BmpError::None);
  int marks = 0;
  for (int32_t y = 53; y < 67; ++y)
    for (int32_t x = 627; x < 797; ++x) marks += shot.At(x, y) != shot.At(627, 53) ? 1 : 0;
  EXPECT_EQ(marks, 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
