// Contours that touch or overlap other contours describe one piece of
// material together: two rectangles that share part of an edge are one
// L-shaped part, not two parts whose edges happen to meet. The offset engine
// treats each contour on its own, so such groups are first replaced by the
// outline of what they enclose together.
#pragma once

#include <vector>

namespace zarn {

struct RingPoint {
  double X, Y;
};
// A closed contour; the closing edge back to the first point is implied (a
// last point equal to the first is allowed).
using PointRing = std::vector<RingPoint>;

// Replaces every group of rings that touch or overlap each other (a shared
// edge or part of one, a shared corner, a crossing) by the outline of the
// area they enclose together, by the non-zero rule in the group's own turning
// sense (the sign of its total area): counter-clockwise groups become their
// union with outer outlines counter-clockwise and holes clockwise, clockwise
// groups the same turned round. Rings that touch no other ring stay exactly
// as they are, and so does a group whose outline cannot be traced. True
// when a ring was replaced.
bool UniteTouchingRings(std::vector<PointRing>& rings);

}  // namespace zarn
