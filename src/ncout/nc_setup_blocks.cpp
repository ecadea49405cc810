// The set-up block of every dialect: what an NC program holds between its
// header block and the first toolpath record (the notation is described in
// nc_start_blocks.h). One row per dialect or group of dialects that write
// the same block, grouped by controller family.
#include <vector>

#include "ncout/nc_start_blocks.h"

namespace zarn {

const std::vector<TNcBlockRow>& SetupBlockRows() {
  static const std::vector<TNcBlockRow> rows = {
      // --- HEIDENHAIN controllers ---

      // --- Siemens and Spinner controllers ---

      // --- FANUC-type controllers ---

      // --- Eckelmann controllers ---

      // --- PC controllers, engraving machines and the robot ---

      // --- Single machine makers and the plain dialect ---
      {"0", "{SL}|{first}|{T}{M6}|{S} M3|@FirstMoveLines:2"},
      {"2 78",
       "G90|@IncludeFile:ErgaenzKopf.PGM|G52|{first}|{T}|{S}|G0 X{X} Y{Y}|{F085}|G0 Z{Z}"
       "|G1 Z{Cl}{F}|{LPZcl}"},
      {"3", "raw:%{EOL}|{first}{T} {S}|@FirstMoveLines:2|{F0}"},
      {"4", "G90|R X{SX} Y{SY}|{first}|R Z10.|M05|G49 R|{T} M06|G48 R|M03{S} R Z{Z}"},
      {"5",
       "G98 X{WX0} Y{WY0} Z{Zmin} I{WX1} J{WY1} K{Ztop}|G54|{first}|{T}{M6}|{S} M3"
       "|@DwellLine|G0 G40 G90 X{FX} Y{FY}{LPfirstR}"},
      {"6",
       "raw:%12345*%{EOL}|{first}|G64 G17 G90{S} M3 {T}|{T}{M6}|{S} M3|@FirstMoveLines:2"},
      {"7", "raw:;{name}{EOL}|G90 G17|{first}|{T}{M6}|@FeedCycleLine|{S} M3|@FirstMoveLines:2"},
      {"8 10", "raw:%1{EOL}|G0 G90 X{SX} Y{SY} Z{Z}|G0 Z{Z}"},
      {"19", "raw:%1{EOL}|G0 G90 X{SX} Y{SY} Z{Z}|{first}|{M6} {T}|M100 {T}|{S}"},
      {"11", "raw:%PM{EOL}|raw:N9001{EOL}|G90|{first}|G18 {T}{M6}|G40 {S} M3|G0 X{-X} Z{Y}"},
      {"12", "G0|(UOT,1,X0,Y0,Z-240)|G17|M05 S0|G79 Z0|{first}|{T}{M6}|h{t}|M3 {S}|{C}|G0 G90"},
      {"13", "{first}{T} G17 {S}{M6}|@FirstMoveLines:2"},
      {"14", "{first}|{T} L31|M3 {S}|M41|@FirstMoveLines:2"},
      {"15 17", "{first}|{T}|{S} M3|@FirstMoveLines:2"},
      {"16", "{first}|{T}{M6}|{S}|@FirstMoveLines:2|{C}"},
      {"18", "raw:%{name},MX,|{first}|G90|G94|G54|G17|@FirstMoveLines:2|{T}|{M6}|G43|{S} M3"},
      {"21", "{first}|{T}{M6}|G0 X{SX} Y{SY}|G0 Z{Z}|{S} M3"},
      {"23", "{first}|G90|G01 G42"},
      {"29", "{first}|G90 G00 X{SX} Y{SY}"},
      {"30", "{first}|G00 X{FX} Y{FY}{LPfirstR}|G00 Z{Z}"},
      {"33",
       "G98 X{Xmin} Y{Ymin} Z{Zmin} I{Xmax} J{Ymax} K{Ztop}|{first}|{T}{M6}|{S} M3|G00 Z{Z}"
       "|G00 G40 G90 X{SX} Y{SY}"},
      {"49", "G0 G76 Z0 M5 M70|G22 V1|G54|G60 X0 Y0 Z0|{first}|{T}|{M6}|{S} M3|@FirstMoveLines:2"},
      {"52",
       "O1|{first}|G00 Z{Z}|[set]G00 X{SX} Y{SY}|[!set]G0 X{FX} Y{FY}{LPfirstR}|{T}{M6}|{S} M3"
       "|{C}"},
      {"53", "G17|G51|G54|{first}|{T}{M6}|G40 {S} M3|G0 X{X} Y{Y}"},
      {"97", "G17|G52|{first}|{T}{M6}|G40 {S} M3|@FirstMoveLines:0"},
      {"56", "{first}|G17|G90|{T}{M6}|{S} M3|{C}|G0 X{X} Y{Y}|G0 Z{Z}"},
      {"63", "G55|G92 X0 Y0 Z{Z158}|{first}|{T}{M6}|{S} M3|M62|G0 X{X} Y{Y}"},
      {"67", "G17|G52|{first}|{T}{M6}|{S} M3|{C}|G0 X{X} Y{Y}"},
      {"77",
       "raw:;{name}{EOL}|G90 G17|{first}|{T}{M6}"
       "|[aux1]G383|[aux1]G79|[aux1][zo1]G59 P3|[aux1][zo3]G54 P1|[aux1][!zo1][!zo3];G59 P3"
       "|[aux2]G188|[aux2]G79|[aux2][zo1]G59 P3|[aux2][zo3]G54 P1|[aux2][!zo1][!zo3];G59 P3"
       "|{S} M3|@FirstMoveLines:2"},
      {"79", "G0 X{X} Y{Y}|{first}{T} G17 {S}{M6}|G68 P3|@FirstMoveLines:2"},
      {"87", "{first}|G90|{T}{M6}|{S}|G00 X{X} Y{Y}|{C}"},
      {"98", "{first}|G90|{T}{M6}|G00 Z{Z} {S}|G00 X{X} Y{Y}|{C}"},
      {"92", "G17|{first}|{T}{M6}|{S} M03|M8|G04 Q8|G0 X{X} Y{Y}|[coolant]{C}"},
  };
  return rows;
}

}  // namespace zarn
