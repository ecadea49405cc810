#include "geometry/nearest_ordering.h"

#include <algorithm>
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

// The start points of the remaining entries in square cells (about two
// entries a cell), searched ring by ring round the current point. It finds
// exactly what a scan of all remaining entries finds: the smallest distance
// (as a 32-bit float), ties to the entry met first in scan order. The grid is
// built again whenever half of its entries are done, so it stays dense.
class StartGrid {
 public:
  void Build(const std::vector<TContourEntryRec>& entries, const std::vector<uint8_t>& done) {
    cells_.clear();
    odd_.clear();
    double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
    size_t count = 0;
    for (size_t m = 0; m < entries.size(); ++m) {
      if (done[m] != 0) continue;
      ++count;
      const double x = entries[m].StartX, y = entries[m].StartY;
      if (!Usable(x, y)) continue;
      x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
    }
    built_ = count;
    if (!(x1 <= x2)) x1 = y1 = x2 = y2 = 0.0;
    const double w = x2 - x1, h = y2 - y1, target = std::max(1.0, double(count) / 2.0);
    cell_ = std::max({std::sqrt(w * h / target), std::max(w, h) / target, 1e-6});
    nx_ = int64_t(w / cell_) + 1;
    ny_ = int64_t(h / cell_) + 1;
    x0_ = x1;
    y0_ = y1;
    cells_.assign(size_t(nx_ * ny_), {});
    for (size_t m = 0; m < entries.size(); ++m) {
      if (done[m] != 0) continue;
      const double x = entries[m].StartX, y = entries[m].StartY;
      if (!Usable(x, y)) {
        odd_.push_back(uint32_t(m));
        continue;
      }
      cells_[size_t(Cy(y) * nx_ + Cx(x))].push_back(uint32_t(m));
    }
  }
  bool Stale(size_t remaining) const { return remaining > 0 && remaining * 2 < built_; }

  template <typename Pos>
  void Nearest(const std::vector<TContourEntryRec>& entries, const std::vector<uint8_t>& done,
               float cx, float cy, Pos pos, float& best, size_t& which) const {
    auto consider = [&](uint32_t m) {
      if (done[m] != 0) return;
      const float d = float(std::hypot(double(entries[m].StartX) - cx, double(entries[m].StartY) - cy));
      if (d < best || (d == best && pos(m) < pos(which))) {
        best = d;
        which = m;
      }
    };
    for (uint32_t m : odd_) consider(m);
    // The clamped point lies in its cell, and no coordinate of a grid point is
    // nearer to the clamped point than to the point itself.
    const int64_t qx = Cx(double(cx)), qy = Cy(double(cy));
    const int64_t rings = std::max(nx_, ny_);
    for (int64_t r = 0; r <= rings; ++r) {
      for (int64_t j = qy - r; j <= qy + r; ++j) {
        if (j < 0 || j >= ny_) continue;
        const bool edge = j == qy - r || j == qy + r;
        for (int64_t i = qx - r; i <= qx + r; i += edge ? 1 : 2 * std::max<int64_t>(r, 1)) {
          if (i < 0 || i >= nx_) continue;
          for (uint32_t m : cells_[size_t(j * nx_ + i)]) consider(m);
        }
      }
      // Every cell beyond ring r lies at least r cells away.
      if (best < 1e20f && double(r) * cell_ > double(best) * (1.0 + 1e-6) + 1e-9) break;
    }
  }

 private:
  static bool Usable(double x, double y) {
    return std::isfinite(x) && std::isfinite(y) && std::fabs(x) < 1e15 && std::fabs(y) < 1e15;
  }
  int64_t Cx(double x) const {
    const double c = std::floor((x - x0_) / cell_);
    return !(c > 0) ? 0 : c >= double(nx_ - 1) ? nx_ - 1 : int64_t(c);
  }
  int64_t Cy(double y) const {
    const double c = std::floor((y - y0_) / cell_);
    return !(c > 0) ? 0 : c >= double(ny_ - 1) ? ny_ - 1 : int64_t(c);
  }
  double x0_ = 0, y0_ = 0, cell_ = 1;
  int64_t nx_ = 1, ny_ = 1;
  size_t built_ = 0;
  std::vector<std::vector<uint32_t>> cells_;
  std::vector<uint32_t> odd_;  // starts too far out or not numbers: always looked at
};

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
    auto pos = [&](size_t m) { return forward != 0 ? m : n - 1 - m; };
    StartGrid grid;
    grid.Build(entries, done);
    const TContourEntryRec* e = &entries[at(0)];
    float cx = e->StartX, cy = e->StartY;
    bool chainStart = true;
    size_t remaining = n;
    while (remaining > 0) {
      while (done[at(lowest)] != 0) ++lowest;
      float best = 1e20f;
      size_t which = at(lowest);
      grid.Nearest(entries, done, cx, cy, pos, best, which);
      if (grid.Stale(remaining)) grid.Build(entries, done);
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
