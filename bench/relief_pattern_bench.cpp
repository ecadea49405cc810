// The pattern textures over a closed square of 100 x 100 mm on a relief of
// 4000 x 4000 cells of 0.025 mm:
// - the scan fill of the square (ScanFillContour), the floor;
// - ComputePatternFillTexture with line kind 1 (goal: within 3 times the
//   floor) and with library shape 1 (kind 10), both with a round profile,
//   spacings 10;
//   The line pattern's raster alone is measured too, and the merge into the
//   relief file with the object copy that follows every raster;
// - ComputeHammeredSurface with its defaults and random number 9.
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
#include "relief/texture/hammered_surface.h"
#include "relief/texture/pattern_fill_texture.h"

namespace {

using namespace zarn;

constexpr uint16_t kSide = 4000;
constexpr float kCell = 0.025f;

void Prepare() {
  static const bool done = [] {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zarn-relief-pattern-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    SilentMode = 1;
    ProgramFolder = WorkFolder = dir.string() + "/";
    bench::WriteFlatReliefAndSquare(kSide, kCell);
    return true;
  }();
  (void)done;
}

TPatternFillParams Fill(int32_t kind) {
  TPatternFillParams p;
  p.Kind = kind;
  p.File = "#Rad003.000";
  ResolveStandardProfile(p.File, 255, 10);
  p.Mode = 4;
  return p;
}

void BM_PatternFloorScanFill(benchmark::State& state) {
  Prepare();
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  for (auto _ : state) {
    LoadSelectionWithBox(records, box, count);
    int32_t row = 0;
    ScanFillContour(raster, row, records, count, box, 100, true, false);
  }
  FreeRaster(raster);
}
BENCHMARK(BM_PatternFloorScanFill)->Unit(benchmark::kMillisecond);

void BM_PatternFillLines(benchmark::State& state) {
  Prepare();
  const TPatternFillParams p = Fill(1);
  for (auto _ : state) ComputePatternFillTexture(p, 0);
}
BENCHMARK(BM_PatternFillLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// The raster alone (pattern, sweep and clipping), without the merge into the
// relief file: the part the floor compares with.
void BM_PatternFillLinesRaster(benchmark::State& state) {
  Prepare();
  const TPatternFillParams p = Fill(1);
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  for (auto _ : state) PatternFillRaster(raster, p, 0);
  FreeRaster(raster);
}
BENCHMARK(BM_PatternFillLinesRaster)->Unit(benchmark::kMillisecond)->Iterations(3);

// What every construction pays after its raster: an empty raster merged into
// the relief file and kept as the object copy.
void BM_PatternMergeAndCopy(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    TReliefRaster raster;
    int32_t keep = 0;
    ReliefRasterCreate(raster, keep);
    ReliefRasterFinish(raster, keep, 4);
  }
}
BENCHMARK(BM_PatternMergeAndCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PatternFillLibraryShape(benchmark::State& state) {
  Prepare();
  const TPatternFillParams p = Fill(10);
  for (auto _ : state) ComputePatternFillTexture(p, 0);
}
BENCHMARK(BM_PatternFillLibraryShape)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PatternHammered(benchmark::State& state) {
  Prepare();
  THammerParams p;
  p.RandomNumber = 9;
  for (auto _ : state) ComputeHammeredSurface(p, 0);
}
BENCHMARK(BM_PatternHammered)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
