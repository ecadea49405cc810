#include "ui/text_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/sound_events.h"
#include "platform/audio.h"
#include "support/headless_window.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::Framebuffer;
using platform::Pixel;
using platform::RgbToPixel;

constexpr Pixel kWhite = 0xFFFFFF;
constexpr Pixel kBlack = 0x000000;
constexpr Pixel kSymbolPixel = 0x0C0C0C;  // grey value 12

class TextCellsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zarn::testing::EnsureHeadlessWindow(800, 600);
    ResetWriteMode();
    SetLineStyle(0, 0xFFFF, 1);
    SetColor(274);
    Framebuffer().Fill(kWhite);
    MovePending = 0;
  }
  void TearDown() override { RecordDrawing(nullptr); }

  static Pixel At(int32_t x, int32_t y) { return Framebuffer().At(x, y); }
  // Pixels of the box x1..x2, y1..y2 (inclusive) that have the colour.
  static int Count(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Pixel p) {
    int n = 0;
    for (int32_t y = y1; y <= y2; ++y)
      for (int32_t x = x1; x <= x2; ++x) n += At(x, y) == p;
    return n;
  }
  static int CountNot(Pixel p) {
    int n = 0;
    for (Pixel q : Framebuffer().pixels) n += q != p;
    return n;
  }
  // The 8 x 7 cell at (x, y) as text: '#' a symbol pixel, '.' white, '?' other.
  static std::vector<std::string> Picture(int32_t x, int32_t y) {
    std::vector<std::string> rows;
    for (int32_t r = 0; r < 7; ++r) {
      std::string row;
      for (int32_t c = 0; c < 8; ++c) {
        const Pixel p = At(x + c, y + r);
        row += p == kSymbolPixel ? '#' : p == kWhite ? '.' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(TextCellsTest, EmptyTextWritesNoBox) {
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  WriteTextCell(3, 2, "", false, 274, 272);
  WriteTextCell(3, 2, "", true, 274, 272);
  WriteTextCellPlain(3, 2, "", 274, 272);
  WriteTextCellRGBBox(3, 2, "", false, 0x000000, 0x00FF00);
  ClearTextCells(3, 2, 0, 0x00FF00);
  ClearTextCells(3, 2, -4, 0x00FF00);
  RecordDrawing(nullptr);
  EXPECT_EQ(CountNot(kWhite), 0);
  for (const TDrawCall& call : log) {
    EXPECT_NE(call.op, "FillBarRGB");
    EXPECT_NE(call.op, "DrawFilledRect");
  }
}

TEST_F(TextCellsTest, BoxCoversItsCellsExactly) {
  // Column 2, row 3, three characters: x 16..39, y 52..63.
  WriteTextCell(2, 3, "   ", false, 274, 272);
  const Pixel grey = RgbToPixel(ColourOfNumber(272));
  EXPECT_EQ(Count(16, 52, 39, 63, grey), 24 * 12);
  EXPECT_EQ(CountNot(kWhite), 24 * 12);
  // A dashed, wide pen left over from earlier drawing does not show at the border.
  Framebuffer().Fill(kWhite);
  SetLineStyle(4, 0x3333, 3);
  WriteTextCell(2, 3, "   ", false, 274, 272);
  EXPECT_EQ(Count(16, 52, 39, 63, grey), 24 * 12);
  EXPECT_EQ(CountNot(kWhite), 24 * 12);
  // The same cells by RGB.
  Framebuffer().Fill(kWhite);
  ClearTextCells(2, 3, 3, 0x00FF00);
  EXPECT_EQ(Count(16, 52, 39, 63, RgbToPixel(0x00FF00)), 24 * 12);
  EXPECT_EQ(CountNot(kWhite), 24 * 12);
}

TEST_F(TextCellsTest, PanelColourBoxAndItsInversion) {
  // Cells (1, 1) and (2, 1): the box x 8..23, y 20..31. The text is smoothed,
  // so its colour is checked at the device call and its pixels by count.
  const Pixel panel = RgbToPixel(PanelColour);
  const Pixel grey260 = RgbToPixel(ColourOfNumber(260));
  ASSERT_NE(panel, grey260);
  struct Case {
    bool highlighted;
    Pixel box;
    int16_t ink;
  } cases[] = {{false, panel, 274}, {true, kBlack, 260}};
  for (const Case& c : cases) {
    Framebuffer().Fill(kWhite);
    std::vector<TDrawCall> log;
    RecordDrawing(&log);
    WriteTextCell(1, 1, "MW", c.highlighted, 274, 260);
    RecordDrawing(nullptr);
    // The box's bottom row lies below the capitals.
    EXPECT_EQ(Count(8, 31, 23, 31, c.box), 16) << c.highlighted;
    EXPECT_EQ(CountNot(kWhite), 16 * 12) << c.highlighted;
    EXPECT_GT(16 * 12 - Count(8, 20, 23, 31, c.box), 30) << c.highlighted;
    int texts = 0;
    for (const TDrawCall& call : log) {
      if (call.op != "OutTextXY") continue;
      ++texts;
      EXPECT_EQ(call.colour, c.ink) << c.highlighted;
    }
    EXPECT_EQ(texts, 2);
  }
  // Box colour 260 highlighted is the panel colour too.
  Framebuffer().Fill(kWhite);
  WriteTextCell(1, 1, "MW", true, 260, 274);
  EXPECT_EQ(Count(8, 31, 23, 31, panel), 16);
}

TEST_F(TextCellsTest, CharactersGoCellByCell) {
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  WriteTextCellTransparent(4, 2, "ab_c\xE1", false, 274, 15);
  RecordDrawing(nullptr);
  struct Expected {
    std::string op;
    std::vector<int32_t> args;
    std::string text;
  };
  // Row 2's text top is y = 37; the underscore is a line at row 8 from
  // x + 1 to the cell's right edge (the line leaves out its end pixel).
  const std::vector<Expected> expected = {
      {"SetColor", {274}, ""},          {"OutTextXY", {32, 37}, "a"},
      {"OutTextXY", {40, 37}, "b"},     {"DrawLine", {49, 45, 56, 45}, ""},
      {"OutTextXY", {56, 37}, "c"},     {"OutTextXY", {64, 37}, "\xE1"},
  };
  ASSERT_EQ(log.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(log[i].op, expected[i].op) << i;
    EXPECT_EQ(log[i].args, expected[i].args) << i;
    EXPECT_EQ(log[i].text, expected[i].text) << i;
  }
  // The underscore's pixels: x 49..55 of row 45, black.
  EXPECT_EQ(Count(48, 45, 55, 45, kBlack), 7);
  EXPECT_EQ(At(48, 45), kWhite);
  EXPECT_EQ(CurrentCanvas().rop2, platform::kRop2CopyPen);
}

TEST_F(TextCellsTest, ControlCodesWithoutSymbolLeaveTheirCellEmpty) {
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  const std::string text{'\0', '\x02', '\x03', '\x05', '\x0A', '\x0D', '\x14', '\x16', '\x1C'};
  DrawTextWithSymbols(0, 0, text);
  RecordDrawing(nullptr);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(CountNot(kWhite), 0);
}

TEST_F(TextCellsTest, SymbolsArePixelPictures) {
  struct Case {
    uint8_t code;
    std::vector<std::string> rows;
  } cases[] = {
      {21,
       {"...#....",
        "..##....",
        ".#######",
        "########",
        ".#######",
        "..##....",
        "...#...."}},
      {26,
       {"....#...",
        "....##..",
        "#######.",
        "....##..",
        "....#...",
        "........",
        "........"}},
      {19,
       {"##...##.",
        "##...##.",
        "##...##.",
        "##...##.",
        "##...##.",
        "##...##.",
        "##...##."}},
      {1,
       {"........",
        "........",
        "........",
        "........",
        "........",
        "........",
        "########"}},
  };
  for (const Case& c : cases) {
    Framebuffer().Fill(kWhite);
    // Second cell of the text, so that the cell offset is checked too.
    DrawTextWithSymbols(100, 50, std::string{'\x02', char(c.code)});
    EXPECT_EQ(Picture(108, 50), c.rows) << int(c.code);
    // Nothing beyond the glyph's 8 x 7 pixels.
    EXPECT_EQ(Count(100, 50, 107, 70, kWhite), 8 * 21) << int(c.code);
    EXPECT_EQ(Count(108, 57, 115, 70, kWhite), 8 * 14) << int(c.code);
  }
}

TEST_F(TextCellsTest, SymbolsKeepTheirGreyWhateverTheTextColour) {
  // White text on a black box: the arrow is still grey value 12.
  WriteTextCell(0, 0, "\x15", false, 261, 274);
  EXPECT_EQ(At(3, 5), kSymbolPixel);   // row 0, pixel 3
  EXPECT_EQ(At(0, 8), kSymbolPixel);   // row 3, pixel 0
  EXPECT_EQ(At(0, 7), kBlack);         // row 2 starts one pixel in
  EXPECT_EQ(Count(0, 4, 7, 15, RgbToPixel(ColourOfNumber(261))), 0);
  for (uint8_t code : {1, 4, 8, 15, 19, 21, 24, 25, 26, 27, 29, 30, 31}) {
    EXPECT_NE(SymbolGlyph(code), nullptr) << int(code);
  }
  EXPECT_EQ(SymbolGlyph(2), nullptr);
  EXPECT_EQ(SymbolGlyph('A'), nullptr);
}

TEST_F(TextCellsTest, WritesLeaveTheDeviceAsTheirCallersExpect) {
  // Every write moves the device's position, so the next world line must
  // start with a move.
  WriteTextCell(0, 0, "x", false, 274, 261);
  EXPECT_EQ(MovePending, 1);

  SetWriteMode(platform::kRop2XorPen);
  WriteTextCellPlain(0, 0, "x", 274, 261);
  EXPECT_EQ(CurrentCanvas().rop2, platform::kRop2CopyPen);

  SetWriteMode(platform::kRop2XorPen);
  WriteTextCellTransparent(0, 0, "x", true, 274, 15);
  EXPECT_EQ(GetColor(), 15);
  EXPECT_EQ(CurrentCanvas().rop2, platform::kRop2CopyPen);
}

TEST_F(TextCellsTest, RgbWritesSwapWhenHighlighted) {
  const uint32_t red = 0x0000FF, blue = 0xFF0000;
  struct Case {
    bool highlighted;
    uint32_t box, ink;
  } cases[] = {{false, blue, red}, {true, red, blue}};
  for (const Case& c : cases) {
    Framebuffer().Fill(kWhite);
    std::vector<TDrawCall> log;
    RecordDrawing(&log);
    WriteTextCellRGBBox(0, 0, "MW", c.highlighted, red, blue);
    RecordDrawing(nullptr);
    EXPECT_EQ(Count(0, 15, 15, 15, RgbToPixel(c.box)), 16);
    EXPECT_EQ(CountNot(kWhite), 16 * 12);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].op, "FillBarRGB");
    EXPECT_EQ(log[0].args, (std::vector<int32_t>{0, 4, 15, 15, int32_t(c.box)}));
    EXPECT_EQ(log[1].op, "SetColorRGB");
    EXPECT_EQ(log[1].args, std::vector<int32_t>{int32_t(c.ink)});
  }
  // Text only: no box.
  Framebuffer().Fill(kWhite);
  WriteTextCellRGB(0, 0, "MW", false, red, blue);
  EXPECT_EQ(Count(0, 15, 15, 15, kWhite), 16);
  EXPECT_GT(CountNot(kWhite), 20);
}

TEST(TextCellsTrim, TrimRight) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""}, {"   ", ""}, {"ab  ", "ab"}, {" a b ", " a b"}, {"ab", "ab"},
      {"a\t ", "a\t"}, {std::string("a\0 ", 3), std::string("a\0", 2)},
  };
  for (Case c : cases) {
    TrimRight(c.in);
    EXPECT_EQ(c.in, c.out);
  }
}

class TextCellsSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetAudioSilent(true);
    keep_ = SoundMode;
  }
  void TearDown() override { SoundMode = keep_; }
  uint8_t keep_ = 0;
};

TEST_F(TextCellsSoundTest, BeepAndAttentionBySoundMode) {
  struct Case {
    uint8_t mode;
    int beeps;      // by Beep
    int attention;  // by SignalAttention
  } cases[] = {
      {0, 0, 0},  // the event plays nothing and the beep of mode 0 is silent
      {1, 1, 1},  // simple beep
      {2, 1, 1},  // warning beep
      {3, 0, 0},  // sound off
      {7, 0, 0},
  };
  for (const Case& c : cases) {
    SoundMode = c.mode;
    const size_t traced = platform::SoundTrace().size();
    int before = platform::BeepCount();
    Beep();
    EXPECT_EQ(platform::BeepCount() - before, c.beeps) << int(c.mode);
    before = platform::BeepCount();
    SignalAttention();
    EXPECT_EQ(platform::BeepCount() - before, c.attention) << int(c.mode);
    // No wave file stands behind the attention event.
    EXPECT_EQ(platform::SoundTrace().size(), traced) << int(c.mode);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
