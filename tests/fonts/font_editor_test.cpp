// The font editor: the character chooser and the extents of a character,
// storing a character into the font, the width and left-edge commands, the
// transfer of glyphs within and between fonts, the font-wide shift, scale
// and width recomputation, the contour direction tools and the module's
// entry. Fonts are built byte by byte; every expected value is worked out
// by hand.
#include "fonts/font_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "fonts/character_commands.h"
#include "fonts/character_direction.h"
#include "fonts/character_view.h"
#include "fonts/font_file.h"
#include "fonts/font_format.h"
#include "fonts/font_wide_ops.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "geometry/record_lists.h"
#include "shell/dispatcher.h"
#include "shell/screen_layout.h"
#include "support/file_size_limit.h"
#include "support/font_editor_screen.h"
#include "support/font_fixture.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/drawing_frame.h"
#include "ui/own_windows.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Compact;
using testing::FloatArc;
using testing::FloatRecord;
using testing::FontFixture;

constexpr float kPi = 3.14159265358979f;

TElementRec Move(float x, float y) { return {kOpMove, x, y, 0.0f}; }
TElementRec Line(float x, float y) { return {kOpDraw, x, y, 0.0f}; }
TElementRec Rec(uint8_t op, float x, float y, float z = 0.0f) { return {op, x, y, z}; }

// The cast to uint8_t keeps a character above 127 from turning into a negative number where char
// is signed.
platform::Message Char(char c) {
  return platform::Message{MainWindow, platform::kMsgChar, uint8_t(c), 1, 0};
}

// Fixture for the tests that need a font on disk. They share global state: FontEditState, the
// current font loaded by LoadFontFile, and the character file. EditFont has to run before Glyph or
// a command reads the font.
class FontEditorTest : public testing::FontEditorScreen {
 protected:
  void SetUp() override {
    FontEditorScreen::SetUp();
    // Set after the base set-up so that its value stands. The number of samples taken along a
    // spline depends on this global.
    CurveQuality = 4;
  }

  // A font file in the program folder, made the edited and current font.
  void EditFont(const FontFixture& font, const std::string& name = "T.ZZE") {
    // The file is written under its full path but named by its bare name everywhere else, and it
    // must exist before LoadFontFile reads it. State 1 goes with a font being present; the module
    // test at the end sees 255 once the font is gone.
    font.Write(Path(name));
    FontEditState.FontPath = name;
    FontEditState.FontState = 1;
    LoadFontFile(name);
  }
  // Copies the header out of the raw file bytes, so the string must hold at least kFontHeaderSize
  // bytes. Used where a test wants the state on disk rather than CurrentFontHeader in memory.
  static TFontFileHeaderRec Header(const std::string& bytes) {
    TFontFileHeaderRec h;
    std::memcpy(&h, bytes.data(), kFontHeaderSize);
    return h;
  }
  // The glyph of a code of the current font as element records.
  std::vector<TElementRec> Glyph(int32_t code) {
    // Goes by way of a scratch file, and reads from whichever font is current. A test that changed
    // another font has to load that one first.
    ReadGlyphToElementFile(Path("glyph.tmp"), code);
    return LoadRecordList(Path("glyph.tmp"));
  }
  // Writes the file from which StoreCharacter and CheckCharacterDirection take the drawn
  // character.
  void SetCharacter(const std::vector<TElementRec>& records) {
    SaveRecordList(EditorFile(kCharacterFile), records);
  }
  // Appends to the script, so the order of the calls is the order in which the program receives
  // the keys. A line feed stands for Enter, code 13.
  static void Keys(std::deque<platform::Message>& steps, const std::string& typed) {
    for (char c : typed) steps.push_back(c == '\n' ? Char(13) : Char(c));
  }
  // For keys without a character, such as "Up" or "F1"; one stroke may consist of several
  // messages.
  static void Key(std::deque<platform::Message>& steps, const std::string& name) {
    for (const auto& m : testing::KeyStrokeOf(name)) steps.push_back(m);
  }
};

// Compares field by field with a tolerance, since coordinates pass through float records and
// scaling. The size check comes first because the loop indexes both lists; a failing ASSERT leaves
// only this helper, and the calling test goes on. Op is compared as int so that a failure prints a
// number and not a character.
void ExpectRecords(const std::vector<TElementRec>& got, const std::vector<TElementRec>& want,
                   float tolerance = 1e-5f) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(int(got[i].Op), int(want[i].Op)) << "record " << i;
    EXPECT_NEAR(got[i].X, want[i].X, tolerance) << "record " << i;
    EXPECT_NEAR(got[i].Y, want[i].Y, tolerance) << "record " << i;
    EXPECT_NEAR(got[i].Z, want[i].Z, tolerance) << "record " << i;
  }
}

// A glyph of two float records: a move and a line.
std::string Stroke(float x1, float y1, float x2, float y2) {
  // The opcodes 126 and 127 come back through Glyph as kOpMove and kOpDraw, so tests compare a
  // Stroke with Move and Line.
  return FloatRecord(126, x1, y1) + FloatRecord(127, x2, y2);
}

// --- Chooser and extents --------------------------------------------------------------------

TEST(CharacterChooser, KeysMoveTheHighlightAsTheRowsLieInThePanel) {
  // A row holds 75 codes, so key 72 takes 120 to 45 and key 81 takes 120 to 195. A step past
  // either end stops there: 100 - 75 = 25 becomes 32, and 185 + 75 = 260 becomes 255. Without the
  // extended flag the key is a typed character and selects its own code; Enter leaves the code as
  // it is.
  struct Case {
    int32_t from;
    uint8_t key;
    bool extended;
    int32_t to;
  } cases[] = {
      {65, 'x', false, 120},  {120, 72, true, 45},  {120, 81, true, 195},
      {185, 80, true, 255},   {100, 72, true, 32},  {100, 81, true, 175},
      {200, 80, true, 255},   {32, 75, true, 32},   {255, 77, true, 255},
      {90, 71, true, 32},     {90, 79, true, 255},  {90, 13, false, 90},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooserKeyStep(c.from, c.key, c.extended), c.to) << c.from << " key " << int(c.key);
  int16_t column = 0, row = 0;
  // Columns and rows count from 1, and code 32 is the first cell. 106 - 31 = 75 is the last column
  // of row 1; 182 is 150 codes after 32, two full rows, and so begins row 3.
  ChooserCell(106, column, row);
  EXPECT_EQ(column, 75);
  EXPECT_EQ(row, 1);
  ChooserCell(182, column, row);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, 3);
  // Both labels are twelve characters long: the short one is padded with blanks to the length of
  // 'SPACE', so that columns in a list line up.
  EXPECT_EQ(CharacterLabel(32), "032  'SPACE'");
  EXPECT_EQ(CharacterLabel(65), "065  'A'    ");
}

TEST_F(FontEditorTest, TheChooserReturnsTheTypedCodeAndZeroForTheRightButton) {
  FontFixture font;
  font.glyphs[120] = Stroke(0, 0, 5, 5);
  EditFont(font);
  std::deque<platform::Message> steps;
  Keys(steps, "x");
  Key(steps, "Up");
  Keys(steps, "\n");
  testing::UseScriptedInput(steps);
  uint16_t code = 65;
  ChooseCharacter(1, FontEditState, code);
  EXPECT_EQ(code, 45);  // "x" is 120, one row up 45
  testing::SettleInput();
  testing::UseScriptedInput(testing::RightClickAt(300, 300));
  // A start value other than 0 shows that the right button writes the 0 itself and does not just
  // leave the code alone.
  code = 65;
  ChooseCharacter(1, FontEditState, code);
  EXPECT_EQ(code, 0);
}

TEST(CharacterExtents, PointsArcsAndSplineRunsMakeTheBox) {
  CurveQuality = 4;
  TBoxRec box = RecordExtents({Move(1, 1), Line(4, -2)});
  EXPECT_FLOAT_EQ(box.Min.X, 1);
  EXPECT_FLOAT_EQ(box.Min.Y, -2);
  EXPECT_FLOAT_EQ(box.Max.X, 4);
  EXPECT_FLOAT_EQ(box.Max.Y, 1);
  // Without points the box stays inverted, with its minimum at 900 above its maximum at -900. That
  // is how an empty character can be told from one lying at the origin.
  box = RecordExtents({});
  EXPECT_FLOAT_EQ(box.Min.X, 900);
  EXPECT_FLOAT_EQ(box.Max.X, -900);
  EXPECT_FLOAT_EQ(box.Min.Y, 900);
  EXPECT_FLOAT_EQ(box.Max.Y, -900);
  // A half circle of radius 2 from (2, 0) counter-clockwise: centre (0, 0),
  // its top at (0, 2), its end at (-2, 0).
  ArcResolution = 10;
  // An arc record holds radius, start angle and sweep, and no centre. The centre follows from the
  // pen: (2, 0) less 2 * (cos 0, sin 0) is (0, 0). The top gets a wider tolerance than the end
  // points, as points along the arc need not hit it exactly.
  box = RecordExtents({Move(2, 0), Rec(13, 2, 0, kPi)});
  EXPECT_NEAR(box.Min.X, -2, 1e-4);
  EXPECT_NEAR(box.Max.X, 2, 1e-4);
  EXPECT_NEAR(box.Max.Y, 2, 0.01);
  EXPECT_NEAR(box.Min.Y, 0, 1e-4);
  // A spline run that closes after one point: the span from the pen along
  // the handles' straight line, samples at 1, 2, 3, 4 (the move itself does
  // not count before a spline).
  box = RecordExtents({Move(0, 0), Rec(17, 1, 0), Rec(18, 4, 0), Rec(17, 5, 0)});
  EXPECT_NEAR(box.Min.X, 1, 1e-5);
  EXPECT_NEAR(box.Max.X, 4, 1e-5);
  EXPECT_NEAR(box.Max.Y, 0, 1e-5);
  // Without points a run gives nothing; one cut by the end of the file
  // gives only what was due.
  box = RecordExtents({Move(0, 0), Rec(17, 1, 0), Rec(17, 2, 0)});
  // 900 is the untouched empty box: neither the move at 0 nor the handles at 1 and 2 were counted
  // as points.
  EXPECT_FLOAT_EQ(box.Min.X, 900);
  box = RecordExtents({Move(0, 0), Rec(17, 1, 0), Rec(18, 4, 0)});
  EXPECT_FLOAT_EQ(box.Min.X, 900);
}

// --- Storing a character --------------------------------------------------------------------

TEST_F(FontEditorTest, StoringSetsTheWidthFromTheRightmostPointAndMovesLaterGlyphs) {
  FontFixture font;
  font.glyphs[65] = Compact(11, 0, 0) + Compact(10, 500, 1000);  // 10 bytes
  font.glyphs[66] = Compact(11, 0, 0) + Compact(10, 100, 100);   // 10 bytes
  font.widths[66] = 123;
  EditFont(font);
  SetCharacter({Move(0, 0), Line(6.25f, 5)});
  FontEditState.CharCode = 65;
  std::deque<platform::Message> steps;
  // Enter alone accepts the code the chooser proposes, here the 65 set in CharCode.
  Keys(steps, "\n");
  testing::UseScriptedInput(steps);
  StoreCharacter();
  const TFontFileHeaderRec h = Header(ReadFile("T.ZZE"));
  // Widths are stored in hundredths of a unit, so the rightmost X of 6.25 gives 625. The glyph of
  // 66 is moved within the file, but its own width must not change.
  EXPECT_EQ(CharWidthStored(h, 65), 625);
  EXPECT_EQ(CharWidthStored(h, 66), 123);
  // The new glyph is two 9-byte records: 8 bytes more than the old one.
  EXPECT_EQ(CharOffset(h, 65), 0);
  // Offsets count from the end of the header, and a glyph's length is the difference to the next
  // offset. 65 now takes 2 * 9 = 18 bytes, and 66 keeps its 10, so 67 starts at 28. Entry 256
  // marks the end of all glyph data; codes without a glyph share the offset of their successor.
  EXPECT_EQ(CharOffset(h, 66), 18);
  EXPECT_EQ(CharOffset(h, 67), 28);
  EXPECT_EQ(CharOffset(h, 256), 28);
  ExpectRecords(Glyph(65), {Move(0, 0), Line(6.25f, 5)});
}

TEST_F(FontEditorTest, ACharacterBeyondTheLimitOrACancelledChoiceChangesNothing) {
  FontFixture font;
  font.glyphs[65] = Compact(11, 0, 0) + Compact(10, 500, 1000);
  EditFont(font);
  // The whole file is compared byte by byte, so a changed width or offset in the header would show
  // as well as a changed glyph.
  const std::string before = ReadFile("T.ZZE");
  // The limit holds for Y as well as X and for negative values: -300.01 lies just beyond 300.
  SetCharacter({Move(0, 0), Line(1, -300.01f)});
  EXPECT_EQ(testing::CountMessageBoxes([] { StoreCharacter(); }), 1u);
  EXPECT_EQ(ReadFile("T.ZZE"), before);
  // Exactly 300 is inside; the chooser is cancelled with Escape.
  SetCharacter({Move(0, 0), Line(300, 1)});
  testing::UseScriptedInput({Char(27)});
  StoreCharacter();
  EXPECT_EQ(ReadFile("T.ZZE"), before);
  // One record is not a character.
  SetCharacter({Move(0, 0)});
  EXPECT_EQ(testing::CountMessageBoxes([] { StoreCharacter(); }), 1u);
  EXPECT_EQ(ReadFile("T.ZZE"), before);
}

// --- Width and left edge ----------------------------------------------------------------------

TEST(CharacterWidth, TheGuideProposesTenthsNeverBelowZero) {
  // Rounds to the nearest tenth: 44.49 tenths become 44 and 62.6 become 63. A pointer left of the
  // origin gives 0, since a width cannot be negative.
  EXPECT_FLOAT_EQ(ProposedWidth(4.449f), 4.4f);
  EXPECT_FLOAT_EQ(ProposedWidth(6.26f), 6.3f);
  EXPECT_FLOAT_EQ(ProposedWidth(-0.2f), 0.0f);
  EXPECT_FLOAT_EQ(ProposedWidth(-0.4f), 0.0f);
}

TEST_F(FontEditorTest, ATypedWidthIsStoredOnYesAndNothingOnNo) {
  FontFixture font;
  font.glyphs[65] = Stroke(0, 0, 5, 10);
  font.widths[65] = 500;
  EditFont(font);
  // The order of the answers matters, because both passes work on the same font: N must find and
  // leave the 500, and only then may J replace it by 375.
  for (char answer : {'N', 'J'}) {
    std::deque<platform::Message> steps;
    // Keys typed before the prompt stands are dropped: the pointer moves
    // while the character is loaded.
    Keys(steps, "\n");
    steps.push_back(testing::MoveTo(400, 400));
    steps.push_back(testing::MoveTo(401, 400));
    // 3.75 is finer than the tenths proposed by the guide, so a stored 375 can only come from the
    // typed value.
    Keys(steps, "3.75");
    // The pointer moves on before the click, as a hand does.
    steps.push_back(testing::MoveTo(300, 400));
    steps.push_back(testing::MoveTo(301, 400));
    // The click accepts the width and brings up the question, which the next character answers.
    for (const auto& m : testing::ClickAt(400, 400)) steps.push_back(m);
    steps.push_back(Char(answer));
    testing::UseScriptedInput(steps);
    FontEditState.CharCode = 65;
    SetAdvanceWidth();
    testing::SettleInput();
    EXPECT_EQ(CharWidthStored(Header(ReadFile("T.ZZE")), 65), answer == 'J' ? 375 : 500)
        << answer;
  }
}

// The guide line is drawn in XOR and gone again however the command ends:
// the cell looks as a fresh drawing of it does.
TEST_F(FontEditorTest, TheGuideLineLeavesNoTraceWhenTheWidthIsCancelledOrDeclined) {
  FontFixture font;
  font.glyphs[65] = Stroke(0, 0, 5, 10);
  EditFont(font);
  // Reads the pixels of the drawing area only, x below 840 and y from 60 to 759. Whatever the
  // program draws above or to the right of it does not enter the comparison.
  auto drawingArea = [] {
    std::vector<uint32_t> pixels;
    for (int32_t y = 60; y < 760; ++y)
      for (int32_t x = 0; x < 840; ++x) pixels.push_back(platform::Framebuffer().At(x, y));
    return pixels;
  };
  for (bool declined : {false, true}) {
    std::deque<platform::Message> steps;
    Keys(steps, "\n");
    // Several moves make the line be drawn and removed repeatedly. Drawing in XOR a second time at
    // the same place restores the pixels; one drawing without its counterpart would leave a line
    // standing.
    for (int i = 0; i < 4; ++i) steps.push_back(testing::MoveTo(300 + 20 * i, 400));
    if (declined) {
      for (const auto& m : testing::ClickAt(420, 400)) steps.push_back(m);
      steps.push_back(Char('N'));
    } else {
      for (const auto& m : testing::RightClickAt(420, 400)) steps.push_back(m);
    }
    testing::UseScriptedInput(steps);
    FontEditState.CharCode = 65;
    SetAdvanceWidth();
    testing::SettleInput();
    // The picture must be taken before ShowEditorView redraws the cell, or a fresh drawing would
    // be compared with another fresh one.
    const std::vector<uint32_t> after = drawingArea();
    ShowEditorView();
    // Compared with == inside EXPECT_TRUE because EXPECT_EQ would try to print the vectors on
    // failure, and each holds 840 * 700 = 588000 pixels.
    EXPECT_TRUE(after == drawingArea()) << (declined ? "declined" : "cancelled");
  }
}

TEST(CharacterLeftEdge, SnapValuesAndTheNearestOfThem) {
  // 2.06 is 0.06 away from 2.0 and 0.04 from 2.1, so 2.1 wins. With no values to snap to, the X
  // comes back unchanged.
  EXPECT_FLOAT_EQ(NearestSnapValue({2.0f, 2.1f}, 2.06f), 2.1f);
  EXPECT_FLOAT_EQ(NearestSnapValue({3.0f, 3.1f}, 3.04f), 3.0f);
  EXPECT_FLOAT_EQ(NearestSnapValue({1.0f, 3.0f}, 2.0f), 1.0f);  // the first of equal ones
  EXPECT_FLOAT_EQ(NearestSnapValue({}, 2.5f), 2.5f);
  // The arc's end X from the value before it: (1 - cos 0 * 1) + cos(pi) * 1.
  const std::vector<float> values =
      CollectSnapValues({Move(1, 0), Rec(13, 1, 0, kPi), Rec(14, 7, 7), Rec(16, 5, 0)});
  // Four records give three values: the record of opcode 14 adds none, so its 7 is missing, while
  // the one of opcode 16 adds its X of 5.
  ASSERT_EQ(values.size(), 3u);
  EXPECT_FLOAT_EQ(values[0], 1);
  EXPECT_NEAR(values[1], -1, 1e-6);
  EXPECT_FLOAT_EQ(values[2], 5);
  // Collecting stops at 10000 values.
  std::vector<TElementRec> many(10005, Line(1, 1));
  EXPECT_EQ(CollectSnapValues(many).size(), 10000u);
}

TEST_F(FontEditorTest, ALeftEdgeShiftsThePointsKeepsArcRadiiAndNarrowsTheWidth) {
  FontFixture font;
  font.glyphs[65] = FloatRecord(126, 1, 0) + FloatArc(0.5f, 0, 1) + FloatRecord(127, 6, 2);
  font.widths[65] = 700;
  EditFont(font);
  std::deque<platform::Message> steps;
  Keys(steps, "\n");
  steps.push_back(testing::MoveTo(400, 400));
  steps.push_back(testing::MoveTo(401, 400));
  Keys(steps, "0.8");
  steps.push_back(testing::MoveTo(300, 400));
  steps.push_back(testing::MoveTo(301, 400));
  for (const auto& m : testing::ClickAt(400, 400)) steps.push_back(m);
  steps.push_back(Char('J'));
  testing::UseScriptedInput(steps);
  FontEditState.CharCode = 65;
  SetLeftEdgeCommand();
  // The new left edge at 0.8 is taken off each X: 1 becomes 0.2 and 6 becomes 5.2. The first field
  // of the arc is its radius and must stay 0.5, or the shape would change. The width shrinks by
  // the same amount, 700 - 80 = 620.
  ExpectRecords(Glyph(65), {Move(0.2f, 0), Rec(13, 0.5f, 0, 1), Line(5.2f, 2)});
  EXPECT_EQ(CharWidthStored(Header(ReadFile("T.ZZE")), 65), 620);
}

// --- Transfer -------------------------------------------------------------------------------

TEST_F(FontEditorTest, CopyKeepsTheSourceAndMoveEmptiesItButKeepsItsWidth) {
  FontFixture font;
  font.glyphs[65] = Stroke(0, 0, 5, 10);
  font.glyphs[66] = Stroke(1, 1, 4, 4);
  font.glyphs[67] = Stroke(2, 2, 3, 3);
  font.widths[65] = 500;
  font.widths[66] = 400;
  font.widths[67] = 300;
  EditFont(font);
  std::deque<platform::Message> steps;
  // The first Enter accepts 65 as the source; Z and Enter choose 90 as the target.
  Keys(steps, "\nZ\n");
  testing::UseScriptedInput(steps);
  // The argument 1 copies; the 0 used further down moves and so empties the source.
  TransferCharacters(1);
  testing::SettleInput();
  ExpectRecords(Glyph(65), {Move(0, 0), Line(5, 10)});
  ExpectRecords(Glyph(90), {Move(0, 0), Line(5, 10)});
  EXPECT_EQ(CharWidthStored(CurrentFontHeader, 90), 500);

  // 67 has a glyph: the question is answered yes.
  steps.clear();
  Keys(steps, "B\nC\nJ");
  testing::UseScriptedInput(steps);
  TransferCharacters(0);
  // A move takes away the glyph of the source but not its width: 66 keeps its 400, and 67 receives
  // the same 400 in place of its 300.
  EXPECT_FALSE(CharDefined(66));
  EXPECT_EQ(CharWidthStored(CurrentFontHeader, 66), 400);
  ExpectRecords(Glyph(67), {Move(1, 1), Line(4, 4)});
  EXPECT_EQ(CharWidthStored(CurrentFontHeader, 67), 400);
}

TEST_F(FontEditorTest, CopiedCharactersLandOnConsecutiveTargetsAndAFontNotOntoItself) {
  FontFixture source, target;
  source.glyphs[65] = Stroke(0, 0, 1, 1);
  source.glyphs[66] = Stroke(0, 0, 2, 2);
  source.glyphs[67] = Stroke(0, 0, 3, 3);
  source.widths[66] = 250;
  source.Write(Path("S.ZZE"));
  target.Write(Path("T.ZZE"));
  std::deque<platform::Message> steps;
  // Enter and "a" with Enter pair 65 with 97. After each copy both proposals go on by one, so the
  // remaining four Enters accept 66 with 98 and then 67 with 99.
  Keys(steps, "\na\n\n\n\n\n");
  testing::UseScriptedInput(steps);
  CopyCharactersBetweenFonts("S.ZZE", "T.ZZE");
  testing::SettleInput();
  // The source remains the edited font after the copying, which is why the target is loaded before
  // its glyphs are read.
  EXPECT_EQ(FontEditState.FontPath, "S.ZZE");
  LoadFontFile("T.ZZE");
  ExpectRecords(Glyph(97), {Move(0, 0), Line(1, 1)});
  ExpectRecords(Glyph(98), {Move(0, 0), Line(2, 2)});
  ExpectRecords(Glyph(99), {Move(0, 0), Line(3, 3)});
  EXPECT_EQ(CharWidthStored(CurrentFontHeader, 98), 250);
  EXPECT_FALSE(CharDefined(65));

  const std::string before = ReadFile("S.ZZE");
  EXPECT_EQ(testing::CountMessageBoxes([] { CopyCharactersBetweenFonts("S.ZZE", "S.ZZE"); }), 1u);
  EXPECT_EQ(ReadFile("S.ZZE"), before);
}

TEST_F(FontEditorTest, TheFontNameDialogRenamesOnOkAndLeavesTheFileOnEscape) {
  FontFixture font;
  font.name = "Fixture";
  font.glyphs[65] = Stroke(0, 0, 1, 1);
  EditFont(font);
  const std::string before = ReadFile("T.ZZE");
  std::deque<platform::Message> steps;
  Keys(steps, "X");
  steps.push_back(Char(27));
  testing::UseScriptedInput(steps);
  FontNameDialog();
  testing::SettleInput();
  EXPECT_EQ(ReadFile("T.ZZE"), before);

  steps.clear();
  // The typed X is added behind the existing name, and F1 confirms the dialog, giving "FixtureX".
  Keys(steps, "X");
  Key(steps, "F1");
  testing::UseScriptedInput(steps);  // the font list menu then closes by the right button
  FontNameDialog();
  const std::string after = ReadFile("T.ZZE");
  EXPECT_EQ(HeaderString(Header(after).FontName, 33), "FixtureX");
  // Renaming may touch the header only; everything behind it has to stay the same byte for byte.
  EXPECT_EQ(after.substr(kFontHeaderSize), before.substr(kFontHeaderSize));
}

// --- Font-wide operations ---------------------------------------------------------------------

TEST_F(FontEditorTest, TheShiftListNamesTheShiftAndEverySourceWrapsRound) {
  // A positive shift gets a plus sign in a place of its own; a negative one leaves that place
  // blank and carries its minus at the number.
  EXPECT_EQ(ShiftListLines("T.ZZE", "Name", 3)[1], "Shift all characters by +  3 places");
  EXPECT_EQ(ShiftListLines("T.ZZE", "Name", -7)[1], "Shift all characters by   -7 places");
  const std::vector<std::string> lines = ShiftListLines("T.ZZE", "Name", 5);
  // Three heading lines are followed by one line for each code from 32 to 255, which are 224.
  ASSERT_EQ(lines.size(), 3u + 224u);
  EXPECT_EQ(lines[0], "Font: T.ZZE  'Name'");
  EXPECT_EQ(lines[2], "Source        > Target");
  EXPECT_EQ(lines[3], "251  '\xfb'      >  032  'SPACE'");
  // The source is the target less the shift, wrapped within the 224 codes: 32 - 5 = 27 becomes 27
  // + 224 = 251, and 255 + 5 = 260 becomes 260 - 224 = 36.
  EXPECT_EQ(ShiftSource(69, 5), 64);
  EXPECT_EQ(ShiftSource(32, 5), 251);
  EXPECT_EQ(ShiftSource(255, -5), 36);
  EXPECT_EQ(ShiftSource(250, -7), 33);
}

TEST_F(FontEditorTest, ShiftingMovesGlyphsAndWidthsAndStartsFromTheDefaultHeader) {
  FontFixture font;
  font.name = "Shifted";
  // The three glyphs cover the plain case and the wrap: 67 goes to 70, while 254 + 3 = 257 wraps
  // to 33. The glyph formerly at 33 must have gone to 36 unharmed, so a target must not be written
  // over a source still needed.
  font.glyphs[67] = Stroke(0, 0, 6, 7);
  font.glyphs[254] = Stroke(1, 2, 3, 4);
  font.glyphs[33] = Stroke(5, 5, 6, 6);
  font.widths[67] = 670;
  font.widths[254] = 254;
  EditFont(font);
  ASSERT_TRUE(ShiftFontCharacters(3));
  ExpectRecords(Glyph(70), {Move(0, 0), Line(6, 7)});
  ExpectRecords(Glyph(33), {Move(1, 2), Line(3, 4)});
  ExpectRecords(Glyph(36), {Move(5, 5), Line(6, 6)});
  EXPECT_FALSE(CharDefined(67));
  EXPECT_EQ(CharWidthStored(CurrentFontHeader, 70), 670);
  EXPECT_EQ(CharWidthStored(CurrentFontHeader, 33), 254);
  // The name is that of the default header and not "Shifted": glyphs and widths are carried over,
  // the name is not.
  EXPECT_EQ(HeaderString(CurrentFontHeader.FontName, 33), "KeinName");
  EXPECT_FALSE(fs::exists(Path("T___Org.ZZE")));

  // Back by 7: the glyph now at 36 goes to 29, which wraps round to 253.
  ASSERT_TRUE(ShiftFontCharacters(-7));
  ExpectRecords(Glyph(253), {Move(5, 5), Line(6, 6)});
}

TEST_F(FontEditorTest, AShiftCutShortByAFullDiskLeavesTheOriginalFont) {
  FontFixture font;
  // These 27 glyphs need far more than the 100 bytes allowed behind the header, so that writing
  // breaks off partway.
  for (int c = 33; c < 60; ++c) font.glyphs[c] = Stroke(0, 0, float(c), 1);
  EditFont(font);
  const std::string before = ReadFile("T.ZZE");
  // Answers any message box that comes up with J, so that the failing write does not leave the
  // test waiting for a key.
  testing::UseInput(std::make_unique<testing::AnswerEachBox>('J'));
  // Starts as true so that the false expected below has to come from ShiftFontCharacters.
  bool shifted = true;
  {
    // The limit lasts only as long as this block; the checks after it run without it.
    testing::FileSizeLimit limit(kFontHeaderSize + 100);
    shifted = ShiftFontCharacters(1);
  }
  EXPECT_FALSE(shifted);
  EXPECT_EQ(ReadFile("T.ZZE"), before);
  EXPECT_FALSE(fs::exists(Path("T___Org.ZZE")));
}

TEST(FontScale, PointsScaleAndRiseArcsKeepTheirAngles) {
  const std::string file = fs::temp_directory_path() / "zarn-scale-character.tmp";
  SaveRecordList(file, {Move(2, 1), Rec(13, 0.4f, 0.5f, 1.0f), Rec(15, 1, -1)});
  // The rise is added before the scaling: Y 1 becomes (1 + 0.5) * 3 = 4.5, where the other order
  // would give 3.5. For an arc only the radius is scaled, 0.4 * 3 = 1.2, since its other two
  // fields are angles.
  ScaleCharacterFile(file, 0.5f, 3.0f);
  ExpectRecords(LoadRecordList(file), {Move(6, 4.5f), Rec(13, 1.2f, 0.5f, 1.0f), Rec(15, 3, -1.5f)});
  fs::remove(file);
}

TEST_F(FontEditorTest, ScalingAllCharactersKeepsWidthsAndTheClassKerningBlock) {
  FontFixture font;
  font.glyphs[65] = FloatRecord(126, 2, 1) + FloatArc(0.4f, 0, 1) + FloatRecord(127, 4, 1);
  font.glyphs[90] = Stroke(0, 0, 1, 1);
  font.widths[65] = 555;
  font.classTable.assign(kClassTableSize, '\0');
  // Steps of 7, cut to a byte, run through 256 different values before repeating. A table shifted
  // by a few bytes would therefore not pass as equal.
  for (size_t i = 0; i < font.classTable.size(); ++i) font.classTable[i] = char(i * 7);
  EditFont(font);
  const std::string before = ReadFile("T.ZZE");
  ScaleFontCharacters(0.5f, 3.0f, false);
  ExpectRecords(Glyph(65), {Move(6, 4.5f), Rec(13, 1.2f, 0, 1), Line(12, 4.5f)});
  ExpectRecords(Glyph(90), {Move(0, 1.5f), Line(3, 4.5f)});
  const std::string after = ReadFile("T.ZZE");
  EXPECT_EQ(CharWidthStored(Header(after), 65), 555);
  // The class table forms the end of the file, directly behind the glyph data. As the scaled
  // glyphs may differ in length, it has to be written anew at the place given by offset 256, which
  // the size check confirms.
  EXPECT_EQ(after.substr(after.size() - kClassTableSize), font.classTable);
  EXPECT_EQ(int64_t(after.size()),
            int64_t(kFontHeaderSize) + CharOffset(Header(after), 256) + kClassTableSize);
  // The font as it was before the scaling is kept whole as the backup file.
  EXPECT_EQ(ReadFile("T.BAK"), before);
}

TEST_F(FontEditorTest, RecomputedWidthsStartEveryGlyphAtZeroAndGiveTheSpaceTheWidthOfE) {
  FontFixture font;
  font.glyphs[65] = Stroke(2, 0, 9, 10);
  font.glyphs[69] = Stroke(1, 0, 7.5f, 10);
  font.glyphs[32] = Stroke(0, 0, 0.1f, 0);
  font.widths[32] = 80;
  font.classTable.assign(kClassTableSize, '\x05');
  EditFont(font);
  RecomputeWidths(1, FontEditState);
  // The leftmost X of 2 is taken off each point, so the glyph runs from 0 to 7 and gets the width
  // 700.
  ExpectRecords(Glyph(65), {Move(0, 0), Line(7, 10)});
  const std::string after = ReadFile("T.ZZE");
  const TFontFileHeaderRec h = Header(after);
  EXPECT_EQ(CharWidthStored(h, 65), 700);
  EXPECT_EQ(CharWidthStored(h, 69), 650);
  // The space has hardly any extent of its own, so it takes the width of E. That must be the
  // recomputed one, 7.5 - 1 = 6.5 units or 650; the former 80 is lost.
  EXPECT_EQ(CharWidthStored(h, 32), 650);
  EXPECT_EQ(after.substr(after.size() - kClassTableSize), font.classTable);
  EXPECT_FALSE(fs::exists(Path("T.HLP")));
}

// --- Contour direction -------------------------------------------------------------------------

TEST(ContourDirection, TheReversalTableSwapsControlPointsAndEndsOnTheStart) {
  const std::string file = fs::temp_directory_path() / "zarn-reverse-a.tmp";
  const std::string target = fs::temp_directory_path() / "zarn-reverse-b.tmp";
  SaveRecordList(file, {Move(0, 0), Line(0, 10), Line(10, 0), Line(0, 0)});
  ASSERT_TRUE(ReverseRecordOrder(file, target));
  // The contour is walked from its last point back to its first, and a new move is put in front.
  // Only the two corners in between change places.
  ExpectRecords(LoadRecordList(target), {Move(0, 0), Line(10, 0), Line(0, 10), Line(0, 0)});
  SaveRecordList(file, {Move(0, 0), Rec(14, 1, 2), Rec(15, 3, 2), Rec(16, 4, 0)});
  ASSERT_TRUE(ReverseRecordOrder(file, target));
  // Backwards, the curve starts at its old end (4, 0), and its two control points trade places.
  // The opcodes keep the sequence 14, 15, 16 while the coordinates run the other way.
  ExpectRecords(LoadRecordList(target), {Move(4, 0), Rec(14, 3, 2), Rec(15, 1, 2), Rec(16, 0, 0)});
  SaveRecordList(file, {Move(0, 0), Rec(13, 1, 0, 1)});
  // A contour with an arc is refused with false, since swapping points cannot reverse a record of
  // radius and angles. ReverseCharacterContours handles that case.
  EXPECT_FALSE(ReverseRecordOrder(file, target));
  fs::remove(file);
  fs::remove(target);
}

TEST(ContourDirection, ClockwiseOuterContoursAndCounterClockwiseHolesBreakTheRule) {
  // Clockwise triangle and square (Y up).
  EXPECT_TRUE(ContoursAgainstRule({Move(0, 0), Line(0, 10), Line(10, 0), Line(0, 0)}));
  EXPECT_TRUE(ContoursAgainstRule(
      {Move(0, 0), Line(0, 10), Line(10, 10), Line(10, 0), Line(0, 0)}));
  // The same three corners in the other order: the signed area is now +50, where the clockwise
  // triangle above has -50.
  EXPECT_FALSE(ContoursAgainstRule({Move(0, 0), Line(10, 0), Line(0, 10), Line(0, 0)}));
  // An "O": outer counter-clockwise, hole clockwise; then the hole turned.
  const std::vector<TElementRec> outer = {Move(0, 0), Line(10, 0), Line(10, 10), Line(0, 10),
                                          Line(0, 0)};
  std::vector<TElementRec> o = outer;
  for (const TElementRec& r : {Move(3, 3), Line(3, 7), Line(7, 7), Line(7, 3), Line(3, 3)})
    o.push_back(r);
  EXPECT_FALSE(ContoursAgainstRule(o));
  o = outer;
  for (const TElementRec& r : {Move(3, 3), Line(7, 3), Line(7, 7), Line(3, 7), Line(3, 3)})
    o.push_back(r);
  // The outer contour is still right; one hole running the same way as the contour around it is
  // enough to raise the flag.
  EXPECT_TRUE(ContoursAgainstRule(o));
  // Open contours and those of three points get no flag.
  EXPECT_FALSE(ContoursAgainstRule({Move(0, 0), Line(0, 10), Line(10, 10), Line(10, 0)}));
}

TEST_F(FontEditorTest, TheCheckReversesAClockwiseCharacterAndRefitsArcs) {
  SetCharacter({Move(0, 0), Line(0, 10), Line(10, 0), Line(0, 0)});
  EXPECT_TRUE(CheckCharacterDirection());
  ExpectRecords(LoadRecordList(EditorFile(kCharacterFile)),
                {Move(0, 0), Line(10, 0), Line(0, 10), Line(0, 0)});
  // After the reversal the character obeys the rule, so a second check finds nothing to do.
  // Otherwise each check would turn the contour back again.
  EXPECT_FALSE(CheckCharacterDirection());

  // A half disc: an arc counter-clockwise from (5, 0) over the top to
  // (-5, 0), closed by a line. Reversed it runs clockwise: its arcs sweep
  // negative.
  SetCharacter({Move(5, 0), Rec(13, 5, 0, kPi), Line(5, 0)});
  ReverseCharacterContours(EditorFile(kCharacterFile));
  const std::vector<TElementRec> reversed = LoadRecordList(EditorFile(kCharacterFile));
  // Stops the test before front() is called on an empty list.
  ASSERT_FALSE(reversed.empty());
  EXPECT_EQ(int(reversed.front().Op), int(kOpMove));
  int arcs = 0;
  for (const TElementRec& r : reversed)
    if (r.Op == 13) {
      ++arcs;
      EXPECT_LT(float(r.Z), 0.0f);
      EXPECT_NEAR(float(r.X), 5.0f, 0.05f);
    }
  // Without this count a result made up of lines alone would pass, because the checks in the loop
  // run only for arcs.
  EXPECT_GE(arcs, 1);
}

TEST_F(FontEditorTest, ArcsAreAppendedRoundedAndALineToTheirEndIsDropped) {
  // The radius and start angle carry more than two decimals: 1.2351 is to become 1.24, and 30.0049
  // degrees 30.00.
  const float a = 30.0049f * kPi / 180.0f, s = 90.0f * kPi / 180.0f, r = 1.2351f;
  // The exact end of the arc from (0, 0).
  const float ex = r * (std::cos(a + s) - std::cos(a)), ey = r * (std::sin(a + s) - std::sin(a));
  SaveRecordList(Path("source.tmp"), {Move(0, 0), Rec(13, r, a, s), Line(ex, ey), Move(9, 9)});
  SaveRecordList(Path("target.tmp"), {Move(5, 5)});
  AppendArcNormalised(Path("source.tmp"), Path("target.tmp"));
  // The record already in the target stays in front. The line to the end of the arc has no length
  // and is dropped, while the move behind it is kept.
  ExpectRecords(LoadRecordList(Path("target.tmp")),
                {Move(5, 5), Move(0, 0), Rec(13, 1.24f, 30.0f * kPi / 180.0f, s), Move(9, 9)},
                1e-6f);
}

// --- Font files and the module -----------------------------------------------------------------

TEST_F(FontEditorTest, OnlyUnnamedFontsGetTheNameOfTheirFile) {
  FontFixture unnamed, named;
  // This is the name a default header carries, as the shift test shows, and so marks a font as
  // unnamed.
  unnamed.name = "KeinName";
  named.name = "Roman";
  unnamed.glyphs[65] = Stroke(0, 0, 1, 1);
  unnamed.Write(Path("NONAME.ZZE"));
  named.Write(Path("ROMAN.ZZE"));
  const std::string before = ReadFile("ROMAN.ZZE");
  const std::string unnamedBefore = ReadFile("NONAME.ZZE");
  EXPECT_TRUE(NameUnnamedFont(Path("NONAME.ZZE")));
  EXPECT_FALSE(NameUnnamedFont(Path("ROMAN.ZZE")));
  const std::string renamed = ReadFile("NONAME.ZZE");
  EXPECT_EQ(HeaderString(Header(renamed).FontName, 33), "-> NONAME");
  EXPECT_EQ(renamed.substr(kFontHeaderSize), unnamedBefore.substr(kFontHeaderSize));
  EXPECT_EQ(ReadFile("ROMAN.ZZE"), before);
}

TEST_F(FontEditorTest, TheModuleTakesTheHandedOverContoursAndCleansUpWhenLeft) {
  FontFixture font;
  font.glyphs[65] = Stroke(0, 0, 1, 1);
  EditFont(font);
  // The contours are handed over in this file, which has to exist before RunFontEditor starts.
  SaveRecordList(EditorFile(kIntermediateFile), {Move(0, 0), Line(3, 0), Move(1.5f, 0), Line(1.5f, 8)});
  ModuleMode = 0;
  TDispatchRoutines& r = DispatchRoutines();
  r.SetMenuFlags = [](uint8_t) {};
  r.ShowMenuPage = [](int16_t) {};
  r.ShowMenuPageWithPicture = [](int16_t, const std::string&) {};
  std::vector<TElementRec> shown;
  int16_t moduleMode = 0;
  std::string status;
  // Takes the place of the real input loop. What the module sets up has to be recorded here, while
  // it is running, because the character file is removed and ModuleMode set back when it ends.
  r.MainInputLoop = [&] {
    shown = LoadRecordList(EditorFile(kCharacterFile));
    moduleMode = ModuleMode;
    status = CellStatusText();
    CommandCode = 9904;
  };
  RunFontEditor();
  // The routines hold references to local variables of this test, so they must be taken out before
  // the test returns.
  ResetDispatchRoutines();
  // With the tolerance at 0 the contours are taken as they are.
  ExpectRecords(shown, {Move(0, 0), Line(3, 0), Move(1.5f, 0), Line(1.5f, 8)});
  EXPECT_EQ(moduleMode, kFontEditorModuleMode);
  EXPECT_EQ(status.substr(0, 6), "T.ZZE ");
  EXPECT_NE(status.find("#065 'A'"), std::string::npos);
  // The command that ended the loop stays set after the module has returned, so the caller can
  // still act on it.
  EXPECT_EQ(CommandCode, 9904);
  EXPECT_EQ(ModuleMode, 0);
  EXPECT_FALSE(fs::exists(EditorFile(kCharacterFile)));
  EXPECT_EQ(FontEditState.FontState, 1);

  // A font deleted in the meantime: no font, code 65, status text 401.
  fs::remove(Path("T.ZZE"));
  FontEditState.CharCode = 90;
  r.SetMenuFlags = [](uint8_t) {};
  r.ShowMenuPage = [](int16_t) {};
  r.ShowMenuPageWithPicture = [](int16_t, const std::string&) {};
  r.MainInputLoop = [&] {
    status = CellStatusText();
    CommandCode = 9900;
  };
  RunFontEditor();
  ResetDispatchRoutines();
  // The font file is looked for on entry: without it the state goes to 255, and the character 90
  // falls back to 65.
  EXPECT_EQ(FontEditState.FontState, 255);
  EXPECT_EQ(FontEditState.CharCode, 65);
  EXPECT_EQ(status, GetText(kTextNoFontStatus, 39));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
