// Replacing or deleting a section of one contour of the current layer
// (codes 611, 614, 615, 616, 620). The user picks the two end vertices of
// the section and a third point that says which part of the contour is
// meant: the inner part runs forward from the first end to the second, the
// outer part from the second through the contour's start back to the first
// (closed contours only). The section is dropped, or replaced by a line, a
// corner point, an arc through a point or a Bezier curve.
#pragma once

#include <cstdint>
#include <vector>

#include "drawing/picked_contour.h"

namespace zarn {

// The modes of EditContourSection.
enum SectionMode : uint8_t {
  kSectionLine = 1,
  kSectionCorner = 2,
  kSectionArc = 3,
  kSectionDelete = 8,
  kSectionCurve = 13,
};

// The edit command; mode as above.
void EditContourSection(uint8_t mode);

// --- The pieces, on a contour held in memory -----------------------------------------

// Whether the picks (i1 < i2, both within the contour) name a section that
// can be edited: an outer section needs a closed contour, and the section
// must hold at least one vertex besides its two ends.
bool SectionPickValid(const TRecordList& contour, int32_t i1, int32_t i2, bool inner);

// The rebuilt contour (mode kSectionDelete: up to two contours) with the new
// points, which run from the section's start end to its other end (P1 to P2
// for an inner section, P2 to P1 for an outer one) without either end.
// When both ends carry depth (op 12) the new points get depths by length.
TRecordList BuildSectionContour(const TRecordList& contour, int32_t i1, int32_t i2, bool inner,
                                uint8_t mode, const std::vector<PointXY>& newPoints);

// The points of the arc from start through `through` to end, without the
// start and the end; none (the chord) when the through point lies on an end
// or the three points are collinear.
std::vector<PointXY> SectionArcPoints(PointXY start, PointXY through, PointXY end);

// The tangent control points of the curve mode at P1 (c1) and at P2 (c2),
// a third of |P1P2| from each end towards its neighbouring vertex; false
// when a neighbour lies on its end point.
bool SectionTangentControls(const TRecordList& contour, int32_t i1, int32_t i2, bool inner,
                            PointXY& c1, PointXY& c2);

// The curve from start to end shaped by the placed point: a quadratic
// Bezier start - placed - end, or, with the tangent controls, a degree-4
// Bezier start - startControl - placed - endControl - end. The points
// follow the start, the last one being the end point.
std::vector<PointXY> SectionCurvePoints(PointXY start, PointXY placed, PointXY end,
                                        bool withTangents, PointXY startControl,
                                        PointXY endControl);

}  // namespace zarn
