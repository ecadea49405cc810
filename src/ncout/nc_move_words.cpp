#include "ncout/nc_move_words.h"

#include <algorithm>
#include <cmath>

#include "ncout/nc_dialects.h"
#include "ncout/nc_numbers.h"
#include "ncout/nc_output.h"
#include "ncout/nc_tool_words.h"

namespace zarn {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// The rotary word of a wrapped axis; empty when the letter names no axis
// (then the caller writes the linear word).
std::string RotaryWord(const TNcWriterState& nc, float v) {
  const char* letter = nullptr;
  switch (nc.NcRotaryAxisLetter) {
    case 1: letter = " A"; break;
    case 2: letter = " B"; break;
    case 3: letter = " C"; break;
    default: return {};
  }
  return letter + NcNumberFormat(nc, v * nc.NcDegPerMm);
}

std::string DepthWord(TNcWriterState& nc, float z, bool afterWords) {
  const std::string neg = NcNumberFormatNeg(nc, z);
  switch (DialectTraits(nc.NcDialect).depthWord) {
    case NcDepthWordKind::NegZ: return " Z" + neg;
    case NcDepthWordKind::NegAsY: return " Y" + neg;
    case NcDepthWordKind::PositiveZ: return " Z" + NcNumberFormat(nc, z);
    case NcDepthWordKind::Lathe: return (nc.NcLatheCylinder ? " X" : " Z") + neg;
    case NcDepthWordKind::None: return {};
    case NcDepthWordKind::Spaced: return (afterWords ? ", Z " : "Z ") + neg;
    case NcDepthWordKind::NegAsX: return " X" + neg;
    case NcDepthWordKind::NegZToolOffset: return " Z" + neg + ToolOffsetWord(nc.NcToolCallNumber);
    case NcDepthWordKind::DiameterX: return " X" + NcNumberFormat(nc, nc.NcSetup.RotaryDiameter - z);
    case NcDepthWordKind::Spindle: return DepthAsSpindleWord(z);
  }
  return {};
}

}  // namespace

std::string XWord(const TNcWriterState& nc, float x) {
  if (nc.NcCylinderMode && nc.NcWrapAxis == 1) {
    std::string word = RotaryWord(nc, x);
    if (!word.empty()) return word;
  }
  switch (DialectTraits(nc.NcDialect).xWord) {
    case NcXWordKind::Negated: return " X" + NcNumberFormatNeg(nc, x);
    case NcXWordKind::Spaced: return " X " + NcNumberFormat(nc, x);
    case NcXWordKind::AsZ: return " Z" + NcNumberFormat(nc, x);
    case NcXWordKind::Diameter: return " X" + NcNumberFormat(nc, 2 * x);
    case NcXWordKind::Plain: break;
  }
  return " X" + NcNumberFormat(nc, x);
}

std::string YWord(const TNcWriterState& nc, float y) {
  if (nc.NcCylinderMode && nc.NcWrapAxis == 2) {
    if (nc.NcRotaryAxisLetter == 100) return " Z" + NcNumberFormat(nc, y);
    std::string word = RotaryWord(nc, y);
    if (!word.empty()) return word;
  }
  switch (DialectTraits(nc.NcDialect).yWord) {
    case NcYWordKind::AsZ: return " Z" + NcNumberFormat(nc, y);
    case NcYWordKind::Spaced: return " Y " + NcNumberFormat(nc, y);
    case NcYWordKind::Negated: return " Y" + NcNumberFormatNeg(nc, y);
    case NcYWordKind::RotaryC: return " C" + NcNumberFormat(nc, y * nc.NcDegPerMm);
    case NcYWordKind::PlainC: return " C" + NcNumberFormat(nc, y);
    case NcYWordKind::Plain: break;
  }
  return " Y" + NcNumberFormat(nc, y);
}

std::string MoveWords(TNcWriterState& nc, TElementRec p) {
  const TNcDialectTraits& traits = DialectTraits(nc.NcDialect);
  TElementRec& last = nc.NcLastPos;
  if (traits.skipTinyMoves && std::fabs(p.X - last.X) < 0.001f &&
      std::fabs(p.Y - last.Y) < 0.001f && std::fabs(p.Z - last.Z) < 0.001f)
    return {};
  const bool forced = traits.allAxes;
  const bool spaced = traits.xWord == NcXWordKind::Spaced;
  float x = p.X, y = p.Y, z = p.Z;
  std::string words;

  RoundToGrid(nc, x);
  if (x != last.X || forced) {
    last.X = x;
    if (nc.NcLatheCylinder)
      words += " Z" + NcNumberFormat(nc, x);
    else if (spaced)
      words += XWord(nc, x).substr(1);
    else
      words += XWord(nc, x);
  }

  if (nc.NcDialect == 18 && nc.NcCylinderMode) {
    // Depth before the wrapped axis on this controller.
    RoundToGrid(nc, z);
    if (z != last.Z) {
      last.Z = z;
      words += " Z" + NcNumberFormatNeg(nc, z);
    }
    RoundToGrid(nc, y);
    if (y != last.Y) {
      last.Y = y;
      words += YWord(nc, y);
    }
    return words;
  }

  RoundToGrid(nc, y);
  if (y != last.Y || forced || (nc.NcDialect == 1 && nc.NcCylinderMode)) {
    if (nc.NcLatheCylinder) {
      // The wrapped axis as incremental rotation.
      float d = y - last.Y;
      RoundToGrid(nc, d);
      if (d != 0) {
        last.Y = last.Y + d;
        words += " H" + NcNumberFormat(nc, -nc.NcDegPerMm * d);
      }
    } else {
      last.Y = y;
      if (spaced)
        words += words.empty() ? YWord(nc, y).substr(1) : "," + YWord(nc, y);
      else
        words += YWord(nc, y);
    }
  }

  RoundToGrid(nc, z);
  if (z != last.Z || forced) {
    last.Z = z;
    words += DepthWord(nc, z, !words.empty());
  }
  return words;
}

std::string AngleWords(TNcWriterState& nc, const TElementRec& point) {
  if (!DialectTraits(nc.NcDialect).angleWords) return {};
  std::string words;
  if (point.X != nc.NcLastAxes.X) {
    words += " A" + NcNumberFormat(nc, float(nc.NcAxisAFactor * point.X / kRadiansPerDegree));
    nc.NcLastAxes.X = point.X;
  }
  if (point.Y != nc.NcLastAxes.Y) {
    words += " B" + NcNumberFormat(nc, float(nc.NcAxisBFactor * point.Y / kRadiansPerDegree));
    nc.NcLastAxes.Y = point.Y;
  }
  return words;
}

std::string DepthAsSpindleWord(float depth) {
  if (!(depth > 0)) depth = 0;  // NaN too
  depth = std::min(depth, 1.0f);
  return " S" + RoundedIntText(depth * 15000.0f);
}

std::string TargetXYWords(TNcWriterState& nc, const TElementRec& point) {
  float x = point.X;
  RoundToGrid(nc, x);
  nc.NcLastPos.X = x;
  std::string words = XWord(nc, x);
  float y = point.Y;
  RoundToGrid(nc, y);
  nc.NcLastPos.Y = y;
  return words + YWord(nc, y);
}

std::string ClearanceMoveWords(TNcWriterState& nc) {
  const TElementRec& target = nc.NcPendingMove;
  return MoveWords(nc, TElementRec{target.Op, target.X, target.Y, -nc.NcSetup.ClearanceZ});
}

void RapidXYLine(TNcWriterState& nc, const TElementRec& point) {
  NcLineWrite(nc, "G0" + TargetXYWords(nc, point));
}

void RapidXYLineL(TNcWriterState& nc, const TElementRec& point) {
  NcLineWrite(nc, "L" + TargetXYWords(nc, point) + " FMAX");
}

}  // namespace zarn
