// A new user's first own letter, run by the real program with a script: a
// "T" of two lines lies in layer 0; it is selected, the font editor opened
// (the cell shows it at once), a new font MYFONT made, the T stored as "T"
// through the chooser, the editor left, and "T" typed in the sign editor
// with the new font.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fonts/font_format.h"
#include "fonts/text_records.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Click;
using testing::Idle;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutRecord(std::string& out, uint8_t op, float x, float y) {
  out.push_back(char(op));
  for (float v : {x, y, 0.0f}) {
    char b[4];
    std::memcpy(b, &v, 4);
    out.append(b, 4);
  }
}

uint32_t Rgb(const platform::Surface& s, int32_t x, int32_t y) { return s.At(x, y) & 0xFFFFFF; }
bool Red(const platform::Surface& s, int32_t x, int32_t y) {
  const uint32_t p = Rgb(s, x, y);
  return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
}
bool Cyan(const platform::Surface& s, int32_t x, int32_t y) {
  const uint32_t p = Rgb(s, x, y);
  return ((p >> 16) & 0xFF) < 120 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200;
}
bool Dark(const platform::Surface& s, int32_t x, int32_t y) {
  const uint32_t p = Rgb(s, x, y);
  return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 100;
}

TEST(FontEditorRun, ALetterDrawnInTheDrawingBecomesALetterOfANewFont) {
  const testing::ScriptedRun run("fonteditor");
  // The T: a bar from (0, 10) to (6, 10) and a stem from (3, 10) to (3, 0).
  std::string layer;
  PutRecord(layer, 11, 0, 10);
  PutRecord(layer, 10, 6, 10);
  PutRecord(layer, 11, 3, 10);
  PutRecord(layer, 10, 3, 0);
  std::ofstream(run.home / "Layer0.TMP", std::ios::binary) << layer;

  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Edit, "Select all"; Modules, "Font editor".
      Click("41 10", 5) + Click("87 28", 10) + Click("215 10", 5) + Click("255 215", 30) +
      // "New font": the name MYFONT, then the font list sorted by file name.
      Click("896 92", 30) + "text \"MYFONT\"\n" + Idle(10) + "key Enter\n" + Idle(30) +
      Click("936 104", 30) + run.Shot("cell.bmp") +
      // "Store character": T in the chooser.
      Click("911 126", 30) + "text \"T\"\n" + Idle(20) + run.Shot("chooser.bmp") +
      "key Enter\n" + Idle(30) +
      // "Leave editor"; Text, "Text": the sign editor, its font MYFONT (the
      // third of the list, after G1500010 and LG1052), "T" typed, typing and
      // editor ended.
      Click("904 500", 30) + Click("139 10", 5) + Click("172 28", 30) + Click("900 126", 30) +
      "key Down\n" + Idle(5) + "key Down\n" + Idle(5) + "key Enter\n" + Idle(30) + "text \"T\"\n" + Idle(20) +
      "key Esc\n" + Idle(10) + "key B\n" + Idle(30) + run.Shot("plate.bmp") + "close\n";
  EXPECT_EQ(run.Run(script, "1024x768"), 0);

  // The font: glyph 84 of the four records as 9-byte records, width 6.
  const std::string font = ReadAll(run.home / "MYFONT.ZZE");
  ASSERT_GE(font.size(), size_t(kFontHeaderSize));
  TFontFileHeaderRec h;
  std::memcpy(&h, font.data(), kFontHeaderSize);
  EXPECT_EQ(CharOffset(h, 85) - CharOffset(h, 84), 36);
  EXPECT_EQ(CharWidthStored(h, 84), 600);
  EXPECT_EQ(font.size(), size_t(kFontHeaderSize + 36));

  // The sign's one line: "T" in the new font.
  const std::string sign = ReadAll(run.home / "ZS01.TMP");
  ASSERT_GE(sign.size(), 379u + sizeof(TTextLineRec));
  TTextLineRec line;
  std::memcpy(&line, sign.data() + 379, sizeof line);
  EXPECT_EQ(TextLineText(line), "T");
  EXPECT_NE(TextLineFont(line).find("MYFONT"), std::string::npos) << TextLineFont(line);

  platform::Surface cell, chooser, plate;
  ASSERT_EQ(platform::ReadBmpFile((run.base / "cell.bmp").string(), cell), platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "chooser.bmp").string(), chooser),
            platform::BmpError::None);
  ASSERT_EQ(platform::ReadBmpFile((run.base / "plate.bmp").string(), plate), platform::BmpError::None);
  // The cell: seven guide lines across the drawing area make at least five
  // rows of cyan (two pairs lie 0.15 units apart), and the T in red: a bar
  // of six units, two thirds of the cell's nine units above the baseline
  // row, and a stem.
  int guideRows = 0, barRows = 0, stemColumns = 0;
  for (int32_t y = 60; y < 768; ++y) {
    int cyan = 0, red = 0;
    for (int32_t x = 0; x < 840; ++x) {
      cyan += Cyan(cell, x, y);
      red += Red(cell, x, y);
    }
    guideRows += cyan > 600;
    barRows += red > 150;
  }
  for (int32_t x = 0; x < 840; ++x) {
    int red = 0;
    for (int32_t y = 60; y < 768; ++y) red += Red(cell, x, y);
    stemColumns += red > 250;
  }
  EXPECT_GE(guideRows, 5);
  EXPECT_GE(barRows, 1);
  EXPECT_GE(stemColumns, 1);
  // The chooser: the cell of code 84 (row 1, column 84 - 31 = 53, x 424 to
  // 431, y 20 to 31) highlighted; the next cell white.
  EXPECT_TRUE(Dark(chooser, 427, 25));
  EXPECT_TRUE(Dark(chooser, 430, 29));
  EXPECT_EQ(Rgb(chooser, 435, 25), 0xFFFFFFu);
  // The letter on the plate: the T's stem at X 50 of the plate (pixel 386),
  // from the cap line down.
  int stem = 0;
  for (int32_t y = 140; y < 200; ++y)
    for (int32_t x = 384; x <= 388; ++x) stem += Dark(plate, x, y) ? 1 : 0;
  EXPECT_GE(stem, 40);
  if (const char* dir = std::getenv("ZARN_LOOK_DIR"))
    for (const char* n : {"cell.bmp", "chooser.bmp", "plate.bmp"})
      fs::copy_file(run.base / n, fs::path(dir) / (std::string("fonteditor_") + n),
                    fs::copy_options::overwrite_existing);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
