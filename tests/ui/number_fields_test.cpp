#include "ui/number_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/sound_events.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "ui/buttons.h"
#include "support/paced_input.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/line_editor.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace platform;

TEST(RealToTextTest, Table) {
  struct Case {
    uint8_t width, decimals;
    float value;
    const char* text;
  };
  const Case cases[] = {
      {8, 3, 12.5f, "  12.500"},
      {8, 3, 123456.789f, "123456.7"},  // cut to 8 characters
      {8, 3, -1.25f, "  -1.250"},
      {6, 1, 3.0f, "   3.0"},
      {3, 1, 1234.5f, "1234.5"},        // wider when the value needs it
      {12, 3, 1234567.0f, " 1234567.000"},  // only width 8 is cut
      {0, 3, 12.5f, "12.5"},
      {0, 3, 12.0f, "12"},
      {0, 3, 0.25f, "0.25"},
      {0, 3, 1.105f, "1.105"},  // inner zeros stay
      {0, 3, 10.0f, "10"},      // zeros before the point stay
      {0, 3, 100.5f, "100.5"},
      {0, 3, 0.0f, "0"},
      {0, 3, -2.5f, "-2.5"},
      {0, 2, 12.5f, "12.50"},  // trailing zeros are dropped only for 3 decimals
      {0, 4, 1.5f, "1.5000"},
      {3, 3, 7.0f, "7.000"},  // no trimming when decimals equal width
      {0, 0, 7.6f, "8"},
      {0, 3, 1234567.0f, "1234567"},  // longer than 10 characters before trimming
  };
  for (const Case& c : cases) {
    std::string text = "old";
    RealToText(c.width, c.decimals, text, c.value);
    EXPECT_EQ(text, c.text) << int(c.width) << "," << int(c.decimals) << "," << c.value;
  }
}

TEST(RealToTextTest, HugeValuesStayBounded) {
  std::string text;
  RealToText(8, 3, text, std::numeric_limits<float>::max());
  EXPECT_EQ(text.size(), 8u);
  RealToText(12, 3, text, std::numeric_limits<float>::max());
  EXPECT_EQ(text.size(), 20u);
  RealToText(0, 250, text, std::numeric_limits<float>::max());
  EXPECT_LE(text.size(), 255u);
  RealToText(0, 3, text, std::numeric_limits<float>::quiet_NaN());
  EXPECT_FALSE(text.empty());
}

TEST(IntegerTextTest, Table) {
  std::string text;
  IntToText(42, 0, text);
  EXPECT_EQ(text, "42");
  IntToText(-42, 5, text);
  EXPECT_EQ(text, "  -42");
  IntToText(7, 30, text);
  EXPECT_EQ(text, std::string(20, ' '));  // the first 20 characters
  IntToText(-32768, -3, text);
  EXPECT_EQ(text, "-32768");

  LongToText(123456, 8, text);
  EXPECT_EQ(text, "  123456");
  LongToText(5, 12, text);
  EXPECT_EQ(text, std::string(10, ' '));  // the first 10 of 12 characters
  LongToText(-2147483647 - 1, 0, text);
  EXPECT_EQ(text, "-214748364");

  LongToZeroText(42, 4, text);
  EXPECT_EQ(text, "0042");
  LongToZeroText(42, 0, text);
  EXPECT_EQ(text, "42");
  LongToZeroText(12345, 3, text);
  EXPECT_EQ(text, "12345");
}

TEST(TimeTextTest, SecondsAndBinary) {
  struct Case {
    int32_t seconds;
    const char* text;
  };
  const Case cases[] = {{3725, "01:02:05"}, {0, "00:00:00"}, {59, "00:00:59"},
                        {360000, "100:00:00"}, {86399, "23:59:59"}};
  for (const Case& c : cases) {
    std::string text;
    SecondsToText(c.seconds, text);
    EXPECT_EQ(text, c.text);
  }
  std::string text;
  ByteToBinaryText(5, text);
  EXPECT_EQ(text, "(00000101)B");
  ByteToBinaryText(0xA0, text);
  EXPECT_EQ(text, "(10100000)B");
  NibbleToBinaryText(5, text);
  EXPECT_EQ(text, "0101");
  NibbleToBinaryText(15, text);
  EXPECT_EQ(text, "1111");
  NibbleToBinaryText(16, text);
  EXPECT_EQ(text, "0000");
  NibbleToBinaryText(-1, text);
  EXPECT_EQ(text, "0000");
}

TEST(TimeTextTest, DateTimeTextJoinsDateAndTime) {
  std::string text;
  GetDateTimeText(text);
  ASSERT_EQ(text.size(), 21u);  // "dd.mm.yy  " and "hh:mm:ss h "
  EXPECT_EQ(text[2], '.');
  EXPECT_EQ(text[12], ':');
  EXPECT_EQ(text.substr(18), " h ");
}

using WorkTimeTest = testing::TempProgramFolder;

TEST_F(WorkTimeTest, ElapsedTimeText) {
  const testing::ScopedShippedTexts texts;  // the time's word as the status line shows it
  WorkStartHour = 10;
  WorkStartMinute = 59;
  WorkStartSecond = 30;
  WorkStartHundredths = 50;
  // 65 seconds later: no hours field.
  EXPECT_EQ(WorkTimeTextAt(11, 0, 35, 50), "Work time= 1: 5: 0");
  // Borrowing through every field.
  EXPECT_EQ(WorkTimeTextAt(12, 0, 0, 0), "Work time= 1: 0:29:50");
  // Across midnight.
  WorkStartHour = 23;
  WorkStartMinute = 0;
  WorkStartSecond = 0;
  WorkStartHundredths = 0;
  EXPECT_EQ(WorkTimeTextAt(1, 2, 3, 4), "Work time= 2: 2: 3: 4");
}

// --- The fields --------------------------------------------------------------------------

// In a program folder of its own: the fields' texts read the text file,
// and a read of it that fails is logged in the program folder.
class NumberFieldTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow(800, 600);
    feed_ = zarn::testing::UseFieldFeed({});
    PumpMessages();
    SetClock(&clock_);
    ViewType = 254;
    ViewInterrupt = 0;
    MouseKeyFlags = 0;
    MouseButtonState = 0;
    SoftwareCursorShown = 0;
    SoundMode = 1;
    ClearKeyQueue();
  }
  void TearDown() override {
    EXPECT_EQ(feed_->rescues, 0) << "a field still waited after the last key";
    SetClock(nullptr);
    ClearKeyQueue();
    UseHeadlessBackend(800, 600);
    TempProgramFolder::TearDown();
  }
  static void Type(const std::string& keys) {
    for (char c : keys) PushKey(uint8_t(c));
  }
  static std::string CellsText(int16_t column, int16_t row, int n) {
    // The field's pixels, for comparing two drawings.
    std::string s;
    for (int x = 8 * column; x < 8 * (column + n); ++x)
      for (int y = 16 * row + 4; y <= 16 * row + 15; ++y)
        s += std::to_string(Framebuffer().At(x, y) & kPixelMask) + ",";
    return s;
  }
  ManualClock clock_;
  zarn::testing::FieldFeed* feed_ = nullptr;
};

TEST_F(NumberFieldTest, AValidEntryIsTaken) {
  float value = 1.0f;
  uint8_t exit = 0;
  Type("2*3+1\r");
  EditRealField(value, 5, 10, 100.0f, 0.0f, 3, exit);
  EXPECT_EQ(exit, kExitAccept);
  EXPECT_FLOAT_EQ(value, 7.0f);
  Type("2+3*2\t");
  EditRealField3(value, 5, 10, 100.0f, 0.0f, exit);
  EXPECT_FLOAT_EQ(value, 10.0f);  // left to right, no precedence
  EXPECT_EQ(exit, kExitAccept);
  Type("2,5\r");
  EditRealField(value, 5, 10, 100.0f, 0.0f, 3, exit);
  EXPECT_FLOAT_EQ(value, 2.5f);
}

TEST_F(NumberFieldTest, AnOutOfRangeEntryIsEditedAgainWithASignal) {
  float value = 5.0f;
  uint8_t exit = 0;
  const int beeps = BeepCount();
  // 12 is refused; the field then shows 10.000 and the 3 replaces it.
  Type("12\r3\r");
  EditRealField(value, 5, 10, 10.0f, 0.0f, 3, exit);
  EXPECT_EQ(exit, kExitAccept);
  EXPECT_FLOAT_EQ(value, 3.0f);
  EXPECT_EQ(BeepCount() - beeps, 1);

  // Keys that only move on are checked too.
  PushKey('1');
  PushKey('2');
  PushExtendedKey(80);  // Down
  Type("4\r");
  EditRealField(value, 5, 10, 10.0f, 0.0f, 3, exit);
  EXPECT_FLOAT_EQ(value, 4.0f);
}

TEST_F(NumberFieldTest, TheRefusedValueIsShownClampedInTheField) {
  // F9 on the second round takes a look at the field while it is edited.
  std::string seen;
  HelpHook = [&] { seen = CellsText(5, 10, 7); };
  float value = 5.0f;
  uint8_t exit = 0;
  Type("12\r");
  PushExtendedKey(67);
  PushKey(27);
  EditRealField(value, 5, 10, 10.0f, 0.0f, 3, exit);
  HelpHook = nullptr;
  EXPECT_EQ(exit, kExitCancel);
  EXPECT_FLOAT_EQ(value, 10.0f);
  // What "  10.000" looks like in the editing colours (the cursor stands in
  // the eighth cell, which is not compared).
  WriteTextCell(5, 10, "  10.000", false, kFieldWhite, kFieldBlack);
  EXPECT_EQ(seen, CellsText(5, 10, 7));
}

TEST_F(NumberFieldTest, AnIntegerFieldWiderThanTenShowsItsValue) {
  // A 12-wide field (the plan wizard's tool row) shows 42 and Enter keeps it.
  std::string seen;
  HelpHook = [&] { seen = CellsText(5, 10, 10); };
  int16_t value = 42;
  uint8_t exit = 0;
  PushExtendedKey(67);
  Type("\r");
  EditIntField(value, 199, -1, 12, 5, 10, exit);
  HelpHook = nullptr;
  EXPECT_EQ(exit, kExitAccept);
  EXPECT_EQ(value, 42);
  WriteTextCell(5, 10, "        42", false, kFieldWhite, kFieldBlack);
  EXPECT_EQ(seen, CellsText(5, 10, 10));
}

TEST_F(NumberFieldTest, EscKeepsAnInRangeEntryButNotAnInvalidOne) {
  float value = 5.0f;
  uint8_t exit = 0;
  // The value is stored even when the field is left with Esc.
  Type("7\x1b");
  EditRealField(value, 5, 10, 10.0f, 0.0f, 3, exit);
  EXPECT_EQ(exit, kExitCancel);
  EXPECT_FLOAT_EQ(value, 7.0f);
  // Out of range with Esc: no second round, the value is clamped.
  Type("70\x1b");
  EditRealField(value, 5, 10, 10.0f, 0.0f, 3, exit);
  EXPECT_EQ(exit, kExitCancel);
  EXPECT_FLOAT_EQ(value, 10.0f);
  // An invalid text is edited again even after Esc.
  PushKey(25);  // Ctrl+Y empties the field
  Type("abc\x1b");
  Type("2\r");
  EditRealField(value, 5, 10, 10.0f, 0.0f, 3, exit);
  EXPECT_EQ(exit, kExitAccept);
  EXPECT_FLOAT_EQ(value, 2.0f);
}

TEST_F(NumberFieldTest, LimitsAreRoundedToTheDecimals) {
  // The maximum 9.996 with 2 decimals is 10.00, so 10 is taken.
  float value = 1.0f;
  uint8_t exit = 0;
  Type("10\r");
  EditRealField(value, 5, 10, 9.996f, 0.0f, 2, exit);
  EXPECT_FLOAT_EQ(value, 10.0f);
  // A start value that is not a number becomes the minimum.
  value = std::numeric_limits<float>::quiet_NaN();
  PushKey(13);
  EditRealField(value, 5, 10, 9.0f, 1.5f, 1, exit);
  EXPECT_FLOAT_EQ(value, 1.5f);
}

TEST_F(NumberFieldTest, TheClampedFieldDoesNotAskAgain) {
  float value = 5.0f;
  uint8_t exit = 0;
  const int beeps = BeepCount();
  Type("12\r");
  EditRealFieldClamped(value, 5, 10, 10.0f, 0.0f, 3, exit);
  EXPECT_EQ(exit, kExitAccept);
  EXPECT_FLOAT_EQ(value, 10.0f);
  EXPECT_EQ(BeepCount(), beeps);
  EXPECT_EQ(KeyCount, 0);
}

TEST_F(NumberFieldTest, WidthField) {
  float value = 1.0f;
  uint8_t exit = 0;
  Type("123.25\r");
  EditRealFieldWidth(value, 5, 10, 1000.0f, 0.0f, 6, 2, exit);
  EXPECT_FLOAT_EQ(value, 123.25f);
}

TEST_F(NumberFieldTest, IntegerFields) {
  int32_t big = 5;
  uint8_t exit = 0;
  Type("123456\r");
  EditLongField(big, 1000000, -5, 5, 10, exit);
  EXPECT_EQ(big, 123456);
  // Not an integer: edited again.
  Type("1.5\r");
  Type("9\r");
  EditLongField(big, 1000000, -5, 5, 10, exit);
  EXPECT_EQ(big, 9);

  int16_t small = 3;
  const int beeps = BeepCount();
  Type("40000\r");  // beyond 16 bits and beyond max
  Type("20\r");
  EditIntField(small, 100, 0, 6, 5, 10, exit);
  EXPECT_EQ(small, 20);
  EXPECT_EQ(BeepCount() - beeps, 1);
  Type("-7\x1b");
  EditIntField(small, 100, 0, 4, 5, 10, exit);
  EXPECT_EQ(exit, kExitCancel);
  EXPECT_EQ(small, 0);
}

class StatusIntTest : public NumberFieldTest {
 protected:
  void SetUp() override {
    NumberFieldTest::SetUp();
    TopBandHeight = 51;
    TopBarSet = 1;
    DrawTopButtonBar();
    MenuDisplayFlags = 7;
  }
  // The prompt empties the key queue, so keys come as messages afterwards
  // (a pointer move first, which the wait for released buttons may take).
  void Feed(const std::string& typed, bool down = false) {
    std::deque<Message> feed{zarn::testing::MouseAt(kMsgMouseMove, 0)};
    zarn::testing::AppendTyped(feed, typed);
    if (down) feed.push_back(zarn::testing::KeyDown(kVkDown, 80));
    feed_ = zarn::testing::UseFieldFeed(std::move(feed));
  }
};

TEST_F(StatusIntTest, EscRestoresTheValue) {
  int16_t value = 12;
  uint8_t exit = 0;
  Feed("50\x1b");
  AskIntInStatusLine("Anzahl", value, 100, 1, exit);
  EXPECT_EQ(exit, kExitCancel);
  EXPECT_EQ(value, 12);
}

TEST_F(StatusIntTest, OnlyAnAcceptedValueIsRangeChecked) {
  int16_t value = 12;
  uint8_t exit = 0;
  const int beeps = BeepCount();
  Feed("500\r7\r");
  AskIntInStatusLine("Anzahl", value, 100, 1, exit);
  EXPECT_EQ(exit, kExitAccept);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(BeepCount() - beeps, 1);
  // Down leaves with the value clamped.
  Feed("500", true);
  AskIntInStatusLine("Anzahl", value, 100, 1, exit);
  EXPECT_EQ(exit, kExitDown);
  EXPECT_EQ(value, 100);
  EXPECT_EQ(BeepCount() - beeps, 1);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
