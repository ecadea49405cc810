#include "drawing/orientation.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/element_ops.h"
#include "foundation/element_file_utils.h"
#include "foundation/checked_files.h"
#include "foundation/ram_file.h"
#include "foundation/silent_files.h"
#include "geometry/basic_geometry.h"
#include "platform/canvas.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

using LD = long double;

constexpr uint32_t kReadBlock = 5000;
// The test line is moved by this much off a vertex it passes exactly through.
constexpr LD kLevelNudge = 0.00002L;
// A contour touching the test contour within this counts (or does not).
constexpr LD kTouchTolerance = 0.0005L;
// Progress is shown for sources above this many records even without show.
constexpr int32_t kLargeSource = 200000;
constexpr int32_t kProgressEvery = 100;
// Sources of this many bytes or fewer hold less than two records.
constexpr int32_t kTooSmallBytes = 25;

bool IsPoint(uint8_t op) { return IsContourPointOp(op); }

// Draws a contour held as records: the first is moved to, the rest drawn.
void DrawContour(const TElementRec* records, int32_t count, int16_t colour) {
  if (count <= 0) return;
  ReliefSetColor(platform::kRop2CopyPen, colour);
  ReliefMoveTo(records[0].X, records[0].Y);
  for (int32_t i = 1; i < count; ++i) ReliefLineTo(records[i].X, records[i].Y);
}

// Collects the records of one contour, holding at most the buffer's size:
// when it is full, the last place takes every further record.
struct ContourBuffer {
  std::vector<TElementRec> records;
  bool overflowed = false;

  void Add(const TElementRec& r) {
    if (int32_t(records.size()) < kContourBufferRecords) {
      records.push_back(r);
    } else {
      records.back() = r;
    }
    if (int32_t(records.size()) >= kContourBufferRecords) overflowed = true;
  }
};

// --- Same-direction test ---------------------------------------------------------

// The turns of the contours of a file as they stream past.
class TurnWatcher {
 public:
  // Returns false as soon as a turn differs from the first one.
  bool Feed(const TElementRec& r) {
    if (r.Op == kOpMove) {
      if (!EndContour()) return false;
      StartContour(r);
      return true;
    }
    if (!IsPoint(r.Op)) return true;
    if (!started_) {
      StartContour(r);  // points before any move-to start a contour of their own
      return true;
    }
    if (points_ == 1) first_ = r;
    Push(r);
    if (points_ >= 3) return Turn(last_[0], last_[1], last_[2]);
    return true;
  }

  bool Finish() { return EndContour() && seen_; }

 private:
  void StartContour(const TElementRec& r) {
    started_ = true;
    start_ = r;
    points_ = 0;
    Push(r);
  }
  void Push(const TElementRec& r) {
    last_[0] = last_[1];
    last_[1] = last_[2];
    last_[2] = r;
    ++points_;
  }
  // A closed contour adds the turn at its start.
  bool EndContour() {
    if (!started_) return true;
    started_ = false;
    if (points_ >= 3 && SamePoint(last_[2], start_)) return Turn(last_[1], start_, first_);
    return true;
  }
  bool Turn(const TElementRec& a, const TElementRec& b, const TElementRec& c) {
    const bool right = IsPointRightOfLine(a.X, a.Y, b.X, b.Y, c.X, c.Y);
    if (!seen_) {
      seen_ = true;
      right_ = right;
      return true;
    }
    return right == right_;
  }

  bool started_ = false;
  bool seen_ = false;
  bool right_ = false;
  int32_t points_ = 0;  // the start counted
  TElementRec start_{};
  TElementRec first_{};
  TElementRec last_[3]{};
};

// --- Oriented append --------------------------------------------------------------

// The source's position records in order, the edges between them (an edge
// ending at a move-to is none) and the vertex levels.
class SourceEdges {
 public:
  explicit SourceEdges(const TElementArray& source) {
    for (int32_t i = 0; i < source.Count; ++i) {
      const TElementRec& r = source.Records[size_t(i)];
      if (IsPositionOp(r.Op)) points_.push_back(r);
    }
    // Sorted as the floats they are (which keeps their order as long
    // doubles), faster than sorting the long doubles.
    std::vector<float> ys;
    ys.reserve(points_.size());
    for (const TElementRec& p : points_) ys.push_back(float(p.Y));
    std::sort(ys.begin(), ys.end());
    levels_.assign(ys.begin(), ys.end());
    BuildBands();
  }

  bool HasVertexAt(LD level) const {
    return std::binary_search(levels_.begin(), levels_.end(), level);
  }

  // Crossings of the level left of limit.
  int64_t CrossingsLeftOf(LD level, LD limit) const {
    if (edges_.empty()) return 0;
    const size_t band = Band(level);
    int64_t n = 0;
    for (uint32_t k = bandStart_[band]; k < bandStart_[band + 1]; ++k) {
      const size_t e = bandEdges_[k];
      LD x = 0;
      if (Crossing(points_[e], points_[e + 1], level, x) && x < limit) ++n;
    }
    return n;
  }

  // The X where edge a-b crosses the level strictly between its ends.
  static bool Crossing(const TElementRec& a, const TElementRec& b, LD level, LD& x) {
    const LD ya = a.Y, yb = b.Y;
    if (!((ya < level && level < yb) || (yb < level && level < ya))) return false;
    x = a.X + (level - ya) / (yb - ya) * (LD(b.X) - a.X);
    return true;
  }

 private:
  // Horizontal bands over the edges, so that a level meets only the edges
  // of its band rather than every edge of the file.
  void BuildBands() {
    for (size_t k = 0; k + 1 < points_.size(); ++k) {
      if (points_[k + 1].Op != kOpMove) edges_.push_back(uint32_t(k));
    }
    if (edges_.empty()) return;
    low_ = levels_.front();
    const LD high = levels_.back();
    // About four edges a band; but a band no lower than the edges' mean
    // height over two, or a file of many short contours in rows (the
    // letters of a sign) lists each tall edge in hundreds of bands.
    LD spans = 0;
    for (uint32_t e : edges_) spans += std::fabs(LD(points_[e].Y) - LD(points_[size_t(e) + 1].Y));
    bands_ = std::max<size_t>(1, edges_.size() / 4);
    const LD leastHeight = spans / LD(2 * edges_.size());
    if (leastHeight > 0 && (high - low_) / LD(bands_) < leastHeight)
      bands_ = std::max<size_t>(1, size_t(std::min<LD>((high - low_) / leastHeight, LD(bands_))));
    height_ = (high - low_) / LD(bands_);
    if (!(height_ > 0)) {
      bands_ = 1;
      height_ = 1;
    }
    bandStart_.assign(bands_ + 1, 0);
    std::vector<std::pair<uint32_t, uint32_t>> ranges(edges_.size());
    for (size_t i = 0; i < edges_.size(); ++i) {
      const uint32_t e = edges_[i];
      const LD ya = points_[e].Y, yb = points_[size_t(e) + 1].Y;
      ranges[i] = {uint32_t(Band(std::min(ya, yb))), uint32_t(Band(std::max(ya, yb)))};
      for (size_t b = ranges[i].first; b <= ranges[i].second; ++b) ++bandStart_[b + 1];
    }
    for (size_t b = 1; b <= bands_; ++b) bandStart_[b] += bandStart_[b - 1];
    bandEdges_.resize(bandStart_[bands_]);
    std::vector<uint32_t> fill(bandStart_.begin(), bandStart_.end() - 1);
    for (size_t i = 0; i < edges_.size(); ++i)
      for (size_t b = ranges[i].first; b <= ranges[i].second; ++b) bandEdges_[fill[b]++] = edges_[i];
  }

  // In double: any rounding that keeps the order of the heights puts an
  // edge into every band between those of its ends, and the long double
  // floor of every edge end cost more than all the rest of the append.
  size_t Band(LD y) const {
    const double f = (double(y) - double(low_)) / double(height_);
    if (!(f >= 1)) return 0;
    return f < double(bands_ - 1) ? size_t(f) : bands_ - 1;
  }

  std::vector<TElementRec> points_;
  std::vector<LD> levels_;
  std::vector<uint32_t> edges_;
  LD low_ = 0, height_ = 1;
  size_t bands_ = 1;
  std::vector<uint32_t> bandStart_, bandEdges_;
};

class OrientedAppender {
 public:
  OrientedAppender(const TElementArray& source, bool mark, bool show, uint8_t touching)
      : edges_(source), mark_(mark), show_(show), touching_(touching) {}

  // Ends the contour collected; false when the walk is to stop (Esc).
  bool EndContour(const std::vector<TElementRec>& c, LD minY, LD maxY) {
    if (c.size() <= 3) return true;
    const int32_t n = int32_t(c.size());
    LD level = (minY + maxY) / 2;
    bool ccw = false;
    bool found = false;
    LD leftX = 0;
    // Nudge the line off vertices; a few steps suffice, the guard only
    // keeps a hostile file from holding the loop.
    for (int guard = 0; guard < 1000 && edges_.HasVertexAt(level); ++guard) level += kLevelNudge;
    for (int32_t k = 0; k + 1 < n; ++k) {
      LD x = 0;
      if (SourceEdges::Crossing(c[size_t(k)], c[size_t(k) + 1], level, x) && (!found || x < leftX)) {
        found = true;
        leftX = x;
        ccw = c[size_t(k)].Y > c[size_t(k) + 1].Y;
      }
    }
    bool outer = true;
    if (found) {
      if (touching_ == 0) {
        outer = edges_.CrossingsLeftOf(level, leftX + kTouchTolerance) % 2 == 1;
      } else {
        outer = edges_.CrossingsLeftOf(level, leftX - kTouchTolerance) % 2 == 0;
      }
    }
    // A contour the line never crosses (a flat one) has no sense to mend
    // and is written as it is.
    const bool keep = !found || ccw == outer;
    const bool writtenCcw = keep ? ccw : !ccw;
    const int16_t colour = writtenCcw ? kColourCounterClockwise : kColourClockwise;
    const size_t first = out_.size();
    if (keep) {
      out_.insert(out_.end(), c.begin(), c.end());
      out_[first].Op = kOpMove;
    } else {
      for (int32_t k = n - 1; k >= 0; --k) {
        TElementRec r = c[size_t(k)];
        r.Op = k == n - 1 ? kOpMove : kOpDraw;
        out_.push_back(r);
      }
    }
    if (mark_) out_[first].Z = writtenCcw ? kMoveMarkCcw : kMoveMarkCw;
    if (show_) DrawContour(&out_[first], n, colour);
    if (ReliefEscPressed()) {
      ReliefState = 1;
      return false;
    }
    return true;
  }

  const std::vector<TElementRec>& Output() const { return out_; }

 private:
  SourceEdges edges_;
  bool mark_;
  bool show_;
  uint8_t touching_;
  std::vector<TElementRec> out_;
};

// False when the records could not be appended whole (the target then
// keeps its old length).
bool AppendRecords(const std::string& target, const std::vector<TElementRec>& records) {
  if (records.empty()) return true;
  if (!FileExistsQuiet(target)) CreateEmptyFileQuiet(target);
  TElementArray a;
  a.Count = int32_t(records.size());
  AllocElementArrayQuiet(a);
  if (!a.Records) return false;
  std::copy(records.begin(), records.end(), a.Records.get());
  uint32_t written = 0;
  return AppendElementArrayQuiet(target, a, written);
}

}  // namespace

bool ContoursSameDirection(const std::string& name) {
  TFileVar f;
  f.name = name;
  ResetFileQuiet(f, kElementRecSize, 0);
  if (!f.IsOpen()) return false;
  std::vector<TElementRec> block(kReadBlock);
  TurnWatcher watcher;
  bool same = true;
  for (;;) {
    uint32_t got = 0;
    BlockReadQuiet(f, block.data(), kReadBlock, got);
    for (uint32_t i = 0; i < got && same; ++i) same = watcher.Feed(block[i]);
    if (!same || got < kReadBlock) break;
  }
  CloseFileQuiet(f);
  return same && watcher.Finish();
}

void ReverseElementFile(const std::string& name) {
  TElementArray a;
  LoadElementArrayQuiet(name, a);
  if (a.Count <= 0 || !a.Records) return;
  std::reverse(a.Records.get(), a.Records.get() + a.Count);
  for (int32_t i = 0; i < a.Count; ++i) a.Records[size_t(i)].Op = i == 0 ? kOpMove : kOpDraw;
  uint32_t written = 0;
  SaveElementArrayQuiet(name, a, written);
}

void ReverseContourArray(TElementRec* records, int32_t count, int16_t colour) {
  if (records == nullptr || count <= 0) return;
  count = std::min(count, kContourBufferRecords);
  // The Z of the contour's move-to goes to the new first record, so an
  // object tag stays on the move-to.
  float moveZ = records[0].Z;
  for (int32_t i = 0; i < count; ++i) {
    if (records[i].Op == kOpMove) {
      moveZ = records[i].Z;
      break;
    }
  }
  std::reverse(records, records + count);
  for (int32_t i = 0; i < count; ++i) records[i].Op = kOpDraw;
  records[0].Op = kOpMove;
  records[0].Z = moveZ;
  if (colour >= 0) DrawContour(records, count, colour);
}

void ReverseContours(const std::string& name, int16_t colour) {
  ReliefState = 0;
  TElementArray a;
  LoadElementArrayQuiet(name, a);
  if (a.Count <= 0 || !a.Records) return;
  std::vector<TElementRec> out;
  out.reserve(size_t(a.Count));
  ContourBuffer c;
  bool hasMove = false;
  auto flush = [&] {
    if (c.records.empty()) return;
    if (c.overflowed) ReliefState = kContourTooLongState;
    ReverseContourArray(c.records.data(), int32_t(c.records.size()), colour);
    out.insert(out.end(), c.records.begin(), c.records.end());
    c.records.clear();
    c.overflowed = false;
  };
  for (int32_t i = 0; i < a.Count; ++i) {
    const TElementRec& r = a.Records[size_t(i)];
    if (r.Op == kOpMove) {
      // Points before the first move-to join the first contour.
      if (hasMove) flush();
      hasMove = true;
      c.Add(r);
    } else if (IsPoint(r.Op)) {
      c.Add(r);
    }
  }
  flush();
  // The file may be the user's only copy: replaced by a whole copy beside
  // it (text 8 shown when there is no room: it stays as it was).
  (void)ReplaceElementRecords(name, out.data(), out.size());
}

bool AppendOrientedContours(const std::string& source, const std::string& target, bool mark,
                            bool show, uint8_t touching) {
  ReliefState = 0;
  if (GetFileSizeQuiet(source) <= kTooSmallBytes) return true;
  TElementArray a;
  LoadElementArrayQuiet(source, a);
  if (a.Count <= 2 || !a.Records) return true;
  const bool progress = show || a.Count > kLargeSource;
  if (progress) ReliefProgressStart(a.Count);

  OrientedAppender appender(a, mark, show, touching);
  std::vector<TElementRec> contour;
  TElementRec pendingMove{};
  bool havePendingMove = false;
  LD minY = 0, maxY = 0;
  bool stopped = false;

  auto addToContour = [&](const TElementRec& r) {
    if (contour.empty()) {
      minY = maxY = r.Y;
    } else {
      minY = std::min(minY, LD(r.Y));
      maxY = std::max(maxY, LD(r.Y));
    }
    contour.push_back(r);
    if (int32_t(contour.size()) >= kContourBufferRecords) {
      ReliefState = kContourTooLongState;
      stopped = true;
    }
  };
  auto endContour = [&] {
    if (!stopped && !appender.EndContour(contour, minY, maxY)) stopped = true;
    contour.clear();
  };

  for (int32_t i = 0; i < a.Count && !stopped; ++i) {
    const TElementRec& r = a.Records[size_t(i)];
    if (r.Op == kOpMove) {
      endContour();
      pendingMove = r;
      havePendingMove = true;
    } else if (IsPoint(r.Op)) {
      if (contour.empty() && havePendingMove) {
        addToContour(pendingMove);
        havePendingMove = false;
      }
      if (!stopped) addToContour(r);
    }
    if (progress && (i + 1) % kProgressEvery == 0) ReliefProgressStep(i + 1);
  }
  if (!stopped) endContour();
  if (AppendRecords(target, appender.Output())) return true;
  // The engine is quiet: the caller learns of the short write by the
  // result and the pending file code.
  PendingErrorCode = kErrBlock;
  return false;
}

}  // namespace zarn
