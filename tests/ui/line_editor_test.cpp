/*
 * Runs the one-line text field editor in a headless window and checks the exit code, the edited
 * text and the pixels it leaves. A test queues keys or scripted mouse messages first and then
 * calls EditField, which returns only when something ends the field, so each script has to hold
 * its own ending. The editor also reads and writes globals such as MouseButtonState, ViewInterrupt
 * and the hooks, which the fixture resets before each test. The feed counts a rescue when a field
 * had to be ended from outside, and that count must stay zero.
 */
#include "ui/line_editor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "foundation/clipboard_transfer.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/sound_events.h"
#include "platform/audio.h"
#include "platform/canvas.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace platform;

using zarn::testing::FieldFeed;

// The default point (100, 100) lies above the field's box, which starts at y 164, so a click ends
// the field wherever the pointer stands.
Message Mouse(uint32_t message, uintptr_t keys, int32_t x = 100, int32_t y = 100) {
  return zarn::testing::MouseAt(message, keys, x, y);
}

// Extended keys are written as the negative scan code.
constexpr int kAltE = -18, kAltR = -19, kAltT = -20, kF1 = -59, kF8 = -66, kF9 = -67,
              kF10 = -68, kHome = -71, kUp = -72, kPgUp = -73, kLeft = -75, kRight = -77,
              kEnd = -79, kDown = -80, kPgDn = -81, kDel = -83, kCtrlHome = -254,
              kCtrlEnd = -255;
// A Ctrl key is the letter's place in the alphabet, so Ctrl+Y is 25. These codes are positive,
// which is how Push tells them from the extended keys above.
constexpr int kEnter = 13, kTab = 9, kEsc = 27, kBack = 8, kCtrlA = 1, kCtrlB = 2, kCtrlC = 3,
              kCtrlE = 5, kCtrlK = 11, kCtrlL = 12, kCtrlS = 19, kCtrlV = 22, kCtrlY = 25;

class LineEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zarn::testing::EnsureHeadlessWindow(800, 600);
    // Sets feed_, which Edit dereferences. The pump after it runs before the globals are reset,
    // because pumped messages can change MouseButtonState.
    Feed({});
    PumpMessages();
    SetClock(&clock_);
    ViewType = 254;  // no repaint hooks
    ViewInterrupt = 0;
    MouseKeyFlags = 0;
    MouseButtonState = 0;
    SoftwareCursorShown = 0;
    SoundMode = 1;
    HelpHook = nullptr;
    CalculatorHook = nullptr;
    ClearKeyQueue();
  }
  // The hooks and the drawing log point at locals of the test, and the clock is a member of the
  // fixture, so all of them are detached here before they go out of scope.
  void TearDown() override {
    RecordDrawing(nullptr);
    HelpHook = nullptr;
    CalculatorHook = nullptr;
    MouseKeyFlags = 0;
    SetClock(nullptr);
    UseHeadlessBackend(800, 600);
  }

  // A new feed replaces the old one, so a later look at feed_->rescues counts only for the latest
  // feed.
  void Feed(std::deque<Message> feed) { feed_ = zarn::testing::UseFieldFeed(std::move(feed)); }

  // The sign picks the queue call: -75 becomes extended key 75, while 129 goes in as a plain
  // character. The cast to a byte holds for codes down to -255.
  static void Push(const std::vector<int>& keys) {
    for (int k : keys) {
      if (k < 0) {
        PushExtendedKey(uint8_t(-k));
      } else {
        PushKey(uint8_t(k));
      }
    }
  }

  // Runs the editor over the keys; returns the exit code.
  uint8_t Edit(uint8_t kind, int16_t maxLength, std::string& text, const std::vector<int>& keys) {
    Push(keys);
    // No case expects 99, so a field that returns without setting the exit code is noticed.
    uint8_t exit = 99;
    EditField(5, 10, maxLength, kind, text, kFieldBlack, kFieldWhite, exit);
    EXPECT_EQ(feed_->rescues, 0) << "the keys did not end the field";
    return exit;
  }

  // Both pixel helpers apply the same mask, so bits outside kPixelMask cannot make equal colours
  // differ.
  static uint32_t Pixel(int32_t x, int32_t y) { return Framebuffer().At(x, y) & kPixelMask; }
  static uint32_t PixelOfColour(int16_t colour) {
    return RgbToPixel(ColourOfNumber(colour)) & kPixelMask;
  }

  ManualClock clock_;
  FieldFeed* feed_ = nullptr;
};

// The start text of a number field is replaced only if a digit, point or minus is the very first
// key. Any other first key, even a cursor move, ends that state and later digits are inserted.
TEST_F(LineEditorTest, TheFirstKeyOfANumberFieldReplacesTheText) {
  std::string text = "12.5";
  EXPECT_EQ(Edit(kFieldNumber, 8, text, {'7', kEnter}), kExitAccept);
  EXPECT_EQ(text, "7");
  // Left was the first key, so the 7 is inserted before the last digit.
  text = "12.5";
  EXPECT_EQ(Edit(kFieldNumber, 8, text, {kLeft, '7', kEnter}), kExitAccept);
  EXPECT_EQ(text, "12.75");
}

// One row of the table below: the field's kind and length, the text before, the keys, and the text
// and exit code they must give.
struct KeyCase {
  const char* name;
  uint8_t kind;
  int16_t maxLength;
  const char* before;
  std::vector<int> keys;
  const char* after;
  uint8_t exit;
};

TEST_F(LineEditorTest, KeysEditTheText) {
  // Each row ends with the key that leaves the field. Edit does not clear the queue, so a key
  // behind that one would be typed into the next row. Exit code 2 is kExitAccept; 45, 46 and 47
  // are Left, Right and Del in the kinds where those keys leave instead of editing. In the umlaut
  // row 129, 132 and 148 become 0x9A, 0x8E and 0x99.
  const KeyCase cases[] = {
      {"comma is a point in a number field", kFieldNumber, 8, "3", {kEnd, ',', '5', kEnter},
       "3.5", 2},
      {"a first comma replaces as a point", kFieldNumber, 8, "12", {',', '5', kEnter}, ".5", 2},
      {"comma stays in a text field", kFieldText, 8, "a", {',', kEnter}, "a,", 2},
      {"comma kept in kind 5 and not a first key", kFieldFirstKey, 8, "12", {',', kEnter},
       "12,", 2},
      {"kind 5 digit replaces", kFieldFirstKey, 8, "12", {'7', kEnter}, "7", 2},
      {"a letter does not replace", kFieldNumber, 8, "12", {'x', kEnter}, "12x", 2},
      {"minus replaces", kFieldNumber, 8, "12", {'-', '3', kEnter}, "-3", 2},
      {"F9 counts as the first key", kFieldNumber, 8, "12.5", {kF9, '7', kEnter}, "12.57", 2},
      {"field of length 1 replaces always", kFieldText, 1, "A", {'B', 'C', kEnter}, "C", 2},
      {"full field refuses", kFieldText, 3, "abc", {'d', kEnter}, "abc", 2},
      {"insert at the cursor", kFieldText, 8, "ac", {kLeft, 'b', kEnter}, "abc", 2},
      {"backspace before the cursor", kFieldText, 8, "abc", {kLeft, kBack, kEnter}, "ac", 2},
      {"backspace at the start does nothing", kFieldText, 8, "ab", {kHome, kBack, 'x', kEnter},
       "xab", 2},
      {"del at the cursor", kFieldText, 8, "abc", {kHome, kDel, kEnter}, "bc", 2},
      {"del at the end does nothing", kFieldText, 8, "abc", {kDel, kEnter}, "abc", 2},
      {"right stops behind the text", kFieldText, 8, "ab", {kHome, kRight, kRight, kRight, 'x',
       kEnter}, "abx", 2},
      {"left stops at the start", kFieldText, 8, "ab", {kLeft, kLeft, kLeft, 'x', kEnter}, "xab",
       2},
      {"end goes behind the text", kFieldText, 8, "ab", {kHome, kEnd, 'x', kEnter}, "abx", 2},
      {"upper case with umlauts", kFieldUpper, 8, "", {'a', 129, 132, 148, 'Z', kEnter},
       "A\x9A\x8E\x99Z", 2},
      {"password upper-cases", kFieldPassword, 8, "", {'p', 'w', kEnter}, "PW", 2},
      {"ctrl-y empties a number field and goes on", kFieldNumber, 8, "12", {kCtrlY, kEnter}, "",
       2},
      {"ctrl-y leaves a text field", kFieldText, 8, "12", {kCtrlY}, "", 18},
      {"symbol key in a text field", kFieldText, 8, "a", {kAltT, kEnter}, "a\x1F", 2},
      {"symbol key not in a number field", kFieldNumber, 8, "1", {kAltT, kEnter}, "1", 2},
      {"symbol key refused when full", kFieldText, 1, "a", {kAltT, kEnter}, "a", 2},
      {"del in kind 4 leaves", kFieldNumberDel, 8, "12", {kDel}, "12", 47},
      {"left in kind 4 moves", kFieldNumberDel, 8, "12", {kLeft, '5', kEnter}, "152", 2},
      {"left in kind 3 leaves", kFieldNumberArrows, 8, "12", {kLeft}, "12", 45},
      {"right in kind 3 leaves", kFieldNumberArrows, 8, "12", {kRight}, "12", 46},
      {"del in kind 3 leaves", kFieldNumberArrows, 8, "12", {kDel}, "12", 47},
      {"ctrl-e in kind 1 is ignored", kFieldUpper, 8, "A", {kCtrlE, kEnter}, "A", 2},
      {"ctrl-k then a digit names nothing", kFieldText, 8, "a", {kCtrlK, '1', kEnter}, "a", 2},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.before;
    EXPECT_EQ(Edit(c.kind, c.maxLength, text, c.keys), c.exit);
    EXPECT_EQ(text, c.after);
  }
}

TEST_F(LineEditorTest, ExitKeys) {
  struct ExitCase {
    uint8_t kind;
    std::vector<int> keys;
    uint8_t exit;
  };
  // Function keys give their scan code minus 51: F1 is 59 - 51 = 8 and F10 is 68 - 51 = 17. Ctrl+K
  // followed by a letter gives 19 plus the letter's offset from A, so C is 19 + 2 = 21 and Z is
  // 44, the same code as Alt+E. Upper case, lower case and Ctrl forms of the letter count alike.
  const ExitCase cases[] = {
      {kFieldNumber, {kEnter}, 2},       {kFieldNumber, {kTab}, 2},
      {kFieldNumber, {kEsc}, 3},         {kFieldNumber, {kUp}, 4},
      {kFieldNumber, {kDown}, 5},        {kFieldNumber, {kPgDn}, 6},
      {kFieldNumber, {kPgUp}, 7},        {kFieldNumber, {kF1}, 8},
      {kFieldNumber, {-60}, 9},          {kFieldNumber, {kF8}, 15},
      {kFieldNumber, {kF10}, 17},        {kFieldNumber, {kAltE}, 44},
      {kFieldText, {kAltE}, 44},         {kFieldNumber, {kCtrlHome}, 123},
      {kFieldNumber, {kCtrlEnd}, 124},   {kFieldText, {kCtrlL}, 125},
      {kFieldText, {kCtrlE}, 126},       {kFieldText, {kCtrlS}, 127},
      {kFieldText, {kCtrlK, 'c'}, 21},   {kFieldText, {kCtrlK, 'C'}, 21},
      {kFieldText, {kCtrlK, kCtrlC}, 21}, {kFieldText, {kCtrlK, 'A'}, 19},
      {kFieldText, {kCtrlK, 'z'}, 44},
  };
  for (const ExitCase& c : cases) {
    // Reads keys[0], so every row needs at least one key.
    SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << " first key " << c.keys[0]);
    std::string text = "12";
    EXPECT_EQ(Edit(c.kind, 8, text, c.keys), c.exit);
    // Leaving never alters the text, with Esc as little as with Enter.
    EXPECT_EQ(text, "12");
  }
}

// The exit code is 155 plus the cursor position counted from 1. Position 3 gives 158; behind the
// four characters the position is 5, which gives 160.
TEST_F(LineEditorTest, CtrlBReportsTheCursorPosition) {
  std::string text = "abcd";
  // The cursor before the third character is position 3.
  EXPECT_EQ(Edit(kFieldText, 8, text, {kHome, kRight, kRight, kCtrlB}), 158);
  text = "abcd";
  EXPECT_EQ(Edit(kFieldText, 8, text, {kCtrlB}), 160);
  // Only plain text fields know it.
  text = "abcd";
  EXPECT_EQ(Edit(kFieldUpper, 8, text, {kCtrlB, kEnter}), kExitAccept);
}

TEST_F(LineEditorTest, CtrlArrowsLeaveWhileCtrlIsHeld) {
  // The editor takes Ctrl from this flag, not from the queued key. Without it Right would only
  // move in a text field and nothing would end the edit.
  MouseKeyFlags = kKeyStateCtrl;
  std::string text = "12";
  EXPECT_EQ(Edit(kFieldNumberArrows, 8, text, {kLeft}), kExitCtrlLeft);
  EXPECT_EQ(Edit(kFieldText, 8, text, {kRight}), kExitCtrlRight);
}

TEST_F(LineEditorTest, AFullFieldSignals) {
  std::string text = "abc";
  // BeepCount is a running total, so only the difference counts: one signal for each of the two
  // refused keys.
  const int before = BeepCount();
  Edit(kFieldText, 3, text, {'d', 'e', kEnter});
  EXPECT_EQ(BeepCount() - before, 2);
  EXPECT_EQ(text, "abc");
}

TEST_F(LineEditorTest, ClipboardKeys) {
  // Emptied first, so that text left from before cannot pass for the copy.
  SetClipboardText("");
  std::string text = "12.5";
  Edit(kFieldNumber, 8, text, {kCtrlC, kEnter});
  std::string clip;
  zarn::GetClipboardText(clip);
  EXPECT_EQ(clip, "12.5");
  EXPECT_EQ(text, "12.5");

  // Ctrl+A cuts: the field is empty and typing starts at the front.
  text = "abc";
  Edit(kFieldText, 8, text, {kCtrlA, 'x', kEnter});
  EXPECT_EQ(text, "x");
  zarn::GetClipboardText(clip);
  EXPECT_EQ(clip, "abc");

  // Ctrl+V appends behind the text, whatever the cursor, and fills the field
  // to its length; the cursor then stands at maxLength + 1.
  SetClipboardText("123456789");
  text = "ab";
  // Four characters fit behind "ab", which gives "ab1234" with the cursor at 7. Backspace then
  // takes the 4, which shows that Home no longer matters.
  Edit(kFieldText, 6, text, {kHome, kCtrlV, kBack, kEnter});
  EXPECT_EQ(text, "ab123");

  SetClipboardText("3");
  text = "ab";
  Edit(kFieldText, 6, text, {kHome, kCtrlV, 'x', kEnter});
  EXPECT_EQ(text, "ab3x");
}

TEST_F(LineEditorTest, AltROpensTheCalculatorInNumberFieldsOnly) {
  int calls = 0;
  std::string result = "123456789012";
  // The hook stands in for the calculator: it hands back whatever result holds at the time, so
  // each case below only has to change that variable.
  CalculatorHook = [&](std::string& r) {
    ++calls;
    r = result;
  };
  std::string text = "1";
  Edit(kFieldText, 8, text, {kAltR, kEnter});
  Edit(kFieldUpper, 8, text, {kAltR, kEnter});
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(text, "1");

  // A result that fits goes in, the cursor behind it; one that does not is
  // refused with the signal and the field keeps its text, unless only
  // decimals are lost.
  struct Case {
    // The field is 8 wide. "0.12345678" is cut to "0.123456", and "1234567.5" loses its point too,
    // since nothing would follow it. Text with an exponent is refused: cut to 8 characters,
    // 1.5000000E+0007 would read as 1.5.
    std::string result, before, after;
    int beeps;
  } cases[] = {
      {"12345.5", "1", "12345.5", 0},
      {" 1.5000000E+0007", "1", "1", 1},
      {"123456789012", "7", "7", 1},
      {"-1.2500000E-0005", "7", "7", 1},
      {"0.12345678", "1", "0.123456", 0},
      {"1234567.5", "1", "1234567", 0},
  };
  for (const Case& c : cases) {
    result = c.result;
    text = c.before;
    const int beeps = BeepCount();
    Edit(kFieldNumber, 8, text, {kAltR, kEnter});
    EXPECT_EQ(text, c.after) << c.result;
    EXPECT_EQ(BeepCount() - beeps, c.beeps) << c.result;
  }
  // One call for each of the six rows; the two text fields before them added none.
  EXPECT_EQ(calls, 6);

  // An empty result (the calculator left with Esc) changes nothing.
  result = "";
  text = "5";
  // Kind 5 opens the calculator as well, so the call count still rises to 7.
  Edit(kFieldFirstKey, 8, text, {kAltR, kEnter});
  EXPECT_EQ(calls, 7);
  EXPECT_EQ(text, "5");
}

TEST_F(LineEditorTest, F9ShowsHelpAndEditingGoesOn) {
  int helps = 0;
  // The hook runs inside EditField, which then goes on with the keys still queued.
  HelpHook = [&] { ++helps; };
  std::string text = "ab";
  EXPECT_EQ(Edit(kFieldText, 8, text, {kF9, 'c', kEnter}), kExitAccept);
  EXPECT_EQ(helps, 1);
  EXPECT_EQ(text, "abc");
}

TEST_F(LineEditorTest, MouseButtonsEndTheField) {
  struct ButtonCase {
    uint32_t down;
    uintptr_t keys;
    uint8_t exit;
  };
  const ButtonCase cases[] = {
      {kMsgLeftDown, kKeyStateLeft, kExitAccept},
      {kMsgRightDown, kKeyStateRight, kExitCancel},
      {kMsgMiddleDown, kKeyStateMiddle, kExitF2},  // the same code as F2
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.down);
    // The pointer first moves with no button held, so the wait for released
    // buttons at the start passes; then the click.
    Feed({Mouse(kMsgMouseMove, 0), Mouse(c.down, c.keys)});
    std::string text = "12.5";
    uint8_t exit = 0;
    EditField(5, 10, 8, kFieldNumber, text, kFieldBlack, kFieldWhite, exit);
    EXPECT_EQ(exit, c.exit);
    EXPECT_EQ(text, "12.5");
    EXPECT_EQ(feed_->rescues, 0);
    // The feed sends no button-up, so the button would still count as held when the next case
    // starts.
    MouseButtonState = 0;
    MouseKeyFlags = 0;
  }
}

TEST_F(LineEditorTest, AButtonHeldAtTheStartIsWaitedOut) {
  // The button that opened the field is still down: it must not end it.
  Feed({Mouse(kMsgLeftDown, kKeyStateLeft), Mouse(kMsgLeftUp, 0)});
  // Stops as soon as the press is seen, so that the release stays in the feed for EditField to
  // wait for. The limit of ten makes a lost press fail at the assertion instead of looping
  // forever.
  for (int i = 0; i < 10 && MouseButtonState != kButtonLeft; ++i) PumpMessages();
  ASSERT_EQ(MouseButtonState, kButtonLeft);
  Push({'4', kEnter});
  std::string text = "1";
  uint8_t exit = 0;
  EditField(5, 10, 8, kFieldNumber, text, kFieldBlack, kFieldWhite, exit);
  EXPECT_EQ(exit, kExitAccept);
  // The 4 replaces the 1, so waiting for the release does not use up the first-key state.
  EXPECT_EQ(text, "4");
}

TEST_F(LineEditorTest, ViewInterruptCancels) {
  // No key or click is queued, so only the interrupt can end this field.
  ViewInterrupt = 2;
  std::string text = "12";
  uint8_t exit = 0;
  EditField(5, 10, 8, kFieldNumber, text, kFieldBlack, kFieldWhite, exit);
  EXPECT_EQ(exit, kExitCancel);
  // TearDown does not reset this global, so the test does it for whatever runs next.
  ViewInterrupt = 0;
}

TEST_F(LineEditorTest, ReadFunctionKeyMapsTheScanCodes) {
  struct Case {
    uint8_t scan;
    uint8_t exit;
  };
  const Case cases[] = {{59, 8}, {62, 11}, {66, 15}, {68, 17}, {72, 4},
                        {73, 7}, {80, 5},  {81, 6},  {75, 99}, {83, 99}};
  for (const Case& c : cases) {
    // The scan code goes in as a plain key, because ReadFunctionKey takes the code itself from the
    // queue. It uses the same offset of 51, so 62 gives 11; Left (75) and Del (83) leave the exit
    // code untouched at 99.
    PushKey(c.scan);
    uint8_t exit = 99;
    ReadFunctionKey(exit);
    EXPECT_EQ(exit, c.exit) << int(c.scan);
  }
  int helps = 0;
  HelpHook = [&] { ++helps; };
  // 67 is F9, which calls the help hook and sets no exit code.
  PushKey(67);
  uint8_t exit = 99;
  ReadFunctionKey(exit);
  EXPECT_EQ(exit, 99);
  EXPECT_EQ(helps, 1);
}

TEST_F(LineEditorTest, TheFieldIsDrawnInTheEditingColours) {
  // Column 5, row 10, 8 cells: x 40..103, y 164..175.
  FillBarRGB(0, 150, 200, 200, 0x00336699);
  std::string text = "12.5";
  Edit(kFieldNumber, 8, text, {kEnter});
  const uint32_t black = PixelOfColour(kFieldBlack);
  // A cell is 8 wide and a row 16 high: x runs from 5 * 8 = 40 to 40 + 64 - 1 = 103, y from 10 *
  // 16 + 4 = 164 to 175. These are two opposite corners, and the points at 104 and 163 lie one
  // pixel outside.
  EXPECT_EQ(Pixel(40, 164), black);
  EXPECT_EQ(Pixel(103, 175), black);
  EXPECT_EQ(Pixel(100, 170), black);  // the empty end of the field
  EXPECT_NE(Pixel(104, 170), black);  // outside the box
  EXPECT_NE(Pixel(40, 163), black);
  // The text is white on it.
  int white = 0;
  // The four characters of "12.5" take four cells, x 40 to 71. The count only shows that glyphs
  // were drawn, not their shape.
  for (int x = 40; x < 72; ++x)
    for (int y = 165; y <= 175; ++y) white += Pixel(x, y) == PixelOfColour(kFieldWhite);
  EXPECT_GT(white, 10);
}

TEST_F(LineEditorTest, APasswordIsShownAsStars) {
  std::string stars = "***";
  Edit(kFieldText, 8, stars, {kEnter});
  // Copied before the second edit, because both fields are drawn in the same place. Three real
  // stars in a text field are the pattern that the three hidden letters must match.
  std::vector<uint32_t> expected;
  for (int x = 40; x < 104; ++x)
    for (int y = 164; y <= 175; ++y) expected.push_back(Pixel(x, y));
  std::string secret = "ABC";
  Edit(kFieldPassword, 8, secret, {kEnter});
  std::vector<uint32_t> shown;
  for (int x = 40; x < 104; ++x)
    for (int y = 164; y <= 175; ++y) shown.push_back(Pixel(x, y));
  EXPECT_EQ(shown, expected);
  // Only the drawing is masked; the caller gets the typed text back.
  EXPECT_EQ(secret, "ABC");
}

TEST_F(LineEditorTest, TheCursorBlinksWhileTheFieldWaits) {
  // Half a second shown, 0.15 s hidden: idle turns advance the clock by a
  // millisecond each, so the XOR cursor lines come again and again.
  std::vector<TDrawCall> log;
  std::deque<Message> idle;
  // 700 turns of 1 ms cover one whole blink of 500 + 150 = 650 ms. With two lines at the start,
  // two when the cursor is hidden at 500 and two when it returns at 650, that makes the 6 lines
  // expected below.
  for (int i = 0; i < 700; ++i) idle.push_back(Mouse(kMsgMouseMove, 0));
  idle.push_back(Mouse(kMsgRightDown, kKeyStateRight));
  Feed(std::move(idle));
  RecordDrawing(&log);
  std::string text = "1";
  uint8_t exit = 0;
  EditField(5, 10, 8, kFieldNumber, text, kFieldBlack, kFieldWhite, exit);
  // Recording stops before the log is read, and before the local vector goes away.
  RecordDrawing(nullptr);
  EXPECT_EQ(exit, kExitCancel);
  int xorLines = 0;
  for (const TDrawCall& c : log)
    if (c.op == "DrawLine" && c.rop2 == kRop2XorPen) ++xorLines;
  // Drawn once at the start (two lines), then toggled several times.
  EXPECT_GE(xorLines, 6);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
