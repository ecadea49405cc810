// The font overview and the character picker: where the overview puts the
// glyphs of a font, the view it fits, and what the picker answers to the
// mouse. Fonts are built byte by byte; every expected value is worked out
// by hand.
#include "fonts/font_overview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fonts/font_file.h"
#include "fonts/text_line_file.h"
#include "foundation/drawing_device.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "geometry/record_lists.h"
#include "shell/screen_layout.h"
#include "support/font_editor_screen.h"
#include "support/font_fixture.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/own_windows.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::FloatRecord;
using testing::FontFixture;

class FontOverviewTest : public testing::FontEditorScreen {
 protected:
  // The logs are local vectors of the tests and are gone by now. A test that leaves early through
  // ASSERT may still have its log registered, so it is detached before the base class cleans up.
  void TearDown() override {
    RecordDrawing(nullptr);
    FontEditorScreen::TearDown();
  }
  // Uses one file name for each font. A test that edits a second font must call FreeFontData and
  // ResetCurrentFont in between, or LoadFontFile takes "T.ZZE" as already loaded and keeps the old
  // glyphs.
  void EditFont(const FontFixture& font) {
    font.Write(Path("T.ZZE"));
    FontEditState.FontPath = "T.ZZE";
    FontEditState.FontState = 1;
    LoadFontFile("T.ZZE");
  }
  // Ten glyphs "A" to "J", each a vertical stroke from its origin and 5 units wide.
  static FontFixture TenGlyphs() {
    // Widths are stored in hundredths, so 500 is 5 units. The overview adds a gap of 1, which
    // gives the step of 6 in the expected positions.
    FontFixture font;
    for (int c = 'A'; c <= 'J'; ++c) {
      font.glyphs[c] = FloatRecord(126, 0, 0) + FloatRecord(127, 0, 5);
      font.widths[c] = 500;
    }
    return font;
  }
  static std::vector<std::string> Texts(const std::vector<TDrawCall>& log) {
    std::vector<std::string> out;
    for (const TDrawCall& call : log)
      if (call.op == "OutTextXY") out.push_back(call.text);
    return out;
  }
};

TEST_F(FontOverviewTest, TenGlyphsFillTwoRowsOfAViewOfFortyEightByThirtyTwo) {
  EditFont(TenGlyphs());
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  ShowFontOverview(FontEditState);
  RecordDrawing(nullptr);
  // total 1 + 10 * 6 = 61; 2 * 2 * 24 = 96 >= 61: two rows.
  EXPECT_FLOAT_EQ(StoredView.Min.X, 0.0f);
  EXPECT_FLOAT_EQ(StoredView.Min.Y, 0.0f);
  // The view grows with the rows, 24 wide and 16 high for each. One row would offer only 24 units
  // for a total of 61, two rows offer 2 * 48 = 96.
  EXPECT_FLOAT_EQ(StoredView.Max.X, 48.0f);
  EXPECT_FLOAT_EQ(StoredView.Max.Y, 32.0f);
  const std::vector<TElementRec> drawn = LoadRecordList(WorkFolder + "VekAR2.TMP");
  ASSERT_EQ(drawn.size(), 20u);
  // Eight glyphs fit into a row: the eighth covers 42 to 47, and a ninth would start at 48, the
  // edge of the view. "I" and "J" therefore open the second row.
  const float x[10] = {0, 6, 12, 18, 24, 30, 36, 42, 0, 6};
  for (int i = 0; i < 10; ++i) {
    // Y grows upwards, so the first row has the larger value. The base lines lie one row height
    // apart: 21.328 - 16 = 5.328.
    const float y = i < 8 ? 21.328f : 5.328f;
    EXPECT_EQ(drawn[size_t(2 * i)].Op, kOpMove) << i;
    EXPECT_NEAR(drawn[size_t(2 * i)].X, x[i], 1e-4) << i;
    EXPECT_NEAR(drawn[size_t(2 * i)].Y, y, 1e-4) << i;
    EXPECT_NEAR(drawn[size_t(2 * i + 1)].Y, y + 5.0f, 1e-4) << i;
  }
  EXPECT_EQ(Texts(log),
            (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}));
}

TEST_F(FontOverviewTest, EmptyFontWideGlyphAndMissingFont) {
  // Without glyphs the total is only the starting 1, so one row remains, and the view keeps a
  // usable size of 24 by 16.
  EditFont(FontFixture{});
  ShowFontOverview(FontEditState);
  EXPECT_FLOAT_EQ(StoredView.Max.X, 24.0f);
  EXPECT_FLOAT_EQ(StoredView.Max.Y, 16.0f);
  EXPECT_TRUE(LoadRecordList(WorkFolder + "VekAR2.TMP").empty());

  // One glyph 60 wide: total 62 gives two rows 48 wide, so it does not fit
  // into the first row and starts the second one, at 5.328.
  FontFixture wide;
  wide.glyphs['W'] = FloatRecord(126, 0, 0) + FloatRecord(127, 60, 0);
  wide.widths['W'] = 6000;
  FreeFontData();
  ResetCurrentFont();
  EditFont(wide);
  int32_t rows = 0;
  // Asks for the layout alone, without drawing. The total of 62 is below 96, so two rows are
  // enough by the sum, although the glyph is wider than either of them.
  const std::vector<TOverviewPlace> places = FontOverviewLayout(rows);
  EXPECT_EQ(rows, 2);
  ASSERT_EQ(places.size(), 1u);
  EXPECT_NEAR(places[0].Y, 5.328f, 1e-4);

  // Leaves the edit state without a font. The overview then answers with a single message.
  ResetFontEditState();
  EXPECT_EQ(testing::CountMessageBoxes([] { ShowFontOverview(FontEditState); }), 1u);
  EXPECT_EQ(LastMessageBox().text, GetText(390, -39));
}

// --- Picker ----------------------------------------------------------------------------------

class CharacterPickerTest : public FontOverviewTest {
 protected:
  // The window's top left corner.
  int32_t left() const { return DrawingArea().Left + 1; }
  int32_t top() const { return DrawingArea().Top + 1; }
  // A point inside the cell of a code.
  int32_t cellX(int code) const { return left() + 8 + (code - 32) % 32 * 20 + 10; }
  // Worked out here apart from PickerCells, so the mouse tests also check the layout. "Z" is 58
  // behind the space: row 1, column 26, with its middle at 538, 76 in the window.
  int32_t cellY(int code) const { return top() + 30 + (code - 32) / 32 * 31 + 15; }
  void WriteFont() {
    FontFixture font;
    // Only "Z" and 142 get a glyph, so they are the only cells that can be chosen. A click
    // elsewhere in the grid must not answer.
    font.glyphs['Z'] = FloatRecord(126, 0, 10) + FloatRecord(127, 5, 10);
    font.glyphs[142] = FloatRecord(126, 0, 0) + FloatRecord(127, 5, 10);
    font.widths['Z'] = font.widths[142] = 500;
    font.Write(Path("P.ZZE"));
  }
};

TEST_F(CharacterPickerTest, CellsLieInSevenRowsOfThirtyTwo) {
  std::vector<bool> selectable(256, false);
  selectable[90] = true;
  const TPickerCells cells = PickerCells(100, 50, selectable);
  // Cells are indexed by code - 30, so the space is entry 2. Entry 1 is the cancel button, which
  // matches the answer 31 that the picker gives when it is pressed.
  const TButtonRec& z = cells.Cells[90 - 30];
  EXPECT_EQ(int(z.X1), 100 + 528);
  EXPECT_EQ(int(z.Y1), 50 + 61);
  // Corners are inclusive, so the size is the difference plus 1. Neighbouring cells touch without
  // sharing a column or row.
  EXPECT_EQ(int(z.X2) - int(z.X1) + 1, 20);
  EXPECT_EQ(int(z.Y2) - int(z.Y1) + 1, 31);
  EXPECT_EQ(int(z.State), 1);
  EXPECT_EQ(int(cells.Cells[89 - 30].State), 0);
  const TButtonRec& last = cells.Cells[225];  // 255: row 6, column 31
  EXPECT_EQ(int(last.X1), 100 + 8 + 31 * 20);
  EXPECT_EQ(int(last.Y1), 50 + 30 + 6 * 31);
  const TButtonRec& cancel = cells.Cells[1];
  EXPECT_EQ(int(cancel.State), 1);
  EXPECT_EQ(int(cancel.X2), 100 + 656 - 3);
  EXPECT_EQ(int(cancel.X2) - int(cancel.X1) + 1, 23);
  EXPECT_EQ(int(cancel.Y1), 50 + 4);
  EXPECT_EQ(int(cancel.Y2) - int(cancel.Y1) + 1, 22);
  // The number is padded to three places, and the character follows as its raw byte, also above
  // 127.
  EXPECT_EQ(PickerLabel(90), "# 90  'Z'");
  EXPECT_EQ(PickerLabel(142), "#142  '\x8e'");
}

TEST_F(CharacterPickerTest, HoverShowsTheCodeAndClicksAnswer) {
  WriteFont();
  CurveQuality = 4;
  ArcResolution = 9;
  SetTextLineText(CurrentTextLine, "kept");
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  // Hover over "Z", click an empty cell ("Y"), then the cancel button.
  std::deque<platform::Message> steps;
  steps.push_back(testing::MoveTo(cellX('Z'), cellY('Z')));
  // "Y" has no glyph, so this click must leave the picker open. If it answered, the result would
  // be 89 and the cancel click would never be reached.
  testing::Click(steps, cellX('Y'), cellY('Y'));
  testing::Click(steps, left() + 656 - 10, top() + 10);
  testing::UseScriptedInput(steps);
  // Starts with a value that none of the steps can produce, so the 31 below must have been written
  // by the picker.
  uint8_t c = 65;
  ChooseCharacterFromGrid("P.ZZE", c);
  RecordDrawing(nullptr);
  EXPECT_EQ(c, 31);
  const std::vector<std::string> texts = Texts(log);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "# 90  'Z'"), texts.end());
  // The drawing state is back.
  EXPECT_EQ(CurveQuality, 4);
  EXPECT_EQ(ArcResolution, 9);
  EXPECT_EQ(TextLineText(CurrentTextLine), "kept");

  testing::SettleInput();
  testing::UseScriptedInput(testing::ClickAt(cellX(142), cellY(142)));
  ChooseCharacterFromGrid("P.ZZE", c);
  EXPECT_EQ(c, 142);
  testing::SettleInput();
  // A right click gives up with 0 even over a cell that could be chosen. Callers thus have to tell
  // three answers apart: a code from 32 up, 31 for the cancel button and 0 for the right button.
  testing::UseScriptedInput(testing::RightClickAt(cellX(142), cellY(142)));
  ChooseCharacterFromGrid("P.ZZE", c);
  EXPECT_EQ(c, 0);
}

TEST_F(CharacterPickerTest, AScreenTooNarrowOnlyWarns) {
  WriteFont();
  const int16_t kept = ScreenLastColumn;
  ScreenLastColumn = int16_t(DrawingArea().Left + 656);  // one column short
  uint8_t c = 77;
  const uint32_t boxes =
      testing::CountMessageBoxes([&] { ChooseCharacterFromGrid("P.ZZE", c); });
  ScreenLastColumn = kept;
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, GetText(3722, -39) + "\r\n" + GetText(3723, -39));
  // The picker returns without touching the character: neither 0 nor 31 is reported when the
  // window could not be opened.
  EXPECT_EQ(c, 77);
}

TEST_F(CharacterPickerTest, GlyphsAreDrawnInsideTheirCells) {
  WriteFont();
  // Queued before the call, because the picker runs until it gets an answer. The right click ends
  // it once the grid has been drawn.
  testing::UseScriptedInput(testing::RightClickAt(5, 5));
  uint8_t c = 65;
  // The stroke of "Z" lies at the cap height, the one of 142 rises across the cell.
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  ChooseCharacterFromGrid("P.ZZE", c);
  RecordDrawing(nullptr);
  int lines = 0;
  for (const TDrawCall& call : log) {
    if (call.op != "LineToXY" || call.colour != 1) continue;
    ++lines;
    const int32_t x = call.args[0], y = call.args[1];
    // The reference point lies 10 columns and 15 rows inside the cell, so -10 to +9 and -15 to +15
    // cover exactly its 20 by 31 pixels.
    const bool inZ = x >= cellX('Z') - 10 && x <= cellX('Z') + 9 && y >= cellY('Z') - 15 &&
                     y <= cellY('Z') + 15;
    const bool in142 = x >= cellX(142) - 10 && x <= cellX(142) + 9 && y >= cellY(142) - 15 &&
                       y <= cellY(142) + 15;
    EXPECT_TRUE(inZ || in142) << x << ", " << y;
  }
  // The loop alone would also pass if nothing had been drawn. Two glyphs with one stroke each need
  // at least two lines.
  EXPECT_GE(lines, 2);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
