/*
 * Looks for places where contours cross or touch by cutting the drawing into tiles and testing
 * segment against segment inside each tile. FindContourCrossings gets the grid from MakeTiles,
 * lets CollectTile gather the segments that may reach a tile, and runs Cross over their pairs
 * before it compares vertices. It adds to the marks and counts it is given, so callers start with
 * empty marks and zeros. RemoveContourLoops uses Cross without tiles: it walks each contour as a
 * ring and writes the file back.
 */
#include "machining/contour_crossings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/drawing_layers.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/crossing_split.h"
#include "platform/canvas.h"
#include "ui/relief_bridge.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr size_t kMaxMarks = 20000;
constexpr size_t kStoredMarks = 500;
constexpr uint16_t kMarkSection = 37;
constexpr size_t kMarkSectionSize = 4002;
constexpr float kSamePointStep = 0.001f;
constexpr double kCoincidentSquared = 0.000001;
constexpr double kStrictLow = 0.00001, kStrictHigh = 0.999999;
constexpr size_t kTilePoints = 65536;
constexpr int32_t kShowAbove = 100000;
constexpr size_t kLoopContourLimit = 200001;
constexpr uint32_t kEscEvery = 64;  // the Escape test pumps window messages

bool IsPointOp(uint8_t op) { return op == kOpDraw || op == kOpMove || op == kOpDraw3D; }

struct Pt {
  uint8_t op;
  double x, y;
  float z = 0.0f;
};

struct Tile {
  double x1, y1, x2, y2;
  // One bit for each side the point lies beyond. Two ends with a common bit are beyond the same
  // side, so their segment cannot reach the tile.
  int Code(double x, double y) const {
    return (x < x1 ? 1 : 0) | (x > x2 ? 2 : 0) | (y < y1 ? 4 : 0) | (y > y2 ? 8 : 0);
  }
};

// The tiles of the search, top row first, left to right.
std::vector<Tile> MakeTiles(const TElementArray& a) {
  const int32_t c = CrossingTileCount(a.Count);
  if (c < 2) return {{-10000, -10000, 10000, 10000}};
  double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
  for (int32_t k = 0; k < a.Count; ++k) {
    const TElementRec& r = a.Records[size_t(k)];
    if (!IsPointOp(r.Op) || !std::isfinite(r.X) || !std::isfinite(r.Y)) continue;
    x1 = std::min(x1, double(r.X));
    y1 = std::min(y1, double(r.Y));
    x2 = std::max(x2, double(r.X));
    y2 = std::max(y2, double(r.Y));
  }
  if (!(x1 <= x2)) return {{-10000, -10000, 10000, 10000}};
  const double w = (x2 - x1) / c, h = (y2 - y1) / c;
  std::vector<Tile> tiles;
  for (int32_t row = 0; row < c; ++row) {
    const double bottom = y2 - h * (row + 1);
    for (int32_t col = 0; col < c; ++col) tiles.push_back({x1 + w * col, bottom, x1 + w * (col + 1), bottom + h});
  }
  return tiles;
}

// The segments of the tile's reach: a move opens each run.
void CollectTile(const TElementArray& a, const Tile& tile, std::vector<Pt>& pts) {
  pts.clear();
  bool havePrev = false;
  Pt prev{};
  for (int32_t k = 0; k < a.Count; ++k) {
    const TElementRec& r = a.Records[size_t(k)];
    if (!IsPointOp(r.Op)) continue;
    Pt p{r.Op == kOpMove ? kOpMove : kOpDraw, r.X, r.Y};
    if (havePrev && p.op == kOpDraw && std::fabs(p.x - prev.x) < kSamePointStep &&
        std::fabs(p.y - prev.y) < kSamePointStep) {
      // A step shorter than 0.001 on both axes makes no segment. Keeping the earlier op matters
      // after a move: the next draw must still see that a run starts here.
      p.op = prev.op;
      prev = p;
      continue;
    }
    if (havePrev && p.op == kOpDraw) {
      const int ca = tile.Code(prev.x, prev.y), cb = tile.Code(p.x, p.y);
      if ((ca & cb) == 0 && pts.size() + 2 <= kTilePoints) {
        // A start inside the tile ended the segment stored just before, so its point is already
        // there. From outside, that segment may have been skipped, and without a move the run
        // would join two unrelated points.
        if (ca != 0 || prev.op == kOpMove || pts.empty()) pts.push_back({kOpMove, prev.x, prev.y});
        pts.push_back(p);
      }
    }
    prev = p;
    havePrev = true;
  }
}

// Solves a + u * (b - a) = c + v * (d - c) with cross products. For (0,0)-(10,10) against
// (0,10)-(10,0), den is -200 and u and v are both -100 / -200 = 0.5, the point (5,5). Parallel
// segments have den 0 and give false, even where they overlap.
bool Cross(const Pt& a, const Pt& b, const Pt& c, const Pt& d, bool strict, double& u, double& v) {
  const double dx1 = b.x - a.x, dy1 = b.y - a.y, dx2 = d.x - c.x, dy2 = d.y - c.y;
  const double den = dx1 * dy2 - dy1 * dx2;
  if (den == 0.0) return false;
  const double gx = c.x - a.x, gy = c.y - a.y;
  u = (gx * dy2 - gy * dx2) / den;
  v = (gx * dy1 - gy * dx1) / den;
  if (strict) return u > kStrictLow && u < kStrictHigh && v > kStrictLow && v < kStrictHigh;
  return u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0;
}

// The Y values begin at byte 2002 however few marks there are, behind all 500 places for X.
// Without marks the section is still written, so count 0 replaces the result of an earlier check.
void StoreMarks(const TCrossingMarks& marks) {
  std::vector<uint8_t> section(kMarkSectionSize, 0);
  const int16_t count = int16_t(std::min(marks.X.size(), kStoredMarks));
  std::memcpy(section.data(), &count, sizeof count);
  for (int16_t k = 0; k < count; ++k) {
    std::memcpy(section.data() + 2 + 4 * size_t(k), &marks.X[size_t(k)], 4);
    std::memcpy(section.data() + 2 + 4 * (kStoredMarks + size_t(k)), &marks.Y[size_t(k)], 4);
  }
  WriteSection(kMarkSection, section.data(), uint16_t(section.size()));
}

// Puts ReliefState back after the load, so a check leaves it as it was. A missing record array
// gives Count 0, so the callers need to test only that.
void LoadArray(const std::string& name, TElementArray& a) {
  const int16_t keep = ReliefState;
  LoadElementArrayQuiet(name, a);
  ReliefState = keep;
  if (!a.Records) a.Count = 0;
}

}  // namespace

// stopAtFirst applies to the crossings alone: the vertex pass goes on through its pairs, but is
// skipped once a crossing has set abort.
void FindContourCrossings(const TElementArray& array, TCrossingMarks& marks, uint8_t stopAtFirst,
                          bool& abort, int32_t& crossings, int32_t& coincident, uint8_t show,
                          uint8_t strict) {
  abort = false;
  if (!array.Records || array.Count <= 0) return;
  const std::vector<Tile> tiles = MakeTiles(array);
  if (show) ReliefProgressStart(int32_t(tiles.size()));
  std::vector<Pt> pts;
  uint32_t sinceEsc = 0;
  auto escape = [&]() {
    if (++sinceEsc < kEscEvery) return false;
    sinceEsc = 0;
    return ReliefEscPressed();
  };
  auto mark = [&](double x, double y) {
    if (marks.X.size() >= kMaxMarks) {
      abort = true;
      return false;
    }
    marks.X.push_back(float(x));
    marks.Y.push_back(float(y));
    if (show) {
      ReliefSetColor(platform::kRop2CopyPen, 13);
      ReliefMarker(1, float(x), float(y));
      ReliefSetColor(platform::kRop2CopyPen, 12);
    }
    return true;
  };
  int32_t done = 0;
  for (const Tile& tile : tiles) {
    CollectTile(array, tile, pts);
    const size_t n = pts.size();
    for (size_t i = 1; n >= 4 && i < n && !abort; ++i) {
      if (pts[i].op == kOpMove) continue;
      // Segment i + 1 shares a point with segment i, so the first partner is i + 2. That is why
      // fewer than four points cannot hold a pair.
      for (size_t j = i + 2; j < n; ++j) {
        if (pts[j].op == kOpMove) continue;
        double u = 0, v = 0;
        if (!Cross(pts[i - 1], pts[i], pts[j - 1], pts[j], strict != 0, u, v)) continue;
        if (!mark(pts[i - 1].x + u * (pts[i].x - pts[i - 1].x), pts[i - 1].y + u * (pts[i].y - pts[i - 1].y)))
          break;
        ++crossings;
        if (stopAtFirst) {
          abort = true;
          break;
        }
      }
      if (escape()) abort = true;
    }
    // Compares draw vertices only: the closing draw of a ring lies on its opening move, and
    // counting moves would report each closed contour.
    for (size_t i = 0; i < n && !abort; ++i) {
      if (pts[i].op == kOpMove) continue;
      for (size_t j = i + 1; j < n; ++j) {
        if (pts[j].op == kOpMove) continue;
        const double dx = pts[j].x - pts[i].x, dy = pts[j].y - pts[i].y;
        if (dx * dx + dy * dy >= kCoincidentSquared) continue;
        if (!mark(pts[j].x, pts[j].y)) break;
        ++coincident;
      }
      if (escape()) abort = true;
    }
    if (show) ReliefProgressStep(++done);
    if (abort) break;
  }
}

bool HasContourCrossings(const std::string& name, uint8_t show) {
  TElementArray a;
  LoadArray(name, a);
  TCrossingMarks marks;
  bool abort = false;
  int32_t crossings = 0, coincident = 0;
  FindContourCrossings(a, marks, 0, abort, crossings, coincident, show, 1);
  return crossings > 0 || coincident > 0;
}

bool CheckContourCrossings(const std::string& name, uint8_t stopAtFirst, uint8_t redraw,
                           uint8_t show) {
  TElementArray a;
  LoadArray(name, a);
  if (a.Count <= 0) return true;
  TCrossingMarks marks;
  bool abort = false;
  int32_t crossings = 0, coincident = 0;
  const uint8_t shown = show != 0 || a.Count > kShowAbove ? 1 : 0;
  FindContourCrossings(a, marks, stopAtFirst, abort, crossings, coincident, shown, 1);
  StoreMarks(marks);
  if (redraw != 0) RedrawDrawing("", kViewDrawing);
  if (!marks.X.empty()) {
    if (crossings > 0 && stopAtFirst == 0)
      ShowWarning(std::to_string(crossings) + "\r\n" + GetText(1616, -39));
    if (coincident > 0)
      ShowWarning(GetText(1886, -39) + "  " + std::to_string(coincident) + "\r\n" +
                  GetText(1887, -39) + "\r\n" + GetText(1888, -39) + "\r\n" + GetText(1889, -39));
  }
  // An interrupted search gives true as well, since the rest of the contours was not looked at.
  return crossings > 0 || coincident > 0 || abort;
}

void RemoveContourLoops(const std::string& name) {
  TElementArray a;
  LoadArray(name, a);
  if (a.Count <= 0) return;
  std::vector<TElementRec> out;
  out.reserve(size_t(a.Count));
  int32_t k = 0;
  while (k < a.Count) {
    if (a.Records[size_t(k)].Op != kOpMove) {
      ++k;
      continue;
    }
    const TElementRec move = a.Records[size_t(k)];
    std::vector<Pt> p;
    for (++k; k < a.Count && a.Records[size_t(k)].Op != kOpMove; ++k) {
      const TElementRec& r = a.Records[size_t(k)];
      if (r.Op == kOpDraw || r.Op == kOpDraw3D) p.push_back({r.Op, r.X, r.Y, r.Z});
    }
    if (p.size() + 1 >= 4 && p.size() + 1 <= kLoopContourLimit) {
      // The draws form a closed ring; each step looks at the next three
      // segments after the segment ending at b.
      for (size_t b = 0; b < p.size(); ++b) {
        for (size_t span = 1; span <= 3; ++span) {
          const size_t m = p.size();
          // Cutting a loop removes span points, so this keeps at least three in the ring and the
          // four end points distinct. With m = 4 only span 1 is tried.
          if (m < span + 3) break;
          const Pt& s0 = p[(b + m - 1) % m];
          const Pt& s1 = p[b];
          const Pt& t0 = p[(b + span) % m];
          const Pt& t1 = p[(b + span + 1) % m];
          double u = 0, v = 0;
          if (!Cross(s0, s1, t0, t1, true, u, v)) continue;
          // The crossing takes the place of p[b], and the points up to t0 go. With s0 (0,0), s1
          // (10,10), t0 (10,0) and t1 (0,10), p[b] becomes (5,5) and (10,0) is deleted.
          p[b].x = s0.x + u * (s1.x - s0.x);
          p[b].y = s0.y + u * (s1.y - s0.y);
          std::vector<size_t> gone;
          for (size_t g = 1; g <= span; ++g) gone.push_back((b + g) % m);
          // Highest index first, so an erase does not shift those still to go. When the ring
          // wraps, b moves down with its point: m = 10, b = 9, span = 2 deletes 1 and 0, and b
          // ends at 7.
          std::sort(gone.rbegin(), gone.rend());
          for (size_t g : gone) {
            p.erase(p.begin() + long(g));
            if (g < b) --b;
          }
          break;
        }
      }
    }
    if (p.empty()) continue;
    TElementRec m = move;
    // The last point may have moved or been deleted, so the move takes its new position and the
    // ring stays closed.
    m.X = float(p.back().x);
    m.Y = float(p.back().y);
    out.push_back(m);
    for (const Pt& q : p) out.push_back({q.op, float(q.x), float(q.y), q.z});
  }
  // Each record read gives at most one written, so the result fits into the array it came from.
  std::copy(out.begin(), out.end(), a.Records.get());
  a.Count = int32_t(out.size());
  uint32_t written = 0;
  SaveElementArrayQuiet(name, a, written);
}

}  // namespace zarn
