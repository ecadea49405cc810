/*
 * Drives the number-list window and the filtered text input with scripted messages and checks the
 * exit code, the resulting set or text, and the warning box. A test queues its mouse and key
 * messages with UseFieldFeed, then makes the blocking window call, which consumes them until it
 * returns. Window state is global, so the fixture sets it anew before each test. The final test
 * calls the parser directly and needs no window.
 */
#include "ui/number_list_window.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>

#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "support/paced_input.h"
#include "ui/line_editor.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/ui_colours.h"
#include "ui/world_view.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace platform;
using zarn::testing::AppendTyped;
using zarn::testing::KeyDown;
using zarn::testing::MouseAt;

class NumberListWindowTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow(800, 600);
    feed_ = zarn::testing::UseFieldFeed({});
    PumpMessages();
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
    SilentMode = 0;
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 580, 560});
    ClearKeyQueue();
  }
  // The rescue count is read first, while the feed of the test is still the one in use.
  void TearDown() override {
    EXPECT_EQ(feed_->rescues, 0) << "the window still waited after the last input";
    UseHeadlessBackend(800, 600);
    CloseTextFile();
    TempProgramFolder::TearDown();
  }

  // Types the list, accepts it with F1 and answers a warning with Enter.
  void FeedList(const std::string& typed) {
    // The order matters: F1 submits the text, and the Enter behind it can only reach a warning box
    // that F1 brought up. For a valid list the Enter stays unused.
    std::deque<Message> steps{MouseAt(kMsgMouseMove, 0, 5, 5)};
    AppendTyped(steps, typed);
    steps.push_back(KeyDown(kVkF1, 59));
    steps.push_back(Message{MainWindow, kMsgChar, 13, 1, 0});
    feed_ = zarn::testing::UseFieldFeed(std::move(steps));
  }

  static std::set<int> SetOf(const TNumberSetFlags& flags) {
    std::set<int> s;
    for (int k = 0; k < kNumberSetSize; ++k) {
      if (flags[size_t(k)] != 0) s.insert(k);
    }
    return s;
  }

  // The feed now in use. A test that installs another one must store it here, because TearDown
  // checks the count of this one.
  zarn::testing::FieldFeed* feed_ = nullptr;
};

// In "2-4-6" the end of one range starts the next: 2 to 4, then 4 to 6. In "4,195-205" the numbers
// up to 199 are set before 200 fails, and they stay set although the exit code is cancel.
TEST_F(NumberListWindowTest, ListsAndRangesSetExactlyTheirNumbers) {
  testing::OpenShippedTexts();
  struct Case {
    std::string typed;
    std::set<int> expected;
    uint8_t exit;
    bool warned;
  } cases[] = {
      {"1,3,7-11 15", {1, 3, 7, 8, 9, 10, 11, 15}, kExitAccept, false},
      {"5-", {}, kExitAccept, false},   // an open range at the end is dropped
      {"-5", {5}, kExitAccept, false},  // a '-' without a number before it is ignored
      {"1 - 3", {1, 2, 3}, kExitAccept, false},
      {"2-4-6", {2, 3, 4, 5, 6}, kExitAccept, false},
      {"0,199", {0, 199}, kExitAccept, false},
      {"", {}, kExitAccept, false},
      {"200", {}, kExitCancel, true},
      {"9-3", {}, kExitCancel, true},
      {"4,195-205", {4, 195, 196, 197, 198, 199}, kExitCancel, true},  // set before the error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.typed + "\"");
    FeedList(c.typed);
    TNumberSetFlags flags;
    // Starting with all flags set shows that the call also clears the numbers that were not typed.
    flags.fill(1);
    // The counter runs on across the cases, so only its increase tells whether this case warned.
    const uint32_t shownBefore = LastMessageBox().shownCount;
    uint8_t exitCode = 0;
    AskNumberSet("Ebenen", "Nummern:", flags, 5, 20, exitCode);
    EXPECT_EQ(exitCode, c.exit);
    EXPECT_EQ(SetOf(flags), c.expected);
    EXPECT_EQ(LastMessageBox().shownCount, shownBefore + (c.warned ? 1u : 0u));
    if (c.warned) {
      EXPECT_EQ(LastMessageBox().text, "Error in the number input!");
    }
    // The Enter meant for a warning is left over when none came.
    if (!c.warned) {
      feed_ = zarn::testing::UseFieldFeed({});
      ClearKeyQueue();
    }
  }
}

// Escape (character 27) leaves two different results: the number set comes back empty, even though
// it was full and "7" had been typed, while the text input hands back the old string untouched.
TEST_F(NumberListWindowTest, CancelClearsTheFlagsAndKeepsTheText) {
  std::deque<Message> steps{MouseAt(kMsgMouseMove, 0, 5, 5)};
  AppendTyped(steps, "7");
  steps.push_back(Message{MainWindow, kMsgChar, 27, 1, 0});
  feed_ = zarn::testing::UseFieldFeed(std::move(steps));
  TNumberSetFlags flags;
  flags.fill(1);
  uint8_t exitCode = 0;
  AskNumberSet("Ebenen", "Nummern:", flags, 5, 20, exitCode);
  EXPECT_EQ(exitCode, kExitCancel);
  EXPECT_TRUE(SetOf(flags).empty());

  std::string text = "alt";
  std::deque<Message> again{MouseAt(kMsgMouseMove, 0, 5, 5)};
  AppendTyped(again, "x");
  again.push_back(Message{MainWindow, kMsgChar, 27, 1, 0});
  feed_ = zarn::testing::UseFieldFeed(std::move(again));
  RunFilteredInput("T", "P", text, kFieldText, "", 5, 10, exitCode);
  EXPECT_EQ(exitCode, kExitCancel);
  EXPECT_EQ(text, "alt");
}

// The first F1 comes while the field holds "1a", and the "a" is not in the allowed digits, so the
// window stays open. After the Backspace the second F1 is accepted with "1".
TEST_F(NumberListWindowTest, AFilteredInputWaitsUntilOnlyAllowedCharactersAreLeft) {
  std::string text;
  std::deque<Message> steps{MouseAt(kMsgMouseMove, 0, 5, 5)};
  AppendTyped(steps, "1a");
  steps.push_back(KeyDown(kVkF1, 59));
  steps.push_back(Message{MainWindow, kMsgChar, 8, 1, 0});  // Backspace removes the "a"
  steps.push_back(KeyDown(kVkF1, 59));
  feed_ = zarn::testing::UseFieldFeed(std::move(steps));
  uint8_t exitCode = 0;
  RunFilteredInput("T", "P", text, kFieldFirstKey, "0123456789", 5, 10, exitCode);
  EXPECT_EQ(exitCode, kExitAccept);
  EXPECT_EQ(text, "1");
}

// The box is centred, then moved down to the grid: x is 392 - 100 = 292, which becomes 288, and y
// is 288 - 50 = 238, which becomes 224. Code 12 gives the same place as codes 0 and 5.
TEST_F(NumberListWindowTest, PlaceBoxCodesUseTheSameGridAsTheDialogs) {
  // 800 x 600: centre cell (392, 288); a box of 200 x 100.
  struct Case {
    int16_t code, x, y;
  } cases[] = {
      {0, 288, 224}, {1, 32, 64},   {2, 288, 64},  {3, 592, 64},  {4, 32, 224},
      {5, 288, 224}, {6, 592, 224}, {7, 32, 496},  {8, 288, 496}, {9, 592, 496},
      {12, 288, 224},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    int16_t x = -1, y = -1;
    // PlaceBox returns y before x; swapping the two arguments would still compile.
    PlaceBox(c.code, 200, 100, y, x);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

// Blanks and a doubled comma merely separate numbers. 99999999999 does not fit in 32 bits and must
// be refused, not wrapped into a small valid number.
TEST(NumberListParser, ChainsBlanksAndOverflow) {
  TNumberSetFlags flags{};
  EXPECT_TRUE(ParseNumberList("  3 4,,5", flags));
  EXPECT_EQ(flags[3] + flags[4] + flags[5], 3);
  TNumberSetFlags none{};
  EXPECT_FALSE(ParseNumberList("99999999999", none));
  // This range begins beyond 199, so unlike "195-205" it sets nothing before it fails.
  EXPECT_FALSE(ParseNumberList("250-300", none));
  for (uint8_t f : none) EXPECT_EQ(f, 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
