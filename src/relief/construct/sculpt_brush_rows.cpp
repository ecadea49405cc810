#include "relief/construct/sculpt_brush_rows.h"

#include <algorithm>
#include <cmath>

namespace zarn {

namespace {

constexpr int32_t kEndIndex = kBrushOutsideIndex - 1;

}  // namespace

// The build compiles this unit so that sqrt need not set errno and both
// sides of a select may be computed; neither changes a value. The vector
// widths are picked at start-up where the compiler can do so; every one
// gives the same bits (no contraction into fused multiply-adds).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define ZARN_BRUSH_CLONES __attribute__((target_clones("default", "arch=x86-64-v3", "arch=x86-64-v4")))
#else
#define ZARN_BRUSH_CLONES
#endif

ZARN_BRUSH_CLONES
void EllipseBrushIndices(int32_t n, const double* __restrict dxs, const double* __restrict dys,
                         const TEllipseBrushFrame& frame, int32_t* __restrict ky,
                         int32_t* __restrict kx) {
  const double c = frame.Cos, s = frame.Sin, rx = frame.RX, ry = frame.RY;
  const double yUp = frame.PeakYUp, yDown = frame.PeakYDown;
  const double xUp = frame.PeakXUp, xDown = frame.PeakXDown;
  const double length = frame.Length, step = frame.Step;
  for (int32_t j = 0; j < n; ++j) {
    const double dx = dxs[j], dy = dys[j];
    // Into the brush frame, turned by -u.
    const double x = dx * c + dy * s, y = -dx * s + dy * c;
    const double qx = std::fabs(x) / rx, qy = std::fabs(y) / ry;
    // The half-chords in Y at x and in X at y; both are positive exactly
    // when both quotients are below 1, which also keeps |x| < rx, |y| < ry.
    const double d = std::sqrt(1 - qx * qx) * ry;
    const double cx = std::sqrt(1 - qy * qy) * rx;
    double e = std::fabs(d + y), g = d * yUp;
    const double ty = (e <= g ? e : std::fabs(y - d)) / (e <= g ? g : d * yDown);
    e = std::fabs(cx + x), g = cx * xUp;
    const double tx = (e <= g ? e : std::fabs(x - cx)) / (e <= g ? g : cx * xDown);
    const bool inside = std::max(qx, qy) < 1;
    // Below 1 the index stays below 10000 (the caller keeps the length
    // under 9999.5 steps); elsewhere it is not used, but is held in range
    // (NaN included) so that converting it is defined.
    const double fy = ty * length / step, fx = tx * length / step;
    const int32_t iy = int32_t(fy < kEndIndex ? fy : kEndIndex);
    const int32_t ix = int32_t(fx < kEndIndex ? fx : kEndIndex);
    ky[j] = inside ? (ty >= 1 ? kEndIndex : iy) : kBrushOutsideIndex;
    kx[j] = inside ? (tx >= 1 ? kEndIndex : ix) : kBrushOutsideIndex;
  }
}

ZARN_BRUSH_CLONES
void EllipseBrushCounts(int32_t n, const int32_t* __restrict ky, const int32_t* __restrict kx,
                        const float* __restrict unitHeights, float height, double base,
                        double step, int32_t* __restrict counts) {
  // Round to the nearest count, halves to even: below 2^51 the sum with
  // 1.5 x 2^52 rounds exactly so.
  constexpr double kRound = 6755399441055744.0;
  for (int32_t j = 0; j < n; ++j) {
    const float py = height * unitHeights[ky[j]], px = height * unitHeights[kx[j]];
    const float v = float(std::sqrt(std::max(0.0, double(py) * double(px))));
    // Held to the 16-bit range; NaN goes to the low end.
    const double x = (double(v) + base) / step;
    const double count = x > -32767.0 ? (x < 32767.0 ? x : 32767.0) : -32767.0;
    counts[j] = int32_t((count + kRound) - kRound);
  }
}

ZARN_BRUSH_CLONES
void EllipseBrushRow(int32_t n, const double* __restrict columnX, double x0, double dy,
                     double* __restrict dx, double* __restrict dys) {
  for (int32_t i = 0; i < n; ++i) {
    dx[i] = columnX[i] - x0;
    dys[i] = dy;
  }
}

ZARN_BRUSH_CLONES
void KeepGreaterCounts(int32_t n, const int32_t* __restrict counts, int16_t* __restrict cells) {
  for (int32_t i = 0; i < n; ++i) cells[i] = int16_t(std::max<int32_t>(cells[i], counts[i]));
}

}  // namespace zarn
