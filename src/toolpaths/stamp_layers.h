// The toolpath layer files of the stamp module: each layer starts with the
// header block of its tool; single straight cuts left over in finished
// layers that connect to nothing are removed and their places marked; and a
// box is enlarged to cover the work area.
#pragma once

#include <cstdint>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

constexpr int16_t kStampLayerCount = 16;
constexpr int16_t kStampPathLayers = 10;
constexpr int32_t kSingleCutsMax = 3120;
constexpr int16_t kCrossingMarksSection = 37;
constexpr int16_t kCrossingMarksMax = 500;

// The first 12 header records of the tool (machining kind 10) as the whole
// content of toolpath layer n.
void WriteLayerHeader(int16_t layer, const TToolRec& tool);
// Empties layers 0-15, writes the header of record i's tool into layer i
// while the tool number is not negative (i up to 9), and the chosen
// record's tool into layer 10.
void SetUpStampLayers(const TStampLayerRec* records, int16_t chosen);
void SetUpSingleToolLayer(int16_t tool);
// Removes the single cuts (move, plunge, draw) that connect to nothing
// from layers 0-9, marking their starts in settings section 37.
void RemoveSingleCuts();
// Reorders the paths of toolpath layer n for the shortest rapid travel,
// its tool header kept in front; the pending error code as the automatic
// contour order leaves it (the layer keeps its order on failure).
void SortLayerForTravel(int16_t layer);
// The box grown by d on every side and extended over the work area.
void GrowBoxToWorkArea(const TBoxRec& box, TBoxRec& result, float d);

}  // namespace zarn
