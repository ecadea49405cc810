// The machining cycles of a point: drilling (pecking, or milling the hole
// round when it is wider than the tool), spiral drilling on a helix, and the
// countersink (counterbore rings, cone helix and bore). The cycles write
// into "VekAR2.TMP", which the caller appends to its path; the building
// blocks append to any element file. Depths are positive downwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

inline constexpr const char* kCycleFile = "VekAR2.TMP";
// The angle step of the circles and rings: 5 degrees.
inline constexpr float kCycleAngleStep = 0.0872665f;
// More pecking records than this stop the pecking with warning 27.
inline constexpr size_t kPeckRecordsMax = 995;

// A hole of the radius at the point: pecked at the centre when it is less
// than 0.01 wider than the tool, else milled round. A hole narrower than the
// tool shows error text 1425 and writes nothing. The tool's infeed below
// 0.1 becomes its plunge depth in the caller's record.
void WriteDrillHole(const TElementRec& point, TToolRec& tool, int16_t colour, float holeRadius,
                    float toolRadius);
// A helix down to the plunge depth at the hole radius less the tool
// radius, closed with a full circle at the bottom for circle setting 2,
// then a plunge at the centre.
void WriteSpiralDrillHole(const TElementRec& point, TToolRec& tool, int16_t colour,
                          float holeRadius, float depthPerTurn, float circleSetting,
                          float toolRadius);
// Counterbore, cone (angle in degrees) and bore at the point.
void WriteCountersink(const TElementRec& point, TToolRec& tool, int16_t colour,
                      float counterboreDepth, float counterboreRadius, float coneAngle,
                      float boreRadius, float toolRadius);

// Pecks from the start to the final depth at (x, y), appended in one write.
// Record type 1 and 2 retract as op 12, type 3 as op 27; types 2 and 3 end
// with a retract to the surface; type 2 retracts at twice the plunge feed.
// Feed changes are an op-155/op-156 pair. An infeed that cannot advance is
// taken as one step to the final depth.
void PeckDrill(const std::string& fileName, int16_t toolIndex, uint8_t recordType, float x,
               float y, float startDepth, float finalDepth, float infeed, float retract,
               float feedPercent);

// A round hole by the tool centre's radii: roughing circle h in depth
// passes down to the roughing depth with the finishing circle g at the full
// depth (pass mode 'L' with leads, 'K' without), or for h of 0.01 or less a
// pecked centre and the finishing circle at full depth.
void MillCircularHole(const std::string& fileName, char passMode, int16_t colour, float x,
                      float y, float roughRadius, float finishRadius, float startDepth,
                      float roughDepth, float fullDepth, float infeed, float rampAngle,
                      float retract, int16_t toolIndex, float feedPercent, uint8_t recordType);

// Counterbore t at radius c (rings), cone of angle a (radians) down to the
// bore radius b, bore down to D; radii of the tool centre.
void CountersinkCore(const std::string& fileName, int16_t colour, int16_t toolIndex, float x,
                     float y, float counterboreDepth, float counterboreRadius, float coneAngle,
                     float boreRadius, float fullDepth, float toolRadius, float allowance,
                     float infeed, float rampAngle, float retract, float feedPercent);

// A circle of radius R around (x, y): an op-11 record at angle 0, then 72
// op-10 records every 5 degrees, the last back at angle 0; Z 0. Drawn when
// the colour is 0 or more.
std::vector<TElementRec> WriteCircleRecords(float x, float y, float radius, int16_t colour);

}  // namespace zarn
