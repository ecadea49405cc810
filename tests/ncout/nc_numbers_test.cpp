/*
 * Fixes how values turn into digits: the number notation of each dialect, the rounding of a
 * coordinate to the dialect's grid, and two integer formats. Exact ties, values that round to
 * zero, very large values and non-finite ones get the closest look, since they are where a stray
 * minus sign or a wrong last digit would appear. Tables worked out by hand are backed by a sweep
 * of 200000 values per grid against a direct calculation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ncout/nc_numbers.h"
#include "ncout/nc_test_state.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::MakeNcState;

// Expected texts worked out by hand from the notation rules of each
// dialect; the values are the Singles the literals round to.
TEST(NcNumberFormat, NotationPerDialect) {
  // Dialects 9, 87 and 106 write whole thousandths: 1.2345 is 1234.5 of them and goes to 1234.
  // Dialect 80 divides by 25.4, so 12.7 gives 0.5. Dialect 48 cuts the text to eight characters
  // instead of rounding it: -1234.567 loses its last digit and 123456.789 its last two.
  struct Case {
    int32_t dialect;
    float x;
    const char* text;
  } cases[] = {
      {0, 12, "12"}, {0, 12.5f, "12.5"}, {0, 12.05f, "12.05"}, {0, -0.5f, "-0.5"}, {0, 0, "0"},
      {0, -0.0f, "0"}, {0, -0.0001f, "0"}, {0, 1e-7f, "0"}, {0, 123456.789f, "123456.789"},
      {0, 1e9f, "1000000000"},
      {4, 12, "12."}, {4, 12.5f, "12.5"}, {4, -0.0001f, "0."}, {4, 100000, "100000."},
      {9, 1.5f, "1500"}, {9, -0.25f, "-250"}, {9, -0.0001f, "0"}, {9, -0.0f, "0"},
      {9, 1e-7f, "0"}, {9, 123456.789f, "123456792"},
      // Products that are exact ties round to the even neighbour.
      {9, 1.2345f, "1234"}, {9, 0.0025f, "2"}, {9, 0.0035f, "4"}, {9, -0.0025f, "-2"},
      {106, 1.5f, "1500"},
      {23, 12, "12.0"}, {23, 12.3f, "12.3"}, {23, 12.345f, "12.345"}, {23, -0.0001f, "0.0"},
      {23, 123456.789f, "123456.789"},
      {25, 12, "12."}, {25, 12.34567f, "12.3457"}, {25, -0.00001f, "0."}, {25, 0.00004f, "0."},
      {25, 12345.6789f, "12345.6787"}, {25, -1.5f, "-1.5"},
      {26, 12, "12.0"}, {26, 1.25f, "1.25"},
      {31, 12, "12.00"}, {31, -0.001f, "0.00"}, {31, 98765.4321f, "98765.43"}, {31, -2.5f, "-2.50"},
      {42, 12, "12.0"}, {42, 12.5f, "12.5"}, {42, -0.0001f, "0.0"}, {42, 1e6f, "1000000.0"},
      {118, 3, "3.0"},
      {48, 12.345f, "12.345"}, {48, 12, "12"}, {48, -1234.567f, "-1234.56"},
      {48, -0.0004f, "0"}, {48, 123456.789f, "123456.7"},
      {80, 25.4f, "1"}, {80, 12.7f, "0.5"}, {80, -0.001f, "0"}, {80, 2540, "100"},
      {80, -1.27f, "-0.05"},
      {87, 1.5f, "+1500"}, {87, -1.5f, "-1500"}, {87, 0, "+0"}, {87, -0.0001f, "+0"},
      {87, 12345.678f, "+12345678"},
      // Tiny values print as the dialect's zero.
      {4, 1e-7f, "0."}, {23, 1e-7f, "0.0"}, {31, 1e-7f, "0.00"}, {42, -1e-7f, "0.0"},
      {48, 1e-7f, "0"}, {80, 1e-7f, "0"}, {87, 1e-7f, "+0"},
  };
  for (const Case& c : cases) {
    auto nc = MakeNcState(c.dialect);
    EXPECT_EQ(NcNumberFormat(*nc, c.x), c.text) << "dialect " << c.dialect << ", " << c.x;
  }
  auto nc = MakeNcState(0);
  // The negated form must give 0 for 0, without a minus sign.
  EXPECT_EQ(NcNumberFormatNeg(*nc, 1.5f), "-1.5");
  EXPECT_EQ(NcNumberFormatNeg(*nc, 0), "0");
}

TEST(NcNumberFormat, NoNumberTextForNonFiniteValues) {
  const float inf = std::numeric_limits<float>::infinity();
  // A value that has no digits comes out as 0 in both notations tried here, the plain one and the
  // one in thousandths.
  EXPECT_EQ(NcNumberFormat(*MakeNcState(0), inf), "0");
  EXPECT_EQ(NcNumberFormat(*MakeNcState(9), std::numeric_limits<float>::quiet_NaN()), "0");
}

TEST(RoundToGrid, GridPerDialectTiesToEven) {
  // The grid has three decimals in dialect 0, four in 25 and 80 and two in 48. A tie goes to the
  // even neighbour: 0.0625 is 62.5 thousandths and becomes 0.062, while 0.1875 is 187.5 and
  // becomes 0.188. A value as large as 1e30 must come back unchanged.
  struct Case {
    int32_t dialect;
    float x;
    float rounded;
  } cases[] = {
      {0, 2.4996f, 2.5f}, {0, 0.0625f, 0.062f}, {0, 0.1875f, 0.188f}, {0, -0.0625f, -0.062f},
      {0, -0.0004f, 0.0f}, {0, 1e-7f, 0.0f}, {0, 123456.789f, 123456.789f}, {0, 1e30f, 1e30f},
      {4, 2.4996f, 2.5f}, {9, 0.0625f, 0.062f}, {23, 0.1875f, 0.188f}, {31, 1.0004f, 1.0f},
      {42, 0.0625f, 0.062f}, {87, 0.0625f, 0.062f},
      {25, 12.34567f, 12.3457f}, {25, 0.03125f, 0.0312f}, {80, 0.03125f, 0.0312f},
      {80, 12.34567f, 12.3457f},
      {48, 0.126f, 0.13f}, {48, 0.125f, 0.12f}, {48, 0.375f, 0.38f}, {48, -0.004f, 0.0f},
      {48, 98765.4321f, 98765.43f}, {25, -0.00004f, 0.0f}, {80, 1e-7f, 0.0f},
      {87, 123456.7891f, 123456.789f},
  };
  for (const Case& c : cases) {
    auto nc = MakeNcState(c.dialect);
    // RoundToGrid works in place, so a copy is rounded and the table value stays available for the
    // message.
    float x = c.x;
    RoundToGrid(*nc, x);
    EXPECT_EQ(x, c.rounded) << "dialect " << c.dialect << ", " << c.x;
  }
}

// Whole parts of one to eight digits, each count of decimals, a carry into
// the whole part and a negative value that rounds to zero.
TEST(NcNumberFormat, DefaultDigitsOfEveryLength) {
  struct Case {
    float x;
    const char* text;
  } cases[] = {
      {7.006f, "7.006"},   {90.01f, "90.01"},     {-305.1f, "-305.1"},
      {1000.5f, "1000.5"}, {0.05f, "0.05"},       {99.999f, "99.999"},
      {99.9996f, "100"},   {-0.0004f, "0"},       {12345678.0f, "12345678"},
      {-4321.0f, "-4321"}, {65432.125f, "65432.125"},
  };
  // 99.9996 is 99999.6 thousandths, which round to 100000. The result needs a third digit before
  // the point and has no decimals left: 100.
  auto nc = MakeNcState(0);
  for (const Case& c : cases) EXPECT_EQ(NcNumberFormat(*nc, c.x), c.text) << c.x;
  // The same digits behind the letters of a word.
  std::string words;
  // AppendNcWord adds to the end of the text it is given, so three calls build one line. Blanks
  // and commas come from the letters passed in.
  AppendNcWord(*nc, " X", 7.006f, words);
  AppendNcWord(*nc, " Y", -305.1f, words);
  AppendNcWord(*nc, ", Z ", 99.9996f, words);
  EXPECT_EQ(words, " X7.006 Y-305.1, Z 100");
}

// Below 10^6 mm the grid rounding multiplies by the grid's reciprocal; the
// Single must be the one the quotient round(x * k) / k gives, for values
// spread over the whole range and each grid.
TEST(RoundToGrid, ReciprocalGivesTheQuotientsSingle) {
  for (int32_t dialect : {0, 25, 48}) {
    auto nc = MakeNcState(dialect);
    const double k = dialect == 0 ? 1000 : dialect == 25 ? 10000 : 100;
    // A fixed start value and unsigned arithmetic that wraps at 2^32 give the same values on each
    // run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int i = 0; i < 200000; ++i) {
      // Bit 0 gives the sign and flips at each step, because factor and addend are both odd. The
      // upper 24 bits choose the exponent, from -4 to just under 6.3, so values on both sides of
      // 10^6 are drawn.
      seed = seed * 1664525u + 1013904223u;
      // Magnitudes from 10^-4 to 2 * 10^6, both signs.
      const float x = float((seed & 1 ? -1.0 : 1.0) *
                            std::pow(10.0, -4.0 + 10.3 * double(seed >> 8) / 16777216.0));
      float rounded = x;
      RoundToGrid(*nc, rounded);
      // The reference is worked out in double and becomes a Single only at the end; nearbyint
      // takes ties to even in the default rounding mode. The comparison is exact, with no
      // tolerance.
      const float quotient = float(std::nearbyint(double(x) * k) / k);
      ASSERT_EQ(rounded, quotient) << "dialect " << dialect << ", " << x;
    }
    float inf = HUGE_VALF, nan = std::nanf("");
    // Infinity and NaN must pass through the rounding as they are, unlike in NcNumberFormat, where
    // they become 0.
    RoundToGrid(*nc, inf);
    RoundToGrid(*nc, nan);
    EXPECT_EQ(inf, HUGE_VALF);
    EXPECT_TRUE(std::isnan(nan));
  }
}

TEST(RoundedIntText, TiesToEvenAndNoNegativeZero) {
  EXPECT_EQ(RoundedIntText(2.5f), "2");
  EXPECT_EQ(RoundedIntText(3.5f), "4");
  EXPECT_EQ(RoundedIntText(-2.5f), "-2");
  EXPECT_EQ(RoundedIntText(-0.4f), "0");
  EXPECT_EQ(RoundedIntText(12000.4f), "12000");
  // Values too large for the format stop at fourteen nines in either direction, which bounds the
  // length of the text.
  EXPECT_EQ(RoundedIntText(1e20f), "99999999999999");
  EXPECT_EQ(RoundedIntText(-1e20f), "-99999999999999");
  EXPECT_EQ(RoundedIntText(std::numeric_limits<float>::quiet_NaN()), "0");
}

TEST(ZeroPaddedInt, WidthAndWiderNumbers) {
  EXPECT_EQ(ZeroPaddedInt(42, 4), "0042");
  EXPECT_EQ(ZeroPaddedInt(7, 3), "007");
  EXPECT_EQ(ZeroPaddedInt(1234, 3), "1234");
  EXPECT_EQ(ZeroPaddedInt(5, 0), "5");
  EXPECT_EQ(ZeroPaddedInt(5, -2), "5");
  // The minus sign counts towards the width, so -42 in four places leaves room for one zero.
  EXPECT_EQ(ZeroPaddedInt(-42, 4), "-042");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
