// The relief in the drawing area: the views of the current relief (by
// height, slope, shaded), a relief shown under the drawing, and the drop
// shadow that marks the relief's frame.
//
// The relief pictures themselves (image lines through the relief palette)
// come with the relief model; so far only the frame shadow is drawn, which
// shows where the relief lies, and the three picture views draw nothing.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// The fields of the 128-byte relief header that the views read.
struct TReliefFrameInfo {
  uint16_t rows = 0;
  uint16_t columns = 0;
  float cellX = 0.0f, cellY = 0.0f;
  float originX = 0.0f, originY = 0.0f;
};
// Reads them from a relief file; false when the file is shorter than its
// header or the values cannot describe a relief (cells not above 0, values
// that are not finite).
bool ReadReliefFrameInfo(const std::string& name, TReliefFrameInfo& info);

// The current relief in the relief view mode (settings section 58, byte 6).
void DrawCurrentRelief();
// The current relief as a slope picture.
void DrawReliefSlope();
// A relief file under the drawing (the current relief or the background
// picture "Hintergr.TMH").
void DrawBackgroundRelief(const std::string& name);
// The drop shadow right of and below the current relief's frame, in
// RGB (80, 80, 150), clipped to the drawing area; nothing when the relief
// has fewer than 2 rows or columns.
void DrawReliefShadow();

}  // namespace zarn
