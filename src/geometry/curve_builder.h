// The curve builder behind the element ops 25 (control point) and 26 (end
// point): readers of foreign drawings and fonts collect the control points
// of one curve segment and, at its end point, take the points of the curve:
// a line without control points, a quadratic Bezier with one, two quadratic
// pieces through the midpoint of the control points with two, and a clamped
// B-spline through all of them with three to eight.
//
// Behind it sits a clamped uniform B-spline evaluator of order k over k + 2
// control points (knots: k zeros, 1, 2, k threes; parameter 0 to 3), which
// path smoothing also drives point by point as a streaming smoother.
#pragma once

#include <cstdint>

#include "foundation/element_records.h"

namespace zarn {

constexpr int32_t kCurveControlMax = 10;
constexpr int32_t kCurveSpanPointsMax = 151;
constexpr int32_t kCurveResultMax = 1001;
// The feed count once the window holds k points, and while evaluating.
constexpr uint16_t kFeedWindowFull = 254;
constexpr uint16_t kFeedEvaluating = 255;

// One per user of the builder; the user sets CollectedCount to 1 before the
// first segment and CurveEmitSegment leaves it at 1.
struct TCurveBuilder {
  uint16_t Order = 3;  // k, 3 to 8
  uint16_t Mode = 1;   // the parameter range BSplineEvaluate covers, 1 to 6
  uint16_t SpanPointCount = 0;
  uint16_t FeedCount = 0;
  uint16_t Steps = 1;  // q, points per parameter unit
  float Step = 1.0f;   // 1 / q
  TElementRec ControlPoints[12] = {};
  TElementRec SpanPoints[kCurveSpanPointsMax] = {};
  uint16_t CollectedCount = 1;  // the next control point goes to this slot
  TElementRec Collected[12] = {};  // slots 1 to 11
  TElementRec Result[kCurveResultMax] = {};
  uint16_t ResultCount = 0;
};

// Collects one control point. With ten held, the next one is not stored
// (the count drops back to ten) and the one after it replaces the tenth.
void CurveAddControlPoint(TCurveBuilder& builder, const TElementRec& point);
// The curve from the start point over the collected control points to the
// end point into Result (op-10 records, Z 0; the start point is not
// written, the end point is), with the curve-segment setting CurveQuality
// as the points per span. Empties the collection.
void CurveEmitSegment(TCurveBuilder& builder, const TElementRec& start, const TElementRec& end);

// Order k (held to 3..8), mode 1, counts 0, q steps (at least 1) and the
// control points cleared.
void BSplineInit(TCurveBuilder& builder, uint16_t order, uint16_t steps);
// The points of the parameter range of the builder's mode (t = t0 + j / q
// for j = 1 .. count: mode 1 (0, 1], 2 (1, 3], 3 (2, 3], 4 (0, 3], 5 (1, 2],
// 6 (0, 2]; any other mode as 1) into SpanPoints, at most 151.
void BSplineEvaluate(TCurveBuilder& builder);
// The streaming form: moves the window of k + 2 control points on by one
// with the point at its end, and evaluates once it is full.
void BSplineFeedPoint(const TElementRec& point, TCurveBuilder& builder);

}  // namespace zarn
