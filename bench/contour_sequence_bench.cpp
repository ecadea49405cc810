// The automatic contour order and the order by nesting on 2,000, 20,000 and
// 100,000 small contours scattered in shuffled order: the five candidate
// orders and the parent search are the parts whose plain form grows with
// the square of the count.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "toolpaths/contour_order.h"

namespace {

using namespace zarn;

struct BenchFolder {
  BenchFolder() {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zarn-sequence-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    WorkFolder = dir.string() + "/";
    SilentMode = 1;
  }
};

// Unit squares at random places in a field that grows with the count (about
// one square per 25 square units); every fourth one holds a smaller square.
std::vector<TElementRec> ScatteredSquares(int count) {
  std::mt19937 rng(58);
  const float side = 5.0f * std::sqrt(float(count));
  std::uniform_real_distribution<float> u(0, side);
  std::vector<TElementRec> recs;
  for (int c = 0; c < count; ++c) {
    const float x = u(rng), y = u(rng);
    const float s = c % 4 == 0 ? 2.0f : 1.0f;
    recs.insert(recs.end(), {{kOpMove, x, y, 0}, {kOpDraw, x + s, y, 0}, {kOpDraw, x + s, y + s, 0},
                             {kOpDraw, x, y + s, 0}, {kOpDraw, x, y, 0}});
    if (c % 4 == 0 && ++c < count)
      recs.insert(recs.end(), {{kOpMove, x + 0.5f, y + 0.5f, 0}, {kOpDraw, x + 1.5f, y + 0.5f, 0},
                               {kOpDraw, x + 1.5f, y + 1.5f, 0}, {kOpDraw, x + 0.5f, y + 0.5f, 0}});
  }
  return recs;
}

// A run that failed or lost contours is reported, not timed as a success.
// The bench folder has no language file, so a text asked for leaves a read
// error behind; only an engine code counts here.
void Check(benchmark::State& state, const char* what) {
  size_t moves = 0;
  for (const TElementRec& r : LoadRecordList("ORDER.TMP")) moves += r.Op == kOpMove;
  const bool failed = PendingErrorCode != 0 && PendingErrorCode != kErrBlock;
  if (failed || moves != size_t(state.range(0)))
    state.SkipWithError((std::string(what) + ": code " + std::to_string(PendingErrorCode) +
                         ", contours " + std::to_string(moves)).c_str());
}

// Orders a fresh copy of the scattered squares in every iteration.
template <typename Order>
void OrderScatteredSquares(benchmark::State& state, const char* what, Order order) {
  static BenchFolder folder;
  const std::vector<TElementRec> recs = ScatteredSquares(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    SaveRecordList("ORDER.TMP", recs);
    state.ResumeTiming();
    PendingErrorCode = 0;
    order("ORDER.TMP");
  }
  Check(state, what);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ContourAutoOrder(benchmark::State& state) {
  OrderScatteredSquares(state, "ContourAutoOrder", [](const char* f) { ContourAutoOrder(f); });
}
BENCHMARK(BM_ContourAutoOrder)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ContourTreeSort(benchmark::State& state) {
  OrderScatteredSquares(state, "ContourTreeSort", [](const char* f) { ContourTreeSort(f, 0); });
}
BENCHMARK(BM_ContourTreeSort)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
