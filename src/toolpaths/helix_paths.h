// Paths around a centre point for holes, countersinks and round pockets:
// a helix (constant radius, falling depth) or a spiral (changing radius),
// radial strokes and concentric rings, appended to an element file; and a
// helix into an element array in memory.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ram_file.h"

namespace zarn {

// The helix writers refuse a constant radius of this or less: a hole that
// leaves the tool no more room than that is drilled some other way.
inline constexpr float kSmallestHelixRadius = 0.009f;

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

// Strokes between radius A and radius B at round(2 pi B / spacing) angles,
// alternating outwards and inwards; op 12 with the flag, else op 10; with
// lift every stroke starts with a move. Result 0 for unusable values (equal
// radii, spacing 0.009 or less) or a file that cannot be opened, else 1 when
// a write fell short and 0 when all went out.
int32_t WriteRadialStrokes(const std::string& fileName, int16_t colour, bool op12, float centreX,
                           float centreY, float radiusA, float radiusB, float spacing,
                           float depthA, float depthB, bool lift);

// Concentric rings from the first to the last radius by the radial step
// (the ring count rounded up when the distance is not a whole number of
// steps), the depth moving from the start to the end depth. Entry mode 0 a
// move to the centre, 1 a ramp of ramp depth (ramp angle in degrees, as the
// settings keep it), 2 and 3 a move to the first ring (3 also starts the
// ring with a move). Results as WriteRadialStrokes.
int32_t WriteRingPath(const std::string& fileName, int16_t colour, bool op12, float centreX,
                      float centreY, float firstRadius, float lastRadius, float angleStep,
                      float radialStep, float startDepth, float endDepth, float rampAngle,
                      float rampDepth, uint8_t entryMode);

// A helix from depth 0 down to the total depth, clockwise by the angle step,
// into the array (its Capacity); the first record op 11, the others op 12,
// each drawn in the current layer colour. False for unusable values or when
// the array filled up.
bool HelixIntoArray(TElementArray& a, float centreX, float centreY, float radius,
                    float startAngle, float angleStep, float depthPerTurn, float totalDepth);
// The same descent, then back up the other way round to the surface.
bool HelixDownAndUp(TElementArray& a, float centreX, float centreY, float radius,
                    float startAngle, float angleStep, float depthPerTurn, float totalDepth);

}  // namespace zarn
