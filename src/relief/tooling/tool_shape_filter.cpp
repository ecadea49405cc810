#include "relief/tooling/tool_shape_filter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "platform/files.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/relief_raster.h"
#include "ui/relief_bridge.h"

namespace zarn {

int32_t ToolShapeThreads = 0;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int16_t kStateAborted = 1;
constexpr int16_t kTooLargeText = 4105;
constexpr uint16_t kTooLargeLogLine = 1757;
// The 16-bit core asks for Escape while building only kernels this wide.
constexpr int32_t kEscapeKernelColumns = 1000;
// The quarter kernel may hold this many entries; a larger one is refused
// like a raster too large.
constexpr int64_t kKernelEntryLimit = int64_t(1) << 26;
// A kernel column count beyond any raster.
constexpr double kKernelSizeLimit = 1073741823.0;
// Progress and Escape every so many rows; no thread gets fewer rows.
constexpr int32_t kRowsPerStep = 8;
constexpr int32_t kMostThreads = 8;
constexpr int32_t kBandsPerThread = 4;
// Passes of fewer cell updates run on one thread: starting the threads
// would cost about as much as they save.
constexpr double kLeastThreadedWork = 1 << 24;

double Radians(double degrees) { return degrees * kPi / 180.0; }
double TanOrZero(double a) { return a == 0.0 ? 0.0 : std::tan(a); }

void RefuseTooLarge() {
  const std::string text = GetText(kTooLargeText, -39);
  ShowWarning(text);
  AppendLogLine(kTooLargeLogLine, text);
  ReliefState = kStateAborted;
}

bool Finite(float v) { return std::isfinite(v); }

// --- Loading -------------------------------------------------------------------------

bool HeaderUsable(const TReliefHeader& h, bool floatCells) {
  if (h.Rows == 0 || h.Columns == 0) return false;
  if (!(Finite(h.CellX) && h.CellX > 0.0f && Finite(h.CellY) && h.CellY > 0.0f)) return false;
  if (floatCells) return Finite(h.MinZ) && Finite(h.MaxZ);
  return Finite(h.HeightStep) && h.HeightStep > 0.0f;
}

// Header and size of a relief file with cells of cellBytes; false with the
// relief state set when it cannot be read whole.
bool CheckReliefFile(const std::string& name, uint32_t cellBytes, TReliefHeader& h) {
  TFileVar f;
  Assign(f, name);
  ResetFileQuiet(f, 1, 0);
  if (!f.IsOpen()) {
    if (ReliefState == 0) ReliefState = 1001;
    return false;
  }
  uint32_t count = 0;
  BlockReadQuiet(f, &h, kReliefHeaderBytes, count);
  const int64_t size = unchecked::FileSize(f);
  CloseFileQuiet(f);
  if (count < uint32_t(kReliefHeaderBytes)) {
    ReliefState = kReliefStateBlockFailed;
    return false;
  }
  if (!HeaderUsable(h, cellBytes == 4)) {
    ReliefState = kReliefStateDamaged;
    return false;
  }
  // A raster beyond the limit is refused by its size before its length is
  // looked at: the user learns why, not that the file is short.
  if (int64_t(cellBytes) * h.Rows * h.Columns > kRasterByteLimit) {
    RefuseTooLarge();
    return false;
  }
  if (size < kReliefHeaderBytes + int64_t(cellBytes) * h.Rows * h.Columns) {
    ReliefState = kReliefStateBlockFailed;
    return false;
  }
  return true;
}

// A relief file whole into a raster of its own cell kind.
bool LoadWhole(const std::string& name, bool floatCells, TReliefRaster& raster) {
  const uint32_t cellBytes = floatCells ? 4 : 2;
  if (!CheckReliefFile(name, cellBytes, raster.Header)) return false;
  if (!AllocRasterOfKind(raster, floatCells)) return false;
  TFileVar f;
  Assign(f, name);
  ResetFileQuiet(f, cellBytes, 0);
  if (!f.IsOpen()) {
    if (ReliefState == 0) ReliefState = 1001;
    return false;
  }
  unchecked::Seek(f, kReliefHeaderBytes / cellBytes);
  const std::vector<const void*> rows = RowsInFileOrder(raster, false);
  const uint64_t read = BlockReadPiecesQuiet(f, const_cast<void* const*>(rows.data()),
                                             uint32_t(rows.size()), uint32_t(raster.CellColumns));
  CloseFileQuiet(f);
  if (read < uint64_t(rows.size()) * uint64_t(raster.CellColumns)) {
    ReliefState = kReliefStateBlockFailed;
    return false;
  }
  if (floatCells) {
    for (const auto& row : raster.FloatRows)
      for (int32_t c = 0; c < raster.CellColumns; ++c)
        if (!std::isfinite(row[size_t(c)])) {
          ReliefState = kReliefStateDamaged;
          return false;
        }
  }
  return true;
}

// Header and rows through a temporary file renamed when complete.
void SaveWhole(const TReliefRaster& raster, const std::string& name) {
  const bool floats = raster.Rows.empty();
  const uint32_t cellBytes = floats ? 4 : 2;
  const bool done = platform::WriteThroughTemporary(name, [&](const std::string& temporary) {
    TFileVar f;
    Assign(f, temporary);
    RewriteFileQuiet(f, cellBytes);
    if (!f.IsOpen()) return false;
    uint32_t count = 0;
    BlockWriteQuiet(f, &raster.Header, uint32_t(kReliefHeaderBytes) / cellBytes, count);
    bool complete = count == uint32_t(kReliefHeaderBytes) / cellBytes;
    if (complete) {
      const std::vector<const void*> rows = RowsInFileOrder(raster, false);
      complete = BlockWritePiecesQuiet(f, rows.data(), uint32_t(rows.size()),
                                       uint32_t(raster.CellColumns)) ==
                 uint64_t(rows.size()) * uint64_t(raster.CellColumns);
    }
    CloseFileQuiet(f);
    return complete && ReliefState == 0;
  });
  if (!done && ReliefState == 0) ReliefState = kReliefStateBlockFailed;
}

// --- Offsets -------------------------------------------------------------------------

struct TOffset {
  int32_t dy, dx;
  int32_t count;
  float height;
};

// The offsets a kernel mode visits (besides (0, 0)), each with its entry;
// entries outside the tool are left out.
void AddOffset(std::vector<TOffset>& list, const TToolKernel& k, int32_t dy, int32_t dx) {
  if ((dy == 0 && dx == 0) || !k.Inside(dy, dx)) return;
  list.push_back({dy, dx, k.FloatCells ? 0 : k.Count(dy, dx), k.FloatCells ? k.Height(dy, dx) : 0});
}

void AddMirrored(std::vector<TOffset>& list, const TToolKernel& k, int32_t ady, int32_t adx) {
  AddOffset(list, k, ady, adx);
  if (adx > 0) AddOffset(list, k, ady, -adx);
  if (ady > 0) {
    AddOffset(list, k, -ady, adx);
    if (adx > 0) AddOffset(list, k, -ady, -adx);
  }
}

std::vector<TOffset> FullOffsets(const TToolKernel& k) {
  std::vector<TOffset> list;
  for (int32_t ady = 0; ady < k.KeptRows; ++ady)
    for (int32_t adx = 0; adx < k.KeptColumns; ++adx) AddMirrored(list, k, ady, adx);
  return list;
}

std::vector<TOffset> SampledOffsets(const TToolKernel& k, bool diagonals) {
  std::vector<TOffset> list;
  const int32_t hx = k.CentreColumn - 1, hy = k.CentreRow - 1;
  const int32_t n = k.Columns < k.Rows ? hy : hx;
  if (n <= 0) return list;
  const float rx = float(hx) / float(n), ry = float(hy) / float(n);
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t u = int32_t(std::nearbyint(double(i) * double(rx)));
    const int32_t v = int32_t(std::nearbyint(double(i) * double(ry)));
    AddOffset(list, k, 0, u);
    AddOffset(list, k, 0, -u);
    AddOffset(list, k, v, 0);
    AddOffset(list, k, -v, 0);
    if (diagonals) AddMirrored(list, k, v, u);
  }
  return list;
}

// One axis of the separable mode: the kernel's centre column (rows) or row.
std::vector<TOffset> AxisOffsets(const TToolKernel& k, bool alongRows) {
  std::vector<TOffset> list;
  const int32_t n = alongRows ? k.KeptRows : k.KeptColumns;
  for (int32_t i = 1; i < n; ++i) {
    if (alongRows) {
      AddOffset(list, k, i, 0);
      AddOffset(list, k, -i, 0);
    } else {
      AddOffset(list, k, 0, i);
      AddOffset(list, k, 0, -i);
    }
  }
  return list;
}

// d[j] := max(d[j], s[j] - k) over n cells. Counts: kernel entries lie in
// 0..31766, so s[j] - k never exceeds 32767, and a candidate below -32768
// can never win (d holds a count itself): the subtraction saturating at
// -32768 gives the exact result, sixteen cells at a time.
void RaiseCountsPlain(int16_t* __restrict d, const int16_t* __restrict s, int32_t n, int32_t k) {
  for (int32_t j = 0; j < n; ++j) {
    int32_t c = int32_t(s[j]) - k;
    c = c < -32768 ? -32768 : c;
    const int32_t old = d[j];
    d[j] = int16_t(c > old ? c : old);
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void RaiseCountsAvx2(int16_t* __restrict d,
                                                     const int16_t* __restrict s, int32_t n,
                                                     int32_t k) {
  const __m256i kv = _mm256_set1_epi16(int16_t(k));
  int32_t j = 0;
  for (; j + 16 <= n; j += 16) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + j));
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + j));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j),
                        _mm256_max_epi16(dv, _mm256_subs_epi16(sv, kv)));
  }
  RaiseCountsPlain(d + j, s + j, n - j, k);
}

void RaiseCountsSse2(int16_t* __restrict d, const int16_t* __restrict s, int32_t n, int32_t k) {
  const __m128i kv = _mm_set1_epi16(int16_t(k));
  int32_t j = 0;
  for (; j + 8 <= n; j += 8) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), _mm_max_epi16(dv, _mm_subs_epi16(sv, kv)));
  }
  RaiseCountsPlain(d + j, s + j, n - j, k);
}

bool HaveAvx2() {
  static const bool have = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return have;
}

void RaiseCounts(int16_t* d, const int16_t* s, int32_t n, int32_t k) {
  if (HaveAvx2())
    RaiseCountsAvx2(d, s, n, k);
  else
    RaiseCountsSse2(d, s, n, k);
}
#else
void RaiseCounts(int16_t* d, const int16_t* s, int32_t n, int32_t k) {
  RaiseCountsPlain(d, s, n, k);
}
#endif

ZARN_VECTOR_SELECTS void RaiseHeights(float* __restrict d, const float* __restrict s, int32_t n,
                                      float k) {
  for (int32_t j = 0; j < n; ++j) {
    const float c = s[j] - k;
    d[j] = c > d[j] ? c : d[j];
  }
}

template <typename Cell>
std::vector<TRasterRow<Cell>>& RowsOf(TReliefRaster& r);
template <>
std::vector<TRasterRow<int16_t>>& RowsOf<int16_t>(TReliefRaster& r) {
  return r.Rows;
}
template <>
std::vector<TRasterRow<float>>& RowsOf<float>(TReliefRaster& r) {
  return r.FloatRows;
}

// Output row i of one offset pass: the source row raised by every offset.
template <typename Cell>
void OffsetRow(TReliefRaster& in, TReliefRaster& out, const std::vector<TOffset>& offsets,
               int32_t i) {
  auto& src = RowsOf<Cell>(in);
  auto& dst = RowsOf<Cell>(out);
  const int32_t rows = int32_t(src.size()), columns = in.CellColumns;
  Cell* d = dst[size_t(i)].get();
  std::memcpy(d, src[size_t(i)].get(), size_t(columns) * sizeof(Cell));
  for (const TOffset& o : offsets) {
    const int32_t r = i + o.dy;
    if (r < 0 || r >= rows) continue;
    const int32_t lo = std::max(0, -o.dx), hi = std::min(columns, columns - o.dx);
    if (lo >= hi) continue;
    const Cell* s = src[size_t(r)].get() + lo + o.dx;
    if constexpr (std::is_same_v<Cell, float>)
      RaiseHeights(d + lo, s, hi - lo, o.height);
    else
      RaiseCounts(d + lo, s, hi - lo, o.count);
  }
}

// Threads for a pass of rows over `work` cell updates: one where starting
// threads would cost more than they save, else what was set, or the
// processor's cores (at most 8); never more than a thread per few rows.
int32_t ThreadCount(int32_t rows, double work) {
  int32_t n = ToolShapeThreads;
  if (n <= 0) {
    if (work < kLeastThreadedWork) return 1;
    n = std::min<int32_t>(kMostThreads, int32_t(std::thread::hardware_concurrency()));
  }
  return std::clamp(n, 1, std::max(1, rows / kRowsPerStep));
}

// Runs rowFn for every row of a pass of `work` cell updates; after every
// few rows the progress moves and Escape is asked on this thread. False,
// relief state 1, when Escape was confirmed.
//
// On threads the rows are cut once into bands, a few per thread, which the
// threads take one after the other until none is left: a thread held up by
// other work delays the pass by a band at most. Each row is written by
// one thread from rows nobody writes in this pass, so the cells are the
// same for every thread count. Only this thread moves the progress and
// asks Escape; the others stop at their next row when it is confirmed.
bool RunRows(int32_t rows, int32_t progressBase, double work,
             const std::function<void(int32_t)>& rowFn) {
  const int32_t threads = ThreadCount(rows, work);
  if (threads <= 1) {
    for (int32_t start = 0; start < rows; start += kRowsPerStep) {
      const int32_t end = std::min(rows, start + kRowsPerStep);
      for (int32_t r = start; r < end; ++r) rowFn(r);
      ReliefProgressStep(progressBase + end);
      if (ReliefEscPressed()) {
        ReliefState = kStateAborted;
        return false;
      }
    }
    return true;
  }
  const int32_t bands = std::min(threads * kBandsPerThread, rows / kRowsPerStep);
  std::atomic<int32_t> next{0}, done{0};
  std::atomic<bool> stop{false};
  auto takeBands = [&](bool main) {
    for (int32_t band = next++; band < bands; band = next++) {
      const int32_t first = int32_t(int64_t(rows) * band / bands);
      const int32_t last = int32_t(int64_t(rows) * (band + 1) / bands);
      for (int32_t r = first; r < last; ++r) {
        if (stop.load(std::memory_order_relaxed)) return;
        rowFn(r);
        const int32_t finished = done.fetch_add(1, std::memory_order_relaxed) + 1;
        if (main && ((r - first + 1) % kRowsPerStep == 0 || r + 1 == last)) {
          ReliefProgressStep(progressBase + finished);
          if (ReliefEscPressed()) stop = true;
        }
      }
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(size_t(threads - 1));
  for (int32_t t = 1; t < threads; ++t) {
    try {
      pool.emplace_back(takeBands, false);
    } catch (const std::system_error&) {
      break;  // the threads there are take every band
    }
  }
  takeBands(true);
  for (std::thread& t : pool) t.join();
  // Asked once more, as one thread asks after its last rows: this thread
  // may have found no band left while the others finished theirs.
  if (!stop && ReliefEscPressed()) stop = true;
  if (stop) {
    ReliefState = kStateAborted;
    return false;
  }
  ReliefProgressStep(progressBase + rows);
  return true;
}

template <typename Cell>
bool OffsetPass(TReliefRaster& in, TReliefRaster& out, const std::vector<TOffset>& offsets,
                int32_t progressBase) {
  const double work = double(in.RowCount()) * in.CellColumns * double(offsets.size() + 1);
  return RunRows(in.RowCount(), progressBase, work,
                 [&](int32_t i) { OffsetRow<Cell>(in, out, offsets, i); });
}

template <typename Cell>
bool RunPassesOf(TReliefRaster& source, TReliefRaster& result, TReliefRaster& working,
                 const TToolKernel& kernel, uint8_t mode, int32_t passes) {
  const int32_t rows = source.RowCount();
  const bool separable = mode == 3 && std::is_same_v<Cell, int16_t> && !working.HasRows();
  if (separable) {
    // The column pass writes over the loaded source, the row pass reads it.
    ReliefProgressStart(2 * rows);
    if (!OffsetPass<Cell>(source, result, AxisOffsets(kernel, true), 0)) return false;
    for (int32_t i = 0; i < rows; ++i)
      std::memcpy(RowsOf<Cell>(source)[size_t(i)].get(), RowsOf<Cell>(result)[size_t(i)].get(),
                  size_t(source.CellColumns) * sizeof(Cell));
    return OffsetPass<Cell>(source, result, AxisOffsets(kernel, false), rows);
  }
  const std::vector<TOffset> offsets =
      mode <= 1 ? SampledOffsets(kernel, mode == 1) : FullOffsets(kernel);
  passes = std::clamp(passes, 1, 4);
  ReliefProgressStart(rows * passes);
  TReliefRaster* in = &source;
  for (int32_t p = 0; p < passes; ++p) {
    TReliefRaster* out = (passes - 1 - p) % 2 == 0 ? &result : &working;
    if (!OffsetPass<Cell>(*in, *out, offsets, p * rows)) return false;
    in = out;
  }
  return true;
}

// --- The three cores ---------------------------------------------------------------------

// The result's header: the source's with byte 0 at 255, the range in mm
// from the counts (float cells keep theirs) and the tool in the name.
void SetResultHeader(TReliefRaster& result, const TReliefHeader& source, bool floatCells,
                     float tip, float flank, float ball, float shaft) {
  TReliefHeader& h = result.Header;
  h = source;
  h.Format = 255;
  if (!floatCells) {
    h.MinZ = float(double(h.MinHeight) * h.HeightStep);
    h.MaxZ = float(double(h.MaxHeight) * h.HeightStep);
  }
  WriteToolDescription(h, tip, flank, ball, shaft);
}

bool AllocLike(TReliefRaster& raster, const TReliefHeader& header, bool floatCells) {
  raster.Header = header;
  return AllocRasterOfKind(raster, floatCells);
}

void RunCore(const std::string& sourceName, const std::string& destination, uint8_t mode,
             float tip, float flank, float ball, float shaft, bool floatCells, bool converted) {
  TReliefRaster source, result, working;
  if (converted) {
    TReliefHeader h{};
    if (!CheckReliefFile(sourceName, 4, h)) return;
    LoadFloatAsCounts(sourceName, source);
    if (ReliefState != 0 || !source.HasRows()) {
      if (ReliefState == 0) ReliefState = kReliefStateDamaged;
      return;
    }
    // Kept in memory as format and flag 1; stored as a 16-bit relief.
    source.Header.Flag = 0;
  } else if (!LoadWhole(sourceName, floatCells, source)) {
    return;
  }
  const TReliefHeader header = source.Header;
  if (!AllocLike(result, header, floatCells)) return;
  if (!converted && !AllocLike(working, header, floatCells)) return;
  if (working.HasRows()) ClearReliefRaster(working, 0.0);

  ReliefState = 0;
  const int32_t passes = converted ? 1 : ToolPassCount(mode, tip, flank, ball, header.CellX);
  const float kernelBall = passes > 1 ? ball / float(passes) : ball;
  TToolKernel kernel;
  if (!BuildToolKernel(header, floatCells, tip, flank, kernelBall, shaft, true, kernel)) return;
  const bool done =
      floatCells ? RunPassesOf<float>(source, result, working, kernel, mode, passes)
                 : RunPassesOf<int16_t>(source, result, working, kernel, mode, passes);
  if (!done) return;
  SetResultHeader(result, header, floatCells, tip, flank, ball, shaft);
  SaveWhole(result, destination);
}

}  // namespace

// --- Kernel --------------------------------------------------------------------------

bool TToolKernel::Inside(int32_t dy, int32_t dx) const {
  dy = std::abs(dy);
  dx = std::abs(dx);
  if (dy >= KeptRows || dx >= KeptColumns) return false;
  const size_t i = size_t(dy) * size_t(KeptColumns) + size_t(dx);
  return FloatCells ? Heights[i] < kOutsideToolHeight : Counts[i] < kOutsideToolCount;
}

int32_t TToolKernel::Count(int32_t dy, int32_t dx) const {
  return Counts[size_t(std::abs(dy)) * size_t(KeptColumns) + size_t(std::abs(dx))];
}

float TToolKernel::Height(int32_t dy, int32_t dx) const {
  return Heights[size_t(std::abs(dy)) * size_t(KeptColumns) + size_t(std::abs(dx))];
}

double ToolProfileHeight(double x, float tip, float flank, float ball, float shaft) {
  const double t = tip, b = ball;
  if (x <= t) return 0.0;
  if (x > double(shaft)) return -1.0;
  if (b > 0.0) {
    double h = Radians(90.0 - double(flank));
    const double s = (double(shaft) - t) / b;
    if (s < 1.0) h = std::min(h, std::asin(s));
    if (x > t + b * std::sin(h)) return b + TanOrZero(h) * (x - t) - b / std::cos(h);
    return b - std::sqrt(std::max(0.0, b * b - (x - t) * (x - t)));
  }
  if (flank == 0.0f) return 0.0;
  const double ta = TanOrZero(Radians(flank));
  return ta == 0.0 ? 0.0 : (x - t) / ta;
}

double ToolReachRadius(double height, float tip, float flank, float ball, float shaft) {
  const double t = tip, b = ball, r = shaft;
  double rho = t, e = 0.0;
  if (b > 0.0) {
    double h = Radians(90.0 - double(flank));
    const double s = std::max((r - t) / b, 0.0);
    if (s < 1.0) h = std::min(h, std::asin(s));
    e = (1.0 - std::cos(h)) * b;
    if (e > height) return std::min(t + std::sqrt(std::max(0.0, b * b - (b - height) * (b - height))), r);
    rho = t + b * std::sin(h);
  }
  if (flank > 0.0f) rho += TanOrZero(Radians(flank)) * (height - e);
  return std::min(rho, r);
}

bool BuildToolKernel(const TReliefHeader& header, bool floatCells, float tip, float flank,
                     float ball, float shaft, bool askEscape, TToolKernel& kernel) {
  double range = floatCells ? double(header.MaxZ) - double(header.MinZ)
                            : (double(header.MaxHeight) - double(header.MinHeight)) *
                                  double(header.HeightStep);
  if (!std::isfinite(range)) range = 1e30;
  range = std::max(range, 0.0);
  const double reach = std::min(double(shaft), ToolReachRadius(range, tip, flank, ball, shaft));
  // From here on the reach takes the shaft's place: farther cells are outside.
  const float effective = float(reach);
  auto cellsFor = [&](float cell) {
    double n = std::trunc(2.0 * reach / double(cell));
    if (!(n >= 0.0)) n = 0.0;
    int32_t k = int32_t(std::min(n, kKernelSizeLimit));
    return k % 2 == 0 ? k + 1 : k;
  };
  kernel = TToolKernel{};
  kernel.FloatCells = floatCells;
  kernel.Columns = cellsFor(header.CellX);
  kernel.Rows = cellsFor(header.CellY);
  kernel.CentreColumn = kernel.Columns / 2 + 1;
  kernel.CentreRow = kernel.Rows / 2 + 1;
  // Offsets that reach past the raster never find a neighbour.
  kernel.KeptColumns = std::max(1, std::min<int32_t>(kernel.CentreColumn, int32_t(header.Columns)));
  kernel.KeptRows = std::max(1, std::min<int32_t>(kernel.CentreRow, int32_t(header.Rows)));
  const int64_t entries = int64_t(kernel.KeptColumns) * kernel.KeptRows;
  if (entries > kKernelEntryLimit) {
    RefuseTooLarge();
    return false;
  }
  if (floatCells)
    kernel.Heights.assign(size_t(entries), kOutsideToolHeight);
  else
    kernel.Counts.assign(size_t(entries), kOutsideToolCount);
  const double step = header.HeightStep;
  for (int32_t dx = 0; dx < kernel.KeptColumns; ++dx) {
    for (int32_t dy = 0; dy < kernel.KeptRows; ++dy) {
      const double x = double(dx) * double(header.CellX), y = double(dy) * double(header.CellY);
      const double z = ToolProfileHeight(std::sqrt(x * x + y * y), tip, flank, ball, effective);
      const size_t i = size_t(dy) * size_t(kernel.KeptColumns) + size_t(dx);
      if (z < 0.0) continue;
      if (floatCells) {
        kernel.Heights[i] = std::min(float(z), kOutsideToolHeight);
      } else {
        const double v = z / step;
        kernel.Counts[i] = v < double(kOutsideToolCount) ? RoundCount(std::max(v, 0.0))
                                                         : kOutsideToolCount;
      }
    }
    if (askEscape && (floatCells || kernel.Columns > kEscapeKernelColumns) && ReliefEscPressed()) {
      ReliefState = kStateAborted;
      return false;
    }
  }
  return true;
}

int32_t ToolPassCount(uint8_t kernelMode, float tip, float flank, float ball, float cellX) {
  if (kernelMode > 3 || tip != 0.0f || flank != 0.0f) return 1;
  const double n = std::nearbyint(double(ball) / double(cellX) / 15.0);
  if (!(n >= 1.0)) return 1;
  return n >= 4.0 ? 4 : int32_t(n);
}

bool RunToolPasses(TReliefRaster& source, TReliefRaster& result, TReliefRaster& working,
                   const TToolKernel& kernel, uint8_t kernelMode, int32_t passes) {
  const TReliefHeader kept = source.Header;
  const bool done =
      kernel.FloatCells
          ? RunPassesOf<float>(source, result, working, kernel, kernelMode, passes)
          : RunPassesOf<int16_t>(source, result, working, kernel, kernelMode, passes);
  source.Header = kept;
  return done;
}

void WriteToolDescription(TReliefHeader& header, float tip, float flank, float ball,
                          float shaft) {
  auto number = [](float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%10.2f", double(v));
    std::string s = text;
    s.erase(0, s.find_first_not_of(' '));
    return s;
  };
  auto label = [](int16_t text) { return " " + GetText(text, -39) + "="; };
  std::string name = GetText(10022, -39) + label(10023) + number(tip) + "mm" + label(10024) +
                     number(ball) + "mm" + label(10025) + number(flank) + "\xB0" + label(10026) +
                     number(shaft) + "mm";
  if (name.size() > 63) name.resize(63);
  std::memset(header.Name, 0, sizeof header.Name);
  header.Name[0] = uint8_t(name.size());
  std::memcpy(header.Name + 1, name.data(), name.size());
}

void ToolShapeFilter(const std::string& source, const std::string& destination, uint8_t mode,
                     float tip, float flank, float ball, float shaft) {
  ReliefState = 0;
  const uint8_t kernelMode = mode & uint8_t(~kToolShapeFloatBit);
  // A damaged tool table must not steer the kernel.
  if (!(Finite(tip) && Finite(flank) && Finite(ball) && Finite(shaft)) || kernelMode > 3) {
    ReliefState = kReliefStateBadMode;
    return;
  }
  if (!FileExists(source)) {
    ReliefState = kReliefStateMissing;
    return;
  }
  if (mode & kToolShapeFloatBit) {
    TReliefHeader h{};
    if (!CheckReliefFile(source, 4, h)) return;
    if (h.Flag != kFloatReliefFlag) {
      ReliefState = kReliefStateDamaged;
      return;
    }
    RunCore(source, destination, kernelMode, tip, flank, ball, shaft, true, false);
  } else if (IsFloatReliefFile(source)) {
    ReliefState = 0;
    RunCore(source, destination, kernelMode, tip, flank, ball, shaft, false, true);
  } else {
    ReliefState = 0;
    RunCore(source, destination, kernelMode, tip, flank, ball, shaft, false, false);
  }
}

int32_t TakeReliefResult() {
  const int16_t state = ReliefState;
  ReliefState = 0;
  if (state == 0) return 0;
  if (state == kReliefStateBlockFailed) return 1;
  if (state == kReliefStateBadMode) return 3;
  return 4;
}

}  // namespace zarn
