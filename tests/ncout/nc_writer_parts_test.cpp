/*
 * Builds writer states for chosen machine dialects, calls a single part of the NC writer on each
 * (arc, approach, retract, rotary index, program end, number format) and compares the text that
 * piles up in the state's buffer with literal program lines. The parts also read and update the
 * state itself: last position, last feed, pending rapid move and cylinder mode decide which words
 * appear. The tests therefore set these fields by hand before a call and check some of them
 * afterwards. Number formatting is checked against snprintf instead of literals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>
#include <string>

#include "foundation/texts.h"
#include "ncout/nc_approach.h"
#include "ncout/nc_arcs.h"
#include "ncout/nc_numbers.h"
#include "ncout/nc_program_end.h"
#include "ncout/nc_test_state.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::MakeNcState;
using testing::NcBufferText;

class NcWriterPartsTest : public ::testing::Test {
 protected:
  void SetUp() override { SilentMode = 1; }
  void TearDown() override { SilentMode = 0; }

  // A state at cutting depth 0.5 at (x, y) with tool 1 called and the feed
  // 1.5 already written.
  template <typename Edit>
  static std::unique_ptr<TNcWriterState> AtDepth(int32_t dialect, float x, float y, Edit edit) {
    // The caller's edit runs after the defaults, so a test can override any of them. A tool change
    // position of -1 stands for an axis that is not set.
    auto nc = MakeNcState(dialect, [&](TExternalSetupRec& s) {
      s.BlockNumbering = 0;
      s.ClearanceZ = 10;
      s.ToolChangePosX = s.ToolChangePosY = -1;
      StoreShortString(s.EndLine, "");
      edit(s);
    });
    // Z counts downwards into the material here: depth 0.5 is written as Z-0.5, and a height of 2
    // above the work is held as -2.
    nc->NcLastPos = TElementRec{10, x, y, 0.5f};
    nc->NcToolNumber = nc->NcToolCallNumber = 1;
    nc->NcLastFeedOut = 1.5f;
    nc->NcClearance = 2;
    nc->NcProgramName = "TEST";
    return nc;
  }
  static std::unique_ptr<TNcWriterState> AtDepth(int32_t dialect, float x, float y) {
    return AtDepth(dialect, x, y, [](TExternalSetupRec&) {});
  }
};

constexpr double kPi = 3.141592653589793;

// --- Arcs ---------------------------------------------------------------------------------

TEST_F(NcWriterPartsTest, ArcOfThePlainDialectWithItsFeedAlreadyWritten) {
  auto nc = AtDepth(0, 0, 0);
  // The last record holds the centre, with the direction in its Z: 1 is counter-clockwise. The
  // centre is written relative to the start, I = 5 - 0. Y does not change and feed 1.5 equals the
  // last one written, so neither gets a word. Half a circle of radius 5 is 5 pi long.
  WriteArc(*nc, TElementRec{10, 10, 0, 0}, 1.5f, TElementRec{19, 5, 0, 1});
  EXPECT_EQ(NcBufferText(*nc), "G3 X10 I5.0000 J0.0000\r\n");
  EXPECT_NEAR(nc->NcPathLength, 5 * kPi, 1e-3);
  // The unary plus hands the macro a temporary value instead of a reference to the field.
  EXPECT_FLOAT_EQ(+nc->NcLastPos.X, 10);

  // Clockwise with a new feed; an end below the rounding step is not written.
  WriteArc(*nc, TElementRec{10, 10, 0.00004f, 0}, 2.0f, TElementRec{19, 5, 0, 0});
  // The buffer still holds the first arc. The second starts at X 10, so I = 5 - 10 = -5, and feed
  // 2.0 is written times 1000.
  EXPECT_EQ(NcBufferText(*nc), "G3 X10 I5.0000 J0.0000\r\nG2 I-5.0000 J0.0000 F2000\r\n");
  // An end equal to the start is a full circle: 2 pi r more.
  EXPECT_NEAR(nc->NcPathLength, 5 * kPi + 10 * kPi, 1e-3);
}

TEST_F(NcWriterPartsTest, ArcWordsAndFeedPlacesPerDialect) {
  struct Case {
    int32_t dialect;
    bool ccw;
    // Only the beginning of the output, up to the length of this text, is compared.
    std::string program;
  } cases[] = {
      {80, true, "G2 "},        // the direction words are swapped
      {1, false, "G02 "},
      {9, true, "VEL 33333\r\nCCWABS "},  // a changed feed is a line of its own
      {12, true, "N1 G3 I5.0000 J0.0000 X10 Y0 "},  // both end words always (numbered)
  };
  for (const Case& c : cases) {
    auto nc = AtDepth(c.dialect, 0, 0);
    // Differs from the 2.0 passed below, so every dialect has a feed change to write. Dialect 9
    // expects 2.0 * 1000000 / 60 = 33333.
    nc->NcLastFeedOut = 1.0f;
    WriteArc(*nc, TElementRec{10, 10, 0, 0}, 2.0f, TElementRec{19, 5, 0, c.ccw ? 1.0f : 0.0f});
    EXPECT_EQ(NcBufferText(*nc).substr(0, c.program.size()), c.program) << c.dialect;
  }
}

// Here the centre is a line of its own in absolute coordinates: it stays X5 Y0 for both arcs
// although the second starts at X 10. An unchanged feed leaves a bare F, a changed one gives
// F2000.
TEST_F(NcWriterPartsTest, ConversationalArcsKeepTheirFeedLetters) {
  auto nc = AtDepth(22, 0, 0);
  WriteArc(*nc, TElementRec{10, 10, 0, 0}, 1.5f, TElementRec{19, 5, 0, 1});
  WriteArc(*nc, TElementRec{10, 0, 0, 0}, 2.0f, TElementRec{19, 5, 0, 0});
  EXPECT_EQ(NcBufferText(*nc),
            "CC X5 Y0\r\nC X10 Y0 DR+ R F M\r\nCC X5 Y0\r\nC X0 Y0 DR- R F2000 M\r\n");
}

// --- Approach -----------------------------------------------------------------------------

TEST_F(NcWriterPartsTest, ApproachRetractsOnlyWhenNeededAndPlungesOnlyWhenDeeper) {
  struct Case {
    int32_t dialect;
    float lastZ;
    // The depth of the cut that follows. It is compared with the Z of the pending move, -2: a
    // depth of 0.5 lies deeper and needs a plunge, -2 does not.
    float depth;
    uint8_t side;
    std::string program;
  } cases[] = {
      // At the clearance height already: no retract.
      {0, -2, 0.5f, 1, "G0 X10 Y10\r\nG1 Z-0.5 F300\r\n"},
      // A cut at the pending depth: retract and positioning, no plunge.
      {0, 0.5f, -2, 1, "G0 Z2\r\nG0 X10 Y10\r\n"},
      // Compensation in the positioning line, or as a line of its own.
      {5, -2, -2, 3, "G0 G42 X10 Y10\r\n"},
      {81, -2, -2, 3, "G00 X10. Y10.\r\nG42\r\n"},
      // These dialects retract with a spindle line.
      {107, 0.5f, -2, 1, "S0\r\nG0 X10 Y10\r\n"},
  };
  for (const Case& c : cases) {
    auto nc = AtDepth(c.dialect, 0, 0);
    // With NcClearance at 2, a last Z of -2 is already the clearance height, while 0.5 is still in
    // the material and forces the retract.
    nc->NcLastPos.Z = c.lastZ;
    nc->NcCompSide = c.side;
    // No feed counts as written yet, so the plunge has to carry its own: 0.3 * 1000 gives F300.
    nc->NcLastFeedOut = 0;
    nc->NcPlungeFeed = 0.3f;
    nc->NcToolCallWritten = false;
    nc->NcPendingMove = TElementRec{11, 10, 10, -2};
    nc->NcRapidPending = true;
    WriteApproach(*nc, c.depth);
    EXPECT_EQ(NcBufferText(*nc), c.program) << c.dialect;
    // The approach uses up the pending move; a flag left set would mean the positioning is still
    // owed.
    EXPECT_FALSE(nc->NcRapidPending);
  }
}

TEST_F(NcWriterPartsTest, HeadDownCodeOfTheMultiCamDialects) {
  // The same moves run with two stations: 7 must get both M codes, 1002 neither.
  for (int32_t station : {7, 1002}) {
    auto nc = AtDepth(25, 0, 0);
    nc->NcLastPos.Z = -2;
    nc->NcToolNumber = nc->NcToolCallNumber = station;
    nc->NcPendingMove = TElementRec{11, 10, 10, -2};
    nc->NcRapidPending = true;
    WriteApproach(*nc, 0.5f);
    WriteRetract(*nc);
    const std::string text = NcBufferText(*nc);
    EXPECT_EQ(text.find("M12") != std::string::npos, station == 7) << text;
    EXPECT_EQ(text.find("M22") != std::string::npos, station == 7) << text;
    if (station == 7) {
      // The head has to be down before the first feed move, so the order in the text matters, not
      // just the presence of the code.
      EXPECT_LT(text.find("M12"), text.find("G01"));
    }
  }
}

// The angle travels in the X field of the record. Axis letter 0 leaves a bare G0, letter 1 adds
// A90, and in cylinder mode nothing is written: the 45 of the last call must not appear.
TEST_F(NcWriterPartsTest, RotaryIndexLine) {
  auto nc = AtDepth(0, 0, 0);
  nc->NcRotaryAxisLetter = 0;
  WriteRotaryIndex(*nc, TElementRec{132, 90, 0, 0});
  nc->NcRotaryAxisLetter = 1;
  WriteRotaryIndex(*nc, TElementRec{132, 90, 0, 0});
  nc->NcCylinderMode = true;
  WriteRotaryIndex(*nc, TElementRec{132, 45, 0, 0});
  EXPECT_EQ(NcBufferText(*nc), "G0\r\nG0 A90\r\n");
}

// --- Program end ---------------------------------------------------------------------------

TEST_F(NcWriterPartsTest, ProgramEndsPerDialect) {
  {
    // The lines before the tail are left open; the size check keeps the subtraction in substr from
    // wrapping below zero. The text closes with the control characters ETX and Ctrl-Z.
    auto nc = AtDepth(22, 20, 20);
    WriteProgramEnd(*nc);
    const std::string tail = "L R F M30\r\nEND PGM TEST MM\r\n\x03\r\n\x1a";
    const std::string text = NcBufferText(*nc);
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  }
  {
    auto nc = AtDepth(1, 20, 20);
    WriteProgramEnd(*nc);
    const std::string tail = "M30 *\r\nN9999 %TEST G71 *\r\n";
    const std::string text = NcBufferText(*nc);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  }
  // These dialects must end without any of the listed codes. The search is for substrings, so "M2"
  // also rules out codes such as M22.
  for (int32_t dialect : {13, 21, 30, 35, 48, 50}) {
    auto nc = AtDepth(dialect, 20, 20);
    WriteProgramEnd(*nc);
    const std::string text = NcBufferText(*nc);
    for (const char* code : {"M30", "M2", "M02", "M99", "END"})
      EXPECT_EQ(text.find(code), std::string::npos) << dialect << ": " << text;
  }
}

TEST_F(NcWriterPartsTest, PlainEndAndTheEndPositionOfOneAxis) {
  auto nc = AtDepth(0, 20, 20, [](TExternalSetupRec& s) { s.CoolantOn = 0; });
  WriteProgramEnd(*nc);
  // The final height is ClearanceZ, 10, and not the NcClearance of 2 used between cuts.
  EXPECT_EQ(NcBufferText(*nc), "M9\r\nS0\r\nG0 Z10\r\nM30\r\n");

  // Only the axis that is set moves (X 0; Y -1 is not set).
  nc = AtDepth(0, 20, 20, [](TExternalSetupRec& s) {
    // 0 is a real position and must be written; a test for non-zero would lose it.
    s.ToolChangePosX = 0;
    s.ToolChangePosY = -1;
  });
  WriteProgramEnd(*nc);
  EXPECT_EQ(NcBufferText(*nc), "M9\r\nS0\r\nG0 Z10\r\nG0 X0\r\nM30\r\n");
}

TEST_F(NcWriterPartsTest, RotaryResetAtTheEndOnlyOnTheCylinder) {
  for (bool cylinder : {true, false}) {
    auto nc = AtDepth(105, 20, 20);
    nc->NcCylinderMode = cylinder;
    nc->NcRotaryAxisLetter = 1;
    WriteProgramEnd(*nc);
    const std::string text = NcBufferText(*nc);
    // The axis goes back to 0 directly before the M30 line, which the joined search text enforces.
    // The mode has to be off afterwards in both cases.
    EXPECT_EQ(text.find("L A0 F MAX\r\nL M30\r\n") != std::string::npos, cylinder) << text;
    EXPECT_FALSE(nc->NcCylinderMode);
  }
}

// --- Numbers -------------------------------------------------------------------------------

TEST_F(NcWriterPartsTest, FixedDecimalsMatchTheFormattedPrintDigitForDigit) {
  // The writer's own digit loop must give what "%.2f" gives, ties and
  // negative zeros included (dialect 31 writes two fixed decimals).
  auto nc = MakeNcState(31);
  uint32_t seed = 12345;
  // 0.125 is exactly halfway between two results in binary, whereas 2.675f is stored slightly
  // below its decimal value and so is no tie.
  std::vector<float> values = {0.125f, -0.125f, 0.005f, -0.004f, -0.0f, 2.675f, 1e-9f, 999.995f};
  for (int i = 0; i < 20000; ++i) {
    // A fixed seed makes every run test the same numbers. The product wraps modulo 2^32, and the
    // signed reading divided by 2^31 spreads the values from -5000 to 5000.
    seed = seed * 1664525u + 1013904223u;
    values.push_back(float(int32_t(seed)) / 2147483648.0f * 5000.0f);
  }
  for (float v : values) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.2f", double(v));
    std::string want = expected;
    // A result made only of zeros loses its sign: -0.004 prints as "-0.00" and is expected as
    // "0.00".
    if (want.find_first_not_of("-0.") == std::string::npos && want[0] == '-') want.erase(0, 1);
    ASSERT_EQ(NcNumberFormat(*nc, v), want) << v;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
