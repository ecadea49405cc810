// Paths around a centre point for holes, countersinks and round pockets:
// a helix (constant radius, falling depth) or a spiral (changing radius),
// appended to an element file.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Appends the helix or spiral to the file (created when missing). Circle
// mode 'E' adds a full circle at the start of a growing (or constant)
// radius and at the end of a shrinking one, 'J' the reverse, 'K' at both
// ends, anything else none. A colour of 0 or more draws every record.
// Result 0 done; 1 for unusable values (nothing written), a file that
// cannot be opened or a short write.
int32_t WriteHelixPath(const std::string& fileName, char circleMode, int16_t colour, float centreX,
                       float centreY, float startRadius, float endRadius, float startAngle,
                       float angleStep, float radiusPerTurn, float depthPerTurn, float startDepth,
                       float endDepth);

}  // namespace zarn
