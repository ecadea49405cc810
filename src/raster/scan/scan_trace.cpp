/*
 * Turns the dark shapes of the scan into element records by walking along their borders.
 * TraceRaster serves pixels and visit marks, WalkContours scans the rows for borders not yet
 * visited, FollowContour walks one of them, and the Run functions shape the pixel chains into
 * centre lines, moved edges, corner points or smoothed curves. The image forms trace a picture in
 * memory; the file forms page the work file within a memory budget and write the records to an
 * output file. The walks leave marks behind, so a TraceRaster is good for one trace.
 */
#include "raster/scan/scan_trace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>

#include <unistd.h>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "ui/info_panel.h"

namespace zarn {

namespace {

// Direction 0 is right, 2 up, 4 left and 6 down, with the diagonals between. Rows grow downwards,
// so adding 1 turns 45 degrees to the left on the screen and subtracting 1 turns right; the
// searches in FollowContour depend on this order.
constexpr int kColumnStep[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kRowStep[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr int kStartRunDefault = 6;
// RunSimplifier measures the whole run again for each new point, so this cap bounds the work per
// point on long straight borders.
constexpr int kMaxRunLength = 126;

// The budget for the scan and its visit marks in memory; 0 takes the default.
size_t TraceBudget = 0;

size_t EffectiveTraceBudget() {
  // Half of the free memory is used, held between 16 MiB and 1 GiB: with 8 GiB free the result is
  // 1 GiB. If the system gives no figure, 256 MiB is assumed, which yields 128 MiB.
  if (TraceBudget > 0) return TraceBudget;
  const long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  const size_t freeBytes =
      pages > 0 && pageSize > 0 ? size_t(pages) * size_t(pageSize) : size_t(256) << 20;
  return std::clamp(freeBytes / 2, size_t(16) << 20, size_t(1) << 30);
}

// The raster with its border cleared and the visit marks, in blocks of whole
// rows of at most 65535 bytes. When not all blocks fit into the budget, the
// resident ones form a window that slides with the walk: block b lives in
// slot b mod (resident count), so a needed block displaces the one as many
// blocks away on the side the walk comes from; displaced marks go to
// Scan1.TMP and come back from there. Scan0.TMP is only read.
class TraceRaster {
 public:
  // An image in memory: one block, always resident.
  explicit TraceRaster(const TScanImage& image)
      : w_(image.width), h_(image.height), rowBytes_(image.rowBytes), rowsPerBlock_(image.height),
        blockCount_(image.height > 0 ? 1 : 0), slots_(1) {
    Allocate();
    std::copy(image.bits.begin(), image.bits.end(), img_.begin());
    // The single block holds all rows, so no row pointer stays null and the paging and its files
    // are not used for an image in memory.
    if (blockCount_ > 0) Place(0, 0);
    opened_ = true;
  }

  // Scan0.TMP of the given size, paged within the budget when needed.
  TraceRaster(int32_t width, int32_t height, size_t budget)
      : w_(width), h_(height), rowBytes_(width / 8) {
    if (w_ <= 0 || h_ <= 0) return;
    // 524280 is 65535 * 8, the pixels of a full block. A width of 2400 has 300 bytes a row and
    // gets 218 rows, 65400 bytes.
    rowsPerBlock_ = std::max<int32_t>(1, 524280 / w_);
    blockCount_ = int32_t((int64_t(h_) + rowsPerBlock_ - 1) / rowsPerBlock_);
    const size_t blockBytes = BlockBytes();
    // A slot costs its block twice, once for pixels and once for marks. With blocks of 65400 bytes
    // a budget of 16 MiB gives 128 slots; a raster of 3300 rows has only 16 blocks and is then
    // wholly resident. One slot is the minimum, however small the budget.
    slots_ = int32_t(std::clamp<size_t>(budget / (2 * blockBytes), 1, size_t(blockCount_)));
    Allocate();
    Assign(scan_, ScanFilePath());
    const uint8_t mode = FileMode;
    // FileMode is shared by other file opens, so it is put back directly after this one.
    FileMode = 0;
    unchecked::Reset(scan_, 1);
    FileMode = mode;
    if (!scan_.IsOpen()) return;
    opened_ = true;
    // The scratch file is opened only when paging is needed; Load later takes an open scratch file
    // as the sign that marks must be read back.
    if (slots_ < blockCount_) {
      // Every block's marks start cleared in the scratch file.
      Assign(scratch_, ScanScratchPath());
      unchecked::Rewrite(scratch_, 1);
      const std::vector<uint8_t> clear(blockBytes, 0);
      for (int32_t b = 0; b < blockCount_ && !failed_; ++b)
        failed_ = !scratch_.IsOpen() ||
                  unchecked::BlockWriteAt(scratch_, int64_t(b) * int64_t(blockBytes), clear.data(),
                                          uint32_t(blockBytes)) != blockBytes;
    }
    // The first blocks fill the slots in order, so none of these loads displaces another block.
    for (int32_t b = 0; b < slots_ && !failed_; ++b) Load(b);
  }

  ~TraceRaster() {
    if (scan_.IsOpen()) unchecked::Close(scan_);
    if (scratch_.IsOpen()) unchecked::Close(scratch_);
  }
  TraceRaster(const TraceRaster&) = delete;
  TraceRaster& operator=(const TraceRaster&) = delete;

  // False when Scan0.TMP could not be opened.
  bool Opened() const { return opened_; }
  // True once a transfer of the paging failed; the raster then reads white.
  bool Failed() const { return failed_; }
  int32_t Width() const { return w_; }
  int32_t Height() const { return h_; }

  // The row must lie inside the raster; it is not checked here. The pointer holds only until the
  // next access that may page, since loading another block can reuse the slot under it.
  const uint8_t* ImageRow(int32_t r) {
    const uint8_t* p = imgRows_[size_t(r)];
    return p ? p : Fetch(r).first;
  }
  bool Black(int32_t c, int32_t r) {
    // The casts turn a negative coordinate into a huge one, so a single comparison covers both
    // ends: -1 becomes 4294967295 and fails the test.
    if (uint32_t(c) >= uint32_t(w_) || uint32_t(r) >= uint32_t(h_)) return false;
    return (ImageRow(r)[c >> 3] >> (7 - (c & 7))) & 1;
  }
  bool Marked(int32_t c, int32_t r) {
    if (uint32_t(c) >= uint32_t(w_) || uint32_t(r) >= uint32_t(h_)) return false;
    return (MarkRow(r)[c >> 3] >> (7 - (c & 7))) & 1;
  }
  void Mark(int32_t c, int32_t r) {
    if (uint32_t(c) >= uint32_t(w_) || uint32_t(r) >= uint32_t(h_)) return;
    MarkRow(r)[c >> 3] |= uint8_t(0x80u >> (c & 7));
  }

 private:
  size_t BlockBytes() const { return size_t(rowsPerBlock_) * size_t(rowBytes_); }
  int32_t RowsOf(int32_t b) const { return std::min(rowsPerBlock_, h_ - b * rowsPerBlock_); }

  // Sizes the buffers for the chosen slot count and empties the row tables. A null row pointer
  // means that the row's block is not resident, which sends the accessors to Fetch.
  void Allocate() {
    img_.assign(size_t(slots_) * BlockBytes(), 0);
    marks_.assign(img_.size(), 0);
    slotBlock_.assign(size_t(slots_), -1);
    imgRows_.assign(size_t(std::max(h_, 0)), nullptr);
    markRows_.assign(imgRows_.size(), nullptr);
    spare_.assign(size_t(std::max(rowBytes_, 1)), 0);
  }

  uint8_t* MarkRow(int32_t r) {
    uint8_t* p = markRows_[size_t(r)];
    return p ? p : Fetch(r).second;
  }

  std::pair<const uint8_t*, uint8_t*> Fetch(int32_t r) {
    // Load fills the row pointers of the whole block, so the following rows of that block take the
    // short way again. After a failure the spare row serves as both pixels and marks; it is
    // cleared on each call because Mark may have written into it.
    if (!failed_) Load(r / rowsPerBlock_);
    if (failed_) {
      // A failed transfer reads white and keeps no marks.
      std::fill(spare_.begin(), spare_.end(), uint8_t(0));
      return {spare_.data(), spare_.data()};
    }
    return {imgRows_[size_t(r)], markRows_[size_t(r)]};
  }

  // Brings block b into its slot, sending the slot's block's marks out.
  void Load(int32_t b) {
    // With 4 slots holding blocks 0 to 3, a walk down into block 4 takes slot 0 and displaces
    // block 0, the one farthest behind.
    const int32_t s = b % slots_;
    const size_t blockBytes = BlockBytes();
    uint8_t* img = img_.data() + size_t(s) * blockBytes;
    uint8_t* marks = marks_.data() + size_t(s) * blockBytes;
    const int32_t old = slotBlock_[size_t(s)];
    // The pointers of the displaced rows are dropped before the transfer, so that a failed write
    // leaves no row pointing into a slot about to be reused. Only the marks go out; the pixels can
    // be read from the scan again.
    if (old >= 0) {
      for (int32_t r = old * rowsPerBlock_, e = r + RowsOf(old); r < e; ++r)
        imgRows_[size_t(r)] = markRows_[size_t(r)] = nullptr;
      slotBlock_[size_t(s)] = -1;
      const size_t bytes = size_t(RowsOf(old)) * size_t(rowBytes_);
      if (unchecked::BlockWriteAt(scratch_, int64_t(old) * int64_t(blockBytes), marks,
                                  uint32_t(bytes)) != bytes) {
        failed_ = true;
        return;
      }
    }
    const size_t bytes = size_t(RowsOf(b)) * size_t(rowBytes_);
    // Bytes missing from a short scan file are white.
    const uint32_t got = unchecked::BlockReadAt(scan_, int64_t(b) * int64_t(blockBytes), img,
                                                uint32_t(bytes));
    std::fill(img + std::min<size_t>(got, bytes), img + bytes, uint8_t(0));
    // The marks of a block come back as they were when it was displaced, or as the zeros written
    // at the start. Without a scratch file a block is loaded just once, so clearing is enough.
    if (scratch_.IsOpen()) {
      if (unchecked::BlockReadAt(scratch_, int64_t(b) * int64_t(blockBytes), marks,
                                 uint32_t(bytes)) != bytes) {
        failed_ = true;
        return;
      }
    } else {
      std::fill(marks, marks + bytes, uint8_t(0));
    }
    Place(b, s);
  }

  // Clears the border of block b in slot s and points its rows there.
  void Place(int32_t b, int32_t s) {
    uint8_t* img = img_.data() + size_t(s) * BlockBytes();
    uint8_t* marks = marks_.data() + size_t(s) * BlockBytes();
    for (int32_t i = 0, n = RowsOf(b); i < n; ++i) {
      const int32_t r = b * rowsPerBlock_ + i;
      uint8_t* row = img + size_t(i) * size_t(rowBytes_);
      // The clear border gives each dark pixel eight neighbours inside the raster and lets each
      // dark run end before its row does. The scan file still has its own border pixels, so this
      // is repeated whenever a block is loaded.
      if (r == 0 || r == h_ - 1) std::fill(row, row + rowBytes_, uint8_t(0));
      if (w_ > 0) {
        // Bit 7 is the leftmost pixel. For a width of 2400 the last pixel is bit 0 of byte 299,
        // and the mask there is 0xFE.
        row[0] &= 0x7F;
        row[(w_ - 1) >> 3] &= uint8_t(~(0x80u >> ((w_ - 1) & 7)));
      }
      imgRows_[size_t(r)] = row;
      markRows_[size_t(r)] = marks + size_t(i) * size_t(rowBytes_);
    }
    slotBlock_[size_t(s)] = b;
  }

  int32_t w_ = 0, h_ = 0, rowBytes_ = 0;
  int32_t rowsPerBlock_ = 1, blockCount_ = 0, slots_ = 1;
  std::vector<uint8_t> img_, marks_, spare_;
  // The block held by each slot, -1 while the slot is empty. Load and Place keep it in step with
  // the row pointers.
  std::vector<int32_t> slotBlock_;
  std::vector<uint8_t*> imgRows_, markRows_;
  TFileVar scan_, scratch_;
  bool opened_ = false, failed_ = false;
};

// Draws each followed step over the scan's preview in colour 1: pixel
// (c, r) at (c n, first + r n) when enlarging, (c / n, first + r / n) when
// reducing, on the screen (the drawing area's view port puts its origin at
// the area's corner). Inactive for a zoom below 1.
class StepDrawing {
 public:
  StepDrawing(int32_t zoom, int32_t firstRow, uint8_t reduce)
      : n_(zoom), first_(firstRow - ScreenTop), reduce_(reduce != 0) {
    if (n_ < 1) return;
    SetDrawingViewPort();
    SetColorMode(platform::kRop2CopyPen, 1);
  }
  ~StepDrawing() {
    if (n_ >= 1) SetFullViewPort();
  }
  // A null result lets FollowContour skip drawing with one test for each step.
  StepDrawing* Active() { return n_ >= 1 ? this : nullptr; }
  void Move(int32_t c, int32_t r) {
    Place(c, r);
    MoveToXY(x_, y_);
  }
  void Line(int32_t c, int32_t r) {
    const int32_t x = x_, y = y_;
    Place(c, r);
    // Reduced, most steps stay on one screen point.
    if (x != x_ || y != y_) LineToXY(x_, y_);
  }

 private:
  void Place(int32_t c, int32_t r) {
    // Reduced by 4, columns 8 to 11 share screen column 2. Enlarged by 4, column 8 lands on screen
    // column 32.
    x_ = reduce_ ? c / n_ : c * n_;
    y_ = first_ + (reduce_ ? r / n_ : r * n_);
  }
  int32_t n_, first_;
  bool reduce_;
  int32_t x_ = 0, y_ = 0;
};

// Follows one contour from (c, r) with start direction s.
void FollowContour(TraceRaster& t, int32_t c0, int32_t r0, int s, bool skipMarked,
                   StepDrawing* draw, std::vector<TTracePoint>& out) {
  out.clear();
  // The first step looks for a dark, unmarked neighbour, turning right from s, the side where the
  // white pixel lies. For s = 4 the order is 3, 2, 1, 0, 7, 6, 5 and last 4, so the white stays on
  // the left of the travel.
  int d = -1;
  for (int k = 1; k <= 8; ++k) {
    const int dd = ((s - k) % 8 + 8) % 8;
    const int32_t c = c0 + kColumnStep[dd], r = r0 + kRowStep[dd];
    if (t.Black(c, r) && !t.Marked(c, r)) {
      d = dd;
      break;
    }
  }
  // A lone pixel, or one whose dark neighbours are all marked, gives an empty result, which the
  // caller takes as no contour.
  if (d < 0) return;
  // The start gets a point but no mark. It is marked when the walk comes back to it, so with
  // skipMarked the first return is still drawn as a line.
  out.push_back({double(c0), double(r0), true});
  int32_t c = c0 + kColumnStep[d], r = r0 + kRowStep[d];
  t.Mark(c, r);
  out.push_back({double(c), double(r), false});
  if (draw) {
    draw->Move(c0, r0);
    draw->Line(c, r);
  }
  // A closed walk never passes a pixel more than four times.
  const int64_t limit = 4 * int64_t(t.Width()) * int64_t(t.Height()) + 16;
  for (int64_t steps = 0; steps < limit; ++steps) {
    // Coming back to the start does not always end the walk. If the start joins two arms one pixel
    // wide, the trip along the first arm leaves one marked and one unmarked neighbour, and the
    // walk goes on into the second arm. It ends when no dark neighbour is unmarked or at least two
    // are marked.
    if (c == c0 && r == r0) {
      int unmarked = 0, marked = 0;
      for (int k = 0; k < 8; ++k) {
        const int32_t nc = c + kColumnStep[k], nr = r + kRowStep[k];
        if (!t.Black(nc, nr)) continue;
        if (t.Marked(nc, nr)) ++marked;
        else ++unmarked;
      }
      if (unmarked == 0 || marked >= 2) return;
    }
    // The search begins at d + 3, behind on the left, and turns right, so the walk keeps to the
    // border with the white on its left. Moving right (d = 0) it tries 3, 2, 1, 0, 7, 6, 5, 4. The
    // last candidate is the pixel it came from, which is how the walk turns round at the end of a
    // thin line.
    int next = -1;
    for (int k = 0; k < 8; ++k) {
      const int dd = ((d + 3 - k) % 8 + 8) % 8;
      if (t.Black(c + kColumnStep[dd], r + kRowStep[dd])) {
        next = dd;
        break;
      }
    }
    if (next < 0) return;
    d = next;
    c += kColumnStep[d];
    r += kRowStep[d];
    // With skipMarked a visited pixel becomes a move instead of a draw, so the way back along a
    // thin line is not drawn twice. The walk itself goes on as usual.
    if (skipMarked && t.Marked(c, r)) {
      out.push_back({double(c), double(r), true});
    } else {
      t.Mark(c, r);
      out.push_back({double(c), double(r), false});
    }
    if (draw) draw->Line(c, r);
  }
}

TElementRec Record(uint8_t op, double x, double y, const TTraceScale& s, int32_t height) {
  // Rows grow downwards and world Y upwards, hence the subtraction from the height. With height
  // 100, scale 0.1 and offset 0, row 30 lands at Y = 7.
  TElementRec rec{};
  rec.Op = op;
  rec.X = float(x * s.scaleX + s.offsetX);
  rec.Y = float((double(height) - y) * s.scaleY + s.offsetY);
  rec.Z = 0.0f;
  return rec;
}

double ChordDistance(const TTracePoint& a, const TTracePoint& b, const TTracePoint& p) {
  // Measures to the endless line through a and b, not to the segment between them. When a and b
  // coincide there is no line and the distance to a is used, which matters for contours that
  // return to their anchor.
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len = std::hypot(dx, dy);
  if (len < 1e-12) return std::hypot(p.x - a.x, p.y - a.y);
  return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / len;
}

// The run simplifier of the centre and edge tracers, on one contour's
// points (pixel units).
class RunSimplifier {
 public:
  RunSimplifier(uint8_t kind, double tolerance, std::vector<TTracePoint>& out)
      : kind_(kind), tol_(tolerance), out_(out) {}

  void Contour(const std::vector<TTracePoint>& pts) {
    // The points next to the start are passed over. If the whole contour lies that close, only its
    // move is written, because Finish draws nothing for a run of one point.
    if (pts.empty()) return;
    // The move and the points within one column and row of it.
    size_t i = 1;
    while (i < pts.size() && !pts[i].move && std::fabs(pts[i].x - pts[0].x) <= 1.0 &&
           std::fabs(pts[i].y - pts[0].y) <= 1.0)
      ++i;
    run_.assign(1, pts[0]);
    Write(pts[0], true);
    for (; i < pts.size(); ++i) {
      if (pts[i].move) {
        Finish();
        run_.assign(1, pts[i]);
        Write(pts[i], true);
        continue;
      }
      // The last point counts as turning, so kind 4, which leaves out the inner points of straight
      // stretches, still receives the end of the contour.
      const bool turning = i + 1 >= pts.size() || Direction(pts[i - 1], pts[i]) !=
                                                      Direction(pts[i], pts[i + 1]);
      if (kind_ == 4 && !turning && i + 1 < pts.size()) continue;
      Add(pts[i]);
    }
    Finish();
  }

 private:
  static int Direction(const TTracePoint& a, const TTracePoint& b) {
    // Packs a step into one number: right (1, 0) gives 3 * 5 + 2 = 17 and up (0, -1) gives 2 * 5 +
    // 1 = 11. Steps from -2 to 2 on both axes keep their codes apart; fractions are cut off, so
    // slightly different moved steps can share a code.
    return int((b.x - a.x) + 2) * 5 + int((b.y - a.y) + 2);
  }
  void Write(const TTracePoint& p, bool move) { out_.push_back({p.x, p.y, move}); }

  void Add(const TTracePoint& p) {
    // Grows the run while its inner points stay within the tolerance of the chord from run_[0] to
    // p. Otherwise it writes what the contour kind keeps and starts a shorter run that ends with
    // p. k is the index of the last point so far; a run of only the anchor accepts p untested.
    const size_t k = run_.size() - 1;
    if (k == 0) {
      run_.push_back(p);
      return;
    }
    const TTracePoint& a = run_[0];
    size_t firstOver = 0;
    // A return to the anchor has no chord direction, so the run is broken there regardless of
    // distances. A run of 127 points is broken too.
    bool breaks = (a.x == p.x && a.y == p.y) || k >= size_t(kMaxRunLength);
    for (size_t j = 1; j <= k; ++j) {
      if (ChordDistance(a, p, run_[j]) > tol_) {
        breaks = true;
        if (firstOver == 0) firstOver = j;
      }
    }
    if (!breaks) {
      run_.push_back(p);
      return;
    }
    std::vector<TTracePoint> next;
    if (kind_ == 0) {
      // With k = 5 this writes run_[3], the middle of the run, and then run_[5], where the next
      // run begins.
      if (k >= 2) Write(run_[(k + 1) / 2], false);
      next = {run_[k], p};
    } else if (kind_ == 4) {
      // With k = 5 this writes run_[1] and then run_[4], and the next run holds points 4, 5 and p.
      // Keeping a point near each end makes the line hug the bend more closely than kind 0 does.
      if (k >= 2) Write(run_[1], false);
      next = k >= 3 ? std::vector<TTracePoint>{run_[k - 1], run_[k], p}
                    : std::vector<TTracePoint>{run_[k], p};
    } else {
      // The other kinds restart at the first point that left the chord and keep the points after
      // it. With firstOver = 2 and k = 5, run_[2] is written and points 2 to 5 stay in the run
      // together with p. A break without such a point restarts at the last one.
      size_t i = firstOver;
      if (i == 0 || i >= k) i = k;
      next.assign(run_.begin() + long(i), run_.end());
      next.push_back(p);
    }
    // Writing the first point of the new run keeps the rule that run_[0] is the last point
    // written.
    Write(next[0], false);
    run_ = std::move(next);
  }

  void Finish() {
    // A run of just its anchor has nothing left to draw, as the anchor was written when the run
    // began.
    if (run_.size() < 2) {
      run_.clear();
      return;
    }
    if (kind_ == 0 || kind_ == 4) {
      if (run_.size() > 2) Write(run_[run_.size() - 2], false);
      Write(run_.back(), false);
    } else {
      // Works from the last kept point towards the end of the run: the first point beyond the
      // tolerance of the chord to `last` is written and becomes the start of a new chord to the
      // same end. Points within tolerance are dropped.
      const TTracePoint& last = run_.back();
      size_t from = 0;
      for (size_t j = 1; j + 1 < run_.size(); ++j) {
        bool over = false;
        for (size_t m = from + 1; m < j && !over; ++m)
          over = ChordDistance(run_[from], last, run_[m]) > tol_;
        if (ChordDistance(run_[from], last, run_[j]) > tol_ || over) {
          Write(run_[j], false);
          from = j;
        }
      }
      Write(last, false);
    }
    run_.clear();
  }

  uint8_t kind_;
  double tol_;
  std::vector<TTracePoint>& out_;
  // The points since the last one written, which is run_[0] itself.
  std::vector<TTracePoint> run_;
};

// The line through a and b moved half a pixel to the white side (the white
// lies left of the travel on the screen).
void ShiftedLine(const TTracePoint& a, const TTracePoint& b, double amount, double& px, double& py,
                 double& dx, double& dy) {
  // For travel to the right (dx > 0, dy = 0) the line moves by -amount in y, which is up on the
  // screen and so to the left. A segment of no length stays unmoved.
  dx = b.x - a.x;
  dy = b.y - a.y;
  const double len = std::hypot(dx, dy);
  px = a.x + (len > 0 ? dy / len * amount : 0.0);
  py = a.y + (len > 0 ? -dx / len * amount : 0.0);
}

// Point i replaced by the crossing of its two neighbouring segments moved
// sideways by `amount`.
TTracePoint MovedPoint(const TTracePoint& prev, const TTracePoint& p, const TTracePoint& next,
                       double amount) {
  double ax, ay, adx, ady, bx, by, bdx, bdy;
  ShiftedLine(prev, p, amount, ax, ay, adx, ady);
  ShiftedLine(p, next, amount, bx, by, bdx, bdy);
  // The cross product of the two directions. Dividing by both lengths gives the sine of the turn,
  // so the test below does not depend on how long the segments are. A straight run and a full
  // reversal at a line end both count as parallel.
  const double den = adx * bdy - ady * bdx;
  const double la = std::hypot(adx, ady), lb = std::hypot(bdx, bdy);
  if (la < 1e-12 || lb < 1e-12 || std::fabs(den) <= 0.00001 * la * lb) {
    // Parallel: the point itself moved.
    const double sx = la > 1e-12 ? ady / la : (lb > 1e-12 ? bdy / lb : 0.0);
    const double sy = la > 1e-12 ? -adx / la : (lb > 1e-12 ? -bdx / lb : 0.0);
    return {p.x + sx * amount, p.y + sy * amount, false};
  }
  // Distance along the first line to the crossing. Going up from (0, 2) to (0, 0) and then right
  // to (2, 0) with amount 0.5, the lines become x = -0.5 and y = -0.5; t is 1.25 and the point is
  // (-0.5, -0.5), the outer corner of that pixel.
  const double t = ((bx - ax) * bdy - (by - ay) * bdx) / den;
  return {ax + adx * t, ay + ady * t, false};
}

// The moving stage of the edge and corner tracers on one closed contour
// (its last point repeats its first): the moved contour, closed.
std::vector<TTracePoint> MoveOntoEdges(std::vector<TTracePoint> pts, bool straightenStairs) {
  // Repeated points are dropped first, because a segment of no length has no side to move to.
  std::vector<TTracePoint> q;
  for (const TTracePoint& p : pts)
    if (q.empty() || q.back().x != p.x || q.back().y != p.y) q.push_back(p);
  if (straightenStairs) {
    // Where a diagonal step is followed by a straight one, the middle point goes to whichever grid
    // corner lies nearer to the line from a to c. For (0, 0), (1, 1), (2, 1) the choice is (0, 1)
    // at 0.89 or (1, 0) at 0.45, so (1, 0) wins. Changes take effect at once: the next round sees
    // the new point as its a.
    for (size_t i = 1; i + 1 < q.size(); ++i) {
      const TTracePoint a = q[i - 1], b = q[i], c = q[i + 1];
      const double ax = std::fabs(c.x - a.x), ay = std::fabs(c.y - a.y);
      const bool stair = (ax == 2 && ay == 1) || (ax == 1 && ay == 2);
      const bool lastAxis = (c.x == b.x) != (c.y == b.y);
      if (!stair || !lastAxis) continue;
      const TTracePoint k1{a.x, b.y, false}, k2{b.x, a.y, false};
      q[i] = ChordDistance(a, c, k1) <= ChordDistance(a, c, k2) ? k1 : k2;
    }
  }
  std::vector<TTracePoint> out;
  // Up to three points, counting the repeated start, enclose no area, so the caller gets an empty
  // contour and skips it.
  if (q.size() <= 3) return out;
  // q.back() is the start again; its successor is the contour's second point.
  for (size_t i = 1; i < q.size(); ++i) {
    const TTracePoint& next = i + 1 < q.size() ? q[i + 1] : q[1];
    out.push_back(MovedPoint(q[i - 1], q[i], next, 0.5));
  }
  // The copy is taken before the move flag is set, so that the closing point stays a draw.
  out.push_back(out.front());
  out.front().move = true;
  return out;
}

std::vector<TElementRec> ToRecords(const std::vector<TTracePoint>& pts, const TTraceScale& s,
                                   int32_t height) {
  std::vector<TElementRec> recs;
  recs.reserve(pts.size());
  for (const TTracePoint& p : pts)
    recs.push_back(Record(p.move ? kOpMove : kOpDraw, p.x, p.y, s, height));
  return recs;
}

bool WriteRecords(const std::string& name, const std::vector<TElementRec>& recs) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  for (const TElementRec& r : recs) out.write(reinterpret_cast<const char*>(&r), sizeof r);
  return bool(out);
}

// False (with the engine's report) when the disk has not twice the scan's
// size free, or when there is no scan.
bool PrepareTrace(bool smoothEngine) {
  // Cleared first, so that a code found after the trace belongs to this run.
  PendingErrorCode = 0;
  std::error_code ec;
  const auto space = std::filesystem::space(WorkFolder.empty() ? "." : WorkFolder, ec);
  const int64_t need = 2 * GetFileSize(ScanFilePath());
  // If the free space cannot be read, the test is passed over and the trace goes ahead. The smooth
  // engine leaves its error as a pending code for the caller, while the others show it themselves.
  if (!ec && int64_t(space.available) <= need) {
    if (smoothEngine) PendingErrorCode = 60;
    else ShowError(59);
    return false;
  }
  return ScanWidth > 0 && ScanHeight > 0;
}

void Emit(const std::string& output, const std::vector<TElementRec>& recs, bool smoothEngine) {
  if (!WriteRecords(output, recs)) {
    if (smoothEngine) {
      PendingErrorCode = 50;
    } else {
      ShowError(8);
    }
  }
}

// The sums are 4, 16, 64, 256 and 1024. The weights are symmetric, so evenly spaced points on a
// straight line stay where they are.
const double kKernel3[] = {1, 2, 1};
const double kKernel5[] = {1, 4, 6, 4, 1};
const double kKernel7[] = {1, 8, 12, 22, 12, 8, 1};
const double kKernel9[] = {1, 10, 20, 50, 94, 50, 20, 10, 1};
const double kKernel11[] = {1, 25, 53, 93, 182, 316, 182, 93, 53, 25, 1};

// The kernel of a level: its half width and weights (sum a power of two).
int KernelOf(int level, const double*& w) {
  switch (level) {
    case 2: case 3: w = kKernel3; return 1;
    case 4: case 5: w = kKernel5; return 2;
    case 6: case 7: w = kKernel7; return 3;
    case 8: case 9: w = kKernel9; return 4;
    case 10: w = kKernel11; return 5;
    // A half width of 0 means no smoothing. The weights are null then, so callers test the half
    // width before they use them.
    default: w = nullptr; return 0;
  }
}

double KernelSum(const double* w, int half) {
  double s = 0;
  for (int k = 0; k <= 2 * half; ++k) s += w[k];
  return s;
}

// One pass over an open piece: at index i of m points the level is at most
// i + 1 and m - i, so the ends stay.
void SmoothOpenPiece(std::vector<double>& xs, std::vector<double>& ys, int level) {
  const int m = int(xs.size());
  std::vector<double> nx = xs, ny = ys;
  for (int i = 0; i < m; ++i) {
    // With level 10 and 9 points, index 0 gets level 1 and stays, index 2 gets level 3 and is
    // averaged with one neighbour on each side, and index 4 gets level 5 and two. Results go to
    // copies, so each point is computed from unsmoothed neighbours.
    const int lv = std::min({level, i + 1, m - i});
    const double* w = nullptr;
    const int half = KernelOf(lv, w);
    if (half == 0 || i - half < 0 || i + half >= m) continue;
    const double sum = KernelSum(w, half);
    double sx = 0, sy = 0;
    for (int k = -half; k <= half; ++k) {
      sx += w[k + half] * xs[size_t(i + k)];
      sy += w[k + half] * ys[size_t(i + k)];
    }
    nx[size_t(i)] = sx / sum;
    ny[size_t(i)] = sy / sum;
  }
  xs.swap(nx);
  ys.swap(ny);
}

// The passes of a strength: (count, level) pairs.
std::vector<int> PassesOf(int s) {
  // The result lists one kernel level for each pass: strength 8 is one pass of level 8, strength
  // 15 a pass of level 4 and then one of level 10, and strength 45 four passes of level 10.
  if (s < 2) return {};
  if (s <= 13) return {s};
  if (s <= 19) return {4, 10};
  int n = 2;
  if (s >= 200) n = 20;
  else if (s >= 150) n = 15;
  else if (s >= 100) n = 10;
  else if (s >= 50) n = 5;
  else if (s >= 40) n = 4;
  else if (s >= 30) n = 3;
  return std::vector<int>(size_t(n), 10);
}

std::vector<TElementRec> FinishSmoothContour(std::vector<TTracePoint> pts, float cornerFactor,
                                             float limitFactor, int32_t strength,
                                             double offsetDistance, double threshold) {
  // pts are in world units, closed (last = first).
  std::vector<TElementRec> recs;
  if (offsetDistance > 0.01 && pts.size() > 2) {
    std::vector<TTracePoint> moved(pts.size());
    // The last point repeats the first, so the neighbours are taken among the n distinct points
    // and wrap round: the one before index 0 is n - 1. The closing point is copied afterwards to
    // keep the contour closed.
    const size_t n = pts.size() - 1;
    for (size_t i = 0; i < n; ++i) {
      const TTracePoint& prev = pts[(i + n - 1) % n];
      const TTracePoint& next = pts[(i + 1) % n];
      // World Y grows upwards: the white side is to the right of the travel.
      moved[i] = MovedPoint(prev, pts[i], next, -offsetDistance);
    }
    moved[n] = moved[0];
    pts = moved;
  }
  std::vector<double> xs, ys;
  for (const TTracePoint& p : pts) {
    xs.push_back(p.x);
    ys.push_back(p.y);
  }
  std::vector<size_t> corners;
  // Corners are found by smoothing a copy strongly and seeing how far each point was pulled. A
  // corner moves farther than the threshold and farther than both of its neighbours; the
  // comparison is strict, so of two neighbours with the same distance neither counts. A threshold
  // of 0 turns the search off.
  if (threshold > 0 && xs.size() > 3) {
    std::vector<double> sx = xs, sy = ys;
    SmoothClosedContour(sx, sy, 10);
    const size_t n = xs.size() - 1;
    std::vector<double> dist(n);
    for (size_t i = 0; i < n; ++i) dist[i] = std::hypot(xs[i] - sx[i], ys[i] - sy[i]);
    for (size_t i = 0; i < n; ++i) {
      const double before = dist[(i + n - 1) % n], after = dist[(i + 1) % n];
      if (dist[i] > threshold && dist[i] > before && dist[i] > after) corners.push_back(i);
    }
  }
  if (corners.empty()) {
    int s = strength;
    // Short contours are smoothed less, or they would shrink too much. With 24 points and a limit
    // factor of 0.75, strength 40 falls to 18, which means one pass of level 4 and one of level
    // 10.
    s = std::min<int>(s, int(std::nearbyint(double(xs.size()) * limitFactor)));
    for (int level : PassesOf(s)) SmoothClosedContour(xs, ys, level);
    for (size_t i = 0; i < xs.size(); ++i) {
      TElementRec r{};
      r.Op = i == 0 ? kOpMove : kOpDraw;
      r.X = float(xs[i]);
      r.Y = float(ys[i]);
      recs.push_back(r);
    }
    return recs;
  }
  // Pieces from corner to corner, smoothed with the full strength.
  const size_t n = xs.size() - 1;
  for (size_t c = 0; c < corners.size(); ++c) {
    const size_t from = corners[c];
    const size_t to = corners[(c + 1) % corners.size()];
    std::vector<double> px, py;
    size_t i = from;
    // The test comes after the step, so a single corner, where from equals to, still yields one
    // piece that runs round the whole contour.
    do {
      px.push_back(xs[i]);
      py.push_back(ys[i]);
      i = (i + 1) % n;
    } while (i != to);
    px.push_back(xs[to]);
    py.push_back(ys[to]);
    // The ends of an open piece do not move, so the corners stay sharp and neighbouring pieces
    // meet exactly.
    for (int level : PassesOf(strength)) SmoothOpenPiece(px, py, level);
    // Later pieces leave out their first point, which the piece before has already written. Only
    // the very first record is a move, so the pieces form one line.
    for (size_t k = (c == 0 ? 0 : 1); k < px.size(); ++k) {
      TElementRec r{};
      r.Op = recs.empty() ? kOpMove : kOpDraw;
      r.X = float(px[k]);
      r.Y = float(py[k]);
      recs.push_back(r);
    }
  }
  (void)cornerFactor;
  return recs;
}

// Walks rows 1 to height - 2 and hands every followed contour to `take`
// (contours of six points or fewer are dropped unless skipMarked). Esc is
// tested before each row; `stopped` becomes true on a confirmed abort or a
// failed transfer of the paging.
template <class Take>
void WalkContours(TraceRaster& t, bool skipMarked, StepDrawing* draw, bool& stopped, Take take) {
  stopped = false;
  std::vector<TTracePoint> pts;
  auto hand = [&]() {
    if (pts.empty()) return;
    if (!skipMarked && pts.size() <= size_t(kStartRunDefault)) return;
    take(pts);
  };
  const int32_t width = t.Width();
  for (int32_t r = 1; r + 1 < t.Height() && !t.Failed(); ++r) {
    if (CheckEscAbort()) {
      stopped = true;
      break;
    }
    // Tracks whether the scan is within a dark run. It starts false in each row because the first
    // column is clear.
    bool inside = false;
    for (int32_t c = 0; c < width; ++c) {
      if ((c & 7) == 0) {
        // Fetched again at each byte: following a contour may page the row out.
        const uint8_t b = t.ImageRow(r)[c >> 3];
        // A byte without a change of colour is passed over whole: white outside a run, or fully
        // dark inside one. Adding 7 plus the loop's own step leads from column 16 to 24.
        if ((!inside && b == 0) || (inside && b == 0xFF)) {
          c += 7;
          continue;
        }
      }
      const bool black = t.Black(c, r);
      if (!inside && black) {
        // The left end of a dark run, with the white pixel on its left (direction 4). A mark here
        // means that an earlier walk has already passed along this border.
        if (!t.Marked(c, r)) {
          FollowContour(t, c, r, 4, skipMarked, draw, pts);
          hand();
        }
        inside = true;
      } else if (inside && !black) {
        // The right end of the run is column c - 1, with the white pixel on its right (direction
        // 0). This is where the borders of holes are picked up, since a walk round the outside
        // does not reach them.
        if (!t.Marked(c - 1, r)) {
          FollowContour(t, c - 1, r, 0, skipMarked, draw, pts);
          hand();
        }
        inside = false;
      }
    }
  }
  if (t.Failed()) stopped = true;
  // Code 1 stands for the user's abort only; a paging failure is reported by TraceScanFile.
  if (stopped && !t.Failed()) PendingErrorCode = 1;
}

std::vector<TElementRec> RunCentres(TraceRaster& t, StepDrawing* draw, bool skipMarked,
                                    uint8_t contourKind, uint8_t smoothing,
                                    const TTraceScale& scale, bool& stopped) {
  std::vector<TTracePoint> out;
  // The tolerance is in pixels: smoothing 3 allows a deviation of 0.75 pixel, and 0 allows none.
  RunSimplifier simplifier(contourKind, smoothing / 4.0, out);
  WalkContours(t, skipMarked, draw, stopped,
               [&](const std::vector<TTracePoint>& c) { simplifier.Contour(c); });
  return ToRecords(out, scale, t.Height());
}

std::vector<TElementRec> RunEdges(TraceRaster& t, StepDrawing* draw, uint8_t contourKind,
                                  uint8_t smoothing, const TTraceScale& scale, bool& stopped) {
  std::vector<TTracePoint> out;
  RunSimplifier simplifier(contourKind, smoothing / 4.0, out);
  WalkContours(t, false, draw, stopped, [&](const std::vector<TTracePoint>& c) {
    // The points are moved before they are simplified, because the move needs the full closed
    // pixel chain with its short steps. For the same reason contours are followed without
    // skipMarked, which would put moves into the chain.
    const auto moved = MoveOntoEdges(c, false);
    if (!moved.empty()) simplifier.Contour(moved);
  });
  return ToRecords(out, scale, t.Height());
}

std::vector<TElementRec> RunCorners(TraceRaster& t, StepDrawing* draw, const TTraceScale& scale,
                                    bool& stopped) {
  std::vector<TElementRec> recs;
  const int32_t height = t.Height();
  // Twice the area of the triangle a, b, c; close to 0 when the three points lie on one line.
  auto cross = [](const TTracePoint& a, const TTracePoint& b, const TTracePoint& c) {
    return std::fabs((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x));
  };
  WalkContours(t, false, draw, stopped, [&](const std::vector<TTracePoint>& c) {
    const auto q = MoveOntoEdges(c, true);
    if (q.empty()) return;
    const size_t n = q.size();
    // The tests below reach two points to either side, so the index wraps: i = 1 asks for -1 and
    // gets the last point.
    auto at = [&](long i) -> const TTracePoint& { return q[size_t((i % long(n) + long(n)) % long(n))]; };
    recs.push_back(Record(kOpMove, q[0].x, q[0].y, scale, height));
    size_t kept = 0;
    for (size_t i = 1; i + 1 < n; ++i) {
      const long li = long(i);
      // A curve point is a bend with straight border on both sides: the turn is at i itself, while
      // the points before and after it do not turn.
      const bool corner = cross(at(li - 1), at(li), at(li + 1)) > 0.001 &&
                          cross(at(li - 2), at(li - 1), at(li)) < 0.001 &&
                          cross(at(li), at(li + 1), at(li + 2)) < 0.001;
      if (corner) {
        recs.push_back(Record(kOpCurvePoint, q[i].x, q[i].y, scale, height));
        kept = i;
        continue;
      }
      // Other points are dropped while they lie on the line from the last kept point to the next
      // one, so a straight edge is left with its ends.
      if (cross(q[kept], q[i], q[i + 1]) < 0.001) continue;
      recs.push_back(Record(kOpDraw, q[i].x, q[i].y, scale, height));
      kept = i;
    }
    recs.push_back(Record(kOpDraw, q[n - 1].x, q[n - 1].y, scale, height));
  });
  return recs;
}

std::vector<TElementRec> RunSmooth(TraceRaster& t, StepDrawing* draw, int32_t capacity,
                                   float cornerFactor, float limitFactor, int32_t strength,
                                   float offsetDistance, int32_t startRun,
                                   const TTraceScale& scale, bool& stopped) {
  // The arguments are brought into range before use: a start run from 6 to 20 points, an offset of
  // at most two pixels and a strength of at most 200. A corner factor of 2 or more turns the
  // corner search off; below that it is the threshold in pixels, converted to world units.
  startRun = std::clamp(startRun, 6, 20);
  offsetDistance = std::min<float>(offsetDistance, float(2.0 * scale.scaleX));
  strength = std::min(strength, 200);
  const double threshold = cornerFactor >= 2.0f ? 0.0 : double(cornerFactor) * scale.scaleX;
  const int32_t height = t.Height();
  std::vector<TElementRec> recs;
  WalkContours(t, false, draw, stopped, [&](const std::vector<TTracePoint>& c) {
    if (c.size() < size_t(startRun)) return;
    std::vector<TTracePoint> world;
    for (size_t i = 0; i < c.size() && i < size_t(std::max(capacity, 2)); ++i) {
      // The smooth engine works in world units from here on, with Y already turned upwards,
      // because its offset and threshold are given in them.
      world.push_back({c[i].x * scale.scaleX + scale.offsetX,
                       (double(height) - c[i].y) * scale.scaleY + scale.offsetY, false});
    }
    const auto part = FinishSmoothContour(world, cornerFactor, limitFactor, strength,
                                          offsetDistance, threshold);
    recs.insert(recs.end(), part.begin(), part.end());
  });
  return recs;
}

// The file forms: Scan0.TMP traced within the memory budget, each step drawn
// over the preview, the records written to the output file.
template <class Engine>
void TraceScanFile(int32_t zoom, int32_t firstRow, uint8_t reduce, const std::string& output,
                   bool smoothEngine, Engine run) {
  if (!PrepareTrace(smoothEngine)) return;
  // The width is cut to whole bytes as in LoadScanImage. Below 8 pixels it becomes 0, the raster
  // does not open and no output is written.
  TraceRaster t(ScanWidth - ScanWidth % 8, ScanHeight, EffectiveTraceBudget());
  if (!t.Opened()) return;
  bool stopped = false;
  std::vector<TElementRec> recs;
  {
    // The inner block ends the drawing before the error reports below, so the full view port is
    // back when a message is shown.
    StepDrawing drawing(zoom, firstRow, reduce);
    recs = run(t, drawing.Active(), stopped);
  }
  if (t.Failed()) {
    // The scratch file could not keep the marks: nothing traced is trusted.
    if (smoothEngine) PendingErrorCode = 50;
    else ShowError(8);
    return;
  }
  // An aborted smooth trace writes no output. The other engines still write the contours finished
  // before the abort.
  if (smoothEngine && stopped) return;
  Emit(output, recs, smoothEngine);
}

}  // namespace

size_t SetScanTraceMemoryBudget(size_t bytes) {
  // Returning the old budget lets a caller restore it afterwards; 0 goes back to the default. It
  // affects the file forms only.
  const size_t previous = TraceBudget;
  TraceBudget = bytes;
  return previous;
}

std::vector<std::vector<TTracePoint>> FollowScanContours(const TScanImage& image, bool skipMarked,
                                                         bool& stopped) {
  std::vector<std::vector<TTracePoint>> contours;
  // The raster copies the image, so clearing the border does not touch the caller's picture.
  TraceRaster t(image);
  WalkContours(t, skipMarked, nullptr, stopped,
               [&](const std::vector<TTracePoint>& c) { contours.push_back(c); });
  return contours;
}

void SmoothClosedContour(std::vector<double>& xs, std::vector<double>& ys, int level) {
  const double* w = nullptr;
  const int half = KernelOf(level, w);
  // The number of distinct points, as the last repeats the first.
  const int n = int(xs.size()) - 1;
  if (half == 0 || n < 2) return;
  const double sum = KernelSum(w, half);
  std::vector<double> nx(xs.size()), ny(ys.size());
  for (int i = 0; i < n; ++i) {
    double sx = 0, sy = 0;
    for (int k = -half; k <= half; ++k) {
      // The doubled remainder keeps the index in range even when the kernel is wider than the
      // contour: with n = 3, i = 0 and k = -5 it gives 1.
      const size_t j = size_t(((i + k) % n + n) % n);
      sx += w[k + half] * xs[j];
      sy += w[k + half] * ys[j];
    }
    nx[size_t(i)] = sx / sum;
    ny[size_t(i)] = sy / sum;
  }
  // The closing point is copied from the new start, not averaged, so the contour stays closed
  // exactly.
  nx[size_t(n)] = nx[0];
  ny[size_t(n)] = ny[0];
  xs.swap(nx);
  ys.swap(ny);
}

std::vector<TElementRec> TraceImageCentres(const TScanImage& image, bool skipMarked,
                                           uint8_t contourKind, uint8_t smoothing,
                                           const TTraceScale& scale, bool& stopped) {
  TraceRaster t(image);
  return RunCentres(t, nullptr, skipMarked, contourKind, smoothing, scale, stopped);
}

std::vector<TElementRec> TraceImageEdges(const TScanImage& image, uint8_t contourKind,
                                         uint8_t smoothing, const TTraceScale& scale,
                                         bool& stopped) {
  TraceRaster t(image);
  return RunEdges(t, nullptr, contourKind, smoothing, scale, stopped);
}

std::vector<TElementRec> TraceImageCorners(const TScanImage& image, const TTraceScale& scale,
                                           bool& stopped) {
  TraceRaster t(image);
  return RunCorners(t, nullptr, scale, stopped);
}

std::vector<TElementRec> TraceImageSmooth(const TScanImage& image, int32_t capacity,
                                          float cornerFactor, float limitFactor, int32_t strength,
                                          float offsetDistance, int32_t startRun,
                                          const TTraceScale& scale, bool& stopped) {
  TraceRaster t(image);
  return RunSmooth(t, nullptr, capacity, cornerFactor, limitFactor, strength, offsetDistance,
                   startRun, scale, stopped);
}

void TraceScanCentres(int32_t zoom, int32_t firstRow, uint8_t reduce, const std::string& output,
                      uint8_t skipMarked, float offsetY, float offsetX, float scaleY,
                      float scaleX) {
  // Offsets come before scales and Y before X. They are all plain floats, so the compiler will not
  // catch a swapped pair.
  const TTraceScale scale{offsetY, offsetX, scaleY, scaleX};
  TraceScanFile(zoom, firstRow, reduce, output, false,
                [&](TraceRaster& t, StepDrawing* draw, bool& stopped) {
                  // Contour kind and smoothing come from the scan globals, which LoadScanGeometry
                  // must have filled, whereas the image form takes them as arguments.
                  return RunCentres(t, draw, skipMarked != 0, ScanContourKind, ScanSmoothing,
                                    scale, stopped);
                });
}

void TraceScanEdges(int32_t zoom, int32_t firstRow, uint8_t reduce, const std::string& output,
                    float offsetY, float offsetX, float scaleY, float scaleX) {
  const TTraceScale scale{offsetY, offsetX, scaleY, scaleX};
  TraceScanFile(zoom, firstRow, reduce, output, false,
                [&](TraceRaster& t, StepDrawing* draw, bool& stopped) {
                  return RunEdges(t, draw, ScanContourKind, ScanSmoothing, scale, stopped);
                });
}

void TraceScanCorners(int32_t zoom, int32_t firstRow, uint8_t reduce, const std::string& output,
                      float offsetY, float offsetX, float scaleY, float scaleX) {
  const TTraceScale scale{offsetY, offsetX, scaleY, scaleX};
  TraceScanFile(zoom, firstRow, reduce, output, false,
                [&](TraceRaster& t, StepDrawing* draw, bool& stopped) {
                  return RunCorners(t, draw, scale, stopped);
                });
}

void TraceScanSmooth(int32_t zoom, int32_t firstRow, uint8_t reduce, const std::string& output,
                     int32_t capacity, float cornerFactor, float limitFactor, int32_t strength,
                     float offsetDistance, int32_t startRun, float offsetY, float offsetX,
                     float scaleY, float scaleX) {
  const TTraceScale scale{offsetY, offsetX, scaleY, scaleX};
  TraceScanFile(zoom, firstRow, reduce, output, true,
                [&](TraceRaster& t, StepDrawing* draw, bool& stopped) {
                  return RunSmooth(t, draw, capacity, cornerFactor, limitFactor, strength,
                                   offsetDistance, startRun, scale, stopped);
                });
}

void TraceScanSmoothDefault(const std::string& output, float offsetY, float offsetX, float scaleY,
                            float scaleX) {
  // Zoom 0 means that no steps are drawn. Strength 40 is four passes of level 10, corners count
  // from 0.52 pixel, and the offset of half a pixel moves the line from the pixel centres to the
  // edge of the dark area.
  TraceScanSmooth(0, 0, 0, output, 100000, 0.52f, 0.75f, 40, scaleX / 2.0f, 6, offsetY, offsetX,
                  scaleY, scaleX);
}

}  // namespace zarn
