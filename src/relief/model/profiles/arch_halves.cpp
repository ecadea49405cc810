/*
 * Builds the outline of one half as a move, the curve points and, for an end above 0, an upright
 * edge. The inner control points lie at arm lengths a and u from their ends, turned by the given
 * angles. The left half runs from its end to the vertex and the right half from the vertex to its
 * end.
 */
#include "relief/model/profiles/arch_halves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zarn {

bool BuildArchHalf(uint8_t half, float endHeight, float endAngle, float vertexHeight,
                   float vertexAngle, float halfWidth, std::vector<TElementRec>& points,
                   TArchHandles* handles) {
  points.clear();
  for (float v : {endHeight, endAngle, vertexHeight, vertexAngle, halfWidth})
    if (!std::isfinite(v)) return false;
  if (!(halfWidth > 0)) return false;
  const double w = halfWidth;
  const double m = std::sqrt(w * w + double(vertexHeight) * vertexHeight) / 3.0;
  const double a = std::min(m, w);
  // With w 12, vertex 9 and end 6, m is 15 / 3 = 5, so a is 5 and u is 3. A vertex below the end
  // makes u negative.
  const double u = std::min(m, double(vertexHeight) - endHeight);
  const double k = std::numbers::pi / 180.0;
  const double ce = std::cos(endAngle * k), se = std::sin(endAngle * k);
  const double cv = std::cos(vertexAngle * k), sv = std::sin(vertexAngle * k);
  TArchHandles h;
  if (half == kArchLeftHalf) {
    h.P0 = {0, endHeight};
    h.P1 = {float(a * ce), float(endHeight + u * se)};
    h.P2 = {float(w - a * cv), float(vertexHeight + u * sv)};
    h.P3 = {halfWidth, vertexHeight};
    points.push_back(TElementRec{kOpMove, 0, 0, 0});
    if (endHeight > 0) points.push_back(TElementRec{kOpDraw, 0, endHeight, 0});
  } else {
    h.P0 = {0, vertexHeight};
    h.P1 = {float(a * cv), float(vertexHeight + u * sv)};
    h.P2 = {float(w - a * ce), float(endHeight + u * se)};
    h.P3 = {halfWidth, endHeight};
    points.push_back(TElementRec{kOpMove, 0, vertexHeight, 0});
  }
  const size_t at = points.size();
  points.resize(at + kArchCurvePoints);
  uint16_t n = 0;
  AppendCubicBezier(h.P0, h.P1, h.P2, h.P3, kArchCurvePoints,
                    std::span<TElementRec>(points.data() + at, kArchCurvePoints), n);
  // n is the count of points the curve gave; unused room goes before the edge is added.
  points.resize(at + n);
  if (half != kArchLeftHalf && endHeight > 0)
    points.push_back(TElementRec{kOpDraw, halfWidth, 0, 0});
  if (handles != nullptr) *handles = h;
  return true;
}

}  // namespace zarn
