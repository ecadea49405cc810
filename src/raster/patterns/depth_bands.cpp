/*
 * Cuts a modulated pattern into depth bands and appends them one after another to the path file; a
 * larger Z is deeper. For each pass the top and bottom are worked out, the band is extracted into
 * a work file that is rewritten every time, and it is then appended either with ramp entries or as
 * a plain copy. Input is read in blocks, not whole. ReliefState carries aborts and write failures
 * between the steps and ends the loop.
 */
#include "raster/patterns/depth_bands.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/silent_files.h"
#include "geometry/basic_geometry.h"
#include "raster/patterns/pattern_files.h"
#include "ui/relief_bridge.h"

namespace zarn {
namespace {

constexpr size_t kBandBlock = 2000;
constexpr size_t kRampRunMax = 2000;

bool SameRecord(const TElementRec& a, const TElementRec& b) {
  return a.Op == b.Op && a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

// Writes a record unless it equals the one written just before.
class TDedupWriter {
 public:
  explicit TDedupWriter(TRecordWriter& out) : out_(out) {}
  void Put(const TElementRec& r) {
    if (SameRecord(r, last_)) return;
    last_ = r;
    out_.Put(r);
  }
  void Put(uint8_t op, float x, float y, float z) { Put(TElementRec{op, x, y, z}); }

 private:
  TRecordWriter& out_;
  // The start value lies far outside a normal drawing, so the first real record is not taken for a
  // repeat.
  TElementRec last_{0, -9999.999f, -9999.999f, -9999.999f};
};

float DistanceXY(const TElementRec& a, const TElementRec& b) {
  return std::hypot(b.X - a.X, b.Y - a.Y);
}

// Needs at least two points and full above 0. Goes out, back and out again: the first two legs
// sink in proportion to the distance covered, the third cuts the run at its own depths. With top
// 1, depth 2, full 10 and a run 5 long, the far end lies at 1.5 and the start is reached again at
// 2. A run only 2 long is back at 1.4, and the third leg takes the rest.
void WriteRampRun(TDedupWriter& out, const std::vector<TElementRec>& run, float full, float top) {
  const TElementRec& p0 = run[0];
  out.Put(kOpMove, p0.X, p0.Y, 0);
  out.Put(kOpDraw3D, p0.X, p0.Y, std::min(float(p0.Z), top));
  float s = 0;
  TElementRec last = p0;
  auto ramp = [&](const TElementRec& p) {
    s += DistanceXY(last, p);
    last = p;
    float z = top + (s / full) * (p.Z - top);
    // A point shallower than top would otherwise be cut too deep: top 1, point 0.8, halfway gives
    // 0.9, held to 0.8.
    if (z > p.Z) z = p.Z;
    out.Put(kOpDraw3D, p.X, p.Y, z);
  };
  const int32_t m = int32_t(run.size());
  for (int32_t i = 1; i < m; ++i) ramp(run[i]);
  for (int32_t i = m - 2; i >= 0; --i) ramp(run[i]);
  for (int32_t i = 1; i < m; ++i) out.Put(kOpDraw3D, run[i].X, run[i].Y, run[i].Z);
}

}  // namespace

void ExtractDepthBand(const std::string& modulatedFile, const std::string& bandFile,
                      const TElementRec (&extent)[2], float bottom, float top) {
  TRecordReader in;
  in.Open(modulatedFile);
  TRecordWriter out;
  out.Open(bandFile, false);
  TElementRec last{}, before{};  // L and B of the run being cut
  TElementRec prev{kOpMove, -10, -10, 0};
  const float deepest = extent[1].Z;
  for (;;) {
    const std::vector<TElementRec>& block = in.Next(kBandBlock);
    for (TElementRec r : block) {
      // A plain draw carries no depth of its own here and counts as the deepest depth, so it takes
      // part in every band.
      if (r.Op == kOpDraw) {
        r.Op = kOpDraw3D;
        r.Z = deepest;
      }
      if (r.Op == kOpDraw3D && r.Z >= top) {
        if (r.Z > bottom) r.Z = bottom;
        // The pattern enters the band here, after a move or from a point above top. The end of the
        // previous run is still held back in last and must go out before the new move.
        if (prev.Op == kOpMove || prev.Z < top) {
          if (last.Op == kOpDraw3D) out.Put(last);
          out.Put(kOpMove, prev.X, prev.Y, 0);
          if (prev.Op == kOpMove) {
            out.Put(kOpDraw3D, prev.X, prev.Y, r.Z);
            out.Put(r);
          } else {
            out.Put(kOpDraw3D, prev.X, prev.Y, prev.Z);
          }
          before.Op = 0;
          last = prev;
        }
        if (!SameRecord(r, last)) {
          // A middle point is dropped only when the cross product of both legs is exactly zero.
          // Points (0,0,1), (1,0,1), (2,0,1) lose the middle one; with depth 1.5 there it stays.
          if (before.Op == kOpDraw3D && last.Op == kOpDraw3D) {
            const float ax = last.X - before.X, ay = last.Y - before.Y, az = last.Z - before.Z;
            const float bx = r.X - last.X, by = r.Y - last.Y, bz = r.Z - last.Z;
            if (ay * bz - az * by != 0 || az * bx - ax * bz != 0 || ax * by - ay * bx != 0)
              out.Put(last);
          }
          before = last;
          last = r;
        }
      }
      prev = r;
    }
    if (ReliefEscPressed()) ReliefState = 1;
    // A short block is the end of the file; a length that is a multiple of 2000 ends with an empty
    // block.
    if (block.size() < kBandBlock || ReliefState >= 1) break;
  }
  if (last.Op == kOpDraw3D &&
      (last.X != before.X || last.Y != before.Y || last.Z != before.Z || before.Op == 0))
    out.Put(last);
  out.Close();
}

void AddRampEntries(const std::string& bandFile, const std::string& pathFile, float rampLength,
                    float bottom, float top) {
  const float half = rampLength / 2, full = 2 * half;
  TRecordReader in;
  in.Open(bandFile);
  TRecordWriter file;
  file.Open(pathFile, true);
  TDedupWriter out(file);
  // For top 1 and bottom 2.01 a run starting deeper than 1.202 is ramped from the move's own
  // position.
  const float threshold = top + std::max((bottom - top) / 5, 0.05f);
  std::vector<TElementRec> run;
  TElementRec move{};
  bool movePending = false;
  float travelled = 0;
  auto flushRun = [&]() {
    if (run.size() > 1) WriteRampRun(out, run, full, top);
    run.clear();
  };
  for (;;) {
    const std::vector<TElementRec>& block = in.Next(kBandBlock);
    for (TElementRec r : block) {
      if (r.Op == kOpMove) {
        move = r;
        movePending = true;
        flushRun();
      } else if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
        const bool flat = r.Op == kOpDraw;
        if (flat) r.Z = bottom;
        if (movePending) {
          movePending = false;
          // The held move is not written when a run is collected, because WriteRampRun writes its
          // own. The record r is handled once more below, and the repeated point this gives is
          // swallowed by the dedup writer.
          if (r.Z > threshold) run.push_back({kOpDraw3D, move.X, move.Y, r.Z});
          else if (DistanceXY(move, r) <= 0.005f) run.push_back(r);
          else out.Put(move);
          travelled = 0;
        }
        if (run.size() >= kRampRunMax) {
          flushRun();
          out.Put(r);
        } else if (!run.empty()) {
          const TElementRec& tail = run.back();
          const float d = DistanceXY(tail, r);
          // The run is cut exactly at half the ramp length, so that out and back make up the full
          // length: half 5, travelled 3, next leg 4 gives f = 0.5. The rest of the stroke follows
          // without a ramp.
          if (travelled + d >= half && d > 0) {
            const float f = (half - travelled) / d;
            TElementRec mid{kOpDraw3D, tail.X + (r.X - tail.X) * f, tail.Y + (r.Y - tail.Y) * f,
                            flat ? bottom : tail.Z + (r.Z - tail.Z) * f};
            run.push_back(mid);
            flushRun();
            out.Put(r);
          } else {
            run.push_back(r);
            travelled += d;
          }
        } else {
          out.Put(r);
        }
      } else {
        flushRun();
        out.Put(r);
      }
    }
    if (block.size() < kBandBlock) break;
  }
  flushRun();
  file.Close();
}

void WriteReliefInfeedPasses(const std::string& modulatedFile, const std::string& pathFile,
                             const TElementRec (&extent)[2], float tolerance, uint8_t topAllowance,
                             float rampAngle, int32_t passCount) {
  if (ReliefState > 0) return;
  const int32_t n = std::clamp(passCount, 1, 100);
  float low = extent[0].Z;
  if (low > 0) low = 0;
  const float high = extent[1].Z;
  const float h = (high - low) / n;
  float angle = rampAngle < 5 ? 5 : rampAngle;
  float rampLength = 0;
  // The depth of one band is spread over the ramp length: h 1 at 45 degrees gives 1, at 5 degrees
  // about 11.4. Steeper than 88 degrees leaves 0, which selects the plain copy below.
  if (!(angle > 88)) rampLength = h / TanOrZero(float(angle * std::numbers::pi / 180.0));
  float a0 = 0;
  if (topAllowance != 0) a0 = tolerance < 0.00005f ? 0.0002f : tolerance + 0.0002f;
  ReliefProgressStart(n);
  for (int32_t k = 1; k <= n; ++k) {
    ReliefProgressStep(k);
    const float top = k == 1 ? (low == 0 ? a0 : low + a0) : low + (k - 1) * h;
    // Bands overlap by 0.01: for depths 0 to 3 in three passes they are 0 to 1.01, 1 to 2.01 and 2
    // to 3.01, without the top allowance.
    const float bottom = low + k * h + 0.01f;
    ExtractDepthBand(modulatedFile, kDepthBandFile, extent, bottom, top);
    // An abort stops the passes; the bands appended before it stay.
    if (ReliefState > 0) break;
    if (rampLength > 0.05f) AddRampEntries(kDepthBandFile, pathFile, rampLength, bottom, top);
    else if (!CheckPatternWrite(CopyFileBytesQuiet(kDepthBandFile, pathFile, true))) break;
  }
}

}  // namespace zarn
