// The relief exchange tried as a new user would, by the real program on a
// script from an empty program folder: the relief tab, the import menu's
// "Photo" entry with a small grey GIF, 80 mm typed into the picture's size
// dialog, the relief saved as BMP and as PCX through the export menu, and a
// Kuhlmann IBL point file imported. The snapshots show the picture relief,
// the size dialog and the point relief; the written pictures and the relief
// file are checked against values worked from the fixtures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "relief/model/files/relief_header.h"
#include "support/scripted_run.h"
#include "ui/picture_builders.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Click;
using testing::Idle;
using testing::ReadWholeFile;

uint32_t Le16(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}
uint32_t Le32(const std::string& b, size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }

// 41 x 21 pixels of a grey palette (entry i is grey i): a ramp 40 + 4x and
// a raised block (+50) in columns 10..29, rows 5..14 from the top. Heights
// 40..206; the longer side spans 100 mm (cells 2.5 mm) until the user
// gives it 80 mm (cells 80 / 40 = 2 mm).
std::string GreyGif() {
  std::vector<uint32_t> palette;
  for (uint32_t i = 0; i < 256; ++i) palette.push_back(i << 16 | i << 8 | i);
  return testing::MakeGif(41, 21, palette, [](int x, int y) {
    return uint8_t(40 + 4 * x + (x >= 10 && x < 30 && y >= 5 && y < 15 ? 50 : 0));
  });
}

// Nine lines of twelve points 1 mm apart (enough cells for the relief
// view, which leaves out reliefs of 64 cells or fewer), file Z = -(0.25 x
// + 0.5 y): the reader keeps 0.25 x + 0.5 y as the depth, the relief takes
// the greatest depth (2.75 + 4 = 6.75) less the depth.
std::string PointLines() {
  std::string s;
  for (int y = 0; y < 9; ++y) {
    s += "LINE " + std::to_string(y + 1) + "\r\n";
    for (int x = 0; x < 12; ++x) {
      const int quarters = x + 2 * y;  // depth in quarter millimetres
      s += std::to_string(x) + " " + std::to_string(y) + " " + (quarters ? "-" : "") +
           std::to_string(quarters / 4) + "." + std::to_string(quarters % 4 * 25) + "\r\n";
    }
  }
  return s;
}

TEST(ReliefExchangeRun, PictureInScaledOutAsBmpAndPcxThenPointsIn) {
  const testing::ScriptedRun run("relief-exchange");
  std::ofstream(run.home / "GREY.GIF", std::ios::binary) << GreyGif();
  std::ofstream(run.home / "PTS.IBL", std::ios::binary) << PointLines();
  // The relief tab; the import menu (fifth icon of the relief objects) and
  // its "Photo" row (15th); the file typed into the file dialog.
  std::string script = Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
                       Click("723 108", 20) + Click("749 173", 20) + Click("650 473", 30) +
                       "text \"GREY.GIF\"\nkey Enter\nsettle\n";
  // The size dialog starts on its "Keep proportions" switch: Enter keeps it
  // and moves to the width, which takes the typed 80; F1 accepts.
  script += "key Enter\n" + Idle(5) + "text \"80\"\n" + Idle(5) + "key Enter\n" + Idle(5) +
            run.Shot("scale.bmp") + "key F1\nsettle\n" + run.Shot("picture.bmp");
  // The export menu (sixth icon): "Save as BMP picture" (8th row), then
  // "Save as PCX picture" (7th), each to the name OUT.
  script += Click("775 173", 20) + Click("700 326", 30) + "text \"OUT\"\nkey Enter\nsettle\n";
  script += Click("775 173", 20) + Click("700 305", 30) + "text \"OUT\"\nkey Enter\nsettle\n";
  // The import menu's Kuhlmann row (11th): the IBL file, and the new-relief
  // dialog accepted as it proposes the grid.
  script += Click("749 173", 20) + Click("650 389", 30) + "text \"PTS.IBL\"\nkey Enter\nsettle\n" +
            "key F1\nsettle\n" + run.Shot("points.bmp") + "close\n";
  ASSERT_EQ(run.Run(script), 0);
  EXPECT_EQ(ReadWholeFile(run.base / "stdout.txt").find("script step"), std::string::npos);

  // The BMP: 41 x 21, rows of 44 bytes, 2 mm cells = 500 pixels a metre,
  // the bottom row first. Grey = (h - 40) x 255 div 166.
  const std::string bmp = ReadWholeFile(run.home / "OUT.BMP");
  ASSERT_EQ(bmp.size(), 1078u + 44 * 21);
  EXPECT_EQ(Le32(bmp, 18), 41u);
  EXPECT_EQ(Le32(bmp, 22), 21u);
  EXPECT_EQ(Le32(bmp, 38), 500u);
  EXPECT_EQ(Le32(bmp, 42), 500u);
  auto pixel = [&](int fileRow, int x) { return uint8_t(bmp[1078 + 44 * fileRow + x]); };
  EXPECT_EQ(pixel(0, 0), 0);     // picture row 20, h 40
  EXPECT_EQ(pixel(0, 40), 245);  // h 200: 160 x 255 div 166
  EXPECT_EQ(pixel(10, 20), 199); // picture row 10, in the block: h 170
  EXPECT_EQ(pixel(10, 41), 0);   // padding
  // The PCX: Xmax = columns + 1, Ymax = rows, 2 mm = 12.7 dpi rounded,
  // rows of 42 bytes, then the grey palette.
  const std::string pcx = ReadWholeFile(run.home / "OUT.PCX");
  ASSERT_GT(pcx.size(), 128u + 769);
  EXPECT_EQ(Le16(pcx, 8), 42u);
  EXPECT_EQ(Le16(pcx, 10), 21u);
  EXPECT_EQ(Le16(pcx, 12), 13u);
  EXPECT_EQ(Le16(pcx, 66), 42u);
  EXPECT_EQ(uint8_t(pcx[pcx.size() - 769]), 12);

  // The point relief: 9 rows x 12 columns of 1 mm, named after the file;
  // heights 6.75 - (0.25 x + 0.5 y), the top row (Y 8) first.
  const std::string relief = ReadWholeFile(run.home / "RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + 9 * 12 * 2);
  TReliefHeader h{};
  std::memcpy(&h, relief.data(), sizeof h);
  EXPECT_EQ(h.Rows, 9);
  EXPECT_EQ(h.Columns, 12);
  EXPECT_FLOAT_EQ(h.CellX, 1.0f);
  EXPECT_FLOAT_EQ(h.CellY, 1.0f);
  EXPECT_EQ(ReliefHeaderName(h), "Kuhlmann - IBL: PTS.IBL");
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 12; ++c) {
      int16_t cell = 0;
      std::memcpy(&cell, relief.data() + 128 + 2 * (r * 12 + c), 2);
      const double y = 8 - r;
      EXPECT_NEAR(cell * double(h.HeightStep), 6.75 - (0.25 * c + 0.5 * y), 0.001) << r << c;
    }

  platform::Surface scale, picture, points;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "scale.bmp").string(), scale),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "picture.bmp").string(), picture),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "points.bmp").string(), points),
            platform::BmpError::None);
  // The size dialog stands at the left (X 0 to 440, Y 160 to 265) over the
  // picture relief, which fills the drawing area below it.
  EXPECT_NE(scale.At(200, 230), picture.At(200, 230));
  EXPECT_NE(picture.At(300, 450), points.At(300, 450));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
