// The profile line ("LINIEA", relief module command 1725): the picked
// closed contours filled with a surface that is 0 on the contours and rises
// to a height H on a ridge line (a segment or a single point) drawn inside,
// shaped linearly, parabolically or cubically by the ratio of a cell's
// distances to the contours and to the ridge.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/element_records.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// A segment or single point given on the screen: op 10 once given.
struct TRidgeLine {
  TProfilePointRec P1{}, P2{};
};

// Profiles of the height function.
enum : int16_t { kRidgeLinear = 0, kRidgeParabolic = 1, kRidgeCubic = 2 };

// What the height function sees: the selection records (op-12 records read
// as op 10), the ridge line, the profile and H.
struct TProfileLineShape {
  std::span<const TElementRec> Records;
  int32_t Count = 0;
  TRidgeLine Ridge;
  int16_t Profile = kRidgeLinear;
  float H = 1;
};

void ProfileLineCommand(uint8_t newObject);
// Creates the raster, fills the selection's contours and merges by the mode.
void ComputeProfileLine(uint8_t mode, uint8_t show, const TRidgeLine& ridge, uint8_t columnStep,
                        int16_t profile, float h);
// The height at (x, y).
float ProfileLineHeight(const TProfileLineShape& shape, float x, float y);
// Whether column i of the span cl..cr is computed with the column step (the
// others are interpolated afterwards).
bool ProfileLineColumnComputed(int32_t i, int32_t cl, int32_t cr, int32_t step);
void RecomputeProfileLine(int32_t n);

// The input of a line on the screen (the ridge, an axis): the first point
// by prompt text 11, then a rubber band to the pointer until a button: two
// typed numbers give the second point, else a left button snaps the pointer
// into it; any other button makes it the first point (rightMakesPoint) or
// leaves it at the last pointer position. False when the first point was
// cancelled (the points unchanged).
bool InputLineOnScreen(TRidgeLine& line, bool rightMakesPoint);
// The line in XOR in the colour: a marker of type 3 at P1 for a single
// point, else the segment.
void DrawLineInXor(const TRidgeLine& line, int16_t colour);
// The distance from (x, y) to the line: to the foot of the perpendicular
// when it falls between P1 and P2, else to the nearer of them.
double LineDistance(const TRidgeLine& line, double x, double y);
// P1 and P2 closer than 0.001 in both X and Y.
bool SinglePointLine(const TRidgeLine& line);

}  // namespace zarn
