/*
 * Checks the text helpers that cut, pad, convert and measure short strings, together with the
 * parsers for integers, reals and typed number entries. Positions count from 1 and lengths are
 * limited to 255 characters, which explains many of the edge cases. The parsers return the value
 * and hand back an error separately, with 0 for success. EvalNumberInput builds on such numbers,
 * working from left to right with one accumulator, and also reads the global RotaryDiameter, so
 * its fixture saves and restores that. The tests that cut to a pixel width need a window set up
 * first.
 */
#include "foundation/short_strings.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <numbers>

#include "support/headless_window.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Takes the characters as int so that codes above 127 can be listed; in a braced list of char they
// would be rejected as narrowing where char is signed.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// The start counts from 1, and anything lower is treated as 1 without shortening the count: start
// -5 with count 2 still gives "He". The extreme values must not overflow when start and count are
// added.
TEST(ShortStringsTest, CopyStrFollowsCopySemantics) {
  const struct {
    const char* text;
    int32_t start, count;
    const char* expected;
  } cases[] = {
      {"Hello", 1, 3, "Hel"},  {"Hello", 2, 10, "ello"}, {"Hello", 5, 1, "o"},
      {"Hello", 6, 1, ""},     {"Hello", 0, 2, "He"},    {"Hello", -5, 2, "He"},
      {"Hello", 2, 0, ""},     {"Hello", 2, -1, ""},     {"", 1, 1, ""},
      {"Hello", INT32_MAX, 1, ""}, {"Hello", 1, INT32_MAX, "Hello"}, {"Hello", INT32_MIN, 9, "Hello"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CopyStr(c.text, c.start, c.count), c.expected)
        << c.text << " " << c.start << " " << c.count;
  }
}

// Only the low 8 bits of the count are used, so 256 gives no blanks, 257 gives one and -1 gives
// 255.
TEST(ShortStringsTest, MakeBlanksTakesTheCountAsAByte) {
  const struct {
    int32_t n;
    size_t length;
  } cases[] = {{0, 0}, {3, 3}, {255, 255}, {256, 0}, {257, 1}, {-1, 255}};
  for (const auto& c : cases) {
    const std::string s = MakeBlanks(c.n);
    EXPECT_EQ(s, std::string(c.length, ' ')) << c.n;
  }
}

TEST(ShortStringsTest, TrimLeadingBlanksRemovesOnlyBlanks) {
  EXPECT_EQ(TrimLeadingBlanks("  ab "), "ab ");
  EXPECT_EQ(TrimLeadingBlanks("ab"), "ab");
  EXPECT_EQ(TrimLeadingBlanks("   "), "");
  EXPECT_EQ(TrimLeadingBlanks(""), "");
  EXPECT_EQ(TrimLeadingBlanks("\tab"), "\tab");
}

// First cuts the text to n - 1 characters, then removes blanks at its end. For the 19 characters
// of "ABCDEFGHIJKLMNOPQ R" and n = 19, the cut drops the R, and the blank that is now last goes as
// well. An n of 1 or less leaves nothing.
TEST(ShortStringsTest, TrimTrailingBlanksLooksAtTheFirstNMinusOneCharacters) {
  const struct {
    std::string text;
    int32_t n;
    const char* expected;
  } cases[] = {
      {"ABC" + std::string(16, ' '), 19, "ABC"},
      {"ABCDEFGHIJKLMNOPQRSTUVW", 19, "ABCDEFGHIJKLMNOPQR"},
      {"ABCDEFGHIJKLMNOPQ R", 19, "ABCDEFGHIJKLMNOPQ"},
      {"A B ", 4, "A B"},
      {"AB  ", 2, "A"},
      {"AB  ", 1, ""},
      {"AB  ", 0, ""},
      {"AB  ", -5, ""},
      {"AB", 300, "AB"},  // never reads past the text
      {"   ", 19, ""},
      {"", 19, ""},
  };
  for (const auto& c : cases) {
    std::string s = c.text;
    TrimTrailingBlanks(s, c.n);
    EXPECT_EQ(s, c.expected) << "'" << c.text << "' n=" << c.n;
  }
}

// The width is a minimum: longer texts come back whole, and a width of zero or less changes
// nothing.
TEST(ShortStringsTest, PaddingUpToTheWidth) {
  const struct {
    const char* text;
    int32_t width;
    const char* right;
    const char* left;
  } cases[] = {
      {"7", 3, "7  ", "  7"},         {"1234", 3, "1234", "1234"}, {"123", 3, "123", "123"},
      {"", 2, "  ", "  "},            {"x", 0, "x", "x"},          {"x", -3, "x", "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PadRight(c.text, c.width), c.right) << c.text << " " << c.width;
    EXPECT_EQ(PadLeft(c.text, c.width), c.left) << c.text << " " << c.width;
  }
  // A short text holds at most 255 characters.
  EXPECT_EQ(PadRight("ab", 300), "ab" + std::string(253, ' '));
  EXPECT_EQ(PadLeft("ab", 300), std::string(253, ' ') + "ab");
}

TEST(ShortStringsTest, UpperCaseUmlautsChangesOnlyLettersAndTheThreeUmlauts) {
  // The characters around the letters, such as '@', '[', '`' and '{', check the ends of both
  // letter ranges. Codes 228, 246 and 252 drop by 32 to 196, 214 and 220, while 223 and the other
  // high codes must stay.
  std::string s = Bytes({'a', 'z', 'A', 'Z', '`', '{', '@', '[', '0', ' ', 228, 246, 252, 223, 196, 132,
                         148, 129, 227, 229, 255});
  UpperCaseUmlauts(s);
  EXPECT_EQ(s, Bytes({'A', 'Z', 'A', 'Z', '`', '{', '@', '[', '0', ' ', 196, 214, 220, 223, 196, 132,
                      148, 129, 227, 229, 255}));
}

TEST(ShortStringsTest, SetStrLenCutsOrExtends) {
  std::string s = "Hello";
  SetStrLen(s, 3);
  EXPECT_EQ(s, "Hel");
  SetStrLen(s, 5);
  // The length is given because the literal would otherwise end at its first zero byte. The added
  // characters are zeros; the "lo" cut off before does not come back.
  EXPECT_EQ(s, std::string("Hel\0\0", 5));
  SetStrLen(s, 0);
  EXPECT_EQ(s, "");
}

// The error is the position of the first character that does not fit, counted from 1 and including
// the sign. When the text ends too early it is one past the end, so "" gives 1 and "+" gives 2.
// Leading blanks are accepted, trailing ones are not, and the value is 0 on any error.
TEST(ShortStringsTest, ParseIntReportsTheFirstBadPosition) {
  const struct {
    const char* text;
    int32_t value;
    int32_t error;
  } cases[] = {
      {"12", 12, 0},
      {"-12", -12, 0},
      {"+7", 7, 0},
      {" 12", 12, 0},
      {"007", 7, 0},
      {"", 0, 1},
      {"+", 0, 2},
      {"-", 0, 2},
      {"12 ", 0, 3},
      {"1.5", 0, 2},
      {"0x10", 0, 2},
      {"$1F", 0, 1},
      {"2147483647", INT32_MAX, 0},
      {"-2147483648", INT32_MIN, 0},
      {"2147483648", 0, 10},   // the digit that overflows
      {"-2147483649", 0, 11},
      {"99999999999", 0, 10},
  };
  for (const auto& c : cases) {
    // Starts at a value no row expects, so a parser that forgot to set the error on success would
    // fail.
    int32_t error = -1;
    EXPECT_EQ(ParseInt(c.text, error), c.value) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// A number needs a digit before or after the point, and another after an exponent mark. Too large
// a value is an error at the last character, so "1e39" gives 4 and "-1e39" gives 5, whereas too
// small a value quietly becomes 0. Words such as "inf" and "nan" are refused at their first
// letter.
TEST(ShortStringsTest, ParseRealAcceptsWhatARealLooksLike) {
  const struct {
    const char* text;
    float value;
    int32_t error;
  } cases[] = {
      {"1.5", 1.5f, 0},
      {"1e5", 1e5f, 0},
      {"-2", -2.0f, 0},
      {".5", 0.5f, 0},
      {"5.", 5.0f, 0},
      {"1.e2", 100.0f, 0},
      {"1E+3", 1000.0f, 0},
      {"1e-5", 0.00001f, 0},
      {"-2.5e-1", -0.25f, 0},
      {" 3", 3.0f, 0},
      {"+4", 4.0f, 0},
      {"0.1", 0.1f, 0},
      {"3.4e38", 3.4e38f, 0},
      {"1e-50", 0.0f, 0},   // below the float range: 0
      {"1e-400", 0.0f, 0},  // below even the double range
      {"", 0.0f, 1},
      {".", 0.0f, 2},  // a digit is needed
      {"-", 0.0f, 2},
      {"e5", 0.0f, 1},
      {".e2", 0.0f, 2},
      {"1e", 0.0f, 3},  // an exponent needs a digit
      {"1e+", 0.0f, 4},
      {"1ex", 0.0f, 3},
      {"3 ", 0.0f, 2},
      {"1.2.3", 0.0f, 4},
      {"12a", 0.0f, 3},
      {"1,5", 0.0f, 2},
      {"inf", 0.0f, 1},
      {"nan", 0.0f, 1},
      {"0x10", 0.0f, 2},
      {"1e39", 0.0f, 4},  // beyond the float range: the last character
      {"-1e39", 0.0f, 5},
      {"1e400", 0.0f, 5},
      {"1e99999999999", 0.0f, 13},
  };
  for (const auto& c : cases) {
    int32_t error = -1;
    EXPECT_EQ(ParseReal(c.text, error), c.value) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// RotaryDiameter is a global used by the W entries, so it is put back after each test.
class NumberEntryTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = RotaryDiameter; }
  void TearDown() override { RotaryDiameter = saved_; }
  float saved_ = 0.0f;
};

// Each number is applied to the accumulator as soon as it is read: "2+3*4" is 2, then 5, then 20.
// An invalid number or a refused operation leaves the accumulator as it was, and the error is that
// of the last number, so "1.2.3+5" ends as 5 without error. Entries with no number at all give
// 255.
TEST_F(NumberEntryTest, EntriesReadLeftToRight) {
  const struct {
    std::string text;
    float value;
    int16_t error;
  } cases[] = {
      {"12,5", 12.5f, 0},
      {"10/4", 2.5f, 0},
      {"/4", 4.0f, 0},  // divide before anything started replaces
      {"*4", 4.0f, 0},
      {"-5", -5.0f, 0},
      {"3-", 3.0f, 0},
      {"2+3*4", 20.0f, 0},  // no precedence
      {"2x3", 6.0f, 0},
      {"9:3", 3.0f, 0},
      {"100 mm", 100.0f, 0},
      {"1 2", 3.0f, 0},  // a blank separates; the pending add stays
      {",5", 0.5f, 0},
      {"", 0.0f, 255},
      {"mm", 0.0f, 255},
      {"+-*/", 0.0f, 255},
      {"90W", 90.0f, 0},  // no number after the W
      {"1.2.3", 0.0f, 4},
      {"5+1.2.3", 5.0f, 4},  // an invalid number leaves the accumulator alone
      {"1.2.3+5", 5.0f, 0},  // only the last number's error is reported
      {"1e-5", 0.00001f, 0},
      {"1E+3", 1000.0f, 0},
      {"2e-1*10", 2.0f, 0},
      {"1e5-2", 99998.0f, 0},  // a minus after a digit is still an operator
      {"2-e5", 2.0f, 1},       // E not after a digit: the minus subtracts, "e5" is invalid
      {"3e-", 0.0f, 4},
      {"5/0", 5.0f, 1},  // a zero divisor is refused
      {"0/5", 0.0f, 0},
      {"/0", 0.0f, 0},   // nothing started: 0 replaces
      {"1e30*1e30", 1e30f, 1},  // beyond the float range: refused
      {"1e39", 0.0f, 4},
      {"1" + std::string(252, ' ') + "+5", 6.0f, 0},
      {"1" + std::string(253, ' ') + "+5", 1.0f, 0},  // only 255 characters count
  };
  for (const auto& c : cases) {
    int16_t error = -1;
    EXPECT_FLOAT_EQ(EvalNumberInput(c.text, error), c.value) << "'" << c.text << "'";
    EXPECT_EQ(error, c.error) << "'" << c.text << "'";
  }
}

// W scales by diameter * pi / 360: with diameter 10 the factor is about 0.0873, so "W90" gives
// about 7.854. In "W90+10" the sum 17.854 is scaled again, to about 1.558. A W behind the number
// comes too late to affect it.
TEST_F(NumberEntryTest, WTurnsDegreesIntoCircumference) {
  const double factor = 10.0 * std::numbers::pi / 360.0;
  const struct {
    float diameter;
    const char* text;
    double value;
  } cases[] = {
      {10.0f, "W90", 90.0 * factor},
      {-10.0f, "W90", 90.0 * factor},  // the diameter's sign does not matter
      {10.0f, "w90", 90.0 * factor},
      {10.0f, "90W", 90.0},
      {10.0f, "90 W", 90.0},
      // The flag stays set: every later number scales the whole accumulator.
      {10.0f, "W90+10", (90.0 * factor + 10.0) * factor},
      {0.0f, "W90", 0.0},
  };
  for (const auto& c : cases) {
    RotaryDiameter = c.diameter;
    int16_t error = -1;
    EXPECT_FLOAT_EQ(EvalNumberInput(c.text, error), static_cast<float>(c.value))
        << c.text << " d=" << c.diameter;
    EXPECT_EQ(error, 0) << c.text;
  }
}

// The NaN must not reach the accumulator, which stays at 0. Which error code is returned is left
// open.
TEST_F(NumberEntryTest, NonFiniteDiameterIsRefused) {
  RotaryDiameter = std::numeric_limits<float>::quiet_NaN();
  int16_t error = -1;
  EXPECT_EQ(EvalNumberInput("W90", error), 0.0f);
  EXPECT_NE(error, 0);
}

class CutToWidthTest : public ::testing::Test {
 protected:
  void SetUp() override { zarn::testing::EnsureHeadlessWindow(800, 600); }
};

TEST_F(CutToWidthTest, CutsFromTheEndOrTheStartUntilTheTextFits) {
  const std::string text = "Werkzeugdurchmesser 12,5 mm";
  const int32_t full = TextWidthArial(text);
  ASSERT_GT(full, 0);
  // Covers a text that fits with room to spare, one that fits exactly and one that is a single
  // pixel too wide, down to widths at which nothing can remain.
  const int32_t widths[] = {full + 10, full, full - 1, full / 2, TextWidthArial("W"), 1, 0, -5};
  for (int32_t width : widths) {
    std::string right = text;
    const std::string returned = CutToLength(right, width);
    // The function changes its argument and also returns the result; both must agree.
    EXPECT_EQ(returned, right);
    EXPECT_EQ(right, text.substr(0, right.size())) << width;
    // No text is narrower than 0 pixels, so a negative width is compared as 0.
    EXPECT_LE(TextWidthArial(right), std::max(width, 0)) << width;
    // Not one character more than needed.
    if (right.size() < text.size()) {
      // One more character would have been too wide, which shows that the cut is no larger than
      // needed. An uncut text has no further character to add, hence the condition.
      EXPECT_GT(TextWidthArial(text.substr(0, right.size() + 1)), width) << width;
    }

    std::string left = text;
    EXPECT_EQ(CutFromLeft(left, width), left);
    EXPECT_EQ(left, text.substr(text.size() - left.size())) << width;
    EXPECT_LE(TextWidthArial(left), std::max(width, 0)) << width;
    if (left.size() < text.size()) {
      EXPECT_GT(TextWidthArial(text.substr(text.size() - left.size() - 1)), width) << width;
    }
  }
  std::string empty;
  EXPECT_EQ(CutToLength(empty, 0), "");
  EXPECT_EQ(CutFromLeft(empty, -1), "");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
