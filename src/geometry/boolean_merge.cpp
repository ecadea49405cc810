#include "geometry/boolean_merge.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "drawing/contour_tool_files.h"
#include "drawing/element_utils.h"
#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/selection_parking.h"
#include "foundation/held_aside.h"
#include "drawing/undo.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/contour_chaining.h"
#include "geometry/merge_dialog.h"
#include "geometry/record_appends.h"
#include "geometry/record_lists.h"
#include "geometry/segment_index.h"
#include "geometry/tool_radius_correction.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/info_panel.h"
#include "ui/pointer_input.h"
#include "ui/relief_bridge.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

HelixPathWriter WriteHelixPathHook;

namespace {

constexpr const char* kPiecesFile = "VekAR2.TMP";
// The picked sets are held here, renamed from the selection, until the
// result or they themselves are back in the layer; no work file of the
// merge or the chaining uses these names.
constexpr const char* kSetAFile = "VekARA.TMP";
constexpr const char* kSetBFile = "VekARB.TMP";
// The merge reads copies of the sets, in which pen-up marks become moves:
// the held set files stay as their holds recorded them. The result is built
// in a work file of its own, not in the selection file.
constexpr const char* kSetACopyFile = "VekAR4.TMP";
constexpr const char* kSetBCopyFile = "VekAR5.TMP";
constexpr const char* kMergeResultFile = "VekAR7.TMP";
constexpr const char* kSpiralFile = "VekAR8.TMP";
constexpr const char* kSpiralBoundsFile = "VekAR9.TMP";
constexpr const char* kSpiralPiecesFile = "VekAR11.TMP";
constexpr const char* kSpiralScratchFile = "VekAR10.TMP";
constexpr double kPieceGap = 0.001;
// A point this close to a segment lies on it (float coordinates of a few
// hundred millimetres carry about this much rounding).
constexpr double kOnEdge = 0.0002;
// How far beside a shared edge the two sets are looked at.
constexpr double kSideStep = 0.001;
// Esc is looked for after this many records.
constexpr size_t kEscEvery = 4096;
constexpr int16_t kSetAColour = 10;
constexpr int16_t kSetBColour = 9;
constexpr int16_t kCrossingColour = 12;

bool IsHeaderOp(uint8_t op) {
  return op == 1 || op == 5 || op == 6 || op == 7 || op == 9 ||
         (op >= kOpToolFirst && op <= kOpToolLast);
}
bool IsDrawOp(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

// True when the point lies on the segment (within kOnEdge).
bool OnSegment(double x, double y, const SegmentIndex::Segment& s) {
  const double dx = s.X1 - s.X0, dy = s.Y1 - s.Y0, l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((x - s.X0) * dx + (y - s.Y0) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(x - s.X0 - t * dx, y - s.Y0 - t * dy) <= kOnEdge;
}

struct Crossing {
  double T, X, Y;
};

// Cuts every segment of the source at its crossings with the indexed set.
bool SplitRecords(const SegmentIndex& index, const std::vector<TElementRec>& in,
                  std::vector<TElementRec>& out, bool show) {
  out.reserve(in.size() + in.size() / 4);
  const auto& segs = index.Segments();
  std::vector<Crossing> found;
  TElementRec cur{};
  bool haveCur = false;
  for (size_t i = 0; i < in.size(); ++i) {
    const TElementRec& r = in[i];
    if ((i + 1) % kEscEvery == 0 && CheckEscAbort()) return false;
    if (IsHeaderOp(r.Op)) {
      out.push_back(r);
      continue;
    }
    if (r.Op == kOpMove) {
      out.push_back(r);
      cur = r;
      haveCur = true;
      continue;
    }
    if (!IsDrawOp(r.Op)) continue;
    if (!haveCur) {
      out.push_back(r);
      cur = r;
      haveCur = true;
      continue;
    }
    const double px = cur.X, py = cur.Y, ex = r.X, ey = r.Y;
    const double dx = ex - px, dy = ey - py, len2 = dx * dx + dy * dy;
    // An end of the other set's segment that lies on this one cuts it there:
    // where the two sets share part of an edge, the shared part becomes a
    // piece of its own (the crossing test below sees no parallel segments).
    auto cutAtEnd = [&](double qx, double qy) {
      if (len2 == 0) return;
      const double t = ((qx - px) * dx + (qy - py) * dy) / len2;
      if (!(t > 0 && t < 1)) return;
      const double fx = px + t * dx, fy = py + t * dy;
      if (std::hypot(qx - fx, qy - fy) <= kOnEdge) found.push_back({t, fx, fy});
    };
    found.clear();
    const double bx0 = std::min(px, ex) - kOnEdge, by0 = std::min(py, ey) - kOnEdge;
    const double bx1 = std::max(px, ex) + kOnEdge, by1 = std::max(py, ey) + kOnEdge;
    index.ForEachNear(bx0, by0, bx1, by1,
                      [&](uint32_t k) {
                        const SegmentIndex::Segment& s = segs[k];
                        // A cell shares more than its segments' boxes: one
                        // that stays apart from this one's box can neither
                        // cross it nor end on it.
                        if (std::max(s.X0, s.X1) < bx0 || std::min(s.X0, s.X1) > bx1 ||
                            std::max(s.Y0, s.Y1) < by0 || std::min(s.Y0, s.Y1) > by1)
                          return;
                        cutAtEnd(s.X0, s.Y0);
                        cutAtEnd(s.X1, s.Y1);
                        // So does this segment's own end where it lies on
                        // the other set's segment: a shared part ends there.
                        if (OnSegment(ex, ey, s)) found.push_back({1, ex, ey});
                        const double sx = s.X1 - s.X0, sy = s.Y1 - s.Y0;
                        const double den = dx * sy - dy * sx;
                        if (den == 0) return;
                        const double qx = s.X0 - px, qy = s.Y0 - py;
                        const double t = (qx * sy - qy * sx) / den;
                        const double u = (qx * dy - qy * dx) / den;
                        if (t < 0 || t > 1 || u < 0 || u > 1) return;
                        found.push_back({t, px + t * dx, py + t * dy});
                      });
    std::sort(found.begin(), found.end(),
              [](const Crossing& a, const Crossing& b) { return a.T < b.T; });
    double sx = px, sy = py, sz = cur.Z;
    double threshold = 0;
    for (const Crossing& c : found) {
      const double d = std::hypot(c.X - sx, c.Y - sy);
      if (!(d > threshold)) continue;
      if (show) MarkPointSquare(3, float(c.X), float(c.Y));
      if (d > kPieceGap) {
        const float z = r.Op == kOpDraw3D ? float(cur.Z + c.T * (double(r.Z) - cur.Z)) : 0.0f;
        out.push_back(TElementRec{r.Op, float(c.X), float(c.Y), z});
        sx = c.X;
        sy = c.Y;
        sz = z;
      }
      out.push_back(TElementRec{kOpMove, float(sx), float(sy), 0});
      if (r.Op == kOpDraw3D) out.push_back(TElementRec{kOpDraw3D, float(sx), float(sy), float(sz)});
      threshold = kPieceGap;
    }
    out.push_back(r);
    cur = r;
  }
  return true;
}

// A set of a merge: its records, read once, and its segment indexes, each
// built once for both passes. The framed index holds the frame of the
// merge in front of the records (a pass that keeps what lies outside the
// other set asks inside the frame less the set).
class MergeSet {
 public:
  MergeSet(const std::string& name, const TBoxRec& box, bool framedNext)
      : records_(LoadRecordList(name)), box_(box), framedNext_(framedNext) {
    // A list that starts with a draw-to joins the frame's last corner in
    // the framed index: that index then answers for the set no more.
    framedAnswers_ = records_.empty() || !IsDrawOp(records_[0].Op);
  }

  const std::vector<TElementRec>& Records() const { return records_; }

  const SegmentIndex& Plain() {
    if (!plain_) plain_ = std::make_unique<SegmentIndex>(Segments(false));
    return *plain_;
  }
  const SegmentIndex& Framed() {
    if (!framed_) framed_ = std::make_unique<SegmentIndex>(Segments(true));
    return *framed_;
  }
  // Whether a point beside a piece lies inside the set. Every such point
  // lies inside the frame, whose one crossing turns the framed index's
  // answer round, so whichever index the other pass needs answers here too.
  bool Inside(double x, double y) {
    if (!plain_ && framedAnswers_ && (framed_ || framedNext_)) return !Framed().PointInside(x, y);
    return Plain().PointInside(x, y);
  }

 private:
  std::vector<SegmentIndex::Segment> Segments(bool framed) const {
    std::vector<TElementRec> frame;
    if (framed) {
      const float x0 = box_.Min.X, y0 = box_.Min.Y, x1 = box_.Max.X, y1 = box_.Max.Y;
      frame = {{kOpMove, x0, y0, 0}, {kOpDraw, x1, y0, 0}, {kOpDraw, x1, y1, 0},
               {kOpDraw, x0, y1, 0}, {kOpDraw, x0, y0, 0}};
    }
    std::vector<SegmentIndex::Segment> segments;
    segments.reserve(frame.size() + records_.size());
    // As SegmentIndex takes them from one list of the frame and the set: a
    // draw-to after a point.
    const TElementRec* previous = nullptr;
    auto add = [&](const TElementRec& r) {
      if (previous && IsDrawOp(r.Op) && (IsDrawOp(previous->Op) || previous->Op == kOpMove))
        segments.push_back({previous->X, previous->Y, r.X, r.Y});
      previous = &r;
    };
    for (const TElementRec& r : frame) add(r);
    for (const TElementRec& r : records_) add(r);
    return segments;
  }

  std::vector<TElementRec> records_;
  TBoxRec box_;
  bool framedNext_;  // the other pass indexes this set with the frame
  bool framedAnswers_ = true;
  std::unique_ptr<SegmentIndex> plain_, framed_;
};

// How a merge pass treats the pieces that run along an edge of the other
// set. There the even-odd test of the midpoint cannot tell inside from
// outside; instead the result is looked at just beside the piece on either
// side, and the piece is kept once when the result differs across it.
struct SharedEdgeRule {
  MergeSet* Self = nullptr;                        // the source set
  uint8_t ModeSelf = kMergeNothing;   // the pass's mode (the index holds the frame in mode 2)
  uint8_t ModeOther = kMergeNothing;  // the other set's pass; nothing for a single pass
  bool FirstPass = true;              // the source is set A
};

// True when the segment runs along a segment of the indexed set.
bool RunsAlongOtherSet(const SegmentIndex& index, double x0, double y0, double x1, double y1) {
  const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
  bool along = false;
  const auto& segs = index.Segments();
  index.ForEachNear(mx - kOnEdge, my - kOnEdge, mx + kOnEdge, my + kOnEdge, [&](uint32_t k) {
    if (along) return;
    const SegmentIndex::Segment& s = segs[k];
    const double sx = s.X1 - s.X0, sy = s.Y1 - s.Y0, l2 = sx * sx + sy * sy;
    if (l2 == 0) return;
    const double l = std::sqrt(l2);
    // Both ends on the segment's line, the midpoint within the segment.
    auto lineGap = [&](double x, double y) {
      return std::fabs((x - s.X0) * sy - (y - s.Y0) * sx) / l;
    };
    if (lineGap(x0, y0) > kOnEdge || lineGap(x1, y1) > kOnEdge) return;
    const double t = ((mx - s.X0) * sx + (my - s.Y0) * sy) / l2;
    along = t * l > -kOnEdge && (t - 1) * l < kOnEdge;
  });
  return along;
}

class SharedEdgeJudge {
 public:
  SharedEdgeJudge(const SegmentIndex& other, const SharedEdgeRule& rule)
      : other_(other), rule_(rule) {}

  // Whether the piece whose first segment runs from (x0, y0) to (x1, y1)
  // along the other set belongs to the result.
  bool Keep(double x0, double y0, double x1, double y1) {
    bool sL, sR, oL, oR;
    Beside(x0, y0, x1, y1, sL, sR, oL, oR);
    const bool outsidePass = rule_.ModeSelf == kMergeKeepOutside;
    if (rule_.ModeOther == kMergeNothing) {
      // A path without an inside of its own: on the edge counts as inside.
      if (sL == sR) return !outsidePass;
      auto result = [&](bool s, bool o) { return s && (o != outsidePass); };
      return result(sL, oL) != result(sR, oR);
    }
    // Both sets hold a copy of the shared piece: set A's pass keeps it.
    if (!rule_.FirstPass) return false;
    return Result(sL, oL) != Result(sR, oR);
  }

  // Whether the result of a merge of both sets lies to the left of the
  // segment (a kept piece's first).
  bool ResultOnLeft(double x0, double y0, double x1, double y1) {
    bool sL, sR, oL, oR;
    Beside(x0, y0, x1, y1, sL, sR, oL, oR);
    return Result(sL, oL);
  }

 private:
  // The source set (s) and the other set (o) just left and right of the
  // segment's middle.
  void Beside(double x0, double y0, double x1, double y1, bool& sL, bool& sR, bool& oL, bool& oR) {
    const double len = std::hypot(x1 - x0, y1 - y0);
    const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    const double nx = -(y1 - y0) / len * kSideStep, ny = (x1 - x0) / len * kSideStep;
    // In mode 2 the index holds the frame: inside it is outside the set.
    const bool outsidePass = rule_.ModeSelf == kMergeKeepOutside;
    oL = other_.PointInside(mx + nx, my + ny) != outsidePass;
    oR = other_.PointInside(mx - nx, my - ny) != outsidePass;
    sL = rule_.Self->Inside(mx + nx, my + ny);
    sR = rule_.Self->Inside(mx - nx, my - ny);
  }

  // The merge of both sets at a point inside the source (s) or the other
  // set (o).
  bool Result(bool s, bool o) const {
    const bool a = rule_.FirstPass ? s : o, b = rule_.FirstPass ? o : s;
    const uint8_t modeA = rule_.FirstPass ? rule_.ModeSelf : rule_.ModeOther;
    const uint8_t modeB = rule_.FirstPass ? rule_.ModeOther : rule_.ModeSelf;
    if (modeA == kMergeKeepOutside && modeB == kMergeKeepOutside) return a || b;
    return (a != (modeB == kMergeKeepOutside)) && (b != (modeA == kMergeKeepOutside));
  }

  const SegmentIndex& other_;
  const SharedEdgeRule& rule_;
};

// Turns every kept piece so that the result lies on its left: where pieces
// of both sets meet at one point, the chaining can then follow each outline
// without crossing over to another one turned the other way.
void OrientPieces(std::vector<TElementRec>& kept, SharedEdgeJudge& judge) {
  size_t i = 0;
  while (i < kept.size()) {
    if (kept[i].Op != kOpMove) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < kept.size() && IsDrawOp(kept[end].Op)) ++end;
    for (size_t k = i + 1; k < end; ++k) {
      const double x0 = kept[k - 1].X, y0 = kept[k - 1].Y, x1 = kept[k].X, y1 = kept[k].Y;
      if (x0 == x1 && y0 == y1) continue;
      if (!judge.ResultOnLeft(x0, y0, x1, y1)) {
        const uint8_t op = kept[i + 1].Op;
        std::reverse(kept.begin() + long(i), kept.begin() + long(end));
        for (size_t j = i; j < end; ++j) kept[j].Op = op;
        kept[i].Op = kOpMove;
        kept[i].Z = 0;
      }
      break;
    }
    i = end;
  }
}

// Keeps the pieces whose first segment's midpoint lies inside the set. A
// first segment of no length does not decide: the first one that has a
// length does (its midpoint does not lie on the crossing the piece began
// at); a piece without length is dropped.
void KeepRecords(const SegmentIndex& index, const std::vector<TElementRec>& pieces,
                 std::vector<TElementRec>& out, int16_t background, int16_t colour,
                 SharedEdgeJudge* judge = nullptr) {
  const bool draw = colour >= 0;
  size_t blockStart = SIZE_MAX;
  TElementRec start{};
  std::vector<TElementRec> held;  // the piece's records until it is decided
  bool haveStart = false, decided = false, keep = false;
  auto decide = [&](const TElementRec& r) {
    decided = true;
    const double x0 = start.X, y0 = start.Y, x1 = r.X, y1 = r.Y;
    if (judge && (x0 != x1 || y0 != y1) && RunsAlongOtherSet(index, x0, y0, x1, y1)) {
      keep = judge->Keep(x0, y0, x1, y1);
    } else {
      keep = index.PointInside((x0 + x1) / 2, (y0 + y1) / 2);
    }
    if (keep) out.push_back(start);
    if (draw) {
      ReliefSetColor(platform::kRop2CopyPen, keep ? colour : background);
      DrawElementSimple(start);
    }
    for (const TElementRec& h : held) {
      if (keep) out.push_back(h);
      if (draw) DrawElementSimple(h);
    }
    held.clear();
  };
  // A piece of no length (a cut at the end of a path) is part of no outline.
  auto finishPiece = [&]() { held.clear(); };
  for (const TElementRec& r : pieces) {
    if (r.Op == 1) {
      finishPiece();
      haveStart = false;
      blockStart = out.size();
      out.push_back(r);
    } else if (r.Op == 9) {
      finishPiece();
      haveStart = false;
      out.push_back(r);
      if (blockStart != SIZE_MAX) {
        SetElementRecRawZ(out[blockStart], int32_t(out.size() - blockStart));
        blockStart = SIZE_MAX;
      }
    } else if (IsHeaderOp(r.Op)) {
      out.push_back(r);
    } else if (r.Op == kOpMove) {
      finishPiece();
      start = r;
      haveStart = true;
      decided = false;
    } else if (IsDrawOp(r.Op) && haveStart) {
      if (!decided && r.X == start.X && r.Y == start.Y) {
        held.push_back(r);
        continue;
      }
      if (!decided) decide(r);
      if (keep) out.push_back(r);
      if (draw) DrawElementSimple(r);
    }
  }
  finishPiece();
}

// Joins kept pieces whose ends meet within the gap into longer runs, so
// that the chaining after the merge meets a few contours rather than a
// piece for every crossing. Records other than points stay in front.
class PieceJoiner {
 public:
  // The pieces are oriented (the result on their left) and only joined end
  // to start; where several start at one end, the one turning most to the
  // left goes on, so that outlines meeting at a corner stay apart.
  explicit PieceJoiner(const std::vector<TElementRec>& in) {
    for (const TElementRec& r : in) {
      if (r.Op == kOpMove) {
        pieces_.push_back({points_.size(), points_.size()});
        points_.push_back(r);
      } else if (IsDrawOp(r.Op) && !pieces_.empty()) {
        points_.push_back(r);
        pieces_.back().Last = points_.size() - 1;
      } else if (!IsDrawOp(r.Op)) {
        others_.push_back(r);
      }
    }
    for (uint32_t i = 0; i < pieces_.size(); ++i) {
      cells_[Key(points_[pieces_[i].First])].push_back(i);
    }
  }

  std::vector<TElementRec> Join() {
    std::vector<TElementRec> out = others_;
    out.reserve(others_.size() + points_.size());
    std::vector<bool> used(pieces_.size(), false);
    for (uint32_t i = 0; i < pieces_.size(); ++i) {
      if (used[i]) continue;
      used[i] = true;
      const TElementRec start = points_[pieces_[i].First];
      const size_t chainStart = out.size();
      out.insert(out.end(), points_.begin() + long(pieces_[i].First),
                 points_.begin() + long(pieces_[i].Last) + 1);
      for (;;) {
        const TElementRec end = out.back();
        if (out.size() - chainStart > 2 && Gap(end, start) <= kPieceGap) break;
        const uint32_t e = LeftmostStart(out, chainStart, used);
        if (e == UINT32_MAX) break;
        const Piece& q = pieces_[e];
        used[e] = true;
        for (size_t k = q.First + 1; k <= q.Last; ++k) out.push_back(points_[k]);
      }
    }
    return out;
  }

 private:
  struct Piece {
    size_t First, Last;
  };
  static double Gap(const TElementRec& a, const TElementRec& b) {
    return std::hypot(double(a.X) - b.X, double(a.Y) - b.Y);
  }
  static int64_t Cell(float v) { return int64_t(std::floor(double(v) / (2 * kPieceGap))); }
  static uint64_t KeyOf(int64_t x, int64_t y) {
    return uint64_t(x) * 0x9E3779B97F4A7C15ull ^ (uint64_t(y) + 0x632BE59BD9B4E019ull);
  }
  static uint64_t Key(const TElementRec& r) { return KeyOf(Cell(r.X), Cell(r.Y)); }

  // The free piece start within the gap of the chain's end whose first
  // segment turns most to the left of the chain's last one.
  uint32_t LeftmostStart(const std::vector<TElementRec>& out, size_t chainStart,
                         const std::vector<bool>& used) const {
    const TElementRec& p = out.back();
    double dx = 0, dy = 0;
    for (size_t k = out.size() - 1; k > chainStart && dx == 0 && dy == 0; --k) {
      dx = double(p.X) - out[k - 1].X;
      dy = double(p.Y) - out[k - 1].Y;
    }
    uint32_t best = UINT32_MAX;
    double bestTurn = -10;
    const int64_t cx = Cell(p.X), cy = Cell(p.Y);
    for (int64_t i = -1; i <= 1; ++i) {
      for (int64_t j = -1; j <= 1; ++j) {
        const auto it = cells_.find(KeyOf(cx + i, cy + j));
        if (it == cells_.end()) continue;
        for (uint32_t e : it->second) {
          if (used[e]) continue;
          const Piece& q = pieces_[e];
          if (Gap(p, points_[q.First]) > kPieceGap) continue;
          double qx = 0, qy = 0;
          for (size_t k = q.First + 1; k <= q.Last && qx == 0 && qy == 0; ++k) {
            qx = double(points_[k].X) - points_[q.First].X;
            qy = double(points_[k].Y) - points_[q.First].Y;
          }
          const double turn = std::atan2(dx * qy - dy * qx, dx * qx + dy * qy);
          if (turn > bestTurn || (turn == bestTurn && e < best)) {
            bestTurn = turn;
            best = e;
          }
        }
      }
    }
    return best;
  }

  std::vector<TElementRec> points_, others_;
  std::vector<Piece> pieces_;
  std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
};

// One pass: the source's pieces that the mode keeps against the other set,
// appended to the result.
// False when the result could not take the kept pieces whole.
bool MergePass(MergeSet& source, MergeSet& other, const std::string& result, bool show,
               uint8_t mode, uint8_t otherMode, bool firstPass) {
  const int64_t n = int64_t(other.Records().size()) + (mode == kMergeKeepOutside ? 5 : 0);
  if (n > kMergeMaxOtherRecords) {
    ShowWarning(GetText(kTextMergeTooLarge, -39));
    return true;
  }
  // In mode 2 the frame goes in front of the other set.
  const SegmentIndex& index = mode == kMergeKeepOutside ? other.Framed() : other.Plain();
  std::vector<TElementRec> pieces;
  if (!SplitRecords(index, source.Records(), pieces, show)) return true;
  SaveRecordList(kPiecesFile, pieces);
  std::vector<TElementRec> kept;
  const SharedEdgeRule rule{&source, mode, otherMode, firstPass};
  SharedEdgeJudge judge(index, rule);
  KeepRecords(index, pieces, kept, BackgroundColour, show ? int16_t(CurrentLayerColour()) : -1,
              &judge);
  if (otherMode != kMergeNothing) OrientPieces(kept, judge);
  return AppendRecordList(result, kept);
}

}  // namespace

bool MergeContourSets(const std::string& setA, const std::string& setB, const std::string& result,
                      bool show, uint8_t modeB, uint8_t modeA) {
  if (modeA == kMergeNothing && modeB == kMergeNothing) return true;
  CreateEmptyFile(result);
  TBoxRec a, b, box;
  GetFileBox(setA, true, a);
  GetFileBox(setB, true, b);
  UnionBox(a, b, box);
  box.Min.X -= 0.01f;
  box.Min.Y -= 0.01f;
  box.Max.X += 0.01f;
  box.Max.Y += 0.01f;
  auto passes = [](uint8_t m) { return m == kMergeKeepInside || m == kMergeKeepOutside; };
  const uint8_t passA = passes(modeA) ? modeA : kMergeNothing;
  const uint8_t passB = passes(modeB) ? modeB : kMergeNothing;
  // Each set is read once; the second pass asks the index of its own set
  // that the first pass built of the other one.
  MergeSet first(setA, box, passB == kMergeKeepOutside);
  MergeSet second(setB, box, false);
  if (passA != kMergeNothing && !MergePass(first, second, result, show, passA, passB, true))
    return false;
  if (passB != kMergeNothing && !MergePass(second, first, result, show, passB, passA, false))
    return false;
  // An empty result (A less B with A inside B) is no error to report.
  if (modeA != kMergeNothing && modeB != kMergeNothing && RecordCountQuiet(result) > 0) {
    if (!ReplaceRecordList(result, PieceJoiner(LoadRecordList(result)).Join())) return false;
    return ChainContours(result, 0, show ? 1 : 0, 0);
  }
  return true;
}

bool SplitAtIntersections(const TElementArray& other, int32_t otherCount, const std::string& source,
                          bool show, const std::string& target) {
  const SegmentIndex index(other.Records.get(), std::min(otherCount, other.Count));
  std::vector<TElementRec> out;
  const bool done = SplitRecords(index, LoadRecordList(source), out, show);
  SaveRecordList(target, out);
  return done;
}

void KeepInsideSegments(const std::string& pieces, const std::string& result,
                        const TElementArray& other, int16_t background, int16_t colour,
                        int32_t otherCount) {
  const SegmentIndex index(other.Records.get(), std::min(otherCount, other.Count));
  std::vector<TElementRec> kept;
  KeepRecords(index, LoadRecordList(pieces), kept, background, colour);
  if (!AppendRecordList(result, kept)) PendingErrorCode = kErrBlock;
}

bool PointInsideContours(float y, float x, const TElementRec* records, int32_t n) {
  double py = y;
  for (int attempt = 0;; ++attempt) {
    bool odd = false, nearVertex = false;
    for (int32_t i = 0; i < n; ++i) {
      if (std::fabs(py - records[i].Y) < 0.00001) nearVertex = true;
      if (i == 0 || !IsDrawOp(records[i].Op)) continue;
      const double y0 = records[i - 1].Y, y1 = records[i].Y;
      if (y1 == y0) continue;
      const double t = (py - y0) / (y1 - y0);
      if (t > 0 && t < 1 && records[i - 1].X + t * (double(records[i].X) - records[i - 1].X) < x) {
        odd = !odd;
      }
    }
    if (!nearVertex || attempt == 10) return odd;
    py -= 0.00001;
  }
}

void KeepPointsInside(const TElementRec* points, int32_t n, std::vector<TElementRec>& output,
                      int32_t contourCount, const TElementRec* contours, int32_t& outputCount) {
  const SegmentIndex index(contours, contourCount);
  output.clear();
  for (int32_t i = 0; i < n; ++i) {
    if (index.PointInside(points[i].X, points[i].Y)) output.push_back(points[i]);
  }
  outputCount = int32_t(output.size());
}

void FillContoursWithSpiral(const std::string& contours, const std::string& target,
                            int16_t colour, float pitch) {
  const float cx = (WorkArea.Min.X + WorkArea.Max.X) / 2;
  const float cy = (WorkArea.Min.Y + WorkArea.Max.Y) / 2;
  const float reach = std::max(WorkArea.Max.X - WorkArea.Min.X, WorkArea.Max.Y - WorkArea.Min.Y) / 2;
  DeleteFileIfExists(kSpiralFile);
  if (!WriteHelixPathHook) return;
  WriteHelixPathHook(kSpiralFile, 'N', -1, cx, cy, 0.0f, reach, 0.0f, kSpiralAngleStep, pitch, 0.0f,
                 0.0f, 0.0f);
  if (!CopyComplete(contours, kSpiralBoundsFile, kCopyOverwrite, 0)) return;
  std::string frame;
  FrameFileName(frame);
  AddBoundaryContour(kSpiralBoundsFile, kSpiralScratchFile, frame, WorkArea, 1, -1);
  ConvertPenUpMarks(kSpiralBoundsFile, 0);
  if (!MergeContourSets(kSpiralFile, kSpiralBoundsFile, kSpiralPiecesFile, true, kMergeNothing,
                        kMergeKeepInside)) {
    ShowError(8);
    return;
  }
  ReliefSetColor(platform::kRop2CopyPen, colour);
  (void)AppendRecordListShown(target, LoadRecordList(kSpiralPiecesFile));
}

}  // namespace zarn

// --- The merge command -----------------------------------------------------------------------

namespace zarn {

std::function<bool()> DragRepeatHook;

namespace {

constexpr uint16_t kTextPickFirst = 2161;
constexpr uint16_t kTextPickSecond = 2162;
constexpr uint16_t kTextPickHow = 2156;

// What each operation of the window keeps of set A and of set B.
struct MergeOperation {
  uint8_t ModeA, ModeB;
};
constexpr MergeOperation kOperations[kMergeOperationCount] = {
    {kMergeKeepInside, kMergeNothing},     // cut A with B
    {kMergeKeepOutside, kMergeKeepOutside},  // union
    {kMergeKeepInside, kMergeKeepInside},    // common part
    {kMergeKeepInside, kMergeKeepOutside},   // B less A
    {kMergeKeepOutside, kMergeKeepInside},   // A less B
};

bool SelectionHasRecords() {
  return SelectionActive && RecordCountQuiet(SelectionFilePath()) > 0;
}

// The selection moved whole into the set file (a rename writes nothing)
// and held there, so that a close while the next set is picked gives both
// sets back into the selection; drawn in the set's colour, the selection
// empty then. False when the selection stayed where it was.
bool HoldSelectionAs(const std::string& set, int16_t colour) {
  if (!ParkSelection(set, true)) return false;
  // Its records stand in the set file now.
  DropSelection();
  DrawElementFile(set, platform::kRop2CopyPen, colour, 0);
  return true;
}

// The set is the selection's no more: in the layer, or the merge's result
// stands for it.
void ReleaseSet(const std::string& set) { ReleaseHeldAside(set, SelectionFilePath()); }

// A held set back at the layer's end, or when the layer cannot take it
// (the user told), into the selection: by rename when that is empty, else
// behind what it holds. When the selection cannot take it either, the set
// stays in its file, held for the session, whose end puts it into the
// selection.
void GiveBackSet(const std::string& set, const std::string& layer, int16_t colour) {
  if (CopyComplete(set, layer, kCopyDraw, colour)) {
    ReleaseSet(set);
    return;
  }
  if (!SelectionHasRecords()) {
    ReleaseSet(set);
    RenameWorkFile(set, SelectionFilePath());
    SelectionActive = 1;
    MarkSelectionUserRecords();
    return;
  }
  if (CopyComplete(set, SelectionFilePath(), 0, 0)) {
    ReleaseSet(set);
    MarkSelectionUserRecords();
    return;
  }
  KeepHeldAsideForSession(set, SelectionFilePath());
}

// A copy of the held set with its pen-up marks turned into moves; false
// (text 8 shown) when it could not be written whole.
bool CopyForMerge(const std::string& set, const std::string& copy) {
  if (!CopyComplete(set, copy, kCopyOverwrite, 0)) return false;
  ConvertPenUpMarks(copy, 0);
  return true;
}

// Both sets held: the result takes their place in the layer as one
// recorded step. The sets become the selection again, marked as the
// user's (TakeBackParkedSelections), and the result replaces that
// selection (ReplaceSelectionInCurrentLayer): an end at any instant leaves
// the two sets or the whole result, never both and never a piece. What
// cannot be written goes back as the sets.
void MergeHeldSets(const MergeOperation& m, const std::string& layer, int16_t colour) {
  const bool copied =
      CopyForMerge(kSetAFile, kSetACopyFile) && CopyForMerge(kSetBFile, kSetBCopyFile);
  const bool merged = copied && MergeContourSets(kSetACopyFile, kSetBCopyFile, kMergeResultFile,
                                                 true, m.ModeB, m.ModeA);
  // A copy that came up short has said so itself.
  if (copied && !merged) ShowError(8);
  if (!merged || !TakeBackParkedSelections({kSetAFile, kSetBFile})) {
    // Still held: each set back as it was. Otherwise the copy that holds
    // both waits for the close.
    if (IsHeldAside(kSetAFile, SelectionFilePath())) {
      GiveBackSet(kSetBFile, layer, colour);
      GiveBackSet(kSetAFile, layer, colour);
    }
    return;
  }
  // The sets, selected, go back to the layer when the result cannot take
  // their place; when even that cannot be written they stay selected.
  if (!ReplaceSelectionInCurrentLayer(LoadRecordList(kMergeResultFile)))
    ReturnSelectionTo(layer);
}

// A set an earlier merge could not give back still waits in its file, which
// the next pick of that set would overwrite.
bool SetStillHeld() {
  return IsHeldAside(kSetAFile, SelectionFilePath()) ||
         IsHeldAside(kSetBFile, SelectionFilePath());
}

}  // namespace

void BooleanMerge() {
  if (SetStillHeld()) {
    ShowError(8);
    return;
  }
  if (!DeselectAndCheck(7)) return;
  const int op = RunMergeDialog();
  if (op == 0) return;
  const MergeOperation& m = kOperations[op - 1];
  SaveUndo(1);
  HideCursor();
  std::string layer;
  CurrentLayerFileName(layer);
  const int16_t colour = CurrentLayerColour();
  WriteStatusLine(1, GetText(kTextPickFirst, -39), kStatusWhite, kStatusBlack);
  WriteStatusLine(2, GetText(kTextPickHow, -39), kStatusWhite, kStatusBlack);
  SelectUntilRightButton(layer, kSelectNoUndo);
  if (SelectionHasRecords() && HoldSelectionAs(kSetAFile, kSetAColour)) {
    WriteStatusLine(1, GetText(kTextPickSecond, -39), kStatusWhite, kStatusBlack);
    SelectUntilRightButton(layer, kSelectNoUndo);
    if (!SelectionHasRecords() || !HoldSelectionAs(kSetBFile, kSetBColour)) {
      // The second set stays selected when it could not be moved aside.
      GiveBackSet(kSetAFile, layer, colour);
    } else {
      MergeHeldSets(m, layer, colour);
      RequestRedraw(1);
    }
    UpdateCurrentLayerCount();
  }
  ClearStatusLine();
  if (DragRepeatHook && DragRepeatHook()) {
    MouseButtonState = kButtonLeft;
    CommandCode = 84;
  }
}

}  // namespace zarn
