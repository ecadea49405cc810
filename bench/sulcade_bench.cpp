// The Sulcade engraving on a picture relief of 300 x 200 mm in 3000 x 2000
// cells, with a pointed wave at spacing 0.2 mm: the whole run (pattern,
// modulation, gradation and passes into toolpath layer 0); and the band
// extraction of its modulated pattern at 100 bands. The counters give the
// records of the modulated pattern and of the path.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "machining/tool_table.h"
#include "raster/engrave/sulcade.h"
#include "raster/engrave/sulcade_patterns.h"
#include "raster/patterns/depth_bands.h"
#include "raster/patterns/pattern_files.h"
#include "relief_bench_files.h"
#include "relief/model/files/relief_header.h"

namespace {

using namespace zarn;

constexpr uint16_t kColumns = 3000, kRows = 2000;

void Prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::ReliefBenchFolder();
  WriteDefaultSettings();
  bench::WritePictureRelief(kRows, kColumns);
  TSulcadeSettings s;
  s.Pattern = 2;
  s.Spacing = 0.2f;
  s.Wavelength = 10;
  s.Amplitude = 80;
  s.Angle = 45;
  s.InfeedStep = 1;
  s.Gradation = 0.2f;
  s.ToolIndex = 0;
  WriteSulcadeSettings(s);
  TToolRec t{};
  InitToolRec(t, 0);
  t.TipRadius = 0.05f;
  t.FlankAngle = 30;
  t.Station = 1;
  SetToolRec(t, 0);
  uint8_t s0[93] = {};
  ReadSection(0, s0, sizeof s0);
  const float tolerance = 0.01f;
  std::memcpy(s0 + 89, &tolerance, 4);
  WriteSection(0, s0, sizeof s0);
}

std::string LayerZero() {
  std::string name;
  ToolpathLayerFileName(0, name);
  return name;
}

void BM_SulcadeWaveRun(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    float depth = 0;
    ReliefState = 0;
    benchmark::DoNotOptimize(RunSulcade(depth));
  }
  state.counters["modulated"] = double(CountElementRecordsQuiet(kModulatedPatternFile));
  state.counters["path"] = double(CountElementRecordsQuiet(LayerZero()));
}
BENCHMARK(BM_SulcadeWaveRun)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BandExtraction100(benchmark::State& state) {
  Prepare();
  if (CountElementRecordsQuiet(kModulatedPatternFile) == 0) {
    float depth = 0;
    RunSulcade(depth);
  }
  const TElementRec extent[2] = {{kOpDraw, 0, 0, 0}, {kOpDraw, 300, 200, 2.55f}};
  for (auto _ : state) {
    ReliefState = 0;
    CreateEmptyFileQuiet("bands.TMP");
    WriteReliefInfeedPasses(kModulatedPatternFile, "bands.TMP", extent, 0.01f, 1, 90, 100);
  }
  state.counters["path"] = double(CountElementRecordsQuiet("bands.TMP"));
}
BENCHMARK(BM_BandExtraction100)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
