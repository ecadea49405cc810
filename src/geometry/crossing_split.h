// Splitting paths at their crossings with themselves and each other, and
// the outlines built on it: a line drawn with a width, and a contour at a
// distance without loops. The pairwise segment test runs per tile of a grid
// over the file's box so that it stays local.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Tiles per side of the crossing searches for n records: round(sqrt(n / b)),
// b = 80 below 10,000 records and 100 from there, at least 1.
int32_t CrossingTileCount(int64_t records);

// Cleans the source and writes it to the target split at every crossing
// (a marker at each split). With no crossings, or when the search stopped,
// the cleaned paths are written unchanged. ReliefState: 0 done, 1 Escape,
// 1101 more than 20,000 crossings.
void SplitAtCrossings(const std::string& source, const std::string& target);
// SplitAtCrossings; exit code 0 when ReliefState is at most 0, else 3.
void SplitAtCrossingsChecked(const std::string& source, const std::string& target,
                             uint8_t& exitCode);
// The closed outline of the source's lines drawn with the width.
void WideLineOutline(const std::string& centreLine, const std::string& target, float width);
// The outline of the source's contours at the distance on their right side,
// without loops; the target is replaced only by a non-empty outline.
void OutlineAtDistance(const std::string& source, const std::string& target, float distance);
// The edit command: undo snapshot, then the outline of the selection at 2.
void OutlineCommand();

}  // namespace zarn
