// The header block of every dialect: the program number or name lines a
// controller expects first and the comment lines that say what the program
// is (the notation is described in nc_start_blocks.h). Texts inside are in
// the DOS code page, so the umlauts are written as their bytes.
#include <vector>

#include "ncout/nc_start_blocks.h"

namespace zarn {

// Builds the table on the first call and hands out the same one on each later call. A row pairs a
// blank-separated list of dialect numbers with the block those dialects share; inside a block, |
// parts the entries. Every number from 0 to 119 stands in exactly one row, so a dialect that needs
// a header of its own must be taken out of its old list when it gets a new row. Dialect 78, for
// example, shares the block of dialect 2.
const std::vector<TNcBlockRow>& HeaderBlockRows() {
  // The order of entries within a block counts: dialect 34 has its % line ahead of @Standard,
  // dialects 46 and 56 have theirs after it. Some literals are split right after a byte escape, as
  // in "\x84" "che", because a hex escape takes in every hex digit that follows and would swallow
  // the c. Rows 102 and 103 use the ordinary @Tools entry beside their @Upper ones, since
  // ToolListComments picks capitals by those two dialect numbers itself; moving the rows to other
  // numbers would lose that.
  static const std::vector<TNcBlockRow> rows = {
      {"3 5 7 8 10 13 14 15 17 18 19 23 24 26 33 37 38 43 58 63 66 76 94 95 96 100 107 110 112 "
       "115 117 119",
       "@Standard:(~)"},
      {"0", "[hdr]@Standard:(~)"},
      {"1", "@Comments:raw~(~)|@Diameter:;(~)|@Tools:raw~;(~)"},
      {"2 78", "@Comments:nc~(~)|@DiameterNc:(~)|@Tools:nc~(~)"},
      {"4", "@Standard:%(~)"},
      {"6 21 27 30 31 41 45 47 54 60", ""},
      {"9 106", "IMF_PBL|@Comments:nc~;~|@Diameter:;~|@Tools:nc~;~"},
      {"11", "@Comments:raw~(~|@Diameter:(~)|@Tools:raw~(~)"},
      {"12", "@Comments:raw~;~|@Diameter:;~|@Tools:raw~;~"},
      {"16", "raw:%1"},
      {"20 39 59 91 108 109", "raw:%0001|@Standard:(~)"},
      {"22", "@Comments:nc~;~|@Diameter:;(~)|@Tools:nc~;(~)"},
      {"25 81 113", "M90|[hdr]@Comments:raw~//~|[hdr]@Diameter://~|[hdr]@Tools:raw~//~"},
      {"28", "raw:O0001;|@Standard:(~)"},
      {"29", "raw:%10"},
      {"32",
       "raw:O00000001|@Comments:raw~(~)"
       "|[lathe]raw:(Mantelfl\x84" "che Z/W[X], C/H[Y], X/U[Z], T32-Betrieb A-Code )"
       "|[!lathe]raw:(Planseite, kartesisch, T32-Betrieb A-Code )|@Diameter:(~)|@Tools:raw~(~)"},
      {"34 92 118", "raw:%|@Standard:(~)"},
      {"35", "raw:%|@UserHeaderLines"},
      {"36", "@Comments:nc~;~|@Diameter:;~|@Tools:nc~;~"},
      {"40 80", "@Comments:raw~//~|@Diameter://~|@Tools:raw~//~"},
      {"42", "raw:O0001|@Standard:(~)"},
      {"44", "raw:DEF TEST ( )|raw:|@Comments:raw~(~)|raw:"},
      {"46", "@Standard:(~)|raw:%%%%"},
      {"48", "raw:{date}|raw:Vornek|@Comments:raw~;~|@Diameter:;~|@Tools:raw~;~"},
      {"49",
       "raw:\x02\r|raw:(DFS,P 1234, Vornek,RWED)|@Comments:raw~(* ~ *)|@Diameter:(* ~ *)"
       "|@Tools:raw~(* ~ *)"},
      {"50", "@Standard:( ~ )"},
      {"51", "@SiemensFileHeader|@Comments:raw~;~|@Diameter:;~|@Tools:nc~;~"},
      {"52", "@Standard:[~]"},
      {"53", "raw:%PM|{BN9001}|@Comments:nc~(~)|@DiameterNc:(~)|@Tools:nc~(~)|{BN1}"},
      {"55", "raw:%{pn3} ({name})|@Standard:(~)"},
      {"56", "@Standard:(~)|raw:%1000"},
      {"57 65", "raw:O1233|@Standard:(~)"},
      {"61", "raw:\x12%|@Standard:(~)"},
      {"62", "@Standard:/*~*/"},
      {"64", "@Comments:nc~;~|@Diameter:;~|@Tools:raw~;~"},
      {"67", "raw:%PM|raw:N9001|@Standard:(~)"},
      {"68", "BEGIN PGM 9001 MM|@Comments:nc~;~|@Diameter:;~|@Tools:nc~;~"},
      {"69 73 93 99 105", "BEGIN PGM {name} MM|@Comments:nc~;~|@Diameter:;~|@Tools:nc~;~"},
      {"70 71 114", "BEGIN PGM {name} MM"},
      {"72 83", "raw:%_N_{name}_MPF|@Comments:nc~;~|@Diameter:;~|@Tools:nc~;~"},
      {"74",
       "%_N_{name}_MPF|@Comments:nc~;~|;Gravur auf Mantelflaeche|@Diameter:;~|@Tools:nc~;~"
       "|GETD(AX5)|TRANS|TRAFOOF|DIAMON|M48|SETMS()|SYNC_OFF|G0 Q1=20|G54"},
      {"75",
       "%_N_{name}_MPF|@Comments:nc~;~|;Gravur auf Stirnflaeche|@Diameter:;~|@Tools:nc~;~"
       "|GETD(AX5)|TRANS|TRAFOOF|DIAMON|M48|SETMS()|SYNC_OFF|G0 Q1=20|G54"},
      {"77",
       "@Standard:(~)|[aux1]raw:(Werkzeugvermessung mit Laser)"
       "|[aux2]raw:(Werkzeugvermessung mit Me\xE1" "dose)|[aux3]raw:(keine Werkzeugvermessung)"},
      {"79", "raw:[|raw:\"{name}\""},
      {"82", "% //Programmstart|@Comments:raw~//~|@Diameter://~|@Tools:raw~//~"},
      {"84", "raw:%|raw:O1|@Comments:nc~/~|@Diameter:/~|@Tools:nc~/~"},
      {"85 116", "raw:%|raw:O1233|@Standard:(~)"},
      {"86 101 111", "raw:%1|@Standard:(~)"},
      {"87", "@Standard:(~)|raw:%|raw:(&P01/0000)"},
      {"88", "raw:%1234 ({name})|@Standard:(~)"},
      {"89", "raw:O0001"},
      {"90", "raw:00001 ({name})|@Standard:(~)"},
      {"97", "raw:%PM9{pn3}|raw:N9{pn3}|{BN9001}|@Comments:nc~(~)|@DiameterNc:(~)|@Tools:nc~(~)|{BN1}"},
      {"98", "raw:&%{name}|raw:%|raw:(&%{name}/000000\")"},
      {"102",
       "%|{name}|@UpperComments:(~)|@UpperLine:(Gravur auf Mantelflaeche)|@UpperDiameter:(~)"
       "|@Tools:raw~(~)"},
      {"103", "%|{name}|@UpperComments:(~)|@UpperLine:(Gravur auf Stirnflaeche)|@Tools:raw~(~)"},
      {"104", "@Comments:raw~(~)|@Tools:raw~(~)"},
  };
  // The reference stays valid until the program ends, because the table is a static local. It is
  // const, so a caller can keep it but not change a row.
  return rows;
}

}  // namespace zarn
