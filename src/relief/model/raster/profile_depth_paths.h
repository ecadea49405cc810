// Contour-distance profile paths of the stamp module: clearing paths
// sampled at a fixed step, each sample's depth the height of a profile
// curve at the sample's distance from the nearest contour, written as 3D
// toolpaths with runs of one height merged. The layered form adds further
// text layers whose contours cut shallower flanks by their weight.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

inline constexpr const char* kHatchContourCopy = "VekZ2R0.Z2R";
inline constexpr const char* kHatchLineFile = "VekZ2R1.Z2R";
inline constexpr const char* kStampHelpLayer = "VekARH0.TMP";
inline constexpr const char* kDepthProfileFile = "VekAR12.TMP";

// With at least 4 records the contours are copied to VekZ2R0.Z2R and
// filled with lines `step` apart into VekZ2R1.Z2R; a hatch error n sets the
// pending error code to n + 20. Fewer records leave no clearing lines.
void ContourHatchFile(const std::string& contourFile, float step);

// The plain form: the paths of pathFile (the clearing lines of the
// contours when empty) appended to the target with their depths.
void ProfileDepthPaths(const std::string& contourFile, const std::string& pathFile,
                       const std::string& targetFile, float step);

// The layered form into the target, with the step and the layer weights
// of settings section 7.
void LayeredProfileDepthPaths(const std::string& targetFile);

// The profile-course dialog, then the layered paths into toolpath layer 11;
// error text 42 when the help layer is empty.
void StampProfilePathsCommand();

struct TDepthPathContext;
// The drawn segments of the file sampled at the step: each sample becomes
// a point of the point set weighted by how deep the profile lies there
// against the snapshot of the set (mode 1 scaled, mode 2 lowered by
// value x end height).
void AddWeightedContourPoints(const std::string& contourFile, int32_t mode, float value,
                              TDepthPathContext& context);

}  // namespace zarn
