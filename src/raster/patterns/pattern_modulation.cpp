/*
 * Turns a flat pattern of moves and draws into a path that follows a relief, and can afterwards
 * join its lines into one meander. ModulatePatternByRelief reads the pattern in blocks, cuts the
 * segments into short parts, takes depths from TReliefSampler and offers the inner samples to a
 * TSampleRun, which hands back the ones that must be written. Segment ends bypass the thinning and
 * restart the run, so corners survive. JoinLinesToMeander works in place on a finished file and
 * relies on the order of records written here. A ReliefState above 0 stops both.
 */
#include "raster/patterns/pattern_modulation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/silent_files.h"
#include "platform/canvas.h"
#include "raster/patterns/pattern_files.h"
#include "raster/patterns/relief_pattern_milling.h"
#include "relief/model/raster/raster_helpers.h"
#include "ui/relief_bridge.h"

namespace zarn {

bool TReliefSampler::Load(const std::string& reliefFile, const TReliefHeader& header) {
  FloatCells = header.Flag == kFloatReliefFlag;
  if (FloatCells) LoadFloatReliefRaster(reliefFile, Raster);
  else LoadReliefRaster(reliefFile, Raster);
  GreatestDepth = 0;
  return Raster.HasRows();
}

// Blends the four cells around the point. Rows are stored top first while Y grows upward, so the
// row index is mirrored: with 100 rows and fy = 2.25, iy is 2, r is 97, and rows 97 and 96 are
// blended with ty = 0.25.
float TReliefSampler::SampleReliefDepth(float x, float y) {
  const TReliefHeader& h = Raster.Header;
  const int32_t rows = Raster.RowCount();
  const int32_t columns = std::min<int32_t>(int32_t(h.Columns), int32_t(Raster.CellColumns));
  const float fx = (x - h.OriginX) / h.CellX;
  const float fy = (y - h.OriginY) / h.CellY;
  // A cell size of zero gives infinity or NaN here, and converting such a value or one beyond the
  // int32 range is undefined, so these points return before the casts.
  if (!std::isfinite(fx) || !std::isfinite(fy) || std::fabs(fx) > 1e9f || std::fabs(fy) > 1e9f)
    return 0;
  const int32_t ix = int32_t(fx);
  const int32_t iy = int32_t(fy);
  const int32_t r = (rows - 1) - iy;
  float depth = 0;
  // The blend also reads ix + 1 and r - 1, which is why the last column and row 0 are excluded.
  if (!(ix < 0 || ix >= columns - 1 || r <= 0 || r > rows - 1)) {
    const float tx = fx - ix, ty = fy - iy;
    float a, b, c, d;
    if (FloatCells) {
      a = Raster.FloatRows[r][ix];
      b = Raster.FloatRows[r][ix + 1];
      c = Raster.FloatRows[r - 1][ix];
      d = Raster.FloatRows[r - 1][ix + 1];
    } else {
      a = Raster.Rows[r][ix];
      b = Raster.Rows[r][ix + 1];
      c = Raster.Rows[r - 1][ix];
      d = Raster.Rows[r - 1][ix + 1];
    }
    const float w0 = a + (b - a) * tx;
    const float w1 = c + (d - c) * tx;
    const float w = w0 + (w1 - w0) * ty;
    // Cells hold heights and the result is a depth, hence the subtractions. With MaxHeight 200,
    // HeightStep 0.01 and w = 150 the depth is 0.5. Measured from zero with ZOffset -3 and w =
    // 100, it is 3 - 1 = 2.
    if (FloatCells) {
      depth = DepthFromZeroFlag ? -w : h.MaxZ - w;
    } else if (DepthFromZeroFlag) {
      float base = -h.ZOffset;
      if (base < 0) base = 0;
      depth = base - w * h.HeightStep;
    } else {
      depth = (h.MaxHeight - w) * h.HeightStep;
    }
  }
  if (depth > GreatestDepth) GreatestDepth = depth;
  return depth;
}

void RestartSampleRun(TSampleRun& run, float x, float y, float depth) {
  run.X[0] = x;
  run.Y[0] = y;
  run.D[0] = depth;
  run.Count = 1;
}

namespace {

// The run becomes sample k and P; sample k is handed back to be written.
bool RestartBehind(TSampleRun& run, int32_t k, float& x, float& y, float& depth) {
  // Sample k is copied out first because k can be 1, and slot 1 is about to be overwritten by P.
  const float wx = run.X[k], wy = run.Y[k], wd = run.D[k];
  run.X[0] = wx;
  run.Y[0] = wy;
  run.D[0] = wd;
  run.X[1] = x;
  run.Y[1] = y;
  run.D[1] = depth;
  run.Count = 2;
  x = wx;
  y = wy;
  depth = wd;
  return true;
}

}  // namespace

// The tolerance tightens as the run grows, so that small deviations cannot add up over a long
// line: 0.1 stays 0.1 up to five stored samples, becomes 0.05 from six and 0.02 from ten.
bool ThinSampleRun(TSampleRun& run, float& x, float& y, float& depth, float tolerance) {
  const int32_t n = run.Count;
  float tol = tolerance;
  if (n >= 10) tol = tolerance / 5;
  else if (n >= 6) tol = tolerance / 2;
  if (n <= 1) {
    run.X[n] = x;
    run.Y[n] = y;
    run.D[n] = depth;
    run.Count = n + 1;
    return false;
  }
  if (n <= 10) {
    run.X[n] = x;
    run.Y[n] = y;
    run.D[n] = depth;
    run.Count = n + 1;
    // P is stored tentatively, then the samples between are checked against the straight line from
    // sample 0 to P. They are taken as evenly spaced, so with n = 4 sample 1 is compared with the
    // point a quarter of the way along. If one is too far off, the sample before P is written and
    // the run restarts from it.
    for (int32_t i = 1; i <= n - 1; ++i) {
      const float f = float(i) / n;
      const float lx = run.X[0] + (x - run.X[0]) * f;
      const float ly = run.Y[0] + (y - run.Y[0]) * f;
      const float ld = run.D[0] + (depth - run.D[0]) * f;
      const float dist = std::sqrt((lx - run.X[i]) * (lx - run.X[i]) +
                                   (ly - run.Y[i]) * (ly - run.Y[i]) +
                                   (ld - run.D[i]) * (ld - run.D[i]));
      if (dist > tol) return RestartBehind(run, n - 1, x, y, depth);
    }
    return false;
  }
  // The run is full (R0 .. R10): compare the depth with the slope R0 .. R9.
  const float full = std::hypot(run.X[9] - run.X[0], run.Y[9] - run.Y[0]);
  // The slope is extended to P by distance: with full = 9, part = 14 and depths 1 and 1.9 at R0
  // and R9, 2.4 is expected.
  const float part = std::hypot(x - run.X[0], y - run.Y[0]);
  const float expected =
      full > 0 ? run.D[0] + part / full * (run.D[9] - run.D[0]) : run.D[0];
  if (std::fabs(depth - expected) > tol) return RestartBehind(run, 10, x, y, depth);
  // Slot 10 keeps the newest accepted sample and Count stays 11, so a later break in slope writes
  // the point just before it.
  run.X[10] = x;
  run.Y[10] = y;
  run.D[10] = depth;
  return false;
}

namespace {

// Output records; one equal in op, X and Y to the record before is dropped.
class TModulatedWriter {
 public:
  explicit TModulatedWriter(const std::string& name) { out_.Open(name, false); }
  void Put(uint8_t op, float x, float y, float z) {
    // Z is not compared, so the first depth at a point wins. The op is, so the draw that opens a
    // line survives behind its move.
    if (any_ && op == last_.Op && x == last_.X && y == last_.Y) return;
    last_ = {op, x, y, z};
    any_ = true;
    out_.Put(last_);
  }
  void Close() { out_.Close(); }

 private:
  TRecordWriter out_;
  TElementRec last_{};
  bool any_ = false;
};

constexpr size_t kModulationBlock = 5000;

}  // namespace

void ModulatePatternByRelief(const std::string& patternFile, const std::string& outputFile,
                             const std::string& reliefFile, float tolerance, float& greatestDepth,
                             float samplingHint, float zOffset, const TReliefHeader& header) {
  greatestDepth = 0;
  if (ReliefState > 0) return;
  float step = std::min(float(header.CellX), float(header.CellY));
  if (samplingHint / 8 > step) step = samplingHint / 8;
  if (RefuseTinyStep(step)) return;
  TReliefSampler sampler;
  sampler.Load(reliefFile, header);
  TRecordReader in;
  in.Open(patternFile);
  TModulatedWriter out(outputFile);
  const bool draw = zOffset >= 0;
  const float offset = draw ? zOffset : 0;
  if (draw) ReliefSetColor(platform::kRop2CopyPen, 13);
  TElementRec prev{kOpMove, -10000, -10000, -10000};
  TSampleRun run;
  bool movePending = true;
  for (;;) {
    const std::vector<TElementRec>& block = in.Next(kModulationBlock);
    for (const TElementRec& r : block) {
      if (r.Op == kOpMove) {
        // Moves are only noted here. The move is written when a draw follows, from the record just
        // before that draw, so moves without draws leave nothing behind.
        movePending = true;
      } else if (r.Op == kOpDraw) {
        if (movePending) {
          out.Put(kOpMove, prev.X, prev.Y, 0);
          movePending = false;
          const float d0 = sampler.SampleReliefDepth(prev.X, prev.Y);
          RestartSampleRun(run, prev.X, prev.Y, d0);
          out.Put(kOpDraw3D, prev.X, prev.Y, d0 - offset);
          if (draw) ReliefMoveTo(prev.X, prev.Y);
        }
        const float dx = std::fabs(r.X - prev.X), dy = std::fabs(r.Y - prev.Y);
        if (dx + dy != 0) {
          const double span = std::max(dx, dy) / double(step);
          // The number of parts, at least one, keeps the advance along the longer axis within the
          // step: dx = 1, dy = 0.4 and step 0.3 give a span of 3.33 and four parts of 0.25 in X.
          const int64_t m = span < 1e9 ? int64_t(span) + 1 : 1;
          if (m < 2) {
            const float d = sampler.SampleReliefDepth(r.X, r.Y);
            out.Put(kOpDraw3D, r.X, r.Y, d - offset);
            RestartSampleRun(run, r.X, r.Y, d);
          } else {
            for (int64_t i = 1; i <= m; ++i) {
              float px = float(prev.X + double(r.X - prev.X) * i / m);
              float py = float(prev.Y + double(r.Y - prev.Y) * i / m);
              float d = sampler.SampleReliefDepth(px, py);
              if (i == m) {
                out.Put(kOpDraw3D, px, py, d - offset);
                RestartSampleRun(run, px, py, d);
              } else if (ThinSampleRun(run, px, py, d, tolerance)) {
                out.Put(kOpDraw3D, px, py, d - offset);
              }
            }
          }
          if (draw) ReliefLineTo(r.X, r.Y);
        }
      }
      prev = r;
    }
    if (ReliefEscPressed()) ReliefState = 1;
    if (block.size() < kModulationBlock || ReliefState > 0) break;
  }
  out.Close();
  // This is the relief's own depth, without the Z offset, and it includes samples that were
  // thinned out.
  greatestDepth = sampler.GreatestDepth;
}

void JoinLinesToMeander(const std::string& file) {
  std::string backup;
  MakeBakNameQuiet(file, backup);
  RenameFileQuiet(file, backup);
  if (ReliefState > 0) return;
  TRecordReader in;
  in.Open(backup);
  TRecordWriter out;
  out.Open(file, false);
  std::vector<TElementRec> line;
  // Parity of this count sets the direction. Lines a-b and c-d, each stored as a move to its
  // start, a draw there and a draw to its end, become move a, draws a, b, d, c. Dropping the later
  // moves loses no point, because the opening draw repeats the position.
  int64_t finished = 0;
  auto finish = [&]() {
    if (line.empty()) return;
    const bool forward = finished % 2 == 0;
    if (line.size() == 1) {
      if (!forward) out.Put(kOpDraw3D, line[0].X, line[0].Y, line[0].Z);
      else if (finished == 0) out.Put(line[0]);
    } else if (forward) {
      for (size_t i = finished == 0 ? 0 : 1; i < line.size(); ++i) out.Put(line[i]);
    } else {
      for (size_t i = line.size() - 1; i >= 1; --i) out.Put(line[i]);
    }
    ++finished;
    line.clear();
  };
  for (;;) {
    const std::vector<TElementRec>& block = in.Next(200000);
    for (const TElementRec& r : block) {
      if (r.Op == kOpMove) {
        finish();
        line.push_back(r);
      } else if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
        line.push_back(r);
      } else if (r.Op == kOpBlockEnd) {
        finish();
        out.Put(r);
      } else {
        out.Put(r);
      }
    }
    if (block.empty()) break;
  }
  // The last line has no move behind it to trigger its output.
  finish();
  out.Close();
  in.Close();
  // The original stays until the joined file is complete.
  if (ReliefState > 0) {
    // The partial file goes first to free the name for the backup. ReliefState is 0 during the
    // rename and is then put back, so the caller still sees the stop.
    DeleteFileQuiet(file);
    const int16_t state = ReliefState;
    ReliefState = 0;
    RenameFileQuiet(backup, file);
    ReliefState = state;
    return;
  }
  DeleteFileQuiet(backup);
}

}  // namespace zarn
