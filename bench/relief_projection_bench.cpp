// The projection of a path onto a relief held in memory (the milling
// diagnosis) and the groove marks of the crest lines, over a 4000 x 4000
// relief of 0.1 mm cells. The projection takes 1,000,000 path records
// (short random segments, so each gives one sample); its floor is the same
// number of depth look-ups at random points (BM_DepthLookupFloor). The
// groove marks read and write the 32 MB relief file once. Figures: records
// per second and cells per second, best of five runs. Measured here (with
// other builds running): projection 70 ms (14 M records/s), floor 157 ms
// (6.4 M look-ups/s: random points miss the cache, a path does not),
// groove marks 2.7 s (5.9 M cells/s).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "geometry/record_lists.h"
#include "relief/filter/local_edits.h"
#include "relief/milling/relief_projection_paths.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/relief_raster.h"
#include "relief_bench_files.h"

namespace {

using namespace zarn;

constexpr uint16_t kSide = 4000;
constexpr int64_t kRecords = 1000000;
constexpr int kRuns = 5;

double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

TReliefRaster& Raster() {
  static TReliefRaster raster = [] {
    TReliefRaster r;
    r.Header = bench::ReliefBenchHeader(kSide);
    if (!AllocReliefRaster(r)) std::abort();
    for (int row = 0; row < kSide; ++row)
      for (int c = 0; c < kSide; ++c) r.Rows[size_t(row)].get()[c] = int16_t((row + c) % 2000 - 1000);
    return r;
  }();
  return raster;
}

const std::string& PathFile() {
  static const std::string name = [] {
    const std::string n = bench::ReliefBenchFolder() + "PATHS.TMP";
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> at(1.0f, 398.0f), step(-0.05f, 0.05f);
    std::vector<TElementRec> records;
    records.reserve(size_t(kRecords));
    float x = at(gen), y = at(gen);
    while (int64_t(records.size()) < kRecords) {
      if (records.size() % 100 == 0) {
        x = at(gen);
        y = at(gen);
        records.push_back({kOpMove, x, y, 0});
        continue;
      }
      x += step(gen);
      y += step(gen);
      records.push_back({kOpDraw, x, y, 0});
    }
    SaveRecordList(n, records);
    return n;
  }();
  return name;
}

void BM_ProjectPathOntoReliefRaster(benchmark::State& state) {
  const std::string out = bench::ReliefBenchFolder() + "PROJECTED.TMP";
  PathFile();
  Raster();
  for (auto _ : state) {
    int32_t abortCode = 0;
    float deepest = 0;
    ProjectPathOntoReliefRaster(PathFile(), out, "", Raster(), -1.0f, 0.0f, abortCode, deepest);
    if (abortCode != 0) state.SkipWithError("aborted");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}

void BM_DepthLookupFloor(benchmark::State& state) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> at(1.0, 398.0);
  std::vector<std::pair<double, double>> points(static_cast<size_t>(kRecords));
  for (auto& p : points) p = {at(gen), at(gen)};
  Raster();
  for (auto _ : state) {
    double sum = 0;
    for (const auto& p : points) sum += ReliefHeightAtRaster(Raster(), p.first, p.second);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}

void BM_MarkGrooveCells(benchmark::State& state) {
  const std::string source = bench::ReliefBenchFolder() + "GROOVES.ZRL";
  const std::string target = bench::ReliefBenchFolder() + "MARKS.ZRL";
  bench::WriteReliefBenchFile(source, kSide);
  for (auto _ : state) MarkGrooveCells(source, target, 1);
  state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}

#define PROJECTION_BENCH(fn)                                                      \
  BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)     \
      ->Repetitions(kRuns)->ComputeStatistics("best", Best)->ReportAggregatesOnly(true)

PROJECTION_BENCH(BM_ProjectPathOntoReliefRaster);
PROJECTION_BENCH(BM_DepthLookupFloor);
PROJECTION_BENCH(BM_MarkGrooveCells);

}  // namespace
