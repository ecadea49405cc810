// The opening of an NC program as data: per dialect the header block
// (program number or name lines and the comment lines that name the
// program, the dialect, the date, the cylinder and the tools) and the
// set-up block (modal codes, the first tool, spindle, coolant and the first
// rapid moves). The program start (nc_program_start.h) expands them.
//
// A block is one template string; its lines are separated by '|'.
//
//  * A line may start with conditions in brackets, each "[name]" or
//    "[!name]"; the line is skipped unless all of them hold:
//      set      the start point of the settings is set (both values > -9999)
//      coolant  coolant is on in the settings
//      cyl      cylinder output is on now (it can be switched off on the way)
//      cyl2     cylinder output as set up (never switched off)
//      lathe    the lathe writes on the cylinder surface
//      wrap1, wrap2          the wrapped linear axis is X / Y
//      axisA, axisB, axisC   the rotary axis letter
//      op131    the path file holds extra-axis records
//      ans31    the question of dialect 31 was answered yes
//      aux1, aux2, aux3      the tool-measuring mode
//      zo1, zo2, zo3         the work-offset mode
//      opt2104  the option word at byte 2104 of the settings is 1
//      bn0      no block numbers
//      tool1000 the tool number is 1000 or less
//      code2    the tool-change code of the dialect last chosen is 2
//      spin0    the spindle speed of the tool call is 0
//      aux      the auxiliary state of dialect 101 is not 0
//      hdr      header comments are on (the dialect last chosen)
//  * "raw:" after the conditions makes a raw line: the text as it is, never
//    numbered, ended by CR LF; a raw line whose template ends in "{EOL}"
//    ends with the dialect's line end instead. "raw:" alone is an empty line.
//  * "@Name" or "@Name:arg~arg~arg" runs a line routine instead of text;
//    arguments are separated by '~' and taken verbatim (blanks count).
//      FirstMoveLines:k   "G0 X.. Y.." by the start-point rule; k = 1 puts
//                         "G0 Z" + safe height before it, 2 after it
//      IncludeFile:name   the lines of that file as NC lines (none if missing)
//      DwellLine, FeedCycleLine, SpindleDwellLine, RotaryAxisLine, NutzeLine,
//      ToolVariableLines, CoolantOff
//      CylinderLine       ":P2011=" + radius and cylinder output off, or
//                         ":P2011=0"
//      Comments:k~O~C     the title, version and export lines, each O + text
//                         + C; k "raw" raw lines, "nc" NC lines
//      Standard:O~C       Comments:raw~O~C, Diameter:O~C, Tools:raw~O~C
//      Diameter:O~C       the cylinder diameter as a raw comment (cylinder
//                         output on, or dialect 74)
//      DiameterNc:O~C     the same as an NC line, with cylinder output only
//      Tools:k~O~C        one comment line per tool of the path file
//      UpperComments:O~C, UpperLine:text, UpperDiameter:O~C
//                         the same in capitals as NC lines
//      UserHeaderLines, SiemensFileHeader
//  * Otherwise the line is text in which "{name}" stands for a value; a
//    name ending in '!' drops the whole line when its value is empty. A line
//    whose text comes out empty writes nothing.
//      X, Y     the start point by the start-point rule: the settings'
//               start point when it is set, otherwise the path's first move
//               (the last position then becomes that move, rounded to the
//               dialect's grid, after the line); -X, -Y negated
//      SX, SY, -SX, -SY   the same (an unset start point is never written)
//      FX, FY, -FX, -FY   the path's first move
//      Z, -Z    the safe height       Cl   the first block's clearance height
//      T        tool word of the tool call      t    its number, t2 two digits
//      M6       tool-change word       S    spindle word      C   coolant word
//      F        feed word of the last feed      NT   dialect 61's next tool
//      N        "N" + tool number + " " without block numbers, else empty
//      name     program name           TN   tool name
//      Xmin, Ymin, Zmin, Xmax, Ymax, Zmax, Zmin-5, Zmax-Zmin   the path box
//      Ztop     1.1 x first clearance height + Zmax
//      WX0, WY0, WX1, WY1, WX1-WX0, WY1-WY0   the work area
//      d, d/2   the cylinder diameter and radius, compact
//      R        the cylinder radius     |d|  the diameter's magnitude
//      C0       start angle of the C axis: -(degrees per mm x start Y)
//      Z158     the Z of the path's last op-158 record
//      V        rapid speed in micrometres per second
//      0        zero in the dialect's notation     EOL  the dialect's line end
//      SL       the start line of the settings      date the date and two blanks
//      pn3      the program number as three digits with leading zeros
//      lb, rb   the braces "{" and "}"
//    Names that only change the writer state (and give no text):
//      first      the first tool: tool call number and spindle speed
//      firstNoCall   tool number and spindle speed of the first tool only
//      firstCall, firstSpin   the first tool's number / speed alone
//      takeTool   the tool call number becomes the tool number
//      tc0        the tool call is marked as not written
//      F0, F085   the last feed becomes 0 / 0.85
//      LP0        the last position X and Y become 0; LPY0 only Y
//      LPfirst    the last position X and Y become the first move
//      LPfirstR   the same, rounded to the grid
//      LPround    the last position X and Y rounded in place
//      LPstart    the last position X and Y become the start point
//      LPfx0      the last position X becomes the first move's X, Y 0
//      LPZsafe    the last Z becomes minus the safe height
//      LPZcl      the last Z becomes minus the first clearance height
//      LPcl       X, Y the first move and Z minus the clearance, rounded
//      cylOff     cylinder output off;  aux0, sci0, BI0 their states 0
//      BN9001, BN1   the next block number
//
// To add a dialect's block, add one row { "dialect numbers", "template" }
// to the table of its family in nc_setup_blocks.cpp (set-up blocks) or
// nc_header_blocks.cpp (header blocks); a dialect without a row writes no
// such block.
#pragma once

#include <cstdint>
#include <vector>

namespace zarn {

struct TNcBlockRow {
  const char* dialects;  // numbers separated by blanks
  const char* lines;     // the template
};

// The rows of the tables (in table order) and the template of a dialect
// (nullptr when no row names it; the first row wins).
const std::vector<TNcBlockRow>& SetupBlockRows();
const std::vector<TNcBlockRow>& HeaderBlockRows();
const char* SetupBlockTemplate(int32_t dialect);
const char* HeaderBlockTemplate(int32_t dialect);

}  // namespace zarn
