/*
 * Splits the paths of an element file at the crossings of their segments, and builds outlines by
 * offsetting a contour, splitting the result and dropping the pieces that lie too near the source.
 * The records are cleaned, searched tile by tile and rewritten with a draw and a move at a
 * crossing. A crossing names its two segments by the index of their end records, so the cleaned
 * list must stay unchanged between search and rewrite. ReliefState carries Escape and overflow out
 * of the search. The outline functions share fixed work files, so the order of their steps
 * matters.
 */
#include "geometry/crossing_split.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/undo.h"
#include "geometry/contour_chaining.h"
#include "geometry/engine_files.h"
#include "foundation/silent_files.h"
#include "geometry/parallel_contour.h"
#include "geometry/vector_services.h"
#include "platform/canvas.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

using Records = std::vector<TElementRec>;

constexpr double kCleanStep = 0.002;
constexpr float kSameStep = 0.001f;
constexpr double kRunStartMargin = 0.0002;
constexpr double kOnSegmentEnd = 0.001;
constexpr double kOnSegmentLine = 0.0011;
constexpr double kRepeat = 0.0002;
constexpr size_t kMaxCrossings = 20000;
constexpr size_t kMaxTileEntries = 200001;
constexpr int16_t kStateEsc = 1;
constexpr int16_t kStateTooMany = 1101;
constexpr int16_t kMarkColour = 13;

bool IsPointOp(uint8_t op) { return op == kOpDraw || op == kOpMove || op == kOpDraw3D; }
bool IsDrawOp(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

double Dist(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }

// Point records from the first on, close draws and repeated moves dropped.
Records Clean(const Records& in) {
  Records out;
  for (const TElementRec& r : in) {
    if (!IsPointOp(r.Op) || !std::isfinite(r.X) || !std::isfinite(r.Y)) continue;
    // Only the last of several moves in a row starts a path, so it replaces the one before it.
    if (r.Op == kOpMove && !out.empty() && out.back().Op == kOpMove) {
      out.back() = r;
      continue;
    }
    // The step is measured from the last kept record, not the last one read, so tiny steps add up:
    // on a straight line with steps of 0.0015 every second point is kept.
    if (IsDrawOp(r.Op) && !out.empty() &&
        Dist(out.back().X, out.back().Y, r.X, r.Y) < kCleanStep)
      continue;
    out.push_back(r);
  }
  return out;
}

struct TileEntry {
  int32_t record;  // the segment's end record
  uint8_t op;      // 11 a run start, 10 a point
  double x, y;
};

struct Crossing {
  int32_t first, second;  // end records of the two segments
  double x, y;
};

struct Tile {
  double x1, y1, x2, y2;
  // Sets one bit for each side the point lies beyond, and gives 0 inside or on the edge. Two codes
  // with a common bit put the whole segment beyond that side.
  int Code(double x, double y) const {
    return (x < x1 ? 1 : 0) | (x > x2 ? 2 : 0) | (y < y1 ? 4 : 0) | (y > y2 ? 8 : 0);
  }
};

// Lists the segments near the tile as runs, so that a draw entry and the entry before it always
// form one segment. Both carry the index of the segment's end record.
void CollectTile(const Records& recs, const Tile& tile, std::vector<TileEntry>& list) {
  list.clear();
  bool havePrev = false;
  TElementRec prev{};
  for (size_t i = 0; i < recs.size(); ++i) {
    TElementRec r = recs[i];
    if (havePrev && IsDrawOp(r.Op) && std::fabs(r.X - prev.X) <= kSameStep &&
        std::fabs(r.Y - prev.Y) <= kSameStep) {
      // The skipped point takes over the op before it, so after a move the next draw still opens a
      // run.
      r.Op = prev.Op;
      prev = r;
      continue;
    }
    if (havePrev && IsDrawOp(r.Op)) {
      const int a = tile.Code(prev.X, prev.Y), b = tile.Code(r.X, r.Y);
      // The test is coarse: a segment passing outside a corner of the tile may be listed, which
      // costs time but adds no false crossing. Room for two entries is required so that a run
      // start is not stored without its end.
      if ((a & b) == 0 && list.size() + 2 <= kMaxTileEntries) {
        // A run goes on only if the previous point was inside the tile, because then the segment
        // ending there was listed and its end is the last entry.
        if (a != 0 || prev.Op == kOpMove || list.empty())
          list.push_back({int32_t(i), kOpMove, prev.X, prev.Y});
        list.push_back({int32_t(i), kOpDraw, r.X, r.Y});
      }
    }
    prev = r;
    havePrev = true;
  }
}

// The crossing of the segments p0-p1 and q0-q1 with both parameters in 0..1.
bool Cross(const TileEntry& p0, const TileEntry& p1, const TileEntry& q0, const TileEntry& q1,
           double& x, double& y) {
  const double dx1 = p1.x - p0.x, dy1 = p1.y - p0.y, dx2 = q1.x - q0.x, dy2 = q1.y - q0.y;
  const double den = dx1 * dy2 - dy1 * dx2;
  // Parallel segments give no crossing, even where they overlap.
  if (den == 0.0) return false;
  const double gx = q0.x - p0.x, gy = q0.y - p0.y;
  // For (0, 0)-(10, 0) and (4, -2)-(4, 2), den is 40, u = 16 / 40 = 0.4 and v = 20 / 40 = 0.5,
  // which puts the crossing at (4, 0).
  const double u = (gx * dy2 - gy * dx2) / den, v = (gx * dy1 - gy * dx1) / den;
  if (u < 0.0 || u > 1.0 || v < 0.0 || v > 1.0) return false;
  x = p0.x + u * dx1;
  y = p0.y + u * dy1;
  return true;
}

// The crossings of all tiles; false when the search stopped (ReliefState).
bool FindCrossings(const Records& recs, std::vector<Crossing>& found) {
  TBoxRec box;
  ResetBox(box);
  for (const TElementRec& r : recs) {
    const float x = r.X, y = r.Y;  // packed fields: no references
    if (x < box.Min.X) box.Min.X = x;
    if (y < box.Min.Y) box.Min.Y = y;
    if (x > box.Max.X) box.Max.X = x;
    if (y > box.Max.Y) box.Max.Y = y;
  }
  const int32_t k = CrossingTileCount(int64_t(recs.size()));
  std::vector<Tile> tiles;
  if (k < 2) {
    tiles.push_back({-10000, -10000, 10000, 10000});
  } else {
    const double w = (double(box.Max.X) - box.Min.X) / k, h = (double(box.Max.Y) - box.Min.Y) / k;
    for (int32_t row = 0; row < k; ++row) {
      const double bottom = box.Max.Y - h * (row + 1);
      for (int32_t col = 0; col < k; ++col) {
        const double left = box.Min.X + w * col;
        tiles.push_back({left, bottom, left + w, bottom + h});
      }
    }
    ReliefProgressStart(int32_t(tiles.size()));
  }
  std::vector<TileEntry> list;
  int32_t done = 0;
  for (const Tile& tile : tiles) {
    CollectTile(recs, tile, list);
    // Fewer than four entries cannot hold two segments that are not neighbours.
    for (size_t i = 1; list.size() >= 4 && i < list.size(); ++i) {
      if (list[i].op == kOpMove) continue;
      // Entry i + 1 is either a run start or the end of a segment that shares a point with this
      // one, so the partners begin at i + 2.
      for (size_t j = i + 2; j < list.size(); ++j) {
        if (list[j].op == kOpMove) continue;
        double x = 0, y = 0;
        if (!Cross(list[i - 1], list[i], list[j - 1], list[j], x, y)) continue;
        // The last segment of a closed contour meets the first one at the run start, and that
        // contact must not count as a crossing.
        const bool atRunStart =
            (list[i - 1].op == kOpMove && Dist(list[i - 1].x, list[i - 1].y, x, y) <= kRunStartMargin) ||
            (list[j - 1].op == kOpMove && Dist(list[j - 1].x, list[j - 1].y, x, y) <= kRunStartMargin);
        if (atRunStart) continue;
        // A pair is found again in each tile that lists both segments, and these repeats count
        // towards the limit. WriteSplit drops them later.
        if (found.size() >= kMaxCrossings) {
          ReliefState = kStateTooMany;
          return false;
        }
        found.push_back({list[i].record, list[j].record, x, y});
      }
      if (ReliefEscPressed()) {
        ReliefState = kStateEsc;
        return false;
      }
    }
    if (k >= 2) ReliefProgressStep(++done);
  }
  return true;
}

// The cleaned records, split at the crossings.
Records WriteSplit(const Records& recs, const std::vector<Crossing>& crossings) {
  // Both segments of a crossing have to be cut, so it is entered under the end record of each.
  std::vector<std::vector<size_t>> at(recs.size());
  for (size_t c = 0; c < crossings.size(); ++c) {
    at[size_t(crossings[c].first)].push_back(c);
    if (crossings[c].second != crossings[c].first) at[size_t(crossings[c].second)].push_back(c);
  }
  Records out;
  bool pending = false;
  TElementRec held{};
  // Where the current piece begins, at the last move or the last split. A crossing within kRepeat
  // of it is passed over, which removes repeats from several tiles and a second cut at a shared
  // point.
  double startX = 0, startY = 0;
  // The newest record is held back until the next call or the end of the loop, and the repeat test
  // below compares with it.
  auto emit = [&](const TElementRec& r) {
    if (pending) out.push_back(held);
    held = r;
    pending = true;
  };
  ReliefSetColor(platform::kRop2CopyPen, kMarkColour);
  for (size_t i = 0; i < recs.size(); ++i) {
    const TElementRec& r = recs[i];
    if (r.Op == kOpMove) {
      emit(r);
      startX = r.X;
      startY = r.Y;
      continue;
    }
    if (!at[i].empty() && i > 0) {
      const TElementRec& a = recs[i - 1];
      const double dx = double(r.X) - a.X, dy = double(r.Y) - a.Y, len2 = dx * dx + dy * dy;
      std::vector<size_t> open = at[i];
      // Takes the crossings by distance from the segment's start, whatever order the tiles gave.
      // From (0, 0) to (10, 0) with crossings at x = 7 and 4 it writes draw 4, move 4, draw 7,
      // move 7, and then the end draw 10. Crossings off the segment are never chosen, and the loop
      // ends when only those remain.
      for (;;) {
        size_t bestK = open.size();
        double bestD = INFINITY;
        for (size_t k = 0; k < open.size(); ++k) {
          const Crossing& c = crossings[open[k]];
          bool on = Dist(c.x, c.y, r.X, r.Y) <= kOnSegmentEnd;
          // A segment without length has no direction to project on, so only the end test applies
          // to it.
          if (!on && len2 > 0) {
            const double t = ((c.x - a.X) * dx + (c.y - a.Y) * dy) / len2;
            on = t >= -0.0001 && t <= 1.0 &&
                 std::fabs((c.x - a.X) * dy - (c.y - a.Y) * dx) / std::sqrt(len2) < kOnSegmentLine;
          }
          const double d = Dist(a.X, a.Y, c.x, c.y);
          if (on && d < bestD) bestD = d, bestK = k;
        }
        if (bestK == open.size()) break;
        const Crossing& c = crossings[open[bestK]];
        if (Dist(startX, startY, c.x, c.y) > kRepeat) {
          emit({kOpDraw, float(c.x), float(c.y), 0.0f});
          emit({kOpMove, float(c.x), float(c.y), 0.0f});
          startX = c.x;
          startY = c.y;
          ReliefMarker(1, float(c.x), float(c.y));
        }
        open.erase(open.begin() + long(bestK));
      }
    }
    // When a split falls on the segment's end, the held move already stands there and this draw
    // would have no length.
    if (pending && Dist(held.X, held.Y, r.X, r.Y) < kRepeat) continue;
    emit(r);
  }
  if (pending) out.push_back(held);
  return out;
}

bool SaveRecords(const std::string& name, const Records& recs) {
  TElementArray a;
  a.Count = a.Capacity = int32_t(recs.size());
  a.Records = std::make_unique<TElementRec[]>(std::max<size_t>(recs.size(), 1));
  std::copy(recs.begin(), recs.end(), a.Records.get());
  uint32_t written = 0;
  SaveElementArrayQuiet(name, a, written);
  return written == recs.size();
}

}  // namespace

// For 179 records the result is 1, while 180 give sqrt(180 / 80) = 1.5, which rounds to the even 2
// in the default rounding mode. Where b changes, the count falls from 11 at 9,999 records to 10 at
// 10,000.
int32_t CrossingTileCount(int64_t records) {
  if (records <= 0) return 1;
  const double b = records < 10000 ? 80.0 : 100.0;
  return std::max<int32_t>(1, int32_t(std::nearbyint(std::sqrt(double(records) / b))));
}

void SplitAtCrossings(const std::string& source, const std::string& target) {
  ReliefState = 0;
  TElementArray a;
  LoadElementArrayQuiet(source, a);
  Records recs(a.Records.get(), a.Records.get() + std::max(a.Count, 0));
  FreeElementArrayQuiet(a);
  // The state after loading is set aside so that it is not mistaken for a stop of the search. It
  // comes back at the end only if it is above 1 and the search left 0.
  const int16_t loadState = ReliefState;
  ReliefState = 0;
  // Shorter files are written as loaded, without cleaning.
  if (recs.size() >= 4) recs = Clean(recs);
  std::vector<Crossing> crossings;
  const bool searched = recs.size() >= 4 && FindCrossings(recs, crossings);
  SaveRecords(target, searched && !crossings.empty() ? WriteSplit(recs, crossings) : recs);
  if (ReliefState == 0 && loadState > 1) ReliefState = loadState;
}

void SplitAtCrossingsChecked(const std::string& source, const std::string& target,
                             uint8_t& exitCode) {
  SplitAtCrossings(source, target);
  exitCode = ReliefState <= 0 ? 0 : 3;
}

void WideLineOutline(const std::string& centreLine, const std::string& target, float width) {
  OffsetElementFile(centreLine, "VekAR3.TMP",
                    kParallelDraw | kParallelCleanUp | kParallelQuiet | kParallelPointSquare,
                    width / 2.0f);
  OffsetElementFile(centreLine, "VekAR2.TMP", kParallelDraw | kParallelCleanUp | kParallelQuiet,
                    -width / 2.0f);
  // Both sides must be in VekAR3.TMP before the split, so that crossings between them are found
  // too. After that VekAR2.TMP is free to take the split paths.
  if (!CopyFileBytesQuiet("VekAR2.TMP", "VekAR3.TMP", true)) {
    PendingErrorCode = kWorkFileWriteFailed;
    return;
  }
  uint8_t exitCode = 0;
  SplitAtCrossingsChecked("VekAR3.TMP", "VekAR2.TMP", exitCode);
  if (exitCode != 0) return;
  TBoxRec box;
  ScanFileBox(centreLine, box);
  const float largest = std::max({std::fabs(box.Min.X), std::fabs(box.Min.Y),
                                  std::fabs(box.Max.X), std::fabs(box.Max.Y)});
  // The limit lies a little under half the width, so that pieces at the full half width are kept.
  // It gives more room at large coordinates, where floats are coarser: for width 2 it is 2 / 2.01
  // = 0.995 near the origin and 2 / 2.5 = 0.8 beyond 5000.
  const float t = largest > 5000.0f ? 0.5f : largest > 500.0f ? 0.05f : 0.01f;
  DropSegmentsNearContourFile("VekAR2.TMP", target, centreLine, width / (t + 2.0f));
  // Nothing left is no error: chaining an empty file would report one.
  if (CountElementRecordsQuiet(target) > 0)
    ChainContours(target, kChainBridgeGaps | kChainNoWarning | kChainRepeated, 1, width / 2.0f);
}

void OutlineAtDistance(const std::string& source, const std::string& target, float distance) {
  SnapVectorFileToGrid(source, 0, 0.0005f);
  OffsetElementFile(source, "VekAR3.TMP", kParallelDraw | kParallelCleanUp, -distance);
  uint8_t exitCode = 0;
  SplitAtCrossingsChecked("VekAR3.TMP", "VekAR2.TMP", exitCode);
  if (exitCode != 0) return;
  // The margin of 0.0005 keeps the pieces at the full distance, so for 2 the limit is 1.9995. The
  // result goes to a work file because the target must survive an empty outline.
  DropSegmentsNearContourFile("VekAR2.TMP", "VekAR4.TMP", source, distance - 0.0005f);
  // An empty outline leaves the target as it is, without an error report.
  if (CountElementRecordsQuiet("VekAR4.TMP") == 0) return;
  ChainContours("VekAR4.TMP", kChainBridgeGaps | kChainNoWarning | kChainRepeated, 1, distance);
  // The target is written last, when the source is no longer needed, so both may be the same file,
  // as in OutlineCommand.
  if (CountElementRecordsQuiet("VekAR4.TMP") > 0 && !CopyFileBytesQuiet("VekAR4.TMP", target, false))
    PendingErrorCode = kWorkFileWriteFailed;
}

// The snapshot has to come first because the outline replaces the selection file itself.
void OutlineCommand() {
  SaveUndo(3);
  OutlineAtDistance(kSelectionFile, kSelectionFile, 2.0f);
}

}  // namespace zarn
