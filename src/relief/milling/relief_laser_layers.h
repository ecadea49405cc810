// Laser engraving of a relief layer by layer: at every depth step the part
// of the relief above that depth is sliced out, traced into contours and
// filled with parallel lines in one to six directions, each layer in its
// own colour at its depth, behind the header of a laser tool in path
// layer 0. Settings section 60 keeps the values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/record_defaults.h"

namespace zarn {

inline constexpr int16_t kLaserLayerSection = 60;

#pragma pack(push, 1)
struct TLaserLayerValues {
  uint8_t Linked;         // 'J' or 'N' (row 2)
  float Spacing;          // mm, 0.01 to 99.999 (row 1)
  uint8_t OneDirection;   // 0 shown "J", 1 shown "N" (row 3)
  uint8_t Outline;        // 'J' or 'N' (row 4)
  uint8_t Directions;     // 1 to 6 (row 5)
  float Overlap;          // percent, 0 to 99
  float DepthStep;        // mm, 0.001 to 99.999 (row 6)
  int16_t Order;          // 0 from the top down, 1 from the bottom up (row 7)
  uint8_t Reserved[2];
};
#pragma pack(pop)
static_assert(sizeof(TLaserLayerValues) == 20);
static_assert(offsetof(TLaserLayerValues, Spacing) == 1 &&
              offsetof(TLaserLayerValues, OneDirection) == 5 &&
              offsetof(TLaserLayerValues, Directions) == 7 &&
              offsetof(TLaserLayerValues, Overlap) == 8 &&
              offsetof(TLaserLayerValues, DepthStep) == 12 &&
              offsetof(TLaserLayerValues, Order) == 16);

// Section 60 as stored, every value brought into its range (a damaged or
// unset section gives usable values).
TLaserLayerValues ReadLaserLayerValues();
// The laser's line width for a spacing: spacing / (1 - overlap / 100), the
// overlap held to 0..99; and the spacing for a width.
float LaserLineWidth(float spacing, float overlap);
float LaserSpacingForWidth(float width, float overlap);
// The depths of the layers in engraving order for a height range H and a
// depth step: order 0 from the step down by it while at most H, order 1
// from H - step up while at least 0; always at least one layer.
void LaserLayerDepths(float range, float step, int16_t order, float* depths, int32_t& count,
                      int32_t capacity);
// Rows 2 and 3 hang together: "J" in row 2 makes row 3 "J" (flag 0), "N"
// in row 3 (flag 1) makes row 2 "N".
void CoupleLaserRows(TLaserLayerValues& v, int32_t changedRow);

// The dialog; exit code 3 when cancelled. On OK section 60 is written.
void LaserLayerDialog(TLaserLayerValues& values, TToolRec& tool, uint8_t& exitCode);
// The overlap dialog from row 1 (F2): width and overlap give the spacing.
void LaserOverlapDialog(TLaserLayerValues& values);
// Code 1785
void ReliefLaserLayerCommand();

}  // namespace zarn
