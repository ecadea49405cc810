/*
 * Computes paths around a centre point: a spiral or helix with optional full circles, radial
 * strokes, concentric rings, and a helix of constant radius. The first three check their arguments
 * before opening the file, so a rejected call leaves it untouched, and then append through
 * PathWriter, which drops repeated points, writes in blocks and draws if a colour is given. The
 * constant helix goes into the caller's array instead and is bounded by its capacity.
 */
#include "toolpaths/helix_paths.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/drawing_device.h"
#include "foundation/element_records.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

using LD = long double;
constexpr LD kTwoPi = 2 * std::numbers::pi_v<long double>;
constexpr size_t kBufferRecords = 1000;

// The buffered, repeat-suppressing writer the path writers share.
class PathWriter {
 public:
  // Writes after the records already in the file, so successive paths add up in one file. A
  // negative colour turns drawing off.
  PathWriter(const std::string& name, int16_t colour) : colour_(colour) {
    EnsureFileExists(name);
    Assign(file_, name);
    Reset(file_, kElementRecSize, 2);
    if (!file_.IsOpen()) {
      failed_ = true;
      return;
    }
    Seek(file_, FileSize(file_));
    if (colour_ >= 0) ReliefSetColor(platform::kRop2CopyPen, colour_);
  }
  ~PathWriter() { Close(); }

  bool Failed() const { return failed_; }

  // Drops a record within 0.001 of the last kept one on each axis if it has the same op or is a
  // plain draw; a 3D draw on the spot of a move is kept. Comparison is with the last kept record,
  // so small steps add up: at 0.0004 each, the third is written.
  void Write(const TElementRec& r) {
    if (failed_) return;
    if (haveLast_ && (r.Op == last_.Op || r.Op == kOpDraw) && std::fabs(r.X - last_.X) < 0.001f &&
        std::fabs(r.Y - last_.Y) < 0.001f && std::fabs(r.Z - last_.Z) < 0.001f) {
      return;
    }
    buffer_.push_back(r);
    last_ = r;
    haveLast_ = true;
    if (colour_ >= 0) DrawElementRecord(r);
    if (buffer_.size() == kBufferRecords) Flush();
  }

  // May be called more than once; the destructor calls it again for paths that return early.
  void Close() {
    if (closed_ || !file_.IsOpen()) return;
    Flush();
    zarn::Close(file_);
    closed_ = true;
  }

 private:
  void Flush() {
    if (buffer_.empty() || failed_) return;
    uint32_t written = 0;
    BlockWrL(file_, buffer_.data(), uint32_t(buffer_.size()), written);
    // A short write marks the writer as failed for good: later records are ignored, and the path
    // loops stop on Failed().
    if (written < buffer_.size()) failed_ = true;
    buffer_.clear();
  }

  TFileVar file_;
  int16_t colour_;
  std::vector<TElementRec> buffer_;
  TElementRec last_{};
  bool haveLast_ = false;
  bool failed_ = false;
  bool closed_ = false;
};

}  // namespace

// Radius and depth advance together by a fixed share per angle step until either passes its end
// value. Returns 0 for a path written in full, 1 for rejected arguments or a file error.
int32_t WriteHelixPath(const std::string& fileName, char circleMode, int16_t colour, float centreX,
                       float centreY, float startRadius, float endRadius, float startAngle,
                       float angleStep, float radiusPerTurn, float depthPerTurn, float startDepth,
                       float endDepth) {
  // Signs are dropped here: the radii decide whether the path grows or shrinks, and depth always
  // increases.
  LD dr = std::fabs(LD(radiusPerTurn)), dz = std::fabs(LD(depthPerTurn));
  LD r0 = std::max<LD>(startRadius, 0), r1 = std::max<LD>(endRadius, 0);
  const LD step = angleStep;
  // Rejects paths that would not advance: equal radii without depth or with too small a radius, an
  // angle step near zero, or both rates per turn near zero. The loops below need a step that is
  // not zero to end.
  if (((dz <= 0 || r0 <= LD(kSmallestHelixRadius)) && r0 == r1) || std::fabs(step) <= 0.0015708L ||
      (dr <= 0.009L && dz <= 0.009L)) {
    return 1;
  }
  PathWriter out(fileName, colour);
  if (out.Failed()) return 1;
  const uint8_t op = dz > 0 ? kOpDraw3D : kOpDraw;
  const LD cx = centreX, cy = centreY;
  LD angle = startAngle;
  // Takes the angle from the enclosing variable, so it must be advanced before the call.
  auto point = [&](uint8_t o, LD radius, LD z) {
    return TElementRec{o, float(cx + radius * std::cos(angle)), float(cy + radius * std::sin(angle)),
                       float(z)};
  };
  out.Write(startDepth == 0 ? point(kOpMove, r0, 0) : point(kOpDraw3D, r0, startDepth));
  const bool shrinking = r1 < r0;
  if (shrinking) dr = -dr;
  // A step of 0.1 at 2 per turn adds 0.1 * 2 / 6.283, about 0.032. The sign of the angle step only
  // sets the turning direction.
  const LD rStep = std::fabs(step) * dr / kTwoPi;
  const LD zStep = std::fabs(step) * dz / kTwoPi;
  // K asks for a circle at both ends, E at the end with the smaller radius, J at the larger one.
  // With equal radii E falls at the start and J at the end.
  const bool circleAtStart = circleMode == 'K' || (circleMode == 'E' && !shrinking) ||
                             (circleMode == 'J' && shrinking);
  const bool circleAtEnd = circleMode == 'K' || (circleMode == 'E' && shrinking) ||
                           (circleMode == 'J' && !shrinking);
  LD depth = startDepth;
  // Goes on from the current angle and leaves it at the last point written, so the path continues
  // from there. A step that does not divide a turn stops short of closing: 1 radian gives six
  // points.
  auto fullCircle = [&](LD radius) {
    if (radius < 0.1L) return;
    LD turned = 0;
    while (!out.Failed()) {
      turned += std::fabs(step);
      if (turned > kTwoPi + 1e-5L) break;  // float steps may sum a hair past a turn
      // fmod keeps the sign, so a negative result is lifted back into 0 to 2 pi.
      angle = std::fmod(angle + step, kTwoPi);
      if (angle < 0) angle += kTwoPi;
      out.Write(point(op, radius, depth));
    }
  };
  LD radius = r0;
  if (circleAtStart) fullCircle(radius);
  radius = r0 + rStep;
  auto radiusInRange = [&] { return shrinking ? radius >= r1 : radius <= r1; };
  // Whichever limit comes first ends the path. Radius 5 to 10 and depth 0 to 2, both at 1 per
  // turn, stop after about two turns near radius 7. Equal radii need a radius rate of 0, or the
  // range test fails at once.
  while (!out.Failed() && depth <= endDepth && radiusInRange()) {
    angle = std::fmod(angle + step, kTwoPi);
    if (angle < 0) angle += kTwoPi;
    out.Write(point(op, radius, depth));
    radius += rStep;
    depth += zStep;
  }
  // The closing circle runs where the path ended, not one step beyond it
  // (which would cut below the end depth).
  depth -= zStep;
  radius -= rStep;
  if (circleAtEnd) fullCircle(radius);
  // Closing before the return lets a failure of the last block show in Failed().
  out.Close();
  return out.Failed() ? 1 : 0;
}

namespace {

// The record at the angle and radius around the centre.
TElementRec PointAround(float centreX, float centreY, uint8_t op, LD angle, LD radius, LD z) {
  return TElementRec{op, float(centreX + radius * std::cos(angle)),
                     float(centreY + radius * std::sin(angle)), float(z)};
}

}  // namespace

int32_t WriteRadialStrokes(const std::string& fileName, int16_t colour, bool op12, float centreX,
                           float centreY, float radiusA, float radiusB, float spacing,
                           float depthA, float depthB, bool lift) {
  if (radiusA == radiusB || std::fabs(spacing) <= 0.009f) return 0;
  const LD strokes = std::nearbyint(kTwoPi * LD(radiusB) / LD(spacing));
  // A spacing wider than the circle (or of the other sign) gives no stroke.
  if (!(strokes >= 1) || strokes > 1e6L) return 0;
  PathWriter out(fileName, colour);
  if (out.Failed()) return 0;
  const uint8_t op = op12 ? kOpDraw3D : kOpDraw;
  auto at = [&](uint8_t o, LD angle, LD radius, LD z) {
    return PointAround(centreX, centreY, o, angle, radius, z);
  };
  out.Write(at(kOpMove, 0, radiusA, 0));
  const int32_t n = int32_t(strokes);
  for (int32_t k = 0; k < n && !out.Failed(); ++k) {
    // Computed from k instead of summed, so rounding does not build up around the circle.
    const LD angle = LD(k) * kTwoPi / LD(n);
    const bool outwards = k % 2 == 0;
    const LD r0 = outwards ? radiusA : radiusB, r1 = outwards ? radiusB : radiusA;
    // Depths swap along with the radii, so depthA always belongs to radiusA.
    const LD z0 = outwards ? depthA : depthB, z1 = outwards ? depthB : depthA;
    // With lift the way to the next stroke is a move at Z 0; without it a draw at the depth just
    // reached. The first lifted move repeats the opening record and is dropped by the writer.
    out.Write(at(lift ? uint8_t(kOpMove) : op, angle, r0, lift ? 0 : z0));
    out.Write(at(op, angle, r1, z1));
  }
  out.Close();
  return out.Failed() ? 1 : 0;
}

// Writes full circles from the first radius to the last, each starting at angle 0, with the depth
// changing evenly from ring to ring.
int32_t WriteRingPath(const std::string& fileName, int16_t colour, bool op12, float centreX,
                      float centreY, float firstRadius, float lastRadius, float angleStep,
                      float radialStep, float startDepth, float endDepth, float rampAngle,
                      float rampDepth, uint8_t entryMode) {
  LD step = std::fabs(LD(radialStep));
  const LD first = std::max<LD>(firstRadius, 0), last = std::max<LD>(lastRadius, 0);
  if (first == last || step <= 0.009L) return 0;
  const LD q = std::fabs(last - first) / step;
  if (q > 1e6L) return 0;
  int32_t n = int32_t(std::nearbyint(q));
  // Any fraction adds a ring to the rounded count, so the final spacing never exceeds the one
  // asked for. From 0 to 10 at 3: q is 3.33, n is 4.
  if (q != std::floor(q)) ++n;
  if (n < 1) n = 1;
  LD start = last, depthStep = LD(endDepth) - startDepth;
  if (n > 1) {
    // The first ring keeps at least half a step from the centre, and the spacing is then
    // recomputed to land on the last radius. For 0 to 10 at 3 the rings lie at 1.5, 4.33, 7.17 and
    // 10.
    start = std::max(first, step / 2);
    step = std::fabs(last - start) / LD(n - 1);
    depthStep = (LD(endDepth) - startDepth) / LD(n - 1);
  }
  if (last < first) step = -step;
  PathWriter out(fileName, colour);
  if (out.Failed()) return 0;
  const uint8_t op = op12 ? kOpDraw3D : kOpDraw;
  auto at = [&](uint8_t o, LD angle, LD radius, LD z) {
    return PointAround(centreX, centreY, o, angle, radius, z);
  };
  switch (entryMode) {
    case 0:
      out.Write(at(kOpMove, 0, 0, 0));
      break;
    case 1:
      if (rampDepth > 0.0f) {
        // The ramp starts tan(angle) * depth / 2 inside the first ring: 45 degrees and depth 4
        // give 2. It is capped at the ring's radius so that it does not pass the centre.
        const LD ramp = std::min(std::tan(LD(rampAngle) * std::numbers::pi_v<LD> / 180) *
                                     LD(rampDepth) / 2,
                                 start);
        out.Write(at(kOpDraw3D, 0, start - ramp, LD(endDepth) - rampDepth));
      }
      break;
    case 2:
    case 3:
      out.Write(at(kOpMove, 0, start, 0));
      break;
    default:
      break;
  }
  LD radius = start, depth = startDepth;
  for (int32_t ring = 0; ring < n && !out.Failed(); ++ring) {
    // The smallest angle step a ring of this radius takes.
    const LD smallest = std::max<LD>(radius > 0 ? 0.025L / radius : 0.005L, 0.005L);
    LD a = angleStep;
    if (std::fabs(a) < smallest) {
      const LD sign = a < 0 ? -1 : 1;
      // Rounds the smallest step up to a whole division of the turn, so the ring closes: at radius
      // 1, 0.025 becomes 2 pi / 251. This also replaces a step of 0, with which the loop below
      // would not end.
      a = sign * kTwoPi / std::trunc(kTwoPi / smallest);
    }
    // In mode 3 this move at Z 0 repeats the entry record and is dropped, so the descent runs
    // along the first angle step. Mode 2 goes down on the spot.
    out.Write(at(entryMode == 3 && ring == 0 ? uint8_t(kOpMove) : op, 0, radius,
                 entryMode == 3 && ring == 0 ? 0 : depth));
    LD turned = 0;
    for (;;) {
      turned += std::fabs(a);
      if (turned > kTwoPi + 1e-5L) break;
      out.Write(at(op, a < 0 ? -turned : turned, radius, depth));
    }
    radius += step;
    depth += depthStep;
  }
  out.Close();
  return out.Failed() ? 1 : 0;
}

namespace {

// Fills the array from depth 0 downwards, the angle decreasing. Returns false when the capacity
// ends the helix early, with Count giving the part that fits; rejected arguments leave the array
// as it was.
bool HelixArray(TElementArray& a, float centreX, float centreY, float radius, float startAngle,
                float angleStep, float depthPerTurn, float totalDepth, bool backUp) {
  if (radius <= kSmallestHelixRadius || angleStep <= 0.0015708f || depthPerTurn <= 0.009f ||
      totalDepth <= 0.009f || !a.Records) {
    return false;
  }
  const LD depthStep = LD(depthPerTurn) / (kTwoPi / LD(angleStep));
  LD angle = startAngle, depth = 0;
  int32_t count = 0;
  SetColorMode(platform::kRop2CopyPen, CurrentLayerColour());
  // Does not check the capacity itself; both loops do so before each call.
  auto add = [&](LD z) {
    const TElementRec r{count == 0 ? uint8_t(kOpMove) : uint8_t(kOpDraw3D),
                        float(centreX + radius * std::cos(angle)),
                        float(centreY + radius * std::sin(angle)), float(z)};
    a.Records[size_t(count++)] = r;
    DrawElementSimple(r);
  };
  LD lastAngle = angle;
  // The last point is the deepest step not beyond totalDepth, which need not be totalDepth itself:
  // steps of 0.3 to a depth of 1 end at 0.9.
  while (depth <= totalDepth && count < a.Capacity) {
    add(depth);
    lastAngle = angle;
    angle -= angleStep;
    if (angle < 0) angle += kTwoPi;
    depth += depthStep;
  }
  bool complete = depth > totalDepth;
  if (backUp && complete) {
    depth -= depthStep;
    // The way up turns back through the same angles. Its first point keeps the deepest depth, so
    // it runs one depth step below the way down, and it stops before depth 0.
    angle = lastAngle + angleStep;
    while (depth > 0 && count < a.Capacity) {
      add(depth);
      angle += angleStep;
      if (angle > kTwoPi) angle -= kTwoPi;
      depth -= depthStep;
    }
    complete = !(depth > 0);
  }
  a.Count = count;
  return complete;
}

}  // namespace

bool HelixIntoArray(TElementArray& a, float centreX, float centreY, float radius,
                    float startAngle, float angleStep, float depthPerTurn, float totalDepth) {
  return HelixArray(a, centreX, centreY, radius, startAngle, angleStep, depthPerTurn, totalDepth,
                    false);
}

// Needs nearly twice the records of HelixIntoArray for the same arguments, so the array must be
// sized for both ways.
bool HelixDownAndUp(TElementArray& a, float centreX, float centreY, float radius,
                    float startAngle, float angleStep, float depthPerTurn, float totalDepth) {
  return HelixArray(a, centreX, centreY, radius, startAngle, angleStep, depthPerTurn, totalDepth,
                    true);
}

}  // namespace zarn
