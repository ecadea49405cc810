// The whole-relief editing passes on a 4000 x 4000 relief file (32 MB):
// the border, the rebase and the tilt. Their floor is the row pass of
// relief_merge_bench.cpp (BM_RowPassFloor: each row read, changed and
// written back with pread / pwrite). Goal: each at least half of the
// floor's MB/s. The bytes counted are the relief's, once per run, as for
// the floor; every figure is the best of five runs with the files in the
// page cache. Measured here (floor 25 to 26 ms): border 19 to 25 ms, rebase
// 20 to 29 ms, tilt (two reads and one write) 32 to 47 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/silent_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/texture/relief_border_floor.h"
#include "relief/texture/relief_height_edits.h"
#include "relief_bench_files.h"

namespace {

using namespace zarn;

constexpr uint16_t kSide = 4000;
constexpr int64_t kFileBytes = 128 + int64_t(2) * kSide * kSide;
constexpr int kRuns = 5;

double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

const std::string& SourceFile() {
  static const std::string name = [] {
    const std::string n = bench::ReliefBenchFolder() + "EDIT.ZRL";
    bench::WriteReliefBenchFile(n, kSide);
    return n;
  }();
  return name;
}

void Report(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}

// A border of 10 cells (1 mm) on every side, edges repeated.
void BM_ExtendReliefBorder(benchmark::State& state) {
  const std::string target = bench::ReliefBenchFolder() + "BORDER.ZRL";
  for (auto _ : state) {
    ExtendReliefBorder(SourceFile(), target, 'J', 0, 1.0f);
    if (ReliefState != 0) state.SkipWithError("border");
  }
  Report(state);
}

// Base -500 and top 800 with empty below: every cell lowered and held.
void BM_RebaseReliefHeights(benchmark::State& state) {
  const std::string target = bench::ReliefBenchFolder() + "REBASE.ZRL";
  for (auto _ : state) {
    RebaseReliefHeights(SourceFile(), target, -500, 1, 800);
    if (ReliefState != 0) state.SkipWithError("rebase");
  }
  Report(state);
}

// The current relief tilted by 300 counts along X and -200 along Y; each
// run renames it to the backup and writes it anew.
void BM_TiltRelief(benchmark::State& state) {
  bench::WriteReliefBenchFile(CurrentReliefName(), kSide);
  for (auto _ : state) {
    state.PauseTiming();
    bench::WriteReliefBenchFile(CurrentReliefName(), kSide);
    state.ResumeTiming();
    if (!TiltRelief(300, -200)) state.SkipWithError("tilt");
  }
  Report(state);
}

#define EDIT_BENCH(fn)                                                            \
  BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)     \
      ->Repetitions(kRuns)->ComputeStatistics("best", Best)->ReportAggregatesOnly(true)

EDIT_BENCH(BM_ExtendReliefBorder);
EDIT_BENCH(BM_RebaseReliefHeights);
EDIT_BENCH(BM_TiltRelief);

}  // namespace
