/*
 * Turns the control points of one curve segment into a row of draw records, and smooths a stream
 * of points with the same B-spline evaluator. Control points gather in Collected until the end
 * point arrives, and their number then picks a line, a quadratic Bezier or a spline. For a spline,
 * the window in ControlPoints and the Mode must be set before evaluation, which refills
 * SpanPoints, and those points are then appended to Result. BSplineInit has to run before points
 * are fed, as it sets the order that fixes the window size.
 */
#include "geometry/curve_builder.h"

#include <algorithm>
#include <span>

#include "foundation/settings_file.h"
#include "geometry/arc_points.h"

namespace zarn {

namespace {

TElementRec PointRecord(const TElementRec& p) { return TElementRec{kOpDraw, p.X, p.Y, 0.0f}; }

// The knot u[i] of the clamped uniform vector of order k over k + 2 points.
double Knot(int32_t k, int32_t i) {
  // For k = 3 the knots are 0, 0, 0, 1, 2, 3, 3, 3.
  if (i < k) return 0.0;
  if (i == k) return 1.0;
  if (i == k + 1) return 2.0;
  return 3.0;
}

// de Boor's evaluation (the Cox-de Boor recursion in its triangular form)
// of the spline at t in [0, 3].
TElementRec EvaluateAt(const TCurveBuilder& b, double t) {
  const int32_t k = b.Order;
  const int32_t p = k - 1;
  const int32_t n = k + 2;
  // The clamped spline starts and ends exactly on its outer control points, so both ends are
  // returned without a calculation.
  if (t >= 3.0) return PointRecord(b.ControlPoints[n - 1]);
  if (t <= 0.0) return PointRecord(b.ControlPoints[0]);
  // The span is the index of the last knot at or before t, and only the k control points ending at
  // that index have influence. For k = 3 and t = 1.5 the span is 3, and the result is 0.125, 0.75
  // and 0.125 of points 1, 2 and 3.
  const int32_t span = t < 1.0 ? k - 1 : (t < 2.0 ? k : k + 1);
  double x[8];
  double y[8];
  for (int32_t j = 0; j <= p; ++j) {
    x[j] = b.ControlPoints[j + span - p].X;
    y[j] = b.ControlPoints[j + span - p].Y;
  }
  for (int32_t r = 1; r <= p; ++r) {
    // j runs downwards because x[j - 1] must still hold the value of the previous round.
    for (int32_t j = p; j >= r; --j) {
      const double left = Knot(k, j + span - p);
      const double right = Knot(k, j + 1 + span - r);
      const double alpha = right > left ? (t - left) / (right - left) : 0.0;
      x[j] = (1.0 - alpha) * x[j - 1] + alpha * x[j];
      y[j] = (1.0 - alpha) * y[j - 1] + alpha * y[j];
    }
  }
  return TElementRec{kOpDraw, float(x[p]), float(y[p]), 0.0f};
}

// Slot k + 1 keeps its old point, so the caller has to fill it afterwards.
void ShiftWindow(TCurveBuilder& b) {
  const int32_t k = b.Order;
  for (int32_t i = 0; i <= k; ++i) b.ControlPoints[i] = b.ControlPoints[i + 1];
}

void AppendSpanPoints(TCurveBuilder& b) {
  for (uint16_t i = 0; i < b.SpanPointCount && b.ResultCount < kCurveResultMax; ++i)
    b.Result[b.ResultCount++] = b.SpanPoints[i];
}

}  // namespace

void BSplineInit(TCurveBuilder& builder, uint16_t order, uint16_t steps) {
  builder.Order = std::clamp<uint16_t>(order, 3, 8);
  builder.Mode = 1;
  builder.SpanPointCount = 0;
  builder.FeedCount = 0;
  builder.Steps = std::max<uint16_t>(steps, 1);
  builder.Step = 1.0f / float(builder.Steps);
  for (TElementRec& p : builder.ControlPoints) p = TElementRec{0, 0.0f, 0.0f, 0.0f};
}

void BSplineEvaluate(TCurveBuilder& builder) {
  int32_t t0 = 0;
  int32_t spans = 1;
  switch (builder.Mode) {
    case 2: t0 = 1; spans = 2; break;
    case 3: t0 = 2; spans = 1; break;
    case 4: t0 = 0; spans = 3; break;
    case 5: t0 = 1; spans = 1; break;
    case 6: t0 = 0; spans = 2; break;
    default: break;
  }
  const int32_t q = std::max<int32_t>(builder.Steps, 1);
  // Three spans fit the buffer up to 50 steps, which give 150 points.
  const int32_t count = std::min(spans * q, kCurveSpanPointsMax);
  // The start of the range is left out, so that adjoining ranges do not repeat their common point.
  for (int32_t j = 1; j <= count; ++j)
    builder.SpanPoints[j - 1] = EvaluateAt(builder, t0 + double(j) / q);
  builder.SpanPointCount = uint16_t(count);
}

void BSplineFeedPoint(const TElementRec& point, TCurveBuilder& builder) {
  const int32_t k = builder.Order;
  const TElementRec p = PointRecord(point);
  if (builder.FeedCount == 0) {
    // The first point is stored twice. With k = 3, the fourth point therefore completes the window
    // of five as p1, p1, p2, p3, p4, and evaluation starts with it.
    builder.ControlPoints[k + 1] = p;
    ShiftWindow(builder);
    builder.ControlPoints[k + 1] = p;
    builder.FeedCount = 1;
  } else if (builder.FeedCount <= 10) {
    ShiftWindow(builder);
    builder.ControlPoints[k + 1] = p;
    ++builder.FeedCount;
    // The jump to 254 sends the next call to the evaluating branch, as the plain count stays below
    // k.
    if (builder.FeedCount >= k) builder.FeedCount = kFeedWindowFull;
  } else {
    builder.FeedCount = kFeedEvaluating;
    ShiftWindow(builder);
    builder.ControlPoints[k + 1] = p;
    BSplineEvaluate(builder);
  }
}

void CurveAddControlPoint(TCurveBuilder& builder, const TElementRec& point) {
  if (builder.CollectedCount < 1) builder.CollectedCount = 1;
  // Past ten held points the count drops back to ten and the point is
  // lost; the one after it then takes the tenth slot.
  if (builder.CollectedCount > kCurveControlMax) {
    builder.CollectedCount = kCurveControlMax;
    return;
  }
  builder.Collected[builder.CollectedCount++] = PointRecord(point);
}

void CurveEmitSegment(TCurveBuilder& builder, const TElementRec& start, const TElementRec& end) {
  const uint16_t q = std::max<uint16_t>(CurveQuality, 1);
  if (builder.CollectedCount < 1) builder.CollectedCount = 1;
  // Slot 0 is unused, so the count is one ahead of the points held. It is read before the end
  // point is added, and m covers control points only.
  const int32_t m = std::min<int32_t>(builder.CollectedCount - 1, kCurveControlMax);
  if (builder.CollectedCount < 12) builder.Collected[builder.CollectedCount++] = PointRecord(end);
  const TElementRec* c = builder.Collected;  // c[1] .. c[m]
  builder.ResultCount = 0;
  if (m == 1) {
    QuadBezierPoints(PointXY(start), PointXY(c[1]), PointXY(end), q,
                     std::span<TElementRec>(builder.Result, kCurveResultMax), builder.ResultCount);
  } else if (m == 2) {
    BSplineInit(builder, 3, q);
    // Over (0, 1] only the first three points count, so this piece runs from the start to the
    // midpoint of c[1] and c[2]. The second window uses its last three points over (2, 3] and goes
    // on from there to the end.
    const TElementRec first[5] = {start, c[1], c[2], end, end};
    for (int32_t i = 0; i < 5; ++i) builder.ControlPoints[i] = PointRecord(first[i]);
    builder.Mode = 1;
    BSplineEvaluate(builder);
    AppendSpanPoints(builder);
    const TElementRec second[5] = {start, start, c[1], c[2], end};
    for (int32_t i = 0; i < 5; ++i) builder.ControlPoints[i] = PointRecord(second[i]);
    builder.Mode = 3;
    BSplineEvaluate(builder);
    AppendSpanPoints(builder);
  } else if (m >= 3 && m <= 8) {
    // With start and end there are m + 2 points, just what a spline of order m takes.
    BSplineInit(builder, uint16_t(m), q);
    builder.ControlPoints[0] = PointRecord(start);
    for (int32_t i = 1; i <= m; ++i) builder.ControlPoints[i] = c[i];
    builder.ControlPoints[m + 1] = PointRecord(end);
    builder.Mode = 4;
    BSplineEvaluate(builder);
    AppendSpanPoints(builder);
  } else {
    builder.Result[builder.ResultCount++] = PointRecord(end);  // no control point, or 9 and 10
  }
  builder.CollectedCount = 1;
}

}  // namespace zarn
