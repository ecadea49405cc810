/*
 * Checks the text that the NC writer produces for single words and short lines, mainly through
 * tables with one row per dialect number. Each case builds a writer state from default settings
 * with optional edits, sets the input fields of that state and compares the returned word or the
 * collected output buffer. The words also have side effects on the state, such as a limited speed,
 * a last position, a pending flag or the memory of a warning, and the tests check these too. Where
 * a test calls repeatedly on one state, the order matters, because later results depend on what
 * earlier calls left there.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/texts.h"
#include "ncout/nc_coolant_lines.h"
#include "ncout/nc_move_words.h"
#include "ncout/nc_output.h"
#include "ncout/nc_test_state.h"
#include "ncout/nc_tool_words.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::MakeNcState;
using testing::NcBufferText;

// For tests that compare whole buffer lines: with numbering off no line starts with a block number
// such as "N1 ", so the expected text holds just the word under test.
std::unique_ptr<TNcWriterState> Unnumbered(int32_t dialect) {
  return MakeNcState(dialect, [](TExternalSetupRec& s) { s.BlockNumbering = 0; });
}

// --- Tool words -------------------------------------------------------------------

TEST(ToolWord, WordPerDialect) {
  struct Case {
    int32_t dialect;
    int32_t tool;
    const char* word;
  } cases[] = {
      {0, 5, "T5"}, {1, 5, "T5"}, {4, 5, "T5"}, {48, 5, "T5"}, {2, 5, "T5"}, {78, 5, "T5"},
      {6, 5, "T5"}, {6, 1005, "TT5"}, {9, 5, "GETTOOL 5"}, {106, 5, "GETTOOL 5"},
      {12, 5, "T5"}, {18, 5, "T5 D5"}, {22, 5, "TOOL CALL 5 Z"}, {114, 5, "TOOL CALL 5 Z"},
      {70, 5, "TOOL CALL 5 W"}, {93, 5, "TOOL CALL 5 W"}, {23, 5, ""}, {31, 5, ""},
      {999, 5, ""}, {40, 5, "TT=5"}, {42, 5, "T05"}, {42, 123, "T123"}, {60, 5, "(Werkzeug: T5)"},
      {74, 5, "T05"}, {87, 5, "T05"}, {80, 5, "G0 C5"}, {81, 5, "G00 T5"}, {98, 5, "G17 T5"},
      {102, 5, "T0505"}, {103, 12, "T1212"}, {25, 5, "G00 T5"},
  };
  // Every row gets a fresh state, so nothing remembered from one dialect, such as an active drill
  // head, can leak into the next row.
  for (const Case& c : cases) {
    auto nc = MakeNcState(c.dialect);
    nc->NcToolCallNumber = c.tool;
    // Both fields start with the opposite of the expected result. If ToolWord stopped setting the
    // flag or clearing the path length, the checks below would notice, even for dialects whose
    // word is empty.
    nc->NcNumberNextBlock2 = false;
    nc->NcPathLength = 12.5;
    EXPECT_EQ(ToolWord(*nc), c.word) << "dialect " << c.dialect << ", tool " << c.tool;
    EXPECT_TRUE(nc->NcNumberNextBlock2);
    EXPECT_EQ(nc->NcPathLength, 0.0);
  }
  // Dialect 78 takes its tool change code from the parameters of entry 2, not 78: code 2 set there
  // turns the "T5" of the table into "T0".
  auto dialect2 = MakeNcState(78, [](TExternalSetupRec& s) { s.DialectParams[2].ToolChangeCode = 2; });
  dialect2->NcToolCallNumber = 5;
  EXPECT_EQ(ToolWord(*dialect2), "T0");
  // Here the side effect counts, so the word is dropped: for dialect 12 a tool word must leave
  // NcG27Pending set for later output.
  auto dialect12 = MakeNcState(12);
  dialect12->NcG27Pending = false;
  ToolWord(*dialect12);
  EXPECT_TRUE(dialect12->NcG27Pending);
}

// One state runs through all four calls, since the word depends on the tool before. Entering the
// heads with 1001 gives M38 and D1 (1001 - 1000), repeating 1001 gives nothing, 1002 gives just a
// new D line, and going back to tool 5 puts M48 first.
TEST(ToolWord, DrillHeadsOfDialect25) {
  auto nc = MakeNcState(25);
  const char* expected[] = {"M38\r\nG98 P300 D1", "", "\r\nG98 P300 D2", "M48\r\nG00 T5"};
  const int32_t tools[] = {1001, 1001, 1002, 5};
  for (int i = 0; i < 4; ++i) {
    nc->NcToolCallNumber = tools[i];
    EXPECT_EQ(ToolWord(*nc), expected[i]) << tools[i];
  }
  // Written as lines: the block number only in front of the first line.
  auto numbered = MakeNcState(113, [](TExternalSetupRec& s) { s.BlockNumbering = 1; });
  numbered->NcToolCallNumber = 1003;
  NcLineWrite(*numbered, ToolWord(*numbered));
  EXPECT_EQ(NcBufferText(*numbered), "N1 M38\r\nG98 P300 D3\r\n");
}

// The stored value chooses digit count and second half. Tool 7 gives 07 and 00 for value 0, 007
// and 000 for value 1, and 007 twice for value 5; with value 5 tool 300 still ends in 000. The
// values 20 and 34 add ".0" and ".1".
TEST(ToolWord, LatheTurretForms) {
  struct Case {
    int16_t stored;
    int32_t tool;
    const char* word;
  } cases[] = {
      {20, 1, "T0101.0"},  // two digits twice, ".0" (stored as the face mode)
      {0, 7, "T0700"},     {1, 7, "T007000"}, {5, 7, "T007007"}, {5, 300, "T300000"},
      {34, 3, "T0300.1"},
  };
  for (const Case& c : cases) {
    auto nc = MakeNcState(32, [&](TExternalSetupRec& s) { s.LatheTurretWord = c.stored; });
    // Set by hand after the set-up as well, so the row tests this value whatever the set-up made
    // of the setting.
    nc->NcTurretMode = uint8_t(c.stored);
    nc->NcToolCallNumber = c.tool;
    EXPECT_EQ(ToolWord(*nc), c.word) << c.stored << ", " << c.tool;
  }
}

// The warning reads its text; a missing text file is logged in a folder of
// its own.
class ToolWordWarning : public testing::TempProgramFolder {};

// The three calls share one state on purpose. A usable name is written without its trailing blanks
// and without a box; a blank name is replaced by "Werkzeug" plus the tool number with one box; the
// third call repeats the replacement silently because the state remembers the warning.
TEST_F(ToolWordWarning, NamedToolsWarnOnceWithoutAName) {
  testing::EnsureHeadlessWindow(800, 600);
  const uint8_t savedSilent = SilentMode;
  // The boxes are counted with SilentMode at 0. It is a global, so the old value is put back at
  // the end; EXPECT checks do not leave the test early, so a failed one still reaches that line.
  SilentMode = 0;
  auto nc = MakeNcState(36);
  nc->NcToolCallNumber = 5;
  nc->NcToolName = "ENGRAVER   ";
  EXPECT_EQ(testing::CountMessageBoxes([&] { EXPECT_EQ(ToolWord(*nc), "T=\"ENGRAVER\""); }), 0u);
  nc->NcToolName = "  ";
  EXPECT_EQ(testing::CountMessageBoxes([&] { EXPECT_EQ(ToolWord(*nc), "T=\"Werkzeug5\""); }), 1u);
  EXPECT_NE(LastMessageBox().text.find("= Werkzeug5"), std::string::npos);
  EXPECT_EQ(testing::CountMessageBoxes([&] { EXPECT_EQ(ToolWord(*nc), "T=\"Werkzeug5\""); }), 0u);
  SilentMode = savedSilent;
}

// The stations are 11, 12 and 13, so the result shows that the station is written and not the list
// index. From index 0 the next entry is 1, hence T12.
TEST(NextToolWord, Dialect61NamesTheNextStation) {
  auto nc = MakeNcState(61);
  nc->NcToolCount = 3;
  for (int i = 0; i < 3; ++i) nc->NcToolList[size_t(i)].Station = uint16_t(11 + i);
  nc->NcBlockIndex = 0;
  EXPECT_EQ(NextToolWord(*nc), "T12");
  nc->NcBlockIndex = 2;  // the last tool: the first one comes next
  nc->NcPathLength = 3;
  EXPECT_EQ(NextToolWord(*nc), "T11");
  EXPECT_EQ(nc->NcPathLength, 0.0);
  EXPECT_TRUE(nc->NcNumberNextBlock2);
  // Before the first tool the index is -1; the next entry is then 0, hence T11, with no special
  // result for the missing current tool.
  nc->NcBlockIndex = -1;
  EXPECT_EQ(NextToolWord(*nc), "T11");
  EXPECT_EQ(NextToolWord(*MakeNcState(0)), "");
}

// The words carry their own leading blank, so they can follow a tool word directly. Code 3 gives a
// bare M for dialects 22, 105 and 114, without a number; a code or dialect that has no word gives
// an empty text.
TEST(ToolChangeCodeWord, WordPerCodeAndDialect) {
  struct Case {
    int32_t dialect;
    uint8_t code;
    const char* word;
  } cases[] = {
      {0, 1, " M6"}, {1, 1, " M06"}, {22, 1, " M06"}, {42, 1, " M06"}, {118, 1, " M06"},
      {114, 1, " L M06"}, {48, 1, ""}, {93, 1, ""},
      {0, 2, " M66"}, {22, 2, " M66"}, {114, 2, " M66"}, {48, 2, ""}, {93, 2, ""},
      {22, 3, " M"}, {105, 3, " M"}, {114, 3, " L M"}, {0, 3, ""}, {42, 3, ""}, {1, 3, ""},
      {0, 4, " M00"}, {114, 4, " M00"}, {93, 4, ""}, {0, 0, ""}, {0, 7, ""},
  };
  for (const Case& c : cases) {
    auto nc = MakeNcState(c.dialect, [&](TExternalSetupRec& s) {
      // The dialect number is used as an index here, so a row needs a number inside the parameter
      // array. The unknown dialect 999 is therefore checked below without an edit.
      s.DialectParams[c.dialect].ToolChangeCode = c.code;
    });
    EXPECT_EQ(ToolChangeCodeWord(*nc), c.word) << "dialect " << c.dialect << ", code " << int(c.code);
  }
  // The stored defaults: code 3 for dialect 0, 1 for dialect 22.
  EXPECT_EQ(ToolChangeCodeWord(*MakeNcState(0)), "");
  EXPECT_EQ(ToolChangeCodeWord(*MakeNcState(22)), " M06");
  EXPECT_EQ(ToolChangeCodeWord(*MakeNcState(999)), "");
}

// The plus sign is always part of the word. Two digits are a minimum, not a limit: 5 is padded to
// 05, while 123 keeps all its digits.
TEST(ToolOffsetWord, AtLeastTwoDigits) {
  EXPECT_EQ(ToolOffsetWord(5), " D+05");
  EXPECT_EQ(ToolOffsetWord(123), " D+123");
}

// --- Spindle and feed words ----------------------------------------------------------

// In a program folder of its own: the warning's text reads the text file,
// and a read of it that fails is logged in the program folder.
using SpindleWords = testing::TempProgramFolder;

TEST_F(SpindleWords, WordPerDialect) {
  struct Case {
    int32_t dialect;
    float speed;
    const char* word;
    float stored;
  } cases[] = {
      {0, 12000, "S12000", 12000}, {0, 0, "", 0}, {0, 150000, "S100000", 100000},
      {0, 12000.5f, "S12000", 12000.5f}, {112, 0, "S0 M22", 0}, {112, 12000, "S12000", 12000},
      {4, 27000, " S50", 27000}, {4, 60000, " S100", 54000},
      {5, 100, " S100", 100},
      {6, 12000, " S12000", 12000}, {19, 12000, " S12000", 12000},
      {9, 12000.4f, " SPINDLE CW RPM12000 TIME2000", 12000.4f},
      {20, 12000, " P2000=12000", 12000}, {23, 12000, "", 12000}, {44, 12000, "", 12000},
      {25, 12000.5f, "S12000", 12000.5f}, {42, 12000, "S12000", 12000}, {116, 12000, "S12000.", 12000},
      {31, 12000, "SEV VV99 12000\r\nSEO 99\r\nWTT 99\r\nSEO 110\r\nWTT 110\r\nTIM 2500", 12000},
      {37, 12000, "S12000", 12000},
      {48, 24000, "U10", 24000}, {48, 1000, "U2", 4800}, {48, 70000, "U25", 60000},
      {59, 12000, " E12000", 12000}, {74, 12000, "S2=12000", 12000}, {76, 12000, "M3 S12000", 12000},
      {87, 12000, "S+12000", 12000}, {98, 12000, "S+12000", 12000}, {101, 12000, " E=P713", 12000},
      {107, 12000, "S0", 12000}, {80, 12000, "S12000", 12000},
  };
  // Some dialects write a scaled speed. Dialect 4 uses percent of 54000, so 27000 gives S50.
  // Dialect 48 uses steps of 2400: 24000 gives U10, 1000 is raised to 4800 and gives U2, and 70000
  // is lowered to 60000 and gives U25.
  for (const Case& c : cases) {
    auto nc = MakeNcState(c.dialect);
    nc->NcSpindleOut = c.speed;
    EXPECT_EQ(SpindleWord(*nc), c.word) << "dialect " << c.dialect << ", speed " << c.speed;
    EXPECT_EQ(nc->NcSpindleOut, c.stored) << "dialect " << c.dialect << ", speed " << c.speed;
  }
  auto perTool = MakeNcState(37, [](TExternalSetupRec& s) {
    s.CurrentDialect = 37;
    s.DialectParams[37].ToolVariableOption = 1;
  });
  // Variable names count from one and the block index from zero, so index 1 names the variable
  // ending in 2.
  perTool->NcBlockIndex = 1;
  EXPECT_EQ(SpindleWord(*perTool), "S[SpdDrehz__2]");
}

// The limit must reach both speed fields, otherwise the state would disagree with the S127 in the
// file.
TEST_F(SpindleWords, Dialect5LimitsTo127AndWarnsOnce) {
  testing::EnsureHeadlessWindow(800, 600);
  const uint8_t savedSilent = SilentMode;
  SilentMode = 0;
  auto nc = MakeNcState(5);
  nc->NcSpindleOut = nc->NcBlockSpindle = 3000;
  EXPECT_EQ(testing::CountMessageBoxes([&] { EXPECT_EQ(SpindleWord(*nc), " S127"); }), 1u);
  EXPECT_EQ(nc->NcSpindleOut, 127.0f);
  EXPECT_EQ(nc->NcBlockSpindle, 127.0f);
  // The first call has overwritten the speed with 127. Without going back above the limit, the
  // second call would have no reason to warn and the zero boxes would prove nothing.
  nc->NcSpindleOut = 3000;
  EXPECT_EQ(testing::CountMessageBoxes([&] { EXPECT_EQ(SpindleWord(*nc), " S127"); }), 0u);
  SilentMode = savedSilent;
}

// The feed is scaled per dialect: 1.5 becomes 1500 for dialect 0 (times 1000), 1.2 becomes 20 for
// dialect 13 (1200 / 60), and 1.524 becomes 1 for dialect 80 (1524 / 60 / 25.4). Dialect 25 rounds
// 16.667 to 17. For dialect 0, feeds of 0.01 and below give no word.
TEST(FeedWord, WordPerDialect) {
  struct Case {
    int32_t dialect;
    float feed;
    const char* word;
  } cases[] = {
      {0, 1.5f, " F1500"}, {0, 0.01f, ""}, {0, 0.005f, ""}, {0, 0, ""}, {0, 1.2345f, " F1234.5"},
      {3, 1.5f, " F1.5"}, {56, 1.5f, " F1.5"}, {4, 1.5f, " F1500"}, {42, 1.5f, " F1500.0"},
      {23, 1.5f, " F1500.0"}, {9, 1.2f, " VEL 20000"}, {106, 1.2f, " VEL 20000"},
      {13, 1.2f, " F20"}, {999, 1.2f, " F20"}, {13, 1.0f, " F16.667"},
      {25, 1.2f, " F20"}, {25, 1.0f, " F17"}, {26, 1.5f, " F1500"}, {87, 1.5f, " F1500"},
      {29, 1.5f, ""}, {44, 1.5f, ""}, {31, 1.5f, " FED 1500"}, {37, 1.5f, " F1500"},
      {48, 1.2f, " F200"}, {80, 1.524f, " F1"}, {80, 0.762f, " F0.5"}, {101, 1.5f, " F=P711"},
      {22, 0.3f, " F300"},
  };
  for (const Case& c : cases) {
    auto nc = MakeNcState(c.dialect);
    nc->NcLastFeedOut = c.feed;
    EXPECT_EQ(FeedWord(*nc), c.word) << "dialect " << c.dialect << ", feed " << c.feed;
  }
  auto perTool = MakeNcState(37, [](TExternalSetupRec& s) {
    s.CurrentDialect = 37;
    s.DialectParams[37].ToolVariableOption = 1;
  });
  perTool->NcLastFeedOut = 1.5f;
  EXPECT_EQ(FeedWord(*perTool), " F[VorschubXY1]");
  // The flag switches from the XY variable to the Z variable; its number is again the block index
  // plus one, so 2 gives 3.
  perTool->NcZFeedActive = 1;
  perTool->NcBlockIndex = 2;
  EXPECT_EQ(FeedWord(*perTool), " F[VorschubZ_3]");
}

// --- Move words -----------------------------------------------------------------------

std::unique_ptr<TNcWriterState> AtOrigin(int32_t dialect) {
  auto nc = MakeNcState(dialect);
  // A known last position lets the table show which axes count as changed. Without it the first
  // move would write X and Y even if they are 0.
  nc->NcLastPos = TElementRec{0, 0, 0, 0};
  return nc;
}

// The diameter goes into the settings before the state is set up. A value other than zero makes
// the moves use a rotary axis, so a wrapped length comes out as an angle.
std::unique_ptr<TNcWriterState> OnCylinder(int32_t dialect, float diameter) {
  auto nc = MakeNcState(dialect, [&](TExternalSetupRec& s) { s.RotaryDiameter = diameter; });
  nc->NcLastPos = TElementRec{0, 0, 0, 0};
  return nc;
}

TEST(MoveWords, WordsPerDialect) {
  struct Case {
    int32_t dialect;
    TElementRec target;
    const char* words;
  } cases[] = {
      {0, {10, 10, 0, 1}, " X10 Z-1"}, {0, {10, 0, 0, 0}, ""}, {0, {10, 0.0004f, 0, 0}, ""},
      {0, {10, 0.0006f, 0, 0}, " X0.001"}, {4, {10, 1, 2, 3}, " X1. Y2. Z-3."},
      {9, {10, 0.0005f, 0, 0}, ""}, {9, {10, 0.002f, 0, 0}, " X2 Y0 Z0"},
      {12, {10, 0, 0, 0}, ""}, {12, {10, 1, 0, 0}, " X1 Y0 Z0"},
      {31, {10, 0, 0, 0}, " X0.00 Y0.00 Z0.00"}, {31, {10, 1, 2, 3}, " X1.00 Y2.00 Z3.00"},
      {25, {10, 0, 0, 1.5f}, " Z1.5"}, {25, {10, 12.34567f, 0, 0}, " X12.3457"},
      {44, {10, 5, 6, 2}, "X 5, Y 6, Z -2"}, {44, {10, 0, 6, 0}, "Y 6"}, {44, {10, 0, 0, 2}, "Z -2"},
      {103, {10, 5, 0, 0}, " X10"}, {103, {10, 0, 4, 1}, " C4 Z-1"},
      {107, {10, 0, 0, 0.5f}, " S7500"}, {111, {10, 0, 0, 2}, " S15000"},
      {117, {10, 0, 0, -1}, " S0"},
      {11, {10, 1, 2, 3}, " X-1 Z2 Y-3"}, {74, {10, 1, 2, 3}, " Z1 Y-2 X-3"},
      {80, {10, 25.4f, 25.4f, 25.4f}, " X1 Y-1 Z1"}, {38, {10, 1, 2, 3}, " X1. Y2."},
      {93, {10, 1, 2, 3}, " X1 Y2"}, {100, {10, 1, 2, 3}, " X1 Z2 Z-3"},
      {48, {10, 0.004f, 0, 0}, ""}, {48, {10, 0.006f, 0, 0}, " X0.01"},
      {87, {10, 1, 0, 0}, " X+1000"},
  };
  for (const Case& c : cases) {
    auto nc = AtOrigin(c.dialect);
    EXPECT_EQ(MoveWords(*nc, c.target), c.words) << "dialect " << c.dialect << " to "
                                                 << +c.target.X << ", " << +c.target.Y << ", "
                                                 << +c.target.Z;
  }
}

// The last position holds what was written, not what was asked for. The skipped 10.0004 leaves it
// at 10, so a row of tiny moves is measured from the last written point and cannot drift away
// unseen.
TEST(MoveWords, LastPositionFollowsTheWrittenAxes) {
  auto nc = AtOrigin(0);
  EXPECT_EQ(MoveWords(*nc, {10, 10, 0, 1}), " X10 Z-1");
  EXPECT_EQ(MoveWords(*nc, {10, 10, 0, 1}), "");
  EXPECT_EQ(MoveWords(*nc, {10, 10.0004f, 0, 1}), "");
  EXPECT_EQ(+nc->NcLastPos.X, 10.0f);
  // The text rounds 2.4996 to 2.5, and the state must take over the same rounded 2.5, as the check
  // below shows.
  EXPECT_EQ(MoveWords(*nc, {10, 2.4996f, 0, 1}), " X2.5");
  EXPECT_EQ(+nc->NcLastPos.X, 2.5f);

  auto notSet = MakeNcState(0);  // the first move writes X and Y; Z starts at 0
  EXPECT_EQ(MoveWords(*notSet, {11, 1, 2, 0}), " X1 Y2");

  auto isel = AtOrigin(9);
  EXPECT_EQ(MoveWords(*isel, {10, 0.0005f, 0, 0}), "");
  EXPECT_EQ(+isel->NcLastPos.X, 0.0f);

  auto heidenhain87 = AtOrigin(87);
  // With tool 5 called, the move into the depth ends with the same offset text that ToolOffsetWord
  // gives for 5.
  heidenhain87->NcToolCallNumber = 5;
  EXPECT_EQ(MoveWords(*heidenhain87, {10, 1, 0, 2}), " X+1000 Z-2000 D+05");
}

TEST(MoveWords, RotaryAxis) {
  auto wrappedY = OnCylinder(0, 100);  // letter A, Y wrapped: 10 mm is 11.459 degrees
  EXPECT_EQ(MoveWords(*wrappedY, {10, 0, 10, 0}), " A11.459");
  // Wrapped axis 1 turns X into the angle and leaves Y linear; letter 3 is C.
  auto wrappedX = MakeNcState(0, [](TExternalSetupRec& s) {
    s.RotaryDiameter = 100;
    s.DialectParams[0].RotaryWrappedAxis = 1;
    s.DialectParams[0].RotaryAxisLetter = 3;
  });
  wrappedX->NcLastPos = TElementRec{0, 0, 0, 0};
  EXPECT_EQ(MoveWords(*wrappedX, {10, 10, 10, 0}), " C11.459 Y10");
  // Letter 100 writes a Z word with the plain length, 10, instead of an angle.
  auto asZ = MakeNcState(0, [](TExternalSetupRec& s) {
    s.RotaryDiameter = 100;
    s.DialectParams[0].RotaryAxisLetter = 100;
  });
  asZ->NcLastPos = TElementRec{0, 0, 0, 0};
  EXPECT_EQ(MoveWords(*asZ, {10, 0, 10, 0}), " Z10");
  // A letter that names no axis keeps the linear word rather than losing the move.
  auto noLetter = MakeNcState(0, [](TExternalSetupRec& s) {
    s.RotaryDiameter = 100;
    s.DialectParams[0].RotaryAxisLetter = 4;
  });
  noLetter->NcLastPos = TElementRec{0, 0, 0, 0};
  EXPECT_EQ(MoveWords(*noLetter, {10, 0, 10, 0}), " Y10");

  // The place of the angle depends on the dialect: 18 writes it after Z. Dialect 1, in the next
  // check, writes A0 although the angle has not changed.
  EXPECT_EQ(MoveWords(*OnCylinder(18, 100), {10, 1, 10, 2}), " X1 Z-2 A11.459");
  EXPECT_EQ(MoveWords(*OnCylinder(1, 100), {10, 1, 0, 0}), " X1 A0");
  // A negative diameter is worked with as 50: Y 2 gives 2 * 360 / (50 pi) = 4.584 degrees, and X
  // is 50 - 3 = 47.
  EXPECT_EQ(MoveWords(*OnCylinder(102, -50), {10, 1, 2, 3}), " Z1 C4.584 X47");
  auto lathe = OnCylinder(32, 40);
  EXPECT_EQ(MoveWords(*lathe, {10, 5, 10, 1}), " Z5. H-28.648 X-1.");
  // The last position keeps Y as a length, 10, not as the written -28.648 degrees. The repeated
  // move is compared in the same unit and so gives no words.
  EXPECT_EQ(+lathe->NcLastPos.Y, 10.0f);
  EXPECT_EQ(MoveWords(*lathe, {10, 5, 10, 1}), "");
}

// Angles come in radians and are written in degrees, each only when it changes; a dialect without
// these axes gives an empty text.
TEST(AngleWords, FiveAxisDialectsOnly) {
  auto nc = MakeNcState(39);
  const float a = float(M_PI / 2), b = float(M_PI / 4);
  EXPECT_EQ(AngleWords(*nc, {131, a, b, 0}), " A90 B45");
  EXPECT_EQ(AngleWords(*nc, {131, a, b, 0}), "");
  nc->NcAxisBFactor = -1;
  // A stays at 90 and is left out. Bringing B back to 0 gives the next call a change to write,
  // which then shows the factor: 45 * -1 = -45. Zero times -1 must still print as B0.
  EXPECT_EQ(AngleWords(*nc, {131, a, 0, 0}), " B0");
  EXPECT_EQ(AngleWords(*nc, {131, a, b, 0}), " B-45");
  EXPECT_EQ(AngleWords(*MakeNcState(0), {131, a, b, 0}), "");
}

// Unlike MoveWords, these helpers write X and Y even when an axis stands still: X is already 1
// here and still appears. Both line forms pass through the same block counter, hence N1 and N2.
TEST(RapidHelpers, BothWordsAlwaysAndTheClearance) {
  auto nc = MakeNcState(0, [](TExternalSetupRec& s) { s.BlockNumbering = 1; });
  nc->NcLastPos = TElementRec{0, 1, 2, 0};
  EXPECT_EQ(TargetXYWords(*nc, {11, 1.0004f, 2, 0}), " X1 Y2");
  RapidXYLine(*nc, {11, 3, 4, 0});
  RapidXYLineL(*nc, {11, 5, 6, 0});
  EXPECT_EQ(NcBufferText(*nc), "N1 G0 X3 Y4\r\nN2 L X5 Y6 FMAX\r\n");
  EXPECT_EQ(+nc->NcLastPos.X, 5.0f);
  // X and Y come from the pending move, but its depth 3 does not: Z is the clearance height, 10
  // with the default settings.
  nc->NcPendingMove = TElementRec{11, 7, 8, 3};
  EXPECT_EQ(ClearanceMoveWords(*nc), " X7 Y8 Z10");
}

// --- Coolant words and small lines -----------------------------------------------------------

TEST(CoolantWord, OnAndOffPerDialect) {
  struct Case {
    int32_t dialect;
    const char* on;
    const char* off;
  } cases[] = {
      {0, "M8", ""}, {119, "M8", ""}, {1, "M13", "M03"}, {22, "M13", "M03"}, {6, "M8", "M9"},
      {57 - 1, "M8", "M9"}, {100, "M8", "M9"}, {7, "M8", "M9"}, {8, "M3 M8", "M3"},
      {12, "M36", ""}, {42, "M08", "M09"}, {90, "M08", "M09"}, {48, "M10 O4.1", "M10 O4.0"},
      {57, "M8", "M9"}, {74, "M7", "M27"}, {88, "M8", "M9"}, {92, "M12", "M22"},
      {98, "M8 G4 F4", "M9"}, {101, "M70", "M71"}, {103, "M7", "M9"}, {105, "M3 M7", "M3"},
      {114, "L M8", ""}, {116, "M8\r\nM83\r\nM59 P90\r\nM59 P91", "M9\r\nM84\r\nM69 P90\r\nM69 P91"},
      {21, "", ""}, {80, "", ""}, {113, "", ""}, {999, "", ""},
  };
  for (const Case& c : cases) {
    auto on = MakeNcState(c.dialect);
    // Set beforehand to show that CoolantWord clears it, also for dialects whose word is empty.
    on->NcToolCallWritten = true;
    EXPECT_EQ(CoolantWord(*on), c.on) << "dialect " << c.dialect;
    EXPECT_FALSE(on->NcToolCallWritten);
    // The default settings have coolant on, so just this state needs an edit.
    auto off = MakeNcState(c.dialect, [](TExternalSetupRec& s) { s.CoolantOn = 0; });
    EXPECT_EQ(CoolantWord(*off), c.off) << "dialect " << c.dialect;
  }
  // The meaning of a coolant code depends on the dialect: code 3 gives M50 for 88 but M8 for 77.
  auto code = [](int32_t dialect, uint8_t value) {
    return CoolantWord(*MakeNcState(dialect, [&](TExternalSetupRec& s) { s.CoolantCode = value; }));
  };
  EXPECT_EQ(code(7, 2), "M7");
  EXPECT_EQ(code(55, 2), "M7");
  EXPECT_EQ(code(88, 2), "M7");
  EXPECT_EQ(code(88, 3), "M50");
  EXPECT_EQ(code(77, 3), "M8");
  auto options = MakeNcState(57, [](TExternalSetupRec& s) {
    s.DialectParams[57].CoolantOptionA = 1;
    s.DialectParams[57].CoolantOptionB = 1;
  });
  EXPECT_EQ(CoolantWord(*options), "M8 M50 M52");
  // The argument decides between on and off here, not the setting, which is still on; each option
  // switched on has its matching off word.
  EXPECT_EQ(CoolantWordWithOptions(*options, false), "M9 M51 M53");
}

TEST(CoolantWord, IselSwitchesOncePerChange) {
  auto nc = MakeNcState(9);
  EXPECT_EQ(CoolantWord(*nc), "COOLANT ON");
  EXPECT_EQ(CoolantWord(*nc), "");
  // Changed in the state's own copy of the settings. A new state would have forgotten that coolant
  // was on, and then no OFF word would be written.
  nc->NcSetup.CoolantOn = 0;
  EXPECT_EQ(CoolantWord(*nc), "COOLANT OFF");
  EXPECT_EQ(CoolantWord(*nc), "");
  auto off = MakeNcState(106, [](TExternalSetupRec& s) { s.CoolantOn = 0; });
  EXPECT_EQ(CoolantWord(*off), "");  // nothing was switched on
}

// Five calls give two lines: the first OFF has nothing to switch off, and the repeated ON and OFF
// change nothing.
TEST(CoolantLines, OncePerSwitch) {
  auto nc = Unnumbered(9);
  CoolantOffLine(*nc);
  CoolantOnLine(*nc);
  CoolantOnLine(*nc);
  CoolantOffLine(*nc);
  CoolantOffLine(*nc);
  EXPECT_EQ(NcBufferText(*nc), "COOLANT ON\r\nCOOLANT OFF\r\n");
}

TEST(SmallLines, RotaryOffsetDwellsCountersAndCycles) {
  // The offset is half the diameter, 50 / 2 = 25, and the zero goes to the axis that is not
  // wrapped. Letter 4 names no axis and leaves a blank in its place.
  auto rotary = [](uint8_t wrapped, uint8_t letter) {
    auto nc = MakeNcState(55, [&](TExternalSetupRec& s) {
      s.BlockNumbering = 0;
      s.RotaryDiameter = 50;
      s.DialectParams[55].RotaryWrappedAxis = wrapped;
      s.DialectParams[55].RotaryAxisLetter = letter;
    });
    RotaryOffsetLine(*nc);
    return NcBufferText(*nc);
  };
  EXPECT_EQ(rotary(2, 1), "G115 X0 A25\r\n");
  EXPECT_EQ(rotary(1, 2), "G115 Y0 B25\r\n");
  EXPECT_EQ(rotary(2, 4), "G115 X0  25\r\n");
  auto flat = Unnumbered(55);
  RotaryOffsetLine(*flat);
  EXPECT_EQ(NcBufferText(*flat), "");

  auto dwell = Unnumbered(0);
  // The speeds sit on both sides of each step: 15000 and 30000 still belong to the lower range,
  // one more turn adds a second.
  for (float speed : {15000.0f, 15001.0f, 30000.0f, 30001.0f}) {
    dwell->NcSpindleOut = speed;
    DwellBySpeed(*dwell);
  }
  EXPECT_EQ(NcBufferText(*dwell), "G4 X2\r\nG4 X3\r\nG4 X3\r\nG4 X4\r\n");

  auto timed = MakeNcState(5, [](TExternalSetupRec& s) {
    s.BlockNumbering = 0;
    s.CurrentDialect = 5;
    s.DialectParams[5].DwellTime = 2.5f;
  });
  DwellLine(*timed);
  EXPECT_EQ(NcBufferText(*timed), "G04 X2.5\r\n");
  auto untimed = Unnumbered(5);
  DwellLine(*untimed);
  EXPECT_EQ(NcBufferText(*untimed), "");

  // The counter lives in the state and rises with each call, so two checks in one program never
  // share a variable name.
  auto nutze = Unnumbered(101);
  ToolUseCheck(*nutze);
  ToolUseCheck(*nutze);
  EXPECT_EQ(NcBufferText(*nutze), "if $nutze1==1\r\nif $nutze2==1\r\n");

  auto cycle = [](float feed) {
    auto nc = MakeNcState(7, [&](TExternalSetupRec& s) {
      s.BlockNumbering = 0;
      s.Dialect7Value = feed;
    });
    FeedG188(*nc);
    return NcBufferText(*nc);
  };
  EXPECT_EQ(cycle(0.3f), "F300 G188 G79\r\n");
  EXPECT_EQ(cycle(0.01f), "G188 G79\r\n");
}

// The called number 4 matches the station of the entry at the block index, so the variables are
// written. Radii come out as diameters: 2 * 0.1 = 0.2 for the tip and 2 * 0.3887 = 0.777 for the
// width at depth.
TEST(SmallLines, ToolVariablesOfTheCalledTool) {
  auto nc = Unnumbered(37);
  TToolRec& tool = nc->NcToolList[1];
  tool.Station = 4;
  tool.TipRadius = 0.1f;
  tool.BallRadius = 0;
  tool.FlankAngle = 30;
  tool.PlungeDepth = 0.5f;
  tool.ShaftRadius = 3;
  nc->NcToolCount = 2;
  nc->NcBlockIndex = 1;
  nc->NcToolCallNumber = 4;
  ToolVariables(*nc);
  // Width at 0.5 deep with a 30 degree flank: 0.1 + 0.5 tan 30 = 0.3887 each side.
  EXPECT_EQ(NcBufferText(*nc),
            "//\r\n$Tooldia=0.2\r\n$Tooltip=0\r\n$Toolangle=30\r\n$Tooldia2=0.777\r\n"
            "$ZTIEFE=0.5\r\n");
  auto other = Unnumbered(37);
  other->NcToolCallNumber = 9;
  // Neither an index before the list nor an entry that does not match tool 9 may write anything,
  // not even the leading "//" line.
  other->NcBlockIndex = -1;
  ToolVariables(*other);
  other->NcBlockIndex = 0;
  ToolVariables(*other);
  EXPECT_EQ(NcBufferText(*other), "");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
