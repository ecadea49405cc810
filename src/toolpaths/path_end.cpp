/*
 * Measures a set length backwards along a path in XY and edits the records from there to the end.
 * Both edits rely on FindSplit, which gives either a record or an interpolated point as the start
 * of the end stretch; they copy what comes before it, put in their own records and then add the
 * tail. ReduceFeedAtPathEnd loads, checks and rewrites a file, while SetTailDepth works on an
 * array in memory and also draws the new tail.
 */
#include "toolpaths/path_end.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/drawing_device.h"
#include "geometry/basic_geometry.h"
#include "platform/canvas.h"
#include "toolpaths/toolpath_values.h"
#include "ui/element_display.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr float kSplitTolerance = 0.01f;

// Z is left out, so a straight plunge adds nothing to a measured length.
double Dist(const TElementRec& a, const TElementRec& b) {
  return std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
}

// Where the stretch of the given length before the end begins: on record
// `at` itself, or on the segment from `at` to `at + 1` at point `point`.
struct Split {
  int32_t At = 0;
  bool OnRecord = true;
  TElementRec Point{};
};

// Adds up segments from the last record towards the first, whatever their op, until the length is
// reached. With X at 0, 10, 20 and length 5, the last segment gives sum 10, so t = (10 - 5) / 10 =
// 0.5 and the point is X 15 with At = 1.
Split FindSplit(const TElementRec* r, int32_t n, double length) {
  Split s;
  double sum = 0.0;
  for (int32_t i = n - 1; i > 0; --i) {
    const double d = Dist(r[i - 1], r[i]);
    sum += d;
    if (sum < length - kSplitTolerance) continue;
    s.At = i - 1;
    // A split this close to a record uses the record itself, which avoids a tiny extra segment;
    // the test on d also keeps the division below away from zero.
    if (std::fabs(sum - length) <= kSplitTolerance || d <= 0.0) return s;
    const double t = (sum - length) / d;  // from r[i - 1] towards r[i]
    s.OnRecord = false;
    s.Point = TElementRec{kOpDraw, float(r[i - 1].X + t * (double(r[i].X) - r[i - 1].X)),
                          float(r[i - 1].Y + t * (double(r[i].Y) - r[i - 1].Y)),
                          float(r[i - 1].Z + t * (double(r[i].Z) - r[i - 1].Z))};
    return s;
  }
  return s;  // shorter than the length: the first record
}

}  // namespace

bool PathLargerThan(const TElementArray& path, float d) {
  if (path.Count < 2) return false;
  const TElementRec* r = path.Records.get();
  int32_t longest = 1;
  // Starting below zero lets even a path of coincident points choose a segment.
  double best = -1.0;
  for (int32_t i = 1; i < path.Count; ++i) {
    const double len = Dist(r[i - 1], r[i]);
    if (len > best) {
      best = len;
      longest = i;
    }
  }
  const double dx = double(r[longest].X) - r[longest - 1].X;
  const double dy = double(r[longest].Y) - r[longest - 1].Y;
  // A nearly vertical segment gets a quarter turn directly, since dy / dx would divide by almost
  // nothing.
  const double angle = std::fabs(dx) <= 0.0002 ? std::numbers::pi / 2 : std::atan(dy / dx);
  // Turned back by the angle, the longest segment lies along X: the box is
  // the path's own.
  const PointXY centre(r[0]);
  float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
  for (int32_t i = 0; i < path.Count; ++i) {
    float x = r[i].X, y = r[i].Y;
    RotatePointAbout(x, y, centre, float(-angle));
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  return d < x1 - x0 && d < y1 - y0;
}

void ReduceFeedAtPathEnd(const std::string& pathFile, int32_t zValue, float yValue, float feed,
                         float size) {
  const TToolpathValues v = ReadToolpathValues();
  if (feed < 0.01f || v.EndLength < 0.01f || v.EndFeedPercent > 99.0f) return;
  TElementArray a;
  LoadElementArray(pathFile, a);
  if (a.Count < 2 || !PathLargerThan(a, std::fabs(size))) return;
  const TElementRec* r = a.Records.get();
  Split s = FindSplit(r, a.Count, v.EndLength);
  // The new point stays a plain draw only between two plain draws; otherwise it becomes the kind
  // of draw that carries a depth.
  if (!s.OnRecord && !(r[s.At].Op == kOpDraw && r[s.At + 1].Op == kOpDraw)) s.Point.Op = kOpDraw3D;
  std::vector<TElementRec> out(r, r + s.At + 1);
  if (!s.OnRecord) out.push_back(s.Point);
  // A feed of 20 at 50 percent gives 10; the result never falls below 0.01.
  TElementRec feedRec{uint8_t(kOpToolFirst + 6), std::max(feed * v.EndFeedPercent / 100.0f, 0.01f),
                      yValue, 0.0f};
  SetElementRecRawZ(feedRec, zValue);
  out.push_back(feedRec);
  out.insert(out.end(), r + s.At + 1, r + a.Count);
  TElementArray b;
  AllocElementArrayN(b, int32_t(out.size()));
  // Without an array of the full size the function leaves before saving, so the file keeps its old
  // content.
  if (b.Count != int32_t(out.size())) return;
  std::copy(out.begin(), out.end(), b.Records.get());
  uint32_t written = 0;
  SaveElementArray(pathFile, b, written);
}

void SetTailDepth(TElementArray& path, bool& hadDepth, float depth, float length) {
  hadDepth = false;
  if (path.Count < 1) return;
  const TElementRec* r = path.Records.get();
  const Split s = FindSplit(r, path.Count, length);
  // A stretch that already dips is left alone and pointed out.
  for (int32_t i = path.Count - 1; i >= s.At && i >= 0; --i) {
    // With a split inside the segment, record At lies before the stretch and its op does not
    // matter; with a split on the record it is checked too.
    if (i == s.At && !s.OnRecord) break;
    if (r[i].Op == kOpDraw3D) {
      SetColorMode(platform::kRop2CopyPen, 13);
      DrawMarker(6, r[i].X, r[i].Y);
      hadDepth = true;
      return;
    }
  }
  std::vector<TElementRec> out(r, r + s.At + 1);
  TElementRec splitPoint = r[s.At];
  if (!s.OnRecord) {
    splitPoint = s.Point;
    splitPoint.Op = kOpDraw;
    splitPoint.Z = 0.0f;
    out.push_back(splitPoint);
  }
  const size_t tail = out.size();
  // Repeats the split position at the new depth, so the path goes straight down there before the
  // tail continues.
  out.push_back({kOpDraw3D, splitPoint.X, splitPoint.Y, depth});
  for (int32_t i = s.At + 1; i < path.Count; ++i) out.push_back({kOpDraw3D, r[i].X, r[i].Y, depth});
  SetColorMode(platform::kRop2CopyPen, 12);
  SetLineStyle(3, 0, 1);
  // Starts one record before the plunge, to give the drawing its starting point; out holds at
  // least the first record, so tail - 1 is valid.
  for (size_t i = tail - 1; i < out.size(); ++i) DrawElementSimple(out[i]);
  SetLineStyle(1, 0, 1);
  AllocElementArrayN(path, int32_t(out.size()));
  if (path.Count != int32_t(out.size())) return;
  std::copy(out.begin(), out.end(), path.Records.get());
}

}  // namespace zarn
