// Two surface kinds on a relief of 4000 x 4000 cells of 0.05 mm:
// - GuideCurveSurfaceKernel, resolution code 4 (1600 stations), between two
//   straight curves of 150 mm 40 mm apart, an arch cross-section;
// - ComputeDirectional at angle 30 over a square of 150 x 150 mm, a
//   semicircular profile of 2 mm.
// Each whole routine (raster made, filled and merged into the relief file)
// stands beside its floor: the cells it sets, counted once, set by a plain
// loop of the same count. The ratio is routine time / floor time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/surface_properties.h"
#include "relief/construct/arch_profile_editor.h"
#include "relief/construct/directional_surface.h"
#include "relief/construct/guide_curve_surface.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_raster.h"

namespace {

using namespace zarn;

// 4000 * 0.05 = 200 mm each way; the curves and the square span 25 to 175 and so keep 25 mm clear
// of the edges.
constexpr uint16_t kSide = 4000;
constexpr float kCell = 0.05f;

// One straight segment of 150 mm at the given y. The curve goes through AddGuideStartRecord before
// the kernel or the sweep receives it.
TGuideCurve Curve(float y) {
  TGuideCurve c = {{kOpMove, 25, y, 0}, {kOpDraw, 175, y, 0}};
  AddGuideStartRecord(c);
  return c;
}

// The initialiser of a static runs once, so later calls cost nothing. Inside it the current
// directory changes first, because the profiles are opened by bare name.
void Prepare() {
  static const bool done = [] {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zarn-surface-kinds-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    SilentMode = 1;
    ProgramFolder = WorkFolder = dir.string() + "/";
    TReliefHeader h{};
    FillReliefHeader(h, kSide, kSide, 0, 0, kCell, kCell, 0.01f, 0.0f, 0.0f, 0.0f, "Flat");
    // The streams opened here are flushed and closed when the lambda returns, which is before a
    // benchmark can read the files.
    std::ofstream relief(CurrentReliefName(), std::ios::binary);
    relief.write(reinterpret_cast<const char*>(&h), sizeof h);
    const std::vector<int16_t> row(kSide, 0);
    for (int r = 0; r < kSide; ++r)
      relief.write(reinterpret_cast<const char*>(row.data()), std::streamsize(kSide * 2));
    // The fifth record repeats the first corner and closes the square.
    const TElementRec square[5] = {{kOpMove, 25, 25, 0},
                                   {kOpDraw, 175, 25, 0},
                                   {kOpDraw, 175, 175, 0},
                                   {kOpDraw, 25, 175, 0},
                                   {kOpDraw, 25, 25, 0}};
    std::ofstream selection(kSelectionFile, std::ios::binary);
    selection.write(reinterpret_cast<const char*>(square), sizeof square);
    WriteArchProfile({0, 0, 1.5f, 0, 0, 0, 0}, "ARCH.PLI");
    std::ofstream semi("SEMI.PLI", std::ios::binary);
    // 41 points with x from 0 to 2 on a circle of radius 1 around x = 1: i = 0 and i = 40 give
    // height 0, i = 10 gives x = 0.5 and about 0.866, i = 20 the top, 1. The max keeps the
    // argument of the root from dropping below 0.
    for (int i = 0; i <= 40; ++i) {
      const float x = float(i) / 20;
      const TProfilePointRec p{uint8_t(i == 0 ? kOpMove : kOpDraw), x,
                               float(std::sqrt(std::max(0.0, 1 - (x - 1.0) * (x - 1.0))))};
      semi.write(reinterpret_cast<const char*>(&p), sizeof p);
    }
    return true;
  }();
  (void)done;
}

// A cell still at -32767 counts as untouched; any other value, 0 included, counts as set.
int64_t SetCells(const TReliefRaster& raster) {
  int64_t n = 0;
  for (const auto& row : raster.Rows)
    for (int32_t c = 0; c < raster.CellColumns; ++c) n += row[size_t(c)] != -32767;
  return n;
}

// Sweeps once with the curves, resolution code and profile of the timed kernel call; change them
// in both places or the floor sets the wrong number of cells. The raster is freed, not finished,
// as only the count is wanted. Prepare must have run, since it writes ARCH.PLI.
int64_t GuideCells() {
  static const int64_t n = [] {
    TReliefRaster raster;
    int32_t keep = 0;
    ReliefRasterCreate(raster, keep);
    SweepGuideCurves(raster, Curve(80), Curve(120), {}, 0, 0, true, 4, "ARCH.PLI");
    const int64_t count = SetCells(raster);
    FreeRaster(raster);
    return count;
  }();
  return n;
}

// Shared by the count and the timed routine, so that both use the same angle and profile.
TDirectionalSurfaceProps Directional() {
  TDirectionalSurfaceProps p;
  p.Angle = 30;
  p.Profile = "SEMI.PLI";
  return p;
}

// The square is not an argument here or in the timed call; Prepare puts it in the selection file,
// so it must run first.
int64_t DirectionalCells() {
  static const int64_t n = [] {
    TReliefRaster raster;
    int32_t keep = 0;
    ReliefRasterCreate(raster, keep);
    FillDirectionalRaster(raster, Directional(), false);
    const int64_t count = SetCells(raster);
    FreeRaster(raster);
    return count;
  }();
  return n;
}

// The floor: n cells of a raster set one after the other.
void Floor(benchmark::State& state, int64_t n) {
  // The raster is made once, outside the loop, so the floor holds the cell writes alone. Rows are
  // filled in order until n is used up: with 4000 columns, n = 10000 takes rows 0 and 1 whole and
  // 2000 cells of row 2. The mask keeps values within 0 to 16383, which fits int16_t.
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  for (auto _ : state) {
    int64_t left = n;
    for (size_t r = 0; r < raster.Rows.size() && left > 0; ++r)
      for (int32_t c = 0; c < raster.CellColumns && left > 0; ++c, --left)
        raster.Rows[r][size_t(c)] = int16_t(left & 0x3FFF);
    // Makes the compiler treat the stored cells as read, so it cannot drop the writes of an
    // iteration.
    benchmark::ClobberMemory();
  }
  state.counters["cells"] = double(n);
  FreeRaster(raster);
}

void BM_GuideCurveSurfaceKernel(benchmark::State& state) {
  Prepare();
  for (auto _ : state)
    GuideCurveSurfaceKernel(Curve(80), Curve(120), {}, 0, 0, 0, 0, true, 4, "ARCH.PLI");
  // Asked for after the loop, so the sweep that counts the cells on first use stays out of the
  // timing.
  state.counters["cells"] = double(GuideCells());
}
BENCHMARK(BM_GuideCurveSurfaceKernel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GuideCurveCellsFloor(benchmark::State& state) {
  Prepare();
  // The count is worked out as an argument, before Floor starts its timed loop.
  Floor(state, GuideCells());
}
BENCHMARK(BM_GuideCurveCellsFloor)->Unit(benchmark::kMillisecond);

void BM_ComputeDirectional(benchmark::State& state) {
  Prepare();
  const TDirectionalSurfaceProps p = Directional();
  for (auto _ : state) ComputeDirectional(0, 0, 0, 0, p.Angle, p.Profile, "", 0);
  // The floor reports the same counter, so the two times stand for equal numbers of cells and can
  // be divided directly.
  state.counters["cells"] = double(DirectionalCells());
}
BENCHMARK(BM_ComputeDirectional)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DirectionalCellsFloor(benchmark::State& state) {
  Prepare();
  Floor(state, DirectionalCells());
}
BENCHMARK(BM_DirectionalCellsFloor)->Unit(benchmark::kMillisecond);

}  // namespace
