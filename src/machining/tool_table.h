// The tool table (settings section 15: 200 tool records) as far as the
// clean-up of a new drawing needs it.
#pragma once
#include <cstdint>

namespace zarn {

// Tools that belong to the drawing layers; a reset covers only these.
constexpr int16_t kLayerTools = 50;

// Resets tools 0 to 49 to their default records, each in its layer's colour.
void ResetToolTable();

}  // namespace zarn
