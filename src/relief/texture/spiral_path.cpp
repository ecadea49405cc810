/*
 * Writes a flat or rising spiral about a centre as a list of short straight steps, optionally with
 * full circles at its ends. SpiralPath checks the input, derives the change of radius and height
 * per step and runs the loop. TSpiralWriter keeps the running angle and the full flag, so circles
 * and spiral continue from one another and stop together at the record limit.
 */
#include "relief/texture/spiral_path.h"

#include <cmath>
#include <numbers>

#include "foundation/silent_files.h"
#include "relief/texture/weave_strand.h"

namespace zarn {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr uint8_t kOp3D = 12;

struct TSpiralWriter {
  std::vector<TElementRec>& Records;
  double CentreX, CentreY;
  double Angle;
  double Step;
  uint8_t Op;
  bool Full = false;

  // A point at the same op as the last one (or a plain draw) within 0.001
  // of it is dropped.
  void Append(uint8_t op, double x, double y, double z) {
    if (Full) return;
    const TElementRec r{op, float(x), float(y), float(z)};
    if (!Records.empty()) {
      const TElementRec& l = Records.back();
      if ((op == l.Op || op == kOpDraw) &&
          std::hypot(double(r.X) - l.X, double(r.Y) - l.Y, double(r.Z) - l.Z) <= 0.001)
        return;
    }
    // The records so far are kept and Full ends every loop; SpiralPath still returns 0, and the
    // stop shows only in ReliefState.
    if (int64_t(Records.size()) >= StrandRecordLimit) {
      Full = true;
      ReliefState = 1;
      return;
    }
    Records.push_back(r);
  }

  void Turn() {
    Angle += Step;
    if (Angle >= kTwoPi)
      Angle -= kTwoPi;
    else if (Angle < 0)
      Angle += kTwoPi;
  }

  void Point(double radius, double z) {
    Append(Op, CentreX + radius * std::cos(Angle), CentreY + radius * std::sin(Angle), z);
  }

  // A full circle from the current angle on; none below radius 0.1.
  void Circle(double radius, double z) {
    if (radius < 0.1) return;
    double sum = 0;
    // The sum is tested before each step, so the circle closes with a slight overlap: a step of 1
    // radian gives 7 points, as 6 is still below 6.28.
    while (sum <= kTwoPi && !Full) {
      Turn();
      sum += std::fabs(Step);
      Point(radius, z);
    }
  }
};

}  // namespace

int32_t SpiralPath(std::vector<TElementRec>& records, int32_t& count, char closing,
                   float centreX, float centreY, float startRadius, float endRadius,
                   float startAngle, float angleStep, float radialPitch, float zPitch,
                   float zStart, float zEnd) {
  count = 0;
  records.clear();
  const double pitch = std::fabs(double(radialPitch));
  const double rise = std::fabs(double(zPitch));
  const double r0 = std::max(0.0, double(startRadius));
  const double r1 = std::max(0.0, double(endRadius));
  // Refuses equal radii without a rise, steps of at most 0.09 degrees, and pitches that are both
  // negligible. The list is then empty and the count 0.
  if (((rise <= 0 || r0 <= 0.009) && r0 == r1) ||
      std::fabs(double(angleStep)) <= std::numbers::pi / 2000 || (pitch <= 0.009 && rise <= 0.009))
    return 1;
  TSpiralWriter w{records, centreX, centreY, startAngle, angleStep,
                  uint8_t(rise > 0 ? kOp3D : kOpDraw)};
  const double firstX = centreX + r0 * std::cos(w.Angle);
  const double firstY = centreY + r0 * std::sin(w.Angle);
  if (zStart == 0)
    w.Append(kOpMove, firstX, firstY, 0);
  else
    w.Append(kOp3D, firstX, firstY, zStart);
  const bool inward = r1 < r0;
  const double magnitude = std::fabs(double(angleStep));
  // Pitches are per full turn: a quarter-turn step with a pitch of 4 changes the radius by 1. The
  // sign of the step affects only the turning direction.
  const double radialStep = (inward ? -1 : 1) * magnitude * pitch / kTwoPi;
  const double zStep = magnitude * rise / kTwoPi;
  double radius = r0, z = zStart;
  // 'E' closes the end with the smaller radius, 'J' the one with the larger, 'K' both.
  if (closing == 'K' || (closing == 'E' && !inward) || (closing == 'J' && inward))
    w.Circle(r0, zStart);
  radius += radialStep;
  // Whichever limit is passed first, height or radius, ends the spiral.
  while (z <= zEnd && (inward ? radius >= r1 : radius <= r1) && !w.Full) {
    w.Turn();
    w.Point(radius, z);
    radius += radialStep;
    z += zStep;
  }
  if (closing == 'K' || (closing == 'E' && inward) || (closing == 'J' && !inward))
    w.Circle(radius, z);
  count = int32_t(records.size());
  return 0;
}

}  // namespace zarn
