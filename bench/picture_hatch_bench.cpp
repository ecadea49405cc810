// Picture hatching on a picture relief of 400 x 300 mm in 4000 x 3000
// cells of 0.1 mm, with the patterns "b" (lines), "C" (rounded spiral) and
// "O" (radial star, widened and clipped):
// - the whole computation (ComputeHatchPaths kind 0);
// - its three stages apart: the tool-shape widening of the relief, the
//   pattern with its modulation and gradation, the depth passes;
// - the peer: the pattern "b" modulated by the relief alone
//   (ModulatePatternByRelief), the floor of the hatching's own work.
// Rates are in picture cells per second of wall time (Mcells/s): the
// widening runs on worker threads.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/tool_table.h"
#include "raster/engrave/gradation_curve.h"
#include "raster/engrave/picture_hatching.h"
#include "raster/engrave/raster_settings.h"
#include "raster/engrave/sulcade.h"
#include "raster/patterns/depth_bands.h"
#include "raster/patterns/pattern_files.h"
#include "relief_bench_files.h"
#include "raster/patterns/pattern_modulation.h"
#include "raster/patterns/relief_pattern_milling.h"
#include "relief/tooling/tool_shape_filter.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"

namespace {

using namespace zarn;

// The hatching is timed whole and in stages that hand their results on through files: the widened
// relief, the flat pattern, the modulated pattern and the passes. Each benchmark first calls
// Prepare, which sets up relief, tool and settings once per process, and runs the stages before
// its own untimed, so it can run alone. The whole computation takes its parameters from the stored
// settings, whereas the stages get them as literals (spacing 100, angle 30, depth 1, gradation
// 0.2, tolerance 0.01). Change both together, or the stages no longer measure parts of the same
// work.
constexpr uint16_t kColumns = 4000, kRows = 3000;
constexpr double kCells = double(kColumns) * kRows;
const char kLetters[] = {'b', 'C', 'O'};
// Runs parallel to kLetters: position 1 is 'C' and index 9, position 2 is 'O' and index 8. The
// whole computation selects by index, the separate stages by letter, and DenseRange(0, 2) must fit
// the length of both.
const int16_t kPatternIndex[] = {0, 9, 8};

TToolRec BenchTool() {
  TToolRec t{};
  // The defaults go in first; a field not set below, such as BallRadius, which Widen passes on,
  // keeps its default.
  InitToolRec(t, 0);
  t.TipRadius = 0.1f;
  t.FlankAngle = 30;
  t.ShaftRadius = 1.0f;
  t.Station = 1;
  return t;
}

void Prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::ReliefBenchFolder();
  WriteDefaultSettings();
  bench::WritePictureRelief(kRows, kColumns);
  SetToolRec(BenchTool(), 0);
  // Reading, changing and writing back leaves the other fields at the defaults written above.
  TRasterSettings s = ReadRasterSettings();
  s.SetInt16(raster_field::kToolIndex, 0);
  s.SetFloat(raster_field::kHatchSpacing, 100);
  s.SetFloat(raster_field::kHatchAngle, 30);
  s.SetFloat(raster_field::kHatchDepthPerPass, 1);
  s.SetFloat(raster_field::kGradation, 0.2f);
  s.SetByte(raster_field::kInvert, 0);
  WriteRasterSettings(s);
  uint8_t s0[97] = {};
  ReadSection(0, s0, sizeof s0);
  const float tolerance = 0.01f;
  // The float fills bytes 93 to 96, the last of the 97. The offset is no multiple of four, so it
  // is copied bytewise; the other bytes go back as they were read.
  std::memcpy(s0 + 93, &tolerance, 4);
  WriteSection(0, s0, sizeof s0);
  DepthFromZeroFlag = 0;
}

void Rate(benchmark::State& state) {
  // Three iterations make 36 million cells; if they take 6 s together, the counter shows 6.
  // UseRealTime on the benchmarks makes this wall time.
  state.counters["Mcells/s"] =
      benchmark::Counter(kCells * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void UsePattern(int16_t index) {
  TRasterSettings s = ReadRasterSettings();
  s.SetInt16(raster_field::kHatchPattern, index);
  WriteRasterSettings(s);
}

void BM_HatchWhole(benchmark::State& state) {
  Prepare();
  // The pattern reaches ComputeHatchPaths through the settings, so it has to be stored before the
  // loop.
  UsePattern(kPatternIndex[state.range(0)]);
  for (auto _ : state) {
    float value = 0;
    benchmark::DoNotOptimize(ComputeHatchPaths(value, 0));
  }
  state.SetLabel(std::string(1, kLetters[state.range(0)]));
  Rate(state);
}
BENCHMARK(BM_HatchWhole)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The widened relief the stages below work on.
void Widen() {
  const TToolRec t = BenchTool();
  ClearReliefState();
  ToolShapeFilter(CurrentReliefName(), kHatchReliefFile, 2, t.TipRadius, 0, t.BallRadius,
                  t.ShaftRadius);
}

void BM_HatchToolShape(benchmark::State& state) {
  Prepare();
  for (auto _ : state) Widen();
  Rate(state);
}
BENCHMARK(BM_HatchToolShape)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// What the later stages need to know of the widened relief; index 0 of Extent holds the low corner
// and 1 the high one.
struct TWidened {
  TReliefHeader Header{};
  TElementRec Extent[2]{};
  float Spacing = 0;
};

// Widens once per process and reads the header anew on each call. The spacing is the tool's full
// width at the depth of the widened relief, not of the original.
TWidened WidenedRelief() {
  static bool widened = false;
  if (!widened) Widen();
  widened = true;
  TWidened w;
  ReadReliefHeader(kHatchReliefFile, w.Header);
  ReliefExtent(w.Header, w.Extent);
  w.Spacing = ToolWidthPercent(BenchTool(), 100, w.Extent[1].Z - w.Extent[0].Z);
  return w;
}

// The order is fixed: the modulation reads the flat pattern just written and yields the greatest
// value, which the gradation needs. The gradation then works on the modulated file itself, so it
// must follow a fresh modulation each time.
void Modulate(const TWidened& w, char letter) {
  WriteHatchPatternFile(letter, w.Spacing,
                        TPatternBox{w.Extent[0].X, w.Extent[0].Y, w.Extent[1].X, w.Extent[1].Y},
                        w.Header.CellX, w.Header.CellY, 30);
  float greatest = 0;
  ModulatePatternByRelief(kFlatPatternFile, kModulatedPatternFile, kHatchReliefFile, 0.01f,
                          greatest, w.Header.CellX, 0, w.Header);
  ApplyGradationToFile(kModulatedPatternFile, 0.2f, greatest);
}

void BM_HatchModulation(benchmark::State& state) {
  Prepare();
  const TWidened w = WidenedRelief();
  for (auto _ : state) Modulate(w, kLetters[state.range(0)]);
  state.SetLabel(std::string(1, kLetters[state.range(0)]));
  state.counters["modulated"] = double(CountElementRecordsQuiet(kModulatedPatternFile));
  Rate(state);
}
BENCHMARK(BM_HatchModulation)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_HatchPasses(benchmark::State& state) {
  Prepare();
  const TWidened w = WidenedRelief();
  Modulate(w, kLetters[state.range(0)]);
  // A copy, because the conversion changes the array, while the pass count below still needs the
  // relief's own heights.
  TElementRec extent[2] = {w.Extent[0], w.Extent[1]};
  ReliefExtentToDepthRange(extent);
  const int32_t passes = HatchPassCount(w.Extent[1].Z - w.Extent[0].Z, 1);
  for (auto _ : state) {
    ClearReliefState();
    // An empty file per iteration, so the count after the loop covers one run and not three.
    CreateEmptyFileQuiet("passes.TMP");
    WriteReliefInfeedPasses(kModulatedPatternFile, "passes.TMP", extent, 0.01f, 1, 90, passes);
  }
  state.SetLabel(std::string(1, kLetters[state.range(0)]));
  state.counters["path"] = double(CountElementRecordsQuiet("passes.TMP"));
  Rate(state);
}
BENCHMARK(BM_HatchPasses)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The peer: the flat lines modulated by the unwidened relief, nothing else.
void BM_ModulationAlone(benchmark::State& state) {
  Prepare();
  TReliefHeader h{};
  ReadReliefHeader(CurrentReliefName(), h);
  TElementRec extent[2];
  ReliefExtent(h, extent);
  const float spacing = ToolWidthPercent(BenchTool(), 100, extent[1].Z - extent[0].Z);
  // Written before the loop, so unlike in BM_HatchModulation the making of the pattern is not
  // timed. Both pattern files are overwritten here, which does no harm, as the other stages build
  // theirs again.
  WriteHatchPatternFile('b', spacing, TPatternBox{extent[0].X, extent[0].Y, extent[1].X, extent[1].Y},
                        h.CellX, h.CellY, 30);
  for (auto _ : state) {
    float greatest = 0;
    ModulatePatternByRelief(kFlatPatternFile, kModulatedPatternFile, CurrentReliefName(), 0.01f,
                            greatest, h.CellX, 0, h);
  }
  Rate(state);
}
BENCHMARK(BM_ModulationAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
