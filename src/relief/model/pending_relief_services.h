// Services of the relief model that the machining-property records and the
// projection views call, in the least form their callers need until the
// relief model arrives. Each keeps the name and signature of its own unit;
// move it there (and delete it here) when that unit is built.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zarn {

// Turns a point about the centre first in the XY plane by `turn`, then in
// the YZ plane by `tilt` (radians); nothing when both are 0. Complete.
void RotatePointTwoPlanes(float& x, float& y, float& z, float tilt, float turn, float centreX,
                          float centreY, float centreZ);

// The profile-curve chooser: no profile files are listed yet, so the choice
// is cancelled (exit code 4) and the name stays.
void ProfileCurveChooser(std::string& name, int16_t maxLength, uint8_t& exitCode, uint8_t kind);

// A profile curve resampled at 10000 equal steps.
constexpr int32_t kProfileHeightCount = 10000;
using TProfileHeights = std::array<float, kProfileHeightCount>;

// Loads the profile file (".TMP"/".LG1" element records or ".PLI"/".Z2R"
// point records, at most 2000, the parameter records of ops 135 to 139
// skipped) and resamples it: heights[j] is the height at X = j * step,
// heights[0] repeats heights[1], beyond the last point the end height.
// Length is the X of the last point, step length / 9999, the end height
// the last Y but at least 0.001. A missing, unreadable or empty file, or
// another extension, gives length 0, step 1, end height 0.001 and heights
// 0. This form reads at length and height factor 1 only.
void LoadProfileHeights(const std::string& name, TProfileHeights& heights, float& length,
                        float& endHeight, float& step);

}  // namespace zarn
