/*
 * Drives the main window through posted messages and checks what they leave in global state: the
 * key queue, mouse buttons and key flags, wheel delta, paint hooks and exit codes. Most tests post
 * a message, pump it so that the window handles it, and then read the result. The fixture opens a
 * headless window and resets the code page switch and the key flags, while hooks and the wheel
 * delta are put back by the tests that change them. Cases that end the process or need a window of
 * their own run in death test children.
 */
#include "foundation/main_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "support/headless_window.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace platform;

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zarn::testing::EnsureHeadlessWindow();
    // The code page test leaves this switched off, so it is turned on again before each test.
    CodePageConversion = 1;
    MouseKeyFlags = 0;
  }
  // Posts and pumps at once, so the message has been handled on return. ch is the character a
  // key-down may carry for translation.
  static void Send(uint32_t msg, uintptr_t w, intptr_t l, uint32_t ch = 0) {
    PostMessageTo(MainWindow, msg, w, l, ch);
    PumpMessages();
  }
  // Empties the queue as well as reporting it, so a second check in the same test sees just the
  // newer keys.
  static std::vector<int> Drain() {
    std::vector<int> out;
    while (KeyCount > 0) out.push_back(ReadKey());
    return out;
  }
};

// An extended key takes two queue entries, a 0 and then its scan code. With Ctrl held, Home gives
// 254 and End 255 in place of 71 and 79.
TEST_F(MainWindowTest, ExtendedKeysQueueZeroAndScanCode) {
  struct Case {
    uint32_t vk;
    uint32_t scan;
    bool ctrl;
    std::vector<int> expect;
  } cases[] = {
      {kVkHome, 71, false, {0, 71}},   {kVkHome, 71, true, {0, 254}},
      {kVkEnd, 79, false, {0, 79}},    {kVkEnd, 79, true, {0, 255}},
      {kVkUp, 72, false, {0, 72}},     {kVkDelete, 83, false, {0, 83}},
      {kVkF1 + 4, 63, false, {0, 63}}, {kVkF11, 87, false, {}},
      {kVkInsert, 82, false, {}},      {kVkHome, 12, false, {}},  // wrong scan code
  };
  for (const Case& c : cases) {
    ClearKeyQueue();
    MouseKeyFlags = 0;
    // Ctrl is tracked from its own messages, so it is pressed before the key and released after
    // it.
    if (c.ctrl) Send(kMsgKeyDown, kVkControl, KeyParam(29));
    // The navigation keys between kVkPrior and kVkDelete carry the extended bit; the function keys
    // in the table do not.
    Send(kMsgKeyDown, c.vk, KeyParam(c.scan, c.vk >= kVkPrior && c.vk <= kVkDelete ? kKeyExtendedBit : 0));
    if (c.ctrl) Send(kMsgKeyUp, kVkControl, KeyParam(29, kKeyPreviousBit | kKeyTransitionBit));
    EXPECT_EQ(Drain(), c.expect) << "vk " << c.vk << " ctrl " << c.ctrl;
  }
}

TEST_F(MainWindowTest, AutoRepeatedFunctionKeyIsIgnoredButArrowsRepeat) {
  Send(kMsgKeyDown, kVkF1 + 4, KeyParam(63));
  // The previous-state bit marks an automatic repeat. F5 is dropped because of it, whereas the
  // arrow below is queued a second time.
  Send(kMsgKeyDown, kVkF1 + 4, KeyParam(63, kKeyPreviousBit));
  Send(kMsgKeyDown, kVkF1 + 4, KeyParam(63, kKeyPreviousBit));
  EXPECT_EQ(Drain(), (std::vector<int>{0, 63}));
  Send(kMsgKeyDown, kVkDown, KeyParam(80, kKeyExtendedBit));
  Send(kMsgKeyDown, kVkDown, KeyParam(80, kKeyExtendedBit | kKeyPreviousBit));
  EXPECT_EQ(Drain(), (std::vector<int>{0, 80, 0, 80}));
  // A message standing for several repeats queues nothing.
  Send(kMsgKeyDown, kVkDown, KeyParam(80, kKeyExtendedBit, 3));
  EXPECT_EQ(KeyCount, 0);
}

TEST_F(MainWindowTest, AltLettersAndDigits) {
  Send(kMsgSysChar, 'a', KeyParam(30, kKeyAltBit));
  Send(kMsgSysChar, 'Z', KeyParam(44, kKeyAltBit));
  // Letters queue their plain scan code, but digits are shifted by 118: '1' has scan code 2 and
  // gives 120, '0' has 11 and gives 129.
  Send(kMsgSysChar, '1', KeyParam(2, kKeyAltBit));
  Send(kMsgSysChar, '0', KeyParam(11, kKeyAltBit));
  Send(kMsgSysChar, 228, KeyParam(40, kKeyAltBit));  // Alt+ä: nothing
  Send(kMsgSysChar, 'b', KeyParam(48));               // no Alt bit: nothing
  EXPECT_EQ(Drain(), (std::vector<int>{0, 30, 0, 44, 0, 120, 0, 129}));
}

TEST_F(MainWindowTest, TypedCharactersArriveInTheDosCodePage) {
  Send(kMsgChar, 228, KeyParam(40));  // ä
  Send(kMsgChar, 'x', KeyParam(45));
  Send(kMsgChar, 176, KeyParam(0));   // °
  // 228 becomes 132 and 176 becomes 248, while plain ASCII such as 'x' passes unchanged.
  EXPECT_EQ(Drain(), (std::vector<int>{132, 'x', 248}));
  EXPECT_EQ(OemToAnsiChar(132), 228);
  CodePageConversion = 0;
  EXPECT_EQ(OemToAnsiChar(132), 132);
  EXPECT_EQ(AnsiToOemChar(228), 132);  // the other way is never switched off
}

TEST_F(MainWindowTest, KeyTranslationGoesThroughTheMessagePump) {
  // A key-down carrying its character is translated into a character message.
  PostMessageTo(MainWindow, kMsgKeyDown, kVkReturn, KeyParam(28), 13);
  PostMessageTo(MainWindow, kMsgKeyDown, kVkEscape, KeyParam(1), 27);
  // Nothing is pumped explicitly after the two posts; the test relies on KeyPressed to have them
  // handled.
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(Drain(), (std::vector<int>{13, 27}));
}

TEST_F(MainWindowTest, FullQueueDropsWithABeep) {
  // The beep count is a running total for the process, so the tests compare it with its earlier
  // value.
  const int before = BeepCount();
  for (int i = 0; i < 16; ++i) PushKey(uint8_t('a' + i));
  EXPECT_EQ(KeyCount, 16);
  Send(kMsgChar, 'z', KeyParam(0));
  EXPECT_EQ(KeyCount, 16);
  EXPECT_EQ(BeepCount(), before + 1);
  // The last slot still holds the sixteenth key, so the new key was dropped and overwrote nothing.
  EXPECT_EQ(KeyQueue[15], 'a' + 15);
}

TEST_F(MainWindowTest, ExtendedKeyIsQueuedWholeOrNotAtAll) {
  for (int i = 0; i < 15; ++i) PushKey('a');
  const int before = BeepCount();
  Send(kMsgKeyDown, kVkUp, KeyParam(72, kKeyExtendedBit));
  // One slot is free but the key needs two, so neither entry is stored. Reading one key frees the
  // second slot.
  EXPECT_EQ(KeyCount, 15);  // no orphan 0
  EXPECT_EQ(BeepCount(), before + 1);
  ReadKey();
  Send(kMsgKeyDown, kVkUp, KeyParam(72, kKeyExtendedBit));
  EXPECT_EQ(KeyCount, 16);
  // ReadKey moves the rest forward: 14 old keys fill slots 0 to 13 and the new pair takes 14 and
  // 15.
  EXPECT_EQ(KeyQueue[14], 0);
  EXPECT_EQ(KeyQueue[15], 72);
}

TEST_F(MainWindowTest, MouseButtonsAndPosition) {
  Send(kMsgRightDown, kKeyStateRight | kKeyStateShift, MouseParam(30, 40));
  EXPECT_EQ(GetMouseButtons(), 4);  // raw until the next poll
  EXPECT_EQ(PollMouseButtons(), 1);  // right with Shift reads as middle
  Send(kMsgLeftDown, kKeyStateLeft, MouseParam(-5, 7));
  int16_t x = 0, y = 0;
  // Left reads as 2. The right button pressed earlier was never released by a message, yet it does
  // not stay in the result.
  EXPECT_EQ(PollMouse(x, y), 2);
  EXPECT_EQ(x, -5);
  EXPECT_EQ(y, 7);
  Send(kMsgLeftUp, 0, MouseParam(-5, 7));
  EXPECT_EQ(PollMouseButtons(), 0);
  Send(kMsgMiddleDown, kKeyStateMiddle, MouseParam(1, 2));
  EXPECT_EQ(PollMouseButtons(), 1);
  EXPECT_EQ(MouseKeyFlags, 128);
  // Ctrl down and up set and clear the key flags.
  Send(kMsgKeyDown, kVkControl, KeyParam(29));
  EXPECT_FALSE(IsCtrlUp());
  Send(kMsgKeyUp, kVkControl, KeyParam(29, kKeyPreviousBit | kKeyTransitionBit));
  EXPECT_TRUE(IsCtrlUp());
}

TEST_F(MainWindowTest, WheelDeltaStaysUntilCleared) {
  // The turn sits in the high 16 bits of the first parameter. Negative turns go through uint16_t
  // so that their sign does not spread into higher bits.
  Send(kMsgWheel, uintptr_t(120) << 16, MouseParam(0, 0));
  EXPECT_EQ(WheelDelta, 120);
  PumpMessages();
  EXPECT_EQ(WheelDelta, 120);
  // Turns before the next reader add up.
  Send(kMsgWheel, uintptr_t(uint16_t(-240)) << 16, MouseParam(0, 0));
  EXPECT_EQ(WheelDelta, -120);
  Send(kMsgWheel, uintptr_t(uint16_t(-360)) << 16, MouseParam(0, 0));
  // The turns add up with their signs: 120 - 240 = -120, then -120 - 360 = -480.
  EXPECT_EQ(WheelDelta, -480);
  // Cleared again, so that a later test in the same process sees no turn.
  WheelDelta = 0;
}

TEST_F(MainWindowTest, PaintRunsTheHooksOnlyOnceTheViewIsSet) {
  int pre = 0, repaint = 0;
  PrePaintHook = [&] { ++pre; };
  RepaintHook = [&] {
    // The test sets ViewInterrupt to 1 before painting, so a 0 here shows that it is cleared
    // before this hook runs.
    ++repaint;
    EXPECT_EQ(ViewInterrupt, 0);
  };
  ViewType = 254;
  InvalidateClient(nullptr);
  PumpMessages();
  EXPECT_EQ(pre + repaint, 0);
  ViewType = 2;
  ViewInterrupt = 1;
  InvalidateClient(nullptr);
  PumpMessages();
  EXPECT_EQ(pre, 1);
  EXPECT_EQ(repaint, 1);
  PumpMessages();  // validated: no second paint
  EXPECT_EQ(repaint, 1);
  // The hooks capture local counters by reference, so they must be removed before the test returns
  // or a later paint would use dead variables.
  PrePaintHook = nullptr;
  RepaintHook = nullptr;
}

TEST_F(MainWindowTest, CloseMessageRunsTheCloseHook) {
  int closes = 0;
  CloseHook = [&] { ++closes; };
  Send(kMsgClose, 0, 0);
  EXPECT_EQ(closes, 1);
  // The message by itself does not destroy the window; what happens is left to the hook.
  EXPECT_NE(MainWindowHandle(), 0u);
  CloseHook = nullptr;
}

TEST(MainWindowDeathTest, EndsWithTheDocumentedExitCodes) {
  EXPECT_EXIT(
      {
        zarn::testing::EnsureHeadlessWindow();
        CloseHook = [] { CloseMainWindow(); };
        PostMessageTo(MainWindow, kMsgClose, 0, 0);
        PumpMessages();
      },
      ::testing::ExitedWithCode(0), "");
  // A quit message that does not come through CloseMainWindow ends with 255, even though PostQuit
  // was given 0.
  EXPECT_EXIT(
      {
        zarn::testing::EnsureHeadlessWindow();
        PostQuit(0);
        PumpMessages();
      },
      ::testing::ExitedWithCode(255), "");
}

// The window carries the icon of the running product line: the library
// picture named like the product. A fresh process for each line, since the
// window opens once.
TEST(MainWindowDeathTest, TheWindowShowsTheIconOfItsProductLine) {
  // The threadsafe style runs the test binary anew for the child, so no window from an earlier
  // test is inherited.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    int16_t line;
    Pixel colour;
  } cases[] = {{0, 0x102030}, {1, 0x102030}, {12, 0x405060}, {13, 0x708090}};
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          SetAudioSilent(true);
          UseHeadlessBackend(320, 200);
          RegisterNamedBitmap(false, "Zarn", Surface(32, 32, 0x102030));
          RegisterNamedBitmap(false, "Plexa", Surface(32, 32, 0x405060));
          RegisterNamedBitmap(false, "Meldrovane-3D", Surface(32, 32, 0x708090));
          ProductLine = c.line;
          CreateMainWindow(0, 2);
          const Surface* icon = MainWindowIcon();
          std::exit(icon != nullptr && icon->width == 32 && icon->At(5, 5) == c.colour ? 7 : 8);
        },
        ::testing::ExitedWithCode(7), "")
        << "product line " << c.line;
  }
  // A line without a picture opens its window without an icon.
  EXPECT_EXIT(
      {
        SetAudioSilent(true);
        UseHeadlessBackend(320, 200);
        ProductLine = 5;
        CreateMainWindow(0, 2);
        std::exit(MainWindowIcon() == nullptr ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
