// The 3D facet view of a relief of 2000 x 2000 cells at N = 1000: making
// the facet files (resampled by 0.25 a side to 500 x 500 cells, about half
// of them above the base), the 1000 x 1000 surface raster of the turned
// quads, and one whole shaded redraw, in ms, beside the floor of reading
// every row of the relief file once and drawing one 1000 x 1000 picture.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <numbers>
#include <vector>

#include "bench_window.h"
#include "foundation/settings_file.h"
#include "relief/view/facet_files.h"
#include "relief/view/facet_surface.h"
#include "relief/view/view_3d_drawing.h"
#include "relief/model/raster/relief_raster.h"
#include "relief_bench_files.h"
#include "ui/world_view.h"

namespace {

using namespace zarn;

constexpr uint16_t kSide = 2000;
constexpr int kPicture = 1000;

// The state the view has after entry and the first facets: N = 1000, the
// relief as source, shaded, turned as after a drag (XY 20, YZ -30, XZ 10).
TFacetViewState Prepare() {
  static const bool done = [] {
    bench::ReliefBenchFolder();
    bench::EnsureMainWindow();
    WriteDefaultSettings();
    bench::WriteReliefBenchFile(CurrentReliefName(), kSide);
    TFacetViewState s = ReadFacetViewState();
    s.Resolution = 1000;
    s.Source = 1;
    s.Style = 1;
    s.Background = 1;
    WriteFacetViewState(s);
    BuildReliefFacets();
    return true;
  }();
  (void)done;
  SetDrawingArea(TScreenAreaRec{1, 0, 0, kPicture + 3, kPicture + 3});
  TFacetViewState s = ReadFacetViewState();
  const float degree = float(std::numbers::pi / 180);
  s.AngleXY = 20 * degree;
  s.AngleYZ = -30 * degree;
  s.AngleXZ = 10 * degree;
  CentreView(s);
  FitViewToBox(TBoxRec{{1, s.Cube.Min.X, s.Cube.Min.Y}, {5, s.Cube.Max.X, s.Cube.Max.Y}});
  WriteFacetViewState(s);
  return s;
}

void BM_FloorReadEveryRow(benchmark::State& state) {
  Prepare();
  std::vector<int16_t> row(kSide);
  for (auto _ : state) {
    const int fd = ::open(CurrentReliefName().c_str(), O_RDONLY);
    for (int r = 0; r < kSide; ++r)
      benchmark::DoNotOptimize(::pread(fd, row.data(), kSide * 2, 128 + off_t(r) * kSide * 2));
    ::close(fd);
  }
}
BENCHMARK(BM_FloorReadEveryRow)->Unit(benchmark::kMillisecond);

void BM_FloorBlit1000(benchmark::State& state) {
  Prepare();
  std::vector<uint32_t> pixels(size_t(kPicture) * kPicture, 0x808080);
  for (auto _ : state)
    DrawImage32(1, 1, TImage32Rec{uint16_t(kPicture), uint16_t(kPicture), pixels.data()});
}
BENCHMARK(BM_FloorBlit1000)->Unit(benchmark::kMillisecond);

void BM_BuildReliefFacets(benchmark::State& state) {
  Prepare();
  for (auto _ : state) BuildReliefFacets();
}
BENCHMARK(BM_BuildReliefFacets)->Unit(benchmark::kMillisecond);

void BM_SurfaceRasterN1000(benchmark::State& state) {
  const TFacetViewState s = Prepare();
  for (auto _ : state) {
    TReliefRaster raster;
    benchmark::DoNotOptimize(BuildSurfaceRaster(s, raster));
    FreeRaster(raster);
  }
}
BENCHMARK(BM_SurfaceRasterN1000)->Unit(benchmark::kMillisecond);

void BM_ShadedRedraw(benchmark::State& state) {
  TFacetViewState s = Prepare();
  for (auto _ : state) RedrawSurfaceView(s);
}
BENCHMARK(BM_ShadedRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
