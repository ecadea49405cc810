/*
 * Shifts contours sideways corner by corner and can then filter out pieces lying too near the
 * source. A loop over the source records keeps the current segment, and with each new point the
 * writer crosses the two shifted lines and appends the corner. When a contour ends, it is closed
 * or given its shifted last point. Rejected corners trigger the distance filter if clean-up was
 * requested. The file functions load, run one of these passes and save, while the five-step
 * variant feeds each result back in as the next source.
 */
#include "geometry/parallel_contour.h"

#include <cmath>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/texts.h"
#include "geometry/vector_services.h"
#include "platform/canvas.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr int16_t kTraceColour = 12;
constexpr float kThinning = 0.001f;
constexpr double kNearRepeat = 0.0002;
// Correctly offset segments lie at the full distance, so the clean-up limit is slightly smaller:
// 10 becomes about 9.90, and rounding does not drop them.
constexpr float kCleanUpShare = 1.01f;

struct Pt {
  double x, y;
};

// Exact comparison: a contour whose last point misses its first by any amount is treated as open.
bool Same(const TElementRec& a, const TElementRec& b) { return a.X == b.X && a.Y == b.Y; }

// The segment a->b moved to its left by d.
void Moved(const TElementRec& a, const TElementRec& b, double d, Pt& a1, Pt& b1) {
  const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
  const double len = std::hypot(dx, dy);
  // The left normal scaled by d, so a negative d shifts to the right. A zero-length segment stays
  // where it is instead of dividing by zero.
  const double nx = len > 0 ? -dy * d / len : 0, ny = len > 0 ? dx * d / len : 0;
  a1 = {a.X + nx, a.Y + ny};
  b1 = {b.X + nx, b.Y + ny};
}

class Writer {
 public:
  Writer(TElementArray& out, uint8_t flags, double d) : out_(out), flags_(flags), d_(d) {}

  void Put(uint8_t op, double x, double y) {
    if (out_.Count >= out_.Capacity) {
      ++rejected;
      return;
    }
    out_.Records[size_t(out_.Count++)] = {op, float(x), float(y), 0.0f};
    if (flags_ & kParallelDraw) {
      if (op == kOpMove) ReliefMoveTo(float(x), float(y));
      else ReliefLineTo(float(x), float(y));
    }
  }
  // The corner at b between a->b and b->c; false when it was rejected.
  bool Corner(const TElementRec& a, const TElementRec& b, const TElementRec& c, Pt& at) {
    Pt a1, b1, b2, c2;
    Moved(a, b, d_, a1, b1);
    Moved(b, c, d_, b2, c2);
    // Solves a1 + s e = b2 + u f. For (0,0), (10,0), (10,10) and d = 1, the shifted lines are y =
    // 1 and x = 9, giving s = 0.9, u = 0.1 and the corner (9,1). A corner at or behind the start
    // of the first shifted segment, or beyond the end of the second, is rejected because that
    // segment would run backwards.
    const double ex = b1.x - a1.x, ey = b1.y - a1.y, fx = c2.x - b2.x, fy = c2.y - b2.y;
    const double den = ex * fy - ey * fx;
    bool accepted;
    if (den != 0.0) {
      const double gx = b2.x - a1.x, gy = b2.y - a1.y;
      const double s = (gx * fy - gy * fx) / den;
      const double u = (gx * ey - gy * ex) / den;
      at = {a1.x + s * ex, a1.y + s * ey};
      accepted = s > 0.0 && u <= 1.0;
    } else {
      // Parallel lines have no single crossing; where the path runs straight on, b1 and b2
      // coincide.
      at = b1;
      accepted = a1.x != c2.x || a1.y != c2.y;
    }
    if (accepted) {
      Put(kOpDraw, at.x, at.y);
    } else if (flags_ & kParallelCleanUp) {
      ++rejected;
      if (!(flags_ & kParallelQuiet)) ReliefMarker(2, float(at.x), float(at.y));
    }
    return accepted;
  }

  int32_t rejected = 0;

 private:
  TElementArray& out_;
  uint8_t flags_;
  double d_;
};

bool IsDrawOp(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

// Squared distance from p to the segment a-b when the foot lies on it, else
// infinity.
double FootDistance2(double px, double py, const TElementRec& a, const TElementRec& b) {
  const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0.0) return INFINITY;
  // A foot outside the segment gives infinity, so the caller must test the vertices separately.
  const double t = ((px - a.X) * dx + (py - a.Y) * dy) / len2;
  if (t < 0.0 || t > 1.0) return INFINITY;
  const double fx = a.X + t * dx - px, fy = a.Y + t * dy - py;
  return fx * fx + fy * fy;
}

}  // namespace

// The result's records are replaced before the source is read, so the two must be different
// arrays.
void OffsetElementArray(const TElementArray& source, TElementArray& result, uint8_t flags,
                        float distance) {
  const int32_t n = source.Records ? source.Count : 0;
  result.Capacity = 2 * n + 10;
  result.Records = std::make_unique<TElementRec[]>(size_t(result.Capacity));
  result.Count = 0;
  const double d = distance;
  Writer w(result, flags, d);
  if (flags & kParallelDraw) ReliefSetColor(platform::kRop2CopyPen, kTraceColour);
  // 0: no contour yet; 1: only the start point is known; 2: at least one segment exists, the
  // latest from P to L. F and S keep the first two distinct points for closing.
  int state = 0;
  TElementRec F{}, P{}, L{}, S{};
  int32_t first = 0;
  // The contour's move was written before its closing corner was known, so a closed contour has it
  // overwritten. The square (0,0), (10,0), (10,10), (0,10), (0,0) with d = 1 starts at (0,1);
  // closing yields (1,1), which becomes both last draw and first move.
  auto finish = [&]() {
    if (Same(L, F)) {
      Pt at;
      if (w.Corner(P, L, S, at) && first < result.Count)
        result.Records[size_t(first)] = {kOpMove, float(at.x), float(at.y), 0.0f};
    } else {
      Pt p1, l1;
      Moved(P, L, d, p1, l1);
      w.Put(kOpDraw, l1.x, l1.y);
    }
    first = result.Count;
  };
  for (int32_t k = 0; k < n; ++k) {
    const TElementRec& r = source.Records[size_t(k)];
    if (!std::isfinite(r.X) || !std::isfinite(r.Y)) continue;
    if (r.Op == kOpMove) {
      if (state == 2) finish();
      F = P = r;
      state = 1;
      first = result.Count;
    } else if (r.Op == kOpDraw) {
      if (state == 0) {
        F = P = r;
        state = 1;
        first = result.Count;
      } else if (state == 1) {
        if (!Same(r, P)) {
          state = 2;
          S = L = r;
          first = result.Count;
          Pt p1, l1;
          Moved(P, L, d, p1, l1);
          w.Put(kOpMove, p1.x, p1.y);
        } else if (flags & kParallelPointSquare) {
          w.Put(kOpMove, P.X - d, P.Y - d);
          w.Put(kOpDraw, P.X + d, P.Y - d);
          w.Put(kOpDraw, P.X + d, P.Y + d);
          w.Put(kOpDraw, P.X - d, P.Y + d);
          w.Put(kOpDraw, P.X - d, P.Y - d);
          first = result.Count;
        }
      } else if (!Same(r, L)) {
        Pt at;
        // The segment advances even after a rejection, so the next accepted corner is joined
        // directly to the last one written.
        w.Corner(P, L, r, at);
        P = L;
        L = r;
      }
    }
  }
  if (state == 2) finish();
  if (w.rejected > 0 && (flags & kParallelCleanUp)) {
    if (!(flags & kParallelQuiet)) ShowWarning(GetText(27, -39) + "\r\n" + std::to_string(w.rejected));
    // A separate array is needed because the filter replaces its result's records while still
    // reading the offset.
    TElementArray cleaned;
    DropSegmentsNearContour(result, cleaned, source, std::fabs(distance) / kCleanUpShare);
    result = std::move(cleaned);
  }
}

void DropSegmentsNearContour(const TElementArray& offset, TElementArray& result,
                             const TElementArray& source, float distance) {
  const int32_t n = offset.Records ? offset.Count : 0;
  result.Capacity = std::max(n, 1);
  result.Records = std::make_unique<TElementRec[]>(size_t(result.Capacity));
  result.Count = 0;
  if (n == 0) return;
  const double lim2 = double(distance) * distance;
  const int32_t m = source.Records ? source.Count : 0;
  auto near = [&](double x, double y) {
    for (int32_t k = 0; k < m; ++k) {
      const TElementRec& s = source.Records[size_t(k)];
      const double dx = s.X - x, dy = s.Y - y;
      if (dx * dx + dy * dy < lim2) return true;
      // Only a draw forms a segment with the record before it; a move starts afresh.
      if (k > 0 && IsDrawOp(s.Op) && FootDistance2(x, y, source.Records[size_t(k - 1)], s) < lim2)
        return true;
    }
    return false;
  };
  TElementRec prev = offset.Records[0];
  for (int32_t k = 1; k < n; ++k) {
    TElementRec r = offset.Records[size_t(k)];
    if (r.Op == kOpMove) {
      prev = r;
    } else if (IsDrawOp(r.Op)) {
      // prev stays put here, so tiny steps add up until they exceed the limit.
      if (std::hypot(double(r.X) - prev.X, double(r.Y) - prev.Y) < kNearRepeat) continue;
      if (!near((double(prev.X) + r.X) / 2, (double(prev.Y) + r.Y) / 2)) {
        if (prev.Op == kOpMove) result.Records[size_t(result.Count++)] = prev;
        result.Records[size_t(result.Count++)] = r;
        prev = r;
      } else {
        // A move is written only with its first surviving draw, so drops at the start carry the
        // start point forward. After a kept draw no break is made: the next kept draw runs
        // straight from the last written point.
        if (prev.Op == kOpMove) r.Op = kOpMove;
        prev = r;
      }
    }
    // Keeps two places free for the next record, which may write a pending move and a draw.
    if (result.Count + 2 > result.Capacity) {
      // Each record is written at most once, with at most one pending move:
      // n records never need more than 2n places.
      auto grown = std::make_unique<TElementRec[]>(size_t(result.Capacity) * 2);
      std::copy(result.Records.get(), result.Records.get() + result.Count, grown.get());
      result.Records = std::move(grown);
      result.Capacity *= 2;
    }
  }
}

void OffsetInFiveSteps(const TElementArray& source, TElementArray& result, uint8_t flags,
                       float distance) {
  // Thinning changes the array in place, so the steps work on a copy.
  TElementArray work;
  work.Capacity = work.Count = source.Records ? source.Count : 0;
  work.Records = std::make_unique<TElementRec[]>(size_t(std::max(work.Count, 1)));
  if (work.Count > 0) std::copy(source.Records.get(), source.Records.get() + work.Count, work.Records.get());
  const float step = distance / 5.0f;
  for (int k = 0; k < 5; ++k) {
    ThinElementArray(work, std::fabs(step));
    // Clean-up in the last step measures against the fourth contour and a fifth of the distance,
    // not against the original source.
    OffsetElementArray(work, result, k == 4 ? flags : 0, step);
    if (k < 4) work = std::move(result);
  }
}

void OffsetElementFile(const std::string& source, const std::string& target, uint8_t flags,
                       float distance) {
  TElementArray src, out;
  LoadElementArray(source, src);
  ThinElementArray(src, kThinning);
  OffsetElementArray(src, out, flags, distance);
  uint32_t written = 0;
  SaveElementArray(target, out, written);
  if (written != uint32_t(out.Count)) ShowWarning(GetText(8, -39));
}

void DropSegmentsNearContourFile(const std::string& offset, const std::string& target,
                                 const std::string& source, float distance) {
  TElementArray off, src, out;
  LoadElementArrayQuiet(offset, off);
  if (off.Count <= 0) {
    CreateEmptyFileQuiet(target);
    return;
  }
  LoadElementArrayQuiet(source, src);
  if (src.Count <= 0) return;
  // The distance is used in full here, without the clean-up share.
  DropSegmentsNearContour(off, out, src, distance);
  uint32_t written = 0;
  SaveElementArrayQuiet(target, out, written);
}

}  // namespace zarn
