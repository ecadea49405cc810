#include "ncout/nc_motion.h"

#include <cmath>
#include <string_view>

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
  TNcWriterState& nc;
  std::string words;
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

// A flag a condition may clear after reading it; nullptr for conditions
// that are no flags.
bool* ClearableFlag(TNcWriterState& nc, std::string_view name) {
  if (name == "comp") return &nc.NcCompActive;
  if (name == "m22") return &nc.NcHeadDown;
  if (name == "sci") return &nc.NcSciActive;
  if (name == "first") return &nc.NcFirstToolPending;
  if (name == "skip") return &nc.NcSkipToolCodeOnce;
  if (name == "g27") return &nc.NcG27Pending;
  return nullptr;
}

bool Condition(Run& run, std::string_view name) {
  TNcWriterState& nc = run.nc;
  const TExternalSetupRec& s = nc.NcSetup;
  if (bool* flag = ClearableFlag(nc, name)) return *flag;
  if (name == "con") return s.CoolantOn != 0;
  if (name == "rout") return nc.NcCylinderMode;
  if (name == "ruse") return nc.NcCylinderMode2;
  if (name == "tcw") return nc.NcToolCallWritten;
  if (name == "m14") return nc.NcAuxState != 0;
  if (name == "op131") return nc.NcHasOp131;
  if (name == "lathe") return nc.NcLatheCylinder;
  if (name == "due9") return !AtClearance(nc, 0.01f);
  if (name == "due39") return !AtClearance(nc, 0.001f);
  if (name == "lift") return s.LiftBeforeRapid == 1;
  if (name == "skiprot") return s.SkipRotaryOffsetLine == 1;
  if (name == "code4") {
    const TDialectParamRec* params = RunningDialectParams(nc);
    return params && params->ToolChangeCode == 4;
  }
  if (name == "aux1") return s.AuxDevice == 1;
  if (name == "aux2") return s.AuxDevice == 2;
  if (name == "aux12") return s.AuxDevice == 1 || s.AuxDevice == 2;
  if (name == "zo1") return s.ZeroOffsetChoice == 1;
  if (name == "zo3") return s.ZeroOffsetChoice == 3;
  if (name == "tool1000") return nc.NcToolNumber <= 1000;
  if (name == "toolAbove1000")
    return nc.NcToolNumber != nc.NcToolCallNumber && nc.NcToolNumber > 1000;
  if (name == "spin0") return nc.NcSpindleOut == 0 && nc.NcBlockSpindle != 0;
  if (name == "newspeed0") return nc.NcBlockSpindle == 0;
  if (name == "wrap1") return nc.NcWrapAxis == 1;
  if (name == "wrap2") return nc.NcWrapAxis == 2;
  // A name no template may use: shows up in the program and in the tests.
  NcLineWrite(nc, "{?" + std::string(name) + "}");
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

std::string Word(Run& run, std::string_view name) {
  TNcWriterState& nc = run.nc;
  const TExternalSetupRec& s = nc.NcSetup;
  const TElementRec& target = nc.NcPendingMove;
  if (name == "P") return run.words;
  if (name == "P2")
    return nc.NcCylinderMode ? " Y" + Number(nc, s.ParkPosY) + run.words : run.words;
  if (name == "Zc") return Number(nc, s.ClearanceZ);
  if (name == "-Zc") return Number(nc, -s.ClearanceZ);
  if (name == "T") return ToolWord(nc);
  if (name == "S") return SpindleWord(nc);
  if (name == "M") return ToolChangeCodeWord(nc);
  if (name == "C") {
    if (run.autoToolCallFlag && !run.toolCallFlagDone) {
      nc.NcToolCallWritten = true;
      run.toolCallFlagDone = true;
    }
    return CoolantWord(nc);
  }
  if (name == "Coff57") return CoolantWordWithOptions(nc, false);
  if (name == "F") return FeedWord(nc);
  if (name == "#") return ToolNumberText(nc);
  if (name == "h") {
    const std::string n = ToolNumberText(nc);
    return n.size() == 1 ? "0" + n : n;
  }
  if (name == "N") return s.BlockNumbering == 0 ? "N" + ToolNumberText(nc) + " " : "";
  if (name == "D") return ToolOffsetWord(nc.NcToolCallNumber);
  if (name == "t") return NextToolWord(nc);
  if (name == "XY") return TargetXYWords(nc, target);
  if (name == "XYZ") {
    std::string words = TargetXYWords(nc, target);
    float z = target.Z;
    RoundToGrid(nc, z);
    nc.NcLastPos = target;
    return words + " Z" + NcNumberFormatNeg(nc, z);
  }
  if (name == "R") return ClearanceMoveWords(nc);
  if (name == "x") return Number(nc, target.X);
  if (name == "y") return Number(nc, target.Y);
  if (name == "XW") return XWord(nc, target.X);
  if (name == "YW") return YWord(nc, target.Y);
  if (name == "z") return NcNumberFormatNeg(nc, target.Z);
  if (name == "ParkX") return Number(nc, s.ParkPosX);
  if (name == "ParkY") return Number(nc, s.ParkPosY);
  if (name == "TcX") return Number(nc, s.ToolChangePosX);
  if (name == "TcY") return Number(nc, s.ToolChangePosY);
  if (name == "dabs") return Number(nc, std::fabs(s.RotaryDiameter));
  if (name == "d74") return CompactNumberText(s.RotaryDiameter);
  if (name == "Zc+d") return Number(nc, s.ClearanceZ + s.RotaryDiameter);
  if (name == "d/2") return Number(nc, s.RotaryDiameter / 2);
  if (name == "toolline") return NamedToolLine(nc);
  if (name == "lb") return "{";
  if (name == "rb") return "}";
  if (name == "ks") return run.kept[kKeptSpindle];
  if (name == "kf") return run.kept[kKeptFeed];
  if (name == "kc") return run.kept[kKeptCoolant];

  // State changes without text.
  if (name == "take") {
    TakeTool(nc);
  } else if (name == "takeTool") {
    nc.NcToolCallNumber = nc.NcToolNumber;
  } else if (name == "takeSpeed") {
    nc.NcSpindleOut = nc.NcBlockSpindle;
  } else if (name == "TC") {
    nc.NcToolCallWritten = true;
    run.toolCallFlagDone = true;
  } else if (name == "tc0") {
    nc.NcToolCallWritten = false;
  } else if (name == "F0") {
    nc.NcLastFeedOut = 0;
  } else if (name == "feed085") {
    nc.NcLastFeedOut = kDialect2Feed;
  } else if (name == "LP0") {
    nc.NcLastPos.X = nc.NcLastPos.Y = 0;
  } else if (name == "LPxy") {
    nc.NcLastPos.X = target.X;
    nc.NcLastPos.Y = target.Y;
  } else if (name == "LPcopy") {
    nc.NcLastPos = target;
  } else if (name == "LPZc") {
    nc.NcLastPos.Z = -s.ClearanceZ;
  } else if (name == "comp1") {
    nc.NcCompActive = true;
  } else if (name == "m14off") {
    nc.NcAuxState = 0;
  } else if (name == "m14on") {
    nc.NcAuxState = 1;
  } else if (name == "sci1") {
    nc.NcSciActive = true;
  } else if (name == "Pclear") {
    run.words.clear();
  } else {
    // A name no template may use: shows up in the program and in the tests.
    return "{?" + std::string(name) + "}";
  }
  return {};
}

void LineRoutine(TNcWriterState& nc, std::string_view name) {
  if (name == "DwellLine") DwellLine(nc);
  if (name == "FeedG188") FeedG188(nc);
  if (name == "CoolantOffLine") CoolantOffLine(nc);
  if (name == "CoolantOnLine") CoolantOnLine(nc);
  if (name == "DwellBySpeed") DwellBySpeed(nc);
  if (name == "RotaryOffsetLine") RotaryOffsetLine(nc);
  if (name == "ToolUseCheck") ToolUseCheck(nc);
  if (name == "ToolVariables") ToolVariables(nc);
}

// The conditions at the start of a line; a condition ending in '-' clears
// the flag it tests once it has been read.
bool Conditions(Run& run, std::string_view& line) {
  return TemplateConditions(line, [&run](std::string_view name, bool clears) {
    const bool holds = Condition(run, name);
    if (clears)
      if (bool* flag = ClearableFlag(run.nc, name)) *flag = false;
    return holds;
  });
}

bool Expand(Run& run, std::string_view line, std::string& text) {
  return ExpandTemplateText(line, text, [&run](std::string_view name) { return Word(run, name); });
}

void RunTemplate(Run& run, std::string_view lines) {
  while (true) {
    const size_t bar = lines.find('|');
    std::string_view line = lines.substr(0, bar);
    if (Conditions(run, line)) {
      if (!line.empty() && line.front() == '@') {
        LineRoutine(run.nc, line.substr(1));
      } else {
        const char dest = line.empty() ? 0 : line.front();
        if (dest == '+' || dest == '=') line.remove_prefix(1);
        std::string text;
        if (Expand(run, line, text)) {
          if (dest == '+')
            run.words = (run.words + text).substr(0, kMostLine);
          else if (dest == '=')
            run.kept[run.slot] = text.substr(0, kMostKeptText);
          else
            NcLineWrite(run.nc, text.substr(0, kMostLine));
        }
      }
    }
    if (bar == std::string_view::npos) break;
    lines.remove_prefix(bar + 1);
  }
}

void ToolChangeSequence(Run& run, const TNcDialectTraits& row) {
  const std::string_view lines = row.changeLines;
  if ((row.changeState & kNcTake) && lines.find("{take") == std::string_view::npos)
    TakeTool(run.nc);
  run.autoToolCallFlag =
      (row.changeState & kNcToolCallFlag) && lines.find("{TC}") == std::string_view::npos;
  RunTemplate(run, lines);
  if (run.autoToolCallFlag && !run.toolCallFlagDone) run.nc.NcToolCallWritten = true;
  if (row.changeState & kNcFeedReset) run.nc.NcLastFeedOut = 0;
}

}  // namespace

void WriteToolChange(TNcWriterState& nc, const std::string& moveWords) {
  nc.NcNumberNextBlock = true;
  const TNcDialectTraits& row = DialectTraits(nc.NcDialect);
  Run run{nc, moveWords.substr(0, kMostLine)};
  if (nc.NcToolNumber != nc.NcToolCallNumber)
    ToolChangeSequence(run, row);
  else if (!moveWords.empty())
    RunTemplate(run, row.rapidLines);
}

void WriteFeedMove(TNcWriterState& nc, const std::string& moveWords, float feed) {
  if (moveWords.empty()) return;
  const TNcDialectTraits& row = DialectTraits(nc.NcDialect);
  Run run{nc, moveWords.substr(0, kMostLine)};
  RunTemplate(run, row.feedStart);

  run.slot = kKeptSpindle;
  if (nc.NcSpindleOut != nc.NcBlockSpindle) {
    nc.NcSpindleOut = nc.NcBlockSpindle;
    RunTemplate(run, row.feedSpindle);
  }
  run.slot = kKeptFeed;
  if (nc.NcLastFeedOut != feed) {
    nc.NcLastFeedOut = feed;
    RunTemplate(run, row.feedFeed);
  } else if (row.keepsLetters) {
    run.kept[kKeptFeed] = " F";
  }
  run.slot = kKeptCoolant;
  if (nc.NcToolCallWritten)
    RunTemplate(run, row.feedCoolant);
  else if (row.keepsLetters)
    run.kept[kKeptCoolant] = " M";

  RunTemplate(run, row.feedLine);
}

}  // namespace zarn
