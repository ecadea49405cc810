// Edit command 56: every stroke of the selection becomes a closed outline of
// the width kept in the general settings. The outline takes the strokes'
// place in the current layer as one recorded step: an end at any instant
// leaves the strokes or the whole outline, never both, never a piece.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// Settings section 0 keeps the outline width as a float here.
constexpr uint16_t kStrokeWidthAt = 108;
// Up to this width the outline is drawn around the strokes directly; wider
// ones grow that outline by the rest.
constexpr float kThinStrokeWidth = 0.01f;

// The outline of the offset commands as records (OutlineRecordsOf: the
// work file, outside, round corners, distance, the outline), installed at
// start-up; without it the outline is drawn at the full width directly.
extern std::function<bool(const std::string&, uint8_t, uint8_t, float, std::vector<TElementRec>&)>
    OutlineRecordsHook;

void StrokesToContours();

}  // namespace zarn
