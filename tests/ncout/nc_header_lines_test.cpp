/*
 * Checks the text lines written around the motion code: an include file, the Siemens program
 * header, tool comments, the rotary diameter and the user's own header lines. The tests build a
 * writer state for a dialect, run a writer function on it and compare the text left in its buffer,
 * line ends included. No output file is opened here, so the buffer holds the whole result.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/main_window.h"
#include "ncout/nc_header_lines.h"
#include "ncout/nc_output.h"
#include "ncout/nc_test_state.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::MakeNcState;
using testing::NcBufferText;

class IncludeFileTest : public testing::TempProgramFolder {};

TEST_F(IncludeFileTest, SkipsEmptyLinesAndDropsOneBlank) {
  auto nc = MakeNcState(0, [](TExternalSetupRec& s) { s.BlockNumbering = 1; });
  IncludeFile(*nc, Path("MISSING.INC"));
  EXPECT_EQ(NcBufferText(*nc), "");
  // The first line of the file is empty; it writes nothing and uses up no number. Of the two
  // blanks before G0 one is dropped, so N1 and its own blank are followed by the one that is left.
  WriteFile("START.INC", "\r\n  G0\r\n");
  IncludeFile(*nc, Path("START.INC"));
  EXPECT_EQ(NcBufferText(*nc), "N1  G0\r\n");
}

// The label texts are read in a folder of its own, where a missing text file
// is logged.
class HeaderLines : public testing::TempProgramFolder {};

TEST_F(HeaderLines, SiemensFileHeaderNamesProgramAndWorkpiece) {
  auto nc = MakeNcState(64);
  // The path gives both names: PART1.MPF becomes PART1_MPF, and the folder just above it, SIGNS,
  // becomes the workpiece SIGNS_WPD.
  nc->NcOutputFileName = "/home/cnc/SIGNS/PART1.MPF";
  SiemensFileHeader(*nc);
  EXPECT_EQ(NcBufferText(*nc), "%_N_PART1_MPF\r\n;$PATH=/_N_WKS_DIR/_N_SIGNS_WPD\r\n");
}

TEST_F(HeaderLines, QuotedDialectNameAndUpperCase) {
  auto nc = MakeNcState(0, [](TExternalSetupRec& s) { s.BlockNumbering = 0; });
  EXPECT_EQ(QuotedDialectName(*nc), "\"DIN / ISO\"  ");
  // Bytes above 7F change case as well, \x81 to \x9a for example, which plain ASCII upper casing
  // would leave alone.
  UpperCaseLine(*nc, std::string("gr\x81n \x84\x94 x1"));
  EXPECT_EQ(NcBufferText(*nc), std::string("GR\x9aN \x8e\x99 X1\r\n"));
}

TEST_F(HeaderLines, ToolCommentsWithAndWithoutBallRadius) {
  auto nc = MakeNcState(0, [](TExternalSetupRec& s) { s.BlockNumbering = 1; });
  nc->NcToolCount = 2;
  TToolRec& a = nc->NcToolList[0];
  a.Station = 3;
  a.TipRadius = 0.1f;
  // A ball radius of 0 leaves the FrK word out; tool b has 1.5 and gets it.
  a.BallRadius = 0;
  a.FlankAngle = 15;
  a.ShaftRadius = 3;
  a.PlungeDepth = 0.25f;
  StoreShortString(a.Name, "V-CUTTER  ");
  TToolRec& b = nc->NcToolList[1];
  b.Station = 12;
  b.TipRadius = 1.5f;
  b.BallRadius = 1.5f;
  b.FlankAngle = 0;
  b.ShaftRadius = 1.5f;
  b.PlungeDepth = 2;
  StoreShortString(b.Name, "BALL");
  ToolListComments(*nc, "(", ")", false);
  EXPECT_EQ(NcBufferText(*nc),
            "(T3 FrS=0.1 FWi=15 SnR=3 FEt=0.25  V-CUTTER)\r\n"
            "(T12 FrS=1.5 FrK=1.5 FWi=0 SnR=1.5 FEt=2  BALL)\r\n");
  auto numbered = MakeNcState(102, [](TExternalSetupRec& s) { s.BlockNumbering = 1; });
  numbered->NcToolCount = 1;
  numbered->NcToolList[0] = b;
  ToolListComments(*numbered, "; ", "", true);
  EXPECT_EQ(NcBufferText(*numbered), "N1 ; T12 FRS=1.5 FRK=1.5 FWI=0 SNR=1.5 FET=2  BALL\r\n");
}

TEST_F(HeaderLines, Dialect37ToolVariables) {
  auto nc = MakeNcState(37, [](TExternalSetupRec& s) {
    s.BlockNumbering = 0;
    s.CurrentDialect = 37;
    s.DialectParams[37].ToolVariableOption = 1;
  });
  nc->NcToolCount = 1;
  TToolRec& t = nc->NcToolList[0];
  t.Station = 1;
  // Both feeds are written a thousandfold, 2.5 as 2500 and 0.5 as 500, while the speed 18000.5
  // comes out as the whole number 18000.
  t.FeedXY = 2.5f;
  t.PlungeFeed = 0.5f;
  t.SpindleSpeed = 18000.5f;
  ToolListComments(*nc, "", "", false);
  EXPECT_EQ(NcBufferText(*nc),
            "T1 FrS=0 FWi=0 SnR=0 FEt=0  \r\n.VorschubXY1 = 2500\r\n.VorschubZ_1 = 500\r\n"
            ".SpdDrehz__1 = 18000\r\n");
}

TEST_F(HeaderLines, RotaryDiameterOnlyWithARotaryAxis) {
  auto off = MakeNcState(0, [](TExternalSetupRec& s) { s.RotaryDiameter = 0; });
  RotaryDiameterComment(*off, "(", ")");
  EXPECT_EQ(NcBufferText(*off), "");
  auto on = MakeNcState(0, [](TExternalSetupRec& s) { s.RotaryDiameter = 50; });
  RotaryDiameterComment(*on, "(", ")");
  // The label is the language text; the diameter fills 8 characters.
  const std::string text = NcBufferText(*on);
  ASSERT_GE(text.size(), 12u);
  EXPECT_EQ(text.front(), '(');
  // Eleven characters: eight for the padded number, one for the bracket and two for the line end.
  EXPECT_EQ(text.substr(text.size() - 11), "  50.000)\r\n");
}

TEST_F(HeaderLines, UserLinesAfterCancelAreUsedButNotStored) {
  testing::EnsureHeadlessWindow(800, 600);
  auto nc = MakeNcState(0, [](TExternalSetupRec& s) { s.BlockNumbering = 1; });
  WriteHeaderLines({"first", "", "third", ""});
  ClearKeyQueue();
  PushKey(27);
  UserHeaderLines(*nc);
  EXPECT_EQ(NcBufferText(*nc), "first\r\nthird\r\n");

  auto edited = MakeNcState(0, [](TExternalSetupRec& s) { s.BlockNumbering = 1; });
  ClearKeyQueue();
  // The typed characters go to the end of the line: the exclamation mark gives "first!", Enter
  // (13) moves to the empty second line, 2 fills it, and Escape (27) ends the editing. The third
  // line, never reached, is still written.
  for (uint8_t key : {uint8_t('!'), uint8_t(13), uint8_t('2'), uint8_t(27)}) PushKey(key);
  UserHeaderLines(*edited);
  EXPECT_EQ(NcBufferText(*edited), "first!\r\n2\r\nthird\r\n");
  EXPECT_EQ(ReadHeaderLines()[0], "first");
  ClearKeyQueue();
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
