// Chaining shuffled line segments of a sign into contours, and ordering
// contours by nearest start, at growing sizes: the times show how each
// grows. The chaining holds at most 65,535 pieces, so it runs up to 60,000
// segments; the ordering from 2,000 to 20,000 contours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/contour_chaining.h"
#include "geometry/engine_files.h"
#include "geometry/nearest_ordering.h"

namespace {

using namespace zarn;

struct BenchFolder {
  BenchFolder() {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zarn-chain-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    SilentMode = 1;
  }
};

// Squares of four segments each on a grid (a sign of small outlines), the
// segments shuffled and every other one reversed.
std::vector<TElementRec> ShuffledSegments(int segments) {
  std::vector<std::array<float, 4>> segs;
  for (int s = 0; s * 4 < segments; ++s) {
    const float x = float(s % 300) * 2.0f, y = float(s / 300) * 2.0f;
    const float c[5][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}, {x, y}};
    for (int k = 0; k < 4; ++k) segs.push_back({c[k][0], c[k][1], c[k + 1][0], c[k + 1][1]});
  }
  std::mt19937 rng(1);
  std::shuffle(segs.begin(), segs.end(), rng);
  std::vector<TElementRec> recs;
  for (size_t k = 0; k < segs.size(); ++k) {
    auto s = segs[k];
    if (k % 2) std::swap(s[0], s[2]), std::swap(s[1], s[3]);
    recs.push_back({kOpMove, s[0], s[1], 0});
    recs.push_back({kOpDraw, s[2], s[3], 0});
  }
  return recs;
}

void BM_ChainShuffledSegments(benchmark::State& state) {
  static BenchFolder folder;
  const auto recs = ShuffledSegments(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    SaveWorkRecords("CHAIN.TMP", recs);
    state.ResumeTiming();
    ChainContours("CHAIN.TMP", kChainNoWarning, 0, 0.001f);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChainShuffledSegments)->Arg(10000)->Arg(30000)->Arg(60000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OrderNearestStart(benchmark::State& state) {
  static BenchFolder folder;
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> u(0, 1000);
  std::vector<TElementRec> recs;
  for (int c = 0; c < state.range(0); ++c) {
    const float x = u(rng), y = u(rng);
    recs.push_back({kOpMove, x, y, 0});
    recs.push_back({kOpDraw, x + 1, y, 0});
    recs.push_back({kOpDraw, x + 1, y + 1, 0});
  }
  for (auto _ : state) {
    state.PauseTiming();
    SaveWorkRecords("ORDER.TMP", recs);
    SaveWorkRecords("RESULT.TMP", std::vector<TElementRec>{});
    state.ResumeTiming();
    OrderContoursNearest("ORDER.TMP", "RESULT.TMP", "", 10.0f, 12, 0, 1);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OrderNearestStart)->Arg(2000)->Arg(6000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
