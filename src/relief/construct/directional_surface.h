// The directional profile surface ("SURFAR", command 1808): closed contours
// filled with ribs, straight chords perpendicular to a direction, each
// carrying the profile stretched to its length; an optional scale curve
// varies the rib height along the direction.
#pragma once

#include <cstdint>
#include <string>

#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// The command: 1 new object, 0 re-edit.
void DirectionalCommand(uint8_t newObject);
// The recompute of object n.
void RecomputeDirectional(int32_t n);
// Loads the profile (nothing for one shorter than 0.01 mm) and the scale
// curve (empty: factor 1), fills the ribs over the contours of VekAR1.TMP,
// fills row gaps of up to 5 cells, smooths and merges by the mode.
void ComputeDirectional(uint8_t mode, uint8_t smoothing, uint8_t side, float base, float angle,
                        const std::string& profile, const std::string& scaleCurve, uint8_t show);

struct TDirectionalSurfaceProps;
// The ribs, the gap fill and the smoothing into a raster already made.
void FillDirectionalRaster(TReliefRaster& raster, const TDirectionalSurfaceProps& p, bool show);

// One turned scan row's context for FillRib.
struct TRibContext {
  TReliefRaster* Raster = nullptr;
  const TProfileTableRec* Profile = nullptr;
  const TProfileTableRec* Scale = nullptr;
  uint8_t Side = 0;
  float Base = 0;
  double Top = 0, Extent = 0;  // of the turned area
  double RowY = 0;             // the turned row's Y
  bool Show = false;
};
// The cells along the chord P1 (X1, Y1) - P2 (X2, Y2): the profile from P2
// on, stretched to the chord and scaled by the scale factor at the row.
void FillRib(const TRibContext& rib, float x1, float y1, float x2, float y2);
// The scale table without a scale curve: every height 1.
void ConstantScaleTable(TProfileTableRec& table);

}  // namespace zarn
