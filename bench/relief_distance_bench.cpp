// The distance-field constructions on a relief of 0.05 mm cells inside the
// outline of one letter "C" of 4,000 segments (scaled to fill 100 x 100 mm):
// the contour distance fill by the mirror method over the point list beside
// a naive reference (every inside cell's minimum over all listed points,
// without the Y window; sampled rows, compared cell for cell), ball method
// 1 in cells x points per second, the fixed-radius smoothing at radius 1 mm
// beside a plain loop of the same multiply-adds, the vault with four crown
// lines (on a smaller letter: its cost grows with the square of the edges)
// and the gradient with an edge reference in Mcells/s. Rates that
// compare with a reference run on one thread; "threads" runs use the
// machine's cores. Best of three: read the "max" of the rates.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "relief/construct/contour_distance_relief.h"
#include "relief/construct/distance_field_rows.h"
#include "relief/construct/gradient_relief.h"
#include "relief/construct/profile_smoothing.h"
#include "relief/construct/vault_relief.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/raster/scan_fill.h"
#include "letter_outline.h"

namespace {

using namespace zarn;

// At this size a raster of 2000 cells a side spans the full 100 mm, 1000 cells 50 mm, 500 cells 25
// mm and 400 cells 20 mm.
constexpr float kCell = 0.05f;

// The loop runs one step past the last point and wraps round with the modulo, so the first point
// comes again as the last draw and the outline is closed. The result has one record more than the
// outline has points: a move, then draws.
std::vector<TElementRec> Letter(double cx, double cy, double scale, int points) {
  const auto o = bench::LetterOutline(0, 0, 0, points);
  std::vector<TElementRec> r;
  for (size_t i = 0; i <= o.size(); ++i) {
    const auto& p = o[i % o.size()];
    r.push_back({uint8_t(i == 0 ? kOpMove : kOpDraw), float(cx + scale * p.first),
                 float(cy + scale * p.second), 0});
  }
  return r;
}

// Every cell starts at -32767, which SetCells takes as not set. The rows are not released on
// leaving scope here: each caller ends its pass with FreeRaster.
TReliefRaster Raster(int side) {
  TReliefRaster r;
  FillReliefHeader(r.Header, side, side, 0, 1000, kCell, kCell, 0.001f, 0, 0, 0, "Bench");
  AllocRasterRows(r);
  FillRaster(r, -32767);
  return r;
}

std::unique_ptr<TProfileTableRec> Ramp(float length) {
  auto t = std::make_unique<TProfileTableRec>();
  t->Length = length;
  t->Step = length / 9999;
  t->EndHeight = 2;
  for (int i = 0; i < kProfileSamples; ++i) t->Heights[size_t(i)] = 2.0f * i / 9999;
  return t;
}

// The destructor goes back to the remembered folder first, so that the process no longer stands in
// the folder it then deletes.
struct TFolder {
  std::filesystem::path dir, home;
  TFolder() {
    home = std::filesystem::current_path();
    dir = std::filesystem::temp_directory_path() /
          ("zarn-distance-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    SilentMode = 1;
  }
  ~TFolder() {
    std::filesystem::current_path(home);
    std::filesystem::remove_all(dir);
  }
};

// The static is built at the first call and destroyed at process end, so all benchmarks of a run
// share one folder. Each calls this first, before it writes a file by its bare name.
void Folder() { static TFolder f; }

// Each repetition is a single pass timed by hand, and the statistic is taken over the three
// repetitions. For the rates and the speed-up the largest value is the best run; in the time
// columns the same "max" row shows the slowest.
void Best(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();
  b->ComputeStatistics("max", [](const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
  });
  b->ReportAggregatesOnly(true);
}

// Only the work inside f counts. Building the raster, filling it, counting cells and freeing it
// stay outside the reported time, which is also what the rates are divided by.
template <typename F>
double Timed(benchmark::State& state, F f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  const double s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.SetIterationTime(s);
  return s;
}

// The count is that of one iteration; the library multiplies it by the iterations and divides by
// the time. A count of 4 (million cells) in 0.5 s shows as 8 Mcells/s.
void Rate(benchmark::State& state, const char* name, double count) {
  state.counters[name] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate);
}

// Reads the rows, so it has to run before FreeRaster. The limit leaves out the -32767 of an
// untouched cell and counts every height above it.
int64_t SetCells(const TReliefRaster& r) {
  int64_t n = 0;
  for (const auto& row : r.Rows)
    for (int c = 0; c < r.CellColumns; ++c) n += row[size_t(c)] >= -32766;
  return n;
}

// --- Contour distance, mirror over the point list ---------------------------------------

constexpr int kSide = 2000;
// The step goes over the list of span lines, not over raster rows, so lines without a span take no
// part in the sampling.
constexpr int kSampleRows = 10;  // the reference computes every 10th row

void BM_MirrorPointList(benchmark::State& state) {
  Folder();
  // A global setting, put back to 0 at the end of the benchmark. The vault and the gradient don't
  // set it themselves and rely on finding 0.
  DistanceFieldThreads = int32_t(state.range(0));
  const std::vector<TElementRec> letter = Letter(50, 50, 12, 4000);
  TPointBoxRec box{};
  std::vector<TElementRec> records = letter;
  ElementBufferBox(records, int32_t(records.size()), box);
  const auto profile = Ramp(2.0f);
  int64_t cells = 0;
  bool identical = true;
  double seconds = 0, referenceSeconds = 0;
  for (auto _ : state) {
    TReliefRaster r = Raster(kSide);
    TContourDistanceFill fill;
    seconds = Timed(state, [&] {
      FillContourDistance(r, letter, int32_t(letter.size()), box, *profile, fill);
    });
    cells = SetCells(r);
    // The reference: the plain minimum over every listed point.
    TContourDistanceField field;
    field.Prepare(letter, int32_t(letter.size()), kMirrorMethod, kCell);
    // The list starts with no block. Afterwards point i lies in block i / kPointBlockSize at place
    // i % kPointBlockSize, and blockIndex is what FreePointBlocks needs to release the blocks.
    int32_t blockIndex = -1, blockFill = kPointBlockSize, total = 0;
    TPointBlocks blocks;
    DensifyElementRecords(letter, int32_t(letter.size()), blockIndex, blockFill, blocks, total,
                          kCell, 1);
    // The same scan lines as the fill.
    TReliefRaster lines = Raster(kSide);
    // Collected on a second raster, because r holds the result under test until the comparison is
    // done. The spans stay usable after that raster is freed.
    const std::vector<TSpanLine> spans =
        CollectContourSpans(lines, records, int32_t(records.size()), box, false);
    FreeRaster(lines);
    const auto start = std::chrono::steady_clock::now();
    int64_t referenceCells = 0;
    for (size_t l = 0; l < spans.size(); l += kSampleRows) {
      const double y = spans[l].Y;
      for (const auto& [first, last] : spans[l].Spans)
        for (int c = first; c <= last; ++c) {
          const double x = c * double(kCell);
          // The cap can't change a result: a cell with no point within 3 mm keeps 9, its distance
          // becomes 3, and that is beyond the profile's length of 2 just as the true distance is.
          // Squares are compared, so one root per cell is enough.
          double best = 9.0;  // (length + 1)^2
          for (int32_t i = 0; i < total; ++i) {
            const TXYZPointRec& p =
                blocks[size_t(i / kPointBlockSize)][size_t(i % kPointBlockSize)];
            best = std::min(best, (p.X - x) * (p.X - x) + (p.Y - y) * (p.Y - y));
          }
          const double d = std::sqrt(best);
          // The index is cut, not rounded, and has to be formed just as in the fill for the cells
          // to agree. The test on the length keeps it inside the table; from there on the end
          // height holds.
          const float h = d < profile->Length
                              ? profile->Heights[size_t(int32_t(d / profile->Step))]
                              : profile->EndHeight;
          const int16_t v = r.Rows[size_t(spans[l].Row)][size_t(c)];
          // Heights become counts of 0.001, so the end height 2 gives 2000. One differing cell
          // makes the flag false for the rest of the run.
          identical = identical && v == int16_t(std::nearbyint(double(h) / 0.001));
          ++referenceCells;
        }
    }
    // The sampled time is scaled up to all set cells: 5 s for 100,000 sampled cells stand for 50 s
    // when the fill set 1,000,000. The reference always runs on one thread, so with argument 0 the
    // speed-up also contains the gain from the cores.
    referenceSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        double(referenceCells) * double(cells);
    FreePointBlocks(blockIndex, blocks);
    FreeRaster(r);
  }
  state.SetLabel(std::string(identical ? "identical" : "DIFFERENT") + " to the reference, " +
                 std::to_string(DistanceFieldThreads) + " thread(s)");
  state.counters["speed-up"] = referenceSeconds / seconds;
  Rate(state, "Mcells/s", double(cells) / 1e6);
  DistanceFieldThreads = 0;
}
BENCHMARK(BM_MirrorPointList)->Arg(1)->Arg(0)->Apply(Best);

// --- Ball method 1 ---------------------------------------------------------------------

void BM_BallMethod(benchmark::State& state) {
  Folder();
  DistanceFieldThreads = int32_t(state.range(0));
  // A 500 x 500 window of the letter's lower left quarter.
  const std::vector<TElementRec> letter = Letter(25, 25, 3, 4000);
  TPointBoxRec box{};
  std::vector<TElementRec> records = letter;
  ElementBufferBox(records, int32_t(records.size()), box);
  TContourDistanceField field;
  // This field only supplies the point count for the label and the rate; the fill is not given it.
  // It is prepared outside the timed part.
  field.Prepare(letter, int32_t(letter.size()), BallMethod(1), kCell);
  const auto profile = Ramp(2.0f);
  int64_t cells = 0;
  for (auto _ : state) {
    TReliefRaster r = Raster(500);
    TContourDistanceFill fill;
    fill.Method = BallMethod(1);
    Timed(state, [&] {
      FillContourDistance(r, letter, int32_t(letter.size()), box, *profile, fill);
    });
    cells = SetCells(r);
    FreeRaster(r);
  }
  state.SetLabel(std::to_string(cells) + " cells x " + std::to_string(field.PointCount()) +
                 " points, " + std::to_string(DistanceFieldThreads) + " thread(s)");
  // The work is cells times points: 50,000 cells against 4,000 points would count as 0.2
  // Gcellpoints.
  Rate(state, "Gcellpoints/s", double(cells) * double(field.PointCount()) / 1e9);
  DistanceFieldThreads = 0;
}
BENCHMARK(BM_BallMethod)->Arg(1)->Arg(0)->Apply(Best);

// --- Fixed-radius smoothing ------------------------------------------------------------

void Surface(TReliefRaster& r) {
  // The heights stay within 100 to 900, so no cell looks empty and the rate may count the whole
  // square of cells.
  for (int row = 0; row < int(r.Rows.size()); ++row)
    for (int c = 0; c < r.CellColumns; ++c)
      r.Rows[size_t(row)][size_t(c)] =
          int16_t(500 + 400 * std::sin(c / 37.0) * std::cos(row / 53.0));
}

constexpr int kSmoothSide = 1000;

void BM_FixedRadiusSmoothing(benchmark::State& state) {
  Folder();
  DistanceFieldThreads = int32_t(state.range(0));
  for (auto _ : state) {
    TReliefRaster r = Raster(kSmoothSide);
    // Filled anew for each pass, outside the timing, so that no pass starts from heights already
    // smoothed.
    Surface(r);
    Timed(state, [&] { FixedRadiusSmoothing(r, 5, false, 1.0f, 1.0f); });
    FreeRaster(r);
  }
  // The label's figures follow from the cell size: 1 mm / 0.05 mm gives n = 20, and the window is
  // 2 x 20 - 1 = 39 cells wide.
  state.SetLabel("radius 1 mm, n 20, 39 x 39 window, " + std::to_string(DistanceFieldThreads) +
                 " thread(s)");
  Rate(state, "Mcells/s", double(kSmoothSide) * kSmoothSide / 1e6);
  DistanceFieldThreads = 0;
}
BENCHMARK(BM_FixedRadiusSmoothing)->Arg(1)->Arg(0)->Apply(Best);

// The floor: the same (2n - 1)^2 multiply-adds per cell, no mask, one thread.
void BM_SmoothingFloor(benchmark::State& state) {
  Folder();
  constexpr int n = 20, width = 2 * n - 1;
  // Equal weights make the result a plain mean; the number of multiply-adds is the same as with
  // any other weights.
  std::vector<float> w(size_t(width) * width, 1.0f);
  double sink = 0;
  for (auto _ : state) {
    TReliefRaster r = Raster(kSmoothSide);
    Surface(r);
    std::vector<int16_t> out(size_t(kSmoothSide) * kSmoothSide);
    Timed(state, [&] {
      for (int row = 0; row < kSmoothSide; ++row)
        for (int c = 0; c < kSmoothSide; ++c) {
          double sum = 0, total = 0;
          for (int dr = -(n - 1); dr <= n - 1; ++dr) {
            // Rows beyond the edge repeat the edge row, while columns beyond it are left out: at c
            // = 0 only columns 0 to 19 are summed. The total adds up just the weights used, so the
            // division stays right there.
            const int rr = std::clamp(row + dr, 0, kSmoothSide - 1);
            const int16_t* s = r.Rows[size_t(rr)].get();
            const float* wk = w.data() + size_t(dr + n - 1) * width;
            const int c0 = std::max(0, c - n + 1), c1 = std::min(kSmoothSide - 1, c + n - 1);
            for (int k = c0; k <= c1; ++k) {
              // The weight index is 0 at k = c - 19, 19 at the cell itself and 38 at k = c + 19.
              sum += double(wk[k - c + n - 1]) * s[k];
              total += wk[k - c + n - 1];
            }
          }
          // Goes to a separate buffer, since later cells still need the unsmoothed heights of this
          // one.
          out[size_t(row) * kSmoothSide + size_t(c)] = int16_t(sum / total);
        }
    });
    // One result is carried out of the loop and handed to DoNotOptimize, so that the compiler
    // can't drop the sums as unused.
    sink += out[12345];
    FreeRaster(r);
  }
  benchmark::DoNotOptimize(sink);
  state.SetLabel("plain loop, 1 thread");
  Rate(state, "Mcells/s", double(kSmoothSide) * kSmoothSide / 1e6);
}
BENCHMARK(BM_SmoothingFloor)->Apply(Best);

// --- Vault and gradient ----------------------------------------------------------------

void BM_Vault(benchmark::State& state) {
  Folder();
  // Every cell tries every edge with a visibility test over every edge:
  // one letter of 400 segments on a 400 x 400 relief (20 x 20 mm).
  std::vector<TElementRec> letter = Letter(10, 10, 2.4, 400);
  SaveRecordList(kSelectionFile, letter);
  std::vector<TElementRec> crown;
  // Each line covers 0.6 rad of a circle of 7.68 mm about the letter's centre, with 0.4 rad to the
  // next: 1.2 to 1.8, 2.2 to 2.8 and so on up to 4.8. A plain draw leads to the start of each
  // later line and kOpDraw3D draws the line itself.
  for (int k = 0; k < 4; ++k) {
    const double a0 = 1.2 + 1.0 * k, a1 = a0 + 0.6, r = 2.4 * 3.2;
    crown.push_back({uint8_t(k == 0 ? kOpMove : kOpDraw), float(10 + r * std::cos(a0)),
                     float(10 + r * std::sin(a0)), 1});
    crown.push_back({kOpDraw3D, float(10 + r * std::cos(a1)), float(10 + r * std::sin(a1)), 1});
  }
  SaveRecordList("VekAR3.TMP", crown);
  int64_t cells = 0;
  for (auto _ : state) {
    TReliefRaster r = Raster(400);
    Timed(state, [&] { RaiseVault(r, 2, kVaultNearestEdge, 1.0f, 0.0f, 0.0f, 1, false); });
    cells = SetCells(r);
    FreeRaster(r);
  }
  state.SetLabel(std::to_string(cells) + " cells, 4 crown lines, distance mode 2, threads");
  Rate(state, "Mcells/s", double(cells) / 1e6);
}
BENCHMARK(BM_Vault)->Apply(Best);

void BM_Gradient(benchmark::State& state) {
  Folder();
  std::vector<TElementRec> letter = Letter(50, 50, 12, 4000);
  // The reference: the letter's first edge.
  MarkEdgeReference(letter, letter[1].X, letter[1].Y);
  // Saved only after the edge is marked, so that the file carries the mark; RaiseGradient is
  // passed no records.
  SaveRecordList(kSelectionFile, letter);
  int64_t cells = 0;
  for (auto _ : state) {
    TReliefRaster r = Raster(kSide);
    Timed(state, [&] { RaiseGradient(r, false, 0.0f, 5.0f); });
    cells = SetCells(r);
    FreeRaster(r);
  }
  state.SetLabel(std::to_string(cells) + " cells, edge reference, threads");
  Rate(state, "Mcells/s", double(cells) / 1e6);
}
BENCHMARK(BM_Gradient)->Apply(Best);

}  // namespace
