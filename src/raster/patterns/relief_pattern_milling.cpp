/*
 * Lays a flat pattern over a relief and turns it into infeed passes in a path file. RunPattern
 * generates the pattern into one file, modulates it by the relief into a second, and has that one
 * appended in passes; each stage reads what the one before it wrote. The border pass takes the
 * same route with a single outline and works out its own number of passes. Both use the same two
 * pattern files, so one has to finish before the other starts. A positive ReliefState keeps either
 * from starting.
 */
#include "raster/patterns/relief_pattern_milling.h"

#include <cmath>

#include "drawing/drawing_layers.h"
#include "foundation/silent_files.h"
#include "raster/patterns/block_patterns.h"
#include "raster/patterns/depth_bands.h"
#include "raster/patterns/pattern_files.h"
#include "raster/patterns/pattern_generators.h"
#include "raster/patterns/pattern_modulation.h"
#include "relief/model/files/relief_files.h"
#include "relief/tooling/relief_milling_helpers.h"

namespace zarn {

// Keeps its value between runs, so a caller that does not set it gets the choice of the run
// before.
uint8_t DepthFromZeroFlag = 0;

namespace {

TPatternBox ReliefBox(const TElementRec (&extent)[2]) {
  return {extent[0].X, extent[0].Y, extent[1].X, extent[1].Y};
}

// Draws the box in by 0.8 of a cell on each side: with cells of 0.5 an extent from 0 to 100
// becomes 0.4 to 99.6.
TPatternBox InnerBox(const TElementRec (&extent)[2], const TReliefHeader& h) {
  return {extent[0].X + 0.8f * h.CellX, extent[0].Y + 0.8f * h.CellY,
          extent[1].X - 0.8f * h.CellX, extent[1].Y - 0.8f * h.CellY};
}

bool IsMeanderJoinLetter(char letter) { return letter == 'h' || letter == 'v'; }

// The generator of the letter table into "VekAR1.TMP".
void GeneratePattern(const TReliefPatternParams& p, const std::string& contourFile,
                     const TElementRec (&extent)[2], const TReliefHeader& h, float w,
                     bool blocks) {
  // The line, ring and spiral generators work in the inner box, while the hatch, contour and
  // slanted-line generators get the full relief box.
  const TPatternBox inner = InnerBox(extent, h);
  const TPatternBox relief = ReliefBox(extent);
  TCorrectionSettingsRec correction = p.Correction;
  switch (p.Letter) {
    case 'k':
    case 't': WriteConcentricPattern(p.Letter, p.Direction, kFlatPatternFile, inner, w); break;
    case 'C':
    case 'T':
      WriteRoundedSpiral(p.Letter, p.Direction, kFlatPatternFile, inner, w, p.CornerRadius);
      break;
    case 'B':
    case 'b':
    case 'Y': WriteHatchPattern(p.Letter, relief, p.HatchAngle, h.CellY, h.CellX, w); break;
    case 'A':
    case 'a':
    case 'Z':
    case 'z':
    case 'D':
      WriteContourHatch(contourFile, p.Direction, p.Letter, relief, correction, p.HatchAngle, w);
      break;
    case 'E':
    case 'F':
      WriteContourHatchWithRings(contourFile, p.Letter, correction, relief, p.HatchAngle, w);
      break;
    case 'r':
    case 's': WriteSlantedLines(p.Letter == 'r', relief, w); break;
    case 'G':
    case 'Q':
    case 'q':
    case 'U':
    case 'u':
      // Without blocks the pattern file is emptied instead, so that the modulation does not pick
      // up the pattern of an earlier run.
      if (blocks) {
        WriteClippedAreaPattern(contourFile, p.Letter, p.Direction, kFlatPatternFile, 1.5f * w,
                                p.SpiralAngleStep, w);
      } else {
        CreateEmptyFileQuiet(kFlatPatternFile);
      }
      break;
    default:
      WritePatternLines(p.Letter, p.Direction, kFlatPatternFile, inner, w, p.SpiralAngleStep);
      break;
  }
}

void RunPattern(const std::string& reliefFile, const std::string& pathFile,
                const std::string& contourFile, TReliefPatternParams p, bool blocks) {
  if (ReliefState > 0) return;
  // The parameters came by value, so the caller's letter stays 'R'.
  if (blocks && p.Letter == 'R') p.Letter = 'S';
  TReliefHeader header{};
  ReadReliefHeader(reliefFile, header);
  TElementRec extent[2];
  ReliefExtent(header, extent);
  // The line spacing: radii 2 and 1 at 40 percent give 1.2.
  const float w = PercentOfSum(p.BallRadius, p.TipRadius, p.StepOverPercent);
  // Nothing is generated on a spacing no loop could step by.
  if (RefuseTinyStep(w)) return;
  GeneratePattern(p, contourFile, extent, header, w, blocks);
  float greatest = 0;
  // The block variant hands over the cell width where the other hands over the line spacing, and
  // passes 0 in place of the Z offset.
  if (blocks)
    ModulatePatternByRelief(kFlatPatternFile, kModulatedPatternFile, reliefFile, p.Tolerance,
                            greatest, header.CellX, 0, header);
  else
    ModulatePatternByRelief(kFlatPatternFile, kModulatedPatternFile, reliefFile, p.Tolerance,
                            greatest, w, p.ZOffset, header);
  // Tested again because the modulation reads the relief; a failure there must not append to the
  // path file.
  if (ReliefState > 0) return;
  // Joining works on the modulated file, so it has to come before the passes are written from it.
  // The letter 'b' is joined in the first variant only.
  if (IsMeanderJoinLetter(p.Letter) || (!blocks && p.Letter == 'b'))
    JoinLinesToMeander(kModulatedPatternFile);
  ReliefExtentToDepthRange(extent);
  // The slanted lines are entered at 90 degrees, whatever ramp angle was given.
  const float ramp = (p.Letter == 'r' || p.Letter == 's') ? 90.0f : p.RampAngle;
  WriteReliefInfeedPasses(kModulatedPatternFile, pathFile, extent, p.Tolerance,
                          blocks ? p.TopAllowance : 0, ramp, p.PassCount);
}

bool BorderLetter(char c) {
  switch (c) {
    case 'B': case 'C': case 'H': case 'I': case 'K': case 'L': case 'M': case 'N': case 'O':
    case 'P': case 'R': case 'S': case 'T': case 'V': case 'W': case 'Y': case 'b': case 'h':
    case 'v':
      return true;
    default:
      return false;
  }
}

}  // namespace

// With the flag set, heights from -8 to -2 give depths 2 to 8; with it clear they give 0 to 6.
// Either way the first record ends up with the shallower depth.
void ReliefExtentToDepthRange(TElementRec (&extent)[2]) {
  if (DepthFromZeroFlag != 0) {
    const float low = extent[0].Z, high = extent[1].Z;
    extent[0].Z = -high;
    extent[1].Z = -low;
    return;
  }
  extent[1].Z = extent[1].Z - extent[0].Z;
  extent[0].Z = 0;
}

void MillReliefPattern(const std::string& reliefFile, const std::string& pathFile,
                       const std::string& contourFile, TReliefPatternParams params) {
  RunPattern(reliefFile, pathFile, contourFile, params, false);
}

void MillReliefPatternBlocks(const std::string& reliefFile, const std::string& pathFile,
                             const std::string& contourFile, TReliefPatternParams params) {
  RunPattern(reliefFile, pathFile, contourFile, params, true);
}

void MillReliefBorderPass(const std::string& reliefFile, const std::string& pathFile,
                          int32_t infeedPercent, float tolerance, float rampAngle, float zOffset,
                          float stepOverPercent, float ballRadius, float tipRadius, char letter,
                          char direction) {
  // Both limits are included: 10 and 998 mill a border, 9 and 999 do not.
  if (ReliefState > 0 || direction != 'A' || infeedPercent < 10 || infeedPercent > 998) return;
  TReliefHeader header{};
  ReadReliefHeader(reliefFile, header);
  TElementRec extent[2];
  ReliefExtent(header, extent);
  if (!BorderLetter(letter)) {
    // A letter without an outline leaves an empty pattern file and adds nothing to the path.
    CreateEmptyFileQuiet(kFlatPatternFile);
    return;
  }
  // The infeed percentage sets the depth of one pass, while the step-over further down is only
  // handed to the modulation.
  const float band = PercentOfSum(ballRadius, tipRadius, float(infeedPercent));
  if (RefuseTinyStep(band)) return;
  WriteBorderOutline(letter, kFlatPatternFile, InnerBox(extent, header));
  const float w = PercentOfSum(ballRadius, tipRadius, stepOverPercent);
  float greatest = 0;
  ModulatePatternByRelief(kFlatPatternFile, kModulatedPatternFile, reliefFile, tolerance, greatest,
                          w, zOffset, header);
  ReliefExtentToDepthRange(extent);
  // A greatest depth of 3.5 with a band of 1 gives 4 passes, and so does a depth of exactly 3. The
  // limit of 1000 is applied while the number is still a double, so a huge quotient cannot
  // overflow the conversion to int32_t.
  const double passes = std::trunc(double(greatest) / band) + 1;
  WriteReliefInfeedPasses(kModulatedPatternFile, pathFile, extent, tolerance, 0, rampAngle,
                          int32_t(std::min(passes, 1000.0)));
}

}  // namespace zarn
