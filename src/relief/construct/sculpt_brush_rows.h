// The elliptical brush's cells in bulk: the same arithmetic, cell for
// cell, as the brush's per-cell height, laid out as loops without branches
// so the compiler can run several cells at once.
#pragma once

#include <cstdint>

namespace zarn {

// One stamp of the elliptical brush: its turn, its half-axes, the peak
// factors 1 + offset and 1 - offset (as the float sums), and the profile
// table's length and step.
struct TEllipseBrushFrame {
  double Cos = 1, Sin = 0;
  double RX = 1, RY = 1;
  double PeakYUp = 1, PeakYDown = 1, PeakXUp = 1, PeakXDown = 1;
  double Length = 1, Step = 1;
};

// The table index behind a cell outside the brush: the heights passed
// below hold the profile's samples, then its end height, then this zero.
inline constexpr int32_t kBrushOutsideIndex = 10001;

// For n cells at (dx, dy) from the brush centre: the profile indices of the
// cross-profile in Y (ky) and in X (kx), 10000 for the end height and
// kBrushOutsideIndex outside the brush. The caller keeps the profile's
// length below 9999.5 steps and both peak factors positive.
void EllipseBrushIndices(int32_t n, const double* dx, const double* dy,
                         const TEllipseBrushFrame& frame, int32_t* ky, int32_t* kx);
// The height counts of n cells from their indices: the geometric mean of
// the two profile heights (unit heights times height), raised by base and
// divided by the height step, rounded and held to -32767 .. 32767. The
// step is positive and base and height finite.
void EllipseBrushCounts(int32_t n, const int32_t* ky, const int32_t* kx, const float* unitHeights,
                        float height, double base, double step, int32_t* counts);

// One row's cells laid out for the two passes: n offsets from the brush
// centre in X (the columns' X less x0) and n copies of dy.
void EllipseBrushRow(int32_t n, const double* columnX, double x0, double dy, double* dx,
                     double* dys);
// cells[i] = max(cells[i], counts[i]) for n cells.
void KeepGreaterCounts(int32_t n, const int32_t* counts, int16_t* cells);

}  // namespace zarn
