// Flanks along a profile curve (command 2011 of the stamp module), into
// toolpath layer 11: the
// stamp drawing offset step by step along the curve drawn in the
// profile-curve editor, each ring at the curve's depth at that distance,
// group by group (an outer contour with the contours inside it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

inline constexpr int32_t kFlankRingOutside = 104;

// Profile points n - 1 and n of VekAR12.TMP: the step between their X, at
// least 0.0001, and point n. False (text 28, zeros) when either is missing.
struct TProfileStep {
  float Step = 0;
  float X = 0;
  float Y = 0;
};
bool ReadProfileStep(const std::vector<TElementRec>& profile, int32_t n, TProfileStep& step);

// The contours of the records in the order the tiles take them, each
// outer contour followed by the contours lying inside it.
std::vector<std::vector<TElementRec>> FlankContourGroups(const std::vector<TElementRec>& records);

// The depth of the curved ring at u: R (1 - sqrt(1 - (a u)^2)) with R =
// b / (1 - sqrt(1 - a^2)), at most b - 0.005. False for an a of 0 or of 1
// and more in size, which makes no curve.
bool CurvedRingDepth(float a, float b, float u, float& depth);

// The records of an offset ring (Z the offset engine's ratio, u = (Z - 1)
// scale + 1) as 3D paths along the curved ring's depth: each move at depth
// 0 followed by a plunge; where a segment crosses the depth limit b - 0.005
// the crossing point is inserted at the limit, unless it lies within
// 0.009 of the point before. Empty for a profile value that makes no curve.
std::vector<TElementRec> CurvedRingPaths(const std::vector<TElementRec>& ring, float a, float b,
                                         float scale);

// Appends the contours of the ring file to the target as 3D paths at the
// depth: each contour's move at depth 0 followed by a plunge at its point. A
// write that comes up short leaves the target as it was and sets the
// pending code of a work file not written whole.
void AppendRingAtDepth(const std::string& ringFile, const std::string& target, float depth);

// The value the profile-curve editor returned, handed to the flank engines
// as the curvature of the curved rings.
extern float FlankProfileValue;

void ProcessFlankGroups(const std::string& preparedFile);
void MakeProfileFlank(const std::string& contourFile);
void ProfileFlankCommand();

}  // namespace zarn
