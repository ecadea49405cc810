// The character picker, the side offsets of a character and the ZEI
// drawing exchange tried as a new user would, by the real program on a
// script. First run: in the sign editor "AV" is typed, Ctrl+B at its start
// narrows "A" by an end offset of -0.5, F5 inserts "Ä" from the picker and
// a second F5 is cancelled; the editor is left and opened again. Second
// run: a drawing is exported as ZEI and imported back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fonts/font_format.h"
#include "fonts/text_records.h"
#include "foundation/element_records.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/build_paths.h"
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

TFontFileHeaderRec FontHeader(const fs::path& p) {
  const std::string bytes = ReadAll(p);
  TFontFileHeaderRec h{};
  if (bytes.size() >= sizeof h) std::memcpy(&h, bytes.data(), sizeof h);
  return h;
}

platform::Surface Picture(const testing::ScriptedRun& run, const char* name) {
  platform::Surface s;
  EXPECT_EQ(platform::ReadBmpFile((run.base / name).string(), s), platform::BmpError::None)
      << name;
  return s;
}

constexpr uint32_t kMarkColour = 0xFF57FF;

// In a window of 800 x 600 the drawing area starts at (40, 68): the picker
// window at (41, 69), the cell of code c at (49 + 20 (c - 32) mod 32,
// 99 + 31 (c - 32) div 32), its cancel button from x 672 to 694 at y 73 to
// 94; the side-offset menu at (396, 31), its items 21 pixels apart.
TEST(CharacterPickerRun, OffsetsPickerAndTheReopenedSign) {
  const testing::ScriptedRun run("picker");
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Text menu, the sign editor; "AV" typed, the cursor before "A".
      Click("139 10", 5) + Click("172 28", 30) + "text \"AV\"\n" + Idle(20) + "key Home\n" +
      Idle(10) +
      // Ctrl+B: the end offset -0.5, the preview looked at, applied.
      "key Ctrl+B\n" + Idle(20) + Click("426 66", 20) + "text \"-0.5\"\n" + Idle(5) +
      "key Enter\n" + Idle(20) + run.Shot("preview.bmp") + Click("426 87", 30) +
      // F5 at the end: the pointer over "Ä" (142), then a click on it.
      "key End\n" + Idle(10) + "key F5\n" + Idle(20) + "move 339 207\n" + Idle(10) +
      run.Shot("picker.bmp") + Click("339 207", 20) +
      // F5 again, the cancel button: nothing is inserted.
      "key F5\n" + Idle(20) + Click("683 83", 20) +
      // Leave the sign editor and open it again.
      "key Esc\n" + Idle(10) + "key Esc\n" + Idle(20) + Click("139 10", 5) +
      Click("172 28", 30) + run.Shot("reopened.bmp") + "key Esc\n" + Idle(10) + "key Esc\n" +
      Idle(10) + "close\n";
  EXPECT_EQ(run.Run(script), 0);

  // The sign's line holds "AV" and the picked "Ä", nothing from the cancel.
  const std::string sign = ReadAll(run.home / "ZS01.TMP");
  ASSERT_GE(sign.size(), 379u + sizeof(TTextLineRec));
  TTextLineRec line;
  std::memcpy(&line, sign.data() + 379, sizeof line);
  EXPECT_EQ(TextLineText(line), "AV\x8e");

  // "A" of the font is 0.5 narrower than the shipped one; the rest is as shipped.
  const TFontFileHeaderRec shipped = FontHeader(fs::path(ZARN_SHIPPED) / "G1500010.ZZE");
  const TFontFileHeaderRec font = FontHeader(run.home / "G1500010.ZZE");
  EXPECT_EQ(CharWidthStored(font, 'A'), CharWidthStored(shipped, 'A') - 50);
  EXPECT_EQ(CharWidthStored(font, 'V'), CharWidthStored(shipped, 'V'));

  // The preview: its two marks stand the new width of "A" apart, 350 / 45
  // pixels a unit.
  const platform::Surface preview = Picture(run, "preview.bmp");
  std::vector<int32_t> marks;
  for (int32_t x = 40; x < 390; ++x)
    if ((preview.At(x, 150) & 0xFFFFFF) == kMarkColour) marks.push_back(x);
  ASSERT_EQ(marks.size(), 2u);
  const float width = float(CharWidthStored(shipped, 'A')) / 100.0f - 0.5f;
  EXPECT_NEAR(float(marks[1] - marks[0]), width * 350.0f / 45.0f, 1.0f);

  // The picker with the pointer over "Ä": the box at the right end of its
  // title (x 596 to 668) is cleared to white and the code written into it.
  const platform::Surface picker = Picture(run, "picker.bmp");
  int dark = 0, white = 0;
  for (int32_t y = 74; y < 90; ++y)
    for (int32_t x = 598; x < 666; ++x) {
      const uint32_t c = picker.At(x, y) & 0xFFFFFF;
      dark += c == 0 ? 1 : 0;
      white += c == 0xFFFFFF ? 1 : 0;
    }
  EXPECT_GT(dark, 20);
  EXPECT_GT(white, 700);
}

TEST(CharacterPickerRun, ADrawingExportedAsZeiComesBackThroughTheImport) {
  const testing::ScriptedRun run("zeiexchange");
  const std::vector<TElementRec> drawing = {
      {11, 10, 10, 0}, {10, 30, 10, 0}, {10, 30, 25.5f, 0}, {11, 40, 10, 0}, {10, 55.25f, 20, 0}};
  {
    std::ofstream out(run.home / "Layer0.TMP", std::ios::binary);
    for (const TElementRec& r : drawing) {
      uint8_t b[13];
      EncodeElementRec(r, b);
      out.write(reinterpret_cast<const char*>(b), 13);
    }
  }
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Export as graphic, layer 0, the whole list, "Zeichen *.ZEI" as DRAW.
      Click("749 332", 10) + Click("599 25", 10) + Click("720 167", 10) + Click("690 59", 20) +
      "text \"DRAW\"\n" + Idle(5) + "key Enter\n" + Idle(30) + Click("783 35", 10) +
      Click("783 80", 10) +
      // File, Import, the whole list, "Lade *.ZEI": DRAW01.ZEI, its "A".
      Click("16 10", 10) + Click("60 130", 10) + Click("185 199", 10) + Click("316 185", 20) +
      "text \"DRAW01.ZEI\"\n" + Idle(5) + "key Enter\n" + Idle(30) + "key Enter\n" + Idle(30) +
      run.Shot("reimported.bmp") + "close\n";
  EXPECT_EQ(run.Run(script), 0);

  // 5 records of 10 bytes behind the 627 bytes of name and table, and a 0.
  EXPECT_EQ(ReadAll(run.home / "DRAW01.ZEI").size(), 678u);
  const std::string layer = ReadAll(run.home / "Layer0.TMP");
  ASSERT_EQ(layer.size(), 2 * drawing.size() * 13);
  for (size_t i = 0; i < drawing.size(); ++i) {
    const TElementRec r =
        DecodeElementRec(reinterpret_cast<const uint8_t*>(layer.data()) + 13 * (drawing.size() + i));
    EXPECT_EQ(int(r.Op), int(drawing[i].Op)) << i;
    EXPECT_FLOAT_EQ(float(r.X), float(drawing[i].X)) << i;
    EXPECT_FLOAT_EQ(float(r.Y), float(drawing[i].Y)) << i;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
