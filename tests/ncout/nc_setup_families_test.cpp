// The set-up blocks of the controller families, worked out line by line
// from the dialects' descriptions: HEIDENHAIN, Siemens and Spinner,
// FANUC-type, Eckelmann, and the PC controllers and engraving machines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ncout/nc_program_start.h"
#include "ncout/nc_start_blocks.h"
#include "ncout/nc_test_state.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::MakeNcState;
using testing::NcBufferText;

// NaN marks a position that is not compared. A number such as -9999 could not serve, because one
// case expects exactly that as its last X. NaN is not equal to itself, so it has to be tested with
// std::isnan.
constexpr float kNoCheck = NAN;

// One set-up block: the dialect, what the case shows, changes to the
// fixture's settings and path data, the expected lines ('|' between lines,
// each ended by `end`), and what the block leaves behind.
struct SetupCase {
  int32_t dialect;
  // Appears in the failure message and has no effect on the check.
  const char* what;
  // Runs after the fixture's own settings and can override them; null leaves them as they are. A
  // plain function pointer, so the lambdas in the tables cannot capture anything.
  void (*settings)(TExternalSetupRec&);
  // Changes the finished state, for values that come from the path file and not from the settings.
  void (*path)(TNcWriterState&);
  // The last line takes no '|' after it, and two in a row stand for an empty line.
  const char* lines;
  // Covers dialects that close a line with a star or a semicolon before the line break; it is
  // added to raw lines as well.
  const char* end = "\r\n";
  float lastX = kNoCheck;
  float lastY = kNoCheck;
  // 0 is a real expectation, meaning that the block called no tool, hence -1 for no check.
  int32_t toolCall = -1;  // -1: not checked
};

// Used in place of a null pointer, so that FixtureState can call the chosen function without a
// further test.
void NoSettings(TExternalSetupRec&) {}
void NoPath(TNcWriterState&) {}
// X alone marks the start point as not set. Y stays at 6, yet cases such as dialect 22 then expect
// X12.5 Y8, both taken from the first move.
void StartNotSet(TExternalSetupRec& s) { s.ParkPosX = -9999; }
// Gives a radius of 20 and 2 x 57.29578 / 40, about 2.8648 degrees per millimetre; both show up in
// the expected lines.
void Cylinder40(TExternalSetupRec& s) { s.RotaryDiameter = 40; }

// The fixture: no block numbers, safe height 10, coolant on, start point
// (5, 6), no cylinder; a path file whose first tool is 7 at 18000 rpm named
// V30, with clearance 10, extents (0, 0) to (20, 20) and 3 mm deep, and the
// first move at (12.5, 8).
std::unique_ptr<TNcWriterState> FixtureState(const SetupCase& c) {
  // The settings are changed inside MakeNcState because the state derives values from them while
  // it is built, such as the cylinder modes and the wrapped axis. Setting a diameter on the
  // finished state would leave those values behind.
  auto nc = MakeNcState(c.dialect, [&](TExternalSetupRec& s) {
    s.BlockNumbering = 0;
    s.ClearanceZ = 10;
    s.CoolantOn = 1;
    s.ParkPosX = 5;
    s.ParkPosY = 6;
    s.RotaryDiameter = 0;
    // One case sets this to 5 while writing dialect 25, which turns the tool word from a number
    // into the name.
    s.CurrentDialect = 0;
    (c.settings ? c.settings : NoSettings)(s);
  });
  nc->NcProgramName = "TEST";
  nc->NcFirstToolNumber = 7;
  nc->NcFirstSpindle = 18000;
  // The upper Z of several blanks is 1.1 times this value, so 10 gives the Z11 in the tables.
  nc->NcFirstClearance = 10;
  // The blanks at the end are deliberate: expected lines such as T="V30" show the name without
  // them.
  nc->NcToolName = "V30   ";
  nc->NcPathBox.Min = TElementRec{0, 0, 0, -3};
  nc->NcPathBox.Max = TElementRec{0, 20, 20, 0};
  // Differs from the start point (5, 6) in both axes, so that the expected lines show which of the
  // two a block used.
  nc->NcFirstMove = TElementRec{11, 12.5f, 8, 0};
  (c.path ? c.path : NoPath)(*nc);
  return nc;
}

// The set-up block alone, from the position the program start gives it.
std::string SetupBlockText(TNcWriterState& nc) {
  const TExternalSetupRec& s = nc.NcSetup;
  // The last position keeps the safe height with its sign reversed: a height of 10 is stored as
  // -10, while the lines read Z10. The start point is copied even when X is -9999, and the block
  // then decides what replaces it.
  nc.NcLastPos = TElementRec{0, s.ParkPosX, s.ParkPosY, -s.ClearanceZ};
  // On a cylinder the wrapped axis has no known position yet. The X and Y tests exclude each
  // other, so the other axis keeps its start value.
  if (nc.NcCylinderMode && nc.NcWrapAxis == 1) nc.NcLastPos.X = kNcPositionNotSet;
  if (nc.NcCylinderMode && nc.NcWrapAxis == 2) nc.NcLastPos.Y = kNcPositionNotSet;
  const char* block = SetupBlockTemplate(nc.NcDialect);
  EXPECT_NE(block, nullptr) << "dialect " << nc.NcDialect;
  // EXPECT_NE reports a missing block but does not stop, so the null pointer has to be kept away
  // from RunStartTemplate. The buffer text is returned either way, and the comparison goes on from
  // there.
  if (block) RunStartTemplate(nc, block);
  return NcBufferText(nc);
}

// Turns the compact notation into program text: "T7|M6" becomes two lines, both closed by the
// case's line end.
std::string Expected(const SetupCase& c) {
  std::string text, line;
  for (const char* p = c.lines;; ++p) {
    // The terminating zero is handled like a separator, so the last line is written too before the
    // loop ends. The loop has no condition of its own for that reason.
    if (*p == '|' || *p == 0) {
      text += line + c.end;
      line.clear();
      if (*p == 0) break;
    } else {
      line += *p;
    }
  }
  return text;
}

// Runs the cases from first up to, but not including, last. A failed check does not stop the loop,
// so one run shows all the dialects that differ.
void CheckCases(const SetupCase* first, const SetupCase* last) {
  for (const SetupCase* c = first; c != last; ++c) {
    SCOPED_TRACE(::testing::Message() << "dialect " << c->dialect << ": " << c->what);
    // A new state for each case, since running a block changes the last position, the tool call
    // and the text buffer.
    auto nc = FixtureState(*c);
    // Has to come before the checks below: this call runs the block that leaves those values
    // behind.
    EXPECT_EQ(SetupBlockText(*nc), Expected(*c));
    if (!std::isnan(c->lastX)) {
      // Compared exactly, which works because the expected positions are short binary fractions or
      // the very constant the state was given.
      EXPECT_EQ(+nc->NcLastPos.X, c->lastX);
    }
    if (!std::isnan(c->lastY)) {
      EXPECT_EQ(+nc->NcLastPos.Y, c->lastY);
    }
    if (c->toolCall >= 0) {
      EXPECT_EQ(nc->NcToolCallNumber, c->toolCall);
    }
  }
}

// Takes the length from the array type, so a case added to a table is run without a count to keep
// in step.
template <size_t N>
void CheckCases(const SetupCase (&cases)[N]) {
  CheckCases(cases, cases + N);
}

// The first case of a dialect in a table.
template <size_t N>
const SetupCase& CaseOf(const SetupCase (&cases)[N], int32_t dialect) {
  // Order matters: for a dialect with several cases the one listed first is returned, and the
  // checks after the tables build on that one.
  for (const SetupCase& c : cases)
    if (c.dialect == dialect) return c;
  ADD_FAILURE() << "no case of dialect " << dialect;
  // The failure above does not end the test, and a reference has to be returned, so the first
  // entry stands in.
  return cases[0];
}

TEST(SetupBlockFamilies, Heidenhain) {
  // The blank runs from the lower corner of the path box, Z-3, to X20 Y20 at 1.1 x 10 = 11.
  // Dialect 73 differs: its blank starts 5 deeper, at -3 - 5 = -8, and ends at Z0. In dialect 99 a
  // cylinder without start point takes the free axis from the first move and writes 0 for the
  // wrapped one: X12.5 Y0, or X0 Y8 with X wrapped. With Y wrapped, the last position keeps its
  // unset values although the line was written.
  const SetupCase cases[] = {
      {22, "blank from the path's depth and 1.1 x clearance", nullptr, nullptr,
       "BEGIN PGM TEST MM|BLK FORM0.1 Z X0 Y0 Z-3|BLK FORM0.2 X20 Y20 Z11|TOOL CALL 7 Z S18000"
       "|L R F M06|L X5 Y6 R FMAX M|L Z10 R FMAX M",
       "\r\n", 5, 6, 7},
      {22, "unset start point takes the first move", StartNotSet, nullptr,
       "BEGIN PGM TEST MM|BLK FORM0.1 Z X0 Y0 Z-3|BLK FORM0.2 X20 Y20 Z11|TOOL CALL 7 Z S18000"
       "|L R F M06|L X12.5 Y8 R FMAX M|L Z10 R FMAX M",
       "\r\n", 12.5f, 8},
      {1, "raw program line and every line ended by a star", nullptr, nullptr,
       "%TEST G71|G30 G17 X0 Y0 Z-3|G31 G90 X20 Y20 Z11|T7 G17 S18000 M06|G00 G40 G90 X5 Y6"
       "|G00 Z10",
       " *\r\n"},
      {47, "tool definition and M03 on the Z line", nullptr, nullptr,
       "BEGIN PGM TEST MM|BLK FORM 0.1 Z X0 Y0 Z-3|BLK FORM 0.2 X20 Y20 Z11|TOOL DEF 7 L0 R0"
       "|TOOL CALL 7 W S18000|L R F M06|L X5 Y6 R FMAX M|L Z10 R FMAX M03"},
      {68, "tolerance cycle", nullptr, nullptr,
       "CYCL DEF 32.0 TOLERANZ|CYCL DEF 32.1 T0.1|TOOL CALL 7 Z S18000|M3|M8|L X5 Y6 FMAX"
       "|L Z10 FMAX"},
      {70, "no blank form, feed 5000", nullptr, nullptr,
       "TOOL DEF 7 L0 R0|L R0 M06|TOOL CALL 7 W S18000|M8|L X5 Y6 F5000|L Z10 F5000 M03"},
      {73, "blank 5 below the depth, Z before XY", nullptr, nullptr,
       "BLK FORM 0.1 Z X0 Y0 Z-8|BLK FORM 0.2 X20 Y20 Z0|TOOL CALL 7 W S18000|L M6"
       "|L Z10 F MAX M03|L X5 Y6 F MAX M13"},
      {73, "empty tool-change word writes no L line",
       +[](TExternalSetupRec& s) { s.DialectParams[73].ToolChangeCode = 3; }, nullptr,
       "BLK FORM 0.1 Z X0 Y0 Z-8|BLK FORM 0.2 X20 Y20 Z0|TOOL CALL 7 W S18000"
       "|L Z10 F MAX M03|L X5 Y6 F MAX M13"},
      {93, "no Z line", nullptr, nullptr,
       "BLK FORM 0.1 Z X0 Y0 Z-3|BLK FORM 0.2 X20 Y20 Z11|TOOL DEF 7 L0 R0|TOOL CALL 7 W S18000"
       "|L M06|M13|L X5 Y6 F MAX"},
      {99, "cylinder without start point: wrapped Y at 0",
       +[](TExternalSetupRec& s) { s.RotaryDiameter = 40; s.ParkPosX = -9999; }, nullptr,
       "BLK FORM 0.1 Z X0 Y0 Z-3|BLK FORM 0.2 X20 Y20 Z11|M126|TOOL CALL 7 Z S18000|M3|M8"
       "|L X12.5 Y0 FMAX|L Z10 FMAX",
       "\r\n", -9999, kNcPositionNotSet},
      {99, "cylinder, X wrapped", +[](TExternalSetupRec& s) {
         s.RotaryDiameter = 40;
         s.ParkPosX = -9999;
         // Axis 1 is X. Left at its default, the wrapped axis is Y, as in the case before this
         // one.
         s.DialectParams[99].RotaryWrappedAxis = 1;
       },
       nullptr,
       "BLK FORM 0.1 Z X0 Y0 Z-3|BLK FORM 0.2 X20 Y20 Z11|M126|TOOL CALL 7 Z S18000|M3|M8"
       "|L X0 Y8 FMAX|L Z10 FMAX"},
      {99, "no cylinder, no start point", StartNotSet, nullptr,
       "BLK FORM 0.1 Z X0 Y0 Z-3|BLK FORM 0.2 X20 Y20 Z11|M126|TOOL CALL 7 Z S18000|M3|M8"
       "|L X12.5 Y8 FMAX|L Z10 FMAX",
       "\r\n", 12.5f, 8},
      {105, "cylinder on rotary axis C ends with its reset",
       +[](TExternalSetupRec& s) { s.RotaryDiameter = 40; s.DialectParams[105].RotaryAxisLetter = 3; },
       nullptr,
       "BLK FORM 0.1 Z X0 Y0 Z-3|BLK FORM 0.2 X20 Y20 Z11|TOOL CALL 7 Z S18000|M3 M7|M126"
       "|L X5 Y6 F MAX|L Z10 F MAX M03|L C0 F MAX"},
      {114, "no cylinder: no axis reset", nullptr, nullptr,
       "BLK FORM 0.1 Z X0 Y0 Z-3|BLK FORM 0.2 X20 Y20 Z11|TOOL CALL 7 Z S18000|L M3|L M8"
       "|L X5 Y6 F MAX|L Z10 F MAX M03"},
  };
  CheckCases(cases);

  // Dialect 73 leaves the tool call unwritten for the first feed move.
  auto nc = FixtureState(CaseOf(cases, 73));
  // Called for what it does to the state; the text has already been compared with the table above.
  SetupBlockText(*nc);
  EXPECT_FALSE(nc->NcToolCallWritten);
}

TEST(SetupBlockFamilies, SiemensAndSpinner) {
  // Dialect 74 writes the drawing's X as Z and its Y negated as Y: the start point (10, 5) becomes
  // Z10 Y-5, while the last position stays (10, 5). Its diameter of 80 goes into TRACYL as it is
  // and into TRANS as the radius 40. Dialect 64 goes to the first move although a start point is
  // set. Dialect 35 records tool call 7 without writing a tool number, whereas 102 and 103 write
  // fixed lines and leave the tool call at 0.
  const SetupCase cases[] = {
      {74, "cylinder transformation; Z carries X, Y negated",
       +[](TExternalSetupRec& s) { s.RotaryDiameter = 80; s.ParkPosX = 10; s.ParkPosY = 5; },
       nullptr,
       "G0 X300 D0|G0 Z150 D0|G19 T07 D1 M7|SPOS[1]=0|TRACYL(80)|G54|TRANS X40|DIAMOF"
       "|G0 G40 G90 G94 Z0 Y0 S2=18000 M2=3|M7|G0 Z10 Y-5",
       "\r\n", 10, 5, 7},
      {74, "unset start point takes the first move, kept not negated",
       +[](TExternalSetupRec& s) { s.RotaryDiameter = 80; s.ParkPosX = -9999; }, nullptr,
       "G0 X300 D0|G0 Z150 D0|G19 T07 D1 M7|SPOS[1]=0|TRACYL(80)|G54|TRANS X40|DIAMOF"
       "|G0 G40 G90 G94 Z0 Y0 S2=18000 M2=3|M7|G0 Z12.5 Y-8",
       "\r\n", 12.5f, 8},
      {75, "face transformation", nullptr, nullptr,
       "G0 X300 D0|G0 Z150 D0|G17 T07 D1 M7|SPOS[1]=0|DIAMOF|TRANSMIT|G54"
       "|G0 G40 G90 G94 Z5 S2=18000 M2=3|M7|G0 X5 Y6"},
      {34, "blank line and M10", nullptr, nullptr,
       "G98 X0 Y0 Z-3 I20 J20 K11|T7 M6|S18000 M3|G00 Z10|G00 G40 G80 G90 G54 X5 Y6 M10"},
      {35, "only the tool change and no positioning", nullptr, nullptr, "M6", "\r\n", kNoCheck,
       kNoCheck, 7},
      {36, "unset start point", StartNotSet, nullptr,
       "L_KOPF|G00 Z10|G54|G00 G40 G90 X12.5 Y8|T=\"V30\" M6|S18000 M3", "\r\n", 12.5f, 8},
      {51, "set start point: G00", nullptr, nullptr, "G55 G00 Z10|G00 X5 Y6|T=\"V30\"|S18000 M3",
       "\r\n", 5, 6},
      {51, "unset start point: G0 to the first move", StartNotSet, nullptr,
       "G55 G00 Z10|G0 X12.5 Y8|T=\"V30\"|S18000 M3", "\r\n", 12.5f, 8},
      {64, "always the first move, after the op-158 Z", nullptr,
       +[](TNcWriterState& nc) { nc.NcOp158Z = 2.5f; },
       "TRANS Z2.5|T7 D1|L06|S18000 M3|G0 X12.5 Y8", "\r\n", 12.5f, 8},
      {72, "tool-change word as a line of its own", nullptr, nullptr,
       "T7|M6|S18000 M3|G54|TRANS Z1000|G00 Z10|M8|G00 G40 G90 X5 Y6"},
      {83, "high-speed set-up", nullptr, nullptr,
       "Z_HOCH|G501|G90 G40 G17|HSCCFG(1,0.030,3,0.30)|FFWON|SOFT|T7|M6|D1|M13 M46 M21"
       "|M3 S18000|G0 Z10|G0 X5 Y6|M8"},
      {102, "fixed lines, no tool", nullptr, nullptr,
       "G98|G01 E550 F12000|G54|G18|G01 X250 T00|Z150", "\r\n", kNoCheck, kNoCheck, 0},
      {103, "the same six lines", StartNotSet, nullptr,
       "G98|G01 E550 F12000|G54|G18|G01 X250 T00|Z150", "\r\n", kNoCheck, kNoCheck, 0},
  };
  CheckCases(cases);
}

TEST(SetupBlockFamilies, FanucType) {
  // The number formats are part of what is checked: the same 5 is X5.0 in dialect 42, X5. in 61
  // and X5 in 24, and tool 7 is T07 or T7. On the cylinder, dialect 32 writes the safe height as
  // X10., the start X as Z5. and the start Y as an angle: 6 mm x 2.8648 = 17.189 degrees, negated
  // to C-17.189. Without a cylinder it switches to G12.1 and writes X5. Y6. instead.
  const SetupCase cases[] = {
      {42, "H word of tool 7 with two digits", nullptr, nullptr,
       "G17 G21 G90 G40 G80 G98|G00 G91 G30Z0|G30X0Y0|M01|T07 M06|G90 G54"
       "|G00 X5.0 Y6.0 S18000 M03|G43 H07 Z10.0"},
      {42, "tool 12", nullptr, +[](TNcWriterState& nc) { nc.NcFirstToolNumber = 12; },
       "G17 G21 G90 G40 G80 G98|G00 G91 G30Z0|G30X0Y0|M01|T12 M06|G90 G54"
       "|G00 X5.0 Y6.0 S18000 M03|G43 H12 Z10.0"},
      {24, "M word first, every line ended by a semicolon", nullptr, nullptr,
       "G90 G40 G49 G17|M6 T7|G0 G43 H7 Z10|S18000 M3|G0 X5 Y6", ";\r\n"},
      {119, "tool word first", nullptr, nullptr,
       "G90 G40 G49 G17|T7 M6|G0 G43 H7 Z10|S18000 M3|G0 X5 Y6", ";\r\n"},
      {61, "a single tool is also the next tool", nullptr,
       +[](TNcWriterState& nc) {
         // The tool list holds tool 7 alone, so the T word at the end of the last line, which
         // names the next tool, comes round to T7 again.
         nc.NcToolCount = 1;
         nc.NcToolList[0].Station = 7;
       },
       "G17 G40 G49 G80 G90|T7|M6|S18000 M3|G0 G58 G43 X5. Y6. Z10. H7 T7 M8"},
      {38, "wire erosion: G92 at the first move when no start is set", StartNotSet, nullptr,
       "%|G92 X12.5 Y8.|(G41 D01 S1)|M22M23", "\r\n", 12.5f, 8, 7},
      {62, "always to X0 Y0 first", nullptr, nullptr,
       "G90|G94|G17|G0 G53 Z0|G0 X0 Y0|M5|T7|M6|S18000 M3", "\r\n", 0, 0},
      {60, "program number, modal codes and spindle only", nullptr, nullptr,
       "O0200|G17 G40 G80 G90 G94 G98|S18000 M3"},
      {32, "lathe face: G12.1 and the start in X and Y", nullptr, nullptr,
       "G40 G80 G90 G97 G98|G28 U0 W0|M201|T0700.0|S18000 M203|G50 H0.|G0 C0.|G12.1|G0 Z10."
       "|G0 X5. Y6.|M211"},
      {32, "lathe cylinder surface: safe height as X, start Y as C angle", Cylinder40, nullptr,
       "G40 G80 G90 G97 G98|G28 U0 W0|M201|T0700.1|S18000 M203|G50 W0. H0. U-40.|G0 X10."
       "|G0 Z5. C-17.189|M211"},
      {84, "tool number taken before the call", nullptr, nullptr,
       "G15 H01|G53 Z100. M5|T7 M6|G90 G0 X5. Y6. Z10.|S18000 M3", "\r\n", kNoCheck, kNoCheck,
       7},
      {85, "length offset after the positioning", nullptr, nullptr,
       "G54|G17|G90|T7 M6|S18000 M3|G0 X5 Y6|G43 Z3 H7|M8"},
      {26, "four decimals, one zero kept", StartNotSet, nullptr,
       "G90 G80 G40 G00 G21|T7 M6|G43H7|S18000 M3|G0 X12.5 Y8.0|G0 Z10.0", "\r\n", 12.5f, 8},
  };
  CheckCases(cases);
}

TEST(SetupBlockFamilies, Eckelmann) {
  // P2011 takes the cylinder radius, 20 for a diameter of 40, and 0 without a cylinder. With
  // numbering off, dialects 20 and 39 put the tool number in front of the tool line as N7; with
  // numbering on, that line has its running number N2 instead. In dialect 55, P2091 to P2096 hold
  // the lower and upper X, then Y, then Z of the blank: 0, 20, 0, 20, -3 and 11. Dialect 91 drops
  // its Z line when the start point is not set.
  const SetupCase cases[] = {
      {20, "cylinder radius, tool label, G115 at the end", Cylinder40, nullptr,
       ":P2011=20|N7 T7 M6|G17|G60 X0|G40|G90|P2000=18000 M03|G4 X3|G0 X5 Y6|G0 Z10|M8"
       "|G115 X0 A20"},
      {20, "numbered lines carry no tool label", +[](TExternalSetupRec& s) { s.BlockNumbering = 1; },
       nullptr,
       "N1 :P2011=0|N2 T7 M6|N3 G17|N4 G60 X0|N5 G40|N6 G90|N7 P2000=18000 M03|N8 G4 X3"
       "|N9 G0 X5 Y6|N10 G0 Z10|N11 M8"},
      {39, "five axes: B0 and M114", nullptr, nullptr,
       ":P2011=0|N7 T7 M6|G17|G60 X0|G40|G90|P2000=18000 M03|G4 X3|G0 X5 Y6|G0 Z10 B0|M8|M114"},
      {55, "blank parameters; option word 1 drops the G115 line",
       +[](TExternalSetupRec& s) { s.RotaryDiameter = 40; s.SkipRotaryOffsetLine = 1; }, nullptr,
       ":P2011=20|P2091=0|P2092=20|P2093=0|P2094=20|P2095=-3|P2096=11|T7 M6|G17|G60 X0|G40|G90"
       "|P2000=18000 M03|G0 X5 Y6|G0 Z10|M8"},
      {59, "PASO", nullptr, nullptr,
       ":P2011=0|T7 M6|G17|G60 X0|G40|G90|G0 E18000 M3|G4 X3|G0 X5 Y6|G0 Z10|M8|M10"},
      {91, "unset start point: first move and no Z line", StartNotSet, nullptr,
       ":P2011=0|T7 M6|G17|G60 X0|G40|G90|G0 E18000 M3|M8|G4 X3|G0 X12.5 Y8", "\r\n", 12.5f, 8},
      {91, "set start point with Z line", nullptr, nullptr,
       ":P2011=0|T7 M6|G17|G60 X0|G40|G90|G0 E18000 M3|M8|G4 X3|G0 X5 Y6|G0 Z10"},
      {101, "fixed lines and M15, no tool word", nullptr, nullptr,
       "G17|G90|M160|G0 Z0|S2T0|G0 X0 Y-1|G22 L9055|S0T0|(HIER NULLPUNKTE EINGEBEN)|G0 X5 Y6"
       "|G193 X0 Y0 S1|S1T1|G1 F=P711 E=P713|M70|M15"},
      {108, "extra axes, unset start point", StartNotSet,
       +[](TNcWriterState& nc) { nc.NcHasOp131 = true; },
       "G150 Y8999 E63 Z1|T7 M6|G17|G40|G114 K=P781 B0 L2|E18000 M03|G60 X0 K1 E6|G0 X12.5 Y8"
       "|G0 Z10 B0|M8",
       "\r\n", 12.5f, 8},
      {109, "three axes", nullptr, nullptr,
       "G150 Y8999 E63 Z1|T7 M6|G17|G40|E18000 M03|G60 X0 K1 E6|G0 X5 Y6|G0 Z10|M8"},
  };
  CheckCases(cases);

  // The cylinder line switches the cylinder output off, not the axis line.
  auto nc = FixtureState(CaseOf(cases, 20));
  // The first case of dialect 20 is the one with the 40 mm cylinder, so both modes are on before
  // the block runs. NcCylinderMode going off afterwards is the work of the block, and the second
  // mode must survive it.
  SetupBlockText(*nc);
  EXPECT_FALSE(nc->NcCylinderMode);
  EXPECT_TRUE(nc->NcCylinderMode2);
  auto aux = FixtureState(CaseOf(cases, 101));
  SetupBlockText(*aux);
  // The block of dialect 101 has to leave this state at 0.
  EXPECT_EQ(aux->NcAuxState, 0);
}

TEST(SetupBlockFamilies, PcControllersAndEngraving) {
  // Shared by dialects 9 and 106, where a feed of 3 comes out as FASTVEL 50000. The plus turns the
  // lambda into the function pointer that the table's field holds.
  const auto rapid3 = +[](TExternalSetupRec& s) { s.IselFeed = 3; };
  // Dialect 9 writes positions times 1000, so X5 becomes X5000. Tool numbers 1001 and 1500 count
  // as drill heads: the tool and spindle lines vanish and the tool call stays 0. Dialect 80
  // divides by 25.4: 5 gives 0.1969 and 6 gives 0.2362, written negative, while the last position
  // stays in millimetres at (5, 6). Dialect 50 turns the usual rule round: a set start point sends
  // it to the first move, and an unset one writes no positioning at all.
  const SetupCase cases[] = {
      {9, "rapid speed in micrometres per second, no tool word", rapid3, nullptr,
       "FASTVEL 50000|FASTABS X5000 Y6000|FASTABS Z10000", "\r\n", 5, 6, 0},
      // The coolant state starts at 0, so there is nothing to switch off yet.
      {106, "no coolant-off line at the start", rapid3, nullptr,
       "FASTVEL 50000|FASTABS X5000 Y6000|FASTABS Z10000", "\r\n", 5, 6, 0},
      {25, "a drill head above 1000: neither tool nor spindle", nullptr,
       +[](TNcWriterState& nc) { nc.NcFirstToolNumber = 1001; },
       "G17|G90|G75|G00 X5. Y6.", "\r\n", kNoCheck, kNoCheck, 0},
      {113, "an ordinary tool", nullptr, nullptr, "G17|G90|G75|G00 T7|G97 S18000|G00 X5. Y6.",
       "\r\n", kNoCheck, kNoCheck, 7},
      {113, "a drill head above 1000", nullptr,
       +[](TNcWriterState& nc) { nc.NcFirstToolNumber = 1500; },
       "G17|G90|G75|G00 X5. Y6.", "\r\n", kNoCheck, kNoCheck, 0},
      {25, "tools by name when the last dialect asks so",
       +[](TExternalSetupRec& s) { s.CurrentDialect = 5; }, nullptr,
       "G17|G90|G75|G00 CV30|G97 S18000|G00 X5. Y6."},
      {81, "the XY positioning before and after the tool call", nullptr, nullptr,
       "G17|G90|G75|G0 X5. Y6.|G00 T7|G97 S18000|G0 X5. Y6."},
      {50, "a set start point sends it to the first move", nullptr, nullptr,
       "T7|S18000 M3|G0 X12.5 Y8", "\r\n", 12.5f, 8},
      {50, "no start point: no positioning", StartNotSet, nullptr, "T7|S18000 M3"},
      {100, "no start point: first X and Y 0", StartNotSet, nullptr,
       "%12345*%|G64 G17 G90|T7 M6|S18000 M3|M8|G0 X12.5 Y0", "\r\n", 12.5f, 0},
      {58, "trailing blank after the modal codes", nullptr, nullptr,
       "%12345*%|G64 G17 G90 |T7 M6|S18000 M3|M8|G0 X5 Y6"},
      {58, "numbered lines; the raw line keeps no number",
       +[](TExternalSetupRec& s) { s.BlockNumbering = 1; }, nullptr,
       "%12345*%|N1 G64 G17 G90 |N2 T7 M6|N3 S18000 M3|N4 M8|N5 G0 X5 Y6"},
      {115, "no start point: a rapid to the first clearance", StartNotSet,
       +[](TNcWriterState& nc) { nc.NcFirstClearance = 4; },
       "%|G21 G90|G64|T7 M6|M8|S18000 M3|G0 X12.5 Y8|G0 Z4", "\r\n", 12.5f, 8},
      // Its spindle speed travels in the Z word, so its S word is 0.
      {117, "no start point: no second rapid", StartNotSet,
       +[](TNcWriterState& nc) { nc.NcFirstClearance = 4; },
       "%|G21 G90|G64|T7 M6|M8|S0 M3|G0 X12.5 Y8", "\r\n", 12.5f, 8},
      {112, "spindle speed 0 without M3", nullptr,
       +[](TNcWriterState& nc) { nc.NcFirstSpindle = 0; },
       "G90 G40 G17|T7 M6|S0 M22|G0 X5 Y6|G0 Z10"},
      {44, "robot declarations and a PTP to the start", nullptr, nullptr,
       ";--------- Deklarationsteil ---------|EXT BAS (BAS_COMMAND :IN,REAL :IN )|DECL AXIS HOME|"
       "|;---------- Initialisierung ---------|BAS (#INITMOV,0 )"
       "|;Initialisierung von Geschwindigkeiten,|;Beschleunigungen, $BASE, $TOOL, etc."
       "|HOME={AXIS: A1 0,A2 -90,A3 90,A4 0,A5 0,A6 0}||;------------- Hauptteil ------------"
       "|PTP HOME  ; SAK-Fahrt, Homeposition||PTP {X 5 Y 6 Z 10}",
       "\r\n", kNoCheck, kNoCheck, 0},
      {80, "inches, Y negated", nullptr, nullptr,
       "M90|G90|G75|G0 X0.1969 Y-0.2362|G0 C7|G0 Z-0.3937|M12", "\r\n", 5, 6},
      {40, "tool-use check and the indented call", nullptr, nullptr,
       "if $nutze1==1|TT=7|S18000 M3|IF (( $Dia_Diff_d1 != 0 ) or ($rad_Diff_l1 != 0 ))"
       "| Xcall $laenge|ENDIF|SH|G0 X5 Y6"},
      {48, "KOSY spindle and outputs", nullptr, nullptr,
       "G74|M06 T7|M25 U7.5|M10 O6.1|M10 O2.1|G0 X5 Y6|G0 Z10"},
      {82, "no tool word", nullptr, nullptr, "G71 //in mm|S18000|G0 X5 Y6|G0 Z10"},
  };
  CheckCases(cases);

  // The isel start leaves the safe height as the last Z.
  auto nc = FixtureState(CaseOf(cases, 9));
  SetupBlockText(*nc);
  // Stored with the sign reversed, so the Z10000 written by the block stands here as -10.
  EXPECT_EQ(+nc->NcLastPos.Z, -10.0f);
  auto kinetic = FixtureState(CaseOf(cases, 115));
  SetupBlockText(*kinetic);
  // Without a start point, dialect 115 goes down to the path's first clearance of 4 and not to the
  // safe height of 10. The stored Z must follow that move, or the next one would start from the
  // wrong height.
  EXPECT_EQ(+kinetic->NcLastPos.Z, -4.0f);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
