// The pattern fill ("MUSTFL"): the inside of the picked closed contours
// (or, on request, the work area around them) covered with a regular or
// randomly varied pattern turned by one angle: lines, waves or raised
// strands swept with a profile curve (kinds 1 to 8), a grid of shapes of
// the shape library (9 to 66), or a grid of copies of a relief file (-1).
// Any other kind (an object without its property line) computes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "geometry/arc_points.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

struct TPatternFillParams {
  std::string File;      // relief file (kind -1) or profile curve
  int32_t Kind = 1;
  int32_t Seed = 0;
  uint8_t Mode = 1;
  float LowerLimit = 0;
  uint8_t Around = 0;
  float SizeX = 1, SizeY = 1, SizeZ = 1;
  uint8_t TurnElements = 0;
  float Angle = 0;       // radians
  float FactorX = 1, FactorY = 1;
  float SpacingX = 10, SpacingY = 10;
  float OffsetX = 0, OffsetY = 0;
};

// Turns X and Y of every record of op 10, 11, 12 or 27 about the centre by
// the angle (radians), through polar coordinates about the centre.
void TurnRecordsAbout(TElementRec* records, int32_t count, PointXY centre, float angle);
// The box grown by the margin on every side; for an angle other than 0,
// the box of its four corners turned by the angle about its centre.
void EnlargeTurnBox(TBoxRec& box, float angle, float margin);

// The pattern records of the line grid (kinds 1 to 8) over the box; z0 is
// the height of the raised strands. Stops with warning 1097 and the
// pending error code 1 beyond the record limit.
void BuildFillLineGrid(const TPatternFillParams& p, const TBoxRec& box, float z0,
                       std::vector<TElementRec>& records);
// The points of the shape grid (kinds 9 to 66), unturned.
void BuildFillShapePoints(const TPatternFillParams& p, const TBoxRec& box,
                          std::vector<PointXY>& points);
// The column and row positions of the relief-file grid (kind -1), unturned.
void BuildFillReliefPoints(const TPatternFillParams& p, const TBoxRec& box,
                           std::vector<PointXY>& points);

// The pattern over VekAR1.TMP into the caller's raster (cells outside the
// outline emptied), without the merge.
void PatternFillRaster(TReliefRaster& raster, const TPatternFillParams& p, uint8_t show);
// The same merged into the current relief by the mode.
void ComputePatternFillTexture(const TPatternFillParams& p, uint8_t show);

void PatternFillTextureCommand(uint8_t isNew);
void RecomputePatternFillObject(int32_t n);

}  // namespace zarn
