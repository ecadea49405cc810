// The world pen is the hot path of every redraw: each record of each visible
// layer becomes a clipped world line. These benchmarks draw into the headless
// framebuffer through the real device.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_window.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "platform/audio.h"
#include "platform/window.h"
#include "ui/world_view.h"

namespace {

using namespace zarn;

// The main window of the process; other benchmarks of the same run may
// have opened it already.
void EnsureDevice() {
  zarn::bench::EnsureMainWindow();
  GetClientSize(ScreenLastColumn, ScreenLastRow);
  SetFullViewPort();
}

// The 100 mm work area in the standard drawing area of an 800 x 600 window.
void FitStandardView() {
  SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
  LayerListArea = TScreenAreaRec{1, 0, 51, 21, 580};
  const TBoxRec box{{1, 0.0f, 0.0f}, {5, 100.0f, 100.0f}};
  FitViewToBox(box);
  SetColor(1);
  ResetWriteMode();
}

// A deterministic zig-zag of points, `outside` of every 8 lying far off the
// window so that clipping has work to do.
std::vector<TProfilePointRec> MakePath(size_t n, int outside) {
  std::vector<TProfilePointRec> path(n);
  uint32_t seed = 12345;
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    float x = float(seed % 10000) / 100.0f;
    seed = seed * 1664525u + 1013904223u;
    float y = float(seed % 10000) / 100.0f;
    if (int(i % 8) < outside) {
      x = x * 40.0f - 2000.0f;
      y = y * 40.0f - 2000.0f;
    }
    path[i] = TProfilePointRec{10, x, y};
  }
  return path;
}

void BM_WorldToScreen(benchmark::State& state) {
  EnsureDevice();
  FitStandardView();
  const std::vector<TProfilePointRec> path = MakePath(4096, 0);
  int64_t sum = 0;
  for (auto _ : state) {
    for (const TProfilePointRec& p : path) {
      int16_t sx, sy;
      WorldToScreen(sx, sy, p.X, p.Y);
      sum += sx + sy;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * int64_t(path.size()));
}
BENCHMARK(BM_WorldToScreen);

// Lines through the world pen; the argument is how many of every 8 points
// lie far outside the window (0: all visible, 8: none).
void BM_LineToWorld(benchmark::State& state) {
  EnsureDevice();
  FitStandardView();
  const std::vector<TProfilePointRec> path = MakePath(4096, int(state.range(0)));
  for (auto _ : state) {
    MoveToWorld(path[0].X, path[0].Y);
    for (const TProfilePointRec& p : path) LineToWorld(p.X, p.Y);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(path.size()));
}
BENCHMARK(BM_LineToWorld)->Arg(0)->Arg(2)->Arg(8);

// Short element steps, as dense drawings have them: many segments of a
// pixel or two.
void BM_LineToWorldShortSteps(benchmark::State& state) {
  EnsureDevice();
  FitStandardView();
  std::vector<TProfilePointRec> path(4096);
  for (size_t i = 0; i < path.size(); ++i)
    path[i] = TProfilePointRec{10, 10.0f + float(i % 512) * 0.15f, 10.0f + float(i / 512) * 9.0f};
  for (auto _ : state) {
    MoveToWorld(path[0].X, path[0].Y);
    for (const TProfilePointRec& p : path) LineToWorldOrDot(p.X, p.Y);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(path.size()));
}
BENCHMARK(BM_LineToWorldShortSteps);

}  // namespace
