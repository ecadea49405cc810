/*
 * Builds the opening of an NC program by expanding text templates picked by dialect number.
 * NcProgramStart runs the header template, sets the last position from the park position and
 * clearance height, runs the set-up template, and then fixes the tool number and clearance that
 * the toolpath records start from. A template is cut at '|' into lines; a line has its conditions
 * tested first and then goes to a named routine ('@') or through word substitution into the
 * output. Words may also change the shared writer state while giving empty text, so the order of
 * words and lines in a template matters.
 */
#include "ncout/nc_program_start.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "ncout/nc_coolant_lines.h"
#include "ncout/nc_dialects.h"
#include "ncout/nc_feed_moves.h"
#include "ncout/nc_header_lines.h"
#include "ncout/nc_numbers.h"
#include "ncout/nc_output.h"
#include "ncout/nc_start_blocks.h"
#include "ncout/nc_templates.h"
#include "ncout/nc_tool_words.h"
#include "ui/about_box.h"
#include "ui/number_fields.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

// Tested with a strict '>', so a park coordinate of exactly -9999 or below counts as not set.
constexpr float kStartNotSet = -9999.0f;
constexpr int16_t kTextRotaryDiameter = 222;
constexpr size_t kMostLine = 255;
constexpr size_t kMostToolName = 40;
const std::string kCrLf = "\r\n";

// --- Lookup of the block tables ------------------------------------------------------------

using TemplateIndex = std::array<const char*, kDialectCount>;

// A row names its dialects as numbers parted by blanks, and the first row to claim a dialect keeps
// it: "5 12" fills slots 5 and 12 unless an earlier row did. The index stores the rows' text
// pointers, not copies, so the texts must live as long as the index.
TemplateIndex BuildIndex(const std::vector<TNcBlockRow>& rows) {
  TemplateIndex index{};
  for (const TNcBlockRow& row : rows) {
    const char* p = row.dialects;
    while (*p) {
      char* end = nullptr;
      const long n = std::strtol(p, &end, 10);
      // No digits were read. This ends the list at trailing blanks or at a stray character, where
      // p would otherwise stand still and the loop would not end.
      if (end == p) break;
      // Numbers outside the table are skipped, and the rest of the row still counts.
      if (n >= 0 && n < kDialectCount && !index[size_t(n)]) index[size_t(n)] = row.lines;
      p = end;
    }
  }
  return index;
}

// Null stands both for a dialect number out of range and for a dialect without a row; callers must
// test for it.
const char* Lookup(const TemplateIndex& index, int32_t dialect) {
  return dialect >= 0 && dialect < kDialectCount ? index[size_t(dialect)] : nullptr;
}

// --- One expansion ---------------------------------------------------------------------------

struct Run {
  TNcWriterState& nc;
  // Cleared before each template line and read after it by RunStartTemplate.
  bool ruleUsed = false;  // a line took the start-point rule
};

// The park position counts as a pair: with either coordinate unset, both are replaced by the first
// move.
bool StartSet(const TNcWriterState& nc) {
  return nc.NcSetup.ParkPosX > kStartNotSet && nc.NcSetup.ParkPosY > kStartNotSet;
}

std::string Fmt(const TNcWriterState& nc, float v) { return NcNumberFormat(nc, v); }

// RoundToGrid changes its argument in place; the by-value parameter keeps the caller's field as it
// was.
float Rounded(const TNcWriterState& nc, float v) {
  RoundToGrid(nc, v);
  return v;
}

// The X or Y of the start-point rule.
float RuleValue(Run& run, bool y) {
  TNcWriterState& nc = run.nc;
  if (StartSet(nc)) return y ? nc.NcSetup.ParkPosY : nc.NcSetup.ParkPosX;
  // One use of X or Y is enough to make RunStartTemplate move both coordinates of the last
  // position.
  run.ruleUsed = true;
  return y ? nc.NcFirstMove.Y : nc.NcFirstMove.X;
}

std::string ToolNumberText(const TNcWriterState& nc) { return std::to_string(nc.NcToolCallNumber); }

const TDialectParamRec* LastParams(const TNcWriterState& nc) { return LastDialectParams(nc); }

// Answers one condition name from the current state. State words on earlier lines can change the
// answer, for example "cylOff" makes "cyl" false from then on.
bool Condition(Run& run, std::string_view name) {
  TNcWriterState& nc = run.nc;
  const TExternalSetupRec& s = nc.NcSetup;
  if (name == "set") return StartSet(nc);
  if (name == "coolant") return s.CoolantOn != 0;
  if (name == "cyl") return nc.NcCylinderMode;
  if (name == "cyl2") return nc.NcCylinderMode2;
  if (name == "lathe") return nc.NcLatheCylinder;
  if (name == "wrap1") return nc.NcWrapAxis == 1;
  if (name == "wrap2") return nc.NcWrapAxis == 2;
  if (name == "axisA") return nc.NcRotaryAxisLetter == 1;
  if (name == "axisB") return nc.NcRotaryAxisLetter == 2;
  if (name == "axisC") return nc.NcRotaryAxisLetter == 3;
  if (name == "op131") return nc.NcHasOp131;
  if (name == "ans31") return nc.NcDialect31Answer;
  if (name == "aux1") return s.AuxDevice == 1;
  if (name == "aux2") return s.AuxDevice == 2;
  if (name == "aux3") return s.AuxDevice == 3;
  if (name == "zo1") return s.ZeroOffsetChoice == 1;
  if (name == "zo2") return s.ZeroOffsetChoice == 2;
  if (name == "zo3") return s.ZeroOffsetChoice == 3;
  if (name == "opt2104") return s.SkipRotaryOffsetLine == 1;
  if (name == "bn0") return s.BlockNumbering == 0;
  // True up to and including 1000. Above that, ApplyMultiCamOffset reads the number as 1000 plus a
  // bit for the head.
  if (name == "tool1000") return nc.NcToolNumber <= 1000;
  if (name == "code2") {
    const TDialectParamRec* p = LastParams(nc);
    // Without a parameter record the condition is false, as it is for "hdr" below.
    return p && p->ToolChangeCode == 2;
  }
  if (name == "spin0") return nc.NcSpindleOut == 0;
  if (name == "aux") return nc.NcAuxState != 0;
  if (name == "hdr") {
    const TDialectParamRec* p = LastParams(nc);
    return p && p->HeaderComments == 1;
  }
  // A name no table may use: shows up in the program and in the tests.
  NcLineWrite(nc, "{?" + std::string(name) + "}");
  return false;
}

// A value of the notation, or a change of the writer state (empty text).
std::string Word(Run& run, std::string_view name) {
  TNcWriterState& nc = run.nc;
  const TExternalSetupRec& s = nc.NcSetup;
  const TBox3DRec& box = nc.NcPathBox;
  // X, Y and their S and minus forms go through the start-point rule and can thereby change the
  // last position after the line. FX and FY read the first move directly and have no such effect.
  if (name == "X" || name == "SX") return Fmt(nc, RuleValue(run, false));
  if (name == "Y" || name == "SY") return Fmt(nc, RuleValue(run, true));
  if (name == "-X" || name == "-SX") return NcNumberFormatNeg(nc, RuleValue(run, false));
  if (name == "-Y" || name == "-SY") return NcNumberFormatNeg(nc, RuleValue(run, true));
  if (name == "FX") return Fmt(nc, nc.NcFirstMove.X);
  if (name == "FY") return Fmt(nc, nc.NcFirstMove.Y);
  if (name == "-FX") return NcNumberFormatNeg(nc, nc.NcFirstMove.X);
  if (name == "-FY") return NcNumberFormatNeg(nc, nc.NcFirstMove.Y);
  if (name == "Z") return Fmt(nc, s.ClearanceZ);
  if (name == "-Z") return Fmt(nc, -s.ClearanceZ);
  if (name == "Cl") return Fmt(nc, nc.NcFirstClearance);
  if (name == "T") return ToolWord(nc);
  if (name == "t") return ToolNumberText(nc);
  if (name == "t2") {
    const std::string t = ToolNumberText(nc);
    // Pads a single digit: 7 gives "07", while 12 and 123 stay as they are.
    return t.size() == 1 ? "0" + t : t;
  }
  if (name == "M6") return ToolChangeCodeWord(nc);
  if (name == "S") return SpindleWord(nc);
  if (name == "C") return CoolantWord(nc);
  if (name == "F") return FeedWord(nc);
  if (name == "NT") return NextToolWord(nc);
  // The trailing blank belongs to the word: tool call 3 gives "N3 ", and with block numbering
  // switched on nothing is left behind, not even the blank.
  if (name == "N") return s.BlockNumbering == 0 ? "N" + ToolNumberText(nc) + " " : "";
  if (name == "name") return nc.NcProgramName;
  if (name == "TN") {
    // Cut before trimming, so blanks that end up at the cut go as well.
    std::string n = nc.NcToolName.substr(0, kMostToolName);
    TrimRight(n);
    return n;
  }
  if (name == "SL") return StoredShortString(s.StartLine);
  if (name == "Xmin") return Fmt(nc, box.Min.X);
  if (name == "Ymin") return Fmt(nc, box.Min.Y);
  if (name == "Zmin") return Fmt(nc, box.Min.Z);
  if (name == "Xmax") return Fmt(nc, box.Max.X);
  if (name == "Ymax") return Fmt(nc, box.Max.Y);
  if (name == "Zmax") return Fmt(nc, box.Max.Z);
  if (name == "Zmin-5") return Fmt(nc, box.Min.Z - 5.0f);
  if (name == "Zmax-Zmin") return Fmt(nc, box.Max.Z - box.Min.Z);
  // The top of the path box plus the first clearance enlarged by a tenth: clearance 2 and Max.Z 10
  // give 12.2.
  if (name == "Ztop") return Fmt(nc, 1.1f * nc.NcFirstClearance + box.Max.Z);
  if (name == "WX0") return Fmt(nc, WorkArea.Min.X);
  if (name == "WY0") return Fmt(nc, WorkArea.Min.Y);
  if (name == "WX1") return Fmt(nc, WorkArea.Max.X);
  if (name == "WY1") return Fmt(nc, WorkArea.Max.Y);
  if (name == "WX1-WX0") return Fmt(nc, WorkArea.Max.X - WorkArea.Min.X);
  if (name == "WY1-WY0") return Fmt(nc, WorkArea.Max.Y - WorkArea.Min.Y);
  if (name == "d") return CompactNumberText(s.RotaryDiameter);
  if (name == "d/2") return CompactNumberText(s.RotaryDiameter / 2);
  if (name == "R") return Fmt(nc, s.RotaryDiameter / 2);
  if (name == "|d|") return Fmt(nc, std::fabs(s.RotaryDiameter));
  // The start Y turned into an angle: 2 degrees per mm and Y 10 give -20. It takes Y from
  // RuleValue, so it counts as a use of the start-point rule too.
  if (name == "C0") return Fmt(nc, -(nc.NcDegPerMm * RuleValue(run, true)));
  if (name == "Z158") return Fmt(nc, nc.NcOp158Z);
  // Scales by a million and divides by 60: a feed of 6 gives 100000.
  if (name == "V") return RoundedIntText(s.IselFeed * 1000000.0f / 60.0f);
  if (name == "0") return Fmt(nc, 0.0f);
  if (name == "EOL") return NcLineEnd(nc);
  if (name == "date") return GetDateText();
  if (name == "pn3") return ZeroPaddedInt(int16_t(s.ProgramNumber), 3);
  // Braces enclose the words of a template, so a literal brace in the program has to come from a
  // word.
  if (name == "lb") return "{";
  if (name == "rb") return "}";

  // State changes.
  TElementRec& last = nc.NcLastPos;
  // These words act at the moment they are expanded. A line is written after its expansion, so the
  // new state already holds when that line goes out, and a line dropped by its condition changes
  // nothing.
  if (name == "first") {
    nc.NcToolCallNumber = nc.NcFirstToolNumber;
    nc.NcSpindleOut = nc.NcFirstSpindle;
  } else if (name == "firstNoCall") {
    // Sets the tool number and leaves the tool call number alone. NcProgramStart overwrites the
    // tool number with the call number at its end, so this value lasts beyond the templates only
    // if "takeTool" copies it over.
    nc.NcToolNumber = nc.NcFirstToolNumber;
    nc.NcSpindleOut = nc.NcFirstSpindle;
  } else if (name == "firstCall") {
    nc.NcToolCallNumber = nc.NcFirstToolNumber;
  } else if (name == "firstSpin") {
    nc.NcSpindleOut = nc.NcFirstSpindle;
  } else if (name == "takeTool") {
    nc.NcToolCallNumber = nc.NcToolNumber;
  } else if (name == "tc0") {
    nc.NcToolCallWritten = false;
  } else if (name == "F0") {
    nc.NcLastFeedOut = 0;
  } else if (name == "F085") {
    nc.NcLastFeedOut = 0.85f;
  } else if (name == "LP0") {
    last.X = last.Y = 0;
  } else if (name == "LPY0") {
    last.Y = 0;
  } else if (name == "LPfirst") {
    last.X = nc.NcFirstMove.X;
    last.Y = nc.NcFirstMove.Y;
  } else if (name == "LPfirstR") {
    // The cut routines compare rounded coordinates with the last position by exact equality, so a
    // rounded value can match there where a raw one might miss.
    last.X = Rounded(nc, nc.NcFirstMove.X);
    last.Y = Rounded(nc, nc.NcFirstMove.Y);
  } else if (name == "LPround") {
    last.X = Rounded(nc, last.X);
    last.Y = Rounded(nc, last.Y);
  } else if (name == "LPstart") {
    last.X = s.ParkPosX;
    last.Y = s.ParkPosY;
  } else if (name == "LPfx0") {
    last.X = nc.NcFirstMove.X;
    last.Y = 0;
  } else if (name == "LPZsafe") {
    // Stored positions count Z downwards: a height of 20 above zero is kept as -20.
    last.Z = -s.ClearanceZ;
  } else if (name == "LPZcl") {
    last.Z = -nc.NcFirstClearance;
  } else if (name == "LPcl") {
    last.X = Rounded(nc, nc.NcFirstMove.X);
    last.Y = Rounded(nc, nc.NcFirstMove.Y);
    last.Z = Rounded(nc, -nc.NcFirstClearance);
  } else if (name == "cylOff") {
    nc.NcCylinderMode = false;
  } else if (name == "aux0") {
    nc.NcAuxState = 0;
  } else if (name == "sci0") {
    nc.NcSciActive = false;
  } else if (name == "BI0") {
    nc.NcBlockIndex = 0;
  } else if (name == "BN9001") {
    nc.NcBlockNumber = 9001;
  } else if (name == "BN1") {
    nc.NcBlockNumber = 1;
  } else {
    // An unknown word stays visible in the program text instead of vanishing.
    return "{?" + std::string(name) + "}";
  }
  return {};
}

// Splits at '~' and keeps empty pieces: "(~)" gives two arguments, "a~" gives "a" and an empty
// one, and an empty text gives a single empty argument.
std::vector<std::string> Arguments(std::string_view args) {
  std::vector<std::string> out;
  while (true) {
    const size_t tilde = args.find('~');
    out.emplace_back(args.substr(0, tilde));
    if (tilde == std::string_view::npos) break;
    args.remove_prefix(tilde + 1);
  }
  return out;
}

// A missing argument reads as empty, so a template may leave out a closer.
std::string Arg(const std::vector<std::string>& a, size_t i) { return i < a.size() ? a[i] : ""; }

std::string DiameterText(const TNcWriterState& nc) {
  std::string diameter;
  RealToText(8, 3, diameter, nc.NcSetup.RotaryDiameter);
  return GetText(kTextRotaryDiameter, -29) + diameter;
}

// Title, version, and the export line with the dialect's name, date and time.
std::array<std::string, 3> CommentTexts(const TNcWriterState& nc) {
  std::string title, version, when;
  GetTitleLine(title);
  GetVersionLine(version);
  GetDateTimeText(when);
  return {title, version, "Export " + QuotedDialectName(nc) + when};
}

// Runs one '@' line, passed without the '@'. The name ends at the first colon and later colons
// belong to the arguments: "Comments:nc~(~)" calls Comments with numbering on, opener "(" and
// closer ")".
void Routine(Run& run, std::string_view line) {
  TNcWriterState& nc = run.nc;
  const size_t colon = line.find(':');
  const std::string_view name = line.substr(0, colon);
  const std::vector<std::string> a =
      Arguments(colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1));
  // Comments and Tools use argument 0 for this choice, so their opener and closer are arguments 1
  // and 2. The other comment routines have the opener at 0 and the closer at 1.
  const bool numbered = Arg(a, 0) == "nc";
  if (name == "FirstMoveLines") {
    StartPositionLines(nc, std::atoi(Arg(a, 0).c_str()));
  } else if (name == "IncludeFile") {
    IncludeFile(nc, Arg(a, 0));
  } else if (name == "DwellLine") {
    DwellLine(nc);
  } else if (name == "FeedCycleLine") {
    FeedG188(nc);
  } else if (name == "SpindleDwellLine") {
    DwellBySpeed(nc);
  } else if (name == "RotaryAxisLine") {
    RotaryOffsetLine(nc);
  } else if (name == "NutzeLine") {
    ToolUseCheck(nc);
  } else if (name == "ToolVariableLines") {
    ToolVariables(nc);
  } else if (name == "CoolantOff") {
    CoolantOffLine(nc);
  } else if (name == "CylinderLine") {
    // With a diameter of 80 the line carries 40 as the radius. The mode is cleared after use, so
    // later "cyl" conditions fail, a second call writes 0, and FitArcsForOutput no longer refuses
    // the path on its account.
    if (nc.NcCylinderMode) {
      NcLineWrite(nc, ":P2011=" + Fmt(nc, nc.NcSetup.RotaryDiameter / 2));
      nc.NcCylinderMode = false;
    } else {
      NcLineWrite(nc, ":P2011=0");
    }
  } else if (name == "Comments") {
    HeaderCommentLines(nc, Arg(a, 1), Arg(a, 2), numbered);
  } else if (name == "Standard") {
    HeaderCommentLines(nc, Arg(a, 0), Arg(a, 1), false);
    RotaryDiameterComment(nc, Arg(a, 0), Arg(a, 1));
    ToolListComments(nc, Arg(a, 0), Arg(a, 1), false);
  } else if (name == "Diameter") {
    RotaryDiameterComment(nc, Arg(a, 0), Arg(a, 1));
  } else if (name == "DiameterNc") {
    // Writes nothing outside cylinder mode, whereas UpperDiameter below leaves that choice to the
    // template's conditions.
    if (nc.NcCylinderMode) NcLineWrite(nc, Arg(a, 0) + DiameterText(nc) + Arg(a, 1));
  } else if (name == "Tools") {
    ToolListComments(nc, Arg(a, 1), Arg(a, 2), numbered);
  } else if (name == "UpperComments") {
    for (const std::string& text : CommentTexts(nc)) UpperCaseLine(nc, Arg(a, 0) + text + Arg(a, 1));
  } else if (name == "UpperLine") {
    UpperCaseLine(nc, Arg(a, 0));
  } else if (name == "UpperDiameter") {
    UpperCaseLine(nc, Arg(a, 0) + DiameterText(nc) + Arg(a, 1));
  } else if (name == "UserHeaderLines") {
    UserHeaderLines(nc);
  } else if (name == "SiemensFileHeader") {
    SiemensFileHeader(nc);
  } else {
    NcLineWrite(nc, "{?@" + std::string(name) + "}");
  }
}

// The line is passed by reference so that the conditions can be taken off its front; RunLine then
// looks for '@' or "raw:" in what remains.
bool Conditions(Run& run, std::string_view& line) {
  return TemplateConditions(
      line, [&run](std::string_view name, bool) { return Condition(run, name); });
}

bool Expand(Run& run, std::string_view line, std::string& text) {
  return ExpandTemplateText(line, text, [&run](std::string_view name) { return Word(run, name); });
}

// Expands one template line. Conditions come first because both routines and words have side
// effects that a refused line must not cause.
void RunLine(Run& run, std::string_view line) {
  if (!Conditions(run, line)) return;
  if (!line.empty() && line.front() == '@') {
    Routine(run, line.substr(1));
    return;
  }
  constexpr std::string_view kRaw = "raw:";
  const bool raw = line.substr(0, kRaw.size()) == kRaw;
  if (raw) line.remove_prefix(kRaw.size());
  constexpr std::string_view kEol = "{EOL}";
  // Looked up in the template text, because once expanded the line end is whatever NcLineEnd
  // gives. A raw line with its own {EOL} gets no second line end; other raw lines get CR LF.
  const bool endsWithEol =
      line.size() >= kEol.size() && line.substr(line.size() - kEol.size()) == kEol;
  std::string text;
  // The line is dropped, but state changes made by words already expanded remain.
  if (!Expand(run, line, text)) return;
  if (raw)
    NcOutputAppend(run.nc, endsWithEol ? text : text + kCrLf);
  else
    NcLineWrite(run.nc, text.substr(0, kMostLine));
}

}  // namespace

// The index is built on the first call and kept for the life of the program.
const char* SetupBlockTemplate(int32_t dialect) {
  static const TemplateIndex index = BuildIndex(SetupBlockRows());
  return Lookup(index, dialect);
}

const char* HeaderBlockTemplate(int32_t dialect) {
  static const TemplateIndex index = BuildIndex(HeaderBlockRows());
  return Lookup(index, dialect);
}

// Runs the lines from left to right. A template ending in '|' has an empty last line, which passes
// through RunLine like the others.
void RunStartTemplate(TNcWriterState& nc, std::string_view lines) {
  if (lines.empty()) return;
  Run run{nc};
  while (true) {
    const size_t bar = lines.find('|');
    // Cleared per line, so a line without a rule word leaves the last position to the LP words.
    run.ruleUsed = false;
    RunLine(run, lines.substr(0, bar));
    // The start-point rule: an unset start point is replaced by the first
    // move, which becomes the last position once its line is written.
    if (run.ruleUsed) {
      // Done after the line's own words, so it overrides the X and Y of an LP word on the same
      // line.
      nc.NcLastPos.X = Rounded(nc, nc.NcFirstMove.X);
      nc.NcLastPos.Y = Rounded(nc, nc.NcFirstMove.Y);
    }
    if (bar == std::string_view::npos) break;
    lines.remove_prefix(bar + 1);
  }
}

// Numbered lines go through NcLineWrite; the others are appended as they are and bring their own
// CR LF.
void HeaderCommentLines(TNcWriterState& nc, const std::string& opener, const std::string& closer,
                        bool numbered) {
  for (const std::string& text : CommentTexts(nc)) {
    const std::string line = opener + text + closer;
    if (numbered)
      NcLineWrite(nc, line);
    else
      NcOutputAppend(nc, line + kCrLf);
  }
}

void NcProgramStart(TNcWriterState& nc) {
  const TExternalSetupRec& s = nc.NcSetup;
  // The null test has to stay ahead of the call: a string_view cannot be built from a null
  // pointer.
  if (const char* header = HeaderBlockTemplate(nc.NcDialect)) RunStartTemplate(nc, header);

  // Placed between the two templates on purpose of order: LP words in the header template are
  // overwritten here, while those in the set-up template persist into the record loop. An unset
  // park position is stored as it is, and the start-point rule replaces it once a set-up line uses
  // it.
  nc.NcLastPos.X = s.ParkPosX;
  nc.NcLastPos.Y = s.ParkPosY;
  nc.NcLastPos.Z = -s.ClearanceZ;
  // On the wrapped axis the park coordinate is no usable position, so it is marked as not set. The
  // header template may already have switched the mode off, in which case both coordinates stay.
  if (nc.NcCylinderMode) {
    if (nc.NcWrapAxis == 1) nc.NcLastPos.X = kNcPositionNotSet;
    if (nc.NcWrapAxis == 2) nc.NcLastPos.Y = kNcPositionNotSet;
  }

  if (const char* setup = SetupBlockTemplate(nc.NcDialect)) RunStartTemplate(nc, setup);

  // Taken last, because words of either template may still change the tool call number.
  nc.NcToolNumber = nc.NcToolCallNumber;
  nc.NcClearance = s.ClearanceZ;
}

}  // namespace zarn
