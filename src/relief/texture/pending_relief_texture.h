// The height entry of the relief texture module, in the least form the
// property-record menus need until that module arrives; move it to its own
// unit (and delete it here) when that is built.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// A number field for a height from -9999 to 9999 (step 0.1). Picking the
// height from the relief (exit code 9) needs the relief views: for now the
// height is only typed, in the side-panel spinner at the given row.
void InputHeightOrPick(const std::string& caption, float& height, int16_t column, uint8_t flag);

}  // namespace zarn
