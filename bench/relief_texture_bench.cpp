// The relief textures over a closed square of 100 x 100 mm on a relief of
// 4000 x 4000 cells of 0.025 mm:
// - SandRaster (the sand's raster, density 3) beside the scan fill of the
//   same square into the same raster (ScanFillContour), the floor
//   (goal: sand within 2 times the floor);
// - ComputeLattice, pattern, sweep, clipping and merge (the time is
//   reported).
#include <benchmark/benchmark.h>
#include <unistd.h>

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
#include "relief/texture/lattice_textures.h"
#include "relief/texture/sand_texture.h"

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

void BM_SandRaster(benchmark::State& state) {
  Prepare();
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  for (auto _ : state) SandRaster(raster, 3, 0, 0, 0.2f);
  state.counters["Mcells/s"] = benchmark::Counter(double(kSide) * kSide / 1e6 *
                                                      double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  FreeRaster(raster);
}
BENCHMARK(BM_SandRaster)->Unit(benchmark::kMillisecond);

void BM_ComputeLattice(benchmark::State& state) {
  Prepare();
  std::string profile = "#Rad003.000";
  ResolveStandardProfile(profile, 255, 10);
  for (auto _ : state) ComputeLattice(0, profile, 1, 5, 30, 1, 1, 0, 4, 0);
}
BENCHMARK(BM_ComputeLattice)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
