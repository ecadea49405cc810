/*
 * Builds the tool, tool-change, spindle and feed words of an NC line from the writer state, in the
 * form that the dialect's traits row selects. The functions return text and leave its place to the
 * caller, but several also change the state: the tool words set the numbering flag and restart the
 * path length, the drill-head word remembers the head, and SpindleWord stores the limited speed.
 * Call those once per word written and in output order, since a repeated call can give a different
 * text. FeedWord and ToolChangeCodeWord only read the state.
 */
#include "ncout/nc_tool_words.h"

#include <algorithm>
#include <cmath>

#include "foundation/texts.h"
#include "ncout/nc_dialects.h"
#include "ncout/nc_numbers.h"

namespace zarn {

namespace {

constexpr int16_t kTextToolName = 542;
constexpr int16_t kTextToolNameUsed = 2610;
constexpr int16_t kTextSpeedLimit1 = 2425;
constexpr int16_t kTextSpeedLimit2 = 2426;
constexpr float kMostSpindleSpeed = 100000.0f;

// The per-tool variable option of dialect 37, as the settings dialog left
// it for the dialect last chosen there.
bool ToolVariablesOn(const TNcWriterState& nc) {
  const TDialectParamRec* params = LastDialectParams(nc);
  return params && params->ToolVariableOption == 1;
}

// NcActiveHead holds the head last selected, 0 for none, so that only changes are written.
// Starting from 0, tool 1003 gives M38, a line break and G98 P300 D3; calling 1003 again gives an
// empty word; tool 5 after that gives M48, a line break and G00 T5.
std::string DrillHeadWord(TNcWriterState& nc, int32_t n) {
  if (n <= 1000) {
    std::string word = "G00 T" + std::to_string(n);
    if (nc.NcActiveHead != 0) word = "M48\r\n" + word;
    nc.NcActiveHead = 0;
    return word;
  }
  std::string word = nc.NcActiveHead == 0 ? "M38" : "";
  const int32_t head = n - 1000;
  if (nc.NcActiveHead != head) {
    nc.NcActiveHead = int16_t(head);
    word += "\r\nG98 P300 D" + std::to_string(head);
  }
  return word;
}

// NcTurretMode packs three choices: bits 0-1 equal to 1 give three digits instead of two, bits 2-3
// other than 0 repeat the number where zeros would stand, and bits 4-5 add .0 or .1. Mode 21 (1 +
// 4 + 16) turns tool 7 into T007007.0, mode 0 into T0700.
std::string LatheToolWord(const TNcWriterState& nc, int32_t n) {
  const uint8_t mode = nc.NcTurretMode;
  const bool twice = (mode >> 2 & 3) != 0;
  std::string t;
  if ((mode & 3) == 1)
    t = ZeroPadded(n, 3) + (twice && n <= 255 ? ZeroPadded(n, 3) : "000");
  else
    t = ZeroPadded(n, 2) + (twice ? ZeroPadded(n, 2) : "00");
  if ((mode >> 4 & 3) == 1) t += ".0";
  if ((mode >> 4 & 3) == 2) t += ".1";
  return "T" + t;
}

std::string NamedToolWord(TNcWriterState& nc, int32_t n) {
  std::string name = nc.NcToolName;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // Trailing blanks are cut first, so a name of blanks only also gets the substitute. The warning
  // appears once per export, because InitNcWriterState resets its flag; later unnamed tools are
  // substituted silently.
  if (name.empty()) {
    name = "Werkzeug" + std::to_string(n);
    if (!nc.NcToolNameWarned) {
      nc.NcToolNameWarned = true;
      ShowWarning(GetText(kTextToolName, -34) + "= " + name + "\r\n" +
                  GetText(kTextToolNameUsed, -39));
    }
  }
  return "T=\"" + name + "\"";
}

}  // namespace

std::string ToolWord(TNcWriterState& nc) {
  nc.NcNumberNextBlock2 = true;
  const int32_t n = nc.NcToolCallNumber;
  const std::string t = std::to_string(n);
  std::string word;
  switch (nc.NcTraits->toolWord) {
    case NcToolWordKind::Plain: word = "T" + t; break;
    case NcToolWordKind::ZeroWhenCode2: {
      // The code comes from the record of dialect 2, whichever dialect is running; without that
      // record the tool number is written.
      const TDialectParamRec* params = DialectParams(nc.NcSetup, 2);
      word = params && params->ToolChangeCode == 2 ? "T0" : "T" + t;
      break;
    }
    case NcToolWordKind::Offset1000:
      word = n > 999 ? "TT" + std::to_string(n - 1000) : "T" + t;
      break;
    case NcToolWordKind::GetTool: word = "GETTOOL " + t; break;
    case NcToolWordKind::PlainG27:
      word = "T" + t;
      nc.NcG27Pending = true;
      break;
    case NcToolWordKind::WithD: word = "T" + t + " D" + t; break;
    case NcToolWordKind::ToolCallZ: word = "TOOL CALL " + t + " Z"; break;
    case NcToolWordKind::ToolCallW: word = "TOOL CALL " + t + " W"; break;
    case NcToolWordKind::Empty: break;
    case NcToolWordKind::DrillHeads: word = DrillHeadWord(nc, n); break;
    case NcToolWordKind::Lathe: word = LatheToolWord(nc, n); break;
    case NcToolWordKind::Named: word = NamedToolWord(nc, n); break;
    case NcToolWordKind::TT: word = "TT=" + t; break;
    case NcToolWordKind::TwoDigits: word = "T" + ZeroPadded(n, 2); break;
    case NcToolWordKind::Comment: word = "(Werkzeug: T" + t + ")"; break;
    case NcToolWordKind::G0C: word = "G0 C" + t; break;
    case NcToolWordKind::G00T: word = "G00 T" + t; break;
    case NcToolWordKind::G17T: word = "G17 T" + t; break;
    case NcToolWordKind::Doubled: word = "T" + ZeroPadded(n, 2) + ZeroPadded(n, 2); break;
  }
  nc.NcPathLength = 0;
  return word;
}

std::string NextToolWord(TNcWriterState& nc) {
  nc.NcNumberNextBlock2 = true;
  std::string word;
  if (nc.NcDialect == 61) {
    const int32_t next = int32_t(nc.NcBlockIndex) + 1;
    // Past the last tool the index falls back to 0: with 3 tools, block index 2 gives next = 3 and
    // so the first tool's station. The bound on the list size keeps a larger count from reading
    // past the array.
    const int32_t index = next >= 0 && next < nc.NcToolCount && next < kNcToolListSize ? next : 0;
    word = "T" + std::to_string(nc.NcToolList[size_t(index)].Station);
  }
  nc.NcPathLength = 0;
  return word;
}

std::string ToolChangeCodeWord(const TNcWriterState& nc) {
  const TDialectParamRec* params = RunningDialectParams(nc);
  if (!params) return {};
  const NcToolChangeKind kind = nc.NcTraits->toolChange;
  if (kind == NcToolChangeKind::Silent) return {};
  switch (params->ToolChangeCode) {
    case 1:
      if (kind == NcToolChangeKind::LM) return " L M06";
      return kind == NcToolChangeKind::Plain ? " M6" : " M06";
    case 2:
      return " M66";
    case 3:
      if (kind == NcToolChangeKind::LM) return " L M";
      return kind == NcToolChangeKind::M06M ? " M" : "";
    case 4:
      return " M00";
    default:
      return {};
  }
}

std::string ToolOffsetWord(int32_t n) { return " D+" + ZeroPadded(n, 2); }

std::string SpindleWord(TNcWriterState& nc) {
  float& speed = nc.NcSpindleOut;
  if (speed > kMostSpindleSpeed) speed = kMostSpindleSpeed;
  const NcSpindleKind kind = nc.NcTraits->spindle;
  // Zero is handled before the dialect limits, since the Kosy clamp would raise a stopped spindle
  // to 4800. Apart from dialect 112, even the kinds with fixed text write nothing at speed 0.
  if (speed == 0) return nc.NcDialect == 112 ? "S0 M22" : "";
  if (kind == NcSpindleKind::Percent) speed = std::min(speed, 54000.0f);
  if (kind == NcSpindleKind::Kosy) speed = std::clamp(speed, 4800.0f, 60000.0f);
  if (kind == NcSpindleKind::Limited127 && speed > 127.0f) {
    speed = nc.NcBlockSpindle = 127.0f;
    if (!nc.NcSpeedLimitWarned) {
      nc.NcSpeedLimitWarned = true;
      ShowWarning(GetText(kTextSpeedLimit1, -39) + "\r\n" + GetText(kTextSpeedLimit2, -39));
    }
  }
  // A speed is no length: the inch notation would turn 12000 into 472.4409.
  const bool inches = nc.NcTraits->notation == NcNotation::Inches;
  const std::string f =
      inches ? RoundedIntText(speed) : NcNumberFormat(nc, std::nearbyint(speed));
  const std::string i = RoundedIntText(speed);
  switch (kind) {
    case NcSpindleKind::Plain: return "S" + f;
    // Whole percent of 54000, so 27000 gives S50; the limit above keeps the result at 100 or less.
    case NcSpindleKind::Percent: return " S" + RoundedIntText(speed * 100.0f / 54000.0f);
    case NcSpindleKind::Limited127:
    case NcSpindleKind::Spaced: return " S" + f;
    case NcSpindleKind::Isel: return " SPINDLE CW RPM" + i + " TIME2000";
    case NcSpindleKind::P2000: return " P2000=" + f;
    case NcSpindleKind::Empty: return {};
    case NcSpindleKind::Integer: return "S" + i;
    case NcSpindleKind::SixLines:
      return "SEV VV99 " + i + "\r\nSEO 99\r\nWTT 99\r\nSEO 110\r\nWTT 110\r\nTIM 2500";
    case NcSpindleKind::Variable37:
      // The variable's number is the block index counted from 1, as in FeedWord: index 0 gives
      // S[SpdDrehz__1].
      if (ToolVariablesOn(nc)) return "S[SpdDrehz__" + std::to_string(nc.NcBlockIndex + 1) + "]";
      return "S" + i;
    case NcSpindleKind::Kosy:
      // Rounded to tenths: 12000 / 240 = 50 gives the value 5, and the clamp keeps the value
      // between 2 and 25.
      return "U" + NcNumberFormat(nc, std::nearbyint(speed / 240.0f) / 10.0f);
    case NcSpindleKind::E: return " E" + f;
    case NcSpindleKind::S2: return "S2=" + i;
    case NcSpindleKind::M3: return "M3 S" + f;
    case NcSpindleKind::PlusInteger: return "S+" + i;
    case NcSpindleKind::E713: return " E=P713";
    case NcSpindleKind::Zero: return "S0";
  }
  return {};
}

std::string FeedWord(const TNcWriterState& nc) {
  const double v = nc.NcLastFeedOut;
  // The negated test also catches NaN, which then gives no word.
  if (!(v > 0.01)) return {};
  const auto f = [&](double value) { return NcNumberFormat(nc, float(value)); };
  const auto i = [&](double value) { return RoundedIntText(float(value)); };
  const std::string index = std::to_string(nc.NcBlockIndex + 1);
  // v is in m/min: 1.5 becomes 1500 mm/min, 25 mm/s (divided by 0.06), 250 tenths of a mm/s, or
  // 25000 micrometres per second for Isel.
  switch (nc.NcTraits->feed) {
    case NcFeedKind::MmPerMin: return " F" + f(v * 1000);
    case NcFeedKind::MPerMin: return " F" + f(v);
    case NcFeedKind::IntMmPerMin: return " F" + i(v * 1000);
    case NcFeedKind::Isel: return " VEL " + i(v * 1000000 / 60);
    case NcFeedKind::MmPerSec: return " F" + f(v / 0.06);
    case NcFeedKind::IntMmPerSec: return " F" + i(v / 0.06);
    case NcFeedKind::Empty: return {};
    case NcFeedKind::Fed: return " FED " + i(v * 1000);
    case NcFeedKind::Variable37:
      if (!ToolVariablesOn(nc)) return " F" + i(v * 1000);
      return nc.NcZFeedActive == 0 ? " F[VorschubXY" + index + "]" : " F[VorschubZ_" + index + "]";
    case NcFeedKind::TenthsMmPerSec: return " F" + i(v / 0.06 * 10);
    // The number format of this dialect turns millimetres into inches, so
    // it is given millimetres per second.
    case NcFeedKind::InchesPerSec: return " F" + f(v * 1000 / 60);
    case NcFeedKind::F711: return " F=P711";
  }
  return {};
}

}  // namespace zarn
