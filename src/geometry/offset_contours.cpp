/*
 * Turns the boundaries held in OffsetEngine into offset lines at a given distance. OffsetContours
 * rebuilds the segments from Points, fetches each one's slice of Bounds through Index and has
 * CutSegment cut it at the level; Output drops repeated points, draws if asked and collects the
 * records that are saved at the end. With a second distance, WriteCornerPieces compares the cuts
 * at both levels and keeps only what the first leaves over. The two functions at the end run this
 * and pass the pieces to AssemblePieces, so OffsetEngine must be filled before any of them is
 * called.
 */
#include "geometry/offset_contours.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_records.h"
#include "geometry/engine_files.h"
#include "geometry/offset_preparation.h"
#include "geometry/piece_assembly.h"
#include "platform/canvas.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr double kSameRecord = 0.001;    // result points this close to the last one are dropped
constexpr double kEndNear = 0.0008;      // a boundary ending this near the corner ends there
constexpr double kSpanWidening = 0.000001;
constexpr size_t kSecondLevelMax = 4259;  // level-R2 records of one segment
constexpr size_t kCrossingsMax = 8192;    // remembered piece starts and ends

struct XY {
  double x = 0, y = 0;
};

// One output point of CutSegment. For boundary points z is T divided by the level, 0 to 1 for T
// from 0 up to the level; piece starts and ends carry 1.
struct Cut {
  uint8_t op;
  XY p;
  float z;
  int8_t kind;  // 0 boundary point, 1 piece start, -1 piece end
};

// Where the line a -> b meets the line g0 -> g1; b when they are parallel.
XY MeetLine(XY a, XY b, XY g0, XY g1) {
  const double ux = b.x - a.x, uy = b.y - a.y, wx = g1.x - g0.x, wy = g1.y - g0.y;
  const double det = ux * wy - uy * wx;
  if (det == 0.0 || !std::isfinite(det)) return b;
  // s is not limited to 0..1, so the meeting point may lie beyond b: a (0, 0), b (0, 2) and the
  // line y = 5 give s = 2.5 and the point (0, 5).
  const double s = ((g0.x - a.x) * wy - (g0.y - a.y) * wx) / det;
  return {a.x + s * ux, a.y + s * uy};
}

// The cut of one segment's boundary at the level (distance = level * D).
void CutSegment(XY v0, XY v1, const std::vector<TEngineVertexRec>& b, double level,
                double distance, uint8_t side, bool crossingsOnly, std::vector<Cut>& out) {
  // Walks the boundary and notes where T crosses the level. While T is above it, the offset line
  // itself is the result, so only the piece's start and end are written; while it is not, the
  // boundary points are written, unless crossingsOnly is set. An empty boundary or a segment of no
  // length gives no cuts.
  out.clear();
  const size_t count = b.size();
  if (count == 0) return;
  const double dx = v1.x - v0.x, dy = v1.y - v0.y;
  const double len = std::hypot(dx, dy);
  if (len == 0.0) return;
  // The segment's normal, scaled to the distance: (0, 0) -> (10, 0) at distance 2 gives (0, 2), so
  // the offset line is y = 2, or y = -2 with side set.
  double nx = -dy * distance / len, ny = dx * distance / len;
  if (side != 0) {
    nx = -nx;
    ny = -ny;
  }
  const XY g0{v0.x + nx, v0.y + ny}, g1{v1.x + nx, v1.y + ny};
  auto pt = [&b](size_t k) { return XY{b[k].X, b[k].Y}; };
  const double r = level;
  auto zOf = [r](double t) { return float(r != 0.0 ? t / r : 0.0); };
  bool above;
  // T equal to the level counts as not above, here and in both tests of the loop; so the state
  // stays in step, and tk and tn differ wherever a crossing is computed.
  if (b[0].T > r) {
    out.push_back({kOpMove, MeetLine(v0, pt(0), g0, g1), 1.0f, 1});
    above = true;
  } else {
    if (!crossingsOnly) out.push_back({kOpMove, pt(0), zOf(b[0].T), 0});
    above = false;
  }
  for (size_t k = 0; k + 1 < count; ++k) {
    const double tk = b[k].T, tn = b[k + 1].T;
    auto crossing = [&]() {
      // Linear along the edge: tk 0.4, tn 0.8 and level 0.5 give u = 0.25, a quarter of the way.
      const double u = (tk - r) / (tk - tn);
      return XY{b[k].X + u * (b[k + 1].X - b[k].X), b[k].Y + u * (b[k + 1].Y - b[k].Y)};
    };
    if (!above) {
      if (!crossingsOnly) out.push_back({kOpDraw, pt(k), zOf(tk), 0});
      if (tk <= r && r < tn) {
        // With crossings only, no boundary line leads up to this point, so the piece must open
        // with a move.
        out.push_back({uint8_t(crossingsOnly ? kOpMove : kOpDraw), crossing(), 1.0f, 1});
        above = true;
      }
    } else if (tk > r && r >= tn) {
      out.push_back({kOpDraw, crossing(), 1.0f, -1});
      above = false;
    }
  }
  const XY last = pt(count - 1);
  if (above) {
    // A last point almost on v1 would give MeetLine no usable direction, so no end is added then.
    if (std::fabs(last.x - v1.x) > kEndNear || std::fabs(last.y - v1.y) > kEndNear)
      out.push_back({kOpDraw, MeetLine(v1, last, g0, g1), 1.0f, -1});
  } else if (!crossingsOnly) {
    out.push_back({kOpDraw, last, zOf(b[count - 1].T), 0});
  }
}

class Output {
 public:
  Output(int16_t pen, double same) : pen_(pen), same_(same) {}

  // Compares with the last record kept, not the last one offered, so small steps add up: with
  // 0.001, steps of 0.0004 are dropped twice and kept at 0.0012. A move onto the last point is
  // dropped too, which joins the two pieces. The first segment of a contour skips the test.
  void Put(uint8_t op, XY p, float z, bool firstSegment) {
    if (!firstSegment && !records_.empty()) {
      const TElementRec& l = records_.back();
      if (std::fabs(p.x - l.X) <= same_ && std::fabs(p.y - l.Y) <= same_) return;
    }
    records_.push_back({op, float(p.x), float(p.y), z});
    if (pen_ >= 0 && PendingErrorCode >= -1) {
      if (op == kOpMove) {
        ReliefMoveTo(float(p.x), float(p.y));
      } else {
        ReliefLineTo(float(p.x), float(p.y));
      }
    }
  }
  bool Empty() const { return records_.empty(); }
  const std::vector<TElementRec>& Records() const { return records_; }

 private:
  int16_t pen_;
  double same_;
  std::vector<TElementRec> records_;
};

// A remembered level-R crossing: its point and the point of its chord on the
// segment (replaced by the chord's meeting with the level-R2 path).
struct Crossing {
  XY at, chord;
};

// The foot of p on v0 -> v1 after moving back by the normal of length r,
// held within the segment.
XY ChordFoot(XY p, XY v0, XY v1) {
  const double dx = v1.x - v0.x, dy = v1.y - v0.y;
  const double l2 = dx * dx + dy * dy;
  if (l2 == 0.0) return v0;
  // For (0, 0) -> (10, 0) and p (12, 3) the share 1.2 is held at 1, giving (10, 0).
  const double s = std::clamp(((p.x - v0.x) * dx + (p.y - v0.y) * dy) / l2, 0.0, 1.0);
  return {v0.x + s * dx, v0.y + s * dy};
}

// Where the chord a -> b meets the edge p -> q (within its span widened a
// little); false when it does not.
bool ChordMeetsEdge(XY a, XY b, XY p, XY q, XY& at) {
  const double ux = b.x - a.x, uy = b.y - a.y, wx = q.x - p.x, wy = q.y - p.y;
  const double det = ux * wy - uy * wx;
  if (det == 0.0) return false;
  const double s = ((p.x - a.x) * wy - (p.y - a.y) * wx) / det;
  const double t = ((p.x - a.x) * uy - (p.y - a.y) * ux) / det;
  // Only the position on the edge is tested; the chord counts as an endless line. The widening
  // keeps rounding from losing a meeting at a corner shared by two edges.
  if (t < -kSpanWidening || t > 1.0 + kSpanWidening) return false;
  (void)s;
  at = {p.x + t * wx, p.y + t * wy};
  return true;
}

// Second-distance mode: the level-R2 pieces of one segment that lie outside
// the level-R pieces go to the second output.
void WriteCornerPieces(const std::vector<Cut>& high, const std::vector<Cut>& low, XY v0, XY v1,
                       Output& second, std::vector<Crossing>& ends,
                       std::vector<Crossing>& starts) {
  // Follows the level-R crossings along the segment and splits the level-R2 path where their
  // chords meet it: an end reopens the output there, a start closes it. Both edge and written only
  // move forward, which relies on both lists running in the same direction.
  bool anyStart = false;
  for (const Cut& c : high)
    if (c.kind == 1) anyStart = true;
  // No level-R piece starts here, so nothing covers the level-R2 path and it is kept whole.
  if (!anyStart) {
    for (const Cut& c : low) second.Put(c.op, c.p, 1.0f, false);
    return;
  }
  size_t edge = 0;   // the level-R2 edge low[edge] -> low[edge + 1] is current
  size_t written = 0;  // level-R2 records written so far
  bool lastWasEnd = false;
  for (const Cut& c : high) {
    if (c.kind == 0) continue;
    Crossing cr{c.p, ChordFoot(c.p, v0, v1)};
    XY at;
    bool met = false;
    for (; edge + 1 < low.size(); ++edge) {
      // The step to a move is a gap between two pieces, not a line that can be met.
      if (low[edge + 1].op != kOpDraw) continue;
      if (ChordMeetsEdge(cr.at, cr.chord, low[edge].p, low[edge + 1].p, at)) {
        met = true;
        break;
      }
    }
    if (c.kind < 0) {
      if (met) {
        second.Put(kOpMove, at, 1.0f, false);
        cr.chord = at;
        // low[edge] lies before the split, so output resumes with the record after it.
        written = edge + 1;
      }
      if (ends.size() < kCrossingsMax) ends.push_back(cr);
      lastWasEnd = true;
    } else {
      // A start whose chord meets nothing lets the whole rest of the path through.
      const size_t upTo = met ? edge + 1 : low.size();
      for (; written < upTo; ++written) second.Put(low[written].op, low[written].p, 1.0f, false);
      if (met) {
        second.Put(kOpDraw, at, 1.0f, false);
        cr.chord = at;
      }
      if (starts.size() < kCrossingsMax) starts.push_back(cr);
      lastWasEnd = false;
    }
  }
  // After a final end the path is still open, so its tail is written as well.
  if (lastWasEnd)
    for (; written < low.size(); ++written) second.Put(low[written].op, low[written].p, 1.0f, false);
}

}  // namespace

// Serves as the drop tolerance of the second output and as the greatest gap at which ends and
// starts are paired. Index 1 and unknown values give 0.002.
float OffsetSpacing(int16_t index) {
  switch (index) {
    case 2: return 0.0025f;
    case 3: return 0.001f;
    case 4: return 0.0005f;
    case 5: return 0.0002f;
    default: return 0.002f;
  }
}

void OffsetContours(const std::string& second, const std::string& result, uint8_t side,
                    float maxDistance, float distance, float secondDistance,
                    uint8_t crossingsOnly, int16_t pen, int16_t spacingIndex) {
  if (pen >= 0) ReliefSetColor(platform::kRop2CopyPen, pen);
  const std::vector<TEngineVertexRec>& points = OffsetEngine.Points;
  // The second stage's boundaries, as it left them in memory.
  const std::vector<TEngineVertexRec>& bounds = OffsetEngine.Bounds;
  const std::vector<int32_t>& index = OffsetEngine.Index;
  const bool corners = secondDistance > 0.0f;
  const double d = maxDistance;
  // Levels are shares of the maximum distance, the scale T is compared on: distance 2 of 5 gives
  // 0.4. A maximum of 0 gives level 0 instead of a division by zero.
  const double level = d != 0.0 ? double(float(distance / maxDistance)) : 0.0;
  const double level2 = corners && d != 0.0 ? double(float(secondDistance / maxDistance)) : 0.0;
  const bool only = crossingsOnly != 0;
  Output out(pen, kSameRecord);
  Output cornerOut(pen, OffsetSpacing(spacingIndex));
  std::vector<Crossing> ends, starts;

  std::vector<TEngineVertexRec> boundary;
  std::vector<Cut> high, low;
  if (!points.empty()) {
    XY first{points[0].X, points[0].Y}, v1 = first;
    bool contourEnded = true;
    size_t segment = 0;
    for (size_t k = 1; k < points.size(); ++k) {
      const XY v0 = contourEnded ? first : v1;
      const bool firstSegment = contourEnded;
      XY next{points[k].X, points[k].Y};
      // A move-to closes the contour before it. Points move A, draw B, draw C, move D yield the
      // segments A-B, B-C and C-A, and D becomes the next start. Each point after the first thus
      // makes exactly one segment, which keeps segment in step with Index.
      if (points[k].Op == kOpMove) {
        v1 = first;
        first = next;
        contourEnded = true;
      } else {
        v1 = next;
        contourEnded = false;
      }
      // The segment's boundary points, as far as the index and the file hold them.
      boundary.clear();
      if (segment + 1 < index.size()) {
        // The slice runs up to but not including the next index entry, and is clamped to the
        // points that exist.
        const int64_t from = std::max<int32_t>(index[segment], 0);
        const int64_t to = std::min<int64_t>(index[segment + 1], int64_t(bounds.size()));
        for (int64_t j = from; j < to; ++j) boundary.push_back(bounds[size_t(j)]);
      }
      ++segment;
      // CutSegment needs an edge, so a lone point gets a partner with the same T, shifted parallel
      // to the segment: dx 4 and dy 2 shift it by 0.001 and 0.0005.
      if (boundary.size() == 1) {
        const double dx = v1.x - v0.x, dy = v1.y - v0.y;
        const double big = std::fabs(dx) > std::fabs(dy) ? dx : dy;
        TEngineVertexRec extra = boundary[0];
        if (big != 0.0) {
          extra.X += dx / (1000.0 * big);
          extra.Y += dy / (1000.0 * big);
        }
        boundary.push_back(extra);
      }
      CutSegment(v0, v1, boundary, level, level * d, side, only, high);
      if (!corners) {
        for (const Cut& c : high) out.Put(c.op, c.p, c.z, firstSegment);
        continue;
      }
      CutSegment(v0, v1, boundary, level2, level2 * d, side, true, low);
      if (low.size() > kSecondLevelMax) low.resize(kSecondLevelMax);
      WriteCornerPieces(high, low, v0, v1, cornerOut, ends, starts);
    }
  }
  if (corners) {
    const double spacing = OffsetSpacing(spacingIndex);
    // An end and a start at the same spot mean that two level-R pieces join there, so a short line
    // links their chord points. Each start is used once: the last one takes its place, which is
    // harmless as the search stops there.
    for (const Crossing& e : ends) {
      for (size_t s = 0; s < starts.size(); ++s) {
        if (std::fabs(starts[s].at.x - e.at.x) <= spacing &&
            std::fabs(starts[s].at.y - e.at.y) <= spacing) {
          cornerOut.Put(kOpMove, starts[s].chord, 1.0f, false);
          cornerOut.Put(kOpDraw, e.chord, 1.0f, false);
          starts[s] = starts.back();
          starts.pop_back();
          break;
        }
      }
    }
    SaveStageRecords(second, cornerOut.Records());
  }
  // With a second distance the result file is still written, but empty.
  SaveStageRecords(result, corners ? std::vector<TElementRec>{} : out.Records());
}

void OffsetAndAssemble(const std::string& name, const std::string& target, uint8_t side,
                       float maxDistance, float distance, uint8_t unused, int16_t pen) {
  OffsetContours(name, kOffsetPiecesFile, side, maxDistance, distance, 0.0f, 1, pen, 1);
  // Pieces that could not be written must not be assembled.
  if (PendingErrorCode == kWorkFileWriteFailed) return;
  AssemblePieces(kOffsetPiecesFile, target, unused, distance);
}

void OffsetCornerPieces(uint8_t side, int16_t pen, int16_t spacingIndex, float maxDistance,
                        float distance, float secondDistance) {
  OffsetContours(kCornerPiecesFile, kOffsetPiecesFile, side, maxDistance, distance,
                 secondDistance, 1, pen, spacingIndex);
  if (PendingErrorCode == kWorkFileWriteFailed) return;
  // A failed write has already returned with its code kept; any other code is cleared so that the
  // assembly starts without one.
  PendingErrorCode = 0;
  AssemblePieces("VekAR1.ECK", kCornerContoursFile, 0, secondDistance);
}

}  // namespace zarn
