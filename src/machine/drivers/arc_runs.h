// Arc recognition for drivers that take a job one point at a time and can
// send a circular arc as one command (vav cnc750, Kuhlmann): consecutive
// machining moves at one height are held back while they still lie on one
// circular arc within the arc tolerance, and a finished run goes out as one
// arc command; what is no arc goes out as the driver's linear move.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

constexpr uint16_t kArcRunCapacity = 1000;
constexpr float kNoRunHeight = -99999.0f;

// The run state a driver keeps in its state block.
struct TArcRunRec {
  std::vector<TElementRec> Buffer;  // empty until the driver's open allocates it
  uint16_t Count = 0;
  float RunHeight = kNoRunHeight;
  float LastChord = 0;
  float Tolerance = 0;
  uint8_t ArcFlag = 0;
  uint8_t RunOnFlag = 0;
  TElementRec Middle{};
  // The fitted circle of the run being sent (angles in radians).
  float Radius = 0, StartAngle = 0, Sweep = 0, CentreX = 0, CentreY = 0;

  bool Allocated() const { return !Buffer.empty(); }
  // The buffer with an empty run and the tolerance of settings section 0.
  void Allocate();
};

// What the driver supplies: its linear move, its arc command (the fitted
// circle stands in the run record) and which deviation test it uses.
struct TArcRunDriver {
  std::function<void(bool rapid, float x, float y, float z)> Line;
  std::function<void(const TArcRunRec& run, const TElementRec& end)> Arc;
  // Kuhlmann: segment midpoints held to the tolerance itself and the middle
  // point refined; vav: midpoints held to tolerance times the chord factor.
  bool RefinedTest = false;
};

// Op 11 a rapid move, op 12 a machining move, any other op a flush request.
void FeedArcRun(TArcRunRec& run, const TArcRunDriver& driver, const TElementRec& rec);
// Sends what the buffer holds.
void FlushArcRun(TArcRunRec& run, const TArcRunDriver& driver);
// A flush request; nothing while the machine error word is set.
void RequestArcFlush(TArcRunRec& run, const TArcRunDriver& driver);
// Sends the first n buffered points as one arc or as lines.
void EmitArcRun(TArcRunRec& run, const TArcRunDriver& driver, uint16_t n);

// The circle through start A, middle M and end E into the run record
// (radius, start angle, sweep, centre); points on one line give radius
// 9999.99 and no sweep.
void FitRunCircle(TArcRunRec& run, const TElementRec& a, const TElementRec& m,
                  const TElementRec& e);

}  // namespace zarn
