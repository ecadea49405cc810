// Rounding single corners of contours in the current layer (code 630): each
// click picks the vertex nearest to it, and the corner there is replaced by
// a tangent arc (kind 1), an arc about the corner (kind 2) or a chamfer
// between the tangent points (kind 3). The radius and the kind are kept in
// settings section 0 (bytes 112-115 and 116).
#pragma once

#include <cstdint>
#include <vector>

#include "drawing/picked_contour.h"

namespace zarn {

enum CornerKind : uint8_t {
  kCornerTangentArc = 1,
  kCornerArcAboutCorner = 2,
  kCornerChamfer = 3,
};

// Settings section 0: the radius (32-bit float) and the kind of rounding.
constexpr uint16_t kGeneralSectionSize = 153;
constexpr uint16_t kRoundingRadiusOffset = 112;
constexpr uint16_t kRoundingKindOffset = 116;

// The command: the dialog, then one corner a click until the right button.
void RoundPickedCorners();

// The tangent arc of radius r at the corner P between A and B: its first
// tangent point T1 on AP, the start angle of T1 seen from the arc's centre,
// and the signed sweep. False when two of the points (nearly) coincide, the
// path almost turns back at P, or the radius does not fit the segments.
bool TangentArcAtCorner(PointXY a, PointXY p, PointXY b, float r, PointXY& t1,
                        float& startAngle, float& sweep);

// The points that replace the corner P (T1 first); false when the corner
// cannot be rounded with this kind and radius.
bool CornerPoints(PointXY a, PointXY p, PointXY b, float r, uint8_t kind,
                  std::vector<PointXY>& points);

// The contour with the vertex at index i (0 for the start of a closed
// contour) replaced by the points; empty when the corner is no corner (the
// end of an open contour, or too few records).
TRecordList ContourWithCorner(const TRecordList& contour, int32_t i,
                              const std::vector<PointXY>& points);

}  // namespace zarn
