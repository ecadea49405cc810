// The pattern along lines ("MUSTLI"): copies of one pattern element placed
// at regular distances along the picked contours: a basic shape (kinds 1
// to 5), a form of the 18-form series (6 to 23) or a shape of the 34-shape
// library (24 to 57) with a profile curve, or a whole relief file (-1);
// each turned, on request, to the direction of the line at its place and
// scaled by a size that may grow or rise and fall along the line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "geometry/basic_geometry.h"  // SegmentDirection
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// At most this many placements in one computation; more stop at the limit
// with warning 1097 and the relief state 1.
inline constexpr int32_t kPlacementsMax = 5000;

struct TPatternLineParams {
  int32_t Kind = 1;
  std::string File;        // the relief file (kind -1) or the profile curve
  int16_t SpacingMode = 1; // 0 as entered, 1 rounded, 2 truncated, 3 rounded up
  uint8_t Mode = 1;
  float LowerLimit = 0;
  char Rotate = 'N';
  float SizeStep = 1;
  int16_t Progression = 0; // 0 constant, 1 growing, 2 rising and falling
  float FactorZ = 1, FactorY = 1, FactorX = 1;
  float Spacing = 10;
};

struct TLinePlacement {
  float X = 0, Y = 0, Angle = 0, Size = 0;
};

// The placements along one contour (its points in order), appended.
void ContourPlacements(const std::vector<TElementRec>& points, const TPatternLineParams& p,
                       std::vector<TLinePlacement>& out);
// The placements of every contour of the outline records (a contour begins
// at each move-to); stops at kPlacementsMax.
void PatternLinePlacements(const std::vector<TElementRec>& outline, int32_t count,
                           const TPatternLineParams& p, std::vector<TLinePlacement>& out);

// The pattern along the outline of VekAR1.TMP into the caller's raster.
void PatternLineRaster(TReliefRaster& raster, const TPatternLineParams& p, uint8_t show);
// The same merged into the current relief by the mode.
void ComputePatternLineTexture(const TPatternLineParams& p, uint8_t show);

void PatternLineTextureCommand(uint8_t isNew);
void RecomputePatternLineObject(int32_t n);

}  // namespace zarn
