// The projection view: the current relief seen obliquely from above,
// turned about its centre in the XY plane, tilted towards the viewer and
// projected in parallel onto the drawing area, in one of four modes
// (hidden-surface strips, row lines, row points and triangles coloured by
// height), built in a grey image and shown in one pass. The angles and the
// mode come from the rotation panel; the angles live in settings section 5.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarn {

// Settings section 5 fields of the view.
inline constexpr size_t kProjectionTiltByte = 87;   // float, degrees
inline constexpr size_t kProjectionTurnByte = 91;   // float, degrees
inline constexpr size_t kProjectionKindByte = 115;  // int16, 1 when the view starts
inline constexpr size_t kProjectionChoiceByte = 120;
inline constexpr size_t kProjectionModeByte = 125;  // int16, 1..4

// Drawing modes.
inline constexpr int16_t kProjectionStrips = 1;
inline constexpr int16_t kProjectionLines = 2;
inline constexpr int16_t kProjectionPoints = 3;
inline constexpr int16_t kProjectionTriangles = 4;

// The turn of (x, y) by angle (radians) about the centre.
void RotateAboutCentre(double& x, double& y, double angle, double centreY, double centreX);

// The stored tilt as the view uses it: 90 degrees or more is taken as
// 89.99, a value that is not a number as 0 (the window mode divides by the
// cosine).
float UsableTilt(float degrees);

// The first columns of the strips of one row in painting order: from the
// left while the turn is 0 or less, from the right (columns - step - 1 on)
// for a positive turn, so that nearer strips are painted over farther ones.
std::vector<int32_t> StripColumnOrder(int32_t columns, int32_t step, double turn);

// Draws once with the stored angles in the mode: fit shows the whole
// relief, otherwise the user picks a window first.
void DrawProjection(bool fit, int16_t mode);
// The command (relief view menu, wizard).
void ShowProjectionView();

}  // namespace zarn
