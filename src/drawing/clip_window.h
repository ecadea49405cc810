// Clipping an element file to an axis-parallel rectangle: segments cut at
// the edges (X, Y and, interpolated, Z), a move inserted where a piece
// enters again, the kept points optionally shifted; toolpath blocks left
// without points are removed. Also the line-end style of a text file.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Writes the clipped copy of source as target (replacing it). With draw set
// each written record is drawn before the shift.
void ClipToWindow(const std::string& source, const std::string& target, bool draw, float xMin,
                  float yMin, float xMax, float yMax, float shiftX, float shiftY);
// From the first 255 bytes: bit 0 a carriage return occurs, bit 1 a line
// feed (0 none, 1 CR, 2 LF, 3 both).
uint8_t TextLineEndStyle(const std::string& fileName);

}  // namespace zarn
