/*
 * Writes the closing lines of an NC program, chosen by the dialect number in NcDialect.
 * WriteProgramEnd calls five steps in a fixed order, each a chain of tests on that number; a
 * number without a test gets no line from a step, except that retract and end position fall back
 * to a general move. The steps share the writer state: flags such as NcCompActive are cleared
 * together with the code that switches the function off, and NcLastPos supplies the axis values
 * that a move leaves alone.
 */
#include "ncout/nc_program_end.h"

#include <initializer_list>
#include <string>

#include "ncout/nc_coolant_lines.h"
#include "ncout/nc_header_lines.h"
#include "ncout/nc_motion.h"
#include "ncout/nc_move_words.h"
#include "ncout/nc_numbers.h"
#include "ncout/nc_output.h"
#include "ncout/nc_tool_words.h"

namespace zarn {

namespace {

bool In(int32_t d, std::initializer_list<int32_t> list) {
  for (int32_t n : list)
    if (n == d) return true;
  return false;
}

// Each text becomes a line of its own with block number and line end. It returns nothing, so a
// branch can end in a return of this call.
void Lines(TNcWriterState& nc, std::initializer_list<const char*> lines) {
  for (const char* line : lines) NcLineWrite(nc, line);
}

// A line written only while coolant is on in the settings.
void IfCoolant(TNcWriterState& nc, const char* line) {
  if (nc.NcSetup.CoolantOn != 0) NcLineWrite(nc, line);
}

// Bypasses block number and line end, so the text has to bring its own line end.
void Raw(TNcWriterState& nc, const std::string& text) { NcOutputAppend(nc, text); }

void CoolantSpindleCompensationOff(TNcWriterState& nc) {
  const int32_t d = nc.NcDialect;
  if (In(d, {0, 13, 14, 15})) return Lines(nc, {"M9", "S0"});
  // Here only M9 depends on the coolant setting; S0 is written in either case.
  if (d == 3) {
    IfCoolant(nc, "M9");
    return Lines(nc, {"S0"});
  }
  if (In(d, {4, 6, 7, 24, 33, 34, 36, 40, 41, 43, 51, 52, 65, 72, 77, 83, 85, 86, 89, 98, 99, 108,
             109, 110, 111, 119}))
    return IfCoolant(nc, "M9");
  if (d == 5 || d == 81) {
    // G40 is written only while compensation is active, and the flag is cleared with it so that
    // the state matches the program.
    if (nc.NcCompActive) {
      NcLineWrite(nc, "G40");
      nc.NcCompActive = false;
    }
    if (d == 5) IfCoolant(nc, "M9");
    return;
  }
  if (In(d, {8, 10, 19, 18})) return Lines(nc, {"M9", "M5"});
  if (d == 9 || d == 106) return CoolantOffLine(nc);
  if (d == 12) {
    // Cancelling compensation shares the line with the rapid move, so the move is written either
    // way and only G40 depends on the flag.
    NcLineWrite(nc, nc.NcCompActive ? "G0 G40 Z2" : "G0 Z2");
    nc.NcCompActive = false;
    IfCoolant(nc, "M37");
    return Lines(nc, {"G79 Z0", "G0 M05 S0", "h0"});
  }
  if (d == 16) return Lines(nc, {"M5", "M9"});
  if (d == 17) return Lines(nc, {"M9", "M5", "S0"});
  if (d == 28) {
    // Set before the two words are built, so that they are formed with tool call number 0.
    // WriteProgramEnd puts the number back after this step.
    nc.NcToolCallNumber = 0;
    // Kept in a variable because C++ does not fix which operand of + is evaluated first; this way
    // ToolWord runs before ToolChangeCodeWord.
    const std::string tool = ToolWord(nc);
    NcLineWrite(nc, tool + ToolChangeCodeWord(nc));
    return IfCoolant(nc, "M9");
  }
  if (d == 31) {
    if (nc.NcSciActive) {
      NcLineWrite(nc, "HCI");
      nc.NcSciActive = false;
    }
    return Lines(nc, {"SEO 111"});
  }
  if (In(d, {37, 58, 59, 60, 61, 62, 63, 64, 66, 68, 100, 107})) {
    IfCoolant(nc, "M9");
    return Lines(nc, {"M5"});
  }
  if (d == 39) {
    IfCoolant(nc, "M9");
    return WriteToolChange(nc, " B0");
  }
  if (d == 42) {
    NcLineWrite(nc, "G00 G91 G30Z0");
    return IfCoolant(nc, "M09");
  }
  if (d == 46 || d == 67) return Lines(nc, {"M5"});
  if (d == 48) return Lines(nc, {"M10 O6.0", "M10 O2.0"});
  if (d == 57) return NcLineWrite(nc, CoolantWordWithOptions(nc, false));
  if (d == 76) return Lines(nc, {"G53"});
  if (d == 79) return Lines(nc, {"S0", "G67 P3"});
  if (d == 80) return Lines(nc, {"M22"});
  if (d == 88) return Lines(nc, {"M9"});
  if (d == 90) return IfCoolant(nc, "M09");
  if (d == 92) return IfCoolant(nc, "M22");
  if (d == 101) {
    // M15 goes out only when NcAuxState is not 0; the state is 0 afterwards.
    if (nc.NcAuxState != 0) NcLineWrite(nc, "M15");
    nc.NcAuxState = 0;
    IfCoolant(nc, "M71");
    return Lines(nc, {"G1 E0", "G0 Z0"});
  }
  if (d == 116) {
    // Changes the setting itself before CoolantWord is called, and it stays 0 after the program
    // end.
    nc.NcSetup.CoolantOn = 0;
    return NcLineWrite(nc, CoolantWord(nc));
  }
}

void RetractToSafeHeight(TNcWriterState& nc) {
  const int32_t d = nc.NcDialect;
  // These dialects get no retract here. For 12 and 101 the step before has already written a Z
  // move.
  if (In(d, {12, 23, 35, 40, 50, 93, 101})) return;
  if (d == 62) return Lines(nc, {"G0 G53 Z0"});
  // With LiftBeforeRapid set, these two write no retract of their own.
  if ((d == 55 || d == 88) && nc.NcSetup.LiftBeforeRapid != 0) return;
  if (d == 70 || d == 71) NcLineWrite(nc, "L M9");
  TElementRec r = nc.NcLastPos;
  // Records count depth as positive, so a clearance of 5 above the surface is stored as -5. X and
  // Y stay at the last position.
  r.Z = -nc.NcSetup.ClearanceZ;
  const std::string pos = MoveWords(nc, r);
  // The move words are the same for all branches; only additions before or after them differ.
  // Dialect 108 adds B0 only when the last Y axis value is not 0.
  if (d == 26)
    WriteToolChange(nc, pos + " M9 ");
  else if (d == 74 || d == 75)
    WriteToolChange(nc, pos + " M27");
  else if (d == 108 && nc.NcLastAxes.Y != 0)
    WriteToolChange(nc, pos + " B0");
  else if (d == 118)
    WriteToolChange(nc, " G40" + pos);
  else
    WriteToolChange(nc, pos);
  // Dialect 73 switches off after the retract, whereas 70 and 71 do so before it.
  if (d == 73) NcLineWrite(nc, "L M09");
}

void SpindleAndHeadOff(TNcWriterState& nc) {
  const int32_t d = nc.NcDialect;
  if (In(d, {7, 27, 65, 77, 85, 86, 111, 116})) return Lines(nc, {"M5"});
  if (d == 20 || d == 39) return Lines(nc, {"M05", "M09"});
  if (In(d, {25, 113, 81})) {
    // Dialect 81 shares only the NcHeadDown part. Each code is written only if its state is set,
    // and the state is then cleared.
    if (d != 81 && nc.NcActiveHead != 0) {
      NcLineWrite(nc, "M48");
      nc.NcActiveHead = 0;
    }
    if (nc.NcHeadDown) {
      NcLineWrite(nc, "M22");
      nc.NcHeadDown = false;
    }
    return;
  }
  if (d == 32) {
    IfCoolant(nc, "M9");
    return Lines(nc, {"M212"});
  }
  if (d == 42) return Lines(nc, {"G30X0Y0 M05"});
  if (d == 56) return Lines(nc, {"M9"});
  if (In(d, {76, 115, 117})) {
    IfCoolant(nc, "M9");
    return Lines(nc, {"M5"});
  }
  if (d == 83) return Lines(nc, {"M5", "Z_HOCH", "M12 M47 M20", "G90 G40"});
  if (d == 88) return Lines(nc, {"M12", "M101"});
  // Dialect 112 gets M23 only when the spindle value is 0; otherwise this step adds nothing for
  // it.
  if (d == 112 && nc.NcSpindleOut == 0) return Lines(nc, {"M23"});
  if (d == 118) return Lines(nc, {"S0 M05 M09"});
}

// Only the axes whose end value is set (not negative) move; the other
// keeps its last position.
void EndPosition(TNcWriterState& nc) {
  const TExternalSetupRec& s = nc.NcSetup;
  const float endX = s.ToolChangePosX, endY = s.ToolChangePosY;
  // Zero is a valid end position; only a negative value means not set. With X at -1 and Y at 200,
  // only Y changes.
  const bool setX = endX >= 0, setY = endY >= 0;
  if (!setX && !setY) return;
  const int32_t d = nc.NcDialect;
  if (In(d, {12, 30, 35, 50, 60, 61, 64, 85, 89, 92, 101, 102, 103, 108, 116})) return;
  // The set values only decide whether G28 is written; they do not appear in it.
  if (d == 115 || d == 117) return Lines(nc, {"G28"});
  if (d == 100) {
    // Built by hand so that the line names just the axes that are set and no Z.
    std::string line = "G0";
    if (setX) line += " X" + NcNumberFormat(nc, endX);
    if (setY) {
      line += " Y" + NcNumberFormat(nc, endY);
      nc.NcLastPos.Y = endY;
    }
    return NcLineWrite(nc, line);
  }
  // RetractToSafeHeight can return for these two without using MoveWords, so the last Z is brought
  // to the clearance height here.
  if (d == 55 || d == 62) nc.NcLastPos.Z = -s.ClearanceZ;
  TElementRec r = nc.NcLastPos;
  r.Z = -s.ClearanceZ;
  if (setX) r.X = endX;
  if (setY) r.Y = endY;
  WriteToolChange(nc, MoveWords(nc, r));
}

// The order of the texts is the order in the program. cylinderWasOn has to be passed in because
// NcCylinderMode is already cleared by now.
void EndCodes(TNcWriterState& nc, bool cylinderWasOn) {
  const int32_t d = nc.NcDialect;
  const std::string eol = NcLineEnd(nc);
  const std::string endPgm = "END PGM " + nc.NcProgramName + " MM";
  if (d == 0) {
    NcLineWrite(nc, "M30");
    // NcLineWrite ignores an empty text, so an empty EndLine adds no line.
    return NcLineWrite(nc, StoredShortString(nc.NcSetup.EndLine));
  }
  if (d == 1) {
    NcLineWrite(nc, "M30");
    // Written raw because the line carries its own number, N9999; NcLineWrite could put a second
    // one in front.
    return Raw(nc, "N9999 %" + nc.NcProgramName + " G71" + eol);
  }
  if (d == 2 || d == 78) {
    IncludeFile(nc, "ErgaenzEnde.PGM");
    return Lines(nc, {"M9", "M30"});
  }
  if (d == 3) return Raw(nc, "#" + eol);
  if (d == 4) return Lines(nc, {"M2"});
  if (d == 6 || d == 41) {
    NcLineWrite(nc, "M30");
    // These closing marks must not get a block number, so they bypass NcLineWrite but still use
    // the dialect's line end.
    Raw(nc, "?" + eol);
    Raw(nc, "0000" + eol);
    return Raw(nc, std::string(1, '\x04') + eol);
  }
  if (d == 9 || d == 106) return Lines(nc, {"SPINDLE CW RPM0 TIME2000", "PROGEND"});
  if (d == 11) {
    NcLineWrite(nc, "M30");
    return Raw(nc, std::string(1, '\x04'));
  }
  if (d == 12) return Lines(nc, {"G79 Y0", "M30"});
  if (In(d, {13, 21, 30, 35, 48, 50})) return;
  if (d == 14) {
    NcLineWrite(nc, "M02");
    return Raw(nc, "!" + eol);
  }
  // A fixed CR LF, which does not follow the dialect's line end as the texts with eol do.
  if (d == 16) return Raw(nc, "%1\r\n");
  if (d == 18) return Lines(nc, {"G44", "M30"});
  if (d == 20 || d == 39) return Lines(nc, {"M101", "M30"});
  if (d == 22) {
    NcLineWrite(nc, "L R F M30");
    NcLineWrite(nc, endPgm);
    Raw(nc, "\x03\r\n");
    return Raw(nc, "\x1a");
  }
  if (In(d, {23, 25, 29, 80, 81, 113})) return Lines(nc, {"M02"});
  if (d == 26) return Lines(nc, {"G49", "M01", "M30"});
  if (d == 31) return Lines(nc, {"WTT 111", "@"});
  if (d == 32) {
    // G13.1 is left out when NcLatheCylinder is set; the other lines are the same in both cases.
    if (!nc.NcLatheCylinder) NcLineWrite(nc, "G13.1");
    return Lines(nc, {"G50 H0.", "G28 U0.", "G28 W0.", "M99"});
  }
  if (d == 34) return Lines(nc, {"M11", "M30"});
  if (d == 36) return Lines(nc, {"L_ENDE", "M30"});
  // Only the value 2 selects M99; other values give M30.
  if (d == 37 || d == 77) return Lines(nc, {nc.NcSetup.ProgramEndCode == 2 ? "M99" : "M30"});
  if (In(d, {38, 85, 94, 95, 110, 112, 116})) {
    NcLineWrite(nc, "M30");
    return Raw(nc, "%\r\n");
  }
  if (d == 40) return Lines(nc, {"Xcall $kontroll", "EndIf", "M30"});
  if (d == 42) return Lines(nc, {"M01", "M30"});
  if (d == 43) return Lines(nc, {"M98 P98", "M2"});
  if (d == 44) {
    // A blank line has to go out raw, since NcLineWrite writes nothing for an empty text.
    Raw(nc, "\r\n");
    return Lines(nc, {"PTP HOME", "END"});
  }
  if (d == 45) return Lines(nc, {"M30", "M02"});
  if (d == 46) {
    NcLineWrite(nc, "M30");
    return Raw(nc, "%%%%\r\n");
  }
  if (d == 47) {
    NcLineWrite(nc, "L R F M30");
    return NcLineWrite(nc, endPgm);
  }
  if (d == 49) {
    Lines(nc, {"G0 G76 Z0 M5 M70", "G76 Y1100", "M30"});
    Raw(nc, "\x03\r\r\n");
    return Raw(nc, "R\r\n");
  }
  // NcLineWrite drops one of the two blanks and writes a line with the other. A single blank would
  // give no line at all.
  if (d == 52) return Lines(nc, {"M30", "  "});
  if (d == 53) {
    Lines(nc, {"G54", "T0 M66", "M30"});
    return Raw(nc, std::string(1, '\x04'));
  }
  if (d == 54) {
    NcLineWrite(nc, "L R F M30 M31");
    return NcLineWrite(nc, endPgm);
  }
  if (d == 55) return Lines(nc, {"M05", "M09", "M101", "M30"});
  if (d == 56) return Lines(nc, {"S0 M5", "M30"});
  if (d == 59) {
    // Unlike NcCylinderMode, this flag is not cleared by WriteProgramEnd and can still be tested
    // here.
    if (nc.NcCylinderMode2) NcLineWrite(nc, "G115");
    Lines(nc, {"M05", "M11"});
    // The height goes out as text and is not negated, unlike the Z of a record.
    NcLineWrite(nc, "G0 Z" + NcNumberFormat(nc, nc.NcSetup.ClearanceZ));
    return Lines(nc, {"M101", "M99", "M30"});
  }
  if (d == 60 || d == 118) return Lines(nc, {"M30", "%"});
  if (d == 61) {
    Lines(nc, {"G00 G28 G91 Z0 Y0", "M30"});
    // Goes through NcLineWrite, so this closing mark can get a block number and has the dialect's
    // line end.
    return NcLineWrite(nc, "%\x14");
  }
  if (d == 62) return Lines(nc, {"M5", "M9", "M30"});
  if (d == 63) return Lines(nc, {"M5", "M99"});
  if (d == 64) return Lines(nc, {"M17"});
  if (d == 66) return Lines(nc, {"M30", "M5", "M2"});
  // The last text is fixed and does not contain NcProgramName.
  if (d == 68)
    return Lines(nc, {"TOOL CALL0", "CYCL DEF 32.0 TOLERANZ", "CYCL DEF 32.1", "M30",
                      "END PGM 9001 MM"});
  if (In(d, {69, 70, 71, 73, 93})) {
    NcLineWrite(nc, "L M30");
    return NcLineWrite(nc, endPgm);
  }
  if (d == 74)
    return Lines(nc, {"DIAMON", "TRANS", "TRAFOOF", "SETMS()", "G54", "G0 G95 X300 D0",
                      "G0 Z150 D0", "M2=5", "M30"});
  // Same lines as for 74, but with TRAFOOF first and DIAMON third.
  if (d == 75)
    return Lines(nc, {"TRAFOOF", "TRANS", "DIAMON", "SETMS()", "G54", "G0 G95 X300 D0",
                      "G0 Z150 D0", "M2=5", "M30"});
  if (d == 76) {
    NcLineWrite(nc, "M2");
    return Raw(nc, "\r\n");
  }
  if (d == 79) {
    NcLineWrite(nc, "M02");
    return Raw(nc, "]\r\n");
  }
  if (d == 84) {
    Lines(nc, {"M5", "M30"});
    return Raw(nc, "%\r\n");
  }
  if (d == 87 || d == 98) {
    NcLineWrite(nc, "M30");
    Raw(nc, "?\r\n");
    return Raw(nc, "0000\r\n");
  }
  if (d == 89) return Lines(nc, {"M99"});
  if (d == 90) {
    Lines(nc, {"M05", "G91 G28 Z0.", "G49", "M02"});
    return Raw(nc, "%\r\n");
  }
  if (d == 91) return Lines(nc, {"G115", "M05", "M09", "M11", "M101", "M99", "M30"});
  if (d == 92) return Lines(nc, {"M05", "G04 Q9", "M9", "M60", "M30"});
  if (d == 96) {
    NcLineWrite(nc, "M30");
    return Raw(nc, "%1\r\n");
  }
  if (d == 97) {
    Lines(nc, {"T0 M6", "G51", "M30"});
    return Raw(nc, std::string(1, '\x04'));
  }
  if (d == 99) {
    Lines(nc, {"TOOL CALL0", "M30"});
    return NcLineWrite(nc, endPgm);
  }
  if (d == 101) return Lines(nc, {"S2T0", "H52", "G0 X=P1778 Y-1", "G22 L9059", "M161", "M30"});
  if (d == 102) {
    Lines(nc, {"M61", "M9", "G107 C0", "G01 X250 T00 F12000", "G01 Z150", "M25", "G99", "M30"});
    return Raw(nc, "%\r\n");
  }
  if (d == 103) {
    Lines(nc, {"G113", "M61", "M9", "G01 X250 T00 F12000", "G01 Z150", "M25", "M30"});
    return Raw(nc, "%\r\n");
  }
  if (d == 105 || d == 114) {
    // The rotary axis goes back to 0 only if cylinder mode was on when the program end began.
    // Letters 1, 2 and 3 stand for A, B and C; another value writes no move.
    if (cylinderWasOn) {
      if (nc.NcRotaryAxisLetter == 1) NcLineWrite(nc, "L A0 F MAX");
      if (nc.NcRotaryAxisLetter == 2) NcLineWrite(nc, "L B0 F MAX");
      if (nc.NcRotaryAxisLetter == 3) NcLineWrite(nc, "L C0 F MAX");
    }
    NcLineWrite(nc, "L M30");
    return NcLineWrite(nc, endPgm);
  }
  if (d == 108) {
    // Depends on ScanPathFile having found an op 131 in the path.
    if (nc.NcHasOp131) NcLineWrite(nc, "G114");
    return Lines(nc, {"M101", "M30"});
  }
  if (d == 109) return Lines(nc, {"M101", "M30"});
  // Dialects whose whole end code is M30. A new dialect has to be listed here or get its own
  // branch, otherwise its program ends without one.
  if (In(d, {5, 7, 8, 10, 15, 17, 19, 24, 27, 28, 33, 51, 57, 58, 65, 67, 72, 82, 83, 86, 88, 100,
             104, 107, 111, 115, 117, 119}))
    return Lines(nc, {"M30"});
}

}  // namespace

void WriteProgramEnd(TNcWriterState& nc) {
  // Saved before the flag is cleared: the following moves are built with cylinder mode off, but
  // EndCodes needs the old value.
  const bool cylinderWasOn = nc.NcCylinderMode;
  nc.NcCylinderMode = false;
  CoolantSpindleCompensationOff(nc);
  // The first step may have set the call number to 0; it must be the current tool again before the
  // position lines are built.
  nc.NcToolCallNumber = nc.NcToolNumber;
  RetractToSafeHeight(nc);
  SpindleAndHeadOff(nc);
  // Comes after the retract, so where a dialect has both, the tool is lifted before it travels in
  // X and Y.
  EndPosition(nc);
  EndCodes(nc, cylinderWasOn);
}

}  // namespace zarn
