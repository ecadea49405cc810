// Block patterns: each region of a contour file (an outer contour with the
// contours inside it) gets its own fill of meander lines, a rectangular or
// circular spiral or a spiral pocket, cut to the region, and the pieces are
// appended to the pattern file region by region.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// ReliefState 2 (nothing written) for a contour file of 3 records or fewer;
// 1 when the cut of a region was aborted (the regions before it stay).
void WriteClippedAreaPattern(const std::string& contourFile, char letter, char direction,
                             const std::string& patternFile, float joinGap, float spiralStep,
                             float w);
// One region's fill, cut and appended.
void WriteBlockPattern(const std::vector<TElementRec>& region, char letter, char direction,
                       const std::string& patternFile, float joinGap, float spiralStep, float w);
// The contour of the region that the middle line Y = ym meets furthest
// left (normally its outer contour); empty when there is none.
std::vector<TElementRec> ExtractMiddleContour(const std::vector<TElementRec>& region);
// Appends the source to the target with every move (after the first) that
// lies at most the gap from the record before turned into a draw.
void JoinShortGaps(const std::string& source, const std::string& target, float gap);

}  // namespace zarn
