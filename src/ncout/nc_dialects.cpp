#include "ncout/nc_dialects.h"

#include <array>
#include <initializer_list>

#include "ncout/nc_settings.h"

namespace zarn {

namespace {

// A dialect number or a closed range of them.
struct Dialects {
  constexpr Dialects(int n) : first(n), last(n) {}  // NOLINT: lists read as plain numbers
  constexpr Dialects(int a, int b) : first(a), last(b) {}
  int first, last;
};

// Rows 0 to 119 are the dialects, row 120 the internal dialect 999.
constexpr int kRows = kDialectCount + 1;
constexpr int kInternalRow = kDialectCount;
using Table = std::array<TNcDialectTraits, kRows>;

template <typename Apply>
constexpr void For(Table& t, std::initializer_list<Dialects> list, Apply apply) {
  for (const Dialects& d : list)
    for (int n = d.first; n <= d.last; ++n) apply(t[n == kInternalDialect ? kInternalRow : n]);
}

// The rapid moves, tool changes and feed moves as line templates (the
// template notation is described in nc_motion.h).
constexpr void AddMotionRows(Table& t) {
  constexpr uint8_t T = kNcTake, C = kNcToolCallFlag, F = kNcFeedReset;
  auto change = [&t](std::initializer_list<Dialects> list, const char* lines, uint8_t state) {
    For(t, list, [&](auto& r) { r.changeLines = lines; r.changeState = state; });
  };
  auto rapid = [&t](std::initializer_list<Dialects> list, const char* lines) {
    For(t, list, [&](auto& r) { r.rapidLines = lines; });
  };

  // Rapid move lines (the tool unchanged); "G0{P}" for the others.
  rapid({1, 25, 30, 33, 36, 42, 45, 51, 52, 72, 87, 98, 113}, "G00{P}");
  rapid({4}, "R{P}");
  rapid({5}, "[comp-]G40|G0{P}");
  rapid({81}, "[comp-]G40|G00{P}");
  rapid({9}, "FASTABS{P}");
  rapid({106}, "@CoolantOffLine|FASTABS{P}");
  rapid({12}, "[tcw]{C}|[comp]G0 G40{P}|[!comp-]G0{P}");
  rapid({20, 39, 56, 108, 109}, "{F0}G0{P}");
  rapid({22, 47, 54}, "{F0}L{P} R FMAX M");
  rapid({31}, "[sci-]HCI|MOV{P}");
  rapid({40}, "G0 Z{Zc}|G0{XY}|G0{P}");
  rapid({44}, "PTP {lb}{P}{rb}");
  rapid({55}, "[lift]G0 Z{Zc}|[lift]G0{XY}|{F0}G0{P}");
  rapid({68, 69, 73, 93, 105, 114}, "{F0}L{P} F MAX");
  rapid({70, 71}, "{F0}L{P} F5000");
  rapid({99}, "{F0}L{P} FMAX");
  rapid({101}, "[m14]M15|{m14off}G0{P}");
  rapid({102, 103}, "G01{P} F12000");

  // Tool changes of the G-code dialects.
  change({0, 15, 94, 95, 96}, "G0 Z{Zc}|{T}{M}|{S} M3|G0{P}", T | C);
  change({1}, "G00 Z{Zc}|{T} G17{S}{M}|G00 G40 G90{P2}", T | C | F);
  change({2, 78},
         "G0 Z{Zc}|{T}|{S}|[rout]G0 X{x} Y{ParkY}|[rout]G0{XW}{YW}|[!rout]G0 X{x} Y{y}"
         "|{LPxy}{feed085}G1{P}{F}",
         T | C);
  change({3, 13}, "G0 Z{Zc}|{T} {S}|G0{P}", T | C);
  change({5}, "[comp-]G40|G0 Z{Zc}|{T}{M}|{S} M3|@DwellLine|G0{P}", T | C);
  change({6}, "G0 Z{Zc}|{T}{S}{M}|G0{P} M3", T | C);
  change({7}, "G0 Z{Zc}|{T}{M}|@FeedG188|{S} M3|[rout]G0 Y{ParkY}|G0{XY}|G0{P}", T | C);
  change({8}, "G0 Z{Zc}|{T}{S} M3|G0{P}", T | C);
  change({10}, "G0 Z{Zc}|[!skip-]{M}|{T}{S} M3|G0{P}", T | C);
  change({11}, "G0 Y{Zc}|{T} {S}{M}|G0{P}", T | C);
  change({12},
         "[comp]G0 G40 Z{Zc}|[!comp-]G0 Z{Zc}|[con]M37|M5 S0|h0|G79 Z0|{T}{M}|h{#}|M3 {S}|{C}"
         "|G0{P}",
         T | C);
  change({14}, "G0 Z{Zc}|{T} L31|M3 {S}|G0{P}", T | C);
  change({16, 17}, "G0 Z{Zc}|{T}|{S}|G0{P}|{C}", T | C);
  change({18}, "G0 Z{Zc}|{T}|{M}|G43|G0{P}|{S} M3", T | C);
  change({19}, "{M} {T}|{take}G0 Z{Zc}|{M} {T}|M101 {T}|{comp1}G56|{S}|G0{P}", T | C);
  change({21}, "G0 Z{Zc}|{T}{M}|{C}|{S} M3", T | C);
  // No sequence of their own: the tool is taken so that the rapid is not lost.
  change({23}, "G0{P}", T);
  change({36}, "G00{P}", T);
  change({24}, "G0 Z{Zc} M5|[con]M9|G49{M} {T}|G43 H{#} Z{Zc}|[con]{C}|{S} M3|G0{XYZ}", T | C);
  change({26}, "G0 Z{Zc} G49 M9|{T}{M}|G43H{#}|{S} M3|G0{P} {C}", T | C | F);
  change({27},
         "G0 Z{Zc} M5|[con]M9|[code4]{M}|[code4]{T}|[!code4]{M} {T}|G43 H{#} Z{Zc}|[con]{C}"
         "|{S} M3|G0{XYZ}",
         T | C);
  change({28, 89}, "G0 Z{Zc}|{T} {S}{M}|G0 G90{P2}", T | C);
  change({33, 34}, "G00 Z{Zc}|{T}{M}|{C}|{S}", T | C);
  change({35}, "{T}{M}|{C}|{S}", T | C);
  change({37}, "M5|G0 Z{Zc}|{T}{M}|{S} M3|G0{P}", T | C | F);
  change({41}, "G0 Z{Zc}|{T} {S}{M}|G0{P} M3", T | C);
  change({46}, "G0 Z{Zc}|{T} {S} M3|G0{P}", T | C);
  change({42},
         "G00 G91 G30Z0|[con]M09|G30X0Y0|G00 Z{Zc} M05|M01|{T}{M}|G90 G54|G00{XYZ} {S} M03"
         "|G43 H{h} Z{Zc}|[con]{C}",
         T | C);
  change({43}, "G0 Z{Zc}|[con]M9|{T}{M}|M3 {S}|H{#} Z{Zc}|E1 G0{XYZ}|[con]{C}", T | C);
  change({49}, "G0 Z{Zc}|{T}|{M}|{S} M3|G0{P}", T | C);
  change({50}, "G0 Z{Zc}|{T}|{M}|{S} M3|G0{XY}|G0{P}", T | C);
  change({51}, "G00 Z{Zc}|S0|{T}{M}|{C}|{S}", T | C);
  change({52}, "G00 Z{Zc}|{T}{M}|{C}|{S} M3", T | C);
  change({53, 97}, "G0 Z{Zc}|{T} {S}{M}|G0{XY}|G0{P}", T | C);
  change({56}, "G0 Z{Zc}|M9|{T}{M}|{S} M3|G0{P}|{C}", T | C | F);
  change({57}, "G0 Z{Zc}|{Coff57}|{T}{M}|{S} M3|G0{P}|{C}", T | C | F);
  change({58, 100}, "G0 Z{Zc}|{T} {S}{M}|G0{P} M3|{C}", T | C);
  change({60}, "G0 Z{Zc}|{S}{M}|G0 G90{P2}|{C}", T | C);
  change({61},
         "G0 Z{Zc}|M9|G00 G28 G91 Z0|{M}|G40 G49 G80 G90|{S} M3|{C}|G00 G58 G43{P} H{#} {t} {C}",
         T | C | F);
  change({62}, "G0 G53 Z0|[con]M9|G0 X0 Y0{LP0}|M5|{T}|{M}|{S} M3|G0{P}|{C}", T | C | F);
  change({63}, "G0 Z{Zc}|[con]M9|{T}{M}|{S} M3|G0{XY}|G0{P}|{C}|M62", T | C | F);
  change({64}, "G0 Z{Zc}|[con]M9|{T} D1|L06|{S} M3|G0{XY}|G0{P}|{C}", T | C | F);
  change({65}, "G0 Z{Zc}|[con]M9|{T}{M}|{S} M3|G0 X0 Y0|G43 Z3 H{#}|{C}|G0{XY}|G0{P}",
         T | C | F);
  change({67}, "G0 Z{Zc}|M5|{T}{M}|{S} M3|G0{XY}|G0{P}|{C}", T | C | F);
  change({72}, "M9|G00 Z{Zc}|S0|{T}|{M}|{C}|{S} M3|G00{P}", T | C);
  change({76}, "[con]M9|G0 Z{Zc}|{T}{M}|{S}|G0{P}|[con]{C}", T | C);
  change({77},
         "[con]M9|G0 Z{Zc}|{T}{M}|[aux1]G383|[aux1]G79|[aux2]G188|[aux2]G79|[aux12][zo1]G59 P3"
         "|[aux12][zo3]G54 P1|[aux12][!zo1][!zo3];G59 P3|{S} M3|[rout]G0 Y{ParkY}|G0{XY}|G0{P}",
         T | C);
  change({79}, "G0 Z{Zc}|G67 P3|{T} {S}|G68 P3|G0{P}", T | C);
  change({83}, "[con]M9|G0 Z{Zc}|M20|{T}|{M}|D1|M46 M21|M3 {S}|G0{P}|[con]{C}", T | C);
  change({84}, "G53 Z100. M5|{T}{M}|{S} M3|G90 G0 X{ParkX} Y{ParkY} Z{Zc}|G0{P}", T);
  change({85, 116}, "G0 Z{Zc}|[con]M9|{T}{M}|{S} M3|G0{XY}|G43 Z3 H{#}|{C}|G0{P}", T | C | F);
  change({86}, "G0 Z{Zc}|[con]M9|{T}{M}|{S} M3|{C}|G0{P}", T | C | F);
  change({87}, "G00 Z{Zc}{D}|{take}|[con]M9|{T}{M}|{S}|{C}|G00{P}", T | C | F);
  change({88}, "G0 Z{Zc}|M9|{T}{M}|{S} M3|M13|[ruse]G0 X0 Y0|G0{XY}|G0{P}|{C}", T | C | F);
  change({90},
         "G0 Z{Zc}|M05|M09|G91 G28 Z0.|G49|{T}{M}|{S} M03|G0 G43 G90 Z{Zc} H{#}|G0{P2}", T | C);
  change({92}, "G0 Z{Zc}|[con]M22|M05|G04 Q9|{T}{M}|{S} M03|G04 Q8|G0{P}|[con]{C}", T | C);
  change({98}, "[con]M9|G00 Z{Zc}|{T}{M}|G00 Z{Zc} {S}|{C}|G00{P}", T | C | F);
  change({104}, "G0 Z{Zc}|{S} M13", T | C);
  change({107}, "{T} {S}{M}|G0{P} M3|{C}", T | C);
  change({117}, "{T} {S}{M}|G0{XY}|G0{P} M3|{C}", T | C);
  change({110}, "G0 Z{Zc}|{T} {S}{M}|[rout]G0 Z{Zc}|[rout]G0 X0 Y0|[!rout]G0{XY}|G0{P} M3",
         T | C);
  change({111}, "{T}{M}|{S} M3|{C}|G0{P}", T | C | F);
  change({112}, "G0 Z{Zc}|[spin0]M23|{take}|{T}{M}|[!newspeed0]{S} M3|[newspeed0]{S}|G0{P}",
         T | C);
  change({115}, "G0 Z{Zc}|{T} {S}{M}|G0{XY}|G0{P} M3|{C}", T | C);
  change({118}, "M05 M09|G0 Z{Zc}|{T}{M}|G43|{S} M03|G0{P} M3|{C}", T | C);
  change({119}, "G0 Z{Zc} M5|[con]M9|G49 {T}{M}|G43 H{#} Z{Zc}|[con]{C}|{S} M3|G0{XYZ}", T | C);
  change({kInternalDialect}, "G0 Z{Zc}|G0{P}", T | C);

  // Heidenhain conversational controllers.
  change({22}, "L Z{Zc} R FMAX M|{T} {S}|L R F{M}|L{P2} R FMAX M", T | C | F);
  change({47}, "L Z{Zc} R FMAX M|TOOL DEF {#} L0 R0|{T} {S}|L R F{M}|L{P2} R FMAX M03",
         T | C | F);
  change({54}, "L Z{Zc} R FMAX M|{T} {S}|L{P2} R FMAX M03", T | C | F);
  change({68}, "L Z{Zc} FMAX|{T} {S}|M3|L{XY} FMAX|L{P2} FMAX|{C}", T | C | F);
  change({69}, "L Z{Zc} F MAX|TOOL DEF {#} L0 R0|{T} {S}|L{M}|L{P2} F MAX M03|{C}", T | C | F);
  change({70, 71}, "L Z{Zc} F5000 M9|TOOL DEF {#} L0 R0|L{M}|{T} {S}|L{P2} F5000 M03|{C}",
         T | C | F);
  change({73}, "L Z{Zc} F MAX|{T} {S}|L{M!}|L{XY} M13|L{P2} F MAX M03|{tc0}", T | F);
  change({93}, "TOOL DEF {#} L0 R0|{T} {S}|L M06|{C}", T | C | F);
  change({99},
         "L Z{Zc} FMAX|{T} {S}|M3|{C}{TC}|[rout][wrap1]L X0 FMAX|[rout][wrap2]L Y0 FMAX"
         "|[rout][!wrap1][!wrap2]L X0 Y0 FMAX|L{XY} FMAX|L{P} FMAX",
         T | C | F);
  change({105}, "L Z{Zc} F MAX|TOOL DEF {#} L0 R0|{T} {S}|L{P2} F MAX M03|{C}", T | C | F);
  change({114}, "L Z{Zc} F MAX|TOOL DEF {#} L0 R0|{T} {S}|L{P2} F MAX M3|{C}", T | C | F);

  // isel intermediate format.
  change({9}, "[due9]FASTABS Z{Zc}{LPZc}|{T}|{S}|FASTABS{XY}{LPcopy}|FASTABS Z{z}", T | C | F);
  change({106},
         "@CoolantOffLine|[due9]FASTABS Z{Zc}{LPZc}|{T}|{S}|FASTABS{XY}{LPcopy}|FASTABS Z{z}"
         "|@CoolantOnLine",
         T | C | F);

  // Eckelmann controllers.
  change({20},
         "G0 Z{Zc}|M05|M09|{N}{T}{M}|{S} M03|@DwellBySpeed|[ruse]G0 X0 Y0|@RotaryOffsetLine"
         "|G0{XY}|G0{P}|{C}",
         T | C | F);
  change({39},
         "[due39]G0 Z{Zc}|M05|M09|{N}{T}{M}|M114|{S} M03|@DwellBySpeed|G0 X{ParkX} Y{ParkY}"
         "|G0 Z{Zc} B0|G0{P!}|{C}",
         T | C | F);
  change({55},
         "G0 Z{Zc}|M05|M09|{T}{M}|{S} M03|[ruse]G0 X0 Y0|[!skiprot]@RotaryOffsetLine|G0{XY}"
         "|G0{P}|{C}",
         T | C | F);
  change({59},
         "G0 Z{Zc}|G115|M05|M09|M11|{T}{M}|G0{S} M3|@DwellBySpeed|[ruse]G0 X0 Y0{LP0}"
         "|@RotaryOffsetLine|G0{XY}|G0{P}|{C}|M10",
         T | C | F);
  change({66},
         "G0 Z{Zc}|{T}{M}|G0{S} M3|@DwellBySpeed|[ruse]G0 X0 Y0{LP0}|G0{XY}|G0{P}|{C}",
         T | C | F);
  change({91},
         "G0 Z{Zc}|G0 X{TcX} Y{TcY}|G115|M05|M09|M11|{T}{M}|G17|G60 X0|G40|G90|G0{S} M3|{C}"
         "|@DwellBySpeed|G0 X{ParkX} Y{ParkY}|M10|G0 Z{Zc}|[ruse]G0 X0 Y0{LP0}"
         "|@RotaryOffsetLine|G0{P}",
         T | C | F);
  change({101}, "[m14]M15|{m14off}G0{P}", T);
  change({108},
         "[due39]G0 Z{Zc}|M05|[con]M09|{T}{M}|[op131]G114 K=P781 B0 L2|{S} M3"
         "|G0 X{ParkX} Y{ParkY}|G0 Z{Zc} B0|G0{P!}|{C}",
         T | C | F);
  change({109},
         "[due39]G0 Z{Zc}|M05|[con]M09|{T}{M}|{S} M3|G0 X{ParkX} Y{ParkY}|G0 Z{Zc} B0|G0{P!}"
         "|{C}",
         T | C | F);

  // Engraving machines retracting to the negated clearance height.
  change({25, 113},
         "{takeSpeed}|[tool1000]{takeTool}|[tool1000]G00 Z{-Zc}|[tool1000][m22-]M22"
         "|[tool1000]{toolline}|[tool1000]G97 {S}|[tool1000]{TC}{C}|G00{R}|G00{P}",
         0);
  change({81}, "{take}|[comp-]G40|G00 Z{-Zc}|[m22-]M22|{toolline}|G97 {S}|{C}|G00{R}|G00{P}",
         T | C);
  change({82}, "G00 Z{-Zc}|{S}|{C}|G0{P}", T | C);
  change({45}, "G00 Z{-Zc}|G00 {T}|{S}", T);
  change({80}, "G0 Z{-Zc}|M22|{T}|M12|G0{P}", T | C);

  // Turning and turn-mill controllers.
  change({32},
         "[lathe]G0 X{Zc}|[lathe]M212|[lathe]G50 W0. H0. U0.|[lathe]G0 C0.|[lathe]G28 U0."
         "|[lathe]G28 W0.|[lathe]{T} {S} M203|[lathe]G50 W0. H0. U-{dabs}|[lathe]G0 C0."
         "|[lathe]G0 X{Zc}|[!lathe]G0 Z{Zc}|[!lathe]M212|[!lathe]G13.1|[!lathe]G28 U0."
         "|[!lathe]G28 W0.|[!lathe]{T} {S} M203|[!lathe]G0 Z{Zc}|[!lathe]G50 H0.|[!lathe]G0 C0."
         "|[!lathe]G12.1|[!lathe]M211",
         T | C);
  change({74},
         "G0 X{Zc}|DIAMON|TRANS|TRAFOOF|SETMS()|G54|G0 G95 X300 D0|G0 Z150 D0|G19 {T} D1 M7"
         "|SPOS[1]=0|TRACYL({d74})|G54|TRANS X{d74}|DIAMOF|G0 G40 G90 G94 Z0 Y0 {S} M2=3|{C}"
         "|G0{P}",
         T | C);
  change({75},
         "G0 Z{Zc}|TRAFOOF|TRANS|DIAMON|SETMS()|G54|G0 G95 X300 D0|G0 Z150 D0|G17 {T} D1 M7"
         "|SPOS[1]=0|DIAMOF|TRANSMIT|G54|G0 G40 G90 G94 Z5 {S} M2=3|{C}|G0{P}",
         T | C);
  change({102},
         "[!first]G01 X{Zc+d} F12000|[!first]M61|[!first]M9|[!first]G107 C0"
         "|[!first]G01 X250 T00 F12000|[!first]G01 Z150|[!first]M25|[first-]|{T}|G98"
         "|{S} M23 {C}|M60|G107 C{d/2}|G01{P} F12000",
         T);
  change({103},
         "[!first]G01 Z{Zc} F12000|[!first]G113|[!first]M61|[!first]M9"
         "|[!first]G01 X250 T00 F12000|[!first]G01 Z150|[!first]M25|[first-]|{T}|G98"
         "|{S} M23 {C}|M60|G112|G01{P} F12000",
         T);

  // Single controllers.
  change({4}, "R Z10.|M05|G49 R|{T} M06|G48 R|M03{S} R{P}", T | C);
  change({29, 30}, "{takeTool}G00{P}", 0);
  change({31}, "{takeTool}|[sci-]HCI|MOV{P}", 0);
  change({38}, "M21M24|G0{P}", 0);
  change({40},
         "G0 Z{Zc}|[con]M9|Xcall $kontroll|EndIf|@ToolUseCheck|{T}{M}|{S} M3|@ToolVariables"
         "|IF (( $Dia_Diff_d1 != 0 ) or ($rad_Diff_l1 != 0 ))|  Xcall $laenge|ENDIF|SH|G0{XY}"
         "|G0{P}",
         T | C);
  change({44}, "PTP {lb}{P}{rb}", 0);
  change({48}, "M10 O6.0|M10 O2.0|G0 Z{Zc}|M06 {T}|M25 {S}|M10 O6.1|M10 O2.1|G0{P}", T | C);

  // Feed moves: spindle word ("+ {S}" for the others) ...
  auto spindle = [&t](std::initializer_list<Dialects> list, const char* lines) {
    For(t, list, [&](auto& r) { r.feedSpindle = lines; });
  };
  spindle({2, 9, 31, 36, 51, 52, 78, 84}, "{S}");
  spindle({20, 39, 55, 56, 57, 108, 109}, "{S} M03");
  spindle({61, 62, 63, 64, 65, 66, 67, 72, 85, 86, 88, 116}, "{S} M3");
  spindle({59, 91}, "G0 {S} M3");
  spindle({25, 81, 113}, "G97 {S}");
  spindle({83}, "M3 {S}");
  spindle({101}, "G1{S}");
  spindle({21}, "+ {S} M3");
  // Kept with a blank in front: the move line joins it straight to the
  // coolant text ("M S9000", not "MS9000").
  spindle({22, 47, 54, 69, 70, 71, 73, 93, 105, 114}, "= {S}");
  spindle({68, 99, 38, kInternalDialect}, "");
  // ... feed word ("+{F}" for the others) ...
  auto feed = [&t](std::initializer_list<Dialects> list, const char* lines) {
    For(t, list, [&](auto& r) { r.feedFeed = lines; });
  };
  feed({9, 31}, "{F}");
  feed({101}, "G1{F}");
  feed({12}, "[g27-]+ G27|+{F}");
  feed({22, 47, 54, 69, 70, 71, 73, 93, 105, 114}, "={F}");
  feed({38}, "");
  // ... coolant word after a tool change ("+ {C}" for the others) ...
  auto coolant = [&t](std::initializer_list<Dialects> list, const char* lines) {
    For(t, list, [&](auto& r) { r.feedCoolant = lines; });
  };
  coolant({2, 9, 78}, "{C}");
  coolant({24, 43, 56, 119}, "[con]{C}");
  coolant({12}, "G0 {C!}|G1{P}{Pclear}");
  coolant({22, 47, 54, 69, 70, 71, 73, 105}, "= {C}");
  coolant({114}, "L M3|= {C}");
  coolant({25, 27, 29, 30, 31, 44, 45, 81, 82, 104, 113, kInternalDialect}, "{tc0}");
  coolant({21, 23, 38, 48, 49, 50, 74, 75, 76, 80, {92, 96}, 102, 103, 106, 118}, "");
  // ... and the move line ("G1{P!}" for the others).
  auto line = [&t](std::initializer_list<Dialects> list, const char* lines) {
    For(t, list, [&](auto& r) { r.feedLine = lines; });
  };
  line({1, 30, 33, 36, 42, 45, 51, 52, 72, 81, 87, 102, 103}, "G01{P!}");
  line({25, 113}, "[toolAbove1000]{takeTool}{T}|G01{P!}");
  line({9}, "MOVEABS{P}");
  line({106}, "@CoolantOnLine|MOVEABS{P}");
  line({22, 47, 54}, "L{P} R{kf}{kc}{ks}");
  line({69, 70, 71, 73, 93, 105, 114}, "L{P}{kf}{kc}{ks}");
  line({68, 99}, "L{P}");
  line({31}, "LIN{P!}");
  line({44}, "LIN {lb}{P!}{rb}");
  line({101}, "[!m14]M14|{m14on}G1{P!}");
  For(t, {31}, [](auto& r) { r.feedStart = "[!sci]SCI{sci1}"; });
  For(t, {22, 47, 54}, [](auto& r) { r.keepsLetters = true; });
}

constexpr Table BuildTable() {
  Table t{};
  using LE = NcLineEndKind;
  using BP = NcBlockPrefixKind;
  using BD = NcBlockDigitsKind;
  using N = NcNotation;
  using XW = NcXWordKind;
  using YW = NcYWordKind;
  using DW = NcDepthWordKind;
  using TW = NcToolWordKind;
  using TC = NcToolChangeKind;
  using SP = NcSpindleKind;
  using FE = NcFeedKind;
  using CO = NcCoolantKind;

  // Block numbers and line ends.
  For(t, {1}, [](auto& r) { r.blockLimit = 65535; });
  For(t, {9, 106}, [](auto& r) { r.blockLimit = 999999; });
  For(t, {30, 37, 40, 83}, [](auto& r) { r.blockLimit = 999999999; });
  For(t, {67}, [](auto& r) { r.blockLimit = 8999; });
  For(t, {87}, [](auto& r) { r.blockLimit = 9999; });
  For(t, {22, 47, 69, 70, 71, 73, 93, 105, 114}, [](auto& r) { r.firstBlock = 0; });
  For(t, {11, 12, 14}, [](auto& r) { r.numberingOverride = 1; });
  For(t, {44}, [](auto& r) { r.numberingOverride = 0; });
  For(t, {1}, [](auto& r) { r.lineEnd = LE::StarCrLf; });
  For(t, {24, 119}, [](auto& r) { r.lineEnd = LE::SemicolonCrLf; });
  For(t, {48}, [](auto& r) { r.blockPrefix = BP::None; r.blockDigits = BD::NoneInMode1; });
  For(t, {22, 47, 54, 68, 69, 70, 71, 73, 93, 99, 105, 114},
      [](auto& r) { r.blockPrefix = BP::Bare; });
  For(t, {74, 75}, [](auto& r) { r.blockPrefix = BP::Colon; });
  For(t, {9, 106}, [](auto& r) { r.blockDigits = BD::SixInMode1; });
  For(t, {87}, [](auto& r) { r.blockDigits = BD::Four; });

  // Number format and output grid.
  For(t, {25, 26, 45, 80, 81, 113}, [](auto& r) { r.gridFactor = 10000; });
  For(t, {48}, [](auto& r) { r.gridFactor = 100; });
  For(t, {9, 106}, [](auto& r) { r.notation = N::Micrometres; });
  For(t, {87}, [](auto& r) { r.notation = N::SignedMicrometres; });
  For(t, {23}, [](auto& r) { r.notation = N::ThreeKeepOne; });
  For(t, {25, 45, 81, 113}, [](auto& r) { r.notation = N::FourKeepPoint; });
  For(t, {26}, [](auto& r) { r.notation = N::FourKeepOne; });
  For(t, {31}, [](auto& r) { r.notation = N::TwoFixed; });
  For(t, {48}, [](auto& r) { r.notation = N::EightCharacters; });
  For(t, {80}, [](auto& r) { r.notation = N::Inches; });
  For(t, {4, 27, 28, 30, 32, 33, 38, 43, 60, 61, 84, 89, 90, 104, 116},
      [](auto& r) { r.wholeSuffix = NcWholeSuffix::Point; });
  For(t, {42, 118}, [](auto& r) { r.wholeSuffix = NcWholeSuffix::PointZero; });

  // Coordinate words.
  For(t, {11}, [](auto& r) { r.xWord = XW::Negated; r.yWord = YW::AsZ; r.depthWord = DW::NegAsY; });
  For(t, {44}, [](auto& r) { r.xWord = XW::Spaced; r.yWord = YW::Spaced; r.depthWord = DW::Spaced; });
  For(t, {74}, [](auto& r) { r.xWord = XW::AsZ; r.yWord = YW::Negated; r.depthWord = DW::NegAsX; });
  For(t, {102}, [](auto& r) { r.xWord = XW::AsZ; r.yWord = YW::RotaryC; r.depthWord = DW::DiameterX; });
  For(t, {103}, [](auto& r) { r.xWord = XW::Diameter; r.yWord = YW::PlainC; });
  For(t, {100}, [](auto& r) { r.yWord = YW::AsZ; });
  For(t, {80}, [](auto& r) { r.yWord = YW::Negated; });
  For(t, {25, 31, 45, 80, 81, 113}, [](auto& r) { r.depthWord = DW::PositiveZ; });
  For(t, {32}, [](auto& r) { r.depthWord = DW::Lathe; });
  For(t, {38, 93}, [](auto& r) { r.depthWord = DW::None; });
  For(t, {87}, [](auto& r) { r.depthWord = DW::NegZToolOffset; });
  For(t, {107, 111, 117}, [](auto& r) { r.depthWord = DW::Spindle; });
  For(t, {9, 12, 31, 106}, [](auto& r) { r.allAxes = true; });
  For(t, {9, 12, 106}, [](auto& r) { r.skipTinyMoves = true; });
  For(t, {39, 108}, [](auto& r) { r.angleWords = true; });

  // Tool words.
  For(t, {2, 78}, [](auto& r) { r.toolWord = TW::ZeroWhenCode2; });
  For(t, {6}, [](auto& r) { r.toolWord = TW::Offset1000; });
  For(t, {9, 106}, [](auto& r) { r.toolWord = TW::GetTool; });
  For(t, {12}, [](auto& r) { r.toolWord = TW::PlainG27; });
  For(t, {18}, [](auto& r) { r.toolWord = TW::WithD; });
  For(t, {22, 54, 68, 99, 105, 114}, [](auto& r) { r.toolWord = TW::ToolCallZ; });
  For(t, {47, 69, 70, 71, 73, 93}, [](auto& r) { r.toolWord = TW::ToolCallW; });
  For(t, {23, 29, 30, 31, 35, 38, 44, 82, 104, kInternalDialect},
      [](auto& r) { r.toolWord = TW::Empty; });
  For(t, {25, 113}, [](auto& r) { r.toolWord = TW::DrillHeads; });
  For(t, {32}, [](auto& r) { r.toolWord = TW::Lathe; });
  For(t, {36, 51}, [](auto& r) { r.toolWord = TW::Named; });
  For(t, {40}, [](auto& r) { r.toolWord = TW::TT; });
  For(t, {42, 74, 75, 87}, [](auto& r) { r.toolWord = TW::TwoDigits; });
  For(t, {60}, [](auto& r) { r.toolWord = TW::Comment; });
  For(t, {80}, [](auto& r) { r.toolWord = TW::G0C; });
  For(t, {81}, [](auto& r) { r.toolWord = TW::G00T; });
  For(t, {98}, [](auto& r) { r.toolWord = TW::G17T; });
  For(t, {102, 103}, [](auto& r) { r.toolWord = TW::Doubled; });
  For(t, {1, 42, 90, 118}, [](auto& r) { r.toolChange = TC::M06; });
  For(t, {22, 47, 54, 69, 70, 71, 105}, [](auto& r) { r.toolChange = TC::M06M; });
  For(t, {114}, [](auto& r) { r.toolChange = TC::LM; });
  For(t, {48, 93, kInternalDialect}, [](auto& r) { r.toolChange = TC::Silent; });

  // Spindle words.
  For(t, {4}, [](auto& r) { r.spindle = SP::Percent; });
  For(t, {5}, [](auto& r) { r.spindle = SP::Limited127; });
  For(t, {6, 8, 10, 19}, [](auto& r) { r.spindle = SP::Spaced; });
  For(t, {9, 106}, [](auto& r) { r.spindle = SP::Isel; });
  For(t, {20, 39, 55, 88}, [](auto& r) { r.spindle = SP::P2000; });
  For(t, {23, 29, 30, 35, 38, 44}, [](auto& r) { r.spindle = SP::Empty; });
  For(t, {{25, 28}, {32, 34}, 36, {40, 43}, 45, 46, {49, 52}, 60, 61, 72, 81, 84, 89, 90, 104,
          110, 112, 113, 118},
      [](auto& r) { r.spindle = SP::Integer; });
  For(t, {31}, [](auto& r) { r.spindle = SP::SixLines; });
  For(t, {37}, [](auto& r) { r.spindle = SP::Variable37; });
  For(t, {48}, [](auto& r) { r.spindle = SP::Kosy; });
  For(t, {59, 66, 91, 108, 109}, [](auto& r) { r.spindle = SP::E; });
  For(t, {74, 75}, [](auto& r) { r.spindle = SP::S2; });
  For(t, {76}, [](auto& r) { r.spindle = SP::M3; });
  For(t, {87, 98}, [](auto& r) { r.spindle = SP::PlusInteger; });
  For(t, {101}, [](auto& r) { r.spindle = SP::E713; });
  For(t, {107, 111, 117}, [](auto& r) { r.spindle = SP::Zero; });

  // Feed words.
  For(t, {3, 56}, [](auto& r) { r.feed = FE::MPerMin; });
  For(t, {4}, [](auto& r) { r.feed = FE::IntMmPerMin; });
  For(t, {9, 106}, [](auto& r) { r.feed = FE::Isel; });
  For(t, {13, kInternalDialect}, [](auto& r) { r.feed = FE::MmPerSec; });
  For(t, {25, 41, 58, 81, 100, 107, 113}, [](auto& r) { r.feed = FE::IntMmPerSec; });
  For(t, {{26, 28}, 30, {32, 34}, 36, {49, 52}, 60, 61, 72, 87, 89, 98, 104},
      [](auto& r) { r.feed = FE::IntMmPerMin; });
  For(t, {29, 35, 38, 44}, [](auto& r) { r.feed = FE::Empty; });
  For(t, {31}, [](auto& r) { r.feed = FE::Fed; });
  For(t, {37}, [](auto& r) { r.feed = FE::Variable37; });
  For(t, {48}, [](auto& r) { r.feed = FE::TenthsMmPerSec; });
  For(t, {80}, [](auto& r) { r.feed = FE::InchesPerSec; });
  For(t, {101}, [](auto& r) { r.feed = FE::F711; });

  // Coolant words.
  For(t, {0, 2, 3, 4, 5, 13, 24, 78, 108, 109, 119}, [](auto& r) { r.coolant = CO::M8Only; });
  For(t, {1, 22, 47, 54, 69, 73, 93}, [](auto& r) { r.coolant = CO::M13M03; });
  For(t, {6, 11, {14, 18}, 20, 26, 28, {32, 34}, 36, 37, {39, 41}, 43, {49, 53}, 56, {58, 68},
          {70, 72}, 76, 83, {85, 87}, 89, 91, 96, 97, 99, 100, 107, {110, 112}, 115, 117, 118},
      [](auto& r) { r.coolant = CO::M8M9; });
  For(t, {7, 55, 77}, [](auto& r) { r.coolant = CO::M7M8; });
  For(t, {8, 10, 19}, [](auto& r) { r.coolant = CO::M3M8; });
  For(t, {9, 106}, [](auto& r) { r.coolant = CO::Isel; });
  For(t, {12}, [](auto& r) { r.coolant = CO::M36; });
  For(t, {42, 90}, [](auto& r) { r.coolant = CO::M08M09; });
  For(t, {48}, [](auto& r) { r.coolant = CO::Kosy; });
  For(t, {57}, [](auto& r) { r.coolant = CO::Options57; });
  For(t, {74, 75}, [](auto& r) { r.coolant = CO::M7M27; });
  For(t, {88}, [](auto& r) { r.coolant = CO::M7M50M8; });
  For(t, {92}, [](auto& r) { r.coolant = CO::M12M22; });
  For(t, {98}, [](auto& r) { r.coolant = CO::M8Dwell; });
  For(t, {101}, [](auto& r) { r.coolant = CO::M70M71; });
  For(t, {102, 103}, [](auto& r) { r.coolant = CO::M7M9; });
  For(t, {105}, [](auto& r) { r.coolant = CO::M3M7; });
  For(t, {114}, [](auto& r) { r.coolant = CO::LM8; });
  For(t, {116}, [](auto& r) { r.coolant = CO::FourLines; });
  AddMotionRows(t);
  return t;
}

constexpr Table kTable = BuildTable();
constexpr TNcDialectTraits kUnlisted{};

}  // namespace

const TNcDialectTraits& DialectTraits(int32_t dialect) {
  if (dialect == kInternalDialect) return kTable[kInternalRow];
  if (dialect >= 0 && dialect < kDialectCount) return kTable[size_t(dialect)];
  return kUnlisted;
}

}  // namespace zarn
