/*
 * Cuts the record file into pieces at its move-tos and joins them by nearest start point. Closed
 * pieces are written first, then chains whose gaps all lie under the join distance, and last
 * whatever is left, with no limit on the gap. Each chain of the second kind is first followed as a
 * trial that writes nothing, then followed again to write it. The piece states link these steps:
 * StartIndex reads them while Assembly changes them, so a piece once used is not found again.
 */
#include "geometry/piece_assembly.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_records.h"
#include "geometry/engine_files.h"

namespace zarn {

namespace {

// A free piece can still be picked for a chain. Marked holds it for the trial under way, and
// written is final.
constexpr uint8_t kFree = 0, kMarked = 1, kWritten = 255;
constexpr double kClosedPiece = 0.001;
constexpr int32_t kIndexCellsMax = 1 << 20;

// The record numbers first and last are both inclusive, and first is the piece's move-to.
struct Piece {
  int32_t first = 0, last = 0;
  uint8_t state = kFree;
  double sx = 0, sy = 0, ex = 0, ey = 0;
};

// Start points of the pieces in a uniform grid, for the nearest free piece.
class StartIndex {
 public:
  // Keeps a reference to the pieces, so state changes made later are seen by Nearest. The start
  // points are sorted into cells only here and must not change afterwards.
  explicit StartIndex(const std::vector<Piece>& pieces) : pieces_(pieces) {
    if (pieces.empty()) return;
    double x0 = pieces[0].sx, x1 = x0, y0 = pieces[0].sy, y1 = y0;
    for (const Piece& p : pieces) {
      x0 = std::min(x0, p.sx);
      x1 = std::max(x1, p.sx);
      y0 = std::min(y0, p.sy);
      y1 = std::max(y1, p.sy);
    }
    // The floor of 1e-6 keeps the cell size above zero when all the starts coincide. 100 pieces
    // over a span of 50 give side 10 and cells of 5.
    const double span = std::max({x1 - x0, y1 - y0, 1e-6});
    const double side = std::clamp(std::sqrt(double(pieces.size())), 1.0, 1024.0);
    cell_ = span / side;
    x0_ = x0;
    y0_ = y0;
    // The extra column takes the starts lying on the far edge: a width of 50 in cells of 5 needs
    // 11 columns.
    w_ = std::min<int64_t>(int64_t((x1 - x0) / cell_) + 1, 1024);
    h_ = std::min<int64_t>(int64_t((y1 - y0) / cell_) + 1, 1024);
    if (w_ * h_ > kIndexCellsMax) w_ = h_ = 1024;
    cells_.assign(size_t(w_ * h_), {});
    for (size_t i = 0; i < pieces.size(); ++i) {
      const auto [cx, cy] = CellOf(pieces[i].sx, pieces[i].sy);
      cells_[size_t(Clamp(cy, h_) * w_ + Clamp(cx, w_))].push_back(int32_t(i));
    }
  }

  // The free piece numbered after `after` whose start is strictly nearer to
  // (x, y) than `best` (lowest number among equals); -1 when none is.
  int32_t Nearest(double x, double y, int32_t after, double& best) const {
    if (cells_.empty()) return -1;
    const auto [cx, cy] = CellOf(x, y);
    int32_t found = -1;
    for (int64_t k = 0;; ++k) {
      // Cells in ring k lie at least k - 1 cells away. With cells of 5 and best 7, ring 2 is
      // searched but ring 3, at least 10 away, ends the search.
      if (k > 0 && double(k - 1) * cell_ > best) break;
      const int64_t xa = cx - k, xb = cx + k, ya = cy - k, yb = cy + k;
      auto scan = [&](int64_t col, int64_t row) {
        for (const int32_t q : cells_[size_t(row * w_ + col)]) {
          const Piece& p = pieces_[size_t(q)];
          if (q <= after || p.state != kFree) continue;
          const double d = std::hypot(p.sx - x, p.sy - y);
          // Cells are not visited in piece order, so ties go to the lower number explicitly. A
          // start exactly as far as the incoming best is not accepted.
          if (d < best || (d == best && found >= 0 && q < found)) {
            best = d;
            found = q;
          }
        }
      };
      for (int64_t row : {ya, yb}) {
        if (row < 0 || row >= h_) continue;
        for (int64_t col = std::max<int64_t>(xa, 0); col <= std::min(xb, w_ - 1); ++col) scan(col, row);
        // Ring 0 is a single cell and both rows are the same, so a second turn would scan it
        // twice.
        if (k == 0) break;
      }
      for (int64_t col : {xa, xb}) {
        if (k == 0 || col < 0 || col >= w_) continue;
        // The corners were scanned with the rows and are left out here.
        for (int64_t row = std::max<int64_t>(ya + 1, 0); row <= std::min(yb - 1, h_ - 1); ++row) scan(col, row);
      }
      if (xa <= 0 && ya <= 0 && xb >= w_ - 1 && yb >= h_ - 1) break;
    }
    return found;
  }

 private:
  std::pair<int64_t, int64_t> CellOf(double x, double y) const {
    const double fx = std::floor((x - x0_) / cell_), fy = std::floor((y - y0_) / cell_);
    // The clamp keeps the conversion to an integer defined for points far outside the grid, and
    // non-finite values go to cell 0.
    auto held = [](double v) { return std::isfinite(v) ? int64_t(std::clamp(v, -4.0e9, 4.0e9)) : 0; };
    return {held(fx), held(fy)};
  }
  static int64_t Clamp(int64_t v, int64_t n) { return std::clamp<int64_t>(v, 0, n - 1); }

  const std::vector<Piece>& pieces_;
  double cell_ = 1.0, x0_ = 0, y0_ = 0;
  int64_t w_ = 0, h_ = 0;
  std::vector<std::vector<int32_t>> cells_;
};

struct Assembly {
  const std::vector<TElementRec>& records;
  std::vector<Piece>& pieces;
  const StartIndex& index;
  std::vector<TElementRec>& out;
  std::vector<int32_t> marked;

  void Copy(const Piece& p, bool whole) {
    // A chained piece is copied without its move-to, so the contour runs on with a line from the
    // previous end to the piece's second record.
    for (int32_t k = whole ? p.first : p.first + 1; k <= p.last; ++k) {
      TElementRec r = records[size_t(k)];
      r.Z = 0.0f;
      out.push_back(r);
    }
  }

  // Follows the chain from piece n; true when it came back to its start.
  bool Follow(int32_t n, bool write, bool trial, double join) {
    Piece& p = pieces[size_t(n)];
    if (write) {
      Copy(p, true);
      p.state = kWritten;
    }
    double x = p.ex, y = p.ey;
    for (;;) {
      // The way back to the chain's own start is the distance to beat: another piece is taken only
      // when it is nearer than closing.
      double best = std::hypot(p.sx - x, p.sy - y);
      const int32_t q = index.Nearest(x, y, n, best);
      // Here best is the gap to the next piece or, when none was found, the closing gap, so a
      // trial tests both against the join distance.
      if (trial && !(best < join)) return false;
      if (q < 0) {
        // No closing line is added when the end already lies exactly on the start.
        if (write && best > 0.0) out.push_back({kOpDraw, float(p.sx), float(p.sy), 0.0f});
        if (trial) {
          p.state = kMarked;
          marked.push_back(n);
        }
        return true;
      }
      Piece& next = pieces[size_t(q)];
      if (write) {
        Copy(next, false);
        next.state = kWritten;
      }
      // Taking the piece out of the free ones lets the chain come to an end, since Nearest cannot
      // return it again.
      if (trial) {
        next.state = kMarked;
        marked.push_back(q);
      }
      x = next.ex;
      y = next.ey;
    }
  }
};

}  // namespace

void AssemblePieces(const std::string& piecesFile, const std::string& target, uint8_t unused,
                    float joinDistance) {
  (void)unused;
  const std::vector<TElementRec> records = LoadWorkRecords<TElementRec>(piecesFile);
  std::vector<Piece> pieces;
  if (records.size() < 4) {
    PendingErrorCode = kAssemblyNoData;
  } else {
    bool open = false;
    Piece cur;
    double lx = 0, ly = 0;
    for (size_t k = 0; k < records.size(); ++k) {
      const TElementRec& r = records[k];
      if (r.Op != kOpMove) {
        lx = r.X;
        ly = r.Y;
        if (open) cur.last = int32_t(k);
        continue;
      }
      // A piece is complete only when the next move-to arrives. A move-to followed directly by
      // another one is dropped.
      if (open && cur.last > cur.first) {
        cur.ex = lx;
        cur.ey = ly;
        if (int32_t(pieces.size()) + 1 >= kAssemblyPiecesMax) {
          PendingErrorCode = kAssemblyTooManyPieces;
          // Keeps the code after the loop from adding the unfinished piece.
          open = false;
          break;
        }
        pieces.push_back(cur);
      }
      cur = Piece{};
      cur.first = cur.last = int32_t(k);
      cur.sx = r.X;
      cur.sy = r.Y;
      open = true;
    }
    // A lone move-to at the end draws nothing and is left out.
    if (open && cur.last > cur.first) {
      cur.ex = lx;
      cur.ey = ly;
      pieces.push_back(cur);
    }
  }

  std::vector<TElementRec> out;
  if (PendingErrorCode <= 0) {
    const StartIndex index(pieces);
    Assembly a{records, pieces, index, out, {}};
    // Closed pieces are written before any chaining, so no chain can swallow them.
    for (Piece& p : pieces) {
      if (std::fabs(p.sx - p.ex) <= kClosedPiece && std::fabs(p.sy - p.ey) <= kClosedPiece) {
        a.Copy(p, true);
        p.state = kWritten;
      }
    }
    for (int32_t n = 0; n < int32_t(pieces.size()); ++n) {
      if (pieces[size_t(n)].state != kFree) continue;
      a.marked.clear();
      const bool closed = a.Follow(n, false, true, joinDistance);
      // Frees the pieces held by the trial whether it closed or not. The writing run then meets
      // the same states and takes the same way.
      for (const int32_t q : a.marked)
        if (q > n) pieces[size_t(q)].state = kFree;
      if (closed) a.Follow(n, true, false, 0.0);
    }
    // The gaps are no longer limited here, so each piece still free gets written, either as a
    // start or as part of an earlier chain.
    for (int32_t n = 0; n < int32_t(pieces.size()); ++n)
      if (pieces[size_t(n)].state == kFree) a.Follow(n, true, false, 0.0);
    if (out.size() < 4) PendingErrorCode = kAssemblyNoData;
    if (PendingErrorCode <= 0) {
      for (const Piece& p : pieces)
        if (p.state != kWritten) PendingErrorCode = kAssemblyPieceLeft;
    }
  }
  SaveStageRecords(target, out);
}

}  // namespace zarn
