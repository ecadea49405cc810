// Z-level milling of a relief: the relief is cut at a series of depths;
// each cross-section becomes a 1-bit raster of its own (never the user's
// scan), is traced into contours, and the material around it is cleared at
// that depth by inward rings ('J'), by parallel lines ('N') or only followed
// along its contour ('S'). The levels are appended to the path file from
// the top down, each entered by a ramp when a ramp angle is given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "relief/model/files/relief_header.h"

namespace zarn {

inline constexpr int16_t kMaxReliefLevels = 1000;

// The parameters after the two file names, in their order of the call.
struct TReliefLevelParams {
  uint8_t WithContours = 'N';  // 'N' only: the level's contours are cut as well
  float HatchAngle = 0;        // degrees, 'N'
  float Step = 1;              // ring distance ('J') or line distance ('N'), mm
  float Allowance = 0;         // mm left on the relief at every level
  char Strategy = 'S';         // 'J' rings, 'N' lines, 'S' contour only
  int32_t ThickenPasses = 0;   // 1 to 10 passes, other values none
  int32_t TracerStrength = 40;
  int16_t LevelCount = 1;      // at most 1000
  uint8_t Reverse = 0;         // reverse the traced contours
  TElementRec DepthRange[2]{}; // extent; Z the shallowest and the deepest depth
  TReliefHeader Header{};
  float RampAngle = 90;        // degrees
  int16_t Colour = -1;         // negative: no drawing and no status text
};

// One level: where its cut lies and where its slice is taken.
struct TReliefLevel {
  float Top = 0;    // depth the level starts from
  float Cut = 0;    // c
  float Slice = 0;  // s
  bool Last = false;
};
// The levels the parameters give (none when the range is not deeper than
// the allowance or there is no level).
std::vector<TReliefLevel> ReliefLevelPlan(const TReliefLevelParams& p);

// Appends the levels to the path file; errors through the pending error
// code, reported at the end.
void MillReliefLevels(const std::string& reliefFile, const std::string& pathFile,
                      const TReliefLevelParams& p);

}  // namespace zarn
