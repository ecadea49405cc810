/*
 * Splits a point file into contours and hatches them one group at a time, a group being a contour
 * together with the contours inside it. Each group travels through a work file to HatchContours,
 * and the resulting lines are gathered in the line file, on request followed by the group's
 * contours. An element file takes the same route: its records are reduced to points, hatched, and
 * the lines put in front of the old records. The work files have fixed names, so two runs must not
 * overlap in one folder.
 */
#include "toolpaths/hatch_wrappers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/element_records.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "geometry/engine_files.h"
#include "geometry/record_lists.h"
#include "platform/canvas.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

using Point = TProfilePointRec;

bool IsDraw(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

// First and Last are inclusive record numbers in the point list. The box starts inverted, so the
// first draw record sets all four sides.
struct IndexEntry {
  int32_t First = 0, Last = 0;
  bool Done = false;
  float MinX = 10000.0f, MinY = 10000.0f, MaxX = -9999.0f, MaxY = -9999.0f;
};

// One pass over the points: every contour with its record range and the
// corners of its draw records; false when there are more than the index
// holds.
bool BuildIndex(const std::vector<Point>& pts, std::vector<IndexEntry>& index, TBoxRec& extents) {
  index.clear();
  InitBox(extents);
  index.push_back({});
  for (int32_t i = 0; i < int32_t(pts.size()); ++i) {
    const Point q = pts[size_t(i)];
    // A move record ends the contour before it. One that held a single record is dropped and its
    // entry reused: with moves at 0, 5 and 6, the entries become 0 to 4 and then 6 onwards.
    if (q.Op == kOpMove && i > 0) {
      IndexEntry& cur = index.back();
      cur.Last = i - 1;
      if (cur.Last > cur.First) {
        if (int32_t(index.size()) >= kIslandContoursMax) return false;
        index.push_back({});
      } else {
        index.back() = {};
      }
      index.back().First = i;
    }
    // Only draw records widen the boxes; in a closed contour the last one returns to the start, so
    // the start point is covered too.
    if (IsDraw(q.Op)) {
      IndexEntry& cur = index.back();
      const float x = q.X, y = q.Y;
      cur.MinX = std::min(cur.MinX, x);
      cur.MinY = std::min(cur.MinY, y);
      cur.MaxX = std::max(cur.MaxX, x);
      cur.MaxY = std::max(cur.MaxY, y);
      extents.Min.X = std::min(float(extents.Min.X), x);
      extents.Min.Y = std::min(float(extents.Min.Y), y);
      extents.Max.X = std::max(float(extents.Max.X), x);
      extents.Max.Y = std::max(float(extents.Max.Y), y);
    }
  }
  // No move record follows the last contour, so its end is set here.
  index.back().Last = int32_t(pts.size()) - 1;
  return true;
}

// The ray from P towards -X crosses the contour's edges an odd number of
// times; a vertex at P's height lifts P a little.
bool FirstPointInside(const std::vector<Point>& pts, const IndexEntry& outer, Point p) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A ray through a vertex would meet two edges at their shared end and make the count
    // ambiguous, so P is lifted until no record of the contour has its height.
    bool level = false;
    for (int32_t i = outer.First; i <= outer.Last; ++i)
      if (pts[size_t(i)].Y == p.Y) level = true;
    if (level) {
      p.Y = float(double(p.Y) + 0.0002);
      continue;
    }
    int crossings = 0;
    for (int32_t i = outer.First + 1; i <= outer.Last; ++i) {
      const Point& a = pts[size_t(i) - 1];
      const Point& b = pts[size_t(i)];
      if (!IsDraw(b.Op) || a.Y == b.Y) continue;
      const double t = (double(p.Y) - a.Y) / (double(b.Y) - a.Y);
      if (t <= 0.0 || t >= 1.0) continue;
      // An edge counts when it passes left of P at P's height. For a square from 0 to 10 and P at
      // (5, 4), the edge at X 0 counts and the one at X 10 does not: one crossing, inside.
      if (a.X + t * (double(b.X) - a.X) < p.X) ++crossings;
    }
    return crossings % 2 == 1;
  }
  return false;
}

// True when the line from L to P crosses an edge of the group (the edges
// ending at its records 2 to n-2), both parameters strictly inside.
bool LinkCrossesGroup(const std::vector<Point>& group, Point l, Point p) {
  const size_t n = group.size();
  // The bound is written i + 2 <= n because n - 2 would wrap around for a group of fewer than two
  // records. The first edge is left out since it starts at group[0], where the link ends.
  for (size_t i = 2; i + 2 <= n && i < n; ++i) {
    const Point& b = group[i];
    const Point& a = group[i - 1];
    if (b.Op == kOpMove || !IsDraw(b.Op)) continue;
    long double u = 0, v = 0;
    if (!CrossParameters(l.X, l.Y, p.X, p.Y, a.X, a.Y, b.X, b.Y, u, v)) continue;
    if (u > 0.0 && u < 1.0 && v > 0.0 && v < 1.0) return true;
  }
  return false;
}

// Loads and rewrites the whole file on each call, so the cost of an append grows with what is
// already there.
void AppendPoints(const std::string& name, const std::vector<Point>& pts) {
  std::vector<Point> all = LoadWorkRecords<Point>(name);
  all.insert(all.end(), pts.begin(), pts.end());
  SaveWorkRecords(name, all);
}

}  // namespace

// Visits a grid of nodes from the upper left, row by row downwards. At each node it keeps taking
// the nearest contour within reach, with its islands, until none is left, then moves on.
// ReliefState tells the caller more than the code does: 1011 for too few points, 101 for the
// single hatch of the whole file.
void HatchByIsland(const std::string& pointFile, const std::string& lineFile, int16_t colour,
                   THatchParamRec& params, uint32_t flags, uint8_t& code) {
  ReliefState = 0;
  code = kHatchDone;
  const std::vector<Point> pts = LoadWorkRecords<Point>(pointFile);
  SaveWorkRecords<Point>(lineFile, std::vector<Point>{});
  if (pts.size() < 4) {
    ReliefState = 1011;
    return;
  }
  std::vector<IndexEntry> index;
  TBoxRec ext{};
  if (!BuildIndex(pts, index, ext)) {
    ReliefState = 101;
    // The engine turns the point file in place when an angle is given, so the contours are copied
    // first and appended from the copy.
    if ((flags & kIslandAppendContours) &&
        !CopyFileBytesQuiet(pointFile, kIslandContoursFile, false)) {
      // No contours appended from a part of them: the command stops, told.
      ShowError(8);
      code = kHatchAborted;
      return;
    }
    HatchContours(pointFile, lineFile, colour, params, code);
    if (flags & kIslandAppendContours) AppendPoints(lineFile, LoadWorkRecords<Point>(kIslandContoursFile));
    return;
  }
  ReliefProgressStart(int32_t(index.size()));
  int32_t done = 0;
  const double w = double(ext.Max.X) - ext.Min.X, h = double(ext.Max.Y) - ext.Min.Y;
  // Twenty steps a side, but at least 2 each: a width of 100 gives 5, a width of 10 gives 2. The
  // lower limit also keeps the loops advancing when the extents have no width or height.
  const double sx = std::max(w / 20.0, 2.0), sy = std::max(h / 20.0, 2.0);
  for (double y = ext.Max.Y; y >= double(ext.Min.Y) && code == kHatchDone; y -= sy) {
    for (double x = ext.Min.X; x <= double(ext.Max.X) && code == kHatchDone; x += sx) {
      for (;;) {
        ReliefSetColor(platform::kRop2CopyPen, 13);
        size_t chosen = index.size();
        double best = 10000.0;
        for (size_t i = 0; i < index.size(); ++i) {
          const IndexEntry& e = index[i];
          // Reach is one step right and one step down. With x at 0 and sx 5, a contour starting at
          // X 6 waits for the next node. There is no limit upwards or to the left.
          if (e.Done || e.MaxY < y - sy || e.MinX > x + sx) continue;
          // Distance is taken to the upper left corner of the box. A contour that surrounds
          // another reaches further up and left, so it is taken before what it holds.
          const double d = std::hypot(double(e.MinX) - x, double(e.MaxY) - y);
          if (d < best) {
            best = d;
            chosen = i;
          }
        }
        if (chosen == index.size()) break;
        IndexEntry& outer = index[chosen];
        // The outer contour goes first, so group[0] is its start record, which the link further
        // down relies on.
        std::vector<Point> group(pts.begin() + outer.First, pts.begin() + outer.Last + 1);
        outer.Done = true;
        ReliefProgressStep(++done);
        for (size_t i = 0; i < index.size(); ++i) {
          IndexEntry& e = index[i];
          if (e.Done) continue;
          // The box comparison is cheap and spares most ray tests. Only the first point is then
          // tested, which is enough as long as contours do not cross each other.
          if (e.MinX < outer.MinX || e.MinY < outer.MinY || e.MaxX > outer.MaxX ||
              e.MaxY > outer.MaxY)
            continue;
          if (!FirstPointInside(pts, outer, pts[size_t(e.First)])) continue;
          group.insert(group.end(), pts.begin() + e.First, pts.begin() + e.Last + 1);
          e.Done = true;
        }
        SaveWorkRecords(kIslandGroupFile, group);
        const bool append = (flags & kIslandAppendContours) != 0;
        // Lines are laid along the longer side of the group: 30 wide and 80 high gives pi / 2,
        // lines along Y. This overwrites the angle in the caller's record.
        if (append && (flags & kIslandAlongLongerSide) && group.size() > 1) {
          float x0 = group[1].X, x1 = x0, y0 = group[1].Y, y1 = y0;
          for (size_t i = 1; i < group.size(); ++i) {
            const float x = group[i].X, y = group[i].Y;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
          }
          params.Angle = y1 - y0 > x1 - x0 ? float(std::numbers::pi / 2) : 0.0f;
        }
        HatchContours(kIslandGroupFile, kIslandLinesFile, colour, params, code);
        std::vector<Point> lines;
        if (code == kHatchDone) {
          lines = LoadWorkRecords<Point>(kIslandLinesFile);
          AppendPoints(lineFile, lines);
        }
        if (append) {
          Point last{};
          bool haveLast = false;
          for (size_t i = lines.size(); i-- > 0;)
            if (IsDraw(lines[i].Op)) {
              last = lines[i];
              haveLast = true;
              break;
            }
          // The contour follows its hatch lines. It is joined by a draw only if the lines are
          // linked and the way from the last line end crosses no contour edge; otherwise, or after
          // a failed hatch, it starts with a move.
          group[0].Op = code == kHatchDone && params.Linked != 0 && haveLast &&
                                !LinkCrossesGroup(group, last, group[0])
                            ? kOpDraw
                            : kOpMove;
          AppendPoints(lineFile, group);
        }
        // Leaves only the innermost loop; both grid loops test the code and end the sweep.
        if (code != kHatchDone) break;
      }
    }
  }
  EraseFileIfPresent(kIslandGroupFile);
  EraseFileIfPresent(kIslandLinesFile);
}

uint8_t HatchElementFile(const std::string& elementFile, int16_t colour, float step) {
  THatchParamRec p{};
  p.Step = step;
  p.Offset = step / 2.0f;
  p.Angle = 0.0f;
  p.BoxFromContours = 1;
  p.Linked = 1;
  p.OneDirection = 0;
  // Header and tool records stay out of the point copy.
  std::vector<Point> points;
  for (const TElementRec& r : LoadRecordList(elementFile)) {
    if (r.Op == kOpEmpty || r.Op == kOpBoxMin || r.Op == kOpBoxMax || r.Op == kOpHeader6 ||
        r.Op == kOpHeader7 || r.Op == kOpBlockEnd || (r.Op >= kOpToolFirst && r.Op <= kOpToolLast))
      continue;
    points.push_back({r.Op, r.X, r.Y});
  }
  SaveWorkRecords(kElementHatchPoints, points);
  uint8_t code = kHatchDone;
  HatchContours(kElementHatchPoints, kElementHatchLines, colour, p, code);
  if (code == kHatchDone) {
    // The new file is complete before it replaces the old one.
    std::vector<TElementRec> out;
    for (const Point& q : LoadWorkRecords<Point>(kElementHatchLines)) out.push_back({q.Op, q.X, q.Y, 0.0f});
    // Read again from the file because the point copy has lost Z and the header and tool records.
    const std::vector<TElementRec> old = LoadRecordList(elementFile);
    out.insert(out.end(), old.begin(), old.end());
    if (SaveWorkRecords(kElementHatchScratch, out))
      RenameWorkFile(kElementHatchScratch, elementFile);
    else
      EraseFileIfPresent(kElementHatchScratch);
  }
  EraseFileIfPresent(kElementHatchPoints);
  EraseFileIfPresent(kElementHatchLines);
  return code;
}

void PointFileToElementFile(const std::string& pointFile, const std::string& elementFile,
                            bool append) {
  CopyPointsToElements(pointFile, elementFile, append);
}

void ElementFileToPointFile(const std::string& elementFile, const std::string& pointFile,
                            bool append) {
  CopyElementsToPoints(elementFile, pointFile, append);
}

void RotateContourStart(const std::string& elementFile) {
  const std::vector<TElementRec> r = LoadRecordList(elementFile);
  size_t k = 0;
  for (size_t i = 1; i < r.size(); ++i)
    if (r[i].Y > r[k].Y || (r[i].Y == r[k].Y && r[i].X > r[k].X)) k = i;
  // Also covers an empty file and a contour that already starts at its highest point; neither is
  // rewritten.
  if (k == 0) return;
  std::vector<TElementRec> out(r.begin() + long(k), r.end());
  out[0].Op = kOpMove;
  // Record 0 is left out because it repeats the last one in a closed contour, and record k is
  // added again to close the new one. A B C D A with C highest becomes C D A B C.
  out.insert(out.end(), r.begin() + 1, r.begin() + long(k) + 1);
  std::string bak;
  MakeBakName(elementFile, bak);
  if (SaveWorkRecords(bak, out)) RenameWorkFile(bak, elementFile);
}

}  // namespace zarn
