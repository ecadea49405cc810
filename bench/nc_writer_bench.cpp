// The DIN/ISO writer on a machining file of 1,000,000 path records: one
// tool block of straight cuts in the plain dialect, and one of arcs (arc
// record and end point pairs) in the plain dialect and in a conversational
// dialect. Reports the NC blocks (lines) written per second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "ncout/nc_export.h"
#include "ncout/nc_settings.h"

namespace {

using namespace zarn;

constexpr int kRecords = 1000000;

std::vector<TElementRec> Header() {
  return {{1, 0, 0, 0},       {5, 500, 500, 0},   {6, 0, 0, 0},      {7, 0, 0, 0},
          {150, 1.5f, 0.1f, 30}, {151, 0, 0, 0},  {152, 0, 0, 0},    {153, 0, 0, 0},
          {154, 0, 0, 0},     {155, 0, 0, 0.3f},  {156, 1.5f, 0.5f, 2}, {157, 18000, 0, 1}};
}

// Rows of short zig-zag cuts, a move-to every 1000 records.
std::vector<TElementRec> Lines() {
  std::vector<TElementRec> r = Header();
  int n = 0;
  while (int(r.size()) < kRecords - 1) {
    const float y = float(n / 1000) * 0.5f;
    if (n % 1000 == 0)
      r.push_back({11, 0, y, 0});
    else
      r.push_back({10, float(n % 1000) * 0.4f, y + ((n % 2) ? 0.2f : 0.0f), 0});
    ++n;
  }
  r.push_back({9, 0, 0, 0});
  return r;
}

// Quarter circles of radius 1 in a row: arc record (centre, direction)
// and end point, alternately counter-clockwise and clockwise.
std::vector<TElementRec> Arcs() {
  std::vector<TElementRec> r = Header();
  r.push_back({11, 0, 0, 0});
  float x = 0;
  int k = 0;
  while (int(r.size()) < kRecords - 1) {
    const bool ccw = k % 2 == 0;
    const float cx = x + 1, cy = 0;
    r.push_back({19, cx, cy, ccw ? 1.0f : 0.0f});
    r.push_back({10, cx, ccw ? -1.0f : 1.0f, 0});
    r.push_back({10, x + 2, 0, 0});
    x += 2;
    if (x > 400) x = 0;
    ++k;
  }
  r.push_back({9, 0, 0, 0});
  return r;
}

void Save(const std::string& name, const std::vector<TElementRec>& r) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size() * sizeof r[0]));
}

size_t CountLines(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return size_t(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(),
                           '\n'));
}

struct Folder {
  Folder() {
    const auto dir =
        std::filesystem::temp_directory_path() / ("zarn-nc-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    SilentMode = 1;
    WriteDefaultSection(0);
    WriteDefaultSection(14);
    WriteDefaultSection(15);
    // No arc fitting (the arcs are in the file), no block numbers.
    uint8_t head[31];
    ReadSection(0, head, sizeof head);
    const float none = 0;
    std::memcpy(head + 27, &none, 4);
    WriteSection(0, head, sizeof head);
    TExternalSetupRec s;
    ReadNcSetup(s);
    s.BlockNumbering = 0;
    WriteNcSetup(s);
    Save("LINES.TMP", Lines());
    Save("ARCS.TMP", Arcs());
  }
};
void EnsureFiles() { static Folder folder; }

void Run(benchmark::State& state, const char* path, int32_t dialect) {
  EnsureFiles();
  for (auto _ : state) DinIsoExport(path, "OUT.NC", "OUT", dialect, true);
  const double blocks = double(CountLines("OUT.NC"));
  state.counters["blocks"] = blocks;
  state.counters["blocks_per_s"] =
      benchmark::Counter(blocks * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_NcWriterLinesPlainDialect(benchmark::State& state) { Run(state, "LINES.TMP", 0); }
BENCHMARK(BM_NcWriterLinesPlainDialect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_NcWriterArcsPlainDialect(benchmark::State& state) { Run(state, "ARCS.TMP", 0); }
BENCHMARK(BM_NcWriterArcsPlainDialect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_NcWriterArcsConversationalDialect(benchmark::State& state) {
  Run(state, "ARCS.TMP", 22);
}
BENCHMARK(BM_NcWriterArcsConversationalDialect)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
