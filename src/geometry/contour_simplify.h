// Contour simplification: the short segments around a point whose
// neighbourhood can be replaced by a sharp corner are removed, real corners
// stay sharp, and the runs between corners are written as a smooth curve.
// The path-smoothing command applies it to the selection or the layer.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Outcome of the last SimplifyContourFile.
constexpr uint8_t kSimplifyFine = 0;
constexpr uint8_t kSimplify3D = 1;          // the file holds op-12 points
constexpr uint8_t kSimplifyStrayPoint = 2;  // a point without a contour start
constexpr uint8_t kSimplifyTooLong = 3;     // more than 100,000 points in a contour
constexpr uint8_t kSimplifyAborted = 4;
extern uint8_t SimplifyStatus;

constexpr int32_t kSimplifyPointsMax = 100000;

// Cleans every contour of the source into the target; contours of fewer
// points than the minimum are dropped. mode 0 to 3 sets the neighbourhood
// and corner distances from the tolerance.
void SimplifyContourFile(const std::string& source, const std::string& target, uint8_t mode,
                         int32_t minimumPoints, float tolerance);

// Edit command 642.
void SmoothPathsCommand();

}  // namespace zarn
