// Edit command 56: every stroke of the selection becomes a closed outline of
// the width kept in the general settings.
#pragma once

#include <cstdint>
#include <functional>

namespace zarn {

// Settings section 0 keeps the outline width as a float here.
constexpr uint16_t kStrokeWidthAt = 108;
// Up to this width the outline is drawn around the strokes directly; wider
// ones grow that outline by the rest.
constexpr float kThinStrokeWidth = 0.01f;

// The outline correction of the offset commands (CorrectOutlineCommand:
// outside, round corners, keep source, distance), installed at start-up;
// without it the outline is drawn at the full width directly.
extern std::function<bool(uint8_t, uint8_t, uint8_t, float)> CorrectOutlineHook;

void StrokesToContours();

}  // namespace zarn
