// The polygon profile ("POLYLA", relief module command 1809): a closed
// contour filled with a surface carried by ridge curves, cubic Bezier
// segments whose control points carry heights. Every cell takes the height
// of a ridge point faded towards the contour by a profile, like a roof or a
// cushion shaped by hand. The ridges ride behind the split marker of the
// object's outline; the ridge editor adds, moves, deletes and raises them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "relief/model/raster/relief_raster.h"

namespace zarn {

// The most ridge segments of one object.
inline constexpr size_t kMostRidgeSegments = 1000;
// The work file of the ridge segments while the command runs.
inline constexpr const char* kRidgeFile = "VekAR2.TMP";

// One segment: the four control points B0 .. B3 (Z the height in mm; a
// point with op 0 is never picked).
using TRidgeSegment = std::array<TElementRec, 4>;

// The segment list of one run of the command, and the steps of its height
// editors.
struct TRidgeList {
  std::vector<TRidgeSegment> Segments;
  float ScrollStep = 0.1f;  // the wheel's height step
  float TypedStep = 0.1f;   // the spinner step of typed heights
};

// The segments of VekAR2.TMP: groups of a move-to and four control points;
// an incomplete last group is dropped.
void LoadRidgeSegments(TRidgeList& list);
// VekAR2.TMP from the list: per segment a move-to at B0 with Z 0, then the
// four control points as op 12.
void SaveRidgeSegments(const TRidgeList& list);
// Every segment in XOR (drawing twice erases): its curve, its markers, the
// dotted control polygon and the height marks of its control points.
void DrawRidgeSegments(const TRidgeList& list);
// The height mark of a control point as a closed polyline: a circle of
// radius Z (40 chords) for Z > 0, a square of side |Z| for Z < 0, nothing
// for 0.
std::vector<TElementRec> HeightMark(const TElementRec& point);
// The segment and point (1..4) of the control point nearest in XY, among
// those with a non-zero op, within 10000 mm; -1 and -1 when none.
void NearestControlPoint(const TRidgeList& list, float x, float y, int32_t& segment,
                         int32_t& point);

// The editor entries of the command's menu.
void AddRidgeCurves(TRidgeList& list);
void MoveControlPoints(TRidgeList& list);
void DeleteRidgeSegment(TRidgeList& list);
void WheelHeights(TRidgeList& list);
void TypedHeights(TRidgeList& list);

// The heights into the raster (all cells empty) from the contours of
// VekAR1.TMP and the ridge segments of VekAR2.TMP: kind 0 linear, 1
// parabolic, 2 cubic fade; every step-th column computed and the rest
// interpolated; passes smoothing passes; variant 1 the nearest ridge, 2 the
// highest faded ridge. The lower limit is handed on and adds nothing.
void RaisePolygonProfile(TReliefRaster& raster, uint8_t kind, uint8_t step, uint8_t passes,
                         bool show, uint8_t variant, float lowerLimit);
// The whole computation from an object's outline in VekAR1.TMP: the ridges
// split off behind the marker, a construction raster, the merge by mode.
void ComputePolygonProfile(uint8_t kind, uint8_t step, uint8_t passes, uint8_t show,
                           uint8_t variant, uint8_t mode, float lowerLimit);

// The command (isNew 1 from the relief module, 0 re-edit) and the
// recompute of object n.
void PolygonProfileCommand(uint8_t isNew);
void RecomputePolygonProfile(int32_t n);

}  // namespace zarn
