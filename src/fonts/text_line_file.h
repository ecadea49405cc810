// The text lines of the sign (the work file "ZS01.TMP"): a 379-byte header
// and one 219-byte record per line, drawn in the stroke fonts. Rendering the
// text comes with the stroke fonts; until then the sign's text lines are not
// drawn.
#pragma once

#include <cstdint>

namespace zarn {

inline constexpr const char* kTextLineFileName = "ZS01.TMP";
// One text line: its 160-byte record and its 59-byte frame record.
inline constexpr int32_t kTextLineRecordSize = 219;

// Draws every valid text line of the text-line file on its visible layer.
void DrawSignTexts();

}  // namespace zarn
