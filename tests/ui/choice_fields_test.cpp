/*
 * Plays scripted key and mouse messages into the one-letter fields, the yes/no menu and the
 * exit-key translation, then checks the letter, the exit code and the painted pixels. Setup writes
 * a small text file, opens it and resets the global input, cursor and colour state, since the code
 * under test works on those globals. A field runs its own wait loop, so Feed must install the
 * whole script before the field is called. Teardown checks that the script last installed ended
 * its field.
 */
#include "ui/choice_fields.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "support/paced_input.h"
#include "ui/line_editor.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/ui_colours.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace platform;
using zarn::testing::AppendTyped;
using zarn::testing::KeyDown;
using zarn::testing::MouseAt;

class ChoiceFieldsTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow(800, 600);
    std::string texts;
    // Builds fixed-width records: each is padded with blanks to kTextWidth and ended by CR LF, so
    // record n stands at position n counted from 0. Just the yes and no records hold a word. The
    // file must be complete before OpenTextFile runs.
    for (int n = 0; n < 120; ++n) {
      std::string rec = n == kYesTextNumber ? "Ja" : n == kNoTextNumber ? "Nein" : "";
      rec.resize(kTextWidth, ' ');
      texts += rec + "\r\n";
    }
    WriteFile(kTextFileName, texts);
    OpenTextFile();
    feed_ = zarn::testing::UseFieldFeed({});
    PumpMessages();
    SetClock(&clock_);
    ResetUiColours();
    InitOwnWindows();
    ViewType = 254;
    ViewInterrupt = 0;
    MouseKeyFlags = 0;
    MouseButtonState = 0;
    SoftwareCursorShown = 0;
    CursorMode = kCursorArrow;
    SidePanelX = 600;
    TooltipIndex = -1;
    HelpHook = nullptr;
    // Comes last so that keys left by an earlier test or by the setup itself do not reach the code
    // under test.
    ClearKeyQueue();
  }
  void TearDown() override {
    EXPECT_EQ(feed_->rescues, 0) << "a field still waited after the last input";
    // The F9 test installs a lambda that refers to its own local counter, which no longer exists
    // here.
    HelpHook = nullptr;
    CloseTextFile();
    // The clock is a member of this fixture, so the global pointer to it must go before the
    // fixture is destroyed.
    SetClock(nullptr);
    UseHeadlessBackend(800, 600);
    TempProgramFolder::TearDown();
  }

  // The fields empty the key queue when they start, so input comes as
  // messages: a pointer move first (the wait for released buttons may take
  // it), then the typed text and the extra messages.
  void Feed(const std::string& typed, std::deque<Message> more = {}) {
    std::deque<Message> feed{MouseAt(kMsgMouseMove, 0, 300, 300)};
    AppendTyped(feed, typed);
    for (const Message& m : more) feed.push_back(m);
    // Each call installs a new script, which is why a test can call Feed again before every
    // further field.
    feed_ = zarn::testing::UseFieldFeed(std::move(feed));
  }

  // Both helpers mask with kPixelMask, so bits outside the mask cannot make two equal colours
  // differ.
  static uint32_t Pixel(int32_t x, int32_t y) { return Framebuffer().At(x, y) & kPixelMask; }
  static uint32_t PixelOfColour(int16_t colour) {
    return RgbToPixel(ColourOfNumber(colour)) & kPixelMask;
  }

  ManualClock clock_;
  zarn::testing::FieldFeed* feed_ = nullptr;
};

TEST_F(ChoiceFieldsTest, YesNoTextsAndValues) {
  struct Case {
    char answer;
    const char* text;
    float value;
  };
  // Capital J, O and Y mean yes; everything else tried here, including a lower-case j, a blank and
  // a NUL, means no. Both texts are 8 characters long: three blanks, the word, then blanks to fill
  // up.
  const Case cases[] = {{'J', "   Ja   ", 1.0f},  {'O', "   Ja   ", 1.0f},
                        {'Y', "   Ja   ", 1.0f},  {'N', "   Nein ", 0.0f},
                        {' ', "   Nein ", 0.0f},  {'j', "   Nein ", 0.0f},
                        {'\0', "   Nein ", 0.0f}};
  for (const Case& c : cases) {
    std::string text;
    YesNoText(c.answer, text);
    EXPECT_EQ(text, c.text) << int(c.answer);
    EXPECT_EQ(YesKeyValue(c.answer), c.value) << int(c.answer);
  }
}

TEST_F(ChoiceFieldsTest, LetterFieldTakesAnAllowedLetter) {
  char ch = 'N';
  uint8_t exit = 0;
  // No Enter follows: an allowed letter ends the field by itself. The lower-case j is not in "JN",
  // but its capital is, so the field returns 'J'.
  Feed("j");
  EditLetterField(ch, "JN", 5, 10, exit);
  EXPECT_EQ(exit, kExitAccept);
  EXPECT_EQ(ch, 'J');

  // Other keys are ignored until an allowed one comes.
  Feed("x1N");
  EditLetterField(ch, "JN", 5, 10, exit);
  EXPECT_EQ(exit, kExitAccept);
  EXPECT_EQ(ch, 'N');

  // A lower-case letter that is allowed as it is stays lower case.
  Feed("a");
  EditLetterField(ch, "aB", 5, 10, exit);
  EXPECT_EQ(ch, 'a');
}

TEST_F(ChoiceFieldsTest, LetterFieldExits) {
  struct Case {
    const char* typed;
    std::deque<Message> more;
    uint8_t exit;
  };
  // None of these inputs is an allowed letter, so the field must report how it was left and keep
  // the 'J' it was given. The mouse buttons stand in for keys: left accepts, right cancels and the
  // middle one reports F2.
  const Case cases[] = {
      {"\t", {}, kExitDown},
      {"\r", {}, kExitAccept},
      {"\x1b", {}, kExitCancel},
      {"", {KeyDown(kVkF1, 59)}, kExitF1},
      {"", {KeyDown(kVkDown, 80)}, kExitDown},
      {"", {KeyDown(kVkPrior, 73)}, kExitPageUp},
      {"", {MouseAt(kMsgLeftDown, kKeyStateLeft)}, kExitAccept},
      {"", {MouseAt(kMsgRightDown, kKeyStateRight)}, kExitCancel},
      {"", {MouseAt(kMsgMiddleDown, kKeyStateMiddle)}, kExitF2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.exit));
    char ch = 'J';
    uint8_t exit = 0;
    Feed(c.typed, c.more);
    EditLetterField(ch, "JN", 5, 10, exit);
    EXPECT_EQ(exit, c.exit);
    EXPECT_EQ(ch, 'J');
    // The mouse cases send a press without its release, so these globals would still show a held
    // button when the next case starts.
    MouseButtonState = 0;
    MouseKeyFlags = 0;
  }
}

TEST_F(ChoiceFieldsTest, LetterFieldF9ShowsHelpAndWaitsOn) {
  int helps = 0;
  HelpHook = [&] { ++helps; };
  char ch = 'J';
  uint8_t exit = 0;
  // Function keys have consecutive codes, so kVkF1 + 8 is F9. The 'n' arrives after it and can be
  // taken only if the field is still waiting, so the 'N' below proves that showing help did not
  // end the field.
  Feed("", {KeyDown(kVkF1 + 8, 67), Message{MainWindow, kMsgChar, 'n', 1, 0}});
  EditLetterField(ch, "JN", 5, 10, exit);
  EXPECT_EQ(helps, 1);
  EXPECT_EQ(ch, 'N');
  EXPECT_EQ(exit, kExitAccept);
}

TEST_F(ChoiceFieldsTest, LetterFieldEndsBlackOnWhite) {
  Framebuffer().Fill(0x404040);
  char ch = 'J';
  uint8_t exit = 0;
  Feed("\r");
  EditLetterField(ch, "JN", 5, 10, exit);
  // Column 5 with cells 8 pixels wide covers x 40 to 47, and cell row 10 ends at y = 16 * 10 + 15
  // = 175. x = 48 lies just past the single cell, so it must not have turned white.
  EXPECT_EQ(Pixel(40, 164), PixelOfColour(kFieldWhite));
  EXPECT_EQ(Pixel(47, 175), PixelOfColour(kFieldWhite));
  EXPECT_NE(Pixel(48, 170), PixelOfColour(kFieldWhite));
}

TEST_F(ChoiceFieldsTest, LetterChoiceTable) {
  struct Case {
    const char* name;
    char start;
    const char* typed;
    char end;
    uint8_t exit;
  };
  // Unlike the plain letter field, a typed letter here only changes the choice; Enter, Tab or Esc
  // ends the field. In "nj\t" the choice goes J, N, J before Tab leaves with kExitDown. A start
  // letter that belongs to no pair, such as 'X', comes back as '\0'.
  const Case cases[] = {
      {"o counts as J", 'N', "o\r", 'J', kExitAccept},
      {"y is not a letter of the field", 'N', "y\r", 'N', kExitAccept},
      {"lower case is upper-cased", 'J', "n\r", 'N', kExitAccept},
      {"choosing does not end the field", 'J', "nj\t", 'J', kExitDown},
      {"a blank key clears", 'J', " \x1b", ' ', kExitCancel},
      {"an unknown start letter becomes 0", 'X', "\r", '\0', kExitAccept},
      {"a blank start stays", ' ', "\r", ' ', kExitAccept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char ch = c.start;
    uint8_t exit = 0;
    Feed(c.typed);
    EditLetterChoice(ch, 'J', "Ja", 'N', "Nein", 'A', "Auto", 'A', "Again", ' ', "", ' ', "", 5,
                     10, exit);
    EXPECT_EQ(ch, c.end);
    EXPECT_EQ(exit, c.exit);
  }
}

TEST_F(ChoiceFieldsTest, LetterChoiceYAnswersWhenItIsALetter) {
  char ch = 'N';
  uint8_t exit = 0;
  // With 'Y' among the pairs, y picks it. In the table above no pair has 'Y', and the same key
  // leaves the start letter alone.
  Feed("y\r");
  EditLetterChoice(ch, 'N', "No", 'Y', "Yes", ' ', "", ' ', "", ' ', "", ' ', "", 5, 10, exit);
  EXPECT_EQ(ch, 'Y');
}

TEST_F(ChoiceFieldsTest, AShorterChoiceLeavesNoRemnant) {
  Framebuffer().Fill(0x404040);
  char ch = 'N';
  uint8_t exit = 0;
  Feed("j\r");
  EditLetterChoice(ch, 'J', "Ja", 'N', "Nein", ' ', "", ' ', "", ' ', "", ' ', "", 5, 10, exit);
  EXPECT_EQ(ch, 'J');
  // "Nein" was drawn white on black over four cells; after "Ja", black on
  // white, the last two cells must not stay black.
  const uint32_t black = PixelOfColour(kFieldBlack);
  // The field starts at x = 8 * 5 = 40. "Ja" fills two cells, x 40 to 55, so the rest of "Nein"
  // would show at x 56 to 71.
  for (int x = 56; x < 72; ++x) EXPECT_NE(Pixel(x, 165), black) << x;
  EXPECT_EQ(Pixel(40, 164), PixelOfColour(kFieldWhite));
}

// The small yes/no menu: without a title its item 1 starts 4 pixels below the
// requested top and every item is 21 pixels high.
TEST_F(ChoiceFieldsTest, YesNoMenuAnswers) {
  struct Case {
    int32_t dy;  // below the menu's top, 0 for a right click
    char start;
    char answer;
  };
  // Item 1 covers 4 to 24 pixels below the top and item 2 covers 25 to 45, so 14 and 35 each hit
  // the middle of an item. The start letter differs from the expected one in both, so an untouched
  // answer fails.
  const Case cases[] = {{14, 'N', 'J'}, {35, 'J', 'N'}, {0, 'J', 'J'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dy);
    const int32_t x = 100, y = 200;
    std::deque<Message> more;
    if (c.dy > 0) {
      more.push_back(MouseAt(kMsgMouseMove, 0, x + 30, y + c.dy));
      more.push_back(MouseAt(kMsgLeftDown, kKeyStateLeft, x + 30, y + c.dy));
      more.push_back(MouseAt(kMsgLeftUp, 0, x + 30, y + c.dy));
    } else {
      more.push_back(MouseAt(kMsgRightDown, kKeyStateRight, x + 30, y + 14));
      more.push_back(MouseAt(kMsgRightUp, 0, x + 30, y + 14));
    }
    Feed("", more);
    char answer = c.start;
    AskYesNoMenu(x, y, "", answer);
    EXPECT_EQ(answer, c.answer);
  }
}

TEST_F(ChoiceFieldsTest, ExitKeyToYesNo) {
  char answer = 'J';
  // Page Down answers no and Page Up answers yes, and Page Down's exit code is kept for the
  // caller. Enter changes neither value.
  uint8_t exit = kExitPageDown;
  ExitKeyToYesNo(answer, exit, 100, 10);
  EXPECT_EQ(answer, 'N');
  EXPECT_EQ(exit, kExitPageDown);
  exit = kExitPageUp;
  ExitKeyToYesNo(answer, exit, 100, 10);
  EXPECT_EQ(answer, 'J');
  exit = kExitAccept;
  ExitKeyToYesNo(answer, exit, 100, 10);
  EXPECT_EQ(answer, 'J');
  EXPECT_EQ(exit, kExitAccept);

  // F2 opens the menu just below the field's row: row 10 gives y = 178, so
  // item 2 (no) lies at 178 + 25 + 10.
  Feed("", {MouseAt(kMsgMouseMove, 0, 130, 213), MouseAt(kMsgLeftDown, kKeyStateLeft, 130, 213),
            MouseAt(kMsgLeftUp, 0, 130, 213)});
  exit = kExitF2;
  ExitKeyToYesNo(answer, exit, 100, 10);
  EXPECT_EQ(answer, 'N');
  EXPECT_EQ(exit, kExitNone);  // the dialog stays on the field
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
