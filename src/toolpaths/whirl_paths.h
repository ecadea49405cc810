// Trochoidal (whirl) paths and spiral pockets: a tool that runs on small
// loops while it advances along a contour, the same loops along the inner
// or outer offset of one closed contour with the region inside cleared,
// and a spiral that grows from the centre of a closed contour out to it.
// The engines report through the pending error code only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "toolpaths/layer_clearing.h"

namespace zarn {

// Codes of the engines.
constexpr int32_t kWhirlHelixRefused = 120;
constexpr int32_t kWhirlZeroLength = 121;
constexpr int32_t kWhirlTooManyPoints = 122;
constexpr int32_t kWhirlArrayFull = 123;
constexpr int32_t kWhirlSelectionTooLarge = 124;
constexpr int32_t kSpiralTargetOutside = 130;

// The most centre points of one contour: the largest count whose records
// fit in 2^29 bytes.
constexpr int32_t kTrochoidPointsMax = 41297762;
// Records of the trochoid's write buffer.
constexpr int32_t kTrochoidWriteBuffer = 2000;
// Points one spiral call keeps; further ones are lost (code 1).
constexpr int32_t kSpiralPointsMax = 200000;
// The largest array the break-out and the spiral pocket allocate.
constexpr int32_t kWhirlArrayMax = 200000;

// Section 32 as whirl milling reads it: FrameMode (byte 8) is the side, 1
// outside and 2 inside; Side (byte 10) the milling direction; Strategy
// (byte 12) the clearing method.

// The values derived from the tool's tip radius and the parameters.
struct TWhirlValues {
  float LoopRadius = 0;      // R
  float HorizontalStep = 0;  // h, the advance per loop
  float VerticalStep = 0;    // v, the depth per helix turn
  float CentreOffset = 0;    // o, the trochoid's centre line from the contour
  float LineStep = 0;        // hatch line step of the clearing
  float RingStep = 0;        // ring step of contour-parallel clearing and of the spiral
};
// tip r; factor (35:71); steps and allowance in percent of r (35:75, 35:79,
// 35:67); overlap in percent (32:18).
TWhirlValues WhirlValues(float tipRadius, float loopFactor, float horizontalPercent,
                         float verticalPercent, float allowancePercent, float overlap);
// The offset b of the clearing region for a clearing method 1..4; with
// centre line o (break-out and pocket), without it r (spiral pocket).
float WhirlClearingOffset(const TWhirlValues& v, float tipRadius, int16_t method,
                          bool withCentreLine);

// Appends a trochoid for every contour of the records to the target file
// (created when missing): 100 points per loop of radius R advance h along
// the contour. helixFlag 'J' enters each contour by a helix of radius R
// down to the depth (pitch v). ccw: loops with increasing angle. The box is
// reset and grown by every written point; a colour of 0 or more draws.
// The centre points are computed while they are written, so a contour of
// any length is handled whole.
void TrochoidAlongContours(const TElementRec* records, int32_t count, int16_t pointsPerLoop,
                           int16_t colour, TBoxRec& box, const std::string& target,
                           char helixFlag, float depth, float verticalStep, bool ccw,
                           float horizontalStep, float loopRadius);

// The crossings of the horizontal line through (x, y) with the contour
// records that lie left of x.
int32_t CountRayCrossings(float x, float y, const std::vector<TElementRec>& contour);

// The spiral of the records into `out`: target mode 1 grows from the
// centre line of the records' common box (one point for a square box, then
// per contour), mode -1 from the centre of each contour's box. Points
// within the centre clearance of the target are left out (the first one
// becomes the start point), points within the minimum spacing of the last
// one too. At most kSpiralPointsMax points (code 1 beyond).
void SpiralMorph(const TElementRec* records, int32_t count, std::vector<TElementRec>& out,
                 int16_t colour, bool finalContour, float centreClearance, float minimumSpacing,
                 float ringStep, int16_t targetMode, TElementRec& start);

// Rewrites the file with the spirals of the records: op 11 at each spiral's
// first point, op 10 for the others, Z 0. Uses the quiet file wrappers.
void WriteSpiralFile(const TElementRec* records, int32_t count, const std::string& name,
                     int16_t targetMode, float ringStep, float minimumSpacing, bool finalContour,
                     bool draw);

// The parameters the break-out, pocket and spiral pocket run with.
struct TWhirlRun {
  TContourMillParamRec Milling{};  // section 32 (working copy)
  char Finishing = 'J';            // 35:84
  char Helix = 'J';                // 35:83
  bool Ccw = true;                 // 35:36 = 1
  float Depth = 0;                 // the tool's plunge depth
  float TipRadius = 0;
  TWhirlValues Values{};
  int16_t Colour = 12;
  std::string Target;              // the layer file
};

// Break-out and pocket: offsets of the selection (VekAR1.TMP), the
// trochoid on the centre line, the clearing paths and the finishing
// contour appended to the target. The box is the selection's united with
// the trochoid's.
void BreakOutPaths(const TWhirlRun& run, TBoxRec& box);
// The selection's inner offset at r, one spiral per contour appended to the
// target in one block. The box is the selection's.
void SpiralPocketPaths(const TWhirlRun& run, TBoxRec& box);

}  // namespace zarn
