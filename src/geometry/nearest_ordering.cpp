#include "geometry/nearest_ordering.h"

#include <cmath>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/silent_files.h"
#include "geometry/contour_index.h"
#include "platform/canvas.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr uint32_t kCopyBlock = 5000;
constexpr float kLinkShare = 0.7f;
constexpr double kLinkMargin = 0.001;

bool IsPointOp(uint8_t op) { return op == kOpDraw || op == kOpMove || op == kOpDraw3D; }

// Copies records first .. last of the open source to the open result in
// blocks, keeping only point records; with `link` the contour's first point
// becomes a draw-to so that the tool stays down from the previous end.
void CopyContour(TFileVar& src, TFileVar& dst, int32_t first, int32_t last, bool link,
                 std::vector<TElementRec>& buffer) {
  std::vector<TElementRec> kept;
  for (int32_t at = first; at <= last;) {
    const uint32_t n = uint32_t(std::min<int64_t>(kCopyBlock, int64_t(last) - at + 1));
    // One record more than the block, so the first point can look at the next.
    const uint32_t ask = at + int32_t(n) <= last ? n + 1 : n;
    unchecked::Seek(src, at);
    uint32_t got = 0;
    BlockReadQuiet(src, buffer.data(), ask, got);
    if (got == 0) { return; }
    const uint32_t use = std::min(n, got);
    kept.clear();
    for (uint32_t k = 0; k < use; ++k) {
      TElementRec r = buffer[k];
      if (!IsPointOp(r.Op)) continue;
      if (link) {
        link = false;
        const bool hasNext = k + 1 < got;
        const uint8_t next = hasNext ? buffer[k + 1].Op : 0;
        if (next != kOpDraw && next != kOpMove) continue;
        r.Op = kOpDraw;
        ReliefLineTo(r.X, r.Y);
      } else if (r.Op == kOpMove) {
        ReliefMoveTo(r.X, r.Y);
      } else {
        ReliefLineTo(r.X, r.Y);
      }
      kept.push_back(r);
    }
    uint32_t written = 0;
    if (!kept.empty()) BlockWriteQuiet(dst, kept.data(), uint32_t(kept.size()), written);
    at += int32_t(n);
  }
}

}  // namespace

bool LinkCrossesContours(const TElementArray& obstacles, float fromX, float fromY, float toX,
                         float toY) {
  if (obstacles.Count < 2 || !obstacles.Records) return false;
  const double ax = double(toX) - fromX, ay = double(toY) - fromY;
  const TElementRec* prev = &obstacles.Records[0];
  for (int32_t k = 1; k < obstacles.Count; ++k) {
    const TElementRec& q = obstacles.Records[size_t(k)];
    if (!IsPointOp(q.Op)) continue;
    if (q.Op != kOpMove) {
      const double ex = double(prev->X) - q.X, ey = double(prev->Y) - q.Y;
      const double det = ay * ex - ax * ey;
      if (det != 0.0) {
        const double px = double(prev->X) - fromX, py = double(prev->Y) - fromY;
        const double t = (py * ex - px * ey) / det;
        const double u = (px * ay - py * ax) / det;
        if (t >= -kLinkMargin && t <= 1.0 + kLinkMargin && u >= -kLinkMargin &&
            u <= 1.0 + kLinkMargin)
          return true;
      }
    }
    prev = &q;
  }
  return false;
}

void OrderIndexedContours(const std::string& source, const std::string& result,
                          const TElementArray& obstacles, float linkDistance, int16_t colour,
                          uint8_t alwaysLink, uint8_t forward) {
  auto index = std::make_unique<TContourIndex>();
  InitContourIndex(*index);
  TFileVar src;
  src.name = source;
  ResetFileQuiet(src, kElementRecSize, 0);
  int32_t last = -1;
  BuildContourIndex(src, last, *index, kLinkShare * linkDistance);
  if (ReliefState > 1 || last < 0) {
    // Nothing can be ordered: the source is kept so that no drawing is lost.
    if (src.IsOpen()) CloseFileQuiet(src);
    FreeContourIndex(*index);
    return;
  }

  // The entries' start points and limits in one compact table: the scan
  // visits every remaining entry each turn, which then stays in the cache.
  const size_t n = size_t(last) + 1;
  std::vector<TContourEntryRec> entries(n);
  for (size_t k = 0; k < n; ++k) {
    SelectContourEntry(*index, int32_t(k));
    entries[k] = index->Work;
  }
  std::vector<uint8_t> done(n, 0);
  std::vector<TElementRec> buffer(kCopyBlock + 1);
  ReliefSetColor(platform::kRop2CopyPen, colour);
  TFileVar dst;
  dst.name = result;
  if (FileExistsQuiet(result)) ResetFileQuiet(dst, kElementRecSize, 2);
  else RewriteFileQuiet(dst, kElementRecSize);
  if (dst.IsOpen()) {
    unchecked::Seek(dst, unchecked::FileSize(dst));
    ReliefMoveTo(0.0f, 0.0f);
    // Scan order: forward 0 .. last, backward last .. 0.
    auto at = [&](size_t k) { return forward != 0 ? k : n - 1 - k; };
    size_t lowest = 0;  // first position in scan order that may not be done
    const TContourEntryRec* e = &entries[at(0)];
    float cx = e->StartX, cy = e->StartY;
    bool chainStart = true;
    size_t remaining = n;
    while (remaining > 0) {
      while (done[at(lowest)] != 0) ++lowest;
      float best = 1e20f;
      size_t which = at(lowest);
      for (size_t k = lowest; k < n; ++k) {
        const size_t m = at(k);
        if (done[m] != 0) continue;
        const float d = float(std::hypot(double(entries[m].StartX) - cx,
                                         double(entries[m].StartY) - cy));
        if (d < best) {
          best = d;
          which = m;
        }
      }
      e = &entries[which];
      const bool near = best < e->LinkDistance || alwaysLink != 0;
      if (chainStart ||
          (near && !LinkCrossesContours(obstacles, cx, cy, e->StartX, e->StartY))) {
        CopyContour(src, dst, e->FirstRecord, e->LastRecord, !chainStart, buffer);
        done[which] = 255;
        --remaining;
        cx = e->EndX;
        cy = e->EndY;
        chainStart = false;
      } else {
        // A break: the next chain starts at the first remaining contour.
        chainStart = true;
        const TContourEntryRec& f = entries[at(lowest)];
        cx = f.StartX;
        cy = f.StartY;
      }
    }
    CloseFileQuiet(dst);
  }
  CloseFileQuiet(src);
  DeleteFileQuiet(source);
  FreeContourIndex(*index);
}

void OrderContoursNearest(const std::string& source, const std::string& result,
                          const std::string& obstacles, float linkDistance, int16_t colour,
                          uint8_t alwaysLink, uint8_t forward) {
  TElementArray lines;
  if (!obstacles.empty() && FileExistsQuiet(obstacles)) {
    const int16_t keep = ReliefState;
    LoadElementArrayQuiet(obstacles, lines);
    ReliefState = keep;  // a missing or unreadable obstacle file means no obstacles
  }
  OrderIndexedContours(source, result, lines, linkDistance, colour, alwaysLink, forward);
  FreeElementArrayQuiet(lines);
}

}  // namespace zarn
