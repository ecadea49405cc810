// Select all (Ctrl+A), Edit → Move and Escape on a drawing of 210,000
// element records (2.7 MB) in layer 0: the three steps a user takes most
// with a large selection, each of which moves the whole drawing between the
// layer and the selection file. Each iteration times the three in turn and
// counts how often the selection's bytes were read to be digested.
//
// The move runs as the menu's "Move" item starts it (the drag of the
// selection, its reference point and its new place clicked), followed by
// what the dispatcher does after every command; the menu itself is left
// out. The counters are each command's median over the iterations, in
// milliseconds, and its digests (reads of a file's bytes to stamp them).
//
// To compare two trees: build both as Release (-O3) with the benchmarks on
// (an older tree without this file gets a copy of it; its digests read 0),
// then run the two binaries in turn, old, new, old, new ..., nine times or
// more each, with
//   zarn_bench --benchmark_filter=BM_SelectAllMoveEscape
// at moments the machine is quiet (note `uptime`'s load). Take each
// command's counter and the sum of the three per run; compare the medians
// over the runs of each tree (and the median of the paired ratios). The
// mark's writes wait for the disk, so a busy disk widens the spread more
// than a busy processor does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_window.h"
#include "drawing/drag_transform.h"
#include "drawing/selection.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "platform/backends.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "ui/world_view.h"
#if __has_include("drawing/selection_mark.h")
#include "drawing/selection_mark.h"
#define ZARN_BENCH_COUNTS_DIGESTS 1
#endif

namespace {

using namespace zarn;
namespace fs = std::filesystem;

constexpr int kSquares = 42000;  // of five records each
constexpr TBoxRec kBox{{1, 0.0f, 0.0f}, {5, 200.0f, 200.0f}};

class LargeDrawing {
 public:
  LargeDrawing() : folder_("selection") {
    bench::EnsureDrawingWindow();
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
    WorkArea = kBox;
    HighestLayer = 2;
    CurrentLayer = 0;
    FitViewToBox(WorkArea);
    uint32_t seed = 210;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return float(seed >> 8) / float(1u << 24);
    };
    records_.reserve(size_t(kSquares) * 5);
    for (int i = 0; i < kSquares; ++i) {
      const float x = 190.0f * next(), y = 190.0f * next(), s = 0.2f + 5.0f * next();
      records_.push_back({kOpMove, x, y, 0});
      records_.push_back({kOpDraw, x + s, y, 0});
      records_.push_back({kOpDraw, x + s, y + s, 0});
      records_.push_back({kOpDraw, x, y + s, 0});
      records_.push_back({kOpDraw, x, y, 0});
    }
  }
  // The drawing in layer 0, nothing selected, as after a start.
  void Reset() const {
    for (int16_t n = 0; n <= HighestLayer; ++n) {
      std::string name;
      LayerFileName(n, name);
      std::ofstream out(name, std::ios::binary | std::ios::trunc);
      if (n == 0)
        out.write(reinterpret_cast<const char*>(records_.data()),
                  std::streamsize(records_.size() * sizeof(TElementRec)));
    }
    std::ofstream(SelectionFilePath(), std::ios::binary | std::ios::trunc);
    fs::remove(folder_.Path() / "VekAR1M.TMP");
    SelectionActive = 0;
    // On the disk, as files of a drawing opened a while ago are: a command
    // that waits for the disk waits for its own writes, not for these.
    for (int16_t n = 0; n <= HighestLayer; ++n) {
      std::string name;
      LayerFileName(n, name);
      OnDisk(name);
    }
    OnDisk(SelectionFilePath());
  }

  static void OnDisk(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
  }

  // After the three commands: every record back in layer 0, moved.
  bool MovedWholeIntoItsLayer() const {
    std::string name;
    LayerFileName(0, name);
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    const auto size = in ? int64_t(in.tellg()) : -1;
    TElementRec first{};
    in.seekg(0);
    in.read(reinterpret_cast<char*>(&first), sizeof first);
    return size == int64_t(records_.size() * sizeof(TElementRec)) &&
           (first.X != records_[0].X || first.Y != records_[0].Y);
  }

  // The script the next polls take their input from: the reference point
  // clicked, then the new place.
  void ClicksForTheMove() const {
    const fs::path script = folder_.Path() / "move.zs";
    std::ofstream(script) << "click 300 300\nclick 340 320\nidle 1000000\n";
    platform::UseBackend(platform::MakeHeadlessBackend(800, 600, script.string()));
  }

 private:
  bench::BenchFolder folder_;
  std::vector<TElementRec> records_;
};

uint64_t Digests() {
#ifdef ZARN_BENCH_COUNTS_DIGESTS
  return FileDigestsMade();
#else
  return 0;
#endif
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_SelectAllMoveEscape(benchmark::State& state) {
  LargeDrawing drawing;
  std::vector<double> times[3], digests[3];
  for (auto _ : state) {
    drawing.Reset();
    double total = 0;
    for (int command = 0; command < 3; ++command) {
      if (command == 1) drawing.ClicksForTheMove();
      const uint64_t before = Digests();
      const auto start = std::chrono::steady_clock::now();
      switch (command) {
        case 0: SelectAll(); break;
        case 1:
          DragTransform(kDragMove, kPlaceMove);
#ifdef ZARN_BENCH_COUNTS_DIGESTS
          // What the dispatcher does after every command.
          KeepSelectionMarkCurrent();
#endif
          break;
        default: (void)Deselect(); break;
      }
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      times[command].push_back(seconds * 1000);
      digests[command].push_back(double(Digests() - before));
      total += seconds;
    }
    platform::UseHeadlessBackend(800, 600);
    platform::SetClock(nullptr);
    state.SetIterationTime(total);
    if (!drawing.MovedWholeIntoItsLayer()) {
      state.SkipWithError("the drawing is not back in layer 0, moved and whole");
      break;
    }
  }
  const char* const names[] = {"select_all", "move", "escape"};
  for (int command = 0; command < 3; ++command) {
    state.counters[std::string(names[command]) + "_ms"] = Median(times[command]);
    state.counters[std::string(names[command]) + "_digests"] = Median(digests[command]);
  }
}
BENCHMARK(BM_SelectAllMoveEscape)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
