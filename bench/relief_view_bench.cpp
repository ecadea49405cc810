// The relief views on a relief of 4000 x 4000 cells into a drawing area of
// 1600 x 1000 pixels: the height-line view, the projection view (triangles
// coloured by height, tilted and turned) and the shaded render at full
// resolution, in ms per picture, beside the floor of reading every row of
// the relief file once.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "bench_window.h"
#include "foundation/settings_file.h"
#include "relief/view/height_line_view.h"
#include "relief/view/projection_view.h"
#include "relief/view/render_menu.h"
#include "relief/model/files/relief_commands.h"
#include "relief_bench_files.h"
#include "ui/world_view.h"

namespace {

using namespace zarn;

constexpr uint16_t kSide = 4000;

void Prepare() {
  static const bool done = [] {
    bench::ReliefBenchFolder();
    bench::EnsureMainWindow();
    WriteDefaultSettings();
    bench::WriteReliefBenchFile(CurrentReliefName(), kSide);
    std::vector<uint8_t> s(kSectionSizes[5]);
    ReadSection(5, s.data(), uint16_t(s.size()));
    const float tilt = 30, turn = 20;
    std::memcpy(&s[kProjectionTiltByte], &tilt, 4);
    std::memcpy(&s[kProjectionTurnByte], &turn, 4);
    WriteSection(5, s.data(), uint16_t(s.size()));
    return true;
  }();
  (void)done;
  SetDrawingArea(TScreenAreaRec{1, 0, 0, 1603, 1003});
}

void BM_ReadEveryRow(benchmark::State& state) {
  Prepare();
  std::vector<int16_t> row(kSide);
  for (auto _ : state) {
    const int fd = ::open(CurrentReliefName().c_str(), O_RDONLY);
    for (int r = 0; r < kSide; ++r)
      benchmark::DoNotOptimize(::pread(fd, row.data(), kSide * 2, 128 + off_t(r) * kSide * 2));
    ::close(fd);
  }
}
BENCHMARK(BM_ReadEveryRow)->Unit(benchmark::kMillisecond);

void BM_HeightLineView(benchmark::State& state) {
  Prepare();
  for (auto _ : state) ShowHeightLineView();
}
BENCHMARK(BM_HeightLineView)->Unit(benchmark::kMillisecond);

void BM_ProjectionView(benchmark::State& state) {
  Prepare();
  for (auto _ : state) DrawProjection(true, kProjectionTriangles);
}
BENCHMARK(BM_ProjectionView)->Unit(benchmark::kMillisecond);

void BM_ShadedRenderFullResolution(benchmark::State& state) {
  Prepare();
  CopyFileBlocks(CurrentReliefName(), ReliefBackupName());
  TLightRec light;
  LightPoint(30, -20, 1000, light);
  for (auto _ : state) RenderShadedRelief(2, 2, 3, -1, light, 0.0, 0.0);
  RestoreReliefBackup();
}
BENCHMARK(BM_ShadedRenderFullResolution)->Unit(benchmark::kMillisecond);

}  // namespace
