// The tool-shape offset of a relief of 2000 x 2000 16-bit cells of 0.1 mm
// (a seeded smooth surface with sharp steps, 10 mm high) in the full kernel
// mode, for four tools: a ball of radius 3 (split into two passes), a tip of
// 0.1 with a ball of 3 and a shaft of 3.1, a 45 degree V-tool with a shaft of
// 3, and a flat cylinder of radius 1. Reported in Mcells/s, with the thread
// count in the name.
//
// Two yardsticks on the same raster and tools: the plain per-cell loop over
// every kernel offset (no pruning, no threads), timed over a band of rows;
// and the per-cell kernel of a height-map milling script in python3 and
// numpy (bench/tool_shape_peer.py, started from an argument vector), timed
// over a few rows. Best of five runs: read the "max" of the rates.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "relief/tooling/tool_shape_filter.h"
#include "relief/model/files/relief_header.h"

extern char** environ;

namespace {

using namespace zarn;

constexpr int kSide = 2000;
constexpr float kCell = 0.1f;
constexpr float kStep = 0.001f;  // 10 mm in 10000 counts
constexpr const char* kPython = "/usr/bin/python3";
constexpr int kNaiveFirstRow = 900, kNaiveRows = 40;
constexpr int kPeerFirstRow = 1000, kPeerRows = 2;

struct TTool {
  const char* name;
  float tip, flank, ball, shaft;
  const char* peerKind;  // nullptr: the peer has no such tool
  float peerRadius;
};
const TTool kTools[] = {{"ball3", 0, 0, 3, 3, "ball", 3},
                        {"tip0.1+ball3+shaft3.1", 0.1f, 0, 3, 3.1f, nullptr, 0},
                        {"v45+shaft3", 0, 45, 0, 3, "v45", 3},
                        {"flat1", 1, 0, 0, 1, "flat", 1}};

// The relief, made once: counts and the file, plus the heights for the peer.
struct TBenchRelief {
  std::filesystem::path dir;
  std::string file, raw;
  TReliefHeader header{};
  std::vector<int16_t> cells;
  TBenchRelief() {
    dir = std::filesystem::temp_directory_path() / ("zarn-tool-shape-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SilentMode = 1;
    std::mt19937 random(94);
    std::uniform_real_distribution<double> phase(0, 6.283185307179586);
    double p[6];
    for (double& v : p) v = phase(random);
    cells.resize(size_t(kSide) * kSide);
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < kSide; ++c) {
        const double x = c * kCell, y = r * kCell;
        double h = 4.0 + 1.5 * std::sin(x / 17.0 + p[0]) * std::cos(y / 23.0 + p[1]) +
                   1.0 * std::sin((x + y) / 9.0 + p[2]) + 0.5 * std::sin(x / 3.1 + p[3]) +
                   0.4 * std::cos(y / 2.3 + p[4]);
        // Sharp steps: raised blocks on a coarse checkerboard.
        if (((r / 250) + (c / 250)) % 3 == 0) h += 2.0;
        if ((r / 90) % 7 == 3 && (c / 60) % 5 == 1) h += 1.0;
        h = std::clamp(h, 0.0, 10.0);
        cells[size_t(r) * kSide + size_t(c)] = int16_t(std::lround(h / kStep));
      }
    const auto [lo, hi] = std::minmax_element(cells.begin(), cells.end());
    FillReliefHeader(header, kSide, kSide, *lo, *hi, kCell, kCell, kStep, 0, 0, 0, "Bench");
    file = (dir / "bench.TMR").string();
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(cells.data()), std::streamsize(cells.size() * 2));
    raw = (dir / "bench.raw").string();
    std::ofstream r(raw, std::ios::binary);
    const int32_t size[2] = {kSide, kSide};
    r.write(reinterpret_cast<const char*>(size), sizeof size);
    std::vector<float> heights(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) heights[i] = float(cells[i] * double(kStep));
    r.write(reinterpret_cast<const char*>(heights.data()), std::streamsize(heights.size() * 4));
  }
};

const TBenchRelief& Relief() {
  static TBenchRelief relief;
  return relief;
}

void Best(benchmark::internal::Benchmark* b, bool manualTime = false) {
  b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
  if (manualTime)
    b->UseManualTime();
  else
    b->UseRealTime();
  b->ComputeStatistics("max", [](const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
  });
  b->ComputeStatistics("min", [](const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
  });
  b->ReportAggregatesOnly(true);
}

void SetRate(benchmark::State& state, double cells) {
  state.counters["Mcells/s"] =
      benchmark::Counter(cells / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// range(0): tool, range(1): threads (0: the default).
void BM_ToolShapeFilter(benchmark::State& state) {
  const TBenchRelief& r = Relief();
  const TTool& t = kTools[state.range(0)];
  ToolShapeThreads = int32_t(state.range(1));
  const std::string out = (r.dir / "out.TMR").string();
  double cpu = 0;
  for (auto _ : state) {
    const double start = ProcessCpuSeconds();
    ToolShapeFilter(r.file, out, 2, t.tip, t.flank, t.ball, t.shaft);
    cpu += ProcessCpuSeconds() - start;
    if (TakeReliefResult() != 0) state.SkipWithError("the offset failed");
  }
  const std::string threads =
      state.range(1) == 0 ? "default threads" : std::to_string(state.range(1)) + " thread(s)";
  state.SetLabel(std::string(t.name) + ", " + threads);
  SetRate(state, double(kSide) * kSide);
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3 / double(state.iterations()));
  ToolShapeThreads = 0;
}

// The same kernel and passes, each cell over every kernel offset.
void BM_ToolShapePlainLoop(benchmark::State& state) {
  const TBenchRelief& r = Relief();
  const TTool& t = kTools[state.range(0)];
  const int32_t passes = ToolPassCount(2, t.tip, t.flank, t.ball, kCell);
  TToolKernel k;
  BuildToolKernel(r.header, false, t.tip, t.flank, passes > 1 ? t.ball / float(passes) : t.ball,
                  t.shaft, false, k);
  const int hy = k.CentreRow - 1, hx = k.CentreColumn - 1;
  std::vector<int16_t> out(size_t(kNaiveRows) * kSide);
  for (auto _ : state) {
    for (int p = 0; p < passes; ++p)
      for (int i = kNaiveFirstRow; i < kNaiveFirstRow + kNaiveRows; ++i)
        for (int j = 0; j < kSide; ++j) {
          int32_t best = r.cells[size_t(i) * kSide + size_t(j)];
          for (int dy = -hy; dy <= hy; ++dy)
            for (int dx = -hx; dx <= hx; ++dx) {
              if (i + dy < 0 || i + dy >= kSide || j + dx < 0 || j + dx >= kSide) continue;
              if (!k.Inside(dy, dx)) continue;
              best = std::max(best, int32_t(r.cells[size_t(i + dy) * kSide + size_t(j + dx)]) -
                                        k.Count(dy, dx));
            }
          out[size_t(i - kNaiveFirstRow) * kSide + size_t(j)] = int16_t(best);
        }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(std::string(t.name) + ", 1 thread, rows " + std::to_string(kNaiveRows));
  SetRate(state, double(kNaiveRows) * kSide);
}

// The peer's per-cell kernel in python3 and numpy; it reports its own rate.
void BM_ToolShapePeer(benchmark::State& state) {
  const TBenchRelief& r = Relief();
  const TTool& t = kTools[state.range(0)];
  const std::string script = std::string(ZARN_BENCH_DIR) + "/tool_shape_peer.py";
  if (t.peerKind == nullptr) {
    state.SkipWithError("the peer has no tip-and-ball tool");
    return;
  }
  if (::access(kPython, X_OK) != 0) {
    state.SkipWithError("python3 is not installed");
    return;
  }
  const std::string result = (r.dir / "peer.txt").string();
  double rate = 0;
  for (auto _ : state) {
    char radius[32], cell[32];
    std::snprintf(radius, sizeof radius, "%g", double(t.peerRadius));
    std::snprintf(cell, sizeof cell, "%g", double(kCell));
    std::vector<std::string> args = {kPython, script, r.raw, cell, t.peerKind, radius,
                                     std::to_string(kPeerFirstRow), std::to_string(kPeerRows)};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, result.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    int status = 0;
    const bool ran = posix_spawn(&pid, kPython, &actions, nullptr, argv.data(), environ) == 0 &&
                     waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                     WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(result);
    if (!ran || !(in >> rate)) {
      state.SkipWithError("the peer did not run (python3 with numpy is needed)");
      return;
    }
    state.SetIterationTime(double(kPeerRows) * kSide / rate);
  }
  state.SetLabel(std::string(t.name) + ", 1 thread, rows " + std::to_string(kPeerRows));
  SetRate(state, double(kPeerRows) * kSide);
}

void ToolsAndThreads(benchmark::internal::Benchmark* b) {
  for (int t = 0; t < 4; ++t)
    for (int threads : {1, 2, 4, 8, 0}) b->Args({t, threads});
  Best(b);
}
void Tools(benchmark::internal::Benchmark* b) {
  for (int t = 0; t < 4; ++t) b->Args({t});
  Best(b);
}
void PeerTools(benchmark::internal::Benchmark* b) {
  for (int t = 0; t < 4; ++t) b->Args({t});
  Best(b, true);
}

BENCHMARK(BM_ToolShapeFilter)->Apply(ToolsAndThreads);
BENCHMARK(BM_ToolShapePlainLoop)->Apply(Tools);
BENCHMARK(BM_ToolShapePeer)->Apply(PeerTools);

}  // namespace
