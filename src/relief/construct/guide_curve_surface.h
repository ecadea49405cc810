// The surface between guide curves ("LEITKU", command 1820): a band swept
// from curve 1 to curve 2; at each station a straight cross line joins the
// two curves and carries the cross-section profile (normally an arch made
// in the arch profile editor). An optional third curve, the Z profile, is
// a ridge line on which the profile's vertex is put.
//
// The object's outline is curve 1, curve 2 and the Z profile in one run,
// curves 2 and 3 opened by pen-up links (draws with Z -10001).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// The command: 1 new object, 0 re-edit.
void GuideCurveSurfaceCommand(uint8_t newObject);
// The recompute of object n.
void GuideCurveSurfaceRecompute(int32_t n);

using TGuideCurve = std::vector<TElementRec>;

// One pick of a contour of VekArZw.TMP with the prompt in the status line;
// false when nothing was picked. The curve gets a start record (op 12, Z 0)
// at position 1 when its first segment is longer than 0.001 mm.
bool PickGuideCurve(const std::string& prompt, TGuideCurve& curve);
// The start record rule of a picked curve.
void AddGuideStartRecord(TGuideCurve& curve);

// Builds the band into a construction raster and merges it by the mode.
void GuideCurveSurfaceKernel(const TGuideCurve& curve1, const TGuideCurve& curve2,
                             const TGuideCurve& zProfile, uint8_t mode, uint8_t show, float level,
                             float targetHeight, bool variableHeight, int16_t resolution,
                             const std::string& profileFile);
// The band into the caller's raster (without the target height).
void SweepGuideCurves(TReliefRaster& raster, const TGuideCurve& curve1, const TGuideCurve& curve2,
                      const TGuideCurve& zProfile, uint8_t show, float level, bool variableHeight,
                      int16_t resolution, const std::string& profileFile);

// The station count of a resolution code.
int32_t SurfaceStationCount(int16_t code);
// The next code of the menu: 0, 1, 2, 4, -2, -1, 0 (others go to 0).
int16_t NextResolutionCode(int16_t code);
// The samples of a curve (read from record 1 on) at the spacing, op 12.
TGuideCurve SampleCurveByLength(const TGuideCurve& curve, double spacing);
// The two halves of a profile, split at its vertex (op 16) or where its
// path length reaches its X extent; the second half starts at X 0.
void SplitProfileAtVertex(const TGuideCurve& profile, TGuideCurve& first, TGuideCurve& second);
// The points of a profile file: ".PLI"/".Z2R" point records without header
// records, ".LG1"/".TMP" element records without leading header records;
// at most 5000; any other extension gives none.
TGuideCurve GuideProfilePoints(const std::string& name);
// The outline's three curves, split at the draws with Z -10001.
void ReadGuideCurves(const std::string& file, TGuideCurve& curve1, TGuideCurve& curve2,
                     TGuideCurve& zProfile);
// The outline of the three curves with their links.
std::vector<TElementRec> GuideCurveOutline(const TGuideCurve& curve1, const TGuideCurve& curve2,
                                           const TGuideCurve& zProfile);

// The picks and the menu run, replaceable by tests.
struct TGuideCurveRoutines {
  std::function<bool(const std::string& prompt, TGuideCurve& curve)> Pick;
};
TGuideCurveRoutines& GuideCurveRoutines();
void ResetGuideCurveRoutines();

}  // namespace zarn
