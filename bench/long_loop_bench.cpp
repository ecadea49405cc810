// Long commands that look for Escape after every step, run as in the
// program: with the main window open (headless) and the program idle long
// enough before that its window would rest. A DIN/ISO program of 20,000
// lines, and a SOR program whose one CALL repeats (10,000 and 1,000,000
// times; the reader stops at its step cap). A look for Escape never waits,
// so wall time and CPU time agree.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_window.h"
#include "exchange/machines/sor_reader.h"
#include "exchange/ncimport/din_iso_import.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"

namespace {

using namespace zarn;

struct Folder {
  std::filesystem::path dir;
  Folder() {
    dir = std::filesystem::temp_directory_path() /
          ("zarn-loop-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    SilentMode = 1;
    std::ofstream din(dir / "lines.ngc", std::ios::binary);
    din << "G21 G90 G17\nG0 X0 Y0 Z1\nG1 Z-1 F500\n";
    char buf[80];
    for (int i = 0; i < 20000 - 4; ++i) {
      std::snprintf(buf, sizeof buf, "G1 X%.3f Y%.3f\n", (i % 200) * 0.5, (i / 200) * 0.5);
      din << buf;
    }
    din << "M2\n";
  }
};
const Folder& Files() {
  static Folder folder;
  return folder;
}

// The main window, opened once per run (other benchmarks may have opened
// it), and as many empty looks for input as an idle program makes.
void EnsureIdleWindow() {
  zarn::bench::EnsureMainWindow();
  for (int i = 0; i < 300; ++i) PumpMessages();
}

void BM_DinIsoTwentyThousandLinesWithWindow(benchmark::State& state) {
  const std::string path = (Files().dir / "lines.ngc").string();
  EnsureIdleWindow();
  size_t count = 0;
  for (auto _ : state) {
    std::vector<TElementRec> records;
    const TDinIsoResult r = ReadDinIsoProgram(path, kDinIso3D | 2, records);
    if (r.Error != kDinIsoRunning || records.empty()) state.SkipWithError("the reader failed");
    count = records.size();
  }
  state.counters["records"] = double(count);
}
BENCHMARK(BM_DinIsoTwentyThousandLinesWithWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// PR MAIN, one CALL of S repeated n times, S one relative line: 59 bytes for
// a million repeats.
void BM_SorRepeatedCallWithWindow(benchmark::State& state) {
  const std::filesystem::path program =
      Files().dir / ("calls" + std::to_string(state.range(0)) + ".sor");
  std::ofstream(program, std::ios::binary)
      << "PR MAIN\nM 0 0\nCALL S 1 1 0 0 0 " << state.range(0) << "\nEND\nPR S\nDR 1 0\nEND\n";
  EnsureIdleWindow();
  int16_t code = 0;
  for (auto _ : state) {
    std::string unknown;
    ReadSorProgram(program.string(), (Files().dir / "sor.tmp").string(), unknown, code, 255);
  }
  state.counters["code"] = double(code);
  state.counters["bytes"] = double(std::filesystem::file_size(program));
}
BENCHMARK(BM_SorRepeatedCallWithWindow)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
