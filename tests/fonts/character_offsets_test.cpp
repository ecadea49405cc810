// Side offsets of a character: the characters the dialog shows, where the
// preview puts them, and what applying does to the font file. Fonts are
// built byte by byte; every expected value is worked out by hand.
#include "fonts/character_offsets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fonts/font_file.h"
#include "fonts/text_line_file.h"
#include "foundation/folders.h"
#include "geometry/record_lists.h"
#include "support/font_editor_screen.h"
#include "support/font_fixture.h"
#include "support/paced_input.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::FloatRecord;
using testing::FontFixture;

class CharacterOffsetsTest : public testing::FontEditorScreen {
 protected:
  // "A" 6 wide, "B" 5 wide (a stroke at X = 1), "X" 4 wide; each glyph a
  // vertical stroke so that its records show where it was placed.
  void WriteFont(float bWidth = 5.0f) {
    FontFixture font;
    font.glyphs['A'] = FloatRecord(126, 0, 0) + FloatRecord(127, 0, 10);
    font.glyphs['B'] = FloatRecord(126, 1, 0) + FloatRecord(127, 1, 10);
    font.glyphs['X'] = FloatRecord(126, 0, 0) + FloatRecord(127, 0, 10);
    font.widths['A'] = 600;
    font.widths['B'] = int16_t(bWidth * 100);
    font.widths['X'] = 400;
    font.Write(Path("T.ZZE"));
  }
  TTextLineRec Line(const std::string& text) {
    return testing::FixtureTextLine("T.ZZE", text, 5.0f);
  }
  std::string FontBytes() {
    const std::vector<uint8_t> v = ReadFileBytes(Path("T.ZZE"));
    return std::string(v.begin(), v.end());
  }
  // A point in item i of the dialog's menu.
  static platform::Point Item(int i) {
    return {DrawingArea().Left + 356 + 30, 31 + 4 + (i - 1) * 21 + 10};
  }
  static void ClickItem(std::deque<testing::InputStep>& steps, int i) {
    std::deque<platform::Message> click;
    testing::Click(click, Item(i).x, Item(i).y);
    steps.insert(steps.end(), click.begin(), click.end());
  }
  // A typed value ended with Enter, then a few polls with nothing, so the
  // next click does not arrive while the dialog still waits for the buttons.
  static void Type(std::deque<testing::InputStep>& steps, const std::string& text) {
    std::deque<platform::Message> keys;
    testing::AppendTyped(keys, text + "\r");
    steps.insert(steps.end(), keys.begin(), keys.end());
    testing::AddQuietPolls(steps);
  }
};

TEST_F(CharacterOffsetsTest, TheNeighboursAreTheLineCharactersOrX) {
  struct Case {
    const char* text;
    int position;
    const char* expected;  // previous, current, next
  } cases[] = {
      {"AB", 1, "XAB"}, {"AB", 2, "ABX"}, {"ABA", 2, "ABA"}, {"AB", 7, "ABX"}, {"B", 0, "XBX"},
  };
  for (const Case& c : cases) {
    TOffsetCharacters chars;
    ASSERT_TRUE(OffsetCharacters(Line(c.text), c.position, chars)) << c.text;
    EXPECT_EQ(std::string({char(chars.Previous), char(chars.Current), char(chars.Next)}),
              c.expected)
        << c.text << " at " << c.position;
  }
  TOffsetCharacters none;
  EXPECT_FALSE(OffsetCharacters(Line(""), 1, none));
}

TEST_F(CharacterOffsetsTest, ThePreviewPlacesTheCharacterBetweenItsNeighbours) {
  WriteFont();
  const TTextLineRec preview = OffsetPreviewLine(Line("AB"));
  TOffsetCharacters chars;
  ASSERT_TRUE(OffsetCharacters(preview, 2, chars));
  // x1 = 6 + 2.5 = 8.5; the glyph at 8.5 - 0.3; x2 = 5 + 8.5 - 0.3 + 0.5 = 13.7;
  // the next character ("X") at 13.7 + 2.5.
  const TOffsetPreviewPlaces at = OffsetPreviewPlaces(preview, chars, 0.3f, 0.5f);
  EXPECT_NEAR(at.Current, 8.2f, 1e-5);
  EXPECT_NEAR(at.Mark1, 8.5f, 1e-5);
  EXPECT_NEAR(at.Mark2, 13.7f, 1e-5);
  EXPECT_NEAR(at.Next, 16.2f, 1e-5);
  DrawOffsetPreview(preview, chars, 0.3f, 0.5f);
  const std::vector<TElementRec> drawn = LoadRecordList(WorkFolder + "VekAR2.TMP");
  ASSERT_EQ(drawn.size(), 6u);
  EXPECT_NEAR(drawn[0].X, 0.0f, 1e-4);        // "A"
  EXPECT_NEAR(drawn[2].X, 8.2f + 1.0f, 1e-4);  // "B", its stroke 1 in
  EXPECT_NEAR(drawn[4].X, 16.2f, 1e-4);       // "X"
  EXPECT_NEAR(drawn[1].Y, 10.0f, 1e-4);       // 10 high on the baseline
}

TEST_F(CharacterOffsetsTest, ApplyingShiftsTheGlyphAndStoresTheNewWidth) {
  struct Case {
    float width, s, e;
    int16_t stored;
  } cases[] = {
      {5.0f, 0.3f, 0.5f, 520},  // 5 - 0.3 + 0.5
      {5.0f, 0.5f, 0.0f, 450},
      {2.0f, 3.0f, 0.0f, 0},    // 2 - 3 is held at 0
  };
  for (const Case& c : cases) {
    WriteFont(c.width);
    FreeFontData();
    ApplyCharacterOffsets(Line("AB"), 'B', c.s, c.e);
    const std::string bytes = FontBytes();
    TFontFileHeaderRec h;
    std::memcpy(&h, bytes.data(), sizeof h);
    EXPECT_EQ(CharWidthStored(h, 'B'), c.stored) << c.s << ", " << c.e;
    ReadGlyphToElementFile(Path("g.tmp"), 'B');
    const std::vector<TElementRec> g = LoadRecordList(Path("g.tmp"));
    ASSERT_EQ(g.size(), 2u);
    EXPECT_NEAR(g[0].X, 1.0f - c.s, 1e-5);
    EXPECT_NEAR(g[1].X, 1.0f - c.s, 1e-5);
  }
}

TEST(CharacterOffsets, ATypedOffsetIsHeldToTwenty) {
  EXPECT_FLOAT_EQ(TypedOffset("25", 1.0f), 20.0f);
  EXPECT_FLOAT_EQ(TypedOffset("-31", 1.0f), -20.0f);
  EXPECT_FLOAT_EQ(TypedOffset("0.35", 1.0f), 0.35f);
  EXPECT_FLOAT_EQ(TypedOffset("x", 1.0f), 1.0f);
}

TEST_F(CharacterOffsetsTest, TheDialogAppliesTypedOffsetsAndEscChangesNothing) {
  WriteFont();
  const std::string before = FontBytes();
  // A typed start offset, then Esc: the file stays as it was.
  std::deque<testing::InputStep> steps;
  ClickItem(steps, 1);
  Type(steps, "0.4");
  ClickItem(steps, 4);
  testing::UseRecordedInput(steps);
  EditCharacterOffsets(Line("AB"), 2);
  EXPECT_EQ(FontBytes(), before);

  // End offset 25 (held at 20), start offset 0.3, apply: 5 - 0.3 + 20.
  testing::SettleInput();
  steps.clear();
  ClickItem(steps, 2);
  Type(steps, "25");
  ClickItem(steps, 1);
  Type(steps, "0.3");
  ClickItem(steps, 3);
  testing::UseRecordedInput(steps);
  EditCharacterOffsets(Line("AB"), 2);
  const std::string after = FontBytes();
  TFontFileHeaderRec h;
  std::memcpy(&h, after.data(), sizeof h);
  EXPECT_EQ(CharWidthStored(h, 'B'), 2470);
  EXPECT_EQ(CharWidthStored(h, 'A'), 600);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
