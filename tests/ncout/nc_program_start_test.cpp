#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "ncout/nc_output.h"
#include "ncout/nc_program_start.h"
#include "ncout/nc_start_blocks.h"
#include "ncout/nc_test_state.h"
#include "platform/clock.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::MakeNcState;
using testing::NcBufferText;

// Warnings (a spindle speed above a control's limit...) show no box here.
// In a folder of its own: the texts the templates read are missing there,
// and the log of that goes into the folder, not the start folder.
class NcProgramStartTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    SilentMode = 1;
  }
  void TearDown() override {
    SilentMode = 0;
    TempProgramFolder::TearDown();
  }
};

std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The header data a path file with one tool would give: tool 3 at 16000
// rpm, first move-to (12.34567, 5), clearance 2, box (0, 0, -1.5)-(40, 30, 0).
void OneToolPath(TNcWriterState& nc) {
  nc.NcFirstToolNumber = 3;
  nc.NcFirstSpindle = 16000;
  nc.NcFirstClearance = 2;
  nc.NcFirstMove = TElementRec{11, 12.34567f, 5, 0};
  nc.NcPathBox.Min = TElementRec{1, 0, 0, -1.5f};
  nc.NcPathBox.Max = TElementRec{5, 40, 30, 0};
}

TEST_F(NcProgramStartTest, PlainDialectWithAndWithoutStartLineAndStartPoint) {
  struct Case {
    const char* startLine;
    float startX, startY;
    std::string program;
    float lastX, lastY;
  } cases[] = {
      // The start point of the settings is used and kept as the last position.
      {"G90 G40 G17", 7, 8, Lines({"G90 G40 G17", "T3", "S16000 M3", "G0 X7 Y8", "G0 Z10"}), 7, 8},
      // No start line: the tool line comes first.
      {"", 7, 8, Lines({"T3", "S16000 M3", "G0 X7 Y8", "G0 Z10"}), 7, 8},
      // -9999 is not set (the value must be strictly greater): the first
      // move, which the last position takes rounded to 0.001.
      {"", -9999, 8, Lines({"T3", "S16000 M3", "G0 X12.346 Y5", "G0 Z10"}), 12.346f, 5},
  };
  for (const Case& c : cases) {
    auto nc = MakeNcState(0, [&](TExternalSetupRec& s) {
      s.BlockNumbering = 0;
      s.ParkPosX = c.startX;
      s.ParkPosY = c.startY;
      s.DialectParams[0].HeaderComments = 2;
      StoreShortString(s.StartLine, c.startLine);
    });
    OneToolPath(*nc);
    NcProgramStart(*nc);
    EXPECT_EQ(NcBufferText(*nc), c.program) << c.startLine << " " << c.startX;
    EXPECT_FLOAT_EQ(+nc->NcLastPos.X, c.lastX);
    EXPECT_FLOAT_EQ(+nc->NcLastPos.Y, c.lastY);
    EXPECT_FLOAT_EQ(+nc->NcLastPos.Z, -10);
    EXPECT_EQ(nc->NcToolNumber, 3);
    EXPECT_EQ(nc->NcToolCallNumber, 3);
    EXPECT_FLOAT_EQ(nc->NcClearance, 10);
  }
}

TEST_F(NcProgramStartTest, HeaderCommentsTakeTheClockAndTheToolList) {
  platform::ManualClock clock;
  clock.SetDateTime({2026, 3, 4, 5, 6, 7, 0});
  platform::SetClock(&clock);
  auto nc = MakeNcState(0, [&](TExternalSetupRec& s) {
    s.BlockNumbering = 0;
    s.DialectParams[0].HeaderComments = 1;
    s.CurrentDialect = 0;
    StoreShortString(s.StartLine, "");
  });
  OneToolPath(*nc);
  nc->NcToolCount = 1;
  TToolRec& tool = nc->NcToolList[0];
  tool.Station = 3;
  tool.TipRadius = 0.1f;
  tool.BallRadius = 0;
  tool.FlankAngle = 30;
  tool.ShaftRadius = 1.5f;
  tool.PlungeDepth = 0.5f;
  StoreShortString(tool.Name, "V30  ");
  NcProgramStart(*nc);
  platform::SetClock(nullptr);

  const std::string text = NcBufferText(*nc);
  // The export line: dialect name in quotes, two blanks, date, two blanks, time, " h ".
  EXPECT_NE(text.find("(Export \"DIN / ISO\"  04.03.26  05:06:07 h )\r\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("(T3 FrS=0.1 FWi=30 SnR=1.5 FEt=0.5  V30)\r\n"), std::string::npos) << text;
  // Comments are raw lines: never numbered, and they come before the set-up.
  EXPECT_EQ(text.rfind("(", 0), 0u);
  EXPECT_LT(text.find("(T3"), text.find("T3\r\n"));
}

TEST_F(NcProgramStartTest, NotationOfTheBlockTables) {
  auto nc = MakeNcState(24, [&](TExternalSetupRec& s) {
    s.BlockNumbering = 1;
    s.ParkPosX = -10000;
    s.CoolantOn = 0;
  });
  OneToolPath(*nc);
  nc->NcToolCallNumber = 3;
  RunStartTemplate(*nc,
                   "raw:%{name}{EOL}|raw:%{name}|raw:|[set]SET|[!set]NOTSET|[coolant]COOL"
                   "|L{C!}|{F085}|A {lb}{rb}|G0 X{X} Y{Y}|{unknown}");
  // Raw lines are never numbered; {EOL} at the end replaces CR LF; an
  // empty value marked with "!" drops the line; state names write nothing.
  EXPECT_EQ(NcBufferText(*nc), "%OUT;\r\n%OUT\r\n\r\nN1 NOTSET;\r\nN2 A {};\r\n"
                               "N3 G0 X12.346 Y5;\r\nN4 {?unknown};\r\n");
  EXPECT_FLOAT_EQ(nc->NcLastFeedOut, 0.85f);
  EXPECT_FLOAT_EQ(+nc->NcLastPos.X, 12.346f);
}

TEST_F(NcProgramStartTest, EveryBlockOfTheTablesUsesKnownNamesOnly) {
  for (int32_t dialect = 0; dialect < kDialectCount; ++dialect) {
    for (const char* block : {HeaderBlockTemplate(dialect), SetupBlockTemplate(dialect)}) {
      // (The header of dialect 35 is a dialog of its own.)
      if (!block || (dialect == 35 && block == HeaderBlockTemplate(35))) continue;
      auto nc = MakeNcState(dialect, [&](TExternalSetupRec& s) { s.RotaryDiameter = 40; });
      OneToolPath(*nc);
      RunStartTemplate(*nc, block);
      EXPECT_EQ(NcBufferText(*nc).find("{?"), std::string::npos)
          << "dialect " << dialect << ": " << NcBufferText(*nc);
    }
  }
}

TEST_F(NcProgramStartTest, EverySingleMakerDialectHasASetupBlock) {
  for (int32_t dialect : {0,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                          21, 23, 29, 30, 33, 49, 52, 53, 56, 63, 67, 77, 78, 79, 87, 92, 97, 98})
    EXPECT_NE(SetupBlockTemplate(dialect), nullptr) << dialect;
  for (int32_t dialect = 0; dialect < kDialectCount; ++dialect)
    EXPECT_NE(HeaderBlockTemplate(dialect), nullptr) << dialect;
}

TEST_F(NcProgramStartTest, SetupBlocksOfSingleMakerDialects) {
  struct Case {
    int32_t dialect;
    std::string setup;
  } cases[] = {
      // Tool call on one line, the start point by the rule (not set here).
      {13, Lines({"T3 G17 S16000 M6", "G0 X12.346 Y5", "G0 Z10"})},
      // The drawing's X negated as X and its Y as Z.
      // (This dialect always numbers its lines.)
      {11, Lines({"%PM", "N9001", "N1 G90", "N2 G18 T3 M6", "N3 G40 S16000 M3",
                  "N4 G0 X-12.346 Z5"})},
      // Lower-case h with the tool number.
      {12, Lines({"N1 G0", "N2 (UOT,1,X0,Y0,Z-240)", "N3 G17", "N4 M05 S0", "N5 G79 Z0",
                  "N6 T3 M6", "N7 h3", "N8 M3 S16000", "N9 G0 G90"})},
      // No tool and no spindle; an unset start point is never written as -9999.
      {8, Lines({"%1", "G0 G90 X12.346 Y5 Z10", "G0 Z10"})},
      // The box of the work area, not of the path; always the first move
      // (and this control's spindle word stops at 127).
      {5, Lines({"G98 X0 Y0 Z-1.5 I100 J100 K2.2", "G54", "T3 M66", "S127 M3",
                 "G0 G40 G90 X12.346 Y5"})},
  };
  for (const Case& c : cases) {
    WorkArea = TBoxRec{{1, 0, 0}, {5, 100, 100}};
    auto nc = MakeNcState(c.dialect, [&](TExternalSetupRec& s) {
      s.BlockNumbering = 0;
      s.ParkPosX = -9999;
      s.ParkPosY = -9999;
      s.CoolantOn = 0;
      s.CurrentDialect = int16_t(c.dialect);
    });
    OneToolPath(*nc);
    RunStartTemplate(*nc, SetupBlockTemplate(c.dialect));
    EXPECT_EQ(NcBufferText(*nc), c.setup) << c.dialect;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
