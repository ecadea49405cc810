// The raster engraving paths over a 6000 x 4000-cell picture relief (cells
// of 0.1 mm, a 600 x 400 mm picture): Stipplora method 1 (cell factor 32),
// dithering with 16 points (method 9) and the point paths of the dithered
// picture, each in million relief cells a second (Mcells/s). The picture is
// a shaded disc on white with a dark ring, so that every method writes
// marks over a good part of it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "raster/engrave/photo_engraving.h"
#include "raster/engrave/raster_engraving.h"
#include "raster/engrave/raster_settings.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/relief_raster.h"

namespace {

using namespace zarn;

constexpr uint16_t kColumns = 6000;
constexpr uint16_t kRows = 4000;
constexpr double kCells = double(kColumns) * kRows;

void Prepare() {
  static const bool done = [] {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zarn-raster-engrave-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    SilentMode = 1;
    ProgramFolder = WorkFolder = dir.string() + "/";
    WriteDefaultSettings();
    TReliefHeader h{};
    FillReliefHeader(h, kRows, kColumns, 0, 255, 0.1f, 0.1f, 0.02f, 0, 0, 0, "bench");
    std::FILE* f = std::fopen(CurrentReliefName().c_str(), "wb");
    std::fwrite(&h, sizeof h, 1, f);
    std::vector<int16_t> row(kColumns);
    for (int32_t r = 0; r < kRows; ++r) {
      for (int32_t c = 0; c < kColumns; ++c) {
        const double d = std::hypot(c - 3000.0, r - 2000.0) / 1900.0;
        const double ring = std::fabs(d - 0.6) < 0.05 ? 0.0 : 1.0;
        row[size_t(c)] = int16_t(d >= 1.0 ? 255 : std::lround(255.0 * d * ring));
      }
      std::fwrite(row.data(), 2, row.size(), f);
    }
    std::fclose(f);
    return true;
  }();
  (void)done;
}

void Engrave(benchmark::State& state, int16_t method) {
  Prepare();
  TRasterSettings s = ReadRasterSettings();
  s.SetInt16(raster_field::kMethod, method);
  std::string layer;
  ToolpathLayerFileName(0, layer);
  for (auto _ : state) benchmark::DoNotOptimize(BuildRasterEngravingPath(layer, s));
  state.counters["Mcells/s"] =
      benchmark::Counter(kCells / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["records"] = double(GetFileSize(layer) / 13);
}

void BM_StipploraMethod1(benchmark::State& state) { Engrave(state, 1); }
void BM_DitherMethod9(benchmark::State& state) { Engrave(state, 9); }

void BM_ComputeDotPaths(benchmark::State& state) {
  Prepare();
  TRasterSettings s = ReadRasterSettings();
  s.SetInt16(raster_field::kToolIndex, kPointToolIndex);
  s.SetByte(raster_field::kInvert, 1);  // the dark cells become the points
  WriteRasterSettings(s);
  std::string layer;
  ToolpathLayerFileName(0, layer);
  for (auto _ : state) {
    state.PauseTiming();
    TReliefRaster raster;
    LoadReliefRaster(CurrentReliefName(), raster);
    state.ResumeTiming();
    benchmark::DoNotOptimize(ComputeDotPaths(raster, 0));
    state.PauseTiming();
    FreeReliefRaster(raster);
    state.ResumeTiming();
  }
  state.counters["Mcells/s"] =
      benchmark::Counter(kCells / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["records"] = double(GetFileSize(layer) / 13);
}

BENCHMARK(BM_StipploraMethod1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DitherMethod9)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ComputeDotPaths)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
