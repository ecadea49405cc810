// The offset engine on a whole sign: 2,000 letters of 60 points and a frame,
// offset outward and inward by 0.3 mm through the tool-radius correction.
// Beside it the same workload through the polygon clipper library (round
// joins, arcs as fine as the engine's), and the ratio of the two rates.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "cpu_time.h"
#include "letter_outline.h"

#include "foundation/checked_files.h"
#include "foundation/element_records.h"
#include "foundation/record_defaults.h"
#include "geometry/engine_files.h"
#include "geometry/tool_radius_correction.h"

#ifdef ZARN_HAVE_POLYCLIPPING
#include <clipper.hpp>
#endif

namespace {

using namespace zarn;

constexpr float kRadius = 0.3f;
constexpr int kColumns = 50, kRows = 40;
constexpr double kPitch = 10.0;
constexpr int kLetterPoints = 60;

using Outline = std::vector<std::pair<double, double>>;

Outline Letter(double cx, double cy, int n) {
  return zarn::bench::LetterOutline(cx, cy, n, kLetterPoints);
}

std::vector<Outline> Sign() {
  std::vector<Outline> sign;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) sign.push_back(Letter(c * kPitch, r * kPitch, r * kColumns + c));
  // The frame: a border 4 wide around the field, outer counter-clockwise,
  // inner clockwise.
  const double x0 = -10, y0 = -10, x1 = kColumns * kPitch, y1 = kRows * kPitch;
  sign.push_back({{x0 - 4, y0 - 4}, {x1 + 4, y0 - 4}, {x1 + 4, y1 + 4}, {x0 - 4, y1 + 4}});
  sign.push_back({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
  return sign;
}

size_t PointCount(const std::vector<Outline>& sign) {
  size_t n = 0;
  for (const Outline& o : sign) n += o.size();
  return n;
}

// A folder of its own for the engine's work files.
struct WorkFolder {
  WorkFolder() {
    const auto dir = std::filesystem::temp_directory_path() / ("zarn-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::vector<TElementRec> records;
    for (const Outline& o : Sign()) {
      for (size_t i = 0; i < o.size(); ++i)
        records.push_back({uint8_t(i == 0 ? kOpMove : kOpDraw), float(o[i].first), float(o[i].second), 0.0f});
      records.push_back({kOpDraw, float(o[0].first), float(o[0].second), 0.0f});
    }
    SaveWorkRecords("SIGN.TMP", records);
  }
};

// reduction: the point-reduction choice (1, the default, thins at the
// drawing's scale; 5 at scale 1, which keeps the letters' points).
void EnsureSignFile() { static WorkFolder folder; }

// The bytes of page cache this thread has dirtied so far: what the kernel
// charges a writer when it holds writers back on a busy disk (pages written
// again while still dirty cost nothing).
double DirtiedBytes() {
  std::ifstream io("/proc/thread-self/io");
  std::string key;
  double value = 0;
  while (io >> key >> value)
    if (key == "write_bytes:") return value;
  return 0;
}

void RunEngine(uint8_t reduction) {
  EnsureSignFile();
  for (const uint8_t side : {uint8_t(1), uint8_t(0)}) {
    TCorrectionSettingsRec s;
    InitCorrectionSettings(s);
    s.Side = side;
    s.PointReduction = reduction;
    PendingErrorCode = 0;
    CorrectToolRadius("SIGN.TMP", side == 1 ? "OUT.TMP" : "IN.TMP", -1, kRadius, 0.0f, s);
    if (PendingErrorCode > 0) std::abort();
  }
}

#ifdef ZARN_HAVE_POLYCLIPPING
constexpr double kScale = 10000.0;  // 0.1 micron units

void RunClipper(const ClipperLib::Paths& paths) {
  // The engine rounds with arc steps of at most 25 degrees.
  const double arcTolerance = kRadius * (1 - std::cos(12.5 * std::numbers::pi / 180)) * kScale;
  for (const double delta : {double(kRadius), -double(kRadius)}) {
    ClipperLib::ClipperOffset co(2.0, arcTolerance);
    co.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths out;
    co.Execute(out, delta * kScale);
    benchmark::DoNotOptimize(out.data());
  }
}

ClipperLib::Paths ClipperSign() {
  ClipperLib::Paths paths;
  for (const Outline& o : Sign()) {
    ClipperLib::Path p;
    for (const auto& [x, y] : o)
      p.push_back({ClipperLib::cInt(std::llround(x * kScale)), ClipperLib::cInt(std::llround(y * kScale))});
    paths.push_back(p);
  }
  return paths;
}
#endif

void BM_OffsetEngineSign(benchmark::State& state) {
  const double points = double(PointCount(Sign())) * 2;
  EnsureSignFile();
  const double dirtied = DirtiedBytes();
  for (auto _ : state) RunEngine(uint8_t(state.range(0)));
  state.counters["points_per_s"] = benchmark::Counter(points, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["dirtied_MB"] = (DirtiedBytes() - dirtied) / 1e6 / double(state.iterations());
}
BENCHMARK(BM_OffsetEngineSign)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same while another writer fills a large file in the same folder as
// fast as it can (a copy or a render beside the program): once the disk
// lags, every writer of the system waits for its share of the dirty pages,
// so the engine's wall time shows what its own work files cost on a busy
// disk while its CPU time stays what it was. dirtied_MB is the page cache
// the engine's thread dirtied per iteration: what such waits are charged by.
void BM_OffsetEngineSignBusyDisk(benchmark::State& state) {
  const double points = double(PointCount(Sign())) * 2;
  EnsureSignFile();
  std::atomic<bool> stop{false};
  std::atomic<int64_t> total{0};
  std::thread writer([&stop, &total] {
    // Two files of 1 GB in turn: a file emptied while its pages are still
    // dirty gives them up, so a single file cut short every few hundred MB
    // never lets the dirty pages pile up the way a long copy does.
    const char* names[2] = {"BUSY1.BIN", "BUSY2.BIN"};
    const std::vector<char> piece(size_t(1) << 20, 'x');
    for (int turn = 0; !stop.load(); turn ^= 1) {
      const int fd = ::open(names[turn], O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) break;
      off_t written = 0;
      while (!stop.load() && written < (off_t(1) << 30)) {
        if (::write(fd, piece.data(), piece.size()) <= 0) {
          stop = true;  // a full disk ends the writer
          break;
        }
        written += off_t(piece.size());
        total += int64_t(piece.size());
      }
      ::close(fd);
    }
    for (const char* name : names) ::unlink(name);
  });
  // The engine starts once the writer has dirtied a good part of memory.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (total.load() < (int64_t(1) << 30) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const double dirtied = DirtiedBytes();
  for (auto _ : state) RunEngine(uint8_t(state.range(0)));
  state.counters["dirtied_MB"] = (DirtiedBytes() - dirtied) / 1e6 / double(state.iterations());
  stop = true;
  writer.join();
  state.counters["points_per_s"] = benchmark::Counter(points, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OffsetEngineSignBusyDisk)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

#ifdef ZARN_HAVE_POLYCLIPPING
void BM_PolygonClipperSign(benchmark::State& state) {
  const ClipperLib::Paths paths = ClipperSign();
  const double points = double(PointCount(Sign())) * 2;
  for (auto _ : state) RunClipper(paths);
  state.counters["points_per_s"] = benchmark::Counter(points, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PolygonClipperSign)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Both workloads in each iteration: the engine's rate over the library's.
void BM_OffsetEngineOverClipper(benchmark::State& state) {
  const ClipperLib::Paths paths = ClipperSign();
  EnsureSignFile();
  double engine = 0, clipper = 0, engineCpu = 0, clipperCpu = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = zarn::bench::ProcessCpuSeconds();
    RunEngine(uint8_t(state.range(0)));
    const auto t1 = std::chrono::steady_clock::now();
    const double c1 = zarn::bench::ProcessCpuSeconds();
    RunClipper(paths);
    const auto t2 = std::chrono::steady_clock::now();
    const double c2 = zarn::bench::ProcessCpuSeconds();
    engine += std::chrono::duration<double>(t1 - t0).count();
    clipper += std::chrono::duration<double>(t2 - t1).count();
    engineCpu += c1 - c0;
    clipperCpu += c2 - c1;
  }
  state.counters["engine_s"] = engine / double(state.iterations());
  state.counters["clipper_s"] = clipper / double(state.iterations());
  state.counters["engine_cpu_s"] = engineCpu / double(state.iterations());
  state.counters["clipper_cpu_s"] = clipperCpu / double(state.iterations());
  state.counters["rate_ratio"] = engine > 0 ? clipper / engine : 0.0;
}
BENCHMARK(BM_OffsetEngineOverClipper)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
#endif

}  // namespace
