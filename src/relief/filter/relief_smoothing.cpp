/*
 * Filters whole reliefs, grids of heights stored as 16-bit counts or as floats in mm. Smoothing
 * and the median load the grid into a TReliefRaster, while doubling, spike removal and the
 * curvature limit run through TRowStream with only a few rows in memory. The smoothing and
 * doubling templates take a cell kind, TCountCells or TFloatCells, which supplies rounding, the
 * empty test and the header range, so both file types share the same loops. These two also report
 * through the global ReliefState, set to 0 at the start and to 1 after Escape; SmoothFile and
 * RefineReliefFile read it before they go on.
 */
#include "relief/filter/relief_smoothing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/silent_files.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/relief_raster.h"
#include "ui/progress_bar.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr uint8_t kReliefView = 7;

// --- Kernels --------------------------------------------------------------------------------

// Weights by row offset -h..h and column offset -h..h, as f32; the
// divisors are their sums.
struct TSmoothKernel {
  // Side of the window, 5 or 7. Only the first Size rows and columns of Weights are read; a 5 x 5
  // kernel leaves the rest zero.
  int32_t Size;
  std::array<std::array<float, 7>, 7> Weights;
  // Written out by hand, so it has to be recomputed when a weight changes: with any other value a
  // flat area would come out higher or lower than it was. For the 5 x 5 kernel the rows add up to
  // 2 x 0.367 + 2 x 1.814 + 2.826 = 7.188.
  float Divisor;
};

constexpr TSmoothKernel kKernel5 = {
    5,
    {{{0.007f, 0.07f, 0.213f, 0.07f, 0.007f},
      {0.07f, 0.487f, 0.7f, 0.487f, 0.07f},
      {0.213f, 0.7f, 1.0f, 0.7f, 0.213f},
      {0.07f, 0.487f, 0.7f, 0.487f, 0.07f},
      {0.007f, 0.07f, 0.213f, 0.07f, 0.007f}}},
    7.188f};

constexpr TSmoothKernel kKernel7 = {
    7,
    {{{0.0f, 0.017f, 0.088f, 0.123f, 0.088f, 0.017f, 0.0f},
      {0.017f, 0.167f, 0.282f, 0.443f, 0.282f, 0.167f, 0.017f},
      {0.088f, 0.282f, 0.668f, 0.815f, 0.668f, 0.282f, 0.088f},
      {0.123f, 0.443f, 0.815f, 1.0f, 0.815f, 0.443f, 0.123f},
      {0.088f, 0.282f, 0.668f, 0.815f, 0.668f, 0.282f, 0.088f},
      {0.017f, 0.167f, 0.282f, 0.443f, 0.282f, 0.167f, 0.017f},
      {0.0f, 0.017f, 0.088f, 0.123f, 0.088f, 0.017f, 0.0f}}},
    12.96f};

const TSmoothKernel& KernelOf(uint8_t size) { return size == 7 ? kKernel7 : kKernel5; }

// Cell kinds: counts (rounded, empty -32767) or heights in mm.
struct TCountCells {
  using Cell = int16_t;
  static std::vector<TRasterRow<int16_t>>& Rows(TReliefRaster& r) { return r.Rows; }
  static Cell FromSum(double v) { return HeightToCount(v, -32768, 32767); }
  // The range starts inside out, so that the first cell compared replaces these values; the same
  // holds for the float kind.
  static constexpr double kLow = 32767, kHigh = -32767;
  // Takes the range in counts and also stores it in mm, by the header's own height step, so both
  // pairs of limits agree.
  static void SetRange(TReliefHeader& h, double low, double high) {
    h.MinHeight = int16_t(low);
    h.MaxHeight = int16_t(high);
    h.MinZ = float(low * h.HeightStep);
    h.MaxZ = float(high * h.HeightStep);
  }
  static bool Empty(Cell v) { return v < kLowestSetCell; }
  // Added in 32 bits, since 30000 + 30000 does not fit a cell. The division drops the half towards
  // zero: 3 and 4 give 3, -3 and -4 give -3.
  static Cell Mean(Cell a, Cell b) { return Cell((int32_t(a) + b) / 2); }
  static constexpr Cell kEmpty = kEmptyReliefCell;
  static constexpr uint32_t kRecord = 2;
};

struct TFloatCells {
  using Cell = float;
  static std::vector<TRasterRow<float>>& Rows(TReliefRaster& r) { return r.FloatRows; }
  static Cell FromSum(double v) { return float(v); }
  static constexpr double kLow = 10000, kHigh = -10000;
  // Float cells already are heights, so only the mm limits are set; the count limits stay as
  // copied from the source header.
  static void SetRange(TReliefHeader& h, double low, double high) {
    h.MinZ = float(low);
    h.MaxZ = float(high);
  }
  static bool Empty(Cell v) { return v <= kEmptyFloatCell; }
  static Cell Mean(Cell a, Cell b) { return (a + b) / 2.0f; }
  static constexpr Cell kEmpty = kEmptyFloatCell;
  static constexpr uint32_t kRecord = 4;
};

// One computed row: the weighted sum of the k x k window around each inner
// cell, summed in one fixed order (window rows top down, each left to
// right); the h cells at either end are the window's centre row. The
// half-width is a constant so that the window's loops unroll.
template <typename Kind, int32_t H>
void SmoothRowOf(const std::vector<TRasterRow<typename Kind::Cell>>& src, int32_t r,
                 int32_t columns, const TSmoothKernel& k, typename Kind::Cell* out) {
  using Cell = typename Kind::Cell;
  constexpr int32_t n = 2 * H + 1;
  const Cell* rows[n];
  double w[n][n];
  for (int32_t i = 0; i < n; ++i) {
    // Row r needs H rows on either side of it; SmoothRaster keeps to this by copying its border
    // rows instead of calling here.
    rows[i] = src[size_t(r + i - H)].get();
    for (int32_t j = 0; j < n; ++j) w[i][j] = double(k.Weights[size_t(i)][size_t(j)]);
  }
  // Fills the whole row first; the loop below then overwrites the inner cells, which leaves the H
  // cells at each end unsmoothed.
  std::copy_n(rows[H], columns, out);
  const double divisor = k.Divisor;
  // With 7 columns and H = 3 only c = 3 is computed, the one cell whose window fits into the row.
  for (int32_t c = H; c < columns - H; ++c) {
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) {
      const Cell* row = rows[i] + c - H;
      for (int32_t j = 0; j < n; ++j) sum += w[i][j] * double(row[j]);
    }
    out[c] = Kind::FromSum(sum / divisor);
  }
}

// Turns the run-time kernel size into the compile-time half-width: 7 gives 3, anything else 2. A
// kernel of a further size needs a branch here as well as in KernelOf.
template <typename Kind>
void SmoothRow(const std::vector<TRasterRow<typename Kind::Cell>>& src, int32_t r,
               int32_t columns, const TSmoothKernel& k, typename Kind::Cell* out) {
  if (k.Size == 7)
    SmoothRowOf<Kind, 3>(src, r, columns, k, out);
  else
    SmoothRowOf<Kind, 2>(src, r, columns, k, out);
}

// Smooths into a second raster, so that every window reads unsmoothed cells and the original can
// be kept until the last row is done. Only then is it replaced.
template <typename Kind>
void SmoothRaster(TReliefRaster& raster, uint8_t kernel) {
  ReliefState = 0;
  const TSmoothKernel& k = KernelOf(kernel);
  const int32_t h = k.Size / 2;
  auto& src = Kind::Rows(raster);
  const int32_t rows = int32_t(src.size()), columns = raster.CellColumns;
  // Kernel 5 needs 6 rows and 5 columns, kernel 7 needs 8 and 7. ReliefState is already 0 here, so
  // SmoothFile goes on to save such a relief unchanged.
  if (rows < k.Size + 1 || columns < k.Size) return;
  TReliefRaster out;
  // The header must be in place before the allocation, as it is all that out holds at that point.
  out.Header = raster.Header;
  if (!AllocReliefRaster(out)) return;
  auto& dst = Kind::Rows(out);
  double low = Kind::kLow, high = Kind::kHigh;
  // Run over every finished row, the copied border rows too, because the new header range has to
  // cover the whole grid and smoothing can flatten the old extremes.
  auto track = [&](const typename Kind::Cell* row) {
    for (int32_t c = 0; c < columns; ++c) {
      low = std::min(low, double(row[c]));
      high = std::max(high, double(row[c]));
    }
  };
  ReliefProgressStart(rows);
  for (int32_t r = 0; r < rows; ++r) {
    auto* row = dst[size_t(r)].get();
    if (r < h || r >= rows - h) {
      std::copy_n(src[size_t(r)].get(), columns, row);
    } else {
      SmoothRow<Kind>(src, r, columns, k, row);
      ReliefProgressStep(r);
      // The source raster has not been touched yet, so dropping the partial result is enough to
      // undo everything.
      if (ReliefEscPressed()) {
        ReliefState = 1;
        FreeReliefRaster(out);
        return;
      }
    }
    track(row);
  }
  Kind::SetRange(out.Header, low, high);
  FreeReliefRaster(raster);
  raster = std::move(out);
}

// Kind and floatCells must match: the flag chooses the loader, and the loader decides which of the
// raster's two row arrays is filled.
template <typename Kind>
void SmoothFile(const std::string& source, const std::string& destination, uint8_t kernel,
                bool floatCells) {
  TReliefRaster raster;
  if (floatCells)
    LoadFloatReliefRaster(source, raster);
  else
    LoadReliefRaster(source, raster);
  // Nothing loaded means nothing to save; the destination is not touched.
  if (Kind::Rows(raster).empty()) return;
  SmoothRaster<Kind>(raster, kernel);
  if (ReliefState == 0) SaveReliefRasterAuto(raster, destination, false);
  FreeReliefRaster(raster);
}

}  // namespace

void SmoothReliefRaster(TReliefRaster& raster, uint8_t kernel) {
  SmoothRaster<TCountCells>(raster, kernel);
}

void SmoothFloatReliefRaster(TReliefRaster& raster, uint8_t kernel) {
  SmoothRaster<TFloatCells>(raster, kernel);
}

void SmoothReliefFile(const std::string& source, const std::string& destination,
                      uint8_t kernel) {
  SmoothFile<TCountCells>(source, destination, kernel, false);
}

void SmoothFloatReliefFile(const std::string& source, const std::string& destination,
                           uint8_t kernel) {
  SmoothFile<TFloatCells>(source, destination, kernel, true);
}

// --- Doubling -------------------------------------------------------------------------------

namespace {

// The source read row by row behind its header and the destination written
// so; false when either could not be had.
class TRowStream {
 public:
  ~TRowStream() {
    // A destination is not made for a source too small to filter.
    if (in_.IsOpen()) Close(in_);
    if (out_.IsOpen()) Close(out_);
  }
  // The header is read whole or nothing more happens.
  bool Open(const std::string& source) {
    // A false result may leave the file open; the destructor closes it.
    if (!FileExists(source) || !OpenByteFile(in_, source, 0)) return false;
    return ReadExactly(in_, &header_, sizeof header_);
  }
  bool Create(const std::string& destination, const TReliefHeader& header) {
    // The header goes out first, so the rows written afterwards follow it directly.
    return CreateByteFile(out_, destination) && WriteExactly(out_, &header, sizeof header);
  }
  template <typename Cell>
  bool Read(std::vector<Cell>& row) {
    // The vector's size sets the number of bytes, so the caller must size it to the column count
    // beforehand: 10 count cells read 20 bytes.
    return ReadExactly(in_, row.data(), uint32_t(row.size() * sizeof(Cell)));
  }
  template <typename Cell>
  bool Write(const std::vector<Cell>& row) {
    return WriteExactly(out_, row.data(), uint32_t(row.size() * sizeof(Cell)));
  }
  TReliefHeader& Header() { return header_; }

 private:
  TFileVar in_, out_;
  TReliefHeader header_{};
};

// Holds two widened rows: d for the current source row and p for the one before it. Each turn p is
// turned into the in-between row, p and d are written in that order, and d is kept as the next p.
template <typename Kind>
void DoubleFile(const std::string& source, const std::string& destination) {
  using Cell = typename Kind::Cell;
  ReliefState = 0;
  TRowStream s;
  if (!s.Open(source)) return;
  TReliefHeader& h = s.Header();
  // Done before the sizes are taken from the header, since everything below is computed from them.
  CheckReliefHeaderQuiet(h);
  const int32_t rows = h.Rows, columns = h.Columns;
  if (rows < 1 || columns < 1) return;
  // The doubled sizes have to fit the header's 16-bit fields. 32767 rows become 65534 and pass;
  // 32768 would become 65536 and wrap to 0.
  if (2 * columns > 65534 || 2 * rows > 65535) {
    RefuseRaster();
    return;
  }
  TReliefHeader t = h;
  t.Rows = uint16_t(2 * rows);
  t.Columns = uint16_t(2 * columns);
  // Source cells now lie two columns and two rows apart, so half the cell size keeps their
  // distance in mm.
  t.CellX = h.CellX / 2;
  t.CellY = h.CellY / 2;
  if (!s.Create(destination, t)) return;
  const int32_t n = 2 * columns;
  std::vector<Cell> r(static_cast<size_t>(columns)), d(static_cast<size_t>(n)), p(static_cast<size_t>(n));
  auto mean = [](Cell a, Cell b) {
    return Kind::Empty(a) || Kind::Empty(b) ? Kind::kEmpty : Kind::Mean(a, b);
  };
  ReliefProgressStart(rows);
  for (int32_t row = 0; row < rows; ++row) {
    if (!s.Read(r)) break;
    for (int32_t i = 0; i < columns; ++i) {
      // The mean goes before its source cell, and the first cell is paired with itself: 10, 20, 40
      // becomes 10, 10, 15, 20, 30, 40. An empty neighbour makes the mean empty, while the source
      // cell itself is always carried over.
      d[size_t(2 * i)] = mean(r[size_t(std::max(i - 1, 0))], r[size_t(i)]);
      d[size_t(2 * i + 1)] = r[size_t(i)];
    }
    // There is no row above the first, so it is averaged with itself and its set cells appear
    // twice.
    if (row == 0) p = d;
    // The in-between row overwrites the previous one from the left: cell
    // i - 1 is already the new one, i + 1 still the old.
    for (int32_t i = 0; i < n; ++i) {
      const Cell pi = p[size_t(i)], di = d[size_t(i)];
      if (!Kind::Empty(pi) && !Kind::Empty(di)) {
        // The normal case, the mean of the cells straight above and below. The branches after it
        // serve cells where one of these is empty.
        p[size_t(i)] = Kind::Mean(pi, di);
      } else if (i == 0 || i == n - 1) {
        // The outermost columns lack a neighbour on one side, so no diagonal can be formed.
        p[size_t(i)] = Kind::kEmpty;
      } else {
        // First the upper right cell with the lower left one; if either is empty, the upper left
        // with the lower right. This lets the edge of an empty area be bridged at a slant.
        const Cell diagonal = mean(p[size_t(i + 1)], d[size_t(i - 1)]);
        p[size_t(i)] = !Kind::Empty(diagonal) ? diagonal
                                              : mean(p[size_t(i - 1)], d[size_t(i + 1)]);
      }
    }
    if (!s.Write(p) || !s.Write(d)) break;
    p = d;
    ReliefProgressStep(row + 1);
    if (ReliefEscPressed()) {
      // The rows written so far stay in the destination. RefineReliefFile sees the state, skips
      // the smoothing and deletes its work file.
      ReliefState = 1;
      break;
    }
  }
}

}  // namespace

void DoubleReliefFile(const std::string& source, const std::string& destination) {
  DoubleFile<TCountCells>(source, destination);
}

void DoubleFloatReliefFile(const std::string& source, const std::string& destination) {
  DoubleFile<TFloatCells>(source, destination);
}

void RefineReliefFile(const std::string& source, const std::string& destination,
                      uint8_t kernel) {
  // A fixed name, so neither source nor destination may be this file, and two refinements must not
  // run at once in the same work folder.
  const std::string work = WorkFolder + "SRELAR1.BAK";
  // Asked once, of the source, and used for both steps, since the doubled file keeps the cell
  // kind.
  const bool floatCells = IsFloatReliefFile(source);
  if (floatCells)
    DoubleFloatReliefFile(source, work);
  else
    DoubleReliefFile(source, work);
  if (ReliefState == 0) {
    if (floatCells)
      SmoothFloatReliefFile(work, destination, kernel);
    else
      SmoothReliefFile(work, destination, kernel);
  }
  DeleteFileQuiet(work);
}

// --- Streamed three-row filters -------------------------------------------------------------

namespace {

// Runs process(above, middle, below) over every middle row of a 16-bit
// relief of more than leastRows rows, the first and last rows copied; the
// row above is the one already processed. False when nothing was written.
template <typename Process>
bool StreamThreeRows(const std::string& source, const std::string& destination,
                     int32_t leastRows, Process process) {
  TRowStream s;
  if (!s.Open(source)) return false;
  TReliefHeader& h = s.Header();
  // Three rows are read before the loop, so leastRows must be 2 or more.
  if (h.Rows <= leastRows || h.Columns < 1) return false;
  CheckReliefHeader(h);
  if (!s.Create(destination, h)) return false;
  const int32_t rows = h.Rows;
  std::vector<int16_t> u(h.Columns), m(h.Columns), l(h.Columns);
  // The destination exists with its header from here on, hence true even when the rows fall short.
  if (!s.Read(u) || !s.Read(m) || !s.Read(l)) return true;
  OpenProgressBar(rows);
  s.Write(u);
  process(u, m, l);
  s.Write(m);
  bool whole = true;
  for (int32_t r = 3; r < rows; ++r) {
    AdvanceProgressBarTimed(r);
    // Rotates the buffers without copying: u takes the processed row, m the next untouched one,
    // and l the spare buffer for the read. With 4 rows the loop runs once, with rows 1, 2 and 3 in
    // u, m and l.
    std::swap(u, m);
    std::swap(m, l);
    if (!s.Read(l)) {
      whole = false;
      break;
    }
    process(u, m, l);
    s.Write(m);
  }
  // After a short read l holds no complete row, so it is written only when every row arrived.
  if (whole) s.Write(l);
  ClearProgressBar();
  return true;
}

}  // namespace

void RemoveReliefSpikes(const std::string& source, const std::string& destination,
                        int32_t& count, float threshold) {
  count = 0;
  TReliefHeader h{};
  ReadReliefFileHeader(source, h);
  const double step = h.HeightStep != 0 ? h.HeightStep : 1.0f;
  // The threshold is turned into whole counts, as the cells are compared in counts: 0.5 mm at a
  // step of 0.25 gives 2. Its sign does not matter.
  const double t = std::fabs(std::nearbyint(threshold / step));
  StreamThreeRows(source, destination, 4,
                  [&](const std::vector<int16_t>& u, std::vector<int16_t>& m,
                      const std::vector<int16_t>& l) {
                    const size_t n = m.size();
                    // Written as i + 1 < n because n - 1 would wrap around for an empty row. The
                    // first and last columns are never changed.
                    for (size_t i = 1; i + 1 < n; ++i) {
                      const double v = m[i];
                      auto off = [&](double a, double b) { return std::fabs(v - (a + b) / 2) > t; };
                      // Compares the cell with the mean of each opposite pair: left and right,
                      // above and below, and both diagonals. One pair within the threshold keeps
                      // it, so a ridge survives along its own direction. With t = 5 and all
                      // neighbours 100, a cell of 106 becomes 100 and one of 105 stays.
                      if (!off(m[i - 1], m[i + 1]) || !off(u[i], l[i]) ||
                          !off(u[i - 1], l[i + 1]) || !off(u[i + 1], l[i - 1]))
                        continue;
                      const double sum = double(u[i - 1]) + u[i] + u[i + 1] + m[i - 1] + m[i + 1] +
                                         l[i - 1] + l[i] + l[i + 1];
                      // Written in place, so the next cell and the next row already see the
                      // corrected value and are not judged against the spike.
                      m[i] = HeightToCount(sum / 8, -32768, 32767);
                      ++count;
                    }
                  });
}

namespace {

// The cell v between neighbours a and b at distance c, held to a circle of
// radius rho through them (heights are counts x step).
int16_t LimitCell(int16_t a, int16_t v, int16_t b, double c, double rho, double step) {
  // An empty cell has no height to build a circle from, so the cell stays, whether it or a
  // neighbour is empty.
  if (a < kLowestSetCell || v < kLowestSetCell || b < kLowestSetCell) return v;
  const double ha = a * step, hb = b * step;
  const double f = (ha + hb) / 2;
  // The squared distance from the chord's middle to the circle's centre. At 0 or below, the
  // neighbours lie at least a diameter apart, no arc is left to bulge, and the cell is put on the
  // chord.
  const double g = rho * rho - (c * c + (f - ha) * (f - ha));
  if (g <= 0) return HeightToCount(f / step, -32768, 32767);
  // The chord's upward normal; the centre lies on the far side from v.
  const double dx = 2 * c, dz = hb - ha, len = std::sqrt(dx * dx + dz * dz);
  const double nx = -dz / len, nz = dx / len;
  // Decides between bump and pit: a bump is held down by the top of a circle centred below the
  // chord, a pit is held up by the bottom of one centred above it.
  const bool above = double(v) > (double(a) + b) / 2;
  const double side = above ? -std::sqrt(g) : std::sqrt(g);
  const double cx = side * nx, cz = f + side * nz;
  // The circle's half height in the cell's own column, which is x = 0 with the neighbours at -c
  // and c. The max keeps the root real when the centre lies further than rho to the side.
  const double w = std::sqrt(std::max(rho * rho - cx * cx, 0.0));
  if (above) {
    // With a = b = 0, c = 3, rho = 5 and step 1, the centre is at -4 and the limit is -4 + 5 = 1:
    // a cell of 4 drops to 1, a cell of 1 or less is left alone.
    const int16_t lower = HeightToCount((cz + w) / step, -32768, 32767);
    return lower < v ? lower : v;
  }
  const int16_t higher = HeightToCount((cz - w) / step, -32768, 32767);
  return higher > v ? higher : v;
}

}  // namespace

void LimitReliefCurvature(const std::string& source, const std::string& destination, float x) {
  TReliefHeader h{};
  ReadReliefFileHeader(source, h);
  const double step = h.HeightStep != 0 ? h.HeightStep : 1.0f;
  const double c = h.CellX;
  const double rho = double(x) * x;
  StreamThreeRows(source, destination, 2,
                  [&](const std::vector<int16_t>& u, std::vector<int16_t>& m,
                      const std::vector<int16_t>& l) {
                    const size_t n = m.size();
                    // Across the rows first: the row above is already limited, the row below still
                    // as read.
                    for (size_t i = 1; i + 1 < n; ++i) m[i] = LimitCell(u[i], m[i], l[i], c, rho, step);
                    // Left to right, each cell sees its left neighbour limited but its right one
                    // not yet; the pass back from the right makes up for that.
                    for (size_t i = 1; i + 1 < n; ++i)
                      m[i] = LimitCell(m[i - 1], m[i], m[i + 1], c, rho, step);
                    // Right to left over the inner cells: none in a row
                    // of fewer than three cells.
                    for (size_t i = n > 2 ? n - 2 : 0; i >= 1; --i)
                      m[i] = LimitCell(m[i + 1], m[i], m[i - 1], c, rho, step);
                  });
}

// --- Median ---------------------------------------------------------------------------------

namespace {

// The smaller of a and b against the larger of them capped by c: for 5, 9, 7 that is max(5, min(9,
// 7)) = 7.
int16_t Median3(int16_t a, int16_t b, int16_t c) {
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Along the row only: the ends stay.
void MedianAlongRow(const std::vector<int16_t>& before, int16_t* row, int32_t& count) {
  const size_t n = before.size();
  for (size_t i = 1; i + 1 < n; ++i) {
    // Reads only the untouched copy, so a changed cell does not influence its neighbour.
    row[i] = Median3(before[i - 1], before[i], before[i + 1]);
    if (row[i] != before[i]) ++count;
  }
}

}  // namespace

void MedianFilterRaster(TReliefRaster& raster, int32_t& count, bool progress) {
  count = 0;
  const int32_t rows = int32_t(raster.Rows.size()), columns = raster.CellColumns;
  if (rows < 5 || columns < 1) return;
  // The raster is filtered in place, so the windows work on copies of the original rows; the row
  // below is copied before its own turn to be overwritten.
  auto copy = [&](int32_t r) {
    return std::vector<int16_t>(raster.Rows[size_t(r)].get(),
                                raster.Rows[size_t(r)].get() + columns);
  };
  if (progress) ReliefProgressStart(rows);
  std::vector<int16_t> u = copy(0), m = copy(1), l = copy(2);
  MedianAlongRow(u, raster.Rows[0].get(), count);
  for (int32_t r = 1; r < rows - 1; ++r) {
    if (r > 1) {
      u = std::move(m);
      m = std::move(l);
      l = copy(r + 1);
    }
    int16_t* out = raster.Rows[size_t(r)].get();
    // The edge columns have no neighbour on one side and take the median down the column alone.
    // With a single column both indexes are 0, and the break keeps the cell from being counted
    // twice.
    for (int32_t i : {0, columns - 1}) {
      out[i] = Median3(u[size_t(i)], m[size_t(i)], l[size_t(i)]);
      if (out[i] != m[size_t(i)]) ++count;
      if (columns == 1) break;
    }
    for (int32_t i = 1; i + 1 < columns; ++i) {
      const int16_t v = m[size_t(i)];
      const int16_t d = Median3(m[size_t(i - 1)], v, m[size_t(i + 1)]);
      const int16_t e = Median3(u[size_t(i)], v, l[size_t(i)]);
      // A cell changes only if it stands out both along the row and along the column, so a ridge
      // or step running either way is kept. Row 10, 50, 12 and column 11, 50, 20 give d = 12 and e
      // = 20, and the cell becomes 16.
      if (d != v && e != v) {
        out[i] = int16_t((int32_t(d) + e) / 2);
        ++count;
      }
    }
    if (progress) ReliefProgressStep(r);
  }
  // After the loop l still holds the original last row, which like the first is filtered along the
  // row only.
  MedianAlongRow(l, raster.Rows[size_t(rows - 1)].get(), count);
}

void MedianFilterReliefFile(const std::string& source, const std::string& destination,
                            int32_t& count) {
  count = 0;
  TReliefRaster raster;
  LoadReliefRaster(source, raster);
  if (raster.Rows.empty()) return;
  // With fewer than 5 rows the raster comes back unchanged and is still saved, with a count of 0.
  MedianFilterRaster(raster, count, true);
  SaveReliefRaster(raster, destination, false);
  FreeReliefRaster(raster);
}

// --- Numbered methods -----------------------------------------------------------------------

void FilterReliefFile(const std::string& target, const std::string& source, int16_t method) {
  // Takes the target first, whereas SmoothReliefFile takes the source first.
  SmoothReliefFile(source, target, uint8_t(method == 7 ? 7 : 5));
}

void ApplyReliefFilterMethod(int16_t method) {
  // Checked before the move, so that a current relief without data is neither moved to the backup
  // nor redrawn.
  if (!ReliefFileHasData(CurrentReliefName())) return;
  // Must come before the filter, which reads the backup name and writes the current one.
  MoveReliefToBackup();
  FilterReliefFile(CurrentReliefName(), ReliefBackupName(), method);
  // A relief the filter did not write, or wrote short, comes back as it was.
  KeepWrittenReliefResult();
  // Comes last, so the view shows whichever relief was kept.
  ReliefFileRoutines().RedrawDrawing(CurrentReliefName(), kReliefView);
}

}  // namespace zarn
