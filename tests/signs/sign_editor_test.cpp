// The sign editor: the current line kept in the text-line file, entering and
// leaving the editor, its command table, typing and line editing, and the
// entry commands of the dispatcher.
#include "signs/editor/sign_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "drawing/selection.h"
#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "machining/tool_table.h"
#include "shell/dispatch_recorder.h"
#include "signs/editor/text_blocks.h"
#include "signs/editor/sign_entries.h"
#include "signs/editor/sign_typing.h"
#include "support/command_state.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/sign_fixture.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/drawing_frame.h"
#include "ui/pointer_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

class SignEditor : public TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    EnsureHeadlessWindow(800, 600);
    WriteFile(kTextFileName, MakeTextFile({{42, "No data"}, {540, "Tools"}, {4990, "n/a"}}, 5000));
    OpenTextFile();
    ResetCommandState();
    SilentMode = 1;
    WorkArea = TBoxRec{{0, 0, 0}, {0, 200, 100}};
    CurrentTextLineNumber = 1;
    BlockMode = 1;
    CommandCode = 0;
    // The input loop hands out the scripted codes, one a call.
    recorder.effects["MainInputLoop"] = [this] {
      if (!codes.empty() && codes.front().second) codes.front().second();
      CommandCode = codes.empty() ? int16_t(9900) : codes.front().first;
      if (!codes.empty()) codes.pop_front();
    };
  }
  void TearDown() override {
    SilentMode = 0;
    CommandCode = 0;
    CloseTextFile();
    FreeUndoStores();
    TempProgramFolder::TearDown();
  }

  static std::string SignFile() { return WorkFolder + kTextLineFileName; }
  static std::vector<uint8_t> SignBytes() { return ReadFileBytes(SignFile()); }
  static TDrawingHeaderRec Header() {
    TDrawingHeaderRec h{};
    const std::vector<uint8_t> b = SignBytes();
    if (b.size() >= sizeof h) std::memcpy(&h, b.data(), sizeof h);
    return h;
  }
  static TTextLineRec Line(int16_t n) {
    TTextLineRec l{};
    const std::vector<uint8_t> b = SignBytes();
    const size_t at = size_t(kSignHeaderSize) + size_t(kTextSlotSize) * size_t(n - 1);
    if (b.size() >= at + kTextLineSize) std::memcpy(&l, b.data() + at, kTextLineSize);
    return l;
  }
  // The header and the records of lines 1 .. line count as bytes (the
  // frame records behind them are a cache of the layout).
  static std::vector<uint8_t> Document() {
    const std::vector<uint8_t> b = SignBytes();
    std::vector<uint8_t> d(b.begin(), b.begin() + std::min<size_t>(b.size(), kSignHeaderSize));
    for (int16_t n = 1; n <= Header().LineCount; ++n) {
      const TTextLineRec l = Line(n);
      const uint8_t* p = reinterpret_cast<const uint8_t*>(&l);
      d.insert(d.end(), p, p + sizeof l);
    }
    return d;
  }
  // A sign of lines with the given texts laid out as one block.
  static void PutBlock(const std::vector<std::string>& texts) {
    NewSign();
    TTextLineRec prev{};
    for (size_t i = 0; i < texts.size(); ++i) {
      TTextLineRec l;
      DefaultTextLine(l);
      l.Height = 10;
      l.LineSpacing = 15;
      l.FrameType = 'V';
      if (i > 0) NextLinePosition(prev, l, l.X, l.Y);
      SetTextLineText(l, texts[i]);
      WriteTextLineRecord(int16_t(i + 1), l, TTextFrameRec{});
      prev = l;
    }
    LoadSignHeader();
    SignHeader.LineCount = int16_t(texts.size());
    WriteDrawingHeader(SignHeader, SignHeader.LineCount);
  }

  // The messages of keys by name ("Alt+Z" with Alt, "text:..." typed).
  static std::deque<InputStep> KeySteps(const std::vector<std::string>& keys) {
    std::deque<InputStep> steps;
    for (const std::string& k : keys) {
      std::deque<platform::Message> m;
      if (k.rfind("text:", 0) == 0) {
        AppendTyped(m, k.substr(5));
      } else if (k.rfind("Alt+", 0) == 0) {
        platform::KeyInfo key;
        if (platform::LookupKeyName(k.substr(4), key))
          platform::QueueKeyStroke(m, MainWindow, key, false, false, true);
      } else {
        m = KeyStrokeOf(k);
      }
      for (const platform::Message& msg : m) steps.push_back(msg);
    }
    return steps;
  }
  // Types the keys into the current line; the run-out's right click ends it.
  static void Type(std::deque<InputStep> steps) {
    AddQuietPolls(steps);
    // What an earlier run left (a rescue click, a repaint) would end the
    // typing at once.
    UseInput(std::make_unique<QuietBackend>());
    SettleInput();
    ViewInterrupt = 0;
    // Own count of polls: an action step runs only after the key before it
    // has been handled.
    UseInput(std::make_unique<PacedInput>(std::move(steps), Pacing(false, true, 2, {{-1, -1}})));
    TypeIntoLine();
    SettleInput();
  }

  DispatchRecorder recorder;
  std::deque<std::pair<int16_t, std::function<void()>>> codes;
};

// --- The current line in the file ---------------------------------------------------------

TEST_F(SignEditor, PreparingALineReadsItOrWritesTheDefaultAtItsSlot) {
  CurrentLayer = 4;
  int16_t n = 1;
  PrepareCurrentTextLine(n);
  // No file: the header and a default line on the current layer at slot 1.
  ASSERT_EQ(SignBytes().size(), size_t(kSignHeaderSize + kTextSlotSize));
  EXPECT_EQ(+Line(1).Layer, 4);
  EXPECT_EQ(CurrentTextLine.Text[0], 0);

  PutBlock({"one", "two"});
  TTextFrameRec frame{};
  frame.Corners[2].X = 33;
  TTextLineRec two = Line(2);
  WriteTextLineRecord(2, two, frame);
  n = 2;
  PrepareCurrentTextLine(n);
  EXPECT_EQ(TextLineText(CurrentTextLine), "two");
  EXPECT_EQ(+CurrentTextFrame.Corners[2].X, 33.0f);

  // Beyond the highest line the slot gets the default line; the count stays.
  n = 3;
  PrepareCurrentTextLine(n);
  EXPECT_EQ(CurrentTextLine.Text[0], 0);
  EXPECT_EQ(SignBytes().size(), size_t(kSignHeaderSize + 3 * kTextSlotSize));
  EXPECT_EQ(+Header().LineCount, 2);
  n = 5000;
  PrepareCurrentTextLine(n);
  EXPECT_EQ(n, kMaxTextLines);
}

// --- Entering and leaving ---------------------------------------------------------------------

TEST_F(SignEditor, EnteringWithAnEmptyFileMakesLineOneOnTheCurrentLayer) {
  CurrentLayer = 3;
  CreateEmptyFile(SignFile());
  UseScriptedInput({});
  codes.push_back({9900, [this] {
                     // While the editor runs: the header and line 1 are in the file.
                     const std::vector<uint8_t> b = SignBytes();
                     ASSERT_EQ(b.size(), size_t(kSignHeaderSize + kTextSlotSize));
                     EXPECT_EQ(+Header().LineCount, 1);
                     EXPECT_EQ(+Line(1).Layer, 3);
                   }});
  RunSignEditor();
  EXPECT_EQ(recorder.Count("MainInputLoop"), 1u);
  EXPECT_EQ(TextFrameDisplay, 1);
  EXPECT_EQ(uint16_t(CommandCode), 9900);
}

TEST_F(SignEditor, LeavingCompactsTheFileAndStoresLineOneAsTheDefault) {
  PutBlock({"", ""});
  // Typing gives line 1 a text; the input loop changes a property and leaves.
  std::deque<InputStep> keys = KeySteps({"text:Hi"});
  AddQuietPolls(keys);
  UseRecordedInput(std::move(keys));
  codes.push_back({9900, [] {
                     // While the editor waits for a command its frame and marker show.
                     EXPECT_EQ(FrameShown, 1);
                     EXPECT_EQ(MarkerShown, 1);
                     CurrentTextLine.FrameType = 'T';
                     CurrentTextLine.Height = 7;
                   }});
  RunSignEditor();

  EXPECT_EQ(+Header().LineCount, 1);
  EXPECT_EQ(SignBytes().size(), size_t(kSignHeaderSize + kTextSlotSize));
  EXPECT_EQ(TextLineText(Line(1)), "Hi");
  // No XOR mark stays on the screen.
  EXPECT_EQ(FrameShown + MarkerShown + CaretShown, 0);
  TTextLineRec stored;
  ReadSection(38, &stored, sizeof stored);
  EXPECT_EQ(+stored.Height, 7.0f);
  EXPECT_EQ(+stored.FrameType, 'V');
  EXPECT_EQ(stored.Text[0], 0);
}

TEST_F(SignEditor, ACodeOfTheLeavingRangeEndsTheEditorAfterItsTurn) {
  for (int16_t leave : {int16_t(9900), int16_t(9998), int16_t(9999)}) {
    recorder.calls.clear();
    UseScriptedInput({});
    codes = {{1106, nullptr}, {leave, nullptr}, {1107, nullptr}};
    RunSignEditor();
    EXPECT_EQ(recorder.Count("ZoomOutCommand"), 1u) << leave;
    EXPECT_EQ(recorder.Count("ZoomInCommand"), 0u) << leave;
    EXPECT_EQ(uint16_t(CommandCode), uint16_t(leave));
  }
}

// --- The command table --------------------------------------------------------------------------

TEST_F(SignEditor, HelpLineCodesOpenTheMenuWithTheirArguments) {
  PutBlock({"x"});
  UseScriptedInput({});
  codes = {{1695, nullptr}, {1696, nullptr}, {1697, nullptr}, {1698, nullptr}};
  RunSignEditor();
  std::string menus;
  for (const std::string& c : recorder.calls)
    if (c.rfind("HelpLineMenu", 0) == 0) menus += c + " ";
  EXPECT_EQ(menus, "HelpLineMenu(3) HelpLineMenu(1) HelpLineMenu(2) HelpLineMenu(0) ");
}

TEST_F(SignEditor, TheLayerCommandsChangeTheLinesLayerNotTheCurrentOne) {
  PutBlock({"x"});
  CurrentLayer = 2;
  recorder.effects["RunLayerPanelPlain"] = [] { CurrentLayer = 7; };
  recorder.effects["LayerListClick"] = [] { CurrentLayer = 9; };
  UseScriptedInput({});
  codes = {{7926, nullptr},
           {7927, [] { EXPECT_EQ(+Line(1).Layer, 7); }}};
  RunSignEditor();
  EXPECT_EQ(+Line(1).Layer, 9);
  EXPECT_EQ(CurrentLayer, 2);
}

TEST_F(SignEditor, BlockModeTogglesAndFollowsTheFrameTypeOnEntry) {
  PutBlock({"x"});
  UseScriptedInput({});
  codes = {{1335, [] { EXPECT_EQ(BlockMode, 1); }}, {9920, [] { EXPECT_EQ(BlockMode, 0); }},
           {9900, [] { EXPECT_EQ(BlockMode, 1); }}};
  RunSignEditor();
  TTextLineRec l = Line(1);
  l.FrameType = 'T';
  WriteTextLineRecord(1, l, TTextFrameRec{});
  codes = {{9900, [] { EXPECT_EQ(BlockMode, 0); }}};
  RunSignEditor();
}

// --- Typing -------------------------------------------------------------------------------------

TEST_F(SignEditor, TypingSplittingAndJoiningRoundTrip) {
  PutBlock({""});
  int16_t n = 1;
  PrepareCurrentTextLine(n);
  std::vector<uint8_t> beforeEnter;
  std::deque<InputStep> steps = KeySteps({"text:A"});
  // Each key writes the file at once.
  steps.push_back(std::function<void()>([] { EXPECT_EQ(TextLineText(Line(1)), "A"); }));
  for (InputStep& s : KeySteps({"text:B"})) steps.push_back(s);
  steps.push_back(std::function<void()>([&] {
    EXPECT_EQ(TextLineText(Line(1)), "AB");
    beforeEnter = Document();
  }));
  for (InputStep& s : KeySteps({"Home", "Enter"})) steps.push_back(s);
  steps.push_back(std::function<void()>([] {
    // The whole text moved into a new line below; an empty line stays above.
    EXPECT_EQ(+Header().LineCount, 2);
    EXPECT_EQ(Line(1).Text[0], 0);
    EXPECT_EQ(TextLineText(Line(2)), "AB");
    EXPECT_FLOAT_EQ(+Line(2).Y, +Line(1).Y - 15);
    EXPECT_EQ(CurrentTextLineNumber, 2);
  }));
  for (InputStep& s : KeySteps({"Backspace"})) steps.push_back(s);
  Type(std::move(steps));

  EXPECT_EQ(CurrentTextLineNumber, 1);
  EXPECT_EQ(Document(), beforeEnter);
}

TEST_F(SignEditor, AltLettersAndUmlautsArriveAsTheFontCodes) {
  PutBlock({""});
  int16_t n = 1;
  PrepareCurrentTextLine(n);
  // a and u umlaut as the window delivers them
  Type(KeySteps({"Alt+Z", "Alt+F", "Alt+P", "text:\xE4\xFC"}));
  EXPECT_EQ(TextLineText(Line(1)), std::string("\x08\xDB\x04\x84\x81"));
}

TEST_F(SignEditor, LineEditingOutsideAndInsideBlocks) {
  struct Case {
    const char* what;
    uint8_t blockMode;
    std::vector<std::string> lines;
    int16_t current;
    std::vector<std::string> keys;
    std::vector<std::string> expected;
    int16_t expectedCurrent;
  };
  const Case cases[] = {
      {"Enter outside block mode adds an empty line below", 0, {"a"}, 1, {"Enter"}, {"a", ""}, 2},
      {"Backspace removes an empty line outside block mode", 0, {"a", ""}, 2, {"Backspace"}, {"a"}, 1},
      {"Backspace at a block's first line with text does nothing", 1, {"a", "b"}, 1, {"Home", "Backspace"},
       {"a", "b"}, 1},
      {"Delete at the end joins the next line of the block", 1, {"x", "a", "b", "c"}, 2, {"Delete"},
       {"x", "ab", "c"}, 2},
      {"Delete at the end of the last line does nothing", 1, {"a", "b"}, 2, {"Delete"}, {"a", "b"}, 2},
      {"Up and Down move between lines", 0, {"a", "b", "c"}, 1, {"Down", "Down", "Up"}, {"a", "b", "c"}, 2},
  };
  for (const Case& c : cases) {
    PutBlock(c.lines);
    CurrentTextLineNumber = c.current;
    LoadCurrentLine();
    BlockMode = c.blockMode;
    Type(KeySteps(c.keys));
    std::vector<std::string> got;
    for (int16_t i = 1; i <= Header().LineCount; ++i) got.push_back(TextLineText(Line(i)));
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_EQ(CurrentTextLineNumber, c.expectedCurrent) << c.what;
  }
}

TEST_F(SignEditor, RemovingABlockLineReflowsTheBlockAndKeepsTheRest) {
  PutBlock({"a", "b", "c"});
  // A line after the block, somewhere else.
  TTextLineRec other = Line(3);
  other.X = 150;
  other.Y = 5;
  SetTextLineText(other, "far");
  WriteTextLineRecord(4, other, TTextFrameRec{});
  LoadSignHeader();
  WriteDrawingHeader(SignHeader, 4);
  const TTextLineRec third = Line(3);
  RemoveBlockLine(2, 1, 3);
  EXPECT_EQ(+Header().LineCount, 3);
  EXPECT_EQ(TextLineText(Line(2)), "c");
  EXPECT_FLOAT_EQ(+Line(2).Y, +Line(1).Y - 15);
  EXPECT_NE(+Line(2).Y, +third.Y);
  const TTextLineRec last = Line(3);
  EXPECT_EQ(std::memcmp(&last, &other, sizeof other), 0);
}

TEST_F(SignEditor, BlockTextsAreEditedAndTheFileRebuiltAroundTheBlock) {
  PutBlock({"x", "a", "b", "z"});
  // Lines 1 and 4 stand apart from the block of lines 2 and 3.
  TTextLineRec first = Line(1), last = Line(4);
  first.Alignment = 76;
  last.Alignment = 82;
  last.X = 150;
  WriteTextLineRecord(1, first, TTextFrameRec{});
  WriteTextLineRecord(4, last, TTextFrameRec{});
  const std::vector<uint8_t> original = SignBytes();
  // In the text editor: "!" after "a", a new line "new" after it, saved.
  std::deque<platform::Message> feed;
  for (const platform::Message& m : KeyStrokeOf("End")) feed.push_back(m);
  AppendTyped(feed, "!");
  for (const platform::Message& m : KeyStrokeOf("Enter")) feed.push_back(m);
  AppendTyped(feed, "new");
  for (const char* k : {"Esc", "Y"})
    for (const platform::Message& m : KeyStrokeOf(k)) feed.push_back(m);
  UseFieldFeed(std::move(feed));
  CurrentTextLineNumber = 2;
  LoadCurrentLine();
  BlockMode = 1;
  EditBlockTexts(2);
  SettleInput();

  ASSERT_EQ(+Header().LineCount, 5);
  std::vector<std::string> texts;
  for (int16_t i = 1; i <= 5; ++i) texts.push_back(TextLineText(Line(i)));
  EXPECT_EQ(texts, (std::vector<std::string>{"x", "a!", "new", "b", "z"}));
  // The lines around the block keep their records; the block is laid out anew.
  const TTextLineRec before = Line(1), after = Line(5);
  EXPECT_EQ(std::memcmp(&before, &first, sizeof first), 0);
  EXPECT_EQ(std::memcmp(&after, &last, sizeof last), 0);
  EXPECT_FLOAT_EQ(+Line(3).Y, +Line(2).Y - 15);
  EXPECT_FLOAT_EQ(+Line(4).Y, +Line(3).Y - 15);
  EXPECT_EQ(CurrentTextLineNumber, 4);
  // The file as it was is kept beside it.
  EXPECT_EQ(ReadFileBytes(WorkFolder + "ZS01.BAK"), original);
}

// --- Entry commands -----------------------------------------------------------------------------

TEST_F(SignEditor, SignTextJobStopsOnACancelledQuestionOrToolList) {
  // The keep-drawing question cancelled: no plate, no editor.
  SignTextJob(2);
  EXPECT_EQ(recorder.Joined(), "ExitCheck(0,0)");
  EXPECT_FALSE(FileExists(SignFile()));

  // The tool list cancelled: no output, the tool table as it was.
  DispatchRoutines().ExitCheck = [](int16_t, uint16_t) { return int16_t(2); };
  TToolRec tool{};
  tool.FlankAngle = 30;
  SetToolRec(tool, 0);
  std::vector<uint8_t> before(28000), after(28000);
  ReadSection(15, before.data(), 28000);
  recorder.calls.clear();
  UseScriptedInput({});
  SignTextJob(2);
  ReadSection(15, after.data(), 28000);
  EXPECT_EQ(recorder.Count("WorkAreaCommand"), 1u);
  EXPECT_EQ(recorder.Count("MainInputLoop"), 1u);
  EXPECT_EQ(recorder.Count("OutputMachiningJob"), 0u);
  EXPECT_EQ(before, after);
  EXPECT_EQ(ModuleMode, 0);
}

TEST_F(SignEditor, SerialSignJobStopsOnACancelledQuestion) {
  // The new drawing's question cancelled (or its save not done): no work
  // area, no dialog, no output.
  SerialSignJob();
  EXPECT_EQ(recorder.Joined(), "ExitCheck(0,1)");
}

TEST_F(SignEditor, SignModuleCommandAnswersForItsCodes) {
  // The layout menu of 1384 waits for a choice: the scripted input cancels it.
  UseScriptedInput({});
  for (int16_t code : {int16_t(1319), int16_t(1381), int16_t(1382), int16_t(1384)}) {
    CommandCode = code;
    EXPECT_TRUE(SignModuleCommand()) << code;
    EXPECT_EQ(recorder.Count("MainInputLoop"), 0u) << code;
  }
  // The scale generator waits for its commands and leaves on 9900 ("Back"),
  // keeping the scale in its work file.
  CommandCode = 9912;
  EXPECT_TRUE(SignModuleCommand());
  EXPECT_EQ(recorder.Count("MainInputLoop"), 1u);
  EXPECT_TRUE(FileExists(WorkFolder + "ZS07.TMP"));
  EXPECT_EQ(ModuleMode, 0);
  recorder.calls.clear();
  CommandCode = 5;
  EXPECT_FALSE(SignModuleCommand());
  UseScriptedInput({});
  CommandCode = 9920;
  EXPECT_TRUE(SignModuleCommand());
  EXPECT_EQ(recorder.Count("MainInputLoop"), 1u);
  EXPECT_EQ(ModuleMode, 0);
  EXPECT_EQ(CommandCode, 0);
}

TEST_F(SignEditor, APickOnATextLineEditsItAndAPickBesideItDoesNot) {
  // The font read afresh from this folder (no glyphs kept from before).
  InitFontUnit();
  WriteSignFont(WorkFolder + kSignFont);
  WriteSignLines({SignLine("AB", 100, 100), SignLine("AB", 100, 60)});
  CurrentLayer = 0;
  struct Case {
    float x, y;
    uint8_t selection;
    bool edited;
    int16_t line;
  };
  for (const Case& c : {Case{103, 64, 0, true, 2}, Case{103, 104, 0, true, 1},
                        Case{150, 104, 0, false, 0}, Case{103, 104, 1, false, 0}}) {
    recorder.calls.clear();
    CurrentTextLineNumber = 0;
    SelectionActive = c.selection;
    MouseWorld.X = c.x;
    MouseWorld.Y = c.y;
    UseScriptedInput({});
    codes = {{9900, [&] { EXPECT_EQ(CurrentTextLineNumber, c.line); }}};
    EXPECT_EQ(EditTextLineAtPick(0), c.edited) << c.x << " " << c.y;
    EXPECT_EQ(recorder.Count("MainInputLoop"), c.edited ? 1u : 0u);
    EXPECT_EQ(ModuleMode, 0);
  }
  SelectionActive = 0;
}

TEST_F(SignEditor, TextIntoSelectionBoxReusesAnEmptyCurrentLine) {
  PutBlock({"a", ""});
  CurrentTextLineNumber = 2;
  PutRecords(SelectionFilePath(), Square(10, 20, 60, 35));
  SelectionActive = 1;
  UseScriptedInput({});
  // Looked at while the editor runs on the new line.
  codes.push_back({9900, [] {
                     EXPECT_EQ(+Header().LineCount, 2);
                     EXPECT_EQ(CurrentTextLineNumber, 2);
                     const TTextLineRec l = Line(2);
                     EXPECT_EQ(+l.X, 10.0f);
                     EXPECT_EQ(+l.Y, 20.0f);
                     EXPECT_EQ(+l.Height, 15.0f);
                     EXPECT_EQ(+l.FrameWidth, 50.0f);
                     EXPECT_EQ(+l.FrameType, 'B');
                     EXPECT_EQ(+l.Alignment, 76);
                     PushKey(13);  // yes: the frame contour goes
                   }});
  TextIntoSelectionBox();
  EXPECT_EQ(recorder.Count("MainInputLoop"), 1u);
  EXPECT_EQ(SelectionActive, 0);
  EXPECT_TRUE(GetRecords(SelectionFilePath()).empty());

  // A current line with text gets a new line after the last.
  CurrentTextLineNumber = 1;
  PutRecords(SelectionFilePath(), Square(10, 20, 60, 35));
  SelectionActive = 1;
  UseScriptedInput({});
  codes.push_back({9900, [] {
                     EXPECT_EQ(+Header().LineCount, 2);
                     EXPECT_EQ(CurrentTextLineNumber, 2);
                     EXPECT_EQ(TextLineText(Line(1)), "a");
                     PushKey(27);  // no: the frame contour goes back to its layer
                   }});
  TextIntoSelectionBox();
  EXPECT_EQ(recorder.Count("MainInputLoop"), 2u);
  std::string layer;
  CurrentLayerFileName(layer);
  EXPECT_EQ(GetRecords(layer).size(), Square(10, 20, 60, 35).size());
}

TEST_F(SignEditor, TextIntoSelectionBoxNeedsASelection) {
  UseScriptedInput({});
  TextIntoSelectionBox();
  EXPECT_EQ(recorder.Count("MainInputLoop"), 0u);
  EXPECT_FALSE(FileExists(SignFile()));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
