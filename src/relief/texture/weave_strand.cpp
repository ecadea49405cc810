/*
 * Gives a flat line path heights, so that strands pass over and under each other at crossings, or
 * change height in three zones. Both builders first overwrite the input's Z with the running path
 * length; the walk finds its place by it, and heights exist only in the output. For a weave,
 * crossings and contour ends become entries sorted by position, and a cursor that moves only
 * forwards emits level stretches and ramps between them. Outcomes are reported through
 * ReliefState.
 */
#include "relief/texture/weave_strand.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "foundation/silent_files.h"
#include "geometry/arc_points.h"
#include "geometry/basic_geometry.h"
#include "relief/model/profiles/profile_curves.h"
#include "ui/relief_bridge.h"

namespace zarn {

int32_t StrandRecordLimit = 20000000;

namespace {

constexpr uint8_t kOpStrand = 12;
constexpr uint8_t kOpPenUp = 27;
constexpr int16_t kStateFewRecords = 2;
constexpr int16_t kStateSeveral = 3;
constexpr int16_t kStateNothing = 1105;
constexpr int16_t kStateStopped = 1;
constexpr float kEntryPositionLimit = 100000.0f;
// Squared, so that the search compares squared distances without a root; the reach itself is
// 10000.
constexpr float kNearestLimitSq = 10000.0f * 10000.0f;

// A record with either code ends a segment that is not drawn.
bool IsMove(uint8_t op) { return op == kOpMove || op == kOpPenUp; }

// --- The crossing search ------------------------------------------------------------------

// The pair test of segments i and j, as the all-pairs search does it.
bool SegmentsCross(const std::vector<TElementRec>& in, int32_t i, int32_t j, double& px,
                   double& py) {
  const TElementRec& a = in[size_t(i - 1)];
  const TElementRec& b = in[size_t(i)];
  const TElementRec& c = in[size_t(j - 1)];
  const TElementRec& d = in[size_t(j)];
  const double d1x = double(b.X) - a.X, d1y = double(b.Y) - a.Y;
  const double d2x = double(d.X) - c.X, d2y = double(d.Y) - c.Y;
  const double ox = double(c.X) - a.X, oy = double(c.Y) - a.Y;
  const double t = d1x * d2y - d2x * d1y;
  // Zero means parallel segments or one without length; segments lying on top of each other count
  // as no crossing too.
  if (t == 0) return false;
  // s and u are the fractions along segments i and j. For (0, 0) to (4, 0) against (1, -1) to (1,
  // 3), t is 16 and both fractions are 0.25, which gives the point (1, 0).
  const double s = (d2y * ox - d2x * oy) / t;
  const double u = (d1y * ox - d1x * oy) / t;
  if (s < 0 || s > 1 || u < 0 || u > 1) return false;
  if (s == 0 && u == 1) return false;  // the closing point of a closed contour
  px = a.X + s * d1x;
  py = a.Y + s * d1y;
  return true;
}

// One crossing makes two entries of opposite kind, one for each strand: 1 passes over, 2 under.
// The position is the path length at the segment's start plus the way to the point, so a start at
// 20 and a point 3 further on give 23. The flag over belongs to the caller and flips only when
// alternating, so the order in which crossings are found decides their kinds.
void AddCrossing(const std::vector<TElementRec>& in, int32_t i, int32_t j, double px, double py,
                 bool& over, bool alternate, std::vector<TWeaveCrossing>& list) {
  const TElementRec& a = in[size_t(i - 1)];
  const TElementRec& c = in[size_t(j - 1)];
  list.push_back({uint8_t(over ? 1 : 2), float(a.Z + std::hypot(px - a.X, py - a.Y))});
  list.push_back({uint8_t(over ? 2 : 1), float(c.Z + std::hypot(px - c.X, py - c.Y))});
  if (alternate) over = !over;
}

bool Drawn(const std::vector<TElementRec>& in, int32_t i) { return !IsMove(in[size_t(i)].Op); }

// A uniform grid of segment boxes: each drawn segment is listed in every
// cell its box (grown by a margin wider than the pair test's rounding)
// touches, so that no crossing the pair test finds is missed.
struct TSegmentGrid {
  double X0 = 0, Y0 = 0, Cell = 1;
  int32_t Columns = 1, Rows = 1;
  // Cell k owns Items[Start[k]] up to, but not including, Items[Start[k + 1]], so there is one
  // more start than there are cells.
  std::vector<int32_t> Start;  // per cell, into Items
  std::vector<int32_t> Items;

  void CellRange(const TElementRec& a, const TElementRec& b, int32_t& c0, int32_t& c1,
                 int32_t& r0, int32_t& r1) const {
    const double margin = Cell * 1e-6;
    const double ax = a.X, ay = a.Y, bx = b.X, by = b.Y;
    const double x0 = std::min(ax, bx) - margin, x1 = std::max(ax, bx) + margin;
    const double y0 = std::min(ay, by) - margin, y1 = std::max(ay, by) + margin;
    // The margin makes the lowest coordinates slightly negative, so floor is used and the clamp
    // puts such boxes into the border cells.
    c0 = std::clamp(int32_t(std::floor((x0 - X0) / Cell)), 0, Columns - 1);
    c1 = std::clamp(int32_t(std::floor((x1 - X0) / Cell)), 0, Columns - 1);
    r0 = std::clamp(int32_t(std::floor((y0 - Y0) / Cell)), 0, Rows - 1);
    r1 = std::clamp(int32_t(std::floor((y1 - Y0) / Cell)), 0, Rows - 1);
  }
};

// Sizes the cells from the drawn segments, then visits these twice: once to count the entries of
// each cell, once to fill them in.
void BuildSegmentGrid(const std::vector<TElementRec>& in, int32_t n, TSegmentGrid& g) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300, length = 0;
  int32_t segments = 0;
  for (int32_t i = 1; i < n; ++i) {
    if (!Drawn(in, i)) continue;
    const TElementRec& a = in[size_t(i - 1)];
    const TElementRec& b = in[size_t(i)];
    x0 = std::min({x0, double(a.X), double(b.X)});
    x1 = std::max({x1, double(a.X), double(b.X)});
    y0 = std::min({y0, double(a.Y), double(b.Y)});
    y1 = std::max({y1, double(a.Y), double(b.Y)});
    length += std::max(std::fabs(double(b.X) - a.X), std::fabs(double(b.Y) - a.Y));
    ++segments;
  }
  // Start stays empty here; the crossing search skips undrawn segments before it would read it.
  if (segments == 0) return;
  const double span = std::max({x1 - x0, y1 - y0, 1e-6});
  // Cells about the size of an average segment, at most ~4 cells a segment.
  double cell = std::max(length / segments, 1e-6);
  // The bound grows with the number of segments. A few short segments scattered over a wide area
  // would otherwise ask for a huge table, so the cell grows by half until the grid fits.
  const double maxCells = 4.0 * segments + 16;
  while (((x1 - x0) / cell + 1) * ((y1 - y0) / cell + 1) > maxCells) cell *= 1.5;
  cell = std::min(cell, span);
  g.X0 = x0;
  g.Y0 = y0;
  g.Cell = cell;
  g.Columns = std::max(1, int32_t((x1 - x0) / cell) + 1);
  g.Rows = std::max(1, int32_t((y1 - y0) / cell) + 1);
  std::vector<int32_t> counts(size_t(g.Columns) * size_t(g.Rows) + 1, 0);
  auto visit = [&](auto&& f) {
    for (int32_t i = 1; i < n; ++i) {
      if (!Drawn(in, i)) continue;
      int32_t c0, c1, r0, r1;
      g.CellRange(in[size_t(i - 1)], in[size_t(i)], c0, c1, r0, r1);
      for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) f(size_t(r) * size_t(g.Columns) + size_t(c), i);
    }
  };
  // Counting one place further on lets the running sum turn counts into starts: cells with 2, 0
  // and 3 segments give 0, 2, 2 and the total 5.
  visit([&](size_t cellIndex, int32_t) { ++counts[cellIndex + 1]; });
  std::partial_sum(counts.begin(), counts.end(), counts.begin());
  g.Start = counts;
  g.Items.resize(size_t(counts.back()));
  // Start was copied before this pass because counts now serves as the write position of each cell
  // and moves on.
  visit([&](size_t cellIndex, int32_t i) { g.Items[size_t(counts[cellIndex]++)] = i; });
}

// --- The kernel state ---------------------------------------------------------------------

enum class THolds : uint8_t { kNone, kCrossing, kRunOut };

// A place on the path where the walk acts. Kinds 1 and 2 are crossings over and under, 3 and 4
// run-outs at a contour's start and end, 5 and 6 plain starts and ends. Position is a path length.
struct TWeaveEntry {
  uint8_t Kind;
  float Position;
  bool Done = false;
};

// Walks the input once, forwards. Cursor is the last point reached; each advance goes on with
// record Index + 1. The records must already carry path lengths in Z that never fall.
struct TStrandWalk {
  std::vector<TElementRec>& In;
  int32_t N;
  std::vector<TElementRec>& Out;
  bool Full = false;
  TElementRec Cursor{};  // Z: its path position
  int32_t Index = 0;
  // The longest piece of a ramp put out as one record; longer segments are divided.
  double Step = 1;
  TProfileTableRec Table;
  bool TableEmpty = false;  // a ramp of no length: its end height at once
  float EmptyHeight = 0;

  // At the limit further records are dropped while the advance in progress runs to its end; Full
  // then stops the loop over the entries.
  void Emit(const TElementRec& r) {
    if (Full) return;
    if (int64_t(Out.size()) >= StrandRecordLimit) {
      Full = true;
      ReliefState = kStateStopped;
      return;
    }
    Out.push_back(r);
  }

  // Z is interpolated along with X and Y, and it is a path position here, not a height.
  static TElementRec Between(const TElementRec& l, const TElementRec& r, double t) {
    return TElementRec{kOpStrand, float(l.X + t * (double(r.X) - l.X)),
                       float(l.Y + t * (double(r.Y) - l.Y)),
                       float(l.Z + t * (double(r.Z) - l.Z))};
  }

  // The path from the cursor to the target at the constant height z.
  void AdvanceAtHeight(float z, double target) {
    // A target behind the cursor emits nothing, so zones that overlap cannot make the strand run
    // backwards.
    if (target < Cursor.Z) return;
    TElementRec l = Cursor;
    for (int32_t k = Index + 1; k < N; ++k) {
      const TElementRec& r = In[size_t(k)];
      if (!IsMove(r.Op) && r.Z >= target) {
        // Two records at the same position would divide by zero, hence 0. With l at 10, r at 20
        // and the target at 15, t is 0.5.
        const double t = r.Z == l.Z ? 0.0 : (target - l.Z) / (double(r.Z) - l.Z);
        Cursor = Between(l, r, t);
        Emit({kOpStrand, Cursor.X, Cursor.Y, z});
        // At t = 1 record k is used up; otherwise it stays ahead, so that the next advance covers
        // the rest of its segment.
        Index = t >= 1 ? k : k - 1;
        return;
      }
      // A move that lies at the target is passed as well. The stop then comes on the drawn segment
      // after it, at t = 0, so a new contour begins at its own start.
      TElementRec copy = r;
      copy.Op = IsMove(r.Op) ? kOpPenUp : kOpStrand;
      Cursor = copy;
      Emit({copy.Op, copy.X, copy.Y, z});
      l = r;
      if (target < r.Z) return;
    }
  }

  // Divides a segment longer than Step into equal pieces, so that the strand follows the curve of
  // the ramp: length 10 with Step 3 gives 4 pieces of 2.5. The cap of 1e8 keeps the quotient
  // within the range of int32_t. The function height is handed path positions, not distances from
  // l.
  template <typename HeightAt>
  void EmitRampSegment(const TElementRec& l, const TElementRec& r, HeightAt height) {
    const double d = double(r.Z) - l.Z;
    if (Step > 0 && d > Step) {
      const int32_t m = int32_t(std::min(d / Step, 1e8)) + 1;
      for (int32_t j = 1; j <= m; ++j) {
        const double f = double(j) / m;
        Emit({kOpStrand, float(l.X + f * (double(r.X) - l.X)), float(l.Y + f * (double(r.Y) - l.Y)),
              height(l.Z + f * d)});
      }
    } else {
      Emit({kOpStrand, r.X, r.Y, height(double(r.Z))});
    }
  }

  // The counterpart of AdvanceAtHeight for a height that depends on the path position. Segments
  // passed on the way are divided too, so a ramp may run around corners of the path.
  template <typename HeightAt>
  void AdvanceOnRamp(double target, HeightAt height) {
    if (target < Cursor.Z) return;
    TElementRec l = Cursor;
    for (int32_t k = Index + 1; k < N; ++k) {
      const TElementRec& r = In[size_t(k)];
      if (r.Op != kOpMove && r.Z >= target) {
        const double t = r.Z == l.Z ? 0.0 : (target - l.Z) / (double(r.Z) - l.Z);
        const TElementRec p = Between(l, r, t);
        Cursor = p;
        EmitRampSegment(l, p, height);
        Index = t >= 1 ? k : k - 1;
        return;
      }
      if (r.Op == kOpMove) {
        Emit(r);
      } else {
        EmitRampSegment(l, r, height);
        Cursor = r;
      }
      l = r;
    }
  }

  // The working table at a distance along the ramp, read forward or from
  // its end.
  float TableHeight(bool reverse, double d) const {
    // The caller sets EmptyHeight before each ramp to the height that the ramp should end at.
    if (TableEmpty) return EmptyHeight;
    int32_t index;
    if (!reverse) {
      // Truncating takes the sample at or before d without interpolation; the clamp keeps rounding
      // at the end of the ramp inside the table.
      index = int32_t(std::clamp(std::trunc(d / Table.Step), 0.0, double(kProfileSamples - 1)));
    } else if (d >= Table.Length) {
      index = 0;
    } else {
      // Read backwards, distance 0 gives the last sample, and the index falls as d grows.
      index = int32_t(std::clamp(double(kProfileSamples - 1) - std::trunc(d / Table.Step), 0.0,
                                 double(kProfileSamples - 1)));
    }
    return Table.Heights[size_t(index)];
  }
};

// --- The weave kernel ---------------------------------------------------------------------

struct TWeaveKernel : TStrandWalk {
  const TWeaveKernelParams& P;
  double Total = 0;
  // H less H0: the height of the level stretch at a crossing, taken negative for the strand below.
  float Rise = 0;
  std::vector<TWeaveEntry> Entries;
  std::vector<int32_t> Order;  // entries by position, then index
  size_t OrderAt = 0;
  // Ramps of unchanged length are built once and reused; the adaptive mode clears both flags for
  // each ramp. Holds tells which of the two Table contains at present.
  TProfileTableRec CrossCache, RunCache;
  bool CrossValid = false, RunValid = false;
  THolds Holds = THolds::kNone;

  TWeaveKernel(std::vector<TElementRec>& in, int32_t n, std::vector<TElementRec>& out,
               const TWeaveKernelParams& p)
      : TStrandWalk{in, n, out}, P(p) {}

  int32_t Segments() const { return std::clamp(P.Segments, 10, 50); }

  // The ramp of a profile kind, x long and r high (kind 5 inverted).
  void LoadRamp(int32_t kind, double x, float r, TProfileTableRec& cache, bool& valid) {
    if (!valid) {
      // r divides x below, so a height near 0 is replaced by 0.0001 with its sign kept.
      if (std::fabs(r) < 0.0001f) r = r < 0 ? -0.0001f : 0.0001f;
      BuildStandardProfileTable(kind, cache, r, 0, float(x / r), 1.0f);
      if (kind == kCubicRamp) InvertProfileTable(cache);
      valid = true;
    }
    Table = cache;
    TableEmpty = !(x > 0) || !(Table.Step > 0);
  }
  void LoadCrossingRamp(double x) {
    LoadRamp(P.CrossingKind, x, Rise, CrossCache, CrossValid);
    Holds = THolds::kCrossing;
  }
  void LoadRunOutRamp() {
    LoadRamp(P.RunOutKind, P.R, P.H0, RunCache, RunValid);
    Holds = THolds::kRunOut;
  }

  // The function passed in is both filter and comparison: it gets a candidate and the best entry
  // so far, null at first. The result is null when no entry passes.
  template <typename Fn>
  const TWeaveEntry* Nearest(Fn better) const {
    const TWeaveEntry* best = nullptr;
    for (const TWeaveEntry& e : Entries)
      if (better(e, best)) best = &e;
    return best;
  }

  // Finds where the ramp before a crossing at k may begin. The nearest entry behind it decides,
  // with the end kinds 4 and 6 passed over. Another crossing shares the gap, so 40 and k at 60
  // give 50. A start run-out keeps its length R for itself. With no entry in between, the zone
  // begins at a0.
  double AdaptiveZoneStart(double k) const {
    const double a0 = (P.RunOutEnds == 1 || P.RunOutEnds == 3) ? P.R : 0.0;
    const TWeaveEntry* q = Nearest([&](const TWeaveEntry& e, const TWeaveEntry* best) {
      return e.Kind != 4 && e.Kind != 6 && e.Position > a0 && e.Position < k &&
             (best == nullptr || e.Position > best->Position);
    });
    if (q == nullptr) return a0;
    const double qp = q->Position;
    switch (q->Kind) {
      case 1: case 2: return qp <= a0 + 0.001 ? a0 : k - (k - qp) / 2;
      case 3: return qp + P.R;
      case 5: return qp <= a0 + 0.001 ? a0 : qp;
      default: return a0;
    }
  }

  // The mirror image of AdaptiveZoneStart: the nearest entry ahead decides, the start kinds 3 and
  // 5 are passed over, and an end run-out claims the last R. An end at 100 with R at 8 leaves the
  // zone until 92.
  double AdaptiveZoneEnd(double k) const {
    const double d0 = (P.RunOutEnds == 2 || P.RunOutEnds == 3) ? Total - P.R : Total;
    const TWeaveEntry* q = Nearest([&](const TWeaveEntry& e, const TWeaveEntry* best) {
      return e.Kind != 3 && e.Kind != 5 && e.Position > k && e.Position < d0 &&
             (best == nullptr || e.Position < best->Position);
    });
    if (q == nullptr) return d0;
    const double qp = q->Position;
    switch (q->Kind) {
      case 1: case 2: return qp >= d0 - 0.001 ? d0 : k + (qp - k) / 2;
      case 4: return qp - P.R;
      case 6: return qp >= d0 - 0.001 ? d0 : qp;
      default: return d0;
    }
  }

  void CrossingRampBefore(double previous, double k, double& a, double& b) {
    if (P.CrossingMode == kCrossAdaptive) {
      a = AdaptiveZoneStart(k);
      const double step = k - a;
      b = std::max(k - P.I / 2.0, a);
      // The cached table belongs to a ramp of another length, so it has to be built anew.
      CrossValid = RunValid = false;
      Holds = THolds::kNone;
      LoadCrossingRamp(step - P.I / 2.0);
      Step = step / Segments();
      return;
    }
    Step = (double(P.W) - P.I) / 2 / Segments();
    a = std::max(k - P.W / 2.0, previous);
    if (Holds != THolds::kCrossing) LoadCrossingRamp((double(P.W) - P.I) / 2);
    b = std::max(k - P.I / 2.0, a);
  }

  // The same for the ramp from c back to d, limited by the next entry. The adaptive mode loads the
  // table again even at the same crossing, because the gap ahead may differ from the one behind.
  void CrossingRampAfter(double k, double next, double& c, double& d) {
    if (P.CrossingMode == kCrossAdaptive) {
      d = AdaptiveZoneEnd(k);
      const double step = d - k;
      c = std::min(k + P.I / 2.0, d);
      CrossValid = RunValid = false;
      Holds = THolds::kNone;
      LoadCrossingRamp(step - P.I / 2.0);
      Step = step / Segments();
      return;
    }
    Step = (double(P.W) - P.I) / 2 / Segments();
    d = std::min(k + P.W / 2.0, next);
    if (Holds != THolds::kCrossing) LoadCrossingRamp((double(P.W) - P.I) / 2);
    c = std::min(k + P.I / 2.0, d);
  }

  // Changes the height in place: a move at the last point, then a draw at the same X and Y. The
  // last record is copied because Emit can make the vector reallocate, which would leave a
  // reference dangling.
  void AppendStep(float restartZ, float z) {
    if (Out.empty()) return;
    TElementRec last = Out.back();
    Emit({kOpMove, last.X, last.Y, restartZ});
    Emit({kOpStrand, last.X, last.Y, z});
  }

  // Leads the strand through one crossing: level at 0 to a, a ramp to b, level at Rise or -Rise to
  // c, a ramp back to 0 at d. One table serves both ramps, read from its end on the way in and
  // from its start on the way out.
  void EmitCrossing(bool over, double previous, double k, double next) {
    const float sign = over ? 1.0f : -1.0f;
    double a = 0, b = 0, c = 0, d = 0;
    if (P.CrossingKind == kCubicRamp || P.CrossingKind == kLinearRamp) {
      CrossingRampBefore(previous, k, a, b);
      AdvanceAtHeight(0, a);
      EmptyHeight = Rise;
      AdvanceOnRamp(b, [&](double pos) { return sign * TableHeight(true, pos - a); });
      CrossingRampAfter(k, next, c, d);
      AdvanceAtHeight(sign * Rise, c);
      EmptyHeight = 0;
      AdvanceOnRamp(d, [&](double pos) { return sign * TableHeight(false, pos - c); });
      return;
    }
    // The other kinds have no ramp: the height jumps at a and again at d.
    CrossingRampBefore(previous, k, a, b);
    AdvanceAtHeight(0, a);
    AppendStep(Rise, sign * Rise);
    CrossingRampAfter(k, next, c, d);
    AdvanceAtHeight(sign * Rise, d);
    AppendStep(0, 0);
  }

  void EmitRunOut(bool start, double k, double other) {
    Step = double(P.R) / Segments();
    // A run-out takes R, but at most half the way to the neighbouring entry, so that two of them
    // fit on a short contour: R 8 with a neighbour 10 away gives 5. Below 0.01 it is left out.
    const double e = std::min(std::fabs(other - k) / 2, double(P.R));
    if (e < 0.01) return;
    if (Holds != THolds::kRunOut) LoadRunOutRamp();
    if (start) {
      // For a contour starting at 0 the builder emits the record at -H0 itself; later contours
      // have to be reached first.
      if (k > 0) AdvanceAtHeight(-P.H0, k);
      EmptyHeight = 0;
      AdvanceOnRamp(k + e, [&](double pos) { return -TableHeight(false, pos - k); });
    } else {
      AdvanceAtHeight(0, k - e);
      EmptyHeight = P.H0;
      const double from = k - e;
      AdvanceOnRamp(k, [&](double pos) { return -TableHeight(true, pos - from); });
    }
  }

  void AddContourEntryPair(float start, float end) {
    // The row is RunOutEnds: 0 for no run-out, 1 at the start, 2 at the end, 3 at both.
    static constexpr uint8_t kPairs[4][2] = {{5, 6}, {3, 6}, {5, 4}, {3, 4}};
    if (P.RunOutEnds < 0 || P.RunOutEnds > 3) return;
    Entries.push_back({kPairs[P.RunOutEnds][0], start});
    Entries.push_back({kPairs[P.RunOutEnds][1], end});
  }

  // A contour ends at the record before a move. The move's Z includes the gap, so after a contour
  // from 0 to 30 and a gap of 5 the next one starts at 35.
  void AddContourEndEntries() {
    float start = In[0].Z, end = In[0].Z;
    for (int32_t k = 1; k < N; ++k) {
      const TElementRec& r = In[size_t(k)];
      if (IsMove(r.Op) && start < end) {
        AddContourEntryPair(start, end);
        start = r.Z;
      }
      end = r.Z;
    }
    if (start < end) AddContourEntryPair(start, end);
  }

  // The walk takes the entries by path position (the lowest index among
  // equal positions), each once; positions of 100000 and more are left.
  void SortEntries() {
    for (int32_t i = 0; i < int32_t(Entries.size()); ++i)
      if (Entries[size_t(i)].Position < kEntryPositionLimit) Order.push_back(i);
    // Order starts out by index and the sort is stable, which is what puts the lowest index first
    // among equal positions.
    std::stable_sort(Order.begin(), Order.end(), [&](int32_t a, int32_t b) {
      return Entries[size_t(a)].Position < Entries[size_t(b)].Position;
    });
  }
  int32_t NextWeaveEntry() { return OrderAt < Order.size() ? Order[OrderAt++] : -1; }

  // Treats each entry between the positions of its neighbours, so that zones can stop there. The
  // next entry is therefore fetched before the current one is handled. The first has 0 behind it
  // and the last has Total ahead.
  void EmitWeaveEntries() {
    Cursor = In[0];
    Index = 0;
    SortEntries();
    double previous = 0;
    int32_t current = NextWeaveEntry();
    while (current >= 0 && !Full) {
      TWeaveEntry& e = Entries[size_t(current)];
      e.Done = true;
      const double position = e.Position;
      const int32_t next = NextWeaveEntry();
      const double nextPosition = next >= 0 ? double(Entries[size_t(next)].Position) : Total;
      switch (e.Kind) {
        case 1: EmitCrossing(true, previous, position, nextPosition); break;
        case 2: EmitCrossing(false, previous, position, nextPosition); break;
        case 3: EmitRunOut(true, position, nextPosition); break;
        // An end run-out shares the stretch behind it, a start run-out the one ahead, hence the
        // different neighbour.
        case 4: EmitRunOut(false, position, previous); break;
        // Plain contour ends only carry the strand on to their position at height 0.
        default: AdvanceAtHeight(0, position); break;
      }
      previous = position;
      current = next;
    }
  }

  // The path point nearest to the given position among the segments that
  // end in a plain draw; false when none lies within reach.
  bool NearestPathPosition(float& pathPos) const {
    // Starting from the limit keeps points out of reach from being taken; of equal distances the
    // first one stays.
    double best = kNearestLimitSq;
    bool found = false;
    for (int32_t k = 1; k < N; ++k) {
      const TElementRec& b = In[size_t(k)];
      if (b.Op != kOpDraw) continue;
      const TElementRec& a = In[size_t(k - 1)];
      float x = 0, y = 0;
      if (!NearestPointOnSegment({a.X, a.Y}, {b.X, b.Y}, P.Position.X, P.Position.Y, x, y))
        continue;
      const double dsq = (double(x) - P.Position.X) * (double(x) - P.Position.X) +
                         (double(y) - P.Position.Y) * (double(y) - P.Position.Y);
      if (dsq < best) {
        best = dsq;
        found = true;
        pathPos = float(a.Z + std::hypot(double(x) - a.X, double(y) - a.Y));
      }
    }
    return found;
  }
};

}  // namespace

// Replaces each Z by the path length up to that record: (0, 0), (3, 4) and (3, 10) get 0, 5 and
// 11. Moves count with their length. The sum is kept in double, so the rounding of the stored
// floats does not add up. The former Z values are lost.
void AccumulatePathLength(std::vector<TElementRec>& records, int32_t n, double& total,
                          bool& several) {
  total = 0;
  several = false;
  if (n <= 0) return;
  records[0].Z = 0;
  for (int32_t i = 1; i < n; ++i) {
    TElementRec& r = records[size_t(i)];
    const TElementRec& l = records[size_t(i - 1)];
    total += std::hypot(double(r.X) - l.X, double(r.Y) - l.Y);
    if (r.Op == kOpMove) several = true;
    r.Z = float(total);
  }
}

bool FindLineCrossingsAllPairs(const std::vector<TElementRec>& in, int32_t n, bool firstOver,
                               bool alternate, std::vector<TWeaveCrossing>& list) {
  list.clear();
  // Neighbouring segments share a point and are not compared, so it takes four records to have two
  // segments that can cross.
  if (n < 4) return true;
  bool over = firstOver;
  for (int32_t i = 1; i <= n - 3; ++i) {
    if (!Drawn(in, i)) continue;
    for (int32_t j = i + 2; j <= n - 1; ++j) {
      double px = 0, py = 0;
      if (Drawn(in, j) && SegmentsCross(in, i, j, px, py))
        AddCrossing(in, i, j, px, py, over, alternate, list);
    }
    // A stopped search hands back no partial list; the false result tells it from a path without
    // crossings.
    if (ReliefEscPressed()) {
      list.clear();
      return false;
    }
  }
  return true;
}

// Yields the crossings of the all-pairs search in the same order, but tests only segments that
// share a grid cell.
bool FindLineCrossings(const std::vector<TElementRec>& in, int32_t n, bool firstOver,
                       bool alternate, std::vector<TWeaveCrossing>& list) {
  list.clear();
  if (n < 4) return true;
  TSegmentGrid grid;
  BuildSegmentGrid(in, n, grid);
  bool over = firstOver;
  // seen[j] is the last i that listed j, so a pair sharing several cells is tested once and
  // nothing needs clearing between rounds. 0 is free as a start value because i begins at 1.
  std::vector<int32_t> seen(size_t(n), 0), candidates;
  for (int32_t i = 1; i <= n - 3; ++i) {
    if (!Drawn(in, i)) continue;
    // The segments sharing a cell with segment i, taken in the order of j
    // as the all-pairs search meets them (forms 2 and 3 alternate by it).
    candidates.clear();
    int32_t c0, c1, r0, r1;
    grid.CellRange(in[size_t(i - 1)], in[size_t(i)], c0, c1, r0, r1);
    for (int32_t r = r0; r <= r1; ++r)
      for (int32_t c = c0; c <= c1; ++c) {
        const size_t cell = size_t(r) * size_t(grid.Columns) + size_t(c);
        for (int32_t k = grid.Start[cell]; k < grid.Start[cell + 1]; ++k) {
          const int32_t j = grid.Items[size_t(k)];
          if (j >= i + 2 && seen[size_t(j)] != i) {
            seen[size_t(j)] = i;
            candidates.push_back(j);
          }
        }
      }
    // Cells deliver the candidates in no overall order, and with alternation a different order
    // would swap over and under.
    std::sort(candidates.begin(), candidates.end());
    for (const int32_t j : candidates) {
      double px = 0, py = 0;
      if (SegmentsCross(in, i, j, px, py)) AddCrossing(in, i, j, px, py, over, alternate, list);
    }
    if (ReliefEscPressed()) {
      list.clear();
      return false;
    }
  }
  return true;
}

// The input's Z values are overwritten with path lengths, so a caller that still needs them has to
// keep a copy.
void BuildWeaveStrandPath(std::vector<TElementRec>& input, int32_t n,
                          std::vector<TElementRec>& output, int32_t& outCount,
                          const TWeaveKernelParams& params) {
  TWeaveKernelParams p = params;
  p.Segments = std::clamp(p.Segments, 10, 50);
  // Keeps Rise above 0, so that the strands still part at a crossing.
  if (p.H0 + 0.001f > p.H) p.H = p.H0 + 0.001f;
  output.clear();
  outCount = 0;
  n = std::min(n, int32_t(input.size()));
  if (n < 2) {
    ReliefState = kStateFewRecords;
    return;
  }
  ReliefState = 0;
  TWeaveKernel w(input, n, output, p);
  w.Rise = p.H - p.H0;
  output.push_back({input[0].Op, input[0].X, input[0].Y, 0});
  if ((p.RunOutEnds == 1 || p.RunOutEnds == 3) && p.RunOutKind > 0 && p.R > 0)
    output.push_back({kOpPenUp, input[0].X, input[0].Y, -p.H0});
  w.Step = (double(p.W) - p.I) / 2 / p.Segments;
  bool several = false;
  AccumulatePathLength(input, n, w.Total, several);
  // Form 0 keeps the first strand over and form 1 keeps it under; form 2 starts over and form 3
  // under, and both then alternate.
  const bool firstOver = !(p.CrossingForm == 1 || p.CrossingForm == 3);
  const uint8_t firstKind = firstOver ? 1 : 2;
  switch (p.CrossingMode) {
    case kCrossMiddle:
      // With several contours the middle of the total length could fall into a gap between them.
      if (several)
        ReliefState = kStateSeveral;
      else
        w.Entries.push_back({firstKind, float(w.Total / 2)});
      break;
    case kCrossNearest: {
      float pathPos = 0;
      // With no segment in reach there is no crossing, and the strand is built from its contour
      // ends alone.
      if (w.NearestPathPosition(pathPos)) w.Entries.push_back({firstKind, pathPos});
      break;
    }
    case kCrossAll:
    case kCrossAdaptive: {
      std::vector<TWeaveCrossing> list;
      const bool alternate = !(p.CrossingForm == 0 || p.CrossingForm == 1);
      if (!FindLineCrossings(input, n, firstOver, alternate, list)) {
        ReliefState = kStateStopped;
        break;
      }
      w.Entries.reserve(list.size() + 16);
      for (const TWeaveCrossing& c : list) w.Entries.push_back({c.Kind, c.Position});
      break;
    }
    default: break;
  }
  if (ReliefState == 0) {
    // Added after the crossings, so that a crossing at the same position as a contour end is
    // served first. The adaptive zones search these entries too, so the list must be complete
    // before the walk starts.
    w.AddContourEndEntries();
    if (w.Entries.empty())
      ReliefState = kStateNothing;
    else
      w.EmitWeaveEntries();
  }
  // Set after a failed search as well; it then counts just the records put out before it.
  outCount = int32_t(output.size());
}

// --- The three-zone strand ----------------------------------------------------------------

namespace {

// An S-shaped transition from (0, h0) to (x3, h3) with its control points
// at the fraction's X.
void BuildZoneCurve(TProfileTableRec& table, float xc, float h0, float x3, float h3,
                    int32_t segments) {
  std::vector<TElementRec> points(size_t(segments) + 1);
  uint16_t count = 0;
  CubicBezierPoints({0, h0}, {xc, h0}, {xc, h3}, {x3, h3}, segments, points, count);
  std::vector<TProfilePointRec> curve;
  curve.push_back({kOpDraw, 0, h0});
  for (uint16_t k = 0; k < count; ++k) curve.push_back({kOpDraw, points[k].X, points[k].Y});
  ResampleProfile(curve, int32_t(curve.size()), table, 1.0f, 1.0f);
}

// d is measured from the start of the curve. Beyond its length the last height holds, and a curve
// without a step gives its first height.
float ZoneHeightAt(const TProfileTableRec& t, double d) {
  d = std::min(d, double(t.Length));
  if (!(t.Step > 0)) return t.Heights[0];
  const double index = std::clamp(std::trunc(d / t.Step), 0.0, double(kProfileSamples - 1));
  return t.Heights[size_t(index)];
}

}  // namespace

void BuildZoneStrandPath(std::vector<TElementRec>& input, int32_t n,
                         std::vector<TElementRec>& output, int32_t& outCount,
                         const TZoneParams& p) {
  const int32_t segments = std::clamp(p.Segments, 10, 50);
  output.clear();
  outCount = 0;
  ReliefState = 0;
  n = std::min(n, int32_t(input.size()));
  if (n < 2) {
    ReliefState = kStateFewRecords;
    return;
  }
  double total = 0;
  bool several = false;
  AccumulatePathLength(input, n, total, several);
  if (several) {
    ReliefState = kStateSeveral;
    return;
  }
  output.push_back({kOpPenUp, input[0].X, input[0].Y, 0});
  // The middle zone of length L is centred at the fraction PositionM of the path: a total of 100,
  // PositionM 0.5 and L 20 put it from 40 to 60.
  const double c = total * p.PositionM;
  const double a = c - p.L / 2.0;
  // An outer zone shorter than 0.01 leaves no room for a transition; the path is then given up
  // with the pen-up record as its only output.
  if (a < 0.01) ReliefState = kStateSeveral;
  const double xA = a * p.TransitionA;
  const double b = c + p.L / 2.0;
  if (total - b < 0.01) ReliefState = kStateSeveral;
  const double xE = (total - b) * p.TransitionE;
  // Factors of H0 become offsets from it: factor 1 gives 0, and 1.5 with H0 at 4 gives 2.
  const float hA = (p.HeightA - 1) * p.H0, hM = (p.HeightM - 1) * p.H0,
              hE = (p.HeightE - 1) * p.H0;
  if (ReliefState > 0) {
    outCount = int32_t(output.size());
    return;
  }
  TStrandWalk w{input, n, output};
  w.Emit({kOpStrand, input[0].X, input[0].Y, hA});
  // Its Z is 0 after the accumulation, so the walk starts at path position 0.
  w.Cursor = input[0];
  w.Index = 0;
  TProfileTableRec curve;
  w.Step = a / segments;
  BuildZoneCurve(curve, float(xA), hA, float(a), hM, segments);
  w.AdvanceOnRamp(a, [&](double pos) { return ZoneHeightAt(curve, pos); });
  w.AdvanceAtHeight(hM, b);
  w.Step = (total - b) / segments;
  BuildZoneCurve(curve, float(xE), hM, float(total - b), hE, segments);
  // The second curve counts from b, hence the shift; the first starts at position 0 and needs
  // none.
  w.AdvanceOnRamp(total, [&](double pos) { return ZoneHeightAt(curve, pos - b); });
  // The opening pen-up was written before any height was known and now takes the height of the
  // record after it.
  output[0].Z = output[1].Z;
  outCount = int32_t(output.size());
}

}  // namespace zarn
