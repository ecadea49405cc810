/*
 * Turns target positions into axis words, letter plus number, for the running dialect.
 * AppendMoveWords snaps each coordinate to the output grid and compares it with NcLastPos, the
 * position already written; the dialect's traits then choose letter, sign and scale. NcLastPos
 * changes while a word is built, not when its line is written, so words must be output once and in
 * the order they were requested. AngleWords keeps the same kind of memory in NcLastAxes.
 */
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

// The word of a letter (with its leading space) and a number.
void Append(std::string& out, const char* letters, const TNcWriterState& nc, float v) {
  AppendNcWord(nc, letters, v, out);
}

// The rotary word of a wrapped axis appended; false when the letter names no
// axis (then the caller writes the linear word).
bool AppendRotaryWord(const TNcWriterState& nc, float v, std::string& out) {
  const char* letter = nullptr;
  switch (nc.NcRotaryAxisLetter) {
    case 1: letter = " A"; break;
    case 2: letter = " B"; break;
    case 3: letter = " C"; break;
    default: return false;
  }
  // The wrapped coordinate is a length along the surface: 10 mm at 2 degrees per mm gives 20.
  Append(out, letter, nc, v * nc.NcDegPerMm);
  return true;
}

// Depth counts positive downwards, so most kinds negate it: z 3 becomes Z-3. Only the Spaced kind
// looks at `afterWords`, to choose between a comma and opening the line without a blank.
void AppendDepthWord(TNcWriterState& nc, float z, bool afterWords, std::string& out) {
  switch (nc.NcTraits->depthWord) {
    case NcDepthWordKind::NegZ: return Append(out, " Z", nc, -z);
    case NcDepthWordKind::NegAsY: return Append(out, " Y", nc, -z);
    case NcDepthWordKind::PositiveZ: return Append(out, " Z", nc, z);
    case NcDepthWordKind::Lathe: return Append(out, nc.NcLatheCylinder ? " X" : " Z", nc, -z);
    case NcDepthWordKind::None: return;
    case NcDepthWordKind::Spaced: return Append(out, afterWords ? ", Z " : "Z ", nc, -z);
    case NcDepthWordKind::NegAsX: return Append(out, " X", nc, -z);
    case NcDepthWordKind::NegZToolOffset:
      Append(out, " Z", nc, -z);
      out += ToolOffsetWord(nc.NcToolCallNumber);
      return;
    case NcDepthWordKind::DiameterX:
      // The depth is taken once from the diameter: diameter 50 and z 2 give X48.
      return Append(out, " X", nc, nc.NcSetup.RotaryDiameter - z);
    case NcDepthWordKind::Spindle: out += DepthAsSpindleWord(z); return;
  }
}

}  // namespace

void AppendXWord(const TNcWriterState& nc, float x, std::string& out) {
  // A letter code outside 1 to 3 falls through to the linear word below.
  if (nc.NcCylinderMode && nc.NcWrapAxis == 1 && AppendRotaryWord(nc, x, out)) return;
  switch (nc.NcTraits->xWord) {
    case NcXWordKind::Negated: return Append(out, " X", nc, -x);
    case NcXWordKind::Spaced: return Append(out, " X ", nc, x);
    case NcXWordKind::AsZ: return Append(out, " Z", nc, x);
    case NcXWordKind::Diameter: return Append(out, " X", nc, 2 * x);
    case NcXWordKind::Plain: break;
  }
  Append(out, " X", nc, x);
}

void AppendYWord(const TNcWriterState& nc, float y, std::string& out) {
  if (nc.NcCylinderMode && nc.NcWrapAxis == 2) {
    // Code 100 keeps the wrapped axis linear, in mm under Z; AppendRotaryWord would reject it.
    if (nc.NcRotaryAxisLetter == 100) return Append(out, " Z", nc, y);
    if (AppendRotaryWord(nc, y, out)) return;
  }
  switch (nc.NcTraits->yWord) {
    case NcYWordKind::AsZ: return Append(out, " Z", nc, y);
    case NcYWordKind::Spaced: return Append(out, " Y ", nc, y);
    case NcYWordKind::Negated: return Append(out, " Y", nc, -y);
    case NcYWordKind::RotaryC: return Append(out, " C", nc, y * nc.NcDegPerMm);
    case NcYWordKind::PlainC: return Append(out, " C", nc, y);
    case NcYWordKind::Plain: break;
  }
  Append(out, " Y", nc, y);
}

std::string XWord(const TNcWriterState& nc, float x) {
  std::string word;
  AppendXWord(nc, x, word);
  return word;
}

std::string YWord(const TNcWriterState& nc, float y) {
  std::string word;
  AppendYWord(nc, y, word);
  return word;
}

void AppendMoveWords(TNcWriterState& nc, TElementRec p, std::string& words) {
  const TNcDialectTraits& traits = *nc.NcTraits;
  TElementRec& last = nc.NcLastPos;
  // NcLastPos stays untouched here, so skipped steps add up until one axis is 0.001 or more away
  // from the last written position.
  if (traits.skipTinyMoves && std::fabs(p.X - last.X) < 0.001f &&
      std::fabs(p.Y - last.Y) < 0.001f && std::fabs(p.Z - last.Z) < 0.001f)
    return;
  // The buffer may already hold text; only words added after this mark decide commas and blanks.
  const size_t start = words.size();
  const bool forced = traits.allAxes;
  const bool spaced = traits.xWord == NcXWordKind::Spaced;
  float x = p.X, y = p.Y, z = p.Z;

  // Rounding comes before the comparison: on a grid of 1000, 10.0004 becomes 10 and gives no word
  // if 10 was the last X.
  RoundToGrid(nc, x);
  if (x != last.X || forced) {
    last.X = x;
    if (nc.NcLatheCylinder) {
      Append(words, " Z", nc, x);
    } else {
      const size_t at = words.size();
      AppendXWord(nc, x, words);
      if (spaced) words.erase(at, 1);
    }
  }

  // This branch ignores `forced` and the depth kind: Z and the wrapped axis appear only when
  // changed, and Z is always negated.
  if (nc.NcDialect == 18 && nc.NcCylinderMode) {
    // Depth before the wrapped axis on this controller.
    RoundToGrid(nc, z);
    if (z != last.Z) {
      last.Z = z;
      Append(words, " Z", nc, -z);
    }
    RoundToGrid(nc, y);
    if (y != last.Y) {
      last.Y = y;
      AppendYWord(nc, y, words);
    }
    return;
  }

  RoundToGrid(nc, y);
  if (y != last.Y || forced || (nc.NcDialect == 1 && nc.NcCylinderMode)) {
    if (nc.NcLatheCylinder) {
      // The wrapped axis as incremental rotation.
      float d = y - last.Y;
      RoundToGrid(nc, d);
      if (d != 0) {
        // Advances by the rounded step actually written, so NcLastPos stays the sum of the
        // increments. From 10 to 15 at 2 degrees per mm, H is -10.
        last.Y = last.Y + d;
        Append(words, " H", nc, -nc.NcDegPerMm * d);
      }
    } else {
      last.Y = y;
      // Taken before the comma, so the leading blank is erased only when Y is the first word. With
      // all three kinds spaced the result reads "X 1, Y 2, Z -3".
      const size_t at = words.size();
      if (spaced && words.size() > start) words += ",";
      AppendYWord(nc, y, words);
      if (spaced && at == start) words.erase(at, 1);
    }
  }

  RoundToGrid(nc, z);
  if (z != last.Z || forced) {
    last.Z = z;
    AppendDepthWord(nc, z, words.size() > start, words);
  }
}

std::string MoveWords(TNcWriterState& nc, TElementRec p) {
  std::string words;
  AppendMoveWords(nc, p, words);
  return words;
}

std::string AngleWords(TNcWriterState& nc, const TElementRec& point) {
  if (!nc.NcTraits->angleWords) return {};
  std::string words;
  // Compared as unrounded radians, so a tiny change can repeat the same printed angle.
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
  // Full power is reached at depth 1: 0.5 gives S7500, and 3 gives S15000.
  depth = std::min(depth, 1.0f);
  return " S" + RoundedIntText(depth * 15000.0f);
}

std::string TargetXYWords(TNcWriterState& nc, const TElementRec& point) {
  float x = point.X;
  RoundToGrid(nc, x);
  // Storing X and Y lets a following MoveWords leave them out; the stored Z is not touched, so a
  // depth change is still written later.
  nc.NcLastPos.X = x;
  std::string words = XWord(nc, x);
  float y = point.Y;
  RoundToGrid(nc, y);
  nc.NcLastPos.Y = y;
  return words + YWord(nc, y);
}

std::string ClearanceMoveWords(TNcWriterState& nc) {
  const TElementRec& target = nc.NcPendingMove;
  // The height is negated because depth counts downwards: clearance 5 is depth -5, which the NegZ
  // kind prints as Z5.
  return MoveWords(nc, TElementRec{target.Op, target.X, target.Y, -nc.NcSetup.ClearanceZ});
}

void RapidXYLine(TNcWriterState& nc, const TElementRec& point) {
  NcLineWrite(nc, "G0" + TargetXYWords(nc, point));
}

void RapidXYLineL(TNcWriterState& nc, const TElementRec& point) {
  NcLineWrite(nc, "L" + TargetXYWords(nc, point) + " FMAX");
}

}  // namespace zarn
