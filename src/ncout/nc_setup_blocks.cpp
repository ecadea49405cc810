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
      {"1",
       "raw:%{name} G71{EOL}|G30 G17 X{Xmin} Y{Ymin} Z{Zmin}|G31 G90 X{Xmax} Y{Ymax} Z{Ztop}"
       "|{first}{T} G17 {S}{M6}|G00 G40 G90 X{SX} Y{SY}|G00 Z{Z}"},
      {"22",
       "BEGIN PGM {name} MM|BLK FORM0.1 Z X{Xmin} Y{Ymin} Z{Zmin}|BLK FORM0.2 X{Xmax} Y{Ymax} Z{Ztop}"
       "|{first}{T} {S}|L R F{M6}|L X{SX} Y{SY} R FMAX M|L Z{Z} R FMAX M"},
      {"47",
       "BEGIN PGM {name} MM|BLK FORM 0.1 Z X{Xmin} Y{Ymin} Z{Zmin}"
       "|BLK FORM 0.2 X{Xmax} Y{Ymax} Z{Ztop}|{first}TOOL DEF {t} L0 R0|{T} {S}|L R F{M6}"
       "|L X{SX} Y{SY} R FMAX M|L Z{Z} R FMAX M03"},
      {"54",
       "BEGIN PGM {name} MM|BLK FORM0.1 Z X{Xmin} Y{Ymin} Z{Zmin}|BLK FORM0.2 X{Xmax} Y{Ymax} Z{Ztop}"
       "|{first}{T} {S}|L X{X} Y{Y} R FMAX M|L Z{Z} R FMAX M03"},
      {"68",
       "CYCL DEF 32.0 TOLERANZ|CYCL DEF 32.1 T0.1|{first}{T} {S}|M3|{C}|L X{X} Y{Y} FMAX"
       "|L Z{Z} FMAX"},
      {"69",
       "BLK FORM 0.1 Z X{Xmin} Y{Ymin} Z{Zmin}|BLK FORM 0.2 X{Xmax} Y{Ymax} Z{Ztop}"
       "|{first}TOOL DEF {t} L0 R0|{T} {S}|L{M6}|{C}|L X{X} Y{Y} F MAX|L Z{Z} F MAX M03"},
      {"70",
       "{first}TOOL DEF {t} L0 R0|L R0{M6}|{T} {S}|{C}|L X{X} Y{Y} F5000|L Z{Z} F5000 M03"},
      {"71",
       "BLK FORM 0.1 Z X{Xmin} Y{Ymin} Z{Zmin}|BLK FORM 0.2 X{Xmax} Y{Ymax} Z{Ztop}"
       "|{first}TOOL DEF {t} L0 R0|L R0{M6}|{T} {S}|{C}|L X{X} Y{Y} F5000|L Z{Z} F5000 M03"},
      {"73",
       "BLK FORM 0.1 Z X{Xmin} Y{Ymin} Z{Zmin-5}|BLK FORM 0.2 X{Xmax} Y{Ymax} Z{Zmax}"
       "|{first}{T} {S}|L{M6!}|L Z{Z} F MAX M03|L X{X} Y{Y} F MAX M13|{tc0}"},
      {"93",
       "BLK FORM 0.1 Z X{Xmin} Y{Ymin} Z{Zmin}|BLK FORM 0.2 X{Xmax} Y{Ymax} Z{Ztop}"
       "|{first}TOOL DEF {t} L0 R0|{T} {S}|L M06|{C}|L X{X} Y{Y} F MAX"},
      // Without a start point on the cylinder the wrapped axis goes to 0.
      {"99",
       "BLK FORM 0.1 Z X{Xmin} Y{Ymin} Z{Zmin}|BLK FORM 0.2 X{Xmax} Y{Ymax} Z{Ztop}|M126"
       "|{first}{T} {S}|M3|{C}|[set]L X{SX} Y{SY} FMAX"
       "|[!set][cyl][wrap1]L X{0} Y{FY} FMAX{LPround}|[!set][cyl][wrap2]L X{FX} Y{0} FMAX{LPround}"
       "|[!set][cyl][!wrap1][!wrap2]L X{0} Y{0} FMAX{LPround}"
       "|[!set][!cyl]L X{FX} Y{FY} FMAX{LPfirstR}|L Z{Z} FMAX"},
      {"105",
       "BLK FORM 0.1 Z X{Xmin} Y{Ymin} Z{Zmin}|BLK FORM 0.2 X{Xmax} Y{Ymax} Z{Ztop}"
       "|{first}{T} {S}|{C}|M126|L X{X} Y{Y} F MAX|L Z{Z} F MAX M03"
       "|[cyl][axisA]L A0 F MAX|[cyl][axisB]L B0 F MAX|[cyl][axisC]L C0 F MAX"},
      {"114",
       "BLK FORM 0.1 Z X{Xmin} Y{Ymin} Z{Zmin}|BLK FORM 0.2 X{Xmax} Y{Ymax} Z{Ztop}"
       "|{first}{T} {S}|L M3|{C}|L X{X} Y{Y} F MAX|L Z{Z} F MAX M03"
       "|[cyl][axisA]L A0 F MAX|[cyl][axisB]L B0 F MAX|[cyl][axisC]L C0 F MAX"},

      // --- Siemens and Spinner controllers ---
      {"34",
       "G98 X{Xmin} Y{Ymin} Z{Zmin} I{Xmax} J{Ymax} K{Ztop}|{first}{T}{M6}|{S} M3|G00 Z{Z}"
       "|G00 G40 G80 G90 G54 X{SX} Y{SY} M10"},
      {"35", "{first}{T}{M6}|{S}"},
      {"36", "{first}L_KOPF|G00 Z{Z}|G54|G00 G40 G90 X{SX} Y{SY}|{T}{M6}|{S} M3"},
      {"51",
       "{first}G55 G00 Z{Z}|[set]G00 X{SX} Y{SY}|[!set]G0 X{FX} Y{FY}{LPfirstR}|{T}{M6}|{S} M3"},
      // Always to the path's first move, whatever the start point.
      {"64", "{first}TRANS Z{Z158}|{T} D1|L06|{S} M3|G0 X{FX} Y{FY}{LPfirstR}"},
      {"72", "{first}{T}|{M6}|{S} M3|G54|TRANS Z1000|G00 Z{Z}|{C}|G00 G40 G90 X{X} Y{Y}"},
      {"83",
       "{first}Z_HOCH|G501|G90 G40 G17|HSCCFG(1,0.030,3,0.30)|FFWON|SOFT|{T}|{M6}|D1"
       "|M13 M46 M21|M3 {S}|G0 Z{Z}|G0 X{X} Y{Y}|{C}"},
      // The cylinder surface: Z carries the drawing's X, Y its Y negated.
      {"74",
       "G0 X300 D0|G0 Z150 D0|{first}G19 {T} D1 M7|SPOS[1]=0|TRACYL({d})|G54|TRANS X{d/2}"
       "|DIAMOF|G0 G40 G90 G94 Z0 Y0 {S} M2=3|{C}|G0 Z{SX} Y{-SY}"},
      {"75",
       "G0 X300 D0|G0 Z150 D0|{first}G17 {T} D1 M7|SPOS[1]=0|DIAMOF|TRANSMIT|G54"
       "|G0 G40 G90 G94 Z5 {S} M2=3|{C}|G0 X{X} Y{Y}"},
      // No first tool: the tool stays 0.
      {"102 103", "G98|G01 E550 F12000|G54|G18|G01 X250 T00|Z150"},

      // --- FANUC-type controllers ---
      {"24", "{first}G90 G40 G49 G17|{M6} {T}|G0 G43 H{t} Z{Z}|{S} M3|G0 X{X} Y{Y}"},
      {"119", "{first}G90 G40 G49 G17|{T}{M6}|G0 G43 H{t} Z{Z}|{S} M3|G0 X{X} Y{Y}"},
      {"26", "{first}G90 G80 G40 G00 G21|{T}{M6}|G43H{t}|{S} M3|G0 X{X} Y{Y}|G0 Z{Z}"},
      {"27", "{first}G90 G54 G40 G17|{M6} {T}|G0 G43 H{t} Z{Z}|G0 X{SX} Y{SY}|{S} M3"},
      {"28 89", "{first}G17 G40 G80 G90 G94 G98|{T}{M6}|@FirstMoveLines:0|{S} M3"},
      {"60", "O0200|{first}G17 G40 G80 G90 G94 G98|{S} M3"},
      {"32",
       "{LPY0}{first}G40 G80 G90 G97 G98|G28 U0 W0|M201|{T}|{S} M203"
       "|[lathe]G50 W0. H0. U-{absd}|[lathe]G0 X{Z}|[lathe]G0 Z{SX} C{C0}"
       "|[!lathe]G50 H0.|[!lathe]G0 C0.|[!lathe]G12.1|[!lathe]G0 Z{Z}|[!lathe]G0 X{SX} Y{SY}"
       "|M211"},
      // Wire erosion: the tool number only, no spindle.
      {"38", "{firstCall}|raw:%|G92 X{SX} Y{SY}|(G41 D01 S1)|M22M23"},
      {"42",
       "{first}G17 G21 G90 G40 G80 G98|G00 G91 G30Z0|G30X0Y0|M01|{T}{M6}|G90 G54"
       "|G00 X{SX} Y{SY} {S} M03|G43 H{t2} Z{Z}"},
      {"43", "{first}G90 G80 G40 G17|{T}{M6}|M3 {S}|H{t} Z{Z}|E1 G0 X{SX} Y{SY}"},
      {"57", "{first}G54|G17|G90|{T}{M6}|{S} M3|{C}|G0 X{X} Y{Y}|G0 Z{Z}"},
      {"65",
       "{first}G54|G17|G90|G61.1|{T}{M6}|{S} M3|G0 X0 Y0|G43 Z3 H{t}|{C}|G0 X{X} Y{Y}|G0 Z{Z}"},
      {"85 116", "{first}G54|G17|G90|{T}{M6}|{S} M3|G0 X{X} Y{Y}|G43 Z3 H{t}|{C}"},
      {"61", "G17 G40 G49 G80 G90|{first}{T}|{M6}|{S} M3|G0 G58 G43 X{X} Y{Y} Z{Z} H{t} {NT} {C}"},
      {"62", "{first}G90|G94|G17|G0 G53 Z0|G0 X0 Y0{LP0}|M5|{T}|{M6}|{S} M3"},
      {"84", "{firstNoCall}G15 H01|G53 Z100. M5|{takeTool}{T}{M6}|G90 G0 X{SX} Y{SY} Z{Z}|{S} M3"},
      {"90", "{first}G90 G0 G17 G40|G49|{T}{M6}|{S} M03|G0 X{X} Y{Y}|G0 G43 Z{Z} H{t}|{C}"},
      {"118", "{first}G54 G17 G21|G40 G43 G90|{T}{M6}|G43|{C}|{S} M03|G94|G0 X{X} Y{Y}"},

      // --- Eckelmann controllers ---
      {"20",
       "@CylinderLine|{first}{N}{T}{M6}|G17|G60 X0|G40|G90|{S} M03|@SpindleDwellLine"
       "|G0 X{SX} Y{SY}|G0 Z{Z}|{C}|@RotaryAxisLine"},
      {"39",
       ":P2011=0|{first}{N}{T}{M6}|G17|G60 X0|G40|G90|{S} M03|@SpindleDwellLine|G0 X{SX} Y{SY}"
       "|G0 Z{Z} B0|{C}|M114"},
      {"55",
       "@CylinderLine|P2091={Xmin}|P2092={Xmax}|P2093={Ymin}|P2094={Ymax}|P2095={Zmin}"
       "|P2096={Ztop}|{first}{T}{M6}|G17|G60 X0|G40|G90|{S} M03|G0 X{X} Y{Y}|G0 Z{Z}|{C}"
       "|[!opt2104]@RotaryAxisLine"},
      {"59",
       "@CylinderLine|{first}{T}{M6}|G17|G60 X0|G40|G90|G0{S} M3|@SpindleDwellLine|G0 X{X} Y{Y}"
       "|G0 Z{Z}|{C}|M10|@RotaryAxisLine"},
      {"66", "{first}G17|G90|{T}{M6}|{S} M3|@SpindleDwellLine|G0 X{X} Y{Y}|G0 Z{Z}|{C}"},
      {"88", "{first}G90|G40|G17|G60 X0|{T}{M6}|{S} M3|M13|G0 X{X} Y{Y}|G0 Z{Z}|{C}"},
      {"91",
       "@CylinderLine|{first}{T}{M6}|G17|G60 X0|G40|G90|G0{S} M3|{C}|@SpindleDwellLine"
       "|[set]G0 X{SX} Y{SY}|[set]G0 Z{Z}|[!set]G0 X{FX} Y{FY}{LPfirstR}|@RotaryAxisLine"},
      {"101",
       "{first}G17|G90|M160|G0 Z0|S2T0|G0 X0 Y-1|G22 L9055|S0T0|(HIER NULLPUNKTE EINGEBEN)"
       "|G0 X{X} Y{Y}|G193 X0 Y0 S1|S1T1|G1 F=P711 E=P713|{C}|[aux]M15|{aux0}"},
      {"108",
       "G150 Y8999 E63 Z1|{first}{T}{M6}|G17|G40|[op131]G114 K=P781 B0 L2|{S} M03"
       "|G60 X0 K1 E6|G0 X{SX} Y{SY}|[op131]G0 Z{Z} B0|[!op131]G0 Z{Z}|{C}"},
      {"109",
       "G150 Y8999 E63 Z1|{first}{T}{M6}|G17|G40|{S} M03|G60 X0 K1 E6|G0 X{SX} Y{SY}"
       "|[op131]G0 Z{Z} B0|[!op131]G0 Z{Z}|{C}"},

      // --- PC controllers, engraving machines and the robot ---
      {"9", "FASTVEL {V}|FASTABS X{X} Y{Y}|[set]{LPstart}|FASTABS Z{Z}|{LPZsafe}"},
      {"106", "FASTVEL {V}|@CoolantOff|FASTABS X{X} Y{Y}|[set]{LPstart}|FASTABS Z{Z}|{LPZsafe}"},
      {"58 107", "raw:%12345*%{EOL}|{first}G64 G17 G90 |{T}{M6}|{S} M3|{C}|G0 X{X} Y{Y}"},
      {"100",
       "raw:%12345*%{EOL}|{first}G64 G17 G90|{T}{M6}|{S} M3|{C}|[set]G0 X{SX} Y{SY}"
       "|[!set]G0 X{FX} Y{0}{LPfx0}"},
      {"86 111", "{first}G17|G40 G50 G80 G90 G91.1|{T}{M6}|{S} M3|G0 X{X} Y{Y}|{C}"},
      {"115",
       "raw:%{EOL}|{first}G21 G90|G64|{T}{M6}|{C}|{S} M3|[set]G0 X{SX} Y{SY}"
       "|[!set]G0 X{FX} Y{FY}|[!set]G0 Z{Cl}{LPcl}"},
      {"117", "raw:%{EOL}|{first}G21 G90|G64|{T}{M6}|{C}|{S} M3|G0 X{X} Y{Y}"},
      // Stations above 1000 are drill heads: no tool call here.
      {"25 113",
       "{firstNoCall}G17|G90|G75|[tool1000]{takeTool}|[tool1000][code2]G00 C{TN}"
       "|[tool1000][!code2]{T}|[tool1000]G97 {S}|[set]G00 X{SX} Y{SY}"
       "|[!set]G00 X{FX} Y{FY}{LPfirstR}"},
      {"81",
       "{firstNoCall}G17|G90|G75|G0 X{X} Y{Y}|{takeTool}|[code2]G00 C{TN}|[!code2]{T}"
       "|G97 {S}|G0 X{X} Y{Y}"},
      {"31",
       "{first}!1 SBC 0 0|$1|VEL X10000 Y10000 Z2000|[ans31]SCZ XVV30 YVV31 ZVV32"
       "|[!ans31]SCZ X0.00 Y0.00 ZVV32|MOV X{SX} Y{SY}|MOV Z{-Z}|{S}|{sci0}"},
      {"37",
       "{first}G98 X{WX0} Y{WY0} Z{Zmin} I{WX1-WX0} J{WY1-WY0} K{Zmax-Zmin}|G0 G17 G90 Z{Z}"
       "|{T}{M6}|{S} M3|@FirstMoveLines:0"},
      {"40",
       "{first}|@NutzeLine|{T}{M6}|{S} M3|{BI0}|@ToolVariableLines"
       "|IF (( $Dia_Diff_d1 != 0 ) or ($rad_Diff_l1 != 0 ))|  Xcall $laenge|ENDIF|SH"
       "|G0 X{SX} Y{SY}"},
      {"41", "raw:%12345*%{EOL}|{first}G64 G17 G90 {S} M3 {T}|{T}{M6}|{S} M3|@FirstMoveLines:2"},
      {"44",
       ";--------- Deklarationsteil ---------|EXT BAS (BAS_COMMAND :IN,REAL :IN )|DECL AXIS HOME"
       "|raw:|;---------- Initialisierung ---------|BAS (#INITMOV,0 )"
       "|;Initialisierung von Geschwindigkeiten,|;Beschleunigungen, $BASE, $TOOL, etc."
       "|HOME={lb}AXIS: A1 0,A2 -90,A3 90,A4 0,A5 0,A6 0{rb}|raw:"
       "|;------------- Hauptteil ------------|PTP HOME  ; SAK-Fahrt, Homeposition|raw:"
       "|PTP {lb}X {SX} Y {SY} Z {Z}{rb}"},
      {"45", "{first}G17|G90|G75|{S}|G00 {T}|G00 X{SX} Y{SY}"},
      {"46", "{first}{T} {S} M3|G0 G40 G90 X{X} Y{Y}"},
      {"48", "G74|{first}M06 {T}|M25 {S}|M10 O6.1|M10 O2.1|@FirstMoveLines:2"},
      // A set start point sends it to the path's first move; otherwise no move.
      {"50", "{first}{T}{M6}|{S} M3|[set]G0 X{FX} Y{FY}{LPfirstR}"},
      {"76", "raw:%|G55|G0 X{X} Y{Y}|G0 Z{Z}|{first}{T}{M6}|G54|G43|{S}|[coolant]{C}"},
      {"80", "M90|G90|G75|G0 X{X} Y{-Y}|{first}{T}|G0 Z{-Z}|M12"},
      {"82", "G71 //in mm|{first}{S}|@FirstMoveLines:2"},
      {"94 95", "G90 G17|{first}{T}{M6}|{S} M03|@FirstMoveLines:0"},
      {"96", "G90 G21 G17|{first}{T}{M6}|{S} M03|@FirstMoveLines:0"},
      {"104", "{first}G0 Z{Z}|@FirstMoveLines:0|{S} M13"},
      {"110", "{first}G90 G40 G17|{T}{M6}|{S} M3|@FirstMoveLines:2"},
      {"112",
       "{firstCall}G90 G40 G17|{T}{M6}|{firstSpin}|[!spin0]{S} M3|[spin0]{S}"
       "|@FirstMoveLines:2"},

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
