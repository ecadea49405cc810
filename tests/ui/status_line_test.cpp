#include "ui/status_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/pixel_checks.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/buttons.h"
#include "ui/drawing_frame.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace platform;

// In a program folder of its own: the status texts read the text file,
// and a read of it that fails is logged in the program folder.
class StatusLineTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    // Wide enough that a prompt with an input field fits left of the top bar.
    zarn::testing::EnsureHeadlessWindow(1280, 800);
    UseHeadlessBackend(1280, 800);
    SetClock(&clock_);
    savedRedraw_ = RedrawHook;
    RedrawHook = [] {};
    SidePanelX = int16_t(ScreenLastColumn - 176);
    TopBandHeight = 51;
    SidePanelUpperArea = TScreenAreaRec{1, SidePanelX, 51, ScreenLastColumn, 529};
    SetDrawingArea(TScreenAreaRec{1, 35, 65, int16_t(SidePanelX - 1), ScreenLastRow});
    FitViewToBox(TBoxRec{TProfilePointRec{1, 0, 0}, TProfilePointRec{5, 200, 150}});
    ViewType = 2;
    ModuleMode = 0;
    GridActive = 0;
    CursorMode = 0;
    SoftwareCursorShown = 0;
    TooltipIndex = -1;
    MouseKeyFlags = 0;
    MouseButtonState = 0;
    WheelDelta = 0;
    ViewInterrupt = 0;
    PendingErrorCode = 0;
    // The pointer rests in the drawing area, so its crosshair stays out of the band.
    PostMessageTo(MainWindow, kMsgMouseMove, 0, MouseParam(300, 300));
    PumpMessages();
    TopBarSet = 1;
    DrawTopButtonBar();  // sets the status line's width
    StatusState = 0;
    InfoWidth = 0;
    EditColumn = 1;
    MenuDisplayFlags = 7;
    CalculatorHook = nullptr;
    CursorShown = 0;
    BlinkStamp = CurrentHundredths();
    ClearKeyQueue();
  }
  void TearDown() override {
    RecordDrawing(nullptr);
    RedrawHook = savedRedraw_;
    CalculatorHook = nullptr;
    SetClock(nullptr);
    PendingErrorCode = 0;
    TempProgramFolder::TearDown();
  }

  // One editor step for each key; a key given as a negative number is the
  // extended key of that scan code.
  static void Keys(std::string& text, std::initializer_list<int> keys) {
    for (int k : keys) {
      if (k < 0) {
        PushExtendedKey(uint8_t(-k));
      } else {
        PushKey(uint8_t(k));
      }
      StatusInputStep(text);
    }
  }
  static void Type(std::string& text, const std::string& typed) {
    for (char c : typed) {
      PushKey(uint8_t(c));
      StatusInputStep(text);
    }
  }
  static uint32_t Pixel(int32_t x, int32_t y) { return Framebuffer().At(x, y) & kPixelMask; }
  static uint32_t PixelOfColour(int16_t colour) {
    return RgbToPixel(ColourOfNumber(colour)) & kPixelMask;
  }
  static std::vector<TDrawCall> Calls(const std::vector<TDrawCall>& log, const std::string& op) {
    std::vector<TDrawCall> out;
    for (const TDrawCall& c : log)
      if (c.op == op) out.push_back(c);
    return out;
  }

  static constexpr int kLeft = -75, kRight = -77, kHome = -71, kEnd = -79, kDel = -83;
  ManualClock clock_;
  std::function<void()> savedRedraw_;
};

TEST_F(StatusLineTest, TheTopBarSetsTheWidth) {
  // Left of the leftmost button of the drawing mode's bar, the undo button
  // in slot 24 counted from the right screen edge.
  EXPECT_EQ(StatusLineWidth, ScreenLastColumn - 24 * 25 - 1);
}

TEST_F(StatusLineTest, LeftLeftBackspaceAfterOneTwoThreeLeavesTwentyThree) {
  ShowInputPrompt("Wert");
  std::string text;
  Type(text, "123");
  EXPECT_EQ(text, "123");
  EXPECT_EQ(EditCursor, 4);
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  Keys(text, {kLeft, kLeft, 8});
  RecordDrawing(nullptr);
  EXPECT_EQ(text, "23");
  EXPECT_EQ(EditCursor, 1);
  EXPECT_EQ(MouseButtonState, 0);
  EXPECT_EQ(CursorShown, 1);

  // The last thing drawn is the cursor before the "2": two XOR lines at the
  // left edge of the input's first cell.
  const std::vector<TDrawCall> lines = Calls(log, "DrawLine");
  ASSERT_GE(lines.size(), 2u);
  const TDrawCall& a = lines[lines.size() - 2];
  const TDrawCall& b = lines.back();
  EXPECT_EQ(a.args, (std::vector<int32_t>{8, 37, 8, 47}));
  EXPECT_EQ(b.args, (std::vector<int32_t>{9, 37, 9, 47}));
  EXPECT_EQ(b.rop2, kRop2XorPen);
  // On screen: the cursor black on the white cell edge, "23" in the next two
  // cells, and nothing left of the "3" that was deleted.
  EXPECT_EQ(Pixel(8, 40), PixelOfColour(274));
  EXPECT_EQ(Pixel(9, 46), PixelOfColour(274));
  auto dark = [](int32_t x1, int32_t x2) {
    int n = 0;
    for (int32_t y = 36; y <= 47; ++y)
      for (int32_t x = x1; x <= x2; ++x) n += Pixel(x, y) != PixelOfColour(261);
    return n;
  };
  EXPECT_GT(dark(10, 15), 0);
  EXPECT_GT(dark(16, 23), 0);
  EXPECT_EQ(dark(24, 60), 0);
}

TEST_F(StatusLineTest, EditingKeysMoveTheCursorAndChangeTheText) {
  ShowInputPrompt("Name");
  std::string text;
  struct Step {
    int key;
    const char* text;
    int16_t cursor;
  } steps[] = {
      {'a', "A", 2},     // the first key comes through the poll, upper-cased
      {'b', "Ab", 3},    // the following ones as typed
      {'c', "Abc", 4},   {kHome, "Abc", 1}, {kLeft, "Abc", 1},  // not below 1
      {kDel, "bc", 1},   {kEnd, "bc", 3},   {kRight, "bc", 3},  // not past the end
      {kLeft, "bc", 2},  {'x', "bxc", 3},   {8, "bc", 2},       {kRight, "bc", 3},
      {kDel, "bc", 3},   {25, "", 1},       // Ctrl+Y empties the input
      {8, "", 1},
  };
  for (const Step& s : steps) {
    Keys(text, {s.key});
    EXPECT_EQ(text, s.text) << "key " << s.key;
    EXPECT_EQ(EditCursor, s.cursor) << "key " << s.key;
    EXPECT_EQ(MouseButtonState, 0) << "key " << s.key;
  }
}

TEST_F(StatusLineTest, AnswersEndTheInputThroughTheButtonState) {
  struct Case {
    const char* typed;
    int key;
    uint8_t viewInterrupt;
    uint8_t buttons;
    const char* text;
    int32_t pending;
  } cases[] = {
      {"", 'j', 0, 2, "", 0},     {"", 'O', 0, 2, "", 0},    {"", 13, 0, 2, "", 0},
      {"", 'n', 0, 4, "", 1},     {"", 27, 0, 4, "", 1},     {"", 'k', 1, 4, "", 0},
      {"5", 'n', 0, 0, "5n", 0},  // once something is typed, J N O Y are letters
      {"5", 'j', 0, 0, "5j", 0},  {"5", 13, 0, 2, "5", 0},   {"5", 27, 0, 4, "5", 0},
      {"5", 'k', 1, 4, "5", 0},
  };
  for (const Case& c : cases) {
    ShowInputPrompt("?");
    std::string text;
    Type(text, c.typed);
    PendingErrorCode = 0;
    ViewInterrupt = c.viewInterrupt;
    Keys(text, {c.key});
    EXPECT_EQ(MouseButtonState, c.buttons) << c.typed << " + " << c.key;
    EXPECT_EQ(text, c.text) << c.typed << " + " << c.key;
    EXPECT_EQ(PendingErrorCode, c.pending) << c.typed << " + " << c.key;
    ViewInterrupt = 0;
    MouseButtonState = 0;
    ClearKeyQueue();
  }
}

TEST_F(StatusLineTest, TheWidthLimitsTheInputAndTheLines) {
  StatusLineWidth = 400;
  ShowInputPrompt("Wert");
  EXPECT_EQ(EditWidth, 49);
  std::string text;
  Type(text, std::string(55, '7'));
  EXPECT_EQ(text, std::string(49, '7'));
  EXPECT_EQ(EditCursor, 50);

  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  WriteStatusLine(1, std::string(60, 'w'), 261, 274);
  // The line is cut where the field's inner edge (x 390) would be passed.
  const std::vector<TDrawCall> texts = Calls(log, "OutTextArial");
  ASSERT_EQ(texts.size(), 1u);
  const size_t n = texts[0].text.size();
  EXPECT_EQ(texts[0].text, std::string(n, 'w'));
  EXPECT_LE(8 + TextWidthArial(texts[0].text), 398);
  EXPECT_GT(8 + TextWidthArial(std::string(n + 1, 'w')), 398);
}

TEST_F(StatusLineTest, WriteStatusLinePlacesItsLines) {
  struct Case {
    int16_t n;
    int16_t background;
    int32_t arialY;  // -1: a text-cell line instead
    bool clears;
  } cases[] = {
      {-2, 261, 37, true}, {0, 261, 21, true}, {1, 261, 37, false},
      {2, 7, 37, false},   {1, 7, -1, false},
  };
  for (const Case& c : cases) {
    ClearStatusLine();
    std::vector<TDrawCall> log;
    RecordDrawing(&log);
    WriteStatusLine(c.n, "Text", c.background, 1);
    RecordDrawing(nullptr);
    EXPECT_EQ(StatusState, 3) << "line " << c.n;
    const std::vector<TDrawCall> texts = Calls(log, "OutTextArial");
    bool cleared = false;
    for (const TDrawCall& f : Calls(log, "DrawFilledRect"))
      cleared |= f.args == std::vector<int32_t>{0, 17, StatusLineWidth, 50};
    EXPECT_EQ(cleared, c.clears) << "line " << c.n;
    if (c.arialY >= 0) {
      ASSERT_EQ(texts.size(), 1u) << "line " << c.n;
      EXPECT_EQ(texts[0].args, (std::vector<int32_t>{8, c.arialY})) << "line " << c.n;
      EXPECT_EQ(texts[0].colour, 1);
    } else {
      EXPECT_TRUE(texts.empty());
      // The cell box of four characters at column 1, row 2, in the background.
      bool box = false;
      for (const TDrawCall& f : Calls(log, "DrawFilledRect"))
        box |= f.args == std::vector<int32_t>{8, 36, 39, 47} && f.colour == 7;
      EXPECT_TRUE(box);
    }
  }
  // An idle band is cleared before a line is written into it.
  DrawIdleStatusLine();
  WriteStatusLine(2, "x", 261, 274);
  EXPECT_EQ(Pixel(300, 25), PixelOfColour(261));
}

// The machine's waiting message: white on the alarm colour, in the cells
// of row 2 from column 1, also after the run status window left its text
// aligned to the bottom.
TEST_F(StatusLineTest, ALineOnAColouredBarCanBeRead) {
  ClearStatusLine();
  SetTextJustify(0, 0);
  const std::string text = "Waiting for the machine";
  WriteStatusLine(1, text, 12, 261);
  SetTextJustify(0, 2);
  const int32_t right = 8 + 8 * int32_t(text.size()) - 1;
  EXPECT_TRUE(zarn::testing::LegibleText(Framebuffer(), 8, 36, right, 47, int(text.size())));
}

TEST_F(StatusLineTest, APromptGetsOneLeadingBlank) {
  struct Case {
    const char* prompt;
    const char* drawn;
  } cases[] = {{"Punkt", " Punkt"}, {" Punkt", " Punkt"}, {"", " "}};
  for (const Case& c : cases) {
    EditCursor = 7;
    CursorShown = 1;
    MovePending = 0;
    std::vector<TDrawCall> log;
    RecordDrawing(&log);
    ShowInputPrompt(c.prompt);
    RecordDrawing(nullptr);
    const std::vector<TDrawCall> texts = Calls(log, "OutTextXY");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, c.drawn);
    EXPECT_EQ(texts[0].args, (std::vector<int32_t>{0, 21}));
    EXPECT_EQ(texts[0].colour, 274);
    EXPECT_EQ(EditColumn, 1);
    EXPECT_EQ(EditCursor, 1);
    EXPECT_EQ(EditWidth, StatusLineWidth / 8 - 1);
    EXPECT_EQ(CursorShown, 0);
    EXPECT_EQ(MovePending, 1);
    EXPECT_EQ(StatusState, 1);
  }
}

// In a narrow window a prompt longer than row 1's cells is written in the
// narrower UI font: in row 1 when it fits there, the input below it; else
// broken at a blank over both rows, the input after it in row 2. Beyond the
// edge, where the clear stops, the top buttons' band keeps no letters of it.
// (216 pixels: 27 cells, wide enough that the clear keeps the width it is
// given.)
TEST_F(StatusLineTest, ALongPromptGoesOnInRowTwoBeforeTheInput) {
  struct Case {
    std::string prompt, words;
    size_t rows;
  } cases[] = {
      {"Click the second corner of the window", "Click the second corner of the window", 2},
      // A text read at its width of 39 brings its trailing blanks along:
      // they are not drawn.
      {"Second point (click or X Y):" + std::string(11, ' '), "Second point (click or X Y):", 1},
  };
  const int32_t room = 216 - 10;
  for (const Case& c : cases) {
    StatusLineWidth = 216;
    EditColumn = 1;  // as after a short prompt: the clear keeps the width
    FillBarRGB(217, 17, 320, 50, 0x00FFFFFF);
    std::vector<TDrawCall> log;
    RecordDrawing(&log);
    ShowInputPrompt(c.prompt);
    RecordDrawing(nullptr);
    EXPECT_TRUE(Calls(log, "OutTextXY").empty()) << c.prompt;
    const std::vector<TDrawCall> texts = Calls(log, "OutTextArial");
    ASSERT_EQ(texts.size(), c.rows) << c.prompt;
    EXPECT_EQ(texts[0].args, (std::vector<int32_t>{8, 21}));
    EXPECT_LE(TextWidthArial(texts[0].text), room) << c.prompt;
    if (c.rows == 1) {
      EXPECT_EQ(texts[0].text, c.words);
      EXPECT_EQ(EditColumn, 1);
    } else {
      // Row 1 as full as a blank allows, row 2 the rest; the input starts
      // in the first cell clear of it.
      const std::string& row1 = texts[0].text;
      const std::string& row2 = texts[1].text;
      EXPECT_EQ(row1 + " " + row2, c.words);
      const size_t next = c.words.find(' ', row1.size() + 1);
      EXPECT_GT(TextWidthArial(c.words.substr(0, next)), room) << c.prompt;
      EXPECT_EQ(texts[1].args, (std::vector<int32_t>{8, 37}));
      EXPECT_GE(8 * EditColumn, 8 + TextWidthArial(row2) + 4) << c.prompt;
      EXPECT_LT(8 * (EditColumn - 1), 8 + TextWidthArial(row2) + 4) << c.prompt;
    }
    EXPECT_EQ(EditWidth, 27 - EditColumn) << c.prompt;
    EXPECT_FALSE(zarn::testing::AnyDark(Framebuffer(), 217, 17, 320, 50)) << c.prompt;
  }
}

// At 800 x 600 the status line holds 198 pixels left of the top buttons.
class NarrowStatusLineTest : public StatusLineTest {
 protected:
  void SetUp() override {
    StatusLineTest::SetUp();
    zarn::testing::EnsureHeadlessWindow(800, 600);
    UseHeadlessBackend(800, 600);
    SidePanelX = int16_t(ScreenLastColumn - 176);
    DrawTopButtonBar();
    zarn::testing::OpenShippedTexts();
  }
  void TearDown() override {
    CloseTextFile();
    zarn::testing::EnsureHeadlessWindow(1280, 800);
    UseHeadlessBackend(1280, 800);
    StatusLineTest::TearDown();
  }
  // Whether the band shows the text as two rows of the UI font from x 8,
  // broken at one of its blanks, and nothing else.
  static bool ShowsInTwoRows(const Surface& shown, const std::string& text) {
    for (size_t blank = text.find(' '); blank != std::string::npos;
         blank = text.find(' ', blank + 1)) {
      ClearStatusLine();
      SetColor(kStatusBlack);
      OutTextArial(8, 21, text.substr(0, blank));
      OutTextArial(8, 37, text.substr(blank + 1));
      if (zarn::testing::DifferingPixels(shown, Framebuffer(), 0, 17, 198, 50) == 0) return true;
    }
    return false;
  }
};

TEST_F(NarrowStatusLineTest, LongPromptsAreDrawnWholeLeftOfTheButtons) {
  ASSERT_EQ(StatusLineWidth, 198);
  struct Case {
    std::string prompt;
    int16_t line;
  } cases[] = {
      // The selection's prompt, written in line 1; the height range's, in line 0.
      {GetText(82, -39), 1},
      {GetText(1469, -39) + GetText(1470, -39), 0},
  };
  ASSERT_EQ(cases[0].prompt, "Click or frame the elements to work on.");
  ASSERT_EQ(cases[1].prompt, "Left button: collect heights; right button: done");
  for (const Case& c : cases) {
    ClearStatusLine();
    const Surface before = Framebuffer();
    WriteStatusLine(c.line, c.prompt, kStatusWhite, kStatusBlack);
    const Surface shown = Framebuffer();
    EXPECT_EQ(zarn::testing::DifferingPixels(before, shown, 199, 0, 799, 50), 0) << c.prompt;
    EXPECT_TRUE(ShowsInTwoRows(shown, c.prompt)) << c.prompt;
    // Written again, as a loop does on every pass: the same two rows.
    ClearStatusLine();
    WriteStatusLine(c.line, c.prompt, kStatusWhite, kStatusBlack);
    WriteStatusLine(c.line, c.prompt, kStatusWhite, kStatusBlack);
    const Surface twice = Framebuffer();
    EXPECT_TRUE(ShowsInTwoRows(twice, c.prompt)) << c.prompt << ", written twice";
  }
}

// The band's rows as the user reads them: whether row r (0 or 1) of the
// band shows, from x 8 in the UI font, a start of the text that holds at
// least `least` characters, and nothing else.
bool ShowsStartInRow(const Surface& shown, int row, const std::string& text, size_t least) {
  for (size_t n = text.size(); n >= least && n > 0; --n) {
    ClearStatusLine();
    SetColor(kStatusBlack);
    OutTextArial(8, 21 + 16 * row, text.substr(0, n));
    const int32_t top = row == 0 ? 17 : 36, bottom = row == 0 ? 35 : 50;
    if (zarn::testing::DifferingPixels(shown, Framebuffer(), 0, top, 198, bottom) == 0) return true;
  }
  return false;
}

// A text drawn alone in a cleared band, for comparing with what a run drew.
Surface Alone(const std::function<void()>& draw) {
  ClearStatusLine();
  draw();
  return Framebuffer();
}

TEST_F(NarrowStatusLineTest, ALineZeroWiderThanTheBandLeavesRowTwoToTheCallersLineOne) {
  // The notice of a text line whose font is missing: the line's text,
  // then the font's name.
  const std::string line0 = "Schreinerei Mueller - Moebel nach Mass seit 1952";
  const std::string line1 = "Font \"G1500099.ZZE\" " + GetText(1809, -39);
  ASSERT_GT(TextWidthArial(line0), 198);
  ClearStatusLine();
  WriteStatusLine(0, line0, kStatusWhite, kStatusBlack);
  WriteStatusLine(1, line1, kStatusWhite, kStatusBlack);
  const Surface shown = Framebuffer();
  // Row 1: the start of line 0, at least its first three words; row 2:
  // line 1 alone, at least as far as the font's name.
  EXPECT_TRUE(ShowsStartInRow(shown, 0, line0, line0.find(" - ")));
  EXPECT_TRUE(ShowsStartInRow(shown, 1, line1, line1.find(" is")));
  // Alone, line 0 still takes both rows.
  const Surface alone = Alone([&] { WriteStatusLine(0, line0, kStatusWhite, kStatusBlack); });
  EXPECT_TRUE(ShowsInTwoRows(alone, line0));
}

// The coloured prompts and waiting messages in the text cells from column
// 1: two rows, broken at a blank, when one row cannot hold them.
TEST_F(NarrowStatusLineTest, AColouredLineOneTooLongForItsRowTakesBothRowsOfCells) {
  struct Case {
    int16_t text, width, background, colour;
  } cases[] = {
      {82, -39, 274, 261},   // Edit object's pick
      {2305, -39, 274, 261},  // a new outline's pick
      {2816, -40, 260, 274},  // the milling diagnosis: how to leave it
      {759, -40, 12, 261},    // the machine link's wait: how to stop it
  };
  for (const Case& c : cases) {
    const std::string text = GetText(c.text, c.width);
    ASSERT_GT(text.size(), 23u) << text;
    // Once, and again as a waiting loop writes it on every pass.
    ClearStatusLine();
    WriteStatusLine(1, text, c.background, c.colour);
    const Surface once = Framebuffer();
    WriteStatusLine(1, text, c.background, c.colour);
    const Surface twice = Framebuffer();
    bool found = false;
    for (size_t blank = text.find(' '); blank != std::string::npos && !found;
         blank = text.find(' ', blank + 1)) {
      const Surface expected = Alone([&] {
        WriteTextCell(1, 1, text.substr(0, blank), false, c.colour, c.background);
        WriteTextCell(1, 2, text.substr(blank + 1), false, c.colour, c.background);
      });
      found = zarn::testing::DifferingPixels(once, expected, 0, 17, 799, 50) == 0;
      if (found) EXPECT_EQ(zarn::testing::DifferingPixels(twice, expected, 0, 17, 799, 50), 0) << text;
    }
    EXPECT_TRUE(found) << text;
  }
}

// A pick's prompt in line 1 and how to end it in line 2: line 2 takes row
// 2 and line 1 goes up to row 1, where the next prompt replaces it whole;
// line 2 written again leaves nothing of a longer one before it.
TEST_F(NarrowStatusLineTest, ALineTwoTakesRowTwoAndLineOneKeepsToRowOneMeanwhile) {
  const std::string setA = GetText(2161, -39), setB = GetText(2162, -39);
  const std::string how = GetText(2156, -39);
  ASSERT_EQ(setA, "Pick the contours of set A.");
  ASSERT_EQ(how, "Right mouse button: done");
  auto rows = [](const std::string& first, const std::string& second) {
    return Alone([&] {
      SetColor(kStatusBlack);
      OutTextArial(8, 21, first);
      OutTextArial(8, 37, second);
    });
  };
  ClearStatusLine();
  WriteStatusLine(1, setA, kStatusWhite, kStatusBlack);
  WriteStatusLine(2, how, kStatusWhite, kStatusBlack);
  const Surface picking = Framebuffer();
  EXPECT_EQ(zarn::testing::DifferingPixels(picking, rows(setA, how), 0, 17, 799, 63), 0);
  ClearStatusLine();
  WriteStatusLine(1, setA, kStatusWhite, kStatusBlack);
  WriteStatusLine(2, how, kStatusWhite, kStatusBlack);
  WriteStatusLine(1, setB, kStatusWhite, kStatusBlack);
  WriteStatusLine(2, "done", kStatusWhite, kStatusBlack);
  const Surface next = Framebuffer();
  EXPECT_EQ(zarn::testing::DifferingPixels(next, rows(setB, "done"), 0, 17, 799, 63), 0);
}

TEST_F(NarrowStatusLineTest, ALongInputPromptReadsWholeWithItsInputAfterIt) {
  struct Case {
    int16_t prompt;
  } cases[] = {{6}, {7}};
  for (const Case& c : cases) {
    const std::string words = GetText(c.prompt, -39);
    ASSERT_GE(words.size(), 36u);
    ShowInputPrompt(GetText(c.prompt, 39));
    const Surface shown = Framebuffer();
    // The words whole in two rows, broken at a blank.
    bool found = false;
    std::string tail;
    for (size_t blank = words.find(' '); blank != std::string::npos && !found;
         blank = words.find(' ', blank + 1)) {
      tail = words.substr(blank + 1);
      const Surface expected = Alone([&] {
        SetColor(kStatusBlack);
        OutTextArial(8, 21, words.substr(0, blank));
        OutTextArial(8, 37, tail);
      });
      found = zarn::testing::DifferingPixels(shown, expected, 0, 17, 198, 50) == 0;
    }
    ASSERT_TRUE(found) << words;
    ShowInputPrompt(GetText(c.prompt, 39));  // the comparisons cleared the band
    // The input follows in row 2, right of the words, with room for a point.
    EXPECT_GE(8 * EditColumn, 8 + TextWidthArial(tail) + 4) << words;
    EXPECT_GE(EditWidth, 10) << words;
    std::string typed;
    Type(typed, "12.5 7.25");
    EXPECT_EQ(typed, "12.5 7.25");
  }
  // The rectangle's opposite corner: the prompt in row 1, the input below
  // it, and the read-out beside the input, whole.
  const std::string info = "dx=18.975 dy=-13.755";
  ShowInputPrompt(GetText(8322, 39));
  EXPECT_EQ(EditColumn, 1);
  ShowStatusInfoText(info);
  EXPECT_EQ(InfoWidth, TextWidthArial(info) + 8);
}

TEST_F(NarrowStatusLineTest, AnInformationTextKeepsOffThePrompt) {
  struct Case {
    int16_t prompt;
    const char* info;
    int32_t promptRight;  // the prompt's cells in row 2 end here
  } cases[] = {
      // "Point (click or X Y)" fits row 1; the input starts at cell 1.
      {32, "dx=12.345 dy=-3.210", 8},
      // "Second point (click or X Y):" takes row 1 in the UI font, the
      // input starts at cell 1 below it; of the line tool's read-out only
      // the whole items that fit right of the input's first cell are shown.
      {12, "dx=12.345 dy=-3.210 R=13.000 Wi=-14.500", 8},
  };
  ASSERT_EQ(GetText(32, -39), "Point (click or X Y)");
  ASSERT_EQ(GetText(12, -39), "Second point (click or X Y):");
  for (const Case& c : cases) {
    ShowInputPrompt(GetText(c.prompt, 39));
    const Surface alone = Framebuffer();
    ShowStatusInfoText(c.info);
    const Surface shown = Framebuffer();
    // Row 1 and the prompt's cells of row 2 show the prompt as it was
    // drawn alone.
    EXPECT_EQ(zarn::testing::DifferingPixels(alone, shown, 0, 17, 198, 33), 0) << c.info;
    EXPECT_EQ(zarn::testing::DifferingPixels(alone, shown, 0, 34, c.promptRight - 1, 50), 0)
        << c.info;
    // Row 2 right of the input shows the information text, or its first
    // items, right-aligned as in row 1 (8 pixels of room before it, 2 after).
    bool found = false;
    int32_t infoLeft = 0;
    for (std::string items = c.info; !items.empty() && !found;
         items.erase(items.find_last_of(' ') == std::string::npos ? 0 : items.find_last_of(' '))) {
      infoLeft = StatusLineWidth - 2 - (TextWidthArial(items) + 8);
      if (infoLeft < c.promptRight + 8) continue;
      FillBarRGB(c.promptRight, 34, 196, 48, 0x00FFFFFF);
      SetColor(kStatusInfoColour);
      OutTextArial(infoLeft, 37, items);
      found = zarn::testing::DifferingPixels(shown, Framebuffer(), 0, 34, 198, 50) == 0;
    }
    EXPECT_TRUE(found) << c.info;
    // The input keeps its width.
    EXPECT_EQ(EditWidth, 24 - EditColumn) << c.info;
  }
  // What is typed is not covered when the text comes again: it moves on or
  // loses items. (The blinking input cursor stands after the typed cells.)
  ShowInputPrompt(GetText(32, 39));
  std::string typed;
  Type(typed, "123.456 78.9");
  ShowStatusInfoText(cases[0].info);
  const Surface shown = Framebuffer();
  WriteTextCell(1, 2, typed, false, kStatusBlack, kStatusWhite);
  EXPECT_EQ(zarn::testing::DifferingPixels(shown, Framebuffer(), 8, 34, 8 * 13 - 1, 50), 0);
  EXPECT_GT(InfoWidth, 0);
}

TEST_F(StatusLineTest, AShorterInfoTextLeavesNothingOfTheLongerOne) {
  ClearStatusLine();
  const std::string longText = "A much longer information text";
  ShowStatusInfoText(longText);
  const int16_t wLong = InfoWidth;
  EXPECT_EQ(wLong, TextWidthArial(longText) + 8);
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  ShowStatusInfoText("Short");
  RecordDrawing(nullptr);
  const int16_t wShort = InfoWidth;
  EXPECT_EQ(wShort, TextWidthArial("Short") + 8);
  const std::vector<TDrawCall> fills = Calls(log, "FillBarRGB");
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].args[0], StatusLineWidth - 2 - wLong);
  EXPECT_EQ(fills[0].args[2], StatusLineWidth - 3);
  const std::vector<TDrawCall> texts = Calls(log, "OutTextArial");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].args, (std::vector<int32_t>{StatusLineWidth - 2 - wShort, 21}));
  EXPECT_EQ(texts[0].colour, 13);
  for (int32_t y = 19; y <= 31; ++y)
    for (int32_t x = StatusLineWidth - 2 - wLong; x < StatusLineWidth - 2 - wShort; ++x)
      ASSERT_EQ(Pixel(x, y), PixelOfColour(261)) << x << "," << y;

  // With an icon the text moves left by its 16 pixels and the icon sits at the right end.
  log.clear();
  RecordDrawing(&log);
  ShowStatusInfo("KHilfe1", "Short");
  RecordDrawing(nullptr);
  EXPECT_EQ(InfoWidth, wShort + 16);
  const std::vector<TDrawCall> icons = Calls(log, "DrawBitmapResource");
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].text, "KHilfe1");
  EXPECT_EQ(icons[0].args[0], StatusLineWidth - 18);
  EXPECT_EQ(icons[0].args[1], 19);
  EXPECT_EQ(Calls(log, "FillBarRGB")[0].args[2], StatusLineWidth - 19);
}

TEST_F(StatusLineTest, IdleLookAndRefreshFollowTheMenuFlags) {
  StatusBarColour = MakeRgb(40, 90, 160);
  DrawIdleStatusLine();
  EXPECT_EQ(StatusState, 0);
  EXPECT_EQ(Pixel(100, 30), RgbToPixel(StatusBarColour) & kPixelMask);
  EXPECT_EQ(Pixel(100, 49), RgbToPixel(StatusBarColour) & kPixelMask);
  EXPECT_EQ(Pixel(100, 50), PixelOfColour(274));

  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  RefreshStatusLine();  // idle already: nothing to draw
  EXPECT_TRUE(log.empty());
  RecordDrawing(nullptr);

  MenuDisplayFlags = 0;
  RefreshStatusLine();
  EXPECT_EQ(StatusState, 1);
  EXPECT_EQ(Pixel(100, 30), PixelOfColour(261));
  MenuDisplayFlags = 7;
  RefreshStatusLine();
  EXPECT_EQ(StatusState, 0);
  EXPECT_EQ(Pixel(100, 30), RgbToPixel(StatusBarColour) & kPixelMask);
}

TEST_F(StatusLineTest, AClearReturnsAnInputColumnThatNoLongerFits) {
  struct Case {
    int16_t column;
    int16_t after;
  } cases[] = {{1, 1},
               {40, 40},
               {int16_t(StatusLineWidth / 8 - 25), int16_t(StatusLineWidth / 8 - 25)},
               {int16_t(StatusLineWidth / 8 - 24), 1},
               {80, 1}};
  for (const Case& c : cases) {
    EditColumn = c.column;
    ClearStatusLine();
    EXPECT_EQ(EditColumn, c.after) << c.column;
    EXPECT_EQ(InfoWidth, 0);
    EXPECT_EQ(StatusState, 1);
  }
}

TEST_F(StatusLineTest, TimeElapsedMeasuresWithinOneSecond) {
  // Hundredths 10 of some second.
  clock_.Advance(100 - (clock_.NowMs() % 1000) + 1000);
  ASSERT_EQ(CurrentHundredths(), 10);
  int16_t stamp = 95;
  EXPECT_FALSE(TimeElapsed(stamp, 16));
  EXPECT_EQ(stamp, 95);
  EXPECT_TRUE(TimeElapsed(stamp, 15));
  EXPECT_EQ(stamp, 10);
  EXPECT_TRUE(TimeElapsed(stamp, 0));
}

TEST_F(StatusLineTest, TheInputCursorBlinksLongOnShortOff) {
  ShowInputPrompt("Wert");
  std::string text;
  Type(text, "1");
  ASSERT_EQ(CursorShown, 1);
  const int16_t sc = int16_t(EditColumn + EditCursor);
  const int32_t x = 8 * sc - 8;
  EXPECT_EQ(Pixel(x, 40), PixelOfColour(274));
  BlinkStamp = CurrentHundredths();
  clock_.Advance(490);
  BlinkEditCursor(sc, 2, EditCursor, EditWidth);
  EXPECT_EQ(CursorShown, 1);
  clock_.Advance(10);
  BlinkEditCursor(sc, 2, EditCursor, EditWidth);
  EXPECT_EQ(CursorShown, 0);
  EXPECT_EQ(Pixel(x, 40), PixelOfColour(261));
  clock_.Advance(140);
  BlinkEditCursor(sc, 2, EditCursor, EditWidth);
  EXPECT_EQ(CursorShown, 0);
  clock_.Advance(10);
  BlinkEditCursor(sc, 2, EditCursor, EditWidth);
  EXPECT_EQ(CursorShown, 1);
  EXPECT_EQ(Pixel(x, 40), PixelOfColour(274));

  // A key typed while the cursor is hidden leaves exactly one cursor behind the text.
  clock_.Advance(500);
  BlinkEditCursor(sc, 2, EditCursor, EditWidth);
  ASSERT_EQ(CursorShown, 0);
  Keys(text, {kHome});
  Keys(text, {kEnd});
  EXPECT_EQ(Pixel(8, 40), PixelOfColour(261));  // nothing left before the "1"
  EXPECT_EQ(Pixel(8 * (EditColumn + EditCursor) - 8, 40), PixelOfColour(274));
}

TEST_F(StatusLineTest, AltROpensTheCalculatorOnlyOnceSomethingIsTyped) {
  int opened = 0;
  CalculatorHook = [&](std::string& result) {
    ++opened;
    result = "42.5";
  };
  ShowInputPrompt("Wert");
  std::string text;
  Keys(text, {-19});  // the poll turns Alt+R into 210, which is no character
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(text, "");
  Type(text, "7");
  Keys(text, {-19});
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(text, "42.5");
  EXPECT_EQ(EditCursor, 5);
  // An empty result keeps the text.
  CalculatorHook = [&](std::string& result) { result.clear(); };
  Keys(text, {kHome, -19});
  EXPECT_EQ(text, "42.5");
  EXPECT_EQ(EditCursor, 1);
}

TEST_F(StatusLineTest, ThePictureOfAPromptWithInputAndInfo) {
  StatusBarColour = MakeRgb(120, 150, 190);
  DrawIdleStatusLine();
  ShowInputPrompt("Breite in mm:");
  ShowStatusInfoText("Rechteck");
  std::string text;
  Type(text, "12,5");
  const Surface& f = Framebuffer();
  if (const char* dir = std::getenv("ZARN_TEST_SNAPSHOTS")) {
    SaveSurfaceBmp(f, std::string(dir) + "/status_line.bmp");
  }
  // The band is the white field with a sunken frame; the top bar stays at its right.
  EXPECT_EQ(Pixel(200, 30), PixelOfColour(261));
  EXPECT_NE(Pixel(0, 30), PixelOfColour(261));
  // The prompt in row 1, the input in row 2, the info text at the right end.
  auto darkIn = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int n = 0;
    for (int32_t y = y1; y <= y2; ++y)
      for (int32_t x = x1; x <= x2; ++x) n += Pixel(x, y) != PixelOfColour(261);
    return n;
  };
  EXPECT_GT(darkIn(4, 19, 100, 31), 20);
  EXPECT_GT(darkIn(8, 36, 8 + 8 * 4, 47), 20);
  EXPECT_GT(darkIn(StatusLineWidth - 2 - InfoWidth, 19, StatusLineWidth - 4, 31), 20);
  EXPECT_EQ(darkIn(8 * 6 + 2, 36, 300, 47), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
