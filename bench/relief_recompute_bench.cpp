// The recompute of a relief layer's objects: 20 objects with cached rasters
// on a 2000 x 2000 relief (8 MB each, about 170 MB of work files), merged
// one after another by the walk over the layer file; beside it the floor,
// the same 20 merges called directly without the walk. Goal: the recompute
// within 1.2 times the floor.
//
// The work files are written to the disk before the first timing: pages
// still dirty from the preparation would otherwise be charged to whichever
// benchmark runs first (the walk, in the order below). The pair benchmark
// times both in every iteration, taking turns at going first.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/texts.h"
#include "machining/property_store.h"
#include "relief/construct/relief_kinds.h"
#include "relief/construct/relief_recompute.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/relief_raster.h"
#include "bench_window.h"
#include "cpu_time.h"

namespace {

using namespace zarn;

constexpr uint16_t kSide = 2000;
constexpr int32_t kObjects = 20;
constexpr int16_t kKind = -975;  // "KONTUR", merged from its raster
constexpr uint8_t kAdd = 4;

void WriteRelief(const std::string& name, int16_t value) {
  TReliefHeader h{};
  FillReliefHeader(h, kSide, kSide, 0, 30000, 0.1f, 0.1f, 0.001f, 0, 0, 0, "bench");
  const std::vector<int16_t> row(kSide, value);
  FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&h, sizeof h, 1, f);
  for (int r = 0; r < kSide; ++r) std::fwrite(row.data(), 2, row.size(), f);
  std::fflush(f);
  ::fsync(::fileno(f));
  std::fclose(f);
}

void Prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  // The folder and its 170 MB go when the benchmarks end.
  static const struct Folder {
    std::filesystem::path dir;
    ~Folder() {
      std::error_code ec;
      std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
      std::filesystem::remove_all(dir, ec);
    }
  } folder{std::filesystem::temp_directory_path() /
           ("zarn-recompute-bench-" + std::to_string(::getpid()))};
  const auto& dir = folder.dir;
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  SilentMode = 1;
  ProgramFolder = WorkFolder = dir.string() + "/";
  FileMode = 2;  // read and write, as the program sets it
  bench::EnsureMainWindow();
  // The texts: the window title and the status line read them.
  std::filesystem::copy_file(std::filesystem::path(ZARN_BENCH_SHIPPED) / "ZARN.TX0",
                             dir / "ZARN.TX0");
  OpenTextFile();
  ReliefDrawingLayer = CurrentLayer = 1;
  UpdateReliefDrawingLayerFile();
  WriteRelief(CurrentReliefName(), 0);
  std::vector<TElementRec> layer;
  std::string store;
  for (int32_t n = 1; n <= kObjects; ++n) {
    WriteRelief(ObjectReliefFileName(n), 1);
    const float x = float(n), z = -1000.0f - float(n);
    layer.insert(layer.end(), {{kOpMove, x, 1, z}, {kOpDraw, x + 1, 1, 0}, {kOpDraw, x + 1, 2, 0},
                               {kOpDraw, x, 2, 0}, {kOpDraw, x, 1, 0}});
    store += "#" + FormatObjectNumber(n) + "\r\nKONTUR 4\r\n";
  }
  WriteWholeElementFile(ReliefDrawingLayerFile, layer);
  CreateEmptyFile(kPropertyStoreName);
  FILE* f = std::fopen(kPropertyStoreName, "wb");
  std::fwrite(store.data(), 1, store.size(), f);
  std::fclose(f);
  RecomputeRoutines().FreeBytes = [] { return int64_t(1) << 50; };
  RecomputeRoutines().ShowStatus = [](const std::string&) {};
  TReliefKindRoutines r;
  r.Command = [](uint8_t, uint8_t) {};
  r.Recompute = [](int32_t n) {
    TPropertyBuffer b;
    ReadPropertyRecord(n, b);
    std::string values;
    FindPropertyValues(b, "KONTUR", values);
    MergeReliefObject(n, TakeByteOr(values, kAdd));
  };
  SetReliefKindRoutines(kKind, r);
  PendingErrorCode = 0;
}

// The first cell of the relief, to see that the merges took effect.
int16_t FirstCell() {
  int16_t cell = 0;
  FILE* f = std::fopen(CurrentReliefName().c_str(), "rb");
  if (f == nullptr) return 0;
  if (std::fseek(f, kReliefHeaderBytes, SEEK_SET) != 0 || std::fread(&cell, 2, 1, f) != 1) cell = 0;
  std::fclose(f);
  return cell;
}

void CheckMerged(benchmark::State& state, int16_t before) {
  if (FirstCell() == before && before < 30000)
    state.SkipWithError(("nothing merged, pending code " + std::to_string(PendingErrorCode)).c_str());
}

void BM_RecomputeLayerObjects(benchmark::State& state) {
  Prepare();
  const int16_t before = FirstCell();
  for (auto _ : state) RecomputeReliefObjects(0);
  CheckMerged(state, before);
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_RecomputeLayerObjects)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_RecomputeFloorMerges(benchmark::State& state) {
  Prepare();
  const int16_t before = FirstCell();
  for (auto _ : state)
    for (int32_t n = 1; n <= kObjects; ++n) MergeReliefObject(n, kAdd);
  CheckMerged(state, before);
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_RecomputeFloorMerges)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Both in each iteration, the walk first in every other one: the walk's
// wall and CPU time over the floor's.
void BM_RecomputeOverFloor(benchmark::State& state) {
  Prepare();
  const int16_t before = FirstCell();
  double walk = 0, floor = 0, walkCpu = 0, floorCpu = 0;
  auto timed = [](auto&& f, double& wall, double& cpu) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = zarn::bench::ProcessCpuSeconds();
    f();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpu += zarn::bench::ProcessCpuSeconds() - c0;
  };
  auto recompute = [] { RecomputeReliefObjects(0); };
  auto merges = [] {
    for (int32_t n = 1; n <= kObjects; ++n) MergeReliefObject(n, kAdd);
  };
  bool walkFirst = true;
  for (auto _ : state) {
    if (walkFirst) {
      timed(recompute, walk, walkCpu);
      timed(merges, floor, floorCpu);
    } else {
      timed(merges, floor, floorCpu);
      timed(recompute, walk, walkCpu);
    }
    walkFirst = !walkFirst;
  }
  CheckMerged(state, before);
  const double it = double(state.iterations());
  state.counters["walk_s"] = walk / it;
  state.counters["floor_s"] = floor / it;
  state.counters["walk_cpu_s"] = walkCpu / it;
  state.counters["floor_cpu_s"] = floorCpu / it;
  state.counters["wall_ratio"] = floor > 0 ? walk / floor : 0.0;
  state.counters["cpu_ratio"] = floorCpu > 0 ? walkCpu / floorCpu : 0.0;
}
BENCHMARK(BM_RecomputeOverFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
