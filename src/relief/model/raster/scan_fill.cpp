/*
 * Turns closed contours of move and draw records into filled column spans of a relief raster. A
 * fill takes a record block and its box, optionally adds a frame around the raster, walks scan
 * lines from top to bottom, collects where each line cuts the contours, pairs the cuts from the
 * right and sets the cells between them. The 16-bit and float fills share this walk and differ in
 * the scan offset, the current row they write through and the state word that Esc sets. Box,
 * pen-up and op preparation must come before the fill, because the sweep takes the records as they
 * are. The public crossing functions do the same search for one line at a time, without the sorted
 * sweep.
 */
#include "relief/model/raster/scan_fill.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "foundation/checked_files.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_header.h"
#include "ui/info_panel.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr int16_t kTooManyRecordsText = 1097;
// A draw record at or below this Z counts as a pen-up. It has the same number as kNeverPaired, but
// that one is compared with crossing positions and not with depths.
constexpr float kPenUpDepth = -10000.0f;
constexpr float kNeverPaired = -10000.0f;
// The first try is the line itself, the other ten lie below it. With the fill's retry step of a
// twentieth of a cell, the last try is half a cell lower.
constexpr int kCrossingTries = 11;

// Line positions are 32-bit like the coordinates they are compared with, so
// that a line meets a vertex (or the frame's edge) exactly where both were
// computed alike. Each position is computed from the first, not stepped.
float RetriedLine(float line, int tries, double retryStep) {
  // Computed in double and rounded to float once, so try 0 gives back the line unchanged.
  return float(double(line) - tries * retryStep);
}

void WarnTooManyRecords() { ShowWarning(GetText(kTooManyRecordsText, -39)); }

// The starting value for WidenBox: the limits must be such that the first record replaces them.
// Callers that find too few records hand this box on as it is.
void EmptyBox(TPointBoxRec& box) {
  box.Min = TProfilePointRec{kOpBoxMin, kEmptyBoxLow, kEmptyBoxLow};
  box.Max = TProfilePointRec{kOpBoxMax, kEmptyBoxHigh, kEmptyBoxHigh};
}

// The unary plus makes a temporary copy of the field, since std::min and std::max take references
// and these records are packed.
void WidenBox(TPointBoxRec& box, float x, float y) {
  box.Min.X = std::min(+box.Min.X, x);
  box.Min.Y = std::min(+box.Min.Y, y);
  box.Max.X = std::max(+box.Max.X, x);
  box.Max.Y = std::max(+box.Max.Y, y);
}

// n must not exceed the size of the block; the callers limit it. Each record widens the box,
// pen-ups included, and the changed ops are written into the caller's block.
void BoxAndPenUps(std::span<TElementRec> records, int32_t n, TPointBoxRec& box) {
  for (int32_t i = 0; i < n; ++i) {
    TElementRec& r = records[size_t(i)];
    WidenBox(box, r.X, r.Y);
    if (r.Op == kOpDraw && r.Z <= kPenUpDepth) r.Op = kOpMove;
  }
}

// Records from count on are cut off before the outline is added. It opens with a move, so no
// segment joins it to the last contour, and its fourth draw returns to the start, which keeps the
// number of crossings even.
void AppendOutline(std::vector<TElementRec>& records, int32_t count, float x1, float y1, float x2,
                   float y2) {
  records.resize(size_t(std::max(count, 0)));
  records.push_back({kOpMove, x1, y1, 0});
  records.push_back({kOpDraw, x2, y1, 0});
  records.push_back({kOpDraw, x2, y2, 0});
  records.push_back({kOpDraw, x1, y2, 0});
  records.push_back({kOpDraw, x1, y1, 0});
}

// The crossings of one line; `across` picks Y (rows) or X (columns) as the
// coordinate compared with the line.
template <bool kRows>
void LineCrossings(std::span<const TElementRec> records, int32_t count,
                   std::vector<TCrossingRec>& list, int32_t& crossings, double retryStep,
                   float line) {
  list.clear();
  const int32_t n = std::clamp<int32_t>(count, 0, int32_t(records.size()));
  auto along = [](const TElementRec& r) { return kRows ? r.Y : r.X; };
  auto other = [](const TElementRec& r) { return kRows ? r.X : r.Y; };
  for (int tries = 0; tries < kCrossingTries; ++tries) {
    const float at = RetriedLine(line, tries, retryStep);
    list.clear();
    if (n == 0) break;
    // The loop starts at record 1, so the first record needs its own touch test.
    bool hit = along(records[0]) == at;
    for (int32_t j = 1; j < n && !hit; ++j) {
      const TElementRec& r = records[size_t(j)];
      // Tested before the op, so a line through a pen-up position is retried too. A crossing
      // already listed in this try is dropped by the clear of the next one.
      if (along(r) == at) hit = true;
      if (r.Op != kOpDraw) continue;
      const TElementRec& p = records[size_t(j - 1)];
      const double d = double(along(r)) - along(p);
      // A segment parallel to the line has no single crossing, and the division below would be by
      // zero.
      if (d == 0) continue;
      // The share of the way from p to r. For a row at Y 3 and a segment from (10, 2) to (20, 6),
      // t is 0.25 and the crossing lies at X 12.5.
      const double t = (double(at) - along(p)) / d;
      if (t > 0 && t < 1)
        list.push_back({1, float(other(p) + t * (double(other(r)) - other(p)))});
    }
    // No crossings at all is an even number as well, so a line that misses the contours ends on
    // the first try with 0.
    if (!hit && list.size() % 2 == 0) {
      crossings = int32_t(list.size());
      return;
    }
  }
  // Without an even set there is no telling inside from outside, so the line reports nothing and
  // stays unfilled.
  list.clear();
  crossings = 0;
}

// Returns the caller's count, not the clamped one, when nothing qualifies, so test the index
// against that count before using it. With >= a value of exactly -10000 still qualifies, and the
// later of two equal values wins.
void HighestUnused(std::span<const TCrossingRec> list, int32_t count, int32_t& index) {
  const int32_t n = std::clamp<int32_t>(count, 0, int32_t(list.size()));
  index = count;
  float best = kNeverPaired;
  for (int32_t i = 0; i < n; ++i) {
    const TCrossingRec& c = list[size_t(i)];
    if (c.Flag == 1 && c.Value >= best) {
      best = c.Value;
      index = i;
    }
  }
}

// Gives a position, not an index. With origin 0, cell 0.5 and 10 cells, 1.3 becomes index 3 and
// position 1.5, while 9 is held to index 9 and position 4.5.
float Snap(float origin, float cell, int32_t cells, float v) {
  const double k = std::clamp<double>(RoundCellIndex((double(v) - origin) / cell), 0,
                                      std::max(cells - 1, 0));
  return float(origin + double(cell) * k);
}

// The offset k keeps the lines off the exact row positions, where contour points may lie, yet
// close enough to round to the same row. With origin 0, cell 1, 10 rows, k 0.1 and a box from Y
// 2.3 to 5.4, top is 5.1 and bottom 2.2, which gives lines at 5.1, 4.1 and 3.1.
void RangeOfScan(double& top, double& bottom, const TReliefRaster& raster,
                 const TPointBoxRec& box, double k) {
  const TReliefHeader& h = raster.Header;
  const double cellY = h.CellY;
  top = double(Snap(h.OriginY, h.CellY, h.Rows, box.Max.Y)) + k * cellY;
  bottom = double(box.Min.Y) - k * cellY;
  const double low = double(h.OriginY) - k * cellY;
  if (bottom < low) bottom = low;
  // A box wholly above the raster would put bottom over top; setting them equal leaves one scan
  // line.
  if (bottom > double(h.OriginY) + double(h.Rows) * cellY) bottom = top;
}

// The segments of a record block sorted for a downward sweep, so that a
// scan line looks only at the segments that reach it. Each line's crossings
// are those of LineCrossings at the same position, computed by the same
// expressions: every segment whose Y range holds the line is tested by the
// same rule, the touch test looks at every record's Y, and the pairing does
// not depend on the order of the crossings (equal values give equal spans).
class SweepEdges {
 public:
  // Only a view of the records is kept, so the block must outlive this object and must not change
  // while it is in use.
  SweepEdges(std::span<const TElementRec> records, int32_t count) : records_(records) {
    const int32_t n = std::clamp<int32_t>(count, 0, int32_t(records.size()));
    ys_.reserve(size_t(n));
    // Holds the Y of pen-ups and horizontal segments too, so that the touch test sees points that
    // give no edge.
    for (int32_t j = 0; j < n; ++j) ys_.push_back(+records[size_t(j)].Y);
    std::sort(ys_.begin(), ys_.end());
    for (int32_t j = 1; j < n; ++j) {
      const TElementRec& r = records[size_t(j)];
      // An edge is named by the index of its end record; its start is the record before.
      // Horizontal segments are left out, which also keeps the divisor in Crossings from being
      // zero.
      if (r.Op == kOpDraw && r.Y != records[size_t(j - 1)].Y) edges_.push_back(j);
    }
    std::sort(edges_.begin(), edges_.end(), [this](int32_t a, int32_t b) { return Top(a) > Top(b); });
  }

  // Positions must not rise from call to call.
  void Crossings(std::vector<TCrossingRec>& list, int32_t& crossings, double retryStep,
                 float line) {
    for (int tries = 0; tries < kCrossingTries; ++tries) {
      const float at = RetriedLine(line, tries, retryStep);
      list.clear();
      while (next_ < edges_.size() && Top(edges_[next_]) >= at) active_.push_back(edges_[next_++]);
      // Positions only go down, so a segment that ends above this one cannot be met again and is
      // dropped for good.
      std::erase_if(active_, [&](int32_t j) { return Bottom(j) > at; });
      // The line touches a record's Y, so this try is given up and the next one is made lower.
      if (std::binary_search(ys_.begin(), ys_.end(), at)) continue;
      for (int32_t j : active_) {
        const TElementRec& r = records_[size_t(j)];
        const TElementRec& p = records_[size_t(j - 1)];
        const double d = double(r.Y) - p.Y;
        const double t = (double(at) - p.Y) / d;
        if (t > 0 && t < 1) list.push_back({1, float(p.X + t * (double(r.X) - p.X))});
      }
      if (list.size() % 2 == 0) {
        crossings = int32_t(list.size());
        return;
      }
    }
    list.clear();
    crossings = 0;
  }

 private:
  float Top(int32_t j) const { return std::max(+records_[size_t(j)].Y, +records_[size_t(j - 1)].Y); }
  float Bottom(int32_t j) const { return std::min(+records_[size_t(j)].Y, +records_[size_t(j - 1)].Y); }

  std::span<const TElementRec> records_;
  std::vector<float> ys_;
  std::vector<int32_t> edges_;
  std::vector<int32_t> active_;
  // Edges before this index have already entered active_. It is kept between calls, which is why a
  // sweep cannot be restarted from a higher line.
  size_t next_ = 0;
};

// Pairs the crossings from the right and hands each span's columns on.
template <typename SetSpan>
void PairSpans(std::vector<TCrossingRec>& list, const TReliefHeader& h, int32_t columns,
               SetSpan&& set) {
  // Sorted descending, the pairs are taken from the right as the rule takes
  // them; values below -10000 are never paired.
  std::sort(list.begin(), list.end(),
            [](const TCrossingRec& a, const TCrossingRec& b) { return a.Value > b.Value; });
  // Since the values descend, the usable ones stand at the front and this is their number.
  size_t usable = 0;
  while (usable < list.size() && list[usable].Value >= kNeverPaired) ++usable;
  // Crossings 1, 3, 6 and 9 give the spans 6 to 9 and 1 to 3. A crossing left without a partner is
  // ignored.
  for (size_t i = 0; i + 1 < usable; i += 2) {
    const double right = list[i].Value, left = list[i + 1].Value;
    // Both ends go to the nearest column, so with cell 1 and origin 0 a span from 2.4 to 5.6
    // covers columns 2 to 6, and one from 2.4 to 2.45 still covers column 2.
    int32_t c = RoundCellIndex((left - h.OriginX) / h.CellX);
    int32_t d = RoundCellIndex((right - h.OriginX) / h.CellX);
    if (c < 0) c = 0;
    if (d >= columns) d = columns - 1;
    // The limits above moved only one end each, so a span wholly left or right of the raster is
    // caught here. What reaches set lies within 0..columns - 1.
    if (c >= columns || d < 0 || d < c) continue;
    set(c, d);
  }
}

// Calls fillLine with the line's Y and its crossings, and after each line once more with a NaN as
// the moment to ask for Esc; false from either call ends the scan. The box is a copy, so widening
// it does not reach the caller.
template <typename Fill>
void FillByScanLines(TReliefRaster& raster, std::span<const TElementRec> records, int32_t count,
                     TPointBoxRec box, bool insideOnly, double k, Fill&& fillLine) {
  const TReliefHeader& h = raster.Header;
  std::vector<TElementRec> framed;
  // The frame adds one crossing on each side, which swaps inside and outside. A contour from X 3
  // to 7 in a frame from 0 to 10 gives crossings 0, 3, 7 and 10, so 7 to 10 and 0 to 3 are filled.
  if (!insideOnly) {
    TElementRec frame[2];
    if (h.Flag == kFloatReliefFlag)
      ReliefExtent(h, frame);
    else
      ReliefFrame(h, frame, false);
    // The frame is stretched by 0.2 cell at both ends, no less than the scan offset k of either
    // family.
    const float lowY = float(double(frame[0].Y) - 0.2 * h.CellY);
    const float highY = float(double(frame[1].Y) + 0.2 * h.CellY);
    const int32_t n = std::clamp<int32_t>(count, 0, int32_t(records.size()));
    framed.assign(records.begin(), records.begin() + n);
    AppendOutline(framed, n, frame[0].X, lowY, frame[1].X, highY);
    TPointBoxRec frameBox{{kOpBoxMin, frame[0].X, lowY}, {kOpBoxMax, frame[1].X, highY}};
    if (h.Flag == kFloatReliefFlag)
      UniteBoxes(box, frameBox, box);
    else
      UnionBox(box, frameBox, box);
    // The sweep reads through this view, so framed is declared outside the block and lives until
    // the scan ends.
    records = framed;
    count = int32_t(framed.size());
  }
  double top = 0, bottom = 0;
  RangeOfScan(top, bottom, raster, box, k);
  const double cellY = h.CellY;
  // Written as a negation so that a NaN cell is refused too. An infinite range would give an
  // endless loop.
  if (!(cellY > 0) || !std::isfinite(top) || !std::isfinite(bottom)) return;
  SweepEdges edges(records, count);
  std::vector<TCrossingRec> list;
  // The tries reach at most half a cell down, less than the full cell to the next line, so the
  // positions keep falling as SweepEdges requires.
  const double retry = cellY / 20;
  // Counted, not stepped, so a step too small to move a float still ends.
  const double lines = std::floor((top - bottom) / cellY);
  for (double i = 0; i <= lines; ++i) {
    // The row is chosen from this y even when the crossings were found on a lower try.
    const float y = float(top - i * cellY);
    int32_t crossings = 0;
    edges.Crossings(list, crossings, retry, y);
    // A line without crossings skips the fill, but Esc is still asked below.
    if (crossings > 0 && !fillLine(y, list)) return;
    if (!fillLine(std::nanf(""), list)) return;
  }
}

}  // namespace

int32_t RoundCellIndex(double value) {
  // True only for a NaN, which the clamp would let through to the integer conversion.
  if (value != value) return 0;
  // Clamping comes first because converting a double outside the 32-bit range is undefined. Halves
  // go to the even number under the default rounding mode: 2.5 gives 2, 3.5 gives 4.
  return int32_t(std::nearbyint(std::clamp(value, -1.0e9, 1.0e9)));
}

void ElementBufferBox(std::span<TElementRec> records, int32_t count, TPointBoxRec& box) {
  EmptyBox(box);
  if (count >= kFillRecordsMax) {
    WarnTooManyRecords();
    // Only the local copy is cut; the caller's count stays as it was.
    count = kFillRecordsMax;
  }
  if (count <= 1) return;
  BoxAndPenUps(records, std::min(count, int32_t(records.size())), box);
}

void ElementBlockBox(std::span<TElementRec> records, int32_t count, TPointBoxRec& box) {
  EmptyBox(box);
  if (count >= kFillRecordsMax) {
    // The box stays empty and the ops stay unchanged, so the caller must look at ReliefState.
    // Success does not reset it.
    ReliefState = kFillTooManyRecords;
    return;
  }
  if (count <= 1) return;
  BoxAndPenUps(records, std::min(count, int32_t(records.size())), box);
}

void LoadSelectionBuffer(std::vector<TElementRec>& buffer, int32_t& count) {
  count = 0;
  // Room for the most records, left as allocated: clearing it all cost far
  // more than reading a short selection. Only the records read are kept.
  const std::unique_ptr<TElementRec[]> room(new TElementRec[size_t(kFillRecordsMax)]);
  TFileVar f;
  Assign(f, kSelectionFile);
  // FileMode is shared by file opens, so it is 0 only for this Reset and set to 2 directly after,
  // whether or not the file opened.
  FileMode = 0;
  Reset(f, kElementRecSize, 0);
  FileMode = 2;
  // A file that does not open leaves count at 0 and the buffer empty.
  if (f.IsOpen()) {
    uint32_t got = 0;
    BlockRdL(f, room.get(), uint32_t(kFillRecordsMax), got);
    count = int32_t(std::min<uint32_t>(got, uint32_t(kFillRecordsMax)));
    Close(f);
  }
  buffer.assign(room.get(), room.get() + count);
  // The read stops at the limit, so a full block is the only sign that there may be more; a
  // selection of exactly 200000 records warns as well.
  if (count == kFillRecordsMax) WarnTooManyRecords();
}

void LoadSelectionWithBox(std::vector<TElementRec>& buffer, TPointBoxRec& box, int32_t& count) {
  LoadSelectionBuffer(buffer, count);
  EmptyBox(box);
  if (count < 2) return;
  // Calls the shared step directly and not ElementBufferBox, which would show the same warning a
  // second time for a full block.
  BoxAndPenUps(buffer, count, box);
}

// The crossing search takes only kOpDraw records as segments, so this has to run before a fill if
// kOpDraw3D segments are to count.
void OpsTwelveToTen(std::span<TElementRec> records, int32_t count) {
  const int32_t n = std::clamp<int32_t>(count, 0, int32_t(records.size()));
  for (int32_t i = 0; i < n; ++i)
    if (records[size_t(i)].Op == kOpDraw3D) records[size_t(i)].Op = kOpDraw;
}

void UniteBoxes(const TPointBoxRec& a, const TPointBoxRec& b, TPointBoxRec& result) {
  // Working on a copy lets result be the same object as a or b, as the callers here do. The ops of
  // the result come from a.
  TPointBoxRec r = a;
  r.Min.X = std::min(+a.Min.X, +b.Min.X);
  r.Min.Y = std::min(+a.Min.Y, +b.Min.Y);
  r.Max.X = std::max(+a.Max.X, +b.Max.X);
  r.Max.Y = std::max(+a.Max.Y, +b.Max.Y);
  result = r;
}

void AppendFrameContour(std::vector<TElementRec>& records, TPointBoxRec& box,
                        const TReliefRaster& raster, int32_t& newCount, int32_t count) {
  // The growth moves the frame off the outermost contour points. The box belongs to the caller and
  // keeps both the growth and the union.
  box.Min.X -= 0.01f;
  box.Min.Y -= 0.01f;
  box.Max.X += 0.01f;
  box.Max.Y += 0.01f;
  // A copy, so raising the top leaves the shared work area alone.
  TPointBoxRec area = WorkArea;
  area.Max.Y = float(double(area.Max.Y) + raster.Header.CellY);
  UnionBox(box, area, box);
  AppendOutline(records, count, box.Min.X, box.Min.Y, box.Max.X, box.Max.Y);
  newCount = std::max(count, 0) + 5;
}

void AppendBoxOutline(std::vector<TElementRec>& records, TPointBoxRec& box,
                      const TPointBoxRec& second, int32_t& newCount, int32_t count) {
  // Set before the check, so a refusal leaves the caller with its old count, and with box and
  // records untouched. A count of 199995 still fits its five records, 199996 is refused.
  newCount = count;
  if (count + 5 > kFillRecordsMax) {
    ReliefState = kFillTooManyRecords;
    return;
  }
  box.Min.X -= 0.01f;
  box.Min.Y -= 0.01f;
  box.Max.X += 0.01f;
  box.Max.Y += 0.01f;
  UniteBoxes(box, second, box);
  AppendOutline(records, count, box.Min.X, box.Min.Y, box.Max.X, box.Max.Y);
  newCount = std::max(count, 0) + 5;
}

void ScanRowCrossings(std::span<const TElementRec> records, int32_t count,
                      std::vector<TCrossingRec>& list, int16_t& crossings, float retryStep,
                      float y) {
  int32_t n = 0;
  LineCrossings<true>(records, count, list, n, retryStep, y);
  // A 16-bit count cannot say more; the list keeps every crossing.
  crossings = int16_t(std::min(n, 32767));
}

// The retries subtract from x, so they move to smaller X.
void ScanColumnCrossings(std::span<const TElementRec> records, int32_t count,
                         std::vector<TCrossingRec>& list, int16_t& crossings, float retryStep,
                         float x) {
  int32_t n = 0;
  LineCrossings<false>(records, count, list, n, retryStep, x);
  crossings = int16_t(std::min(n, 32767));
}

void FloatRowCrossings(std::span<const TElementRec> records, int32_t count,
                       std::vector<TCrossingRec>& list, int32_t& crossings, float retryStep,
                       float y) {
  LineCrossings<true>(records, count, list, crossings, retryStep, y);
}

void FloatColumnCrossings(std::span<const TElementRec> records, int32_t count,
                          std::vector<TCrossingRec>& list, int32_t& crossings, float retryStep,
                          float x) {
  LineCrossings<false>(records, count, list, crossings, retryStep, x);
}

// Does not mark the entry it finds. A caller that takes crossings one by one must clear its Flag,
// or the next call returns the same index.
void HighestCrossing(std::span<const TCrossingRec> list, int32_t count, int32_t& index) {
  HighestUnused(list, count, index);
}

void MaxCrossingIndex(std::span<const TCrossingRec> list, int32_t count, int32_t& index) {
  HighestUnused(list, count, index);
}

float SnapToColumn(const TReliefRaster& raster, float x) {
  const TReliefHeader& h = raster.Header;
  return Snap(h.OriginX, h.CellX, h.Columns, x);
}

float SnapToRow(const TReliefRaster& raster, float y) {
  const TReliefHeader& h = raster.Header;
  return Snap(h.OriginY, h.CellY, h.Rows, y);
}

float SnapToRasterColumn(const TReliefRaster& raster, float x) { return SnapToColumn(raster, x); }
float SnapToRasterRow(const TReliefRaster& raster, float y) { return SnapToRow(raster, y); }

void ScanLineRange(double& top, double& bottom, const TReliefRaster& raster,
                   const TPointBoxRec& box) {
  // The same offset that ScanFillContourSpans scans with; ScanRangeY matches the 0.2 of
  // FillContourIntoRaster.
  RangeOfScan(top, bottom, raster, box, 0.1);
}

void ScanRangeY(double& top, double& bottom, const TReliefRaster& raster,
                const TPointBoxRec& box) {
  RangeOfScan(top, bottom, raster, box, 0.2);
}

void BoxToRasterCells(const TReliefRaster& raster, const TPointBoxRec& box, TRasterCellBox& cells) {
  cells = {};
  const TReliefHeader& h = raster.Header;
  const int32_t rows = h.Rows, columns = h.Columns;
  // Without this return the clamps below would have an upper limit of -1 under a lower limit of 0,
  // which std::clamp does not allow.
  if (rows == 0 || columns == 0) return;
  auto column = [&](float x) {
    return std::clamp(RoundCellIndex((double(x) - h.OriginX) / h.CellX), 0, columns - 1);
  };
  auto row = [&](float y) {
    return std::clamp(rows - RoundCellIndex((double(y) - h.OriginY) / h.CellY), 0, rows - 1);
  };
  cells.LeftColumn = column(box.Min.X);
  cells.RightColumn = column(box.Max.X);
  // Rows count downward here, so the greatest Y gives the top row.
  cells.TopRow = row(box.Max.Y);
  cells.BottomRow = row(box.Min.Y);
}

void DrawRasterSpanScreen(const TReliefRaster& raster, int32_t a, int32_t b, int32_t screenRow) {
  DrawRasterSpan(&raster.Header, a, b, screenRow);
}

void ScanFillContour(TReliefRaster& raster, int32_t& row, std::span<const TElementRec> records,
                     int32_t count, TPointBoxRec box, int16_t fillCount, bool insideOnly,
                     bool draw) {
  ScanFillContourSpans(raster, row, records, count, box, insideOnly, draw,
                       [fillCount](int16_t* cells, int32_t c, int32_t d, float) {
                         // d is the last column of the span, not one past it, hence the + 1.
                         std::fill(cells + c, cells + d + 1, fillCount);
                       });
}

void ScanFillContourSpans(TReliefRaster& raster, int32_t& row,
                          std::span<const TElementRec> records, int32_t count, TPointBoxRec box,
                          bool insideOnly, bool draw, const TRasterSpanFill& fill) {
  // The smaller of the header's width and the allocated width, so that no span runs past the end
  // of a row.
  const int32_t columns = std::min<int32_t>(int32_t(raster.Header.Columns), raster.CellColumns);
  if (raster.Rows.empty() || columns <= 0) return;
  FillByScanLines(raster, records, count, box, insideOnly, 0.1,
                  [&](float y, std::vector<TCrossingRec>& list) {
                    // The call between lines: nothing is filled, only Esc is asked.
                    if (std::isnan(y)) {
                      if (!CheckEscAbort()) return true;
                      // Rows filled so far keep their cells; with this code set,
                      // ReliefRasterFinish frees the raster without merging it.
                      PendingErrorCode = 1;
                      return false;
                    }
                    // Sets both row and the shared CurrentRasterRow, so it must run before the
                    // pointer is read. Lines without crossings do not come here and leave row as
                    // it was.
                    RasterRowAt(raster, row, y);
                    int16_t* cells = CurrentRasterRow;
                    const int32_t screenRow = draw ? WorldToScreenY(y) : 0;
                    PairSpans(list, raster.Header, columns, [&](int32_t c, int32_t d) {
                      // Spans come from right to left and two of them may share a column: with
                      // cell 1 and origin 0, crossings 1, 2.4, 2.45 and 5 give columns 2 to 5,
                      // then 1 to 2. A fill that adds to a cell instead of setting it would count
                      // column 2 twice.
                      fill(cells, c, d, y);
                      if (draw) DrawRasterSpanScreen(raster, c, d, screenRow);
                    });
                    return true;
                  });
}

void FillContourIntoRaster(TReliefRaster& raster, std::span<const TElementRec> records,
                           int32_t count, TPointBoxRec box, float fillHeight, bool insideOnly,
                           bool draw) {
  const int32_t columns = std::min<int32_t>(int32_t(raster.Header.Columns), raster.CellColumns);
  if (raster.FloatRows.empty() || columns <= 0) return;
  FillByScanLines(raster, records, count, box, insideOnly, 0.2,
                  [&](float y, std::vector<TCrossingRec>& list) {
                    if (std::isnan(y)) {
                      if (!ReliefEscPressed()) return true;
                      // EndFloatConstruction merges only while this word is 0, so an Esc here
                      // keeps the half-filled raster out of the relief.
                      ReliefState = 1;
                      return false;
                    }
                    // Must come before CurrentFloatRow is read, as it selects the row that pointer
                    // stands for.
                    SelectRasterRow(raster, y);
                    float* cells = CurrentFloatRow;
                    const int32_t screenRow = draw ? WorldToScreenY(y) : 0;
                    PairSpans(list, raster.Header, columns, [&](int32_t c, int32_t d) {
                      std::fill(cells + c, cells + d + 1, fillHeight);
                      if (draw) DrawRasterSpan(&raster.Header, c, d, screenRow);
                    });
                    return true;
                  });
}

}  // namespace zarn
