// The relief merge and the whole-file relief operations on a 4000 x 4000
// relief (32 MB), each beside its floor: a plain pass over the same bytes
// (pread, add 1, pwrite per row; or one fread / fwrite of the whole file).
// Goals: the merge and the range operations at least half of the floor's
// MB/s, the raster loaders and the saver at least 70 % of fread / fwrite.
// A separate case merges into a 16000 x 16000 relief (512 MB) and reports
// how much the peak resident memory grows during the merge (goal: < 1 MB).
// Every figure is the best of five runs with the file in the page cache.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "relief_bench_files.h"
#include "foundation/folders.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/relief_raster.h"

namespace {

using namespace zarn;

constexpr uint16_t kSide = 4000;
constexpr int64_t kFileBytes = 128 + int64_t(2) * kSide * kSide;
constexpr int kRuns = 5;
// The side of the large relief (16000: 512 MB); a build may pass a smaller
// one where memory or time are short.
#ifndef ZARN_LARGE_RELIEF_SIDE
#define ZARN_LARGE_RELIEF_SIDE 16000
#endif

double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

std::string Folder() { return bench::ReliefBenchFolder(); }
TReliefHeader Header(uint16_t side) { return bench::ReliefBenchHeader(side); }
void WriteReliefFile(const std::string& name, uint16_t side) {
  bench::WriteReliefBenchFile(name, side);
}

const std::string& ReliefFile() {
  static const std::string name = [] {
    const std::string n = Folder() + "BENCH.ZRL";
    WriteReliefFile(n, kSide);
    return n;
  }();
  return name;
}

// A raster of the relief's size, set in every cell.
TReliefRaster& Raster() {
  static TReliefRaster raster = [] {
    TReliefRaster r;
    r.Header = Header(kSide);
    AllocReliefRaster(r);
    for (int i = 0; i < kSide; ++i)
      for (int c = 0; c < kSide; ++c) r.Rows[size_t(i)][size_t(c)] = int16_t((i * 7 + c) % 50);
    return r;
  }();
  return raster;
}

void Report(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}

void Merge(benchmark::State& state, uint8_t mode) {
  const std::string current = Folder() + "RELAR0.TMR";
  WriteReliefFile(current, kSide);
  TReliefRaster& raster = Raster();
  for (auto _ : state) MergeIntoRelief(raster, mode);
  Report(state);
}
void BM_MergeMode1(benchmark::State& state) { Merge(state, 1); }
void BM_MergeMode7(benchmark::State& state) { Merge(state, 7); }

// The floor of the merge and the range passes: each row read, changed and
// written back in place.
void BM_RowPassFloor(benchmark::State& state) {
  const int fd = ::open(ReliefFile().c_str(), O_RDWR);
  std::vector<int16_t> row(kSide);
  const size_t bytes = row.size() * 2;
  for (auto _ : state) {
    for (int64_t r = 0; r < kSide; ++r) {
      const off_t at = off_t(128 + r * int64_t(bytes));
      if (::pread(fd, row.data(), bytes, at) != ssize_t(bytes)) state.SkipWithError("pread");
      for (int16_t& v : row) v = int16_t(v + 1);
      if (::pwrite(fd, row.data(), bytes, at) != ssize_t(bytes)) state.SkipWithError("pwrite");
    }
  }
  ::close(fd);
  Report(state);
}

void BM_SaveObjectCopy(benchmark::State& state) {
  TReliefRaster& raster = Raster();
  for (auto _ : state) SaveObjectCopy(raster);
  Report(state);
}

void BM_LoadReliefRaster(benchmark::State& state) {
  for (auto _ : state) {
    TReliefRaster r;
    LoadReliefRaster(ReliefFile(), r);
    benchmark::DoNotOptimize(r.Rows.data());
  }
  Report(state);
}

void BM_LoadRasterFileReversed(benchmark::State& state) {
  for (auto _ : state) {
    TReliefRaster r;
    LoadRasterFileReversed(ReliefFile(), r);
    benchmark::DoNotOptimize(r.Rows.data());
  }
  Report(state);
}

void BM_SaveReliefRaster(benchmark::State& state) {
  TReliefRaster& raster = Raster();
  for (auto _ : state) SaveReliefRaster(raster, Folder() + "SAVED.ZRL", false);
  Report(state);
}

void BM_FreadFloor(benchmark::State& state) {
  std::vector<char> bytes(static_cast<size_t>(kFileBytes));
  for (auto _ : state) {
    FILE* f = std::fopen(ReliefFile().c_str(), "rb");
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) state.SkipWithError("fread");
    std::fclose(f);
    benchmark::DoNotOptimize(bytes.data());
  }
  Report(state);
}

void BM_FwriteFloor(benchmark::State& state) {
  std::vector<char> bytes(size_t(kFileBytes), 1);
  for (auto _ : state) {
    FILE* f = std::fopen((Folder() + "FWRITE.ZRL").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  Report(state);
}

void BM_UpdateReliefMinMax(benchmark::State& state) {
  for (auto _ : state) UpdateReliefMinMax(ReliefFile());
  Report(state);
}

// Each run gets a range of 40000 counts again, so every cell is rescaled.
void BM_FitReliefHeightRange(benchmark::State& state) {
  TReliefHeader h = Header(kSide);
  h.MinHeight = -30000;
  h.MaxHeight = 10000;
  for (auto _ : state) {
    state.PauseTiming();
    WriteReliefFileHeader(ReliefFile(), h);
    state.ResumeTiming();
    FitReliefHeightRange(ReliefFile());
  }
  Report(state);
}

long PeakResidentKiB() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The merge into a 512 MB relief in constant memory: the peak resident size
// after the raster is filled and after the merge.
void BM_MergeLargeReliefMemory(benchmark::State& state) {
  constexpr uint16_t kLarge = ZARN_LARGE_RELIEF_SIDE;
  const std::string current = Folder() + "RELAR0.TMR";
  WriteReliefFile(current, kLarge);
  TReliefRaster raster;
  raster.Header = Header(kLarge);
  AllocReliefRaster(raster);
  FillRaster(raster, 3);
  const long before = PeakResidentKiB();
  for (auto _ : state) MergeIntoRelief(raster, 4);
  const long after = PeakResidentKiB();
  state.counters["peak_growth_KiB"] = double(after - before);
  state.SetBytesProcessed(int64_t(state.iterations()) * (128 + int64_t(2) * kLarge * kLarge));
  FreeRaster(raster);
  std::filesystem::remove(current);
}

#define RELIEF_BENCH(fn)                                                          \
  BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)     \
      ->Repetitions(kRuns)->ComputeStatistics("best", Best)->ReportAggregatesOnly(true)

RELIEF_BENCH(BM_RowPassFloor);
RELIEF_BENCH(BM_MergeMode1);
RELIEF_BENCH(BM_MergeMode7);
RELIEF_BENCH(BM_SaveObjectCopy);
RELIEF_BENCH(BM_FreadFloor);
RELIEF_BENCH(BM_LoadReliefRaster);
RELIEF_BENCH(BM_LoadRasterFileReversed);
RELIEF_BENCH(BM_FwriteFloor);
RELIEF_BENCH(BM_SaveReliefRaster);
RELIEF_BENCH(BM_UpdateReliefMinMax);
RELIEF_BENCH(BM_FitReliefHeightRange);
BENCHMARK(BM_MergeLargeReliefMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
