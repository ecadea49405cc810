#include "ncout/nc_motion.h"

#include <cmath>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "ncout/nc_coolant_lines.h"
#include "ncout/nc_dialects.h"
#include "ncout/nc_move_words.h"
#include "ncout/nc_numbers.h"
#include "ncout/nc_output.h"
#include "ncout/nc_templates.h"
#include "ncout/nc_tool_words.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr size_t kMostLine = 255;
constexpr size_t kMostKeptText = 19;
constexpr size_t kMostToolNameLine = 45;
constexpr float kDialect2Feed = 0.85f;

enum KeptSlot { kKeptSpindle, kKeptFeed, kKeptCoolant };

// One run of a template set: the move words (which the feed-move templates
// may extend or empty), the tool-call flag bookkeeping and the kept texts.
struct Run {
  Run(TNcWriterState& state, std::string& moveWords) : nc(state), words(moveWords) {}
  TNcWriterState& nc;
  std::string& words;
  bool autoToolCallFlag = false;  // set ToolChangeWritten before the first C or at the end
  bool toolCallFlagDone = false;
  std::string kept[3];
  KeptSlot slot = kKeptSpindle;
};

std::string Number(const TNcWriterState& nc, float v) { return NcNumberFormat(nc, v); }

std::string ToolNumberText(const TNcWriterState& nc) {
  return std::to_string(uint16_t(nc.NcToolCallNumber));
}

void TakeTool(TNcWriterState& nc) {
  nc.NcToolCallNumber = nc.NcToolNumber;
  nc.NcSpindleOut = nc.NcBlockSpindle;
}

bool AtClearance(const TNcWriterState& nc, float tolerance) {
  return std::fabs(nc.NcSetup.ClearanceZ + nc.NcLastPos.Z) <= tolerance;
}

// The names a template may use, read once when the templates of a dialect
// are first needed: a run only switches on these numbers.
enum class CondId : uint8_t {
  Comp, M22, Sci, First, Skip, G27,  // the flags a condition may clear
  Con, Rout, Ruse, Tcw, M14, Op131, Lathe, Due9, Due39, Lift, SkipRot, Code4, Aux1, Aux2, Aux12,
  Zo1, Zo3, Tool1000, ToolAbove1000, Spin0, NewSpeed0, Wrap1, Wrap2, Unknown,
};

constexpr std::string_view kCondNames[] = {
    "comp", "m22", "sci", "first", "skip", "g27", "con", "rout", "ruse", "tcw", "m14",
    "op131", "lathe", "due9", "due39", "lift", "skiprot", "code4", "aux1", "aux2", "aux12",
    "zo1", "zo3", "tool1000", "toolAbove1000", "spin0", "newspeed0", "wrap1", "wrap2"};
static_assert(std::size(kCondNames) == size_t(CondId::Unknown));

enum class WordId : uint8_t {
  P, P2, Zc, NegZc, T, S, M, C, Coff57, F, Hash, H, N, D, NextT, XY, XYZ, R, X, Y, XW, YW, Z,
  ParkX, ParkY, TcX, TcY, Dabs, D74, ZcPlusD, DHalf, ToolLine, Lb, Rb, Ks, Kf, Kc,
  // State changes without text.
  Take, TakeTool, TakeSpeed, TC, Tc0, F0, Feed085, LP0, LPxy, LPcopy, LPZc, Comp1, M14Off, M14On,
  Sci1, PClear, Unknown,
};

constexpr std::string_view kWordNames[] = {
    "P", "P2", "Zc", "-Zc", "T", "S", "M", "C", "Coff57", "F", "#", "h", "N", "D", "t", "XY",
    "XYZ", "R", "x", "y", "XW", "YW", "z", "ParkX", "ParkY", "TcX", "TcY", "dabs", "d74",
    "Zc+d", "d/2", "toolline", "lb", "rb", "ks", "kf", "kc", "take", "takeTool", "takeSpeed",
    "TC", "tc0", "F0", "feed085", "LP0", "LPxy", "LPcopy", "LPZc", "comp1", "m14off", "m14on",
    "sci1", "Pclear"};
static_assert(std::size(kWordNames) == size_t(WordId::Unknown));

enum class RoutineId : uint8_t {
  DwellLine, FeedG188, CoolantOffLine, CoolantOnLine, DwellBySpeed, RotaryOffsetLine,
  ToolUseCheck, ToolVariables, None,
};

constexpr std::string_view kRoutineNames[] = {
    "DwellLine", "FeedG188", "CoolantOffLine", "CoolantOnLine", "DwellBySpeed",
    "RotaryOffsetLine", "ToolUseCheck", "ToolVariables"};
static_assert(std::size(kRoutineNames) == size_t(RoutineId::None));

template <typename Id, size_t n>
Id IdOf(const std::string_view (&names)[n], std::string_view name) {
  for (size_t i = 0; i < n; ++i)
    if (names[i] == name) return Id(i);
  return Id(n);
}

struct TemplateCondition {
  CondId id;
  bool negated;
  bool clears;
  std::string_view name;  // for a name no template may use
};

// A piece of line text: literal text, or a word ("{name}", `required` for
// a name ending in '!').
struct TemplatePiece {
  std::string_view text;
  bool isWord = false;
  WordId word = WordId::Unknown;
  bool required = false;
};

enum class LineDest : uint8_t { Write, AppendToWords, Keep, Routine };

// Lines of at most this many pieces of text and move words go out without
// being joined first (a move line is a code and the words).
constexpr size_t kMostDirectPieces = 4;

struct TemplateLine {
  std::vector<TemplateCondition> conditions;
  bool conditionUnclosed = false;  // a '[' without ']': the line never holds
  LineDest dest = LineDest::Write;
  RoutineId routine = RoutineId::None;
  std::vector<TemplatePiece> pieces;
  bool braceUnclosed = false;  // a '{' without '}': the line is dropped after its words
  bool direct = false;  // written, only text and move words: no word changes the state
};

using Template = std::vector<TemplateLine>;

TemplateLine ReadLine(std::string_view line) {
  TemplateLine out;
  while (!line.empty() && line.front() == '[') {
    TemplateConditionText c;
    if (!ReadTemplateCondition(line, c)) {
      out.conditionUnclosed = true;
      return out;
    }
    out.conditions.push_back({IdOf<CondId>(kCondNames, c.name), c.negated, c.clears, c.name});
  }
  if (!line.empty() && line.front() == '@') {
    out.dest = LineDest::Routine;
    out.routine = IdOf<RoutineId>(kRoutineNames, line.substr(1));
    return out;
  }
  const char dest = line.empty() ? 0 : line.front();
  if (dest == '+' || dest == '=') {
    out.dest = dest == '+' ? LineDest::AppendToWords : LineDest::Keep;
    line.remove_prefix(1);
  }
  while (!line.empty()) {
    const size_t open = line.find('{');
    if (open == std::string_view::npos) break;
    if (open > 0) out.pieces.push_back({line.substr(0, open)});
    const size_t close = line.find('}', open);
    if (close == std::string_view::npos) {
      out.braceUnclosed = true;
      return out;
    }
    std::string_view name = line.substr(open + 1, close - open - 1);
    const bool required = name.size() > 1 && name.back() == '!';
    if (required) name.remove_suffix(1);
    out.pieces.push_back({name, true, IdOf<WordId>(kWordNames, name), required});
    line.remove_prefix(close + 1);
  }
  if (!line.empty()) out.pieces.push_back({line});
  out.direct = out.dest == LineDest::Write && out.pieces.size() <= kMostDirectPieces;
  for (const TemplatePiece& piece : out.pieces)
    if (piece.isWord && piece.word != WordId::P) out.direct = false;
  return out;
}

// A line without conditions and without text neither writes nor changes
// anything when it goes out or onto the move words.
bool Inert(const TemplateLine& line) {
  return line.conditions.empty() && !line.conditionUnclosed && line.pieces.empty() &&
         (line.dest == LineDest::Write || line.dest == LineDest::AppendToWords);
}

Template ReadTemplate(std::string_view lines) {
  Template out;
  while (true) {
    const size_t bar = lines.find('|');
    TemplateLine line = ReadLine(lines.substr(0, bar));
    if (!Inert(line)) out.push_back(std::move(line));
    if (bar == std::string_view::npos) break;
    lines.remove_prefix(bar + 1);
  }
  return out;
}

// The motion templates of one dialect row, read.
struct MotionTemplates {
  Template rapid, change, feedStart, feedSpindle, feedFeed, feedCoolant, feedLine;
  bool changeTakes = false;    // the change template takes the tool itself ({take...})
  bool changeSetsTC = false;   // the change template sets the tool-call flag ({TC})
};

MotionTemplates ReadMotionTemplates(const TNcDialectTraits& row) {
  MotionTemplates m;
  m.rapid = ReadTemplate(row.rapidLines);
  m.change = ReadTemplate(row.changeLines);
  m.feedStart = ReadTemplate(row.feedStart);
  m.feedSpindle = ReadTemplate(row.feedSpindle);
  m.feedFeed = ReadTemplate(row.feedFeed);
  m.feedCoolant = ReadTemplate(row.feedCoolant);
  m.feedLine = ReadTemplate(row.feedLine);
  const std::string_view change = row.changeLines;
  m.changeTakes = change.find("{take") != std::string_view::npos;
  m.changeSetsTC = change.find("{TC}") != std::string_view::npos;
  return m;
}

// The read templates of a dialect; every row is read once, the first time
// any dialect is written.
const MotionTemplates& Templates(int32_t dialect) {
  // Rows 0 to 119 the dialects, then the internal dialect, then the row of
  // every other number.
  static const std::vector<MotionTemplates> kRead = [] {
    std::vector<MotionTemplates> read;
    for (int32_t d = 0; d < kDialectCount; ++d) read.push_back(ReadMotionTemplates(DialectTraits(d)));
    read.push_back(ReadMotionTemplates(DialectTraits(kInternalDialect)));
    read.push_back(ReadMotionTemplates(DialectTraits(-1)));
    return read;
  }();
  if (dialect >= 0 && dialect < kDialectCount) return kRead[size_t(dialect)];
  return kRead[dialect == kInternalDialect ? size_t(kDialectCount) : size_t(kDialectCount) + 1];
}

bool* ClearableFlag(TNcWriterState& nc, CondId id) {
  switch (id) {
    case CondId::Comp: return &nc.NcCompActive;
    case CondId::M22: return &nc.NcHeadDown;
    case CondId::Sci: return &nc.NcSciActive;
    case CondId::First: return &nc.NcFirstToolPending;
    case CondId::Skip: return &nc.NcSkipToolCodeOnce;
    case CondId::G27: return &nc.NcG27Pending;
    default: return nullptr;
  }
}

bool Condition(Run& run, const TemplateCondition& c) {
  TNcWriterState& nc = run.nc;
  const TExternalSetupRec& s = nc.NcSetup;
  if (bool* flag = ClearableFlag(nc, c.id)) return *flag;
  switch (c.id) {
    case CondId::Con: return s.CoolantOn != 0;
    case CondId::Rout: return nc.NcCylinderMode;
    case CondId::Ruse: return nc.NcCylinderMode2;
    case CondId::Tcw: return nc.NcToolCallWritten;
    case CondId::M14: return nc.NcAuxState != 0;
    case CondId::Op131: return nc.NcHasOp131;
    case CondId::Lathe: return nc.NcLatheCylinder;
    case CondId::Due9: return !AtClearance(nc, 0.01f);
    case CondId::Due39: return !AtClearance(nc, 0.001f);
    case CondId::Lift: return s.LiftBeforeRapid == 1;
    case CondId::SkipRot: return s.SkipRotaryOffsetLine == 1;
    case CondId::Code4: {
      const TDialectParamRec* params = RunningDialectParams(nc);
      return params && params->ToolChangeCode == 4;
    }
    case CondId::Aux1: return s.AuxDevice == 1;
    case CondId::Aux2: return s.AuxDevice == 2;
    case CondId::Aux12: return s.AuxDevice == 1 || s.AuxDevice == 2;
    case CondId::Zo1: return s.ZeroOffsetChoice == 1;
    case CondId::Zo3: return s.ZeroOffsetChoice == 3;
    case CondId::Tool1000: return nc.NcToolNumber <= 1000;
    case CondId::ToolAbove1000:
      return nc.NcToolNumber != nc.NcToolCallNumber && nc.NcToolNumber > 1000;
    case CondId::Spin0: return nc.NcSpindleOut == 0 && nc.NcBlockSpindle != 0;
    case CondId::NewSpeed0: return nc.NcBlockSpindle == 0;
    case CondId::Wrap1: return nc.NcWrapAxis == 1;
    case CondId::Wrap2: return nc.NcWrapAxis == 2;
    default: break;
  }
  // A name no template may use: shows up in the program and in the tests.
  NcLineWrite(nc, "{?" + std::string(c.name) + "}");
  return false;
}

// The tool line of dialects 25, 81 and 113: the tool word, or the tool's
// name when the dialect chosen in the settings calls tools by name.
std::string NamedToolLine(TNcWriterState& nc) {
  const TDialectParamRec* params = LastDialectParams(nc);
  if (params && params->ToolChangeCode == 2) {
    std::string name = nc.NcToolName;
    TrimRight(name);
    return ("G00 C" + name).substr(0, kMostToolNameLine);
  }
  return ToolWord(nc);
}

std::string Word(Run& run, const TemplatePiece& piece) {
  TNcWriterState& nc = run.nc;
  const TExternalSetupRec& s = nc.NcSetup;
  const TElementRec& target = nc.NcPendingMove;
  switch (piece.word) {
    case WordId::P: return run.words;
    case WordId::P2:
      return nc.NcCylinderMode ? " Y" + Number(nc, s.ParkPosY) + run.words : run.words;
    case WordId::Zc: return Number(nc, s.ClearanceZ);
    case WordId::NegZc: return Number(nc, -s.ClearanceZ);
    case WordId::T: return ToolWord(nc);
    case WordId::S: return SpindleWord(nc);
    case WordId::M: return ToolChangeCodeWord(nc);
    case WordId::C:
      if (run.autoToolCallFlag && !run.toolCallFlagDone) {
        nc.NcToolCallWritten = true;
        run.toolCallFlagDone = true;
      }
      return CoolantWord(nc);
    case WordId::Coff57: return CoolantWordWithOptions(nc, false);
    case WordId::F: return FeedWord(nc);
    case WordId::Hash: return ToolNumberText(nc);
    case WordId::H: {
      const std::string n = ToolNumberText(nc);
      return n.size() == 1 ? "0" + n : n;
    }
    case WordId::N: return s.BlockNumbering == 0 ? "N" + ToolNumberText(nc) + " " : "";
    case WordId::D: return ToolOffsetWord(nc.NcToolCallNumber);
    case WordId::NextT: return NextToolWord(nc);
    case WordId::XY: return TargetXYWords(nc, target);
    case WordId::XYZ: {
      std::string words = TargetXYWords(nc, target);
      float z = target.Z;
      RoundToGrid(nc, z);
      nc.NcLastPos = target;
      return words + " Z" + NcNumberFormatNeg(nc, z);
    }
    case WordId::R: return ClearanceMoveWords(nc);
    case WordId::X: return Number(nc, target.X);
    case WordId::Y: return Number(nc, target.Y);
    case WordId::XW: return XWord(nc, target.X);
    case WordId::YW: return YWord(nc, target.Y);
    case WordId::Z: return NcNumberFormatNeg(nc, target.Z);
    case WordId::ParkX: return Number(nc, s.ParkPosX);
    case WordId::ParkY: return Number(nc, s.ParkPosY);
    case WordId::TcX: return Number(nc, s.ToolChangePosX);
    case WordId::TcY: return Number(nc, s.ToolChangePosY);
    case WordId::Dabs: return Number(nc, std::fabs(s.RotaryDiameter));
    case WordId::D74: return CompactNumberText(s.RotaryDiameter);
    case WordId::ZcPlusD: return Number(nc, s.ClearanceZ + s.RotaryDiameter);
    case WordId::DHalf: return Number(nc, s.RotaryDiameter / 2);
    case WordId::ToolLine: return NamedToolLine(nc);
    case WordId::Lb: return "{";
    case WordId::Rb: return "}";
    case WordId::Ks: return run.kept[kKeptSpindle];
    case WordId::Kf: return run.kept[kKeptFeed];
    case WordId::Kc: return run.kept[kKeptCoolant];
    case WordId::Take: TakeTool(nc); break;
    case WordId::TakeTool: nc.NcToolCallNumber = nc.NcToolNumber; break;
    case WordId::TakeSpeed: nc.NcSpindleOut = nc.NcBlockSpindle; break;
    case WordId::TC:
      nc.NcToolCallWritten = true;
      run.toolCallFlagDone = true;
      break;
    case WordId::Tc0: nc.NcToolCallWritten = false; break;
    case WordId::F0: nc.NcLastFeedOut = 0; break;
    case WordId::Feed085: nc.NcLastFeedOut = kDialect2Feed; break;
    case WordId::LP0: nc.NcLastPos.X = nc.NcLastPos.Y = 0; break;
    case WordId::LPxy:
      nc.NcLastPos.X = target.X;
      nc.NcLastPos.Y = target.Y;
      break;
    case WordId::LPcopy: nc.NcLastPos = target; break;
    case WordId::LPZc: nc.NcLastPos.Z = -s.ClearanceZ; break;
    case WordId::Comp1: nc.NcCompActive = true; break;
    case WordId::M14Off: nc.NcAuxState = 0; break;
    case WordId::M14On: nc.NcAuxState = 1; break;
    case WordId::Sci1: nc.NcSciActive = true; break;
    case WordId::PClear: run.words.clear(); break;
    case WordId::Unknown:
      // A name no template may use: shows up in the program and in the tests.
      return "{?" + std::string(piece.text) + "}";
  }
  return {};
}

void LineRoutine(TNcWriterState& nc, RoutineId id) {
  switch (id) {
    case RoutineId::DwellLine: DwellLine(nc); break;
    case RoutineId::FeedG188: FeedG188(nc); break;
    case RoutineId::CoolantOffLine: CoolantOffLine(nc); break;
    case RoutineId::CoolantOnLine: CoolantOnLine(nc); break;
    case RoutineId::DwellBySpeed: DwellBySpeed(nc); break;
    case RoutineId::RotaryOffsetLine: RotaryOffsetLine(nc); break;
    case RoutineId::ToolUseCheck: ToolUseCheck(nc); break;
    case RoutineId::ToolVariables: ToolVariables(nc); break;
    case RoutineId::None: break;
  }
}

// The conditions at the start of a line, in their order; one that does not
// hold ends the test. A condition ending in '-' clears the flag it tests
// once it has been read.
bool Conditions(Run& run, const TemplateLine& line) {
  for (const TemplateCondition& c : line.conditions) {
    const bool holds = Condition(run, c);
    if (c.clears)
      if (bool* flag = ClearableFlag(run.nc, c.id)) *flag = false;
    if (holds == c.negated) return false;
  }
  return !line.conditionUnclosed;
}

// The text of the line; false when a required word is empty (the words
// after it are not read) or a brace is not closed.
bool Expand(Run& run, const TemplateLine& line, std::string& text) {
  for (const TemplatePiece& piece : line.pieces) {
    if (!piece.isWord) {
      text.append(piece.text);
      continue;
    }
    if (piece.word == WordId::P) {
      // The move words, the most common word, without a copy.
      if (piece.required && run.words.empty()) return false;
      text += run.words;
      continue;
    }
    const std::string value = Word(run, piece);
    if (piece.required && value.empty()) return false;
    text += value;
  }
  return !line.braceUnclosed;
}

// A text buffer of the writer, reused while nobody else holds it (a feed
// move is written without allocating); a holder within a holder gets a
// fresh one.
class SharedText {
 public:
  SharedText(std::string& kept, bool& busy) : kept_(kept), busy_(busy), shared_(!busy) {
    busy_ = true;
    if (shared_) kept_.clear();
  }
  ~SharedText() {
    if (shared_) busy_ = false;
  }
  SharedText(const SharedText&) = delete;
  SharedText& operator=(const SharedText&) = delete;
  std::string& operator*() { return shared_ ? kept_ : own_; }

 private:
  std::string& kept_;
  bool& busy_;
  bool shared_;
  std::string own_;
};

// A direct line: its text and move words, cut to 255 characters, written
// without joining them first; nothing when required words are empty.
void WriteDirect(Run& run, const TemplateLine& line) {
  std::string_view parts[kMostDirectPieces];
  size_t count = 0;
  size_t room = kMostLine;
  for (const TemplatePiece& piece : line.pieces) {
    std::string_view part = piece.text;
    if (piece.isWord) {
      if (piece.required && run.words.empty()) return;
      part = run.words;
    }
    part = part.substr(0, room);
    room -= part.size();
    parts[count++] = part;
  }
  NcLineWriteParts(run.nc, parts, count);
}

void RunTemplate(Run& run, const Template& lines) {
  if (lines.empty()) return;
  if (lines.size() == 1 && lines[0].direct && lines[0].conditions.empty() &&
      !lines[0].conditionUnclosed) {
    // The move line of most dialects: no text to build at all.
    WriteDirect(run, lines[0]);
    return;
  }
  SharedText buffer(run.nc.NcLineBuffer, run.nc.NcLineBufferBusy);
  std::string& text = *buffer;
  for (const TemplateLine& line : lines) {
    if (!Conditions(run, line)) continue;
    if (line.dest == LineDest::Routine) {
      LineRoutine(run.nc, line.routine);
      continue;
    }
    if (line.direct) {
      WriteDirect(run, line);
      continue;
    }
    text.clear();
    if (!Expand(run, line, text)) continue;
    if (line.dest == LineDest::AppendToWords) {
      run.words += text;
      if (run.words.size() > kMostLine) run.words.resize(kMostLine);
    } else if (line.dest == LineDest::Keep) {
      run.kept[run.slot] = text.substr(0, kMostKeptText);
    } else {
      if (text.size() > kMostLine) text.resize(kMostLine);
      NcLineWrite(run.nc, text);
    }
  }
}

void ToolChangeSequence(Run& run, const TNcDialectTraits& row, const MotionTemplates& m) {
  if ((row.changeState & kNcTake) && !m.changeTakes) TakeTool(run.nc);
  run.autoToolCallFlag = (row.changeState & kNcToolCallFlag) && !m.changeSetsTC;
  RunTemplate(run, m.change);
  if (run.autoToolCallFlag && !run.toolCallFlagDone) run.nc.NcToolCallWritten = true;
  if (row.changeState & kNcFeedReset) run.nc.NcLastFeedOut = 0;
}

}  // namespace

void WriteToolChange(TNcWriterState& nc, const std::string& moveWords) {
  nc.NcNumberNextBlock = true;
  const TNcDialectTraits& row = *nc.NcTraits;
  const MotionTemplates& m = Templates(nc.NcDialect);
  SharedText buffer(nc.NcRunWordsBuffer, nc.NcRunWordsBusy);
  std::string& words = *buffer;
  words.assign(moveWords, 0, kMostLine);
  Run run{nc, words};
  if (nc.NcToolNumber != nc.NcToolCallNumber)
    ToolChangeSequence(run, row, m);
  else if (!moveWords.empty())
    RunTemplate(run, m.rapid);
}

namespace {

// The feed move of WriteFeedMove on words the run may change (at most 255
// characters, not empty).
void FeedMove(TNcWriterState& nc, std::string& words, float feed) {
  const TNcDialectTraits& row = *nc.NcTraits;
  const MotionTemplates& m = Templates(nc.NcDialect);
  Run run{nc, words};
  RunTemplate(run, m.feedStart);

  run.slot = kKeptSpindle;
  if (nc.NcSpindleOut != nc.NcBlockSpindle) {
    nc.NcSpindleOut = nc.NcBlockSpindle;
    RunTemplate(run, m.feedSpindle);
  }
  run.slot = kKeptFeed;
  if (nc.NcLastFeedOut != feed) {
    nc.NcLastFeedOut = feed;
    RunTemplate(run, m.feedFeed);
  } else if (row.keepsLetters) {
    run.kept[kKeptFeed] = " F";
  }
  run.slot = kKeptCoolant;
  if (nc.NcToolCallWritten)
    RunTemplate(run, m.feedCoolant);
  else if (row.keepsLetters)
    run.kept[kKeptCoolant] = " M";

  RunTemplate(run, m.feedLine);
}

}  // namespace

void WriteFeedMove(TNcWriterState& nc, const std::string& moveWords, float feed) {
  if (moveWords.empty()) return;
  SharedText buffer(nc.NcRunWordsBuffer, nc.NcRunWordsBusy);
  std::string& words = *buffer;
  words.assign(moveWords, 0, kMostLine);
  FeedMove(nc, words, feed);
}

void WriteFeedMoveWords(TNcWriterState& nc, std::string& moveWords, float feed) {
  if (moveWords.empty()) return;
  if (moveWords.size() > kMostLine) moveWords.resize(kMostLine);
  FeedMove(nc, moveWords, feed);
}

}  // namespace zarn
