// The hammered surface ("HAMMER"): small domes of elliptic outline on a
// grid of rows and columns inside the picked closed contours (or around
// them), each with a random size and a random sideways offset. A random
// number above 0 seeds the generator, so a stored object gives the same
// marks at every recompute; 0 takes the clock.
//
// A mark's height at a cell is the geometric mean of the profile value
// along its row and along its column, plus the lower limit; overlapping
// marks keep the higher value. The marks' outline spacing follows the arc
// step of the view (AppendArcPoints), so a recompute at another zoom may
// differ slightly.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/element_records.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/raster/scan_fill.h"

namespace zarn {

struct THammerParams {
  int32_t RandomNumber = 0;
  uint8_t Mode = 4;
  int16_t ProfileKind = 5;
  float Level = 1, Flat = 0, LowerLimit = 0;
  float RadiusX = 10, RadiusY = 10, VariationX = 1, VariationY = 1;
  float ColumnSpacing = 9, RowSpacing = 9;
  uint8_t Around = 0;
};

// One placed mark: its centre and half-axes.
struct THammerMark {
  float X = 0, Y = 0, RadiusX = 0, RadiusY = 0;
};

// Status text of spacings below one cell.
inline constexpr int16_t kHammerSpacingText = 8050;

// Code 1814 (1 new; 0 re-edit of the object in VekAR1.TMP).
void HammeredSurfaceCommand(uint8_t isNew);
void RecomputeHammeredObject(int32_t n);
// The marks over VekAR1.TMP merged into the current relief by the mode.
// Spacings below one cell are refused: pending error code 1, a status
// message, nothing merged.
void ComputeHammeredSurface(const THammerParams& p, uint8_t show);
// The same into the caller's raster without the merge; false (and the
// refusal) for spacings below one cell.
bool HammerRaster(TReliefRaster& raster, const THammerParams& p, uint8_t show);
// True when both spacings reach one cell of the current relief.
bool HammerSpacingsUsable(float columnSpacing, float rowSpacing);
// The marks over the n contour records (with room behind them for the
// frame) into the caller's raster; placed, when given, gets every mark.
void BuildHammeredRelief(std::vector<TElementRec>& contours, int32_t n, TPointBoxRec box,
                         const THammerParams& p, uint8_t show, TReliefRaster& raster,
                         std::vector<THammerMark>* placed);

// The mark profile: P(t) of the unit shape scaled by the level.
struct TMarkProfile {
  TProfileTableRec Table;
  float At(double t) const;
};
void BuildMarkProfile(TMarkProfile& profile, int16_t kind, float level, float flat);

// One mark's outline (a move-to and a full ellipse turn) stamped into the
// raster through its own grid of the box's rows.
void StampHammerMark(std::vector<TElementRec>& outline, int32_t count, const TPointBoxRec& box,
                     const TMarkProfile& profile, float lowerLimit, uint8_t show,
                     TReliefRaster& raster);

}  // namespace zarn
