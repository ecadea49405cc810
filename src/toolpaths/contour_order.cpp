#include "toolpaths/contour_order.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "drawing/contour_picking.h"
#include "drawing/filled_display.h"
#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/nearest_ordering.h"
#include "geometry/record_lists.h"
#include "ui/buttons.h"
#include "ui/info_panel.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"
#include "toolpaths/contour_rays.h"

namespace zarn {

namespace {

constexpr float kSmallestCell = 2.0f;
// The grid sweep has at most 21 rows and columns (a twentieth of the
// extents, or 2 mm cells on smaller ones); the sweeps stop after this many
// even where a float step no longer moves a coordinate far from the origin.
constexpr int kMostSweepCells = 24;
constexpr int32_t kOrderNotFinite = 1104;
constexpr int16_t kTextNotFinite = 5911;
constexpr double kTreeRayNudge = 0.00002;
constexpr double kProbeShift = 0.0005;
constexpr int32_t kMostReversedContours = 65536;
constexpr int32_t kLongParentSearch = 32001;
constexpr int32_t kHeaderRecords = 12;

double Dist(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }
double Dist2(double ax, double ay, double bx, double by) {
  return (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
}

// Picks, among the entries not yet taken that pass `allowed`, the one with
// the smallest key; ties to the lowest number. -1 when none is left.
template <typename Allowed, typename Key>
int32_t PickLowest(const std::vector<TContourEntryRec>& e, const std::vector<uint8_t>& taken,
                   Allowed allowed, Key key) {
  int32_t chosen = -1;
  double best = 0;
  for (size_t k = 0; k < e.size(); ++k) {
    if (taken[k] != 0 || !allowed(e[k])) continue;
    const double v = key(e[k]);
    if (chosen < 0 || v < best) chosen = int32_t(k), best = v;
  }
  return chosen;
}

// The records of the contours in the order given.
std::vector<TElementRec> ContoursInOrder(const std::vector<TElementRec>& records,
                                         const std::vector<TContourEntryRec>& entries,
                                         const std::vector<int32_t>& order) {
  std::vector<TElementRec> out;
  out.reserve(records.size());
  for (int32_t k : order) AppendContour(records, entries[size_t(k)], false, out);
  return out;
}

bool IsDraw(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

// The first record of each contour (a move-to starts one); records before
// the first move-to belong to none.
std::vector<int32_t> ContourStarts(const std::vector<TElementRec>& records) {
  std::vector<int32_t> starts;
  for (size_t k = 0; k < records.size(); ++k)
    if (records[k].Op == kOpMove) starts.push_back(int32_t(k));
  return starts;
}

}  // namespace

std::vector<int32_t> CandidateOrderByScan(int candidate, const std::vector<TContourEntryRec>& e,
                                          const TBoxRec& extents) {
  std::vector<uint8_t> taken(e.size(), 0);
  std::vector<int32_t> order;
  order.reserve(e.size());
  const auto take = [&](int32_t k) {
    taken[size_t(k)] = 1;
    order.push_back(k);
  };
  const double cornerX = extents.Min.X, cornerY = extents.Max.Y;
  const auto any = [](const TContourEntryRec&) { return true; };
  switch (candidate) {
    case 1: {
      const float minX = extents.Min.X, minY = extents.Min.Y, maxX = extents.Max.X, maxY = extents.Max.Y;
      const float w = std::max((maxX - minX) / 20, kSmallestCell);
      const float h = std::max((maxY - minY) / 20, kSmallestCell);
      int row = 0;
      for (float y0 = maxY; y0 >= minY && row < kMostSweepCells; y0 -= h, ++row) {
        int column = 0;
        for (float x0 = minX; x0 <= maxX && column < kMostSweepCells; x0 += w, ++column) {
          const auto inCell = [&](const TContourEntryRec& c) {
            return c.StartX <= x0 + w && c.StartY >= y0 - h;
          };
          const auto toCorner = [&](const TContourEntryRec& c) { return Dist2(c.StartX, c.StartY, x0, y0); };
          for (int32_t k; (k = PickLowest(e, taken, inCell, toCorner)) >= 0;) take(k);
        }
      }
      // The cells cover the extents; anything a rounding left out follows in file order.
      for (size_t k = 0; k < e.size(); ++k)
        if (taken[k] == 0) take(int32_t(k));
      break;
    }
    case 2:
    case 3:
    case 4:
      for (size_t n = 0; n < e.size(); ++n) {
        take(PickLowest(e, taken, any, [&](const TContourEntryRec& c) {
          if (candidate == 2) return double(c.StartY);
          if (candidate == 3) return double(c.StartX);
          return Dist2(c.StartX, c.StartY, cornerX, cornerY);
        }));
      }
      break;
    default: {
      double refX = cornerX, refY = cornerY;
      for (size_t n = 0; n < e.size(); ++n) {
        const int32_t k = PickLowest(e, taken, any, [&](const TContourEntryRec& c) {
          return Dist2(c.StartX, c.StartY, refX, refY);
        });
        take(k);
        refX = e[size_t(k)].EndX, refY = e[size_t(k)].EndY;
      }
      break;
    }
  }
  return order;
}

namespace {

// The cell of v in a row of `cells` cells of the size from the origin, held
// to the row; a value that is not a number falls in the first cell.
int32_t CellOf(double v, double origin, double size, int32_t cells) {
  const double c = std::floor((v - origin) / size);
  return c >= 0 ? (c < double(cells - 1) ? int32_t(c) : cells - 1) : 0;
}

// Candidate 1 without the scan: the contours that may be taken in a cell
// (start not below the cell's lower edge, not right of its right edge) are
// a pool sorted by start X, fed row by row; a cell takes the pool's prefix
// up to its right edge in the order of the distance to its corner, ties to
// the lowest number: the order the scan's repeated choice gives.
std::vector<int32_t> GridSweepOrder(const std::vector<TContourEntryRec>& e, const TBoxRec& extents) {
  const float minX = extents.Min.X, minY = extents.Min.Y, maxX = extents.Max.X, maxY = extents.Max.Y;
  const float w = std::max((maxX - minX) / 20, kSmallestCell);
  const float h = std::max((maxY - minY) / 20, kSmallestCell);
  std::vector<int32_t> byY(e.size());
  for (size_t k = 0; k < e.size(); ++k) byY[k] = int32_t(k);
  std::stable_sort(byY.begin(), byY.end(),
                   [&](int32_t a, int32_t b) { return e[size_t(a)].StartY > e[size_t(b)].StartY; });
  const auto byX = [&](int32_t a, int32_t b) { return e[size_t(a)].StartX < e[size_t(b)].StartX; };
  std::vector<uint8_t> taken(e.size(), 0);
  std::vector<int32_t> pool, order, cell;
  order.reserve(e.size());
  size_t fed = 0;
  int row = 0;
  for (float y0 = maxY; y0 >= minY && row < kMostSweepCells; y0 -= h, ++row) {
    const size_t before = pool.size();
    while (fed < byY.size() && e[size_t(byY[fed])].StartY >= y0 - h) pool.push_back(byY[fed++]);
    std::sort(pool.begin() + long(before), pool.end(), byX);
    std::inplace_merge(pool.begin(), pool.begin() + long(before), pool.end(), byX);
    int column = 0;
    for (float x0 = minX; x0 <= maxX && column < kMostSweepCells; x0 += w, ++column) {
      size_t count = 0;
      while (count < pool.size() && e[size_t(pool[count])].StartX <= x0 + w) ++count;
      if (count == 0) continue;
      cell.assign(pool.begin(), pool.begin() + long(count));
      pool.erase(pool.begin(), pool.begin() + long(count));
      std::vector<double> key(cell.size());
      for (size_t i = 0; i < cell.size(); ++i)
        key[i] = Dist2(e[size_t(cell[i])].StartX, e[size_t(cell[i])].StartY, x0, y0);
      std::vector<size_t> at(cell.size());
      for (size_t i = 0; i < at.size(); ++i) at[i] = i;
      std::sort(at.begin(), at.end(), [&](size_t a, size_t b) {
        return key[a] < key[b] || (key[a] == key[b] && cell[a] < cell[b]);
      });
      for (size_t i : at) taken[size_t(cell[i])] = 1, order.push_back(cell[i]);
    }
  }
  for (size_t k = 0; k < e.size(); ++k)
    if (taken[k] == 0) order.push_back(int32_t(k));
  return order;
}

// Candidate 5 without the scan: the starts in a grid of cells, searched in
// rings around the reference until no cell further out can hold a start as
// near as the best one (ties to the lowest number, as the scan).
std::vector<int32_t> NearestNeighbourOrder(const std::vector<TContourEntryRec>& e,
                                           const TBoxRec& extents) {
  const size_t n = e.size();
  double gx0 = 1e300, gy0 = 1e300, gx1 = -1e300, gy1 = -1e300;
  for (const TContourEntryRec& c : e) {
    gx0 = std::min(gx0, double(c.StartX)), gx1 = std::max(gx1, double(c.StartX));
    gy0 = std::min(gy0, double(c.StartY)), gy1 = std::max(gy1, double(c.StartY));
  }
  const int32_t g = std::max<int32_t>(1, int32_t(std::sqrt(double(n) / 2)));
  const double cw = std::max((gx1 - gx0) / g, 1e-6), ch = std::max((gy1 - gy0) / g, 1e-6);
  const auto cellX = [&](double x) { return CellOf(x, gx0, cw, g); };
  const auto cellY = [&](double y) { return CellOf(y, gy0, ch, g); };
  std::vector<std::vector<int32_t>> cells(size_t(g) * size_t(g));
  std::vector<size_t> slot(n);
  for (size_t k = 0; k < n; ++k) {
    auto& c = cells[size_t(cellY(e[k].StartY)) * size_t(g) + size_t(cellX(e[k].StartX))];
    slot[k] = c.size();
    c.push_back(int32_t(k));
  }
  const auto remove = [&](int32_t k) {
    auto& c = cells[size_t(cellY(e[size_t(k)].StartY)) * size_t(g) + size_t(cellX(e[size_t(k)].StartX))];
    const size_t at = slot[size_t(k)];
    c[at] = c.back();
    slot[size_t(c[at])] = at;
    c.pop_back();
  };
  std::vector<int32_t> order;
  order.reserve(n);
  double rx = extents.Min.X, ry = extents.Max.Y;
  for (size_t step = 0; step < n; ++step) {
    const int32_t cx = cellX(rx), cy = cellY(ry);
    int32_t best = -1;
    double bestD = 0;
    for (int32_t r = 0;; ++r) {
      const auto visit = [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= g || y >= g) return;
        for (int32_t k : cells[size_t(y) * size_t(g) + size_t(x)]) {
          const double d = Dist2(e[size_t(k)].StartX, e[size_t(k)].StartY, rx, ry);
          if (best < 0 || d < bestD || (d == bestD && k < best)) best = k, bestD = d;
        }
      };
      for (int32_t x = cx - r; x <= cx + r; ++x) {
        visit(x, cy - r);
        if (r > 0) visit(x, cy + r);
      }
      for (int32_t y = cy - r + 1; y <= cy + r - 1; ++y) {
        visit(cx - r, y);
        visit(cx + r, y);
      }
      if (cx - r <= 0 && cy - r <= 0 && cx + r >= g - 1 && cy + r >= g - 1) break;
      if (best < 0) continue;
      // The nearest a start beyond ring r can lie: the gap from the
      // reference to the edge of the searched block, on the sides where
      // cells remain (a reference outside the grid counts from the grid).
      double gap = 1e300;
      if (cx - r > 0) gap = std::min(gap, rx - (gx0 + (cx - r) * cw));
      if (cy - r > 0) gap = std::min(gap, ry - (gy0 + (cy - r) * ch));
      if (cx + r < g - 1) gap = std::min(gap, gx0 + (cx + r + 1) * cw - rx);
      if (cy + r < g - 1) gap = std::min(gap, gy0 + (cy + r + 1) * ch - ry);
      gap -= 1e-7 * (1 + std::fabs(rx) + std::fabs(ry));  // rounding of the cell edges
      if (gap > 0 && gap * gap > bestD) break;
    }
    order.push_back(best);
    remove(best);
    rx = e[size_t(best)].EndX, ry = e[size_t(best)].EndY;
  }
  return order;
}

}  // namespace

std::vector<int32_t> CandidateOrder(int candidate, const std::vector<TContourEntryRec>& e,
                                    const TBoxRec& extents) {
  if (candidate == 1) return GridSweepOrder(e, extents);
  if (candidate == 5) return NearestNeighbourOrder(e, extents);
  // A fixed key: the repeated choice of the smallest is a stable sort.
  const double cornerX = extents.Min.X, cornerY = extents.Max.Y;
  std::vector<double> key(e.size());
  for (size_t k = 0; k < e.size(); ++k)
    key[k] = candidate == 2   ? double(e[k].StartY)
             : candidate == 3 ? double(e[k].StartX)
                              : Dist2(e[k].StartX, e[k].StartY, cornerX, cornerY);
  std::vector<int32_t> order(e.size());
  for (size_t k = 0; k < e.size(); ++k) order[k] = int32_t(k);
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t a, int32_t b) { return key[size_t(a)] < key[size_t(b)]; });
  return order;
}

float OrderTravel(const std::vector<TContourEntryRec>& e, const std::vector<int32_t>& order) {
  float travel = 0;
  for (size_t n = 1; n < order.size(); ++n) {
    const TContourEntryRec& a = e[size_t(order[n - 1])];
    const TContourEntryRec& b = e[size_t(order[n])];
    travel += float(Dist(a.EndX, a.EndY, b.StartX, b.StartY));
  }
  return travel;
}

void ContourAutoOrder(const std::string& fileName) {
  PendingErrorCode = 0;
  std::vector<TContourEntryRec> entries;
  TBoxRec extents{};
  PendingErrorCode = LoadContourEntries(fileName, entries, extents);
  if (PendingErrorCode != 0) return;
  const std::vector<TElementRec> records = LoadRecordList(fileName);
  // An infinite or not-a-number point has no distance to measure.
  for (const TElementRec& r : records) {
    const float x = r.X, y = r.Y;
    if ((r.Op == kOpMove || IsDraw(r.Op)) && !(std::isfinite(x) && std::isfinite(y))) {
      ShowErrorText(GetText(kTextNotFinite, -39) + "\r\n" + GetText(kTextNotFinite + 1, -39));
      PendingErrorCode = kOrderNotFinite;
      return;
    }
  }
  std::vector<int32_t> best;
  float bestTravel = 0;
  for (int candidate = 1; candidate <= 5; ++candidate) {
    OpenProgressBar(int32_t(entries.size()));
    std::vector<int32_t> order = CandidateOrder(candidate, entries, extents);
    AdvanceProgressBar(int32_t(entries.size()));
    if (CheckEscAbort()) return;  // the file keeps its order
    const float travel = OrderTravel(entries, order);
    if (candidate == 1 || travel < bestTravel) best = std::move(order), bestTravel = travel;
  }
  float own = 0;
  for (size_t k = 1; k < records.size(); ++k)
    if (records[k].Op == kOpMove)
      own += float(Dist(records[k - 1].X, records[k - 1].Y, records[k].X, records[k].Y));
  if (own < bestTravel) return;
  ReplaceRecordList(fileName, ContoursInOrder(records, entries, best));
}

namespace {

// The parent search over the contours that candidatesFor(y) lists, in
// index order, for the line at y; contours it leaves out must be ones the
// line misses.
template <typename Candidates>
std::vector<int32_t> ParentsAmong(const std::vector<TElementRec>& records,
                                  const std::vector<TContourEntryRec>& entries,
                                  Candidates candidatesFor, bool byRightEdge) {
  const size_t n = entries.size();
  std::vector<int32_t> parents(n, -1);
  std::vector<double> xs;
  for (size_t i = 0; i < n; ++i) {
    const TContourEntryRec& c = entries[i];
    const double y = c.MidY;
    ContourCrossings(records, c.FirstRecord, c.LastRecord, y, kTreeRayNudge, xs);
    if (xs.empty()) continue;
    const double probeX = *std::min_element(xs.begin(), xs.end()) - kProbeShift;
    const double margin = 1e-9 * (1 + std::fabs(probeX));
    double bestGap = 10000;
    int32_t best = -1;
    for (const int32_t j : candidatesFor(y)) {
      const TContourEntryRec& o = entries[size_t(j)];
      // No crossing lies right of the contour's right edge: one whose edge
      // is further left than the best gap cannot beat it (nor tie).
      if (probeX - o.Xmax > bestGap + margin) {
        if (byRightEdge) break;
        continue;
      }
      // A contour the line misses, or that starts right of the probe, has
      // no crossing left of it.
      if (size_t(j) == i || y < o.Ymin || y > o.Ymax || o.Xmin >= probeX) continue;
      ContourCrossings(records, o.FirstRecord, o.LastRecord, y, kTreeRayNudge, xs);
      int count = 0;
      double rightmost = -1e300;
      for (double x : xs)
        if (x < probeX) ++count, rightmost = std::max(rightmost, x);
      if (count % 2 == 0) continue;
      const double gap = probeX - rightmost;
      // Ties go to the lower number, whatever order the candidates come in.
      if (gap < bestGap || (gap == bestGap && best >= 0 && j < best)) bestGap = gap, best = j;
    }
    parents[i] = best;
    if (CheckEscAbort()) break;
  }
  return parents;
}

}  // namespace

std::vector<int32_t> ContourParentsByScan(const std::vector<TElementRec>& records,
                                          const std::vector<TContourEntryRec>& entries) {
  std::vector<int32_t> all(entries.size());
  for (size_t j = 0; j < all.size(); ++j) all[j] = int32_t(j);
  return ParentsAmong(records, entries, [&](double) -> const std::vector<int32_t>& { return all; },
                      false);
}

std::vector<int32_t> ContourParents(const std::vector<TElementRec>& records,
                                    const std::vector<TContourEntryRec>& entries) {
  // Bands over the height of the extents; each lists, in index order, the
  // contours whose height range meets it. A contour whose range holds y is
  // listed in the band of y, so the others (which the line misses) are
  // never visited.
  const size_t n = entries.size();
  if (n == 0) return {};
  double lo = 1e300, hi = -1e300;
  for (const TContourEntryRec& c : entries) {
    lo = std::min(lo, double(c.Ymin));
    hi = std::max(hi, double(c.Ymax));
  }
  const size_t bands = std::clamp<size_t>(n / 4, 1, 65536);
  const double height = std::max((hi - lo) / double(bands), 1e-9);
  const auto band = [&](double y) { return size_t(CellOf(y, lo, height, int32_t(bands))); };
  std::vector<std::vector<int32_t>> members(bands);
  for (size_t j = 0; j < n; ++j)
    for (size_t b = band(entries[j].Ymin), e = band(entries[j].Ymax); b <= e; ++b)
      members[b].push_back(int32_t(j));
  // Each band from the rightmost right edge down, so that the search can
  // stop at the first contour too far left to matter.
  for (auto& m : members)
    std::stable_sort(m.begin(), m.end(), [&](int32_t a, int32_t b) {
      const double xa = entries[size_t(a)].Xmax, xb = entries[size_t(b)].Xmax;
      return (xa == xa ? xa : -1e300) > (xb == xb ? xb : -1e300);  // a NaN edge sorts last
    });
  return ParentsAmong(
      records, entries, [&](double y) -> const std::vector<int32_t>& { return members[band(y)]; },
      true);
}

void ContourTreeSort(const std::string& fileName, uint8_t mode) {
  const std::string closed = WorkFolder + "VekAR2.TMP", open = WorkFolder + "VekAR3.TMP";
  for (const char* name : {"VekAR2.TMP", "VekAR3.TMP", "VekAR4.TMP", "VekAR5.TMP"})
    CreateEmptyFile(WorkFolder + name);
  bool abort = false;
  SplitClosedOpen(abort, fileName, closed, 13, open, 14);
  const auto finish = [&] {
    CreateEmptyFile(closed);
    CreateEmptyFile(open);
    ClearStatusLine();
  };
  if (abort || (PendingErrorCode >= 1001 && PendingErrorCode <= 1011)) {
    PendingErrorCode = 1;
    finish();
    return;
  }
  std::vector<TContourEntryRec> entries;
  TBoxRec extents{};
  PendingErrorCode = LoadContourEntries(closed, entries, extents);
  if (PendingErrorCode != 0) {
    if (PendingErrorCode == 1101) ShowWarning(GetText(9802, -39));
    else if (PendingErrorCode == 1103) ShowWarning(GetText(62, -39));
    PendingErrorCode = 0;
    finish();
    return;
  }
  const std::vector<TElementRec> records = LoadRecordList(closed);
  if (entries.size() > size_t(kLongParentSearch))
    WriteStatusLine(0, std::to_string(entries.size()) + " " + GetText(9803, -39), 274, 261);  // white on 274
  const std::vector<int32_t> parents = ContourParents(records, entries);
  if (PendingErrorCode == 1) {
    finish();
    return;
  }
  const size_t n = entries.size();
  std::vector<std::vector<int32_t>> children(n);
  std::vector<int32_t> roots;
  for (size_t k = 0; k < n; ++k) {
    if (parents[k] < 0) roots.push_back(int32_t(k));
    else children[size_t(parents[k])].push_back(int32_t(k));
  }
  std::vector<TElementRec> out;
  // Overlapping contours can be each other's parent; such a ring is never
  // reached from a contour without parent, so once the roots are done the
  // lowest contour not yet written starts again as a root: no contour is lost.
  std::vector<uint8_t> written(n, 0);
  size_t nextUnwritten = 0;
  const auto nextRoot = [&]() -> int32_t {
    while (nextUnwritten < n && written[nextUnwritten] != 0) ++nextUnwritten;
    return nextUnwritten < n ? int32_t(nextUnwritten) : -1;
  };
  if (mode == 0) {
    // Depth first: each contour followed by its children, each child by its own.
    std::vector<int32_t> order, stack(roots.rbegin(), roots.rend());
    while (true) {
      if (stack.empty()) {
        const int32_t root = nextRoot();
        if (root < 0) break;
        stack.push_back(root);
      }
      const int32_t k = stack.back();
      stack.pop_back();
      if (written[size_t(k)] != 0) continue;
      written[size_t(k)] = 1;
      order.push_back(k);
      stack.insert(stack.end(), children[size_t(k)].rbegin(), children[size_t(k)].rend());
    }
    out = ContoursInOrder(records, entries, order);
    const std::vector<TElementRec> opens = LoadRecordList(open);
    out.insert(out.end(), opens.begin(), opens.end());
    if (ReplaceRecordList(fileName, out)) ReverseContourOrder(fileName);
  } else {
    const std::string level = WorkFolder + "VekAR4.TMP";
    for (std::vector<int32_t> pass = roots;;) {
      if (pass.empty()) {
        const int32_t root = nextRoot();
        if (root < 0) break;
        pass.push_back(root);
      }
      for (int32_t k : pass) written[size_t(k)] = 1;
      SaveRecordList(level, ContoursInOrder(records, entries, pass));
      ConvertPenUpMarks(level, 1);
      const std::vector<TElementRec> chain = LoadRecordList(level);
      out.insert(out.end(), chain.begin(), chain.end());
      std::vector<int32_t> next;
      for (int32_t k : pass)
        for (int32_t child : children[size_t(k)])
          if (written[size_t(child)] == 0) next.push_back(child);
      std::sort(next.begin(), next.end());
      next.erase(std::unique(next.begin(), next.end()), next.end());
      pass = std::move(next);
      if (CheckEscAbort()) {
        finish();
        return;
      }
    }
    const std::vector<TElementRec> opens = LoadRecordList(open);
    out.insert(out.end(), opens.begin(), opens.end());
    ReplaceRecordList(fileName, out);
  }
  finish();
}

bool ReverseContourOrder(const std::string& fileName) {
  const std::vector<TElementRec> records = LoadRecordList(fileName);
  std::vector<std::pair<int32_t, int32_t>> contours;
  const int32_t n = int32_t(records.size());
  for (int32_t k = 0; k < n; ++k) {
    if (records[size_t(k)].Op != kOpMove) continue;
    // A contour of one record is dropped, its entry reused.
    if (!contours.empty() && contours.back().first == contours.back().second) contours.pop_back();
    contours.emplace_back(k, k);
    int32_t last = k;
    while (last + 1 < n && records[size_t(last) + 1].Op != kOpMove) ++last;
    contours.back().second = last;
    k = last;
    if (int32_t(contours.size()) > kMostReversedContours) {
      PendingErrorCode = 101;
      return true;
    }
  }
  std::vector<TElementRec> out;
  out.reserve(records.size());
  for (auto it = contours.rbegin(); it != contours.rend(); ++it)
    out.insert(out.end(), records.begin() + it->first, records.begin() + it->second + 1);
  return ReplaceRecordList(fileName, out);
}

void StepPickedContour(const std::string& fileName, uint8_t direction) {
  TProfilePointRec point{};
  InputPoint(GetText(32, -39), point);
  if (point.Op != kPointGiven) return;
  TElementRec near{0, point.X, point.Y, 0};
  int32_t picked = 0;
  NearestRecordInFile(fileName, near, picked, 0);
  if (picked <= 0) return;
  const std::vector<TElementRec> records = LoadRecordList(fileName);
  std::vector<int32_t> starts = ContourStarts(records);
  if (starts.empty() || picked < starts[0]) return;
  const int32_t c = int32_t(std::upper_bound(starts.begin(), starts.end(), picked) - starts.begin()) - 1;
  const int32_t first = direction == 0 ? c - 1 : c;  // the pair first, first + 1
  if (first < 0 || first + 1 >= int32_t(starts.size())) return;
  starts.push_back(int32_t(records.size()));
  const auto at = [&](int32_t k) { return records.begin() + starts[size_t(k)]; };
  std::vector<TElementRec> out(records.begin(), at(first));
  out.insert(out.end(), at(first + 1), at(first + 2));
  out.insert(out.end(), at(first), at(first + 1));
  out.insert(out.end(), at(first + 2), records.end());
  ReplaceRecordList(fileName, out);
}

void MovePickedContour(uint8_t direction) {
  TProfilePointRec point{};
  InputPoint(GetText(1168, 39), point);
  if (point.Op != kPointGiven) return;
  SaveUndo(1);
  std::string layer;
  CurrentLayerFileName(layer);
  const std::string picked = WorkFolder + "VekAR1.TMP", front = WorkFolder + "VekAR2.TMP";
  CreateEmptyFile(picked);
  uint8_t found = 0;
  PickContour(layer, point, 7, found);
  if (found == 0) return;
  const int16_t colour = CurrentLayerColour();
  // To the front: the layer is rebuilt behind the contour in a file of its
  // own, which takes the layer's place only when it is whole.
  if (direction == 1 && CopyComplete(picked, front, kCopyOverwrite | kCopyDraw, colour) &&
      CopyComplete(layer, front, kCopyDraw, colour)) {
    RenameWorkFile(front, layer);
    CreateEmptyFile(picked);
    return;
  }
  // To the back, or the rebuilt copy came up short: the contour goes behind
  // the layer's end; when not even that fits it stays selected, whole.
  SelectionActive = 1;
  ReturnSelectionTo(layer);
}

void DrawContourNumbers(const std::string& fileName) {
  const std::vector<TElementRec> records = LoadRecordList(fileName);
  int32_t number = 0;
  for (const TElementRec& e : records) {
    if (e.Op != kOpMove) continue;
    ++number;
    int32_t sx = 0, sy = 0;
    WorldToScreen32(sx, sy, e.X, e.Y);
    SetColor(12);
    DrawRectOutline(sx - 2, sy - 2, sx + 2, sy + 2);
    std::string text = std::to_string(number);
    if (text.size() > 10) text.resize(10);
    const int32_t w = TextWidth(text);
    if (sx + w > ScreenRight) sx -= w;
    if (sy + 11 > ScreenBottom) sy -= 9;
    SetFillStyle(1, 261);
    DrawFilledRect(sx + 1, sy, sx + w + 2, sy + 9);
    SetColor(13);
    SetTransparentText(true);
    OutTextXY(sx + 2, sy + 1, text);
  }
}

void ReorderToolpathLayer(int16_t layer, int16_t colour, float linkDistance) {
  std::string path, reference;
  ToolpathLayerFileName(10, path);
  ToolpathLayerFileName(layer, reference);
  std::vector<TElementRec> records = LoadRecordList(path);
  if (records.size() < 15) return;
  const std::string scratch = WorkFolder + "VekAR10.TMP";
  SaveRecordList(scratch, std::vector<TElementRec>(records.begin() + kHeaderRecords, records.end()));
  records.resize(kHeaderRecords);
  if (!ReplaceRecordList(path, records)) return;
  ContourAutoOrder(scratch);
  OrderContoursNearest(scratch, path, reference, linkDistance, colour, 1, 1);
}

void ToolpathOrderMenu() {
  if (!DeselectAndCheck(7)) return;
  static constexpr struct {
    int16_t text;
    const char* icon;
  } kItems[9] = {{1490, "SortAuto"},   {1491, "KopAusLayer"}, {1492, "LayVersc"},
                 {1500, "Sort1Vor"},   {1501, "Sort1Hinten"}, {1502, "SortUmkehr"},
                 {1503, "SortBahnStre"}, {1504, "SortInnAuss"}, {2308, "SortInnAuss"}};
  while (true) {
    std::string layer;
    CurrentLayerFileName(layer);
    DrawContourNumbers(layer);
    TMenuRec menu;
    InitMenu(menu);
    menu.X = MouseX;
    menu.Y = int16_t(MouseY - 48);
    // Text 1443 holds the title of the correction options; the order menu
    // has its own.
    menu.Title = GetText(4964, 16);
    for (size_t i = 0; i < 9; ++i) {
      menu.Items[i + 1] = GetText(kItems[i].text, -20);
      menu.Icons[i + 1] = kItems[i].icon;
    }
    menu.Selected = 1;
    RunMenu(menu);
    if (menu.Selected < 1 || menu.Selected > 9) break;
    const int16_t item = menu.Selected;
    if (item != 2 && item != 3 && item != 7) SaveUndo(1);
    switch (item) {
      case 1: ContourAutoOrder(layer); break;
      case 2: MovePickedContour(1); break;
      case 3: MovePickedContour(0); break;
      case 4: StepPickedContour(layer, 0); break;
      case 5: StepPickedContour(layer, 1); break;
      case 6: ReverseContourOrder(layer); break;
      case 7: SplitClosedOpenCommand(); break;
      case 8: ContourTreeSort(layer, 0); break;
      case 9: ContourTreeSort(layer, 1); break;
      default: break;
    }
    if (item != 7) UpdateCurrentLayerCount();
    RedrawDrawing(layer, 2);
  }
  QueueSelectLayer();
}

}  // namespace zarn
