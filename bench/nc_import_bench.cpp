// Importing a generated DIN/ISO program of about 50 MB (straight feeds, arcs
// by I and J and arcs by R) with the program's DIN/ISO import, beside
// LinuxCNC's standalone interpreter rs274 reading the same file (run as an
// outside program from an argument vector, its canonical output thrown
// away). All report bytes per second; the ratio is the import's speed over
// the interpreter's.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/ncimport/din_iso_import.h"
#include "foundation/texts.h"

extern char** environ;

namespace {

using namespace zarn;

constexpr size_t kTargetBytes = 50u * 1000u * 1000u;
constexpr const char* kInterpreter = "/usr/bin/rs274";

// The program, made once per run in a folder of its own: rows of a line, a
// half circle by I and J and an arc by R, the tool lifted between rows.
struct BigProgram {
  std::string path;
  size_t bytes = 0;
  BigProgram() {
    const auto dir = std::filesystem::temp_directory_path() / ("zarn-nc-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    SilentMode = 1;
    path = (dir / "big.ngc").string();
    std::ofstream out(path, std::ios::binary);
    std::string s = "G21 G90 G17\nG0 X0 Y0 Z1\nG1 Z-1 F500\n";
    char buf[160];
    for (int row = 0; bytes + s.size() < kTargetBytes; ++row) {
      const double y = row * 3.0;
      for (int k = 0; k < 200; ++k) {
        const double x = k * 5.0;
        const int n = std::snprintf(buf, sizeof buf,
                                    "G1 X%.4f Y%.4f\nG2 X%.4f Y%.4f I1.0000 J0.0000\nG3 X%.4f Y%.4f R1.5000\n",
                                    x + 1, y, x + 3, y, x + 5, y);
        s.append(buf, size_t(n));
      }
      const int n = std::snprintf(buf, sizeof buf, "G0 Z1\nG0 X0 Y%.4f\nG1 Z-1\n", y + 3.0);
      s.append(buf, size_t(n));
      if (s.size() > (1 << 20)) {
        out << s;
        bytes += s.size();
        s.clear();
      }
    }
    s += "G0 Z1\nM2\n";
    out << s;
    bytes += s.size();
  }
};

const BigProgram& Program() {
  static BigProgram program;
  return program;
}

// The reader alone: the records of the program in memory.
void BM_DinIsoReader(benchmark::State& state) {
  const BigProgram& p = Program();
  for (auto _ : state) {
    std::vector<TElementRec> records;
    const TDinIsoResult r = ReadDinIsoProgram(p.path, kDinIso3D | 2, records);
    if (r.Error != kDinIsoRunning || records.empty()) state.SkipWithError("the reader failed");
    benchmark::DoNotOptimize(records.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.bytes));
}
BENCHMARK(BM_DinIsoReader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The whole import without questions: read, arcs expanded into points, the
// layer file written.
void BM_DinIsoImport(benchmark::State& state) {
  const BigProgram& p = Program();
  for (auto _ : state) {
    const TDinIsoResult r = DinIsoImport(p.path, "Layer0.TMP", kDinIsoNoDialog | kDinIsoNoDepthOffer);
    if (r.Error != kDinIsoRunning) state.SkipWithError("the import failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.bytes));
}
BENCHMARK(BM_DinIsoImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Rs274(benchmark::State& state) {
  const BigProgram& p = Program();
  if (::access(kInterpreter, X_OK) != 0) {
    state.SkipWithError("rs274 is not installed (scripts/bootstrap installs it)");
    return;
  }
  for (auto _ : state) {
    std::vector<std::string> args = {kInterpreter, "-g", p.path, "/dev/null"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, kInterpreter, nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      state.SkipWithError("rs274 failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.bytes));
}
BENCHMARK(BM_Rs274)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
