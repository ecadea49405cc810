// The weave texture on a lattice of 200 crossing polylines of 100 segments
// each (100 along X, 100 along Y, 1 mm segments: 20,000 segments, 10,000
// crossings), on a relief of 4000 x 4000 cells of 0.025 mm:
// - the crossing search comparing every pair (the reference) and the grid
//   search (goal: at least 10 times faster, the same list; checked once);
// - the whole strand kernel (BuildWeaveStrandPath, every crossing);
// - the whole weave (ComputeWeaveTexture) into the relief.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_window.h"
#include "drawing/drawing_layers.h"
#include "foundation/element_records.h"
#include "foundation/silent_files.h"
#include "machining/texture_properties.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/texture/weave_strand.h"
#include "relief/texture/weave_textures.h"
#include "relief_bench_files.h"

namespace {

using namespace zarn;

constexpr uint16_t kSide = 4000;
constexpr float kCell = 0.025f;
// Serves both as lines per direction and as segments per line. With 1 mm segments it gives 100 mm,
// the side of the relief (4000 x 0.025), so changing one without the others breaks the fit.
constexpr int kLines = 100;

// Lines along X at Y 0.5 .. 99.5, then lines along Y at X 0.5 .. 99.5.
std::vector<TElementRec> Lattice() {
  std::vector<TElementRec> r;
  for (int across = 0; across < 2; ++across)
    for (int line = 0; line < kLines; ++line)
      for (int k = 0; k <= kLines; ++k) {
        // The half offset puts each crossing in the middle of two segments, never on a vertex: the
        // line at Y 3.5 has vertices at X 0, 1, 2 and meets the first line along Y at X 0.5.
        const float a = float(k), b = float(line) + 0.5f;
        // A move at k = 0 starts a new polyline, so each line takes 101 records and the lattice
        // 20,200.
        r.push_back({uint8_t(k == 0 ? kOpMove : kOpDraw), across == 0 ? a : b,
                     across == 0 ? b : a, 0});
      }
  return r;
}

std::vector<TElementRec> LatticeWithPositions() {
  std::vector<TElementRec> r = Lattice();
  double total = 0;
  bool several = false;
  // Works on the records in place; the total and the flag are not used here.
  AccumulatePathLength(r, int32_t(r.size()), total, several);
  return r;
}

void Prepare() {
  // The static initialiser runs once per process, so later benchmarks find the same files.
  static const bool done = [] {
    bench::ReliefBenchFolder();
    bench::EnsureMainWindow();
    bench::WriteFlatReliefAndSquare(kSide, kCell);
    const std::vector<TElementRec> lattice = Lattice();
    // Must follow WriteFlatReliefAndSquare: opening with "wb" replaces the square selection with
    // the lattice.
    FILE* f = std::fopen(kSelectionFile, "wb");
    std::fwrite(lattice.data(), kElementRecSize, lattice.size(), f);
    std::fclose(f);
    return true;
  }();
  (void)done;
}

// Order matters and positions must be equal to the bit, with no tolerance. The size test comes
// first so that b can be indexed by a's range.
bool SameCrossings(const std::vector<TWeaveCrossing>& a, const std::vector<TWeaveCrossing>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k].Kind != b[k].Kind || a[k].Position != b[k].Position) return false;
  return true;
}

void BM_WeaveCrossingsAllPairs(benchmark::State& state) {
  Prepare();
  const std::vector<TElementRec> in = LatticeWithPositions();
  std::vector<TWeaveCrossing> list;
  for (auto _ : state)
    FindLineCrossingsAllPairs(in, int32_t(in.size()), true, true, list);
  // A crossing counts as two entries, so 20,000 entries report 10,000.
  state.counters["crossings"] = double(list.size() / 2);
}
BENCHMARK(BM_WeaveCrossingsAllPairs)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WeaveCrossingsGrid(benchmark::State& state) {
  Prepare();
  const std::vector<TElementRec> in = LatticeWithPositions();
  std::vector<TWeaveCrossing> list, reference;
  // The slow reference is built before the loop, outside the measured time; the list of the last
  // iteration is compared with it.
  FindLineCrossingsAllPairs(in, int32_t(in.size()), true, true, reference);
  for (auto _ : state) FindLineCrossings(in, int32_t(in.size()), true, true, list);
  if (!SameCrossings(list, reference)) state.SkipWithError("the lists differ");
  state.counters["crossings"] = double(list.size() / 2);
}
BENCHMARK(BM_WeaveCrossingsGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

TWeaveKernelParams Kernel() {
  TWeaveKernelParams p;
  p.CrossingMode = kCrossAll;
  p.CrossingKind = kCubicRamp;
  p.CrossingForm = 2;
  p.H0 = 0.5f;
  p.H = 0.85f;
  p.W = 0.8f;
  p.I = 0.1f;
  p.R = 2;
  return p;
}

void BM_WeaveStrandPath(benchmark::State& state) {
  Prepare();
  std::vector<TElementRec> path;
  int32_t n = 0;
  for (auto _ : state) {
    // Rebuilt each time so that every run starts from the same records; the building is part of
    // the measured time.
    std::vector<TElementRec> in = Lattice();
    BuildWeaveStrandPath(in, int32_t(in.size()), path, n, Kernel());
  }
  state.counters["records"] = double(n);
}
BENCHMARK(BM_WeaveStrandPath)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WeaveWhole(benchmark::State& state) {
  Prepare();
  TWeaveProps p;
  p.Profile = "#Rad001.000";
  ResolveStandardProfile(p.Profile, 255, 10);
  p.Value8 = 0.8f;
  p.Value9 = 0.1f;
  p.RunOutLength = 2;
  for (auto _ : state) ComputeWeaveTexture(p, 0);
}
// Prepare writes the flat relief only once, so a second iteration would start from the relief the
// first had already textured.
BENCHMARK(BM_WeaveWhole)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
