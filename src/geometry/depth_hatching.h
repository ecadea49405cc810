// Hatching with a depth profile: the closed contours of a file are covered
// with parallel lines and every point of the lines gets the height of a
// profile curve taken at the point's distance from the nearest contour. The
// stamp surfaces are built with it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

inline constexpr const char* kDepthHatchPointsFile = "VekZ2R0.Z2R";
inline constexpr const char* kDepthHatchLinesFile = "VekZ2R1.Z2R";
inline constexpr const char* kDepthProfileFile = "VekAR12.TMP";
constexpr int32_t kDepthProfileHeights = 10000;

// The profile loader of the relief model (LoadProfileHeights), installed at
// start-up: (file, heights, length, end height, step).
using ProfileHeightsLoader = std::function<void(
    const std::string&, std::array<float, kDepthProfileHeights>&, float&, float&, float&)>;
extern ProfileHeightsLoader LoadProfileHeightsHook;

// The hatch engine of the toolpath generators, installed at start-up: hatches
// the contours of the point file inside their own box into the line file, at
// the line step with the given end distance, linked into zig-zags, in the
// colour; returns the engine's code (0 done).
using ContourHatcher = std::function<uint8_t(const std::string& pointFile,
                                             const std::string& lineFile, int16_t colour,
                                             float step, float endDistance)>;
extern ContourHatcher HatchContoursHook;

// The depth profile as loaded: depth(d) is the end height from the length
// on, else height number trunc(d / step).
struct TDepthProfile {
  std::array<float, kDepthProfileHeights> Heights{};
  float Length = 0.0f;
  float EndHeight = 0.001f;
  float Step = 1.0f;
  float DepthAt(float d) const;
};

// Copies a contour file of at least 4 records into the point file
// VekZ2R0.Z2R and hatches it into VekZ2R1.Z2R; a hatch error n sets the
// pending error code to 20 + n. False when nothing was hatched (too few
// records, no engine, or an error).
bool HatchContourFile(const std::string& contourFile, float lineStep);

// Appends the hatch lines (VekZ2R1.Z2R made from the contours when the hatch
// file name is empty) to the target, each point at the profile height of
// VekAR12.TMP for its distance from the contours. Esc sets the pending error
// code 1 and keeps what was written.
void HatchWithDepthProfile(const std::string& contourFile, const std::string& hatchFile,
                           const std::string& target, float samplingLength, float lineStep);

}  // namespace zarn
