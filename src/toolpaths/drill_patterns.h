// Drilling patterns: holes written at once without drawing them first. The
// user picks a pattern (a single hole, a circle of holes, a row, a matrix, a
// staggered matrix, the work area's centre or corners, holes along or at
// the vertices of the selection), gives its reference point and values and
// the drilling values, and the holes become one toolpath block (machining
// kind 70) in the target layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// The pattern list holds at most this many points.
inline constexpr size_t kPatternPointsMax = 65536;
// A pattern extent of this much or more (and a step pair of zeros, or a
// single hole) is refused with text 27.
inline constexpr double kPatternExtentMax = 10000.0;
inline constexpr uint16_t kTextPatternRefused = 27;

// Command 801.
void DrillPatternMenu();

// The reference point (op 10), or op 0 when not given by the left button.
TProfilePointRec InputPatternPoint(const std::string& prompt);

// The drilling values the dialog collects.
struct TPatternDrill {
  float HoleRadius = 0, TipRadius = 0, Depth = 0, Infeed = 0, Retract = 0, Allowance = 0;
  float RampAngle = 0, FeedXY = 0, Clearance = 0;
  int16_t TargetLayer = 0, Tool = 0;
};
// The drilling dialog with the pattern's title and up to three further value
// groups (text, value, max, min); exit code 3 when cancelled or when the
// tool check cancels. Section 35 is written on OK.
struct TPatternGroup {
  int16_t Text = 0;
  float* Value = nullptr;
  float Max = 0, Min = 0;
};
uint8_t PatternDrillDialog(const std::string& title, const std::vector<TPatternGroup>& groups,
                           TPatternDrill& d);
// Writes the holes at the points, in list order, as one block.
void WritePatternDrillings(const std::vector<TProfilePointRec>& points, const TPatternDrill& d);

// --- The pattern points ------------------------------------------------------------------

std::vector<TProfilePointRec> PolarPatternPoints(float cx, float cy, float diameter,
                                                 float startAngleDegrees, int32_t count);
// A row (rows 1) or a snaking matrix from the reference point.
std::vector<TProfilePointRec> MatrixPatternPoints(float x0, float y0, int32_t columns, int32_t rows,
                                                  float dx, float dy);
// 0 when the pattern may be written, 27 when it is refused (both steps 0,
// one hole only, an extent of 10000 or more, more points than the list
// holds); a count of 0 gives 1 (cancel silently).
uint16_t CheckMatrixPattern(int32_t columns, int32_t rows, float dx, float dy);
// The order code of the staggered matrix from the X order (1..3) and the Y
// order (1..2).
uint8_t StaggeredOrderCode(uint8_t xOrder, uint8_t yOrder);
std::vector<TProfilePointRec> StaggeredPatternPoints(float x0, float y0, int32_t columns,
                                                     int32_t rows, float dx, float dy,
                                                     float offsetPercent, uint8_t code);
std::vector<TProfilePointRec> CornerPatternPoints(const TBoxRec& area, float ix, float iy,
                                                  bool edgeMiddles);
// The point of every op-11 record.
std::vector<TProfilePointRec> CollectContourStarts(const std::vector<TElementRec>& records);
// The op-11 points and the op-10 and op-12 points farther than 0.1 from
// their contour's start.
std::vector<TProfilePointRec> CollectPolygonVertices(const std::vector<TElementRec>& records);

// The patterns of the menu.
void DrillSingleHole();
void DrillPolarPattern();
void DrillRowOrMatrix(bool matrix);
void DrillStaggeredMatrix();
void DrillWorkAreaCentre();
void DrillWorkAreaCorners(bool edgeMiddles);
void DrillAtSelection(bool vertices);
// The corner insets of settings section 0 (bytes 139, 143); false when
// cancelled.
bool AskCornerInsets(float& ix, float& iy);

}  // namespace zarn
