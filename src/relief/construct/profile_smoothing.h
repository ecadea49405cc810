// The profile-weighted smoothing ("RSSKAL", module command 1773): the
// relief inside contours, in a band along contours or along lines averaged
// with weights that follow a standard profile shape, and scaled by a height
// factor. With a soft edge the radius grows from nothing at the contour to
// the full radius the soft edge inside. The object depends on the relief
// beneath it and is computed anew on every recompute; it keeps no raster.
//
// The two smoothing kernels are public for the sculpting brush.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "relief/model/raster/relief_raster.h"

namespace zarn {

// Band kinds.
enum : uint8_t {
  kSmoothLines = 0, kSmoothArea = 1, kSmoothOffsetRight = 2, kSmoothContourBand = 3,
  kSmoothBandRight = 4, kSmoothBandLeft = 5
};

// The fixed-radius weights: n = round(radius / cell X) within 1 .. 1000 and
// n x n weights, w(i, j) at [i x n + j] = H(L - sqrt(i^2 + j^2) x cell X)
// where that argument is >= 0, else 0; H the profile kind's standard table
// with its length and step times the radius.
std::vector<float> SmoothingKernelMatrix(int32_t profileKind, float radius, float cellX,
                                         int32_t& n);

// Smooths the set cells of the raster in place (through a second raster):
// every set cell becomes the weighted mean of the set cells of its window
// times the height factor; empty cells stay empty. A window whose weights
// add up to 0 keeps the cell's height. Esc sets the pending error code.
void FixedRadiusSmoothing(TReliefRaster& raster, int32_t profileKind, bool show,
                          float heightFactor, float radius);

// Every set cell of the mask becomes the source's weighted mean over a
// window whose radius is the mask value x the mask's height step x radius
// (the radius first limited to 100 cells), times the height factor. Source
// and mask have the same size and row order.
void VariableRadiusSmoothing(const TReliefRaster& source, TReliefRaster& mask,
                             int32_t profileKind, bool show, float heightFactor, float radius);

// The current relief's heights copied unchanged into the raster inside the
// contours of VekAR1.TMP (around them with the frame option); nothing with
// 3 records or fewer.
void CopyReliefInsideContours(TReliefRaster& raster, bool show, bool frame);

void ProfileSmoothingKernel(int32_t profileKind, uint8_t mode, uint8_t frame, uint8_t show,
                            uint8_t bandKind, float softEdge, float heightFactor, float radius);

// The band kind's name and picture in the menu; the next kind of entry 5.
std::string SmoothingBandName(uint8_t bandKind);
uint8_t NextSmoothingBand(uint8_t bandKind);

// Code 1773 and the recompute of object n.
void ProfileSmoothingCommand(uint8_t newObject);
void ProfileSmoothingRecompute(int32_t n);

}  // namespace zarn
