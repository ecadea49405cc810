// Arc fitting and the vector-file filters built on it.
//
// FitArcs replaces runs of points that lie on a circular arc within a
// tolerance by arc records (op 13), by arc-centre records (op 19), by a
// re-stepped polyline, or keeps the points and writes feed records by the
// arc radius. The filters snap a file to a grid before fitting, round inner
// corners, merge closed runs of arcs into full circles and turn arcs into
// cubic Bezier records for formats that know no arcs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drawing/element_ops.h"
#include "foundation/element_records.h"

namespace zarn {

// Output forms (mode bits 0 to 2) and flags of FitArcs.
constexpr uint8_t kFitFormArcs = 0;      // op 13 records
constexpr uint8_t kFitFormCentres = 1;   // op 19 records, split at the maximum sweep
constexpr uint8_t kFitFormSweep = 2;     // one op 19 carrying the sweep
constexpr uint8_t kFitFormPoints = 7;    // the arc re-stepped as points
constexpr uint8_t kFitFeedByRadius = 8;  // keep the points, write feeds by radius
constexpr uint8_t kFitBisectorMiddle = 64;
constexpr uint8_t kFitNoProgress = 128;

constexpr uint8_t kOpFeed = kOpToolFeed;

// Settings section 42, the feed by arc radius.
#pragma pack(push, 1)
struct TArcSettingsRec {
  float BaseFeed;
  float RadiusSteps[14];
  float FeedPercent[14];
  uint8_t WriteFeedRecords;
};
#pragma pack(pop)
static_assert(sizeof(TArcSettingsRec) == 117);
constexpr int16_t kArcSettingsSection = 42;

// 1.2 below radius 5 (by its integer part), 1.5 below 50, 2 below 250, 4
// below 1000, 6 up to 4999, else 8.
float ChordToleranceFactor(float radius);

// The fitting pass over an in-memory record array; the output grows as
// needed. Clears the pending error code; a confirmed Esc sets it to 1 and
// ends the pass after flushing what is held.
void FitArcsCore(const TElementRec* records, int32_t n, std::vector<TElementRec>& output,
                 const TArcSettingsRec& settings, float maxRadius, float tolerance,
                 float maxSweep, uint8_t mode);

// Loads the source, fits it with the settings of section 42 and writes the
// target. An empty or missing source writes no target.
void FitArcs(const std::string& source, const std::string& target, uint8_t mode, float maxSweep,
             float tolerance, float maxRadius);

// Snaps the source to a 0.001 grid in place, then FitArcs.
void NormaliseAndFitArcs(const std::string& source, const std::string& target, uint8_t mode,
                         float maxSweep, float tolerance, float maxRadius);

// Replaces the inner corners of every contour by short quadratic curves of
// the radius (mode: 0 or 1 steps chosen by the corner, 2 to 8 the steps, a
// negative mode one middle point).
void RoundCorners(const std::string& source, const std::string& target, int16_t mode,
                  float radius);

// Replaces closed runs of two to eight records, at least two of them arcs of
// one turning sense on one circle within the tolerance, by a full circle.
// The file as it was stays behind as .BAK.
void MergeFullCircles(const std::string& name, float tolerance);

// Turns every op-13 arc of the file into cubic Bezier records (pieces of at
// most 35 degrees), in place.
void ArcsToBeziers(const std::string& name);
// The same over records in memory.
void ArcsToBeziersRecords(const std::vector<TElementRec>& in, std::vector<TElementRec>& out);

}  // namespace zarn
