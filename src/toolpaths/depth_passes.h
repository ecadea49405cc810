// Milling contours to depth in passes: the contours of an input repeat at
// depths that grow by the infeed until the final depth, every pass enters
// on a ramp instead of plunging, holding tabs lift the deep passes over
// short strips, and a finishing path can follow at the full depth between
// a lead-in and a lead-out curve. Depths are positive downwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// The values of one run, in the order the callers pass them.
struct TDepthPassParams {
  float StartDepth = 0.0f;  // the surface before the first pass
  float FinalDepth = 0.0f;  // depth of the last pass
  float FullDepth = 0.0f;   // depth of the finishing path (and of the tab top with one)
  float Infeed = 0.0f;      // depth step per pass
  float RampAngle = 0.0f;   // degrees; a ramp is infeed * tan(angle) long
  float Allowance = 0.0f;   // above 0: 0.9 * allowance is the lead length
  char PassMode = 'E';      // 'L' finishing path with leads, 'l' alone, 'A'/'E' passes only
  bool StayDown = false;    // between passes the tool stays at depth
  bool Direction = false;   // side of the lead-in: set = left of the path's end
  uint16_t TabCount = 0;    // holding tabs, held to 0..4
  float FirstTabAngle = 0.0f;  // degrees, from the centre of the contours' box
  float TabWidth = 0.0f;
  float TabThickness = 0.0f;
};

inline constexpr uint16_t kMaxHoldingTabs = 4;

// Loads the input (and for modes 'A', 'L' and 'l' the finishing file),
// appends the passes to the output file (created when missing).
void WriteInfeedPasses(const std::string& inputFile, const std::string& finishingFile,
                       const std::string& outputFile, float startDepth, float finalDepth,
                       float fullDepth, float infeed, float rampAngle, float allowance,
                       char passMode, bool stayDown, bool direction, uint16_t tabCount,
                       float firstTabAngle, float tabWidth, float tabThickness);

// The core on records in memory, written at the current position of the
// open element-file handle. An infeed that cannot advance (0 or less) is
// taken as one pass to the final depth, one too fine for 10000 passes is
// coarsened to that count, and non-finite depths write nothing.
void WriteDepthPasses(const TElementRec* input, int32_t inputCount, const TElementRec* finishing,
                      int32_t finishingCount, int16_t handle, const TDepthPassParams& p);

// The ramp of one pass at the start of the first contour of the records
// (from its op-11 record to the end), depths relative to the pass's base
// depth: on the last pass of a closed range it lies on the range's end,
// otherwise it runs there and back along the contour's start. A side
// offset above 0.0005 moves the end ramp sideways (lead moves).
std::vector<TElementRec> RampIn(const TElementRec* records, int32_t count, bool lastPass,
                                float sideOffset, float remainingDepth, float rampLength,
                                float step);

}  // namespace zarn
