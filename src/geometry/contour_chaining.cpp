#include "geometry/contour_chaining.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "drawing/orientation.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/error_report.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "platform/canvas.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

using Records = std::vector<TElementRec>;

constexpr uint32_t kBlockRecords = 5000;
constexpr const char* kClosedContoursFile = "VekAR2.TMP";
constexpr const char* kChainedFile = "VekAR3.TMP";
constexpr int16_t kClosedColour = 13;
constexpr int16_t kOpenColour = 14;

bool IsMove(uint8_t op) { return op == kOpMove || op == kOpMove3D; }
bool IsDraw(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }
bool IsPoint(uint8_t op) { return IsMove(op) || IsDraw(op); }

// The whole element file through the checked wrappers; empty when it cannot
// be read.
Records LoadRecords(const std::string& name) {
  Records records;
  TFileVar f;
  Assign(f, name);
  const uint8_t keep = FileMode;
  Reset(f, kElementRecSize, 0);
  FileMode = keep;
  if (!f.IsOpen()) return records;
  for (;;) {
    const size_t at = records.size();
    records.resize(at + kBlockRecords);
    uint32_t got = 0;
    BlockRdL(f, records.data() + at, kBlockRecords, got);
    records.resize(at + std::min(got, kBlockRecords));
    if (got < kBlockRecords) break;
  }
  Close(f);
  return records;
}

// Writes the records as a new file; false on a short write.
bool SaveRecords(const std::string& name, const Records& records) {
  TFileVar f;
  Assign(f, name);
  Rewrite(f, kElementRecSize);
  if (!f.IsOpen()) return false;
  uint32_t written = 0;
  if (!records.empty()) BlockWrL(f, records.data(), uint32_t(records.size()), written);
  Close(f);
  return written == records.size();
}

// --- Chaining ----------------------------------------------------------------------------

constexpr size_t kMaxPieces = 65535;
constexpr float kNoCandidate = 10000.0f;
constexpr float kRunOnGap = 0.005f;
constexpr float kBridgeGap = 0.001f;
constexpr float kRepeatedStart = 0.01f;
constexpr float kRepeatedLimit = 40.0f;
constexpr float kQuietLimit = 1.0f;
constexpr float kSmallestTolerance = 0.0005f;

struct Piece {
  size_t first = 0, last = 0;  // record range in the source, inclusive
  float sx = 0, sy = 0, ex = 0, ey = 0;
  bool free = true;
};

float Distance(float x1, float y1, float x2, float y2) {
  return float(std::hypot(double(x2) - x1, double(y2) - y1));
}

// Each move-to opens a piece; a piece of a single record is overwritten by
// the next one. Records that are not points are left out.
bool IndexPieces(const Records& source, Records& points, std::vector<Piece>& pieces) {
  points.clear();
  pieces.clear();
  for (const TElementRec& r : source) {
    if (!IsPoint(r.Op)) continue;
    if (IsMove(r.Op)) {
      if (!pieces.empty() && pieces.back().first == pieces.back().last) {
        points.resize(pieces.back().first);
        pieces.pop_back();
      }
      if (pieces.size() >= kMaxPieces) {
        PendingErrorCode = kChainTooManyPieces;
        return false;
      }
      Piece p;
      p.first = p.last = points.size();
      p.sx = p.ex = r.X;
      p.sy = p.ey = r.Y;
      pieces.push_back(p);
      points.push_back(r);
    } else if (!pieces.empty()) {
      points.push_back(r);
      pieces.back().last = points.size() - 1;
      pieces.back().ex = r.X;
      pieces.back().ey = r.Y;
    }
  }
  if (!pieces.empty() && pieces.back().first == pieces.back().last) {
    points.resize(pieces.back().first);
    pieces.pop_back();
  }
  return true;
}

TElementRec AsDraw(TElementRec r) {
  r.Op = kOpDraw;
  return r;
}

// One chaining pass of the source into the target; counts the open ends.
// The free piece ends near a point: a hash grid of cells at least as wide as
// the tolerance, so that the 3 x 3 cells round a point hold every end within
// the tolerance. Ends are numbered piece * 2 (start) and piece * 2 + 1 (end).
class EndGrid {
 public:
  EndGrid(const std::vector<Piece>& pieces, float tolerance)
      : cell_(double(tolerance) * 1.001 + 1e-6) {
    for (size_t k = 0; k < pieces.size(); ++k) {
      cells_[Key(Cell(pieces[k].sx), Cell(pieces[k].sy))].push_back(uint32_t(2 * k));
      cells_[Key(Cell(pieces[k].ex), Cell(pieces[k].ey))].push_back(uint32_t(2 * k + 1));
    }
  }
  template <typename Visit>
  void Near(float x, float y, Visit visit) const {
    const int64_t cx = Cell(x), cy = Cell(y);
    for (int64_t i = -1; i <= 1; ++i)
      for (int64_t j = -1; j <= 1; ++j) {
        const auto it = cells_.find(Key(cx + i, cy + j));
        if (it == cells_.end()) continue;
        for (uint32_t e : it->second) visit(e);
      }
  }

 private:
  int64_t Cell(float v) const {
    const double c = std::floor(double(v) / cell_);
    if (!(c > -1e15)) return -1000000000000000;  // also not a number
    return c < 1e15 ? int64_t(c) : 1000000000000000;
  }
  static uint64_t Key(int64_t x, int64_t y) {
    return uint64_t(x) * 0x9E3779B97F4A7C15ull ^ (uint64_t(y) + 0x632BE59BD9B4E019ull);
  }
  double cell_;
  std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
};

// Draws the records of one chain in its colour.
void DrawChain(const Records& target, size_t from, bool closed) {
  ReliefSetColor(platform::kRop2CopyPen, closed ? kClosedColour : kOpenColour);
  for (size_t k = from; k < target.size(); ++k) {
    if (k == from) ReliefMoveTo(target[k].X, target[k].Y);
    else ReliefLineTo(target[k].X, target[k].Y);
  }
}

// One chaining pass of the source into the target; counts the open ends.
// Each chain takes the nearest free piece end (the chain's own start first,
// then lower piece numbers, a start before an end at equal distance) until
// none lies within the tolerance.
void ChainPass(const Records& source, Records& target, bool bridge, bool progress,
               float tolerance, int32_t& openEnds) {
  target.clear();
  Records points;
  std::vector<Piece> pieces;
  if (!IndexPieces(source, points, pieces)) return;
  if (progress) ReliefProgressStart(int32_t(pieces.size()));
  for (Piece& p : pieces) {
    if (p.sx == p.ex && p.sy == p.ey) {
      target.insert(target.end(), points.begin() + long(p.first), points.begin() + long(p.last) + 1);
      p.free = false;
    }
  }
  const EndGrid grid(pieces, tolerance);
  for (size_t pi = 0; pi < pieces.size(); ++pi) {
    Piece& p = pieces[pi];
    if (!p.free) continue;
    p.free = false;
    const size_t chainStart = target.size();
    target.insert(target.end(), points.begin() + long(p.first), points.begin() + long(p.last) + 1);
    float cx = p.ex, cy = p.ey;
    bool closed = false;
    for (;;) {
      float best = kNoCandidate;
      uint32_t which = UINT32_MAX;  // the end's number; UINT32_MAX is the chain's own start
      bool any = false;
      const float self = Distance(cx, cy, p.sx, p.sy);
      if (self < best) {
        best = self;
        any = true;
      }
      grid.Near(cx, cy, [&](uint32_t e) {
        const Piece& q = pieces[e / 2];
        if (!q.free) return;
        const float d = (e & 1) == 0 ? Distance(cx, cy, q.sx, q.sy) : Distance(cx, cy, q.ex, q.ey);
        if (d < best || (d == best && any && which != UINT32_MAX && e < which)) {
          best = d;
          which = e;
          any = true;
        }
      });
      if (!any || best > tolerance) {
        ++openEnds;
        break;
      }
      if (which == UINT32_MAX) {
        if (best > 0.0f) target.push_back(MakeElementRec(kOpDraw, p.sx, p.sy, 0.0f));
        closed = true;
        break;
      }
      Piece& q = pieces[which / 2];
      q.free = false;
      const bool bridged = bridge && best >= kBridgeGap;
      if ((which & 1) == 0) {
        size_t from = q.first + 1;
        if (bridged || best > kRunOnGap) target.push_back(AsDraw(points[q.first]));
        for (size_t k = from; k <= q.last; ++k) target.push_back(points[k]);
        cx = q.ex;
        cy = q.ey;
      } else {
        const size_t top = bridged ? q.last : q.last - 1;
        for (size_t k = top + 1; k-- > q.first;) target.push_back(AsDraw(points[k]));
        cx = q.sx;
        cy = q.sy;
      }
    }
    if (progress) {
      DrawChain(target, chainStart, closed);
      ReliefProgressStep(int32_t(pi + 1));
    }
  }
  if (target.size() < 2) PendingErrorCode = kChainTooFewRecords;
}

// Each contour in reverse order: the new first record a move-to with the Z
// of the old move-to, all others draw-tos with their own Z.
Records ReverseEachContour(const Records& source) {
  Records out;
  out.reserve(source.size());
  size_t start = 0;
  while (start < source.size()) {
    size_t end = start + 1;
    while (end < source.size() && !IsMove(source[end].Op)) ++end;
    const float moveZ = source[start].Z;
    for (size_t k = end; k-- > start;) {
      TElementRec r = source[k];
      if (k == end - 1) {
        r.Op = kOpMove;
        r.Z = moveZ;
      } else {
        r.Op = kOpDraw;
        if (k == start) r.Z = source[start].Z;
      }
      out.push_back(r);
    }
    start = end;
  }
  return out;
}

void RepeatedChaining(const Records& source, Records& result, bool bridge, bool progress,
                      float limit, float start, int32_t& openEnds) {
  float b = start;
  openEnds = 0;
  ChainPass(source, result, bridge, progress, b, openEnds);
  while (openEnds > 0) {
    const Records reversed = ReverseEachContour(result);
    b *= 4.0f;
    if (b > limit || PendingErrorCode > 0) break;
    openEnds = 0;
    ChainPass(reversed, result, bridge, progress, b, openEnds);
  }
}

// The chained contours: closed ones (move-to point equal to the last point)
// to the closed file, open ones to the named file.
void SplitContours(const Records& chained, const std::string& name, bool progress) {
  Records open, closed;
  size_t start = 0;
  while (start < chained.size()) {
    size_t end = start + 1;
    while (end < chained.size() && !IsMove(chained[end].Op)) ++end;
    if (IsMove(chained[start].Op)) {
      Records contour{chained[start]};
      for (size_t k = start + 1; k < end; ++k)
        if (IsDraw(chained[k].Op)) contour.push_back(chained[k]);
      if (contour.size() >= 2) {
        const TElementRec& a = contour.front();
        const TElementRec& z = contour.back();
        const bool isClosed = a.X == z.X && a.Y == z.Y;
        Records& to = isClosed ? closed : open;
        to.insert(to.end(), contour.begin(), contour.end());
        if (progress && !isClosed) DrawChain(contour, 0, false);
      }
    }
    start = end;
  }
  if (!SaveRecords(name, open) || !SaveRecords(kClosedContoursFile, closed)) {
    if (PendingErrorCode <= 0) PendingErrorCode = kChainShortWrite;
  }
}

// The chaining passes and the split, leaving the pending code set.
void ChainAndSplit(const std::string& name, uint16_t flags, bool progress, float tolerance,
                   float limit, int32_t& openEnds) {
  openEnds = 0;
  const bool bridge = (flags & kChainBridgeGaps) != 0;
  const Records source = LoadRecords(name);
  if (PendingErrorCode > 0) return;
  // Too little to chain is judged on the file itself: the later passes run
  // over the first pass's result, which may rightly be a single short chain
  // (two lines joined at a corner are three records).
  if (source.size() < 4) {
    PendingErrorCode = kChainTooFewRecords;
    return;
  }
  Records chained;
  if (!(tolerance >= kSmallestTolerance) || (flags & kChainRepeated) != 0) {
    const float start =
        (flags & kChainRepeated) != 0 && tolerance >= kSmallestTolerance ? tolerance : kRepeatedStart;
    RepeatedChaining(source, chained, bridge, progress, limit, start, openEnds);
  } else {
    ChainPass(source, chained, bridge, progress, tolerance, openEnds);
    if (openEnds > 0 && PendingErrorCode <= 0) {
      const Records reversed = ReverseEachContour(chained);
      openEnds = 0;
      ChainPass(reversed, chained, bridge, progress, tolerance, openEnds);
    }
  }
  if (PendingErrorCode < 1 && !SaveRecords(kChainedFile, chained)) PendingErrorCode = kChainShortWrite;
  if (PendingErrorCode < 1) SplitContours(chained, name, progress);
}

}  // namespace

bool ChainContours(const std::string& name, uint16_t flags, uint8_t progress, float tolerance) {
  PendingErrorCode = 0;
  int32_t openEnds = 0;
  ChainAndSplit(name, flags, progress != 0, tolerance, kRepeatedLimit, openEnds);
  bool whole = PendingErrorCode != kChainShortWrite;
  if ((flags & kChainNoWarning) == 0 && openEnds > 0)
    ShowWarning(std::to_string(openEnds) + "\r\n" + GetText(672, -39));
  if (PendingErrorCode < 1) {
    // The closed chains join the open ones all or nothing.
    if (!AppendOrientedContours(kClosedContoursFile, name, false, progress != 0, 1)) {
      ShowError(8);
      PendingErrorCode = 0;  // told: not again as a file error
      whole = false;
    }
  }
  if (PendingErrorCode > 0) ShowEngineError();
  PendingErrorCode = 0;
  return whole;
}

bool ChainContoursQuiet(const std::string& name) {
  PendingErrorCode = 0;
  int32_t openEnds = 0;
  ChainAndSplit(name, kChainBridgeGaps | kChainRepeated, false, kRepeatedStart, kQuietLimit,
                openEnds);
  bool whole = PendingErrorCode != kChainShortWrite;
  if (PendingErrorCode < 1) whole = AppendOrientedContours(kClosedContoursFile, name, false, false, 0);
  PendingErrorCode = 0;
  return whole;
}

}  // namespace zarn
