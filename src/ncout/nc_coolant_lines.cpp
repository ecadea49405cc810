/*
 * Supplies coolant words and a few small dialect-specific lines such as dwells, tool variables and
 * the rotary offset. CoolantWord returns text for its caller to place, taking it from a fixed
 * table, from the dialect's options or from the on/off state; the line functions write to the
 * program themselves. NcCoolantState is shared between CoolantWord and the COOLANT ON and OFF
 * lines, so a switch made by one is not repeated by the other.
 */
#include "ncout/nc_coolant_lines.h"

#include <cmath>

#include "geometry/basic_geometry.h"
#include "ncout/nc_dialects.h"
#include "ncout/nc_numbers.h"
#include "ncout/nc_output.h"
#include "ui/number_fields.h"

namespace zarn {

namespace {

struct OnOff {
  const char* on;
  const char* off;
};

OnOff FixedCoolantWords(NcCoolantKind kind, uint8_t code) {
  switch (kind) {
    case NcCoolantKind::M8Only: return {"M8", ""};
    case NcCoolantKind::M13M03: return {"M13", "M03"};
    case NcCoolantKind::M8M9: return {"M8", "M9"};
    // The coolant code matters for this kind and for M7M50M8 alone; code 3 gives M50 there but M8
    // here.
    case NcCoolantKind::M7M8: return {code == 2 ? "M7" : "M8", "M9"};
    case NcCoolantKind::M3M8: return {"M3 M8", "M3"};
    case NcCoolantKind::M36: return {"M36", ""};
    case NcCoolantKind::M08M09: return {"M08", "M09"};
    case NcCoolantKind::Kosy: return {"M10 O4.1", "M10 O4.0"};
    case NcCoolantKind::M7M27: return {"M7", "M27"};
    case NcCoolantKind::M7M50M8: return {code == 2 ? "M7" : code == 3 ? "M50" : "M8", "M9"};
    case NcCoolantKind::M12M22: return {"M12", "M22"};
    case NcCoolantKind::M8Dwell: return {"M8 G4 F4", "M9"};
    case NcCoolantKind::M70M71: return {"M70", "M71"};
    case NcCoolantKind::M7M9: return {"M7", "M9"};
    case NcCoolantKind::M3M7: return {"M3 M7", "M3"};
    case NcCoolantKind::LM8: return {"L M8", ""};
    case NcCoolantKind::FourLines:
      // One string holds four program lines, so a caller that adds words after it extends the last
      // of them.
      return {"M8\r\nM83\r\nM59 P90\r\nM59 P91", "M9\r\nM84\r\nM69 P90\r\nM69 P91"};
    // Isel and Options57 are handled by CoolantWord before it comes here; None ends with two empty
    // words.
    case NcCoolantKind::Isel:
    case NcCoolantKind::Options57:
    case NcCoolantKind::None:
      break;
  }
  return {"", ""};
}

}  // namespace

std::string CoolantWord(TNcWriterState& nc) {
  // Cleared on every call, even if the word turns out empty, so the request counts as served.
  nc.NcToolCallWritten = false;
  const bool on = nc.NcSetup.CoolantOn != 0;
  const NcCoolantKind kind = nc.NcTraits->coolant;
  if (kind == NcCoolantKind::Isel) {
    // Text comes back just when the state changes; a second call with the same setting returns an
    // empty string.
    if (on && nc.NcCoolantState == 0) {
      nc.NcCoolantState = 1;
      return "COOLANT ON";
    }
    if (!on && nc.NcCoolantState != 0) {
      nc.NcCoolantState = 0;
      return "COOLANT OFF";
    }
    return {};
  }
  if (kind == NcCoolantKind::Options57) return CoolantWordWithOptions(nc, on);
  const OnOff words = FixedCoolantWords(kind, nc.NcSetup.CoolantCode);
  return on ? words.on : words.off;
}

std::string CoolantWordWithOptions(const TNcWriterState& nc, bool on) {
  const TDialectParamRec* params = RunningDialectParams(nc);
  std::string word = on ? "M8" : "M9";
  // Without a parameter record the plain M8 or M9 remains. With both options set, on gives "M8 M50
  // M52" and off gives "M9 M51 M53".
  if (params && params->CoolantOptionA == 1) word += on ? " M50" : " M51";
  if (params && params->CoolantOptionB == 1) word += on ? " M52" : " M53";
  return word;
}

void CoolantOnLine(TNcWriterState& nc) {
  if (nc.NcCoolantState != 0) return;
  NcLineWrite(nc, "COOLANT ON");
  nc.NcCoolantState = 1;
}

void CoolantOffLine(TNcWriterState& nc) {
  if (nc.NcCoolantState == 0) return;
  NcLineWrite(nc, "COOLANT OFF");
  nc.NcCoolantState = 0;
}

void RotaryOffsetLine(TNcWriterState& nc) {
  if (!nc.NcCylinderMode2) return;
  // An axis number outside 1 to 3 leaves a blank in place of the letter.
  const char* letter = " ";
  if (nc.NcRotaryAxisLetter == 1) letter = "A";
  if (nc.NcRotaryAxisLetter == 2) letter = "B";
  if (nc.NcRotaryAxisLetter == 3) letter = "C";
  // The offset is the radius: a diameter of 50 is written as 25.
  NcLineWrite(nc, std::string(nc.NcWrapAxis == 1 ? "G115 Y0" : "G115 X0") + " " + letter +
                      NcNumberFormat(nc, nc.NcSetup.RotaryDiameter / 2));
}

void DwellBySpeed(TNcWriterState& nc) {
  const double speed = std::nearbyint(double(nc.NcSpindleOut));
  // The limits belong to the shorter dwell: 15000 gives X2, 15001 gives X3 and 30001 gives X4.
  // Rounding first keeps 15000.4 at X2.
  NcLineWrite(nc, speed <= 15000 ? "G4 X2" : speed <= 30000 ? "G4 X3" : "G4 X4");
}

void DwellLine(TNcWriterState& nc) {
  const TDialectParamRec* params = LastDialectParams(nc);
  if (!params) return;
  const float t = params->DwellTime;
  // A dwell time of zero or less writes no line.
  if (t > 0) NcLineWrite(nc, "G04 X" + CompactNumberText(t));
}

void ToolUseCheck(TNcWriterState& nc) {
  // Counted up before use, so each check gets a new variable number; from 0 the first is $nutze1.
  ++nc.NcNutzeCounter;
  NcLineWrite(nc, "if $nutze" + std::to_string(nc.NcNutzeCounter) + "==1");
}

void ToolVariables(TNcWriterState& nc) {
  const int32_t index = nc.NcBlockIndex;
  if (index < 0 || index > nc.NcToolCount || index >= kNcToolListSize) return;
  TToolRec tool = nc.NcToolList[size_t(index)];
  // The entry has to belong to the tool being called; otherwise no variables are written.
  if (int32_t(tool.Station) != nc.NcToolCallNumber) return;
  // Read before the copy goes to ToolWidthAtDepth, so the depth written below is the stored one
  // whatever that call does to the record.
  const float plungeDepth = tool.PlungeDepth;
  NcLineWrite(nc, "//");
  NcLineWrite(nc, "$Tooldia=" + CompactNumberText(2 * tool.TipRadius));
  NcLineWrite(nc, "$Tooltip=" + CompactNumberText(tool.BallRadius));
  NcLineWrite(nc, "$Toolangle=" + CompactNumberText(tool.FlankAngle));
  NcLineWrite(nc, "$Tooldia2=" + CompactNumberText(2 * ToolWidthAtDepth(tool)));
  NcLineWrite(nc, "$ZTIEFE=" + CompactNumberText(plungeDepth));
}

void FeedG188(TNcWriterState& nc) {
  const float v = nc.NcSetup.Dialect7Value;
  // Values up to 0.01 count as no feed and leave out the F word; above that the value is scaled,
  // 1.5 giving 1500.
  if (v <= 0.01f)
    NcLineWrite(nc, "G188 G79");
  else
    NcLineWrite(nc, "F" + NcNumberFormat(nc, v * 1000.0f) + " G188 G79");
}

}  // namespace zarn
