// Stones over an area: on hatch lines or contour-parallel rings inset from
// the outline, on a regular or random raster clipped to the outline, or on
// a spiral, ring or ray pattern around a centre clipped to the outline.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "signs/rhinestone/rhinestone_params.h"

namespace zarn {

inline constexpr const char* kStoneGuideFile = "VekAR12.TMP";

// The generator of the random raster: the same seed gives the same numbers
// on every platform.
class TStoneRandom {
 public:
  explicit TStoneRandom(uint32_t seed);
  // Uniform in [0, 1).
  double Next();

 private:
  uint64_t state_;
};

// The raster of points over the box (before clipping). Angle in radians;
// seed 0 a regular raster whose column and row steps multiply by the
// factors (each held at 1 % of its start, warning 3954 once), seed 1..100 a
// random one. At most the stone list's size of points (then full is set).
std::vector<TElementRec> BuildStoneRaster(const TBoxRec& box, float angle, int16_t seed,
                                          float columnFactor, float rowFactor, float rowDistance,
                                          float distance, bool& full);

// The raster command's placement: the raster over the box of the outline,
// the points inside the outline (even-odd), stones along the outline when
// asked, the overlap rule, appended to the layer file.
void LayStoneRaster(const TRhinestoneParamRec& p, const std::string& outlineFile,
                    const std::string& layerFile);

// The area command's guide lines into VekAR12.TMP (kind 2 hatch lines,
// 3 rings), computed from a reduced and turned copy of the source (the
// selection file is only read); false, the user told, when they could not
// be made whole.
[[nodiscard]] bool BuildAreaGuideLines(int16_t guideKind, const TRhinestoneParamRec& p);
// The area command's end: the source handed back ('N'), or, once its
// stones stand in their layer, dropped: the selection, or without one the
// current layer's records and its text lines, those before the stones only
// (`recordsBefore`, the target layer's count before them) when the stones
// went into the current layer. Without the stones it is always handed back.
void HandBackAreaSource(const TRhinestoneParamRec& p, bool stonesLaid, int32_t recordsBefore);

// The pattern around the centre (kind 1 spiral, 2 rings, 3 rays) clipped
// to the outline into the guide file, with the outline when asked.
void BuildPatternGuideLines(int16_t kind, const std::string& outlineFile,
                            const std::string& guideFile, char alongOutline, uint8_t centreFromBox,
                            float pitch, float& centreY, float& centreX);

}  // namespace zarn
