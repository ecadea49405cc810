/*
 * Checks how a message text is split into lines, how the three-button message box looks and
 * answers, what the panel of label and value pairs shows, and how Escape aborts a running command.
 * The box tests feed input through a PacedInput backend and take click positions and expected
 * coordinates from one layout calculation, ExpectedBox. Drawing is judged by the recorded draw
 * calls, while the Escape tests put keys into the queue first and then make the check. All of this
 * runs on global state, so the fixture sets the screen, work area, texts and input flags before
 * each test and takes the recorder and backend away afterwards.
 */
#include "ui/info_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/sound_events.h"
#include "foundation/texts.h"
#include "platform/audio.h"
#include "platform/backends.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "support/text_file.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "ui/pointer_input.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::Message;

using zarn::testing::PacedInput;

// The cast to uint8_t keeps a character above 127 from being sign-extended into a huge key value.
Message Char(char c) { return Message{MainWindow, platform::kMsgChar, uint8_t(c), 0, 0}; }
// Function keys have no character, so they go in as key-down messages that carry the scan code as
// well: 59 for F1, 60 for F2.
Message FKey(uint32_t vk, uint32_t scan) {
  return Message{MainWindow, platform::kMsgKeyDown, vk, platform::KeyParam(scan), 0};
}
using zarn::testing::ClickAt;

using zarn::testing::MakeTextFile;

// The limits are six lines of 80 characters. A leading line end still yields one empty line,
// whereas later runs of line ends collapse into a single break.
TEST(SplitMessageLines, LinesRunToTheNextLineEnd) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"one", {"one"}},
      {"one\r\ntwo", {"one", "two"}},
      // A run of line ends separates two lines; a trailing one adds none.
      {"one\r\n\r\n\n\rtwo\r\n", {"one", "two"}},
      // A last line of a single character is a line like any other.
      {"first\r\nx", {"first", "x"}},
      {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7", {"1", "2", "3", "4", "5", "6"}},
      {"\r\nafter", {"", "after"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitMessageLines(c.text), c.lines) << c.text;
  // The 20 characters beyond the limit are dropped, not wrapped: the second line must be "b", so
  // the count stays at two. A bare \n is enough to end a line.
  const std::vector<std::string> cut = SplitMessageLines(std::string(100, 'a') + "\nb");
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0], std::string(80, 'a'));
}

class InfoPanelTest : public zarn::testing::TempProgramFolder {
 protected:
  // The window comes before the drawing calls and the text file is written before it is opened.
  // The work area set here must agree with the numbers in ExpectedBox and in the information panel
  // test.
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow(800, 600);
    platform::UseHeadlessBackend(800, 600);
    SetFullViewPort();
    WriteFile(kTextFileName, MakeTextFile({{29, "Abort the current operation?"},
                                           {2674, "Information"}},
                                          2700));
    OpenTextFile();
    // A fatal check, because the abort question and the panel title are read from this file.
    ASSERT_TRUE(TextFileVar.IsOpen());
    ScreenLeft = 35;
    ScreenTop = 65;
    ScreenRight = 623;
    ScreenBottom = 599;
    MouseKeyFlags = 0;
    MouseButtonState = 0;
    ViewInterrupt = 0;
    CursorMode = 0;
    SoftwareCursorShown = 0;
    GridActive = 0;
    SilentMode = 0;
    SoundMode = 1;
    CommandCode = 0;
    AbortTimeSource = nullptr;
    // One plain colour over the whole screen gives a known picture; the copy taken next is what
    // the screen must look like again once a box has closed.
    FillBarRGB(0, 0, ScreenLastColumn, ScreenLastRow, 0x00336699);
    before_ = platform::Framebuffer();
    ClearKeyQueue();
  }
  // The recorder points at a vector local to the test, so it is switched off first, even if a
  // failed assertion left the test early. The headless backend replaces any PacedInput still
  // installed, and the text file is closed before the base class tears down.
  void TearDown() override {
    RecordDrawing(nullptr);
    platform::UseHeadlessBackend(800, 600);
    AbortTimeSource = nullptr;
    CommandCode = 0;
    ClearKeyQueue();
    CloseTextFile();
    TempProgramFolder::TearDown();
  }

  // The box the message box should take for these texts (the layout rule).
  struct Box {
    // The corners and cx, the centre column, are in pixels; cw is the button width in columns of 8
    // pixels.
    int32_t x1, y1, x2, y2, cw, cx;
  };
  // Needs exactly the texts that are drawn, so callers cut long titles and captions first. The
  // captions and icons must have at least three elements, one per button.
  static Box ExpectedBox(const std::string& title, const std::vector<std::string>& lines,
                         const std::vector<std::string>& captions, const std::vector<bool>& icons) {
    int32_t widest = 0;
    for (size_t i = 0; i < 3; ++i)
      widest = std::max(widest, int32_t(TextWidthArial(captions[i])) + (icons[i] ? 16 : 0));
    // Rounds up to whole columns after adding 16 pixels of padding: a widest caption of 40 pixels
    // gives (40 + 16 + 7) / 8 = 7 columns, or 56 pixels. All three buttons share this width.
    const int32_t cw = (widest + 16 + 7) / 8;
    int32_t w = TextWidthArial(title) + 24;
    for (const std::string& l : lines) w = std::max(w, TextWidthArial(l) + 16);
    // The box is as wide as its widest text, but never narrower than three buttons plus four
    // columns for the margins and gaps.
    const int32_t ww = std::max((w + 7) / 8, 3 * cw + 4);
    const int32_t cx = (35 + 623) / 2, cy = (65 + 599) / 2;
    const int32_t n = int32_t(lines.size());
    // The box is centred on (329, 332), and each line adds 16 pixels, half above and half below.
    // One line gives rows 277 to 386, six lines give 237 to 426.
    return Box{cx - 4 * ww, cy - (8 * n + 47), cx + 4 * ww, cy + 8 * n + 46, cw, cx};
  }

  // The defaults 11 and 12 differ from the button numbers 1 to 3 and from 0 for cancel, so an
  // answer from F1 or F2 cannot pass for a click.
  int16_t Ask(std::deque<Message> steps, const std::string& text, int16_t f1 = 11,
              int16_t f2 = 12) {
    MouseKeyFlags = 0;
    platform::UseBackend(std::make_unique<PacedInput>(std::move(steps)));
    // No expected answer is -1, so a call that leaves the variable alone shows up.
    int16_t answer = -1;
    ButtonMessageBox("Title", text, "Yes", "", "No", "", "Later", "", f1, f2, answer);
    return answer;
  }

  platform::Surface before_;
};

TEST_F(InfoPanelTest, AnswersOfTheMessageBox) {
  const Box b = ExpectedBox("Title", {"Go on?"}, {"Yes", "No", "Later"}, {false, false, false});
  const int32_t buttonY = b.y2 - 20;
  // In the narrowest box, 24 * cw + 32 pixels wide, the buttons and the two outer margins of 8
  // leave 16 pixels, 8 for each gap. A click 4 pixels past the left button therefore falls in the
  // middle of the first gap.
  const int32_t width = 8 * b.cw;
  // Buttons 1 to 3: left, centre and right; edges count.
  EXPECT_EQ(Ask(ClickAt(b.x1 + 8, buttonY), "Go on?"), 1);
  EXPECT_EQ(Ask(ClickAt(b.cx, buttonY), "Go on?"), 2);
  EXPECT_EQ(Ask(ClickAt(b.x2 - 8, b.y2 - 8), "Go on?"), 3);
  // A click between the buttons does nothing; the next click answers.
  std::deque<Message> between = ClickAt(b.x1 + 8 + width + 4, buttonY);
  // The middle of the right button, which ends 8 pixels inside the box.
  std::deque<Message> then = ClickAt(b.x2 - 9 - width / 2, buttonY);
  // Both clicks go into one feed: had the gap counted as a button, the box would have closed with
  // another answer before the second click.
  between.insert(between.end(), then.begin(), then.end());
  EXPECT_EQ(Ask(between, "Go on?"), 3);
  // The Cancel icon in the title bar, and a right click anywhere, give 0.
  EXPECT_EQ(Ask(ClickAt(b.x2 - 15, b.y1 + 15), "Go on?"), 0);
  // The point (5, 5) lies far outside the box, whose top row is 277 for one line, so the right
  // button works without a hit on the box.
  EXPECT_EQ(Ask({zarn::testing::RightDown(5, 5), zarn::testing::RightUp(5, 5)}, "Go on?"), 0);
  // Esc and N count as the right button; Enter clicks where the pointer is.
  EXPECT_EQ(Ask({Char(27)}, "Go on?"), 0);
  // Enter carries no position, so the pointer has to be moved onto the centre button first.
  EXPECT_EQ(Ask({zarn::testing::MoveTo(b.cx, buttonY), Char(13)}, "Go on?"), 2);
  // F1 and F2 give the preset answers, whatever they are.
  EXPECT_EQ(Ask({FKey(platform::kVkF1, 59)}, "Go on?", 2, 7), 2);
  EXPECT_EQ(Ask({FKey(platform::kVkF1 + 1, 60)}, "Go on?", 2, 7), 7);
  // The screen under the box comes back.
  EXPECT_TRUE(platform::Framebuffer().pixels == before_.pixels);
}

TEST_F(InfoPanelTest, AnEmptyTextShowsNothingAndLeavesTheAnswer) {
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  // No input is fed here, so the call has to return by itself, and 42 shows that the answer
  // variable is not written.
  int16_t answer = 42;
  ButtonMessageBox("Title", "", "A", "", "B", "", "C", "", 1, 2, answer);
  RecordDrawing(nullptr);
  EXPECT_EQ(answer, 42);
  EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const TDrawCall& c) {
    return c.op == "FillBarRGB" || c.op == "OutTextArial";
  }));
}

TEST_F(InfoPanelTest, TheBoxShowsTheTitleTheLinesAndTheButtons) {
  const std::string text = "Line 1\r\nLine 2\r\nLine 3\r\nLine 4\r\nLine 5\r\nLine 6\r\nLine 7";
  const std::string title(40, 'T');
  const std::vector<std::string> lines = {"Line 1", "Line 2", "Line 3",
                                          "Line 4", "Line 5", "Line 6"};
  const std::string longCaption = "A caption longer than sixteen";
  // The expected layout uses the cut title and caption. Only the first button has an icon, which
  // adds 16 pixels to its caption's width.
  const Box b = ExpectedBox(title.substr(0, 29), lines,
                            {"OK", longCaption.substr(0, 16), "Cancel"}, {true, false, false});
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  platform::Surface shot;
  MouseKeyFlags = 0;
  // F1 closes the box with its preset answer 1, so no click position is involved.
  platform::UseBackend(std::make_unique<PacedInput>(
      std::deque<Message>{}, &shot, std::deque<Message>{FKey(platform::kVkF1, 59)}));
  int16_t answer = -1;
  ButtonMessageBox(title, text, "OK", "OK", longCaption, "", "Cancel", "", 1, 2, answer);
  RecordDrawing(nullptr);
  EXPECT_EQ(answer, 1);

  auto texts = [&](const std::string& op) {
    std::vector<TDrawCall> out;
    for (const TDrawCall& c : log)
      if (c.op == op) out.push_back(c);
    return out;
  };
  // Six lines of the seven, 16 pixels apart, in black.
  const std::vector<TDrawCall> written = texts("OutTextArial");
  // Fatal, because the loop below indexes six entries. With six lines y1 is 237, so the texts run
  // from row 283 to row 363.
  ASSERT_EQ(written.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(written[i].text, lines[i]);
    EXPECT_EQ(written[i].args, (std::vector<int32_t>{b.x1 + 8, b.y1 + 46 + 16 * int32_t(i)}));
    EXPECT_EQ(written[i].colour, 274);
  }
  // The title is cut to 29 characters, the captions to 16.
  const std::vector<TDrawCall> bold = texts("OutTextTahomaBold");
  auto hasText = [&](const std::string& t) {
    return std::any_of(bold.begin(), bold.end(), [&](const TDrawCall& c) { return c.text == t; });
  };
  EXPECT_TRUE(hasText(title.substr(0, 29)));
  // hasText compares whole strings, so a title cut one character too late would be found here.
  EXPECT_FALSE(hasText(title.substr(0, 30)));
  EXPECT_TRUE(hasText(longCaption.substr(0, 16)));
  // The panel spans the box; the icon of button 1 is drawn in it.
  const std::vector<TDrawCall> fills = texts("FillBarRGB");
  ASSERT_FALSE(fills.empty());
  // The panel has to be the first fill, since anything drawn before it would be covered.
  EXPECT_EQ(fills[0].args[0], b.x1);
  EXPECT_EQ(fills[0].args[1], b.y1);
  EXPECT_EQ(fills[0].args[2], b.x2);
  EXPECT_EQ(fills[0].args[3], b.y2);
  const std::vector<TDrawCall> icons = texts("DrawBitmapResource");
  EXPECT_TRUE(std::any_of(icons.begin(), icons.end(), [&](const TDrawCall& c) {
    return c.text == "OK" && c.args[0] == b.x1 + 8 + 6;
  }));
  // The Cancel icon starts 23 pixels from the right edge, which is why the click at x2 - 15 in the
  // answers test hits it.
  EXPECT_TRUE(std::any_of(icons.begin(), icons.end(), [&](const TDrawCall& c) {
    return c.text == "Abbruch" && c.args[0] == b.x2 - 26 + 3;
  }));
  // The picture is written only when the environment variable names a folder; no check depends on
  // it.
  if (const char* dir = std::getenv("ZARN_TEST_SNAPSHOTS"))
    platform::SaveSurfaceBmp(shot, std::string(dir) + "/message_box.bmp");
}

// Only a mark at the end of the whole text counts: "Is it?\r\nNo" stays silent although its first
// line ends in a question mark. The beep counter runs on, so differences are compared.
TEST_F(InfoPanelTest, AQuestionOrAnExclamationSoundsTheSignal) {
  for (const auto& [text, beeps] : std::vector<std::pair<std::string, int>>{
           {"Really?", 1}, {"Done!", 1}, {"Done.", 0}, {"Is it?\r\nNo", 0}}) {
    const int before = platform::BeepCount();
    Ask({Char(27)}, text);
    EXPECT_EQ(platform::BeepCount() - before, beeps) << text;
  }
}

TEST_F(InfoPanelTest, TheInformationPanelShowsOnlyFilledPairs) {
  std::vector<TDrawCall> log;
  RecordDrawing(&log);
  ShowInfoPairs("Width", "12.5 mm", "", "", "Height", "7 mm");
  RecordDrawing(nullptr);
  std::vector<TDrawCall> texts;
  for (const TDrawCall& c : log)
    if (c.op == "OutTextArialSized") texts.push_back(c);
  ASSERT_EQ(texts.size(), 4u);
  // Integer division puts the first row on a 16-pixel grid: 65 / 16 * 16 + 48 = 112. The empty
  // second pair takes no row, so "Height" follows at 128.
  const int32_t y0 = (65 / 16) * 16 + 48;
  // The third pair stands directly under the first.
  const struct {
    const char* text;
    int32_t x, y;
    int16_t colour;
  } expect[] = {{"Width", 43, y0, 274},
                {"12.5 mm", 35 + 216, y0, 1},
                {"Height", 43, y0 + 16, 274},
                {"7 mm", 35 + 216, y0 + 16, 1}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(texts[i].text, expect[i].text);
    EXPECT_EQ(texts[i].args, (std::vector<int32_t>{expect[i].x, expect[i].y, 7, 12}));
    EXPECT_EQ(texts[i].colour, expect[i].colour);
  }
  // Four rows plus one per shown pair; titled with text 2674.
  const auto panel = std::find_if(log.begin(), log.end(),
                                  [](const TDrawCall& c) { return c.op == "FillBarRGB"; });
  ASSERT_NE(panel, log.end());
  // Guards the range of four arguments below. Two shown pairs make 4 + 2 = 6 rows, so the bottom
  // edge is 65 + 96 - 11 = 150.
  ASSERT_GE(panel->args.size(), 4u);
  EXPECT_EQ(std::vector<int32_t>(panel->args.begin(), panel->args.begin() + 4),
            (std::vector<int32_t>{35, 65, 355, 65 + 16 * 6 - 11}));
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const TDrawCall& c) {
    return c.op == "OutTextTahomaBold" && c.text == "Information";
  }));
  if (const char* dir = std::getenv("ZARN_TEST_SNAPSHOTS")) {
    ShowInfoPairs("Width", "12.5 mm", "", "", "Height", "7 mm", "Tool", "V-cutter 60");
    platform::SaveSurfaceBmp(platform::Framebuffer(), std::string(dir) + "/info_panel.bmp");
  }
}

TEST_F(InfoPanelTest, EscapeAbortConfirmedIsLoggedUnderTheCommand) {
  CommandCode = 613;
  // A fixed time makes the whole log line predictable, and the command code supplies its "#0613".
  AbortTimeSource = [] { return FormatTimeText(12, 0, 0); };
  // Both keys wait in the queue before the call: the check takes the Escape and the question then
  // takes the "y".
  PushKey(27);
  PushKey('y');
  EXPECT_TRUE(CheckEscAbort());
  EXPECT_EQ(PendingErrorCode, 1);
  EXPECT_EQ(Log(), "#0613 : 12:00:00 h  Abbruch mit Esc-Taste\r\n");
  EXPECT_EQ(LastMessageBox().text, "Abort the current operation?");
  EXPECT_EQ(KeyCount, 0);
}

TEST_F(InfoPanelTest, EscapeAbortDeclinedOrOtherKeys) {
  EXPECT_FALSE(CheckEscAbort());  // nothing waiting
  // The count goes on across message boxes, so it is remembered here and only its change is
  // tested.
  const uint32_t shown = LastMessageBox().shownCount;
  // An ordinary key and an extended key are swallowed without a question.
  PushKey('a');
  EXPECT_FALSE(CheckEscAbort());
  PushExtendedKey(59);
  EXPECT_FALSE(CheckEscAbort());
  EXPECT_EQ(KeyCount, 0);
  EXPECT_EQ(LastMessageBox().shownCount, shown);
  // Escape, then no.
  PushKey(27);
  PushKey('n');
  EXPECT_FALSE(CheckEscAbort());
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_EQ(PendingErrorCode, 0);
  // A declined question must leave no log entry behind.
  EXPECT_FALSE(Exists("MENUREC.TXT"));
}

// A long loop looks for Escape after every step; those looks never rest,
// however long nothing was typed. The program waiting for input does rest.
// Every rest goes through the clock, so a manual one counts them.
TEST_F(InfoPanelTest, EscapeChecksOfALongLoopNeverRest) {
  platform::ManualClock clock;
  platform::SetClock(&clock);
  const uint64_t start = clock.NowMs();
  int aborts = 0;
  for (int i = 0; i < 1000; ++i) aborts += CheckEscAbort();
  EXPECT_EQ(aborts, 0);
  EXPECT_EQ(clock.NowMs(), start);
  // The counterpart that gives the first loop its meaning: KeyPressed does advance the manual
  // clock, so a rest inside CheckEscAbort would have been noticed.
  for (int i = 0; i < 1000; ++i) KeyPressed();
  EXPECT_GT(clock.NowMs(), start);
  // The clock is a local variable, so it must be detached before the test returns.
  platform::SetClock(nullptr);
}

TEST_F(InfoPanelTest, EscapeAbortViewPutsTheViewportBack) {
  // An unusual viewport, so that putting it back can be told from the full-screen one that stays
  // after a confirmed abort.
  SetViewPort(10, 20, 300, 200);
  PushKey('x');
  EXPECT_FALSE(CheckEscAbortView());
  EXPECT_EQ(RememberedViewPort[0], 10);
  EXPECT_EQ(RememberedViewPort[1], 20);
  EXPECT_EQ(RememberedViewPort[2], 300);
  EXPECT_EQ(RememberedViewPort[3], 200);

  // Confirmed: the full-screen viewport stays.
  PushKey(27);
  PushKey('y');
  EXPECT_TRUE(CheckEscAbortView());
  EXPECT_EQ(RememberedViewPort[0], 0);
  EXPECT_EQ(RememberedViewPort[2], ScreenLastColumn);
  EXPECT_EQ(RememberedViewPort[3], ScreenLastRow);
  SetFullViewPort();
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
