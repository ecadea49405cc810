#include "ui/calculator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "platform/backends.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using platform::Message;

// Keys as the poll hands them on: characters upper-cased, Alt+letter as the
// letter + 128, Alt+1 as 177, F1 as 59.
constexpr uint8_t kAltW = 215, kAltV = 214, kAltQ = 209, kAltS = 211, kAltC = 195, kAltT = 212,
                  kAltP = 208, kAlt1 = 177, kF1 = 59, kCtrlY = 25, kBackspace = 8;

struct Fed {
  TCalculatorState state;
  std::string result;
  bool ended = false;
};

// Types the keys into a freshly opened calculator, as the poll would pass them.
Fed Type(const std::vector<uint8_t>& keys) {
  Fed f;
  OpenCalculatorState(f.state);
  for (uint8_t k : keys) {
    EXPECT_FALSE(f.ended) << "a key after the end";
    f.ended = CalculatorAction(f.state, k, 0, f.result);
  }
  return f;
}
std::vector<uint8_t> K(const std::string& s) { return {s.begin(), s.end()}; }
std::vector<uint8_t> K(const std::string& s, std::initializer_list<uint8_t> more,
                       const std::string& tail = "") {
  std::vector<uint8_t> v(s.begin(), s.end());
  v.insert(v.end(), more);
  v.insert(v.end(), tail.begin(), tail.end());
  return v;
}
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
std::string OkResult(const std::vector<uint8_t>& keys) {
  std::vector<uint8_t> all = keys;
  all.push_back(kF1);
  Fed f = Type(all);
  EXPECT_TRUE(f.ended);
  return f.result;
}

TEST(CalcNumberText, DecimalsFollowTheSizeOfTheValue) {
  struct Case {
    float x;
    const char* text;
  } cases[] = {
      {0.0f, "0.00000000"},      {-0.0f, "0.00000000"},     {0.0005f, "0.00050000"},
      {0.5f, "0.5000000"},       {1.0f, "1.000000"},        {-2.5f, "-2.500000"},
      {12.5f, "12.50000"},       {150.0f, "150.0000"},      {1500.0f, "1500.000"},
      {15000.0f, "15000.00"},    {150000.0f, "150000.0"},   {1500000.0f, " 1500000"},
      {10000000.0f, " 1.0000000E+0007"}, {-2.5e-12f * 1e20f, "-2.5000000E+0008"},
  };
  for (const Case& c : cases) EXPECT_EQ(CalcNumberText(c.x), c.text) << c.x;
}

TEST(CalcDisplayNumber, TheRunOfNumberCharactersAtTheEnd) {
  float v = -1.0f;
  EXPECT_TRUE(CalcDisplayNumber("  7 + 12.5", v));
  EXPECT_FLOAT_EQ(v, 12.5f);
  EXPECT_TRUE(CalcDisplayNumber(" = -3.000000", v));
  EXPECT_FLOAT_EQ(v, -3.0f);
  // An exponent with its sign reads back whole.
  EXPECT_TRUE(CalcDisplayNumber("1/0.00000010= 1.0000000E+0007", v));
  EXPECT_FLOAT_EQ(v, 1.0e7f);
  EXPECT_FALSE(CalcDisplayNumber("  7 + ", v));
  EXPECT_EQ(v, 0.0f);
  EXPECT_FALSE(CalcDisplayNumber("  1..2", v));
  EXPECT_FALSE(CalcDisplayNumber("", v));
}

TEST(Calculator, OpensWithTheResetTapeInDegrees) {
  TCalculatorState c;
  OpenCalculatorState(c);
  ASSERT_EQ(c.Display.size(), 46u);
  EXPECT_EQ(c.Display, " Vor-nek" + std::string(37, ' ') + "0");
  EXPECT_EQ(CalcAngleIndicator(c), std::string("\xF8  |"));
  c.Degrees = 0;
  EXPECT_EQ(CalcAngleIndicator(c), "rad|");
}

TEST(Calculator, OperatorsWorkLeftToRightWithoutPrecedence) {
  const Fed f = Type(K("2+3*4="));
  EXPECT_TRUE(EndsWith(f.state.Display, " * 4 = 20.00000")) << f.state.Display;
  EXPECT_FLOAT_EQ(f.state.Accumulator, 20.0f);
  EXPECT_EQ(OkResult(K("2+3*4=")), "20.00000");

  const Fed g = Type(K("12+3="));
  EXPECT_TRUE(EndsWith(g.state.Display, "12 + 3 = 15.00000")) << g.state.Display;
  EXPECT_EQ(g.state.Display.size(), 46u);
  // "/" and ":" both divide; a comma is a point.
  EXPECT_EQ(OkResult(K("7,5/3=")), "2.500000");
  EXPECT_EQ(OkResult(K("9:4-1=")), "1.250000");
}

TEST(Calculator, OkTakesTheNumberAtTheEndOfTheTape) {
  EXPECT_EQ(OkResult(K("5+3")), "3.000000");
  EXPECT_EQ(OkResult(K("5+3=")), "8.000000");
  // Without a number at the end there is nothing to give back.
  EXPECT_EQ(OkResult(K("5+")), "");
  // Alt+R, the key that opened it, also takes the number.
  Fed f = Type(K("42", {210}));
  EXPECT_TRUE(f.ended);
  EXPECT_EQ(f.result, "42.00000");
}

TEST(Calculator, EscEndsWithAnEmptyResult) {
  Fed f;
  OpenCalculatorState(f.state);
  f.result = "stale";
  CalculatorAction(f.state, '7', 0, f.result);
  EXPECT_TRUE(CalculatorAction(f.state, kNoKey, kCalcEscape, f.result));
  EXPECT_EQ(f.result, "");
}

TEST(Calculator, TypingDigitsZerosAndPoints) {
  // Two zeros after the reset leave one; a digit then takes its place.
  Fed f = Type(K("00"));
  EXPECT_TRUE(EndsWith(f.state.Display, " 0")) << f.state.Display;
  EXPECT_FALSE(EndsWith(f.state.Display, "00"));
  CalculatorAction(f.state, '7', 0, f.result);
  EXPECT_TRUE(EndsWith(f.state.Display, " 7")) << f.state.Display;
  EXPECT_EQ(f.state.Display.find('0'), std::string::npos);

  // A second point is refused; a point taken back may be typed again.
  EXPECT_EQ(OkResult(K("1.5.2")), "1.520000");
  EXPECT_EQ(OkResult(K("1.5", {kBackspace, kBackspace}, ".25")), "1.250000");
  // Del (or S) drops the last digit too; nothing is dropped behind an operator.
  EXPECT_EQ(OkResult(K("123S")), "12.00000");
  Fed g = Type(K("4+", {kBackspace}));
  EXPECT_TRUE(EndsWith(g.state.Display, "4 + ")) << g.state.Display;
}

TEST(Calculator, ADigitAfterAResultStartsANewCalculation) {
  Fed f = Type(K("2+3=4"));
  EXPECT_TRUE(EndsWith(f.state.Display, "= 5.000000 \xBA 4")) << f.state.Display;
  EXPECT_EQ(f.state.PendingOp, 0);
  EXPECT_EQ(OkResult(K("2+3=4+1=")), "5.000000");
  // An operator after the result goes on with it.
  EXPECT_EQ(OkResult(K("2+3=*4=")), "20.00000");
}

TEST(Calculator, Functions) {
  // Square root of 9, Alt+W.
  Fed f = Type(K("9", {kAltW}));
  EXPECT_TRUE(EndsWith(f.state.Display, "\xFB" "9.000000=3.000000")) << f.state.Display;
  EXPECT_EQ(OkResult(K("9", {kAltW})), "3.000000");
  EXPECT_EQ(OkResult(K("-", {})), "");
  // Square, Alt+Q.
  Fed q = Type(K("3", {kAltQ}));
  EXPECT_TRUE(EndsWith(q.state.Display, "3.000000\xFD=9.000000")) << q.state.Display;

  // Tangent of 45 degrees is 1; in radians it is tan(45).
  Fed t = Type(K("45T"));
  EXPECT_TRUE(EndsWith(t.state.Display, "tan(45.00000)=1.000000")) << t.state.Display;
  Fed r = Type(K("G45T"));
  EXPECT_EQ(r.state.Degrees, 0);
  EXPECT_TRUE(EndsWith(r.state.Display, "tan(45.00000)=1.619775")) << r.state.Display;
  // Cosine on C; the sine has no key of its own.
  EXPECT_EQ(OkResult(K("60C")), "0.5000000");

  // 1/x of 0 takes 0.0000001 and gives ten million in exponent form,
  // which OK hands back whole.
  Fed z = Type(K("0", {kAlt1}));
  EXPECT_TRUE(EndsWith(z.state.Display, "1/0.00000010= 1.0000000E+0007")) << z.state.Display;
  EXPECT_EQ(OkResult(K("0", {kAlt1})), " 1.0000000E+0007");

  // asin of 1.5 works on its fractional part: asin(0.5) = 30 degrees.
  Fed a = Type(K("1.5", {kAltS}));
  EXPECT_TRUE(EndsWith(a.state.Display, "asin(0.5000000)=30.00000")) << a.state.Display;
  EXPECT_EQ(OkResult(K("0.5", {kAltC})), "60.00000");
  EXPECT_EQ(OkResult(K("1", {kAltT})), "45.00000");
  // asin of 1 takes a tiny divisor instead of 0, so it comes close to 90.
  EXPECT_EQ(OkResult(K("1", {kAltS})), "89.99999");
}

TEST(Calculator, AFunctionDropsThePendingOperation) {
  // 2 + sqrt(9) + 1 = : the function's result becomes the accumulator.
  EXPECT_EQ(OkResult(K("2+9", {kAltW}, "+1=")), "4.000000");
}

TEST(Calculator, PlusMinusKeepsThePendingOperation) {
  Fed f = Type(K("5", {kAltV}));
  EXPECT_TRUE(EndsWith(f.state.Display, " -5.000000")) << f.state.Display;
  EXPECT_EQ(OkResult(K("2+5", {kAltV}, "=")), "-3.000000");
  EXPECT_EQ(OkResult(K("5", {kAltV}, "*2=")), "-10.00000");
}

TEST(Calculator, MemoryPiBlankKeysAndClear) {
  EXPECT_EQ(OkResult(K("7M+R=")), "14.00000");
  Fed r = Type(K("7MR"));
  EXPECT_TRUE(EndsWith(r.state.Display, "7 RCL7.000000")) << r.state.Display;

  Fed p = Type(K("2*", {kAltP}));
  EXPECT_TRUE(EndsWith(p.state.Display, "2 * 3.1415926536")) << p.state.Display;
  EXPECT_EQ(OkResult(K("2*", {kAltP}, "=")), "6.283185");
  // Pi after the reset replaces the lone 0.
  Fed q = Type({kAltP});
  EXPECT_EQ(q.state.Display, std::string(34, ' ') + "3.1415926536");

  Fed b;
  OpenCalculatorState(b.state);
  CalculatorAction(b.state, kNoKey, kCalcBlank1, b.result);
  EXPECT_TRUE(EndsWith(b.state.Display, "0 ")) << b.state.Display;

  // Clr (Ctrl+Y) forgets everything, also what was pending.
  Fed c = Type(K("2*9M", {kCtrlY}, "5="));
  EXPECT_EQ(c.state.Memory, 0.0f);
  EXPECT_EQ(c.state.Degrees, 1);
  EXPECT_EQ(OkResult(K("2*9M", {kCtrlY}, "5=")), "5.000000");
  EXPECT_EQ(OkResult(K("2*9M", {kCtrlY}, "R")), "0.00000000");
}

TEST(Calculator, TheKeypadLayout) {
  const TButtonRec one = CalculatorButton(1);
  EXPECT_EQ(int(one.X1), 6);
  EXPECT_EQ(int(one.Y1), 43);
  EXPECT_EQ(int(one.X2), 26);
  EXPECT_EQ(int(one.Y2), 65);
  const TButtonRec ok = CalculatorButton(kCalcOk);
  EXPECT_EQ(int(ok.X1), 358);
  EXPECT_EQ(int(ok.Y1), 130);
  EXPECT_EQ(int(ok.X2), 410);
  EXPECT_EQ(CalculatorCaption(kCalcOk), "OK");
  // The digit block is numbered like a keypad.
  EXPECT_EQ(CalculatorCaption(10), "0");
  EXPECT_EQ(CalculatorCaption(2), "2");
  EXPECT_EQ(int(CalculatorButton(2).X1), 34);
  EXPECT_EQ(int(CalculatorButton(4).Y1), 72);
  EXPECT_EQ(int(CalculatorButton(12).X1), 62);
  EXPECT_EQ(int(CalculatorButton(12).Y1), 130);
  EXPECT_EQ(int(CalculatorButton(kCalcSubtract).X1), 90);
  EXPECT_EQ(int(CalculatorButton(kCalcSubtract).Y1), 72);
  EXPECT_EQ(CalculatorCaption(kCalcEquals), "=");
  EXPECT_EQ(CalculatorCaption(kCalcPi), "\xE3");
  // Edges count; the gaps between the keys do not.
  EXPECT_EQ(CalculatorKeyAt(26, 65), 1);
  EXPECT_EQ(CalculatorKeyAt(30, 50), 0);
  EXPECT_EQ(CalculatorKeyAt(200, 110), kCalcTan);
  EXPECT_EQ(CalculatorKeyAt(500, 50), 0);
}

// --- The window -----------------------------------------------------------------------

Message Char(char c) { return Message{MainWindow, platform::kMsgChar, uint8_t(c), 0, 0}; }
Message FKey(uint32_t vk, uint32_t scan) {
  return Message{MainWindow, platform::kMsgKeyDown, vk, platform::KeyParam(scan), 0};
}
Message AltChar(char c) {
  return Message{MainWindow, platform::kMsgSysChar, uint8_t(c),
                 intptr_t(platform::kKeyAltBit), 0};
}

using zarn::testing::PacedInput;

class CalculatorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zarn::testing::EnsureHeadlessWindow(800, 600);
    platform::UseHeadlessBackend(800, 600);
    SetFullViewPort();
    ViewInterrupt = 0;
    MouseKeyFlags = 0;
    MouseButtonState = 0;
    CursorMode = 0;
    SoftwareCursorShown = 0;
    DefaultCursorMode = 0;
    GridActive = 0;
    FillBarRGB(0, 0, ScreenLastColumn, ScreenLastRow, 0x00336699);
    before_ = platform::Framebuffer();
  }
  void TearDown() override {
    platform::UseHeadlessBackend(800, 600);
    CalculatorHook = nullptr;
    ClearKeyQueue();
    // Esc in the poll leaves the user-abort code.
    PendingErrorCode = 0;
  }
  std::string Run(std::deque<Message> steps) {
    MouseKeyFlags = 0;
    platform::UseBackend(std::make_unique<PacedInput>(std::move(steps)));
    std::string result = "stale";
    RunCalculator(result);
    return result;
  }
  static std::deque<Message> Click(int16_t key) {
    const TButtonRec b = CalculatorButton(key);
    const int32_t x = (b.X1 + b.X2) / 2, y = (b.Y1 + b.Y2) / 2;
    return {zarn::testing::LeftDown(x, y), zarn::testing::LeftUp(x, y)};
  }
  platform::Surface before_;
};

TEST_F(CalculatorWindowTest, TypedKeysAndF1GiveTheResultAndTheScreenComesBack) {
  std::deque<Message> steps;
  for (char c : std::string("2+3*4=")) steps.push_back(Char(c));
  steps.push_back(FKey(platform::kVkF1, 59));
  EXPECT_EQ(Run(std::move(steps)), "20.00000");
  EXPECT_EQ(KeyCount, 0);
  EXPECT_EQ(CursorMode, DefaultCursorMode);
  EXPECT_TRUE(platform::Framebuffer().pixels == before_.pixels);
}

TEST_F(CalculatorWindowTest, EscAndARightClickGiveNothing) {
  EXPECT_EQ(Run({Char('7'), Char(27)}), "");
  EXPECT_EQ(Run({Char('7'), zarn::testing::RightDown(600, 400),
                 zarn::testing::RightUp(600, 400)}),
            "");
  // N counts as a right click.
  EXPECT_EQ(Run({Char('7'), Char('n')}), "");
  EXPECT_TRUE(platform::Framebuffer().pixels == before_.pixels);
}

TEST_F(CalculatorWindowTest, ClicksOnTheKeypad) {
  std::deque<Message> steps;
    for (int16_t k : {int16_t(3), int16_t(9), int16_t(kCalcAdd), int16_t(1), int16_t(kCalcEquals),
                    int16_t(kCalcRoot), int16_t(kCalcOk)}) {
    std::deque<Message> c = Click(k);
    steps.insert(steps.end(), c.begin(), c.end());
  }
  // 3, 9, +, 1, = gives 40; its square root.
  EXPECT_EQ(Run(std::move(steps)), "6.324555");

  // Alt keys come as extended keys: Alt+W is the square root, Alt+R OK.
  EXPECT_EQ(Run({Char('1'), Char('6'), AltChar('w'), AltChar('r')}), "4.000000");
}

TEST_F(CalculatorWindowTest, TheStatusLineHookIsTheCalculator) {
  CalculatorHook = nullptr;
  InstallCalculator();
  ASSERT_TRUE(bool(CalculatorHook));
  platform::UseBackend(std::make_unique<PacedInput>(
      std::deque<Message>{Char('8'), FKey(platform::kVkF1, 59)}));
  std::string result;
  CalculatorHook(result);
  EXPECT_EQ(result, "8.000000");
}

TEST_F(CalculatorWindowTest, TheWindowShowsTheTapeAndTheKeypad) {
  std::deque<Message> steps;
  for (char c : std::string("12+3=")) steps.push_back(Char(c));
  steps.push_back(Char('9'));
  steps.push_back(AltChar('w'));
  platform::Surface shot;
  platform::UseBackend(
      std::make_unique<PacedInput>(steps, &shot, std::deque<Message>{FKey(platform::kVkF1, 59)}));
  std::string result;
  RunCalculator(result);
  EXPECT_EQ(result, "3.000000");
  ASSERT_GT(shot.width, 0);
  auto px = [&](int32_t x, int32_t y) { return shot.At(x, y) & platform::kPixelMask; };
  const uint32_t white = platform::RgbToPixel(0x00FFFFFF) & platform::kPixelMask;
  const uint32_t black = platform::RgbToPixel(0) & platform::kPixelMask;
  // The tape box: white inside, outlined in black.
  EXPECT_EQ(px(6, 20), black);
  EXPECT_EQ(px(410, 20), black);
  EXPECT_EQ(px(300, 15), white);
  // Some black text stands on the tape near its right end.
  int dark = 0;
  for (int32_t x = 300; x < 408; ++x)
    for (int32_t y = 16; y < 34; ++y) dark += px(x, y) == black;
  EXPECT_GT(dark, 20);
  // Outside the window the screen is as before.
  EXPECT_EQ(shot.At(500, 300), before_.At(500, 300));
  if (const char* dir = std::getenv("ZARN_TEST_SNAPSHOTS"))
    platform::SaveSurfaceBmp(shot, std::string(dir) + "/calculator.bmp");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
