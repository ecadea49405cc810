// The relief textures over a closed square of 100 x 100 mm on a relief of
// 4000 x 4000 cells of 0.025 mm:
// - SandRaster (the sand's raster, density 3) beside the scan fill of the
//   same square into the same raster (ScanFillContour), the floor
//   (goal: sand within 2 times the floor), with each way of finding the
//   grains the processor runs (0 plain, 1 AVX2, 2 AVX-512) and threads
//   (second argument; 0: four at most, 1: not split; the CPU time is the
//   process's),
//   after checking once, cell for cell, that it gives the cells of one
//   draw after the other;
// - ComputeLattice, pattern, sweep, clipping and merge (the time is
//   reported).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "relief_bench_files.h"
#include "foundation/checked_files.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/raster/scan_fill.h"
#include "relief/construct/distance_field_rows.h"
#include "relief/texture/lattice_textures.h"
#include "relief/texture/sand_texture.h"
#include "relief/texture/texture_random.h"

namespace {

using namespace zarn;

constexpr uint16_t kSide = 4000;
constexpr float kCell = 0.025f;

// A flat relief of 4000 x 4000 cells and the square as the selection.
void Prepare() {
  static const bool done = [] {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zarn-relief-texture-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    SilentMode = 1;
    ProgramFolder = WorkFolder = dir.string() + "/";
    bench::WriteFlatReliefAndSquare(kSide, kCell);
    return true;
  }();
  (void)done;
}

void BM_ScanFillSquare(benchmark::State& state) {
  Prepare();
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  for (auto _ : state) {
    // The floor reads the selection as the sand does.
    LoadSelectionWithBox(records, box, count);
    int32_t row = 0;
    ScanFillContour(raster, row, records, count, box, 100, true, false);
  }
  state.counters["Mcells/s"] = benchmark::Counter(double(kSide) * kSide / 1e6 *
                                                      double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  FreeRaster(raster);
}
BENCHMARK(BM_ScanFillSquare)->Unit(benchmark::kMillisecond);

// The first cell of the sand raster that differs from drawing one draw
// after the other over the scan fill's inside cells (rows from the top,
// cells from the left), or an empty text.
std::string SandMismatch(const TReliefRaster& sand, uint32_t seed, int32_t density, float base,
                         float grain) {
  TReliefRaster inside;
  int32_t keep = 0;
  ReliefRasterCreate(inside, keep);
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  int32_t row = 0;
  ScanFillContour(inside, row, records, count, box, 1, true, false);
  SetTextureRandomState(seed);
  const double step = sand.Header.HeightStep;
  std::string mismatch;
  for (int32_t r = inside.RowCount() - 1; r >= 0 && mismatch.empty(); --r)
    for (int32_t c = 0; c < kSide; ++c) {
      int16_t want = kEmptyReliefCell;
      if (inside.Rows[size_t(r)][size_t(c)] == 1 &&
          (density < 2 || TextureRandomBelow(density) == 0))
        want = int16_t(std::nearbyint((TextureRandom() * grain + base) / step));
      if (sand.Rows[size_t(r)][size_t(c)] != want) {
        mismatch = "cell " + std::to_string(c) + " " + std::to_string(r);
        break;
      }
    }
  FreeRaster(inside);
  return mismatch;
}

void BM_SandRaster(benchmark::State& state) {
  Prepare();
  const auto kernel = TSandKernel(state.range(0));
  const TSandKernel before = SandKernelLimit();
  SandKernelLimit() = kernel;
  const int32_t threadsBefore = DistanceFieldThreads;
  DistanceFieldThreads = int32_t(state.range(1));
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  TextureRandomClock() = [] { return 20240607u; };
  SandRaster(raster, 3, 0, 0, 0.2f);
  const std::string mismatch = SandMismatch(raster, 20240607u, 3, 0, 0.2f);
  ResetTextureRandomClock();
  if (!mismatch.empty()) state.SkipWithError(("not the single draws' grains: " + mismatch).c_str());
  for (auto _ : state) SandRaster(raster, 3, 0, 0, 0.2f);
  state.counters["Mcells/s"] = benchmark::Counter(double(kSide) * kSide / 1e6 *
                                                      double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  FreeRaster(raster);
  SandKernelLimit() = before;
  DistanceFieldThreads = threadsBefore;
}
BENCHMARK(BM_SandRaster)
    ->Args({int(TSandKernel::Widest), 0})
    ->Args({int(TSandKernel::Widest), 8})
    ->Args({int(TSandKernel::Widest), 4})
    ->Args({int(TSandKernel::Widest), 2})
    ->Args({int(TSandKernel::Widest), 1})
    ->Args({int(TSandKernel::Avx2), 1})
    ->Args({int(TSandKernel::Plain), 1})
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_ComputeLattice(benchmark::State& state) {
  Prepare();
  std::string profile = "#Rad003.000";
  ResolveStandardProfile(profile, 255, 10);
  for (auto _ : state) ComputeLattice(0, profile, 1, 5, 30, 1, 1, 0, 4, 0);
}
BENCHMARK(BM_ComputeLattice)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
