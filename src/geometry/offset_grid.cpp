// The grid of the areas the segments sweep up to the largest distance: each
// cell keeps the ascending numbers of the segments whose swept area passes
// through it, so that the region of a segment is only tested against the
// segments near it.
#include <algorithm>
#include <cmath>

#include "foundation/checked_files.h"
#include "geometry/offset_preparation.h"
#include "platform/canvas.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr int32_t kGridLimit = 127;          // both axes stay below this many cells
constexpr int32_t kBucketBytes = 2048000;    // memory share of all cells
constexpr int32_t kOverflowBytes = 81920000; // overflow share of all cells
constexpr int32_t kCellNumbersMax = 8191;
constexpr int16_t kEngineColour = 12;

struct Grid {
  // Cells lie row by row, cell (ix, iy) at ix + iy * Columns. A stamp equal to query marks a cell
  // the running query has visited, so nothing is cleared between queries.
  std::vector<std::vector<int32_t>> cells;
  std::vector<uint32_t> stamp;  // last query that visited the cell
  uint32_t query = 0;
  int32_t capacity = 0;
};
Grid TheGrid;

// Calls visit(k) for every cell the edge passes through, walking the cell
// lines between its ends.
template <typename Visit>
void WalkEdge(double x0, double y0, double x1, double y1, Visit visit) {
  // Xmin, Ymin, CellSize, Columns and Rows must be final before the first walk; a later change
  // would send the same edge to other cells.
  const TOffsetEngine& e = OffsetEngine;
  const double cell = e.CellSize;
  const int32_t cols = e.Columns, rows = e.Rows;
  // Cell k covers the cell coordinates k - 0.5 .. k + 0.5.
  const double ax = (x0 - e.Xmin) / cell + 0.5, ay = (y0 - e.Ymin) / cell + 0.5;
  const double bx = (x1 - e.Xmin) / cell + 0.5, by = (y1 - e.Ymin) / cell + 0.5;
  if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return;
  auto clampC = [](double v, int32_t n) {
    return int32_t(std::clamp(std::floor(v), 0.0, double(n - 1)));
  };
  int32_t ix = clampC(ax, cols), iy = clampC(ay, rows);
  const int32_t ex = clampC(bx, cols), ey = clampC(by, rows);
  const double dx = bx - ax, dy = by - ay;
  const int32_t sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  const double inf = 1e300;
  // The fractions of the edge at which it crosses the next cell line of each axis. From 0.5 to 2.5
  // in x the first crossing is at 0.25, the second tDx = 0.5 later at 0.75.
  double tMaxX = dx != 0.0 ? (sx > 0 ? (std::floor(ax) + 1.0 - ax) : (ax - std::floor(ax))) / std::fabs(dx) : inf;
  double tMaxY = dy != 0.0 ? (sy > 0 ? (std::floor(ay) + 1.0 - ay) : (ay - std::floor(ay))) / std::fabs(dy) : inf;
  const double tDx = dx != 0.0 ? 1.0 / std::fabs(dx) : inf;
  const double tDy = dy != 0.0 ? 1.0 / std::fabs(dy) : inf;
  visit(ix + iy * cols);
  // The two end cells fix the number of steps, and an axis that has arrived hands its step to the
  // other. Rounding in the fractions can thus neither overshoot the end cell nor leave the grid.
  int32_t steps = std::abs(ex - ix) + std::abs(ey - iy);
  while (steps-- > 0) {
    if (tMaxX < tMaxY) {
      if (ix == ex) {
        iy += sy;
        tMaxY += tDy;
      } else {
        ix += sx;
        tMaxX += tDx;
      }
    } else {
      if (iy == ey) {
        ix += sx;
        tMaxX += tDx;
      } else {
        iy += sy;
        tMaxY += tDy;
      }
    }
    visit(ix + iy * cols);
  }
}

template <typename Visit>
void WalkSweptArea(const TOffsetEntryRec& s, const TOffsetEntryRec& o, Visit visit) {
  // Walking the outline is enough: the offset runs parallel at the distance D and a cell is 1.1 D
  // wide or more, so no cell fits between the two without touching an edge.
  const double sx1 = s.X + s.DX, sy1 = s.Y + s.DY, ox1 = o.X + o.DX, oy1 = o.Y + o.DY;
  WalkEdge(s.X, s.Y, sx1, sy1, visit);
  WalkEdge(o.X, o.Y, ox1, oy1, visit);
  WalkEdge(s.X, s.Y, o.X, o.Y, visit);
  WalkEdge(sx1, sy1, ox1, oy1, visit);
}

int32_t CellsAcross(double span, double cell) {
  // Five spare cells, two of them for the margin below Xmin and Ymin. A span of 10 with cells of 1
  // gives 15, and the data lie in cells 2 to 12. The cap keeps the conversion to int32_t in range.
  const double n = std::trunc(span / cell) + 5.0;
  return n > 1e6 ? 1000000 : int32_t(std::max(n, 5.0));
}

}  // namespace

void BuildSegmentGrid() {
  TOffsetEngine& e = OffsetEngine;
  Grid& g = TheGrid;
  if (!(e.Xmax >= e.Xmin) || !(e.Ymax >= e.Ymin)) e.Xmax = e.Xmin = e.Ymax = e.Ymin = 0.0;
  if (!(e.CellSize > 0.0f) || !std::isfinite(e.CellSize)) e.CellSize = 1.0f;
  double cell = e.CellSize;
  int32_t cols = CellsAcross(e.Xmax - e.Xmin, cell);
  // Cells grow until the columns fit. A span of 395 with cells of 1 gives 400 columns; the cell
  // becomes 3.16 (129 columns), then 3.31 (124).
  while (cols >= kGridLimit) {
    cell = cell * (cols + 5) / 128.0;
    cols = CellsAcross(e.Xmax - e.Xmin, cell);
  }
  int32_t rows = CellsAcross(e.Ymax - e.Ymin, cell);
  while (rows >= kGridLimit) {
    cell = cell * (rows + 4) / 128.0;
    rows = CellsAcross(e.Ymax - e.Ymin, cell);
    cols = CellsAcross(e.Xmax - e.Xmin, cell);
  }
  e.CellSize = float(cell);
  cell = e.CellSize;
  e.Columns = int16_t(cols);
  e.Rows = int16_t(rows);
  e.Xmin -= 2.0 * cell;
  e.Ymin -= 2.0 * cell;
  const int32_t cells = cols * rows;
  // Shares in 4-byte numbers per cell. 100 x 100 cells give m = 51 and f = 2048, a capacity of
  // 2098; with few cells m alone exceeds 8191 and is used as it is.
  const int32_t m = kBucketBytes / (cells * 4);
  int32_t f = kOverflowBytes / (cells * 4);
  if (f >= kCellNumbersMax + 1 - m) f = kCellNumbersMax - m;
  if (m > kCellNumbersMax) f = 0;
  g.capacity = f > 0 ? m + f - 1 : m;
  g.cells.assign(size_t(cells), {});
  g.stamp.assign(size_t(cells), 0);
  g.query = 0;

  int32_t entered = 0;
  for (size_t n = 0; n < e.Contours.size(); ++n) {
    const TOffsetTable& ring = e.Contours[n];
    const TOffsetTable& off = e.Offsets[n];
    for (size_t i = 0; i < ring.size(); ++i) {
      const int32_t number = e.FirstSegment[n] + int32_t(i);
      WalkSweptArea(ring[i], off[i], [&](int32_t k) {
        std::vector<int32_t>& c = g.cells[size_t(k)];
        // An area can enter a cell by several edges. Numbers arrive in ascending order, so
        // comparing with the last one keeps the list sorted and free of duplicates.
        if (!c.empty() && c.back() == number) return;
        if (int32_t(c.size()) >= g.capacity) {
          PendingErrorCode = kOffsetCellFull;
          return;
        }
        c.push_back(number);
      });
    }
    entered += int32_t(ring.size());
    ReliefProgressStep(entered);
    ReliefSetColor(platform::kRop2CopyPen, kEngineColour);
    ReliefEscPressed();
    if (PendingErrorCode > 0) return;
  }
}

void CollectSegmentCandidates(const TOffsetEntryRec& segment, const TOffsetEntryRec& offset,
                              std::vector<int32_t>& candidates) {
  Grid& g = TheGrid;
  candidates.clear();
  if (g.cells.empty()) return;
  // When the counter wraps to 0, old stamps could pass for visited cells, so they are wiped.
  if (++g.query == 0) {
    std::fill(g.stamp.begin(), g.stamp.end(), 0);
    g.query = 1;
  }
  bool full = false;
  WalkSweptArea(segment, offset, [&](int32_t k) {
    if (g.stamp[size_t(k)] == g.query) return;
    g.stamp[size_t(k)] = g.query;
    const std::vector<int32_t>& c = g.cells[size_t(k)];
    if (c.size() < 2 || full) return;
    candidates.insert(candidates.end(), c.begin(), c.end());
    // Neighbouring cells repeat numbers. Duplicates are removed once the list passes four times
    // the limit, and collecting stops early only when the distinct numbers alone exceed it.
    if (candidates.size() > size_t(4 * kCandidateListMax)) {
      std::sort(candidates.begin(), candidates.end());
      candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
      if (int32_t(candidates.size()) > kCandidateListMax) full = true;
    }
  });
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  if (int32_t(candidates.size()) > kCandidateListMax) {
    PendingErrorCode = kOffsetTooManyCandidates;
    candidates.resize(size_t(kCandidateListMax));
  }
}

// Afterwards CollectSegmentCandidates returns an empty list until the next BuildSegmentGrid.
void FreeSegmentGrid() {
  TheGrid.cells.clear();
  TheGrid.cells.shrink_to_fit();
  TheGrid.stamp.clear();
  TheGrid.stamp.shrink_to_fit();
}

}  // namespace zarn
