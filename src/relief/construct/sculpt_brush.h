// The sculpting brush ("SCULPT", relief module command 1821): brush
// positions spread evenly along the picked lines, a brush stamped at each
// into a construction raster that keeps the greater height per cell, and
// the raster merged into the relief. Brushes: a round point brush with a
// falling profile, a relief file, an elliptical brush with a movable peak,
// and a smoothing brush that smooths the relief under its track. The lines'
// Z can drive the brush size, its height or its base height.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// Brush kinds and 3D methods as stored.
enum : int16_t { kBrushPoint = 0, kBrushRelief = 1, kBrushEllipse = 2, kBrushSmooth = 3 };
enum : int16_t { kMethodNone = 0, kMethodSize = 1, kMethodHeight = 2, kMethodBase = 3 };

// The most brush positions of one run.
inline constexpr size_t kMostBrushPositions = 200000;

// One brush position: the point (op 10; X, Y and the line's Z) and the
// direction of the line there (radians, 0 to 2 pi).
struct TBrushPoint {
  TElementRec Point{};
  float Angle = 0;
};

// The values of one run (the stored parameters, in their order).
struct TSculptBrush {
  int16_t Kind = kBrushPoint;
  std::string File;          // the stamp relief (kind 1)
  float SmoothRadius = 1;    // kind 3
  int16_t Method = kMethodNone;
  float SizeX = 5, SizeY = 3, Height = 1;
  float Plateau = 0;
  float Angle = 0;           // degrees
  int16_t Turn = 1;          // turn with the line
  int16_t Profile = 1;       // 0, 1, 2, 4, 5
  float PeakX = 0, PeakY = 0;
  float Level = 0;           // the base height
};

// The brush positions along the polylines of the records (cut at move-tos;
// draws op 10 and 12). Each polyline of some length gets n + 1 positions,
// n = round(length / spacing), its ends included; one shorter than half the
// spacing gets its start and its end. At most kMostBrushPositions: the
// rest is dropped with warning text 1097.
std::vector<TBrushPoint> BrushPathPoints(const std::vector<TElementRec>& records, float spacing);
// True for brushes other than the relief file; for it, true when the file
// exists (a stored Windows path is mapped), else the error box, the name
// cleared and false.
bool StampReliefCheck(int16_t brushKind, std::string& fileName);
// The height of the elliptical brush (half-axes rx, ry, peak offsets ox,
// oy) at (x', y') in the brush's own frame, on the rising profile table.
float EllipseBrushHeight(const TProfileTableRec& profile, float rx, float ry, float ox, float oy,
                         double x, double y);
// The number of threads the brush stamps on: 0 picks by the machine's
// cores and the run's size, 1 stamps on the calling thread.
extern int32_t SculptThreads;
// Stamps the brush along the lines of VekAR1.TMP into the raster (all cells
// empty at the start); the smoothing brush then smooths the current relief
// under its track. Stops with the pending error code on Esc or a missing
// stamp file.
void SculptIntoRaster(TReliefRaster& raster, TSculptBrush brush, bool show);
// The whole kernel: a construction raster, the stamps, the merge with the
// combine mode.
void SculptKernel(const TSculptBrush& brush, bool show, uint8_t mode);

// The command (isNew 1 from the relief module, 0 re-edit) and the
// recompute of object n.
void SculptCommand(uint8_t isNew);
void SculptRecompute(int32_t n);

}  // namespace zarn
