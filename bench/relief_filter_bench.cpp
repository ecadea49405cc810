// The whole-relief filters on a relief of 4000 x 4000 16-bit cells (a seeded
// smooth surface with steps and a sprinkling of one-cell spikes): 5 x 5 and
// 7 x 7 smoothing and the median filter in memory, spike removal and
// doubling from file to file, each in Mcells/s beside a plain reference loop
// over the same rule in memory (in this benchmark only). Every filter runs
// on one thread. Then the tool correction of the filter menu (widen, offset,
// turn over, offset, turn back, cut) with a ball of 0.5 mm on 2000 x 2000
// cells of 0.1 mm, on 1 and on 4 threads of the offset. Best of five: read
// the "max" of the rates; "cpu_ms" is the process CPU time of the timed part
// beside its wall time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_window.h"
#include "cpu_time.h"
#include "foundation/checked_files.h"
#include "foundation/folders.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "relief/filter/relief_filter_menu.h"
#include "relief/filter/relief_smoothing.h"
#include "relief/tooling/tool_shape_filter.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/relief_raster.h"

namespace {

using namespace zarn;

// Rows lie one after another in the shared cell vector, so the cell at row r, column c is at r *
// kSide + c. The reference loops, the header and the file on disk all rely on this one side.
constexpr int kSide = 4000;

// The fixed seed gives the same relief on every run of one build, so rates can be compared. The
// terms add up to heights between about 700 and 8800 counts, well inside int16_t.
std::vector<int16_t> Surface(int side, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> spike(0, 999);
  std::vector<int16_t> cells(size_t(side) * side);
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      double h = 3000 + 1500 * std::sin(c / 170.0) * std::cos(r / 230.0) +
                 800 * std::sin((r + c) / 90.0);
      // Raises whole blocks of 250 x 250 cells that lie on diagonals: at row 0, columns 0 to 249
      // and 750 to 999 are raised, those between are not. The block edges are the steps that a
      // filter should meet.
      if (((r / 250) + (c / 250)) % 3 == 0) h += 2000;
      // About one cell in 1000 becomes a spike. With a height step of 0.001 its 1500 counts are
      // 1.5 mm, above the 1 mm threshold of the spike cases.
      if (spike(random) == 0) h += 1500;
      cells[size_t(r) * side + size_t(c)] = int16_t(std::lround(h));
    }
  return cells;
}

// Owns the test relief twice, as cells in memory and as a file, and the temporary folder where the
// file-to-file cases put their results. The process number in the folder name keeps two runs at
// the same time apart.
struct TBench {
  std::filesystem::path dir;
  std::string file;
  TReliefHeader header{};
  std::vector<int16_t> cells;
  TBench() {
    dir = std::filesystem::temp_directory_path() /
          ("zarn-relief-filter-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SilentMode = 1;
    cells = Surface(kSide, 98);
    const auto [lo, hi] = std::minmax_element(cells.begin(), cells.end());
    FillReliefHeader(header, kSide, kSide, *lo, *hi, 0.1f, 0.1f, 0.001f, 0, 0, 0, "Bench");
    file = (dir / "bench.TMR").string();
    // The header goes first, then the rows without gaps, two bytes per cell. The stream is local
    // to the constructor, so the file is flushed and closed before a benchmark can open it.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(cells.data()), std::streamsize(cells.size() * 2));
  }
  ~TBench() { std::filesystem::remove_all(dir); }
  // Makes a fresh raster with the unfiltered heights. The header is set before the allocation,
  // which is given nothing but the raster. Each row is a buffer of its own, so the cells are
  // copied row by row.
  void Fill(TReliefRaster& r) const {
    r.Header = header;
    AllocReliefRaster(r);
    for (int i = 0; i < kSide; ++i)
      std::copy_n(cells.data() + size_t(i) * kSide, kSide, r.Rows[size_t(i)].get());
  }
};

// Built on the first call and removed with its folder at normal program exit. The benchmarks make
// that first call outside Timed, so building the relief never counts in a rate.
const TBench& Bench() {
  static TBench b;
  return b;
}

// Each repetition is a single iteration timed by hand, so a benchmark registered with this must
// call SetIterationTime, as Timed does. The largest rate is the fastest of the five runs, while in
// the time columns "max" is the slowest.
void Best(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseManualTime();
  b->ComputeStatistics("max", [](const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
  });
  b->ReportAggregatesOnly(true);
}

// The library scales the count by the iterations and divides by the measured time: 16 million
// cells in 0.1 s show as 160.
void SetRate(benchmark::State& state, double cells) {
  state.counters["Mcells/s"] =
      benchmark::Counter(cells / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// Wall time as the iteration's time, the process CPU time of the same span
// as a counter (averaged over the iterations).
template <typename F>
void Timed(benchmark::State& state, F f) {
  // The CPU clock is read just outside the wall clock interval at both ends. It counts all threads
  // of the process, so cpu_ms can exceed the wall time when several threads work.
  const double cpu = zarn::bench::ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  f();
  state.SetIterationTime(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  state.counters["cpu_ms"] = benchmark::Counter(
      (zarn::bench::ProcessCpuSeconds() - cpu) * 1e3, benchmark::Counter::kAvgIterations);
}

// --- The filters ----------------------------------------------------------------------------

void BM_Smooth(benchmark::State& state) {
  for (auto _ : state) {
    // The filter changes the raster in place, so every iteration starts from a new copy. Filling
    // and freeing stay outside the timed part.
    TReliefRaster r;
    Bench().Fill(r);
    Timed(state, [&] { SmoothReliefRaster(r, uint8_t(state.range(0))); });
    FreeReliefRaster(r);
  }
  state.SetLabel(std::to_string(state.range(0)) + " x " + std::to_string(state.range(0)) +
                 ", 1 thread");
  SetRate(state, double(kSide) * kSide);
}

void BM_Median(benchmark::State& state) {
  for (auto _ : state) {
    TReliefRaster r;
    Bench().Fill(r);
    int32_t count = 0;
    Timed(state, [&] { MedianFilterRaster(r, count, false); });
    FreeReliefRaster(r);
  }
  state.SetLabel("1 thread");
  SetRate(state, double(kSide) * kSide);
}

void BM_Spikes(benchmark::State& state) {
  const std::string out = (Bench().dir / "spikes.TMR").string();
  for (auto _ : state) {
    int32_t count = 0;
    Timed(state, [&] { RemoveReliefSpikes(Bench().file, out, count, 1.0f); });
  }
  state.SetLabel("file to file, 1 thread");
  SetRate(state, double(kSide) * kSide);
}

void BM_Double(benchmark::State& state) {
  const std::string out = (Bench().dir / "double.TMR").string();
  for (auto _ : state) Timed(state, [&] { DoubleReliefFile(Bench().file, out); });
  state.SetLabel("file to file, source cells, 1 thread");
  // The rate counts the 16 million source cells, not the four times as many that doubling
  // produces, which keeps it comparable with the reference.
  SetRate(state, double(kSide) * kSide);
}

// --- The references: the same kernels as plain loops ----------------------------------------

void BM_SmoothReference(benchmark::State& state) {
  const int k = int(state.range(0)), h = k / 2;
  // The 5 x 5 weights as rows of the full table (the 7 x 7 one is wider).
  const float w5[5][5] = {{0.007f, 0.07f, 0.213f, 0.07f, 0.007f},
                          {0.07f, 0.487f, 0.7f, 0.487f, 0.07f},
                          {0.213f, 0.7f, 1.0f, 0.7f, 0.213f},
                          {0.07f, 0.487f, 0.7f, 0.487f, 0.07f},
                          {0.007f, 0.07f, 0.213f, 0.07f, 0.007f}};
  const float w7[7][7] = {{0, 0.017f, 0.088f, 0.123f, 0.088f, 0.017f, 0},
                          {0.017f, 0.167f, 0.282f, 0.443f, 0.282f, 0.167f, 0.017f},
                          {0.088f, 0.282f, 0.668f, 0.815f, 0.668f, 0.282f, 0.088f},
                          {0.123f, 0.443f, 0.815f, 1, 0.815f, 0.443f, 0.123f},
                          {0.088f, 0.282f, 0.668f, 0.815f, 0.668f, 0.282f, 0.088f},
                          {0.017f, 0.167f, 0.282f, 0.443f, 0.282f, 0.167f, 0.017f},
                          {0, 0.017f, 0.088f, 0.123f, 0.088f, 0.017f, 0}};
  // Each divisor is the sum of all weights in its table, so a flat area keeps its height. For 5 x
  // 5 the rows add up to 0.367 + 1.814 + 2.826 + 1.814 + 0.367 = 7.188.
  const double divisor = k == 7 ? 12.96f : 7.188f;
  const std::vector<int16_t>& src = Bench().cells;
  std::vector<int16_t> out(src.size());
  for (auto _ : state)
    Timed(state, [&] {
      // Leaving out a frame of h cells keeps the window inside the relief. The frame stays zero in
      // out, and sums read only src, never a cell already smoothed.
      for (int r = h; r < kSide - h; ++r)
        for (int c = h; c < kSide - h; ++c) {
          double sum = 0;
          for (int dr = -h; dr <= h; ++dr)
            for (int dc = -h; dc <= h; ++dc) {
              const float wt = k == 7 ? w7[dr + h][dc + h] : w5[dr + h][dc + h];
              sum += double(wt) * src[size_t(r + dr) * kSide + size_t(c + dc)];
            }
          out[size_t(r) * kSide + size_t(c)] = int16_t(std::nearbyint(sum / divisor));
        }
    });
  benchmark::DoNotOptimize(out.data());
  state.SetLabel("reference " + std::to_string(k) + " x " + std::to_string(k) + ", 1 thread");
  SetRate(state, double(kSide) * kSide);
}

void BM_MedianReference(benchmark::State& state) {
  const std::vector<int16_t>& src = Bench().cells;
  std::vector<int16_t> out(src);
  // Median of three without sorting: for 3, 9, 5 the inner values are 3 and min(9, 5) = 5, and the
  // larger one, 5, is the result.
  auto med = [](int16_t a, int16_t b, int16_t c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
  };
  for (auto _ : state)
    Timed(state, [&] {
      for (int r = 1; r < kSide - 1; ++r)
        for (int c = 1; c < kSide - 1; ++c) {
          const size_t i = size_t(r) * kSide + size_t(c);
          const int16_t v = src[i];
          const int16_t d = med(src[i - 1], v, src[i + 1]);
          const int16_t e = med(src[i - kSide], v, src[i + kSide]);
          // A cell changes only if it is not the median along the row and not along the column
          // either, so slopes and straight edges stay. With v = 9, d = 5 and e = 8 it becomes 13 /
          // 2 = 6, cut toward zero.
          out[i] = d != v && e != v ? int16_t((d + e) / 2) : v;
        }
    });
  benchmark::DoNotOptimize(out.data());
  state.SetLabel("reference, 1 thread");
  SetRate(state, double(kSide) * kSide);
}

void BM_SpikesReference(benchmark::State& state) {
  // The same rule in memory: left to right, the cell before already worked,
  // the row above as written; threshold 1 mm in counts of 0.001.
  const std::vector<int16_t>& src = Bench().cells;
  std::vector<int16_t> out;
  // Rounding removes the float error of the division, so the threshold is exactly 1000 counts.
  const double t = std::fabs(std::nearbyint(1.0f / Bench().header.HeightStep));
  for (auto _ : state) {
    // The loop works in place, so the source is restored before each run, outside the timed part.
    out = src;
    Timed(state, [&] {
      for (int r = 1; r < kSide - 1; ++r) {
        int16_t* m = out.data() + size_t(r) * kSide;
        const int16_t* u = m - kSide;
        // The row below has not been worked yet, so src holds the same values there as out.
        const int16_t* l = src.data() + size_t(r + 1) * kSide;
        for (int i = 1; i < kSide - 1; ++i) {
          const double v = m[i];
          // The cell must stand off from the mean of its two neighbours in all four directions; at
          // a straight step one direction runs along the edge and keeps the cell. A 4500 among
          // 3000s differs by 1500 > 1000 everywhere and becomes 24000 / 8 = 3000.
          if (std::fabs(v - (m[i - 1] + m[i + 1]) / 2.0) > t &&
              std::fabs(v - (u[i] + l[i]) / 2.0) > t &&
              std::fabs(v - (u[i - 1] + l[i + 1]) / 2.0) > t &&
              std::fabs(v - (u[i + 1] + l[i - 1]) / 2.0) > t)
            m[i] = int16_t(std::nearbyint(
                (double(u[i - 1]) + u[i] + u[i + 1] + m[i - 1] + m[i + 1] + l[i - 1] + l[i] +
                 l[i + 1]) /
                8));
        }
      }
    });
  }
  benchmark::DoNotOptimize(out.data());
  state.SetLabel("reference in memory, 1 thread");
  SetRate(state, double(kSide) * kSide);
}

void BM_DoubleReference(benchmark::State& state) {
  // The same interpolation in memory, without empty cells (the bench
  // relief has none): each source row doubled along, then a row between.
  const std::vector<int16_t>& src = Bench().cells;
  const size_t n = 2 * size_t(kSide);
  std::vector<int16_t> out(n * n);
  for (auto _ : state)
    Timed(state, [&] {
      for (int r = 0; r < kSide; ++r) {
        const int16_t* s = src.data() + size_t(r) * kSide;
        // Source row r lands in row 2r + 1 of the result, and row 2r before it is filled from its
        // neighbours.
        int16_t* d = out.data() + (2 * size_t(r) + 1) * n;
        for (int i = 0; i < kSide; ++i) {
          // The mean with the left neighbour comes before the cell itself: 10, 20 gives 10, 10,
          // 15, 20. At i = 0 the index is held at 0, so the first cell is repeated.
          d[2 * i] = int16_t((s[std::max(i - 1, 0)] + s[i]) / 2);
          d[2 * i + 1] = s[i];
        }
        // The previous doubled row is two rows up. The first source row has none, so p = d makes
        // row 0 a copy of row 1.
        const int16_t* p = r == 0 ? d : d - 2 * n;
        int16_t* b = d - n;
        for (size_t i = 0; i < n; ++i) b[i] = int16_t((p[i] + d[i]) / 2);
      }
    });
  benchmark::DoNotOptimize(out.data());
  state.SetLabel("reference in memory, 1 thread");
  SetRate(state, double(kSide) * kSide);
}

// --- The tool correction --------------------------------------------------------------------

constexpr int kClosingSide = 2000;

void BM_ToolCorrection(benchmark::State& state) {
  const TBench& b = Bench();
  zarn::bench::EnsureMainWindow();
  // The closing slash is needed because file names are appended directly to the folder.
  const std::string folder = (b.dir / "closing").string() + "/";
  std::filesystem::create_directories(folder);
  // The folders are program-wide settings, so they are kept here and put back after the loop.
  const std::string saved = WorkFolder, savedProgram = ProgramFolder;
  WorkFolder = ProgramFolder = folder;
  std::vector<int16_t> cells(size_t(kClosingSide) * kClosingSide);
  for (int r = 0; r < kClosingSide; ++r)
    std::copy_n(b.cells.data() + size_t(r) * kSide, kClosingSide,
                cells.data() + size_t(r) * kClosingSide);
  // The corner has its own height range, so its header cannot take over the limits of the whole
  // relief.
  const auto [lo, hi] = std::minmax_element(cells.begin(), cells.end());
  TReliefHeader h{};
  FillReliefHeader(h, kClosingSide, kClosingSide, *lo, *hi, 0.1f, 0.1f, 0.001f, 0, 0, 0,
                   "Closing");
  // The closing clears the status line, whose top buttons read their texts:
  // the built texts beside the benchmark, as a program folder has them.
  const std::filesystem::path texts =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "share/zarn" /
      kTextFileName;
  // With an error code given, a failed copy does not throw.
  std::error_code copied;
  std::filesystem::copy_file(texts, folder + kTextFileName,
                             std::filesystem::copy_options::overwrite_existing, copied);
  OpenTextFile();
  PendingErrorCode = 0;
  ToolShapeThreads = int32_t(state.range(0));
  for (auto _ : state) {
    {
      // The current relief is written anew before each run, so no run starts from an already
      // corrected one. The inner block closes the stream, so the data is in the file before the
      // closing starts.
      std::ofstream out(CurrentReliefName(), std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(&h), sizeof h);
      out.write(reinterpret_cast<const char*>(cells.data()),
                std::streamsize(cells.size() * 2));
    }
    PendingErrorCode = 0;
    Timed(state, [&] { ReliefToolClosing(2, 1, 0, 0.5f); });
    // A failed run is reported as an error instead of a rate. Leaving by break, not return, still
    // restores the settings below.
    if (PendingErrorCode > 0) {
      state.SkipWithError(("the tool correction failed: code " + std::to_string(PendingErrorCode)).c_str());
      break;
    }
  }
  ToolShapeThreads = 0;
  CloseTextFile();
  WorkFolder = saved;
  ProgramFolder = savedProgram;
  state.SetLabel("ball 0.5 mm, 0.1 mm cells, " + std::to_string(state.range(0)) +
                 " thread(s) in the offsets");
  SetRate(state, double(kClosingSide) * kClosingSide);
}

}  // namespace

// Only 5 and 7 fit here, since the reference has weight tables for just these two sizes.
BENCHMARK(BM_Smooth)->Arg(5)->Arg(7)->Apply([](auto* b) { Best(b); });
BENCHMARK(BM_SmoothReference)->Arg(5)->Arg(7)->Apply([](auto* b) { Best(b); });
BENCHMARK(BM_Median)->Apply([](auto* b) { Best(b); });
BENCHMARK(BM_MedianReference)->Apply([](auto* b) { Best(b); });
BENCHMARK(BM_Spikes)->Apply([](auto* b) { Best(b); });
BENCHMARK(BM_SpikesReference)->Apply([](auto* b) { Best(b); });
BENCHMARK(BM_Double)->Apply([](auto* b) { Best(b); });
BENCHMARK(BM_DoubleReference)->Apply([](auto* b) { Best(b); });
// The arguments are thread counts handed to ToolShapeThreads; comparing cpu_ms between them shows
// what the extra threads cost.
BENCHMARK(BM_ToolCorrection)->Arg(1)->Arg(4)->Apply([](auto* b) { Best(b); });
