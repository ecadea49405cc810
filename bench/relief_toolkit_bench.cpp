// The relief tool kit: the scan-line fill of 200000 records of letter
// outlines into a raster of 4000 rows (goal: under 1 s); the STL reader on a
// generated binary STL of 1,000,000 facets (50 MB) beside admesh's stl_open
// on the same file (goal: no slower); and the rasteriser of those facets
// into 2000 x 2000 cells (the time is reported). Every figure is the best
// of five runs with the file in the page cache.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/texts.h"
#include "letter_outline.h"
#include "relief/model/raster/facet_raster.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/raster/scan_fill.h"

#ifdef ZARN_HAVE_ADMESH
#include <admesh/stl.h>
#endif

namespace {

using namespace zarn;

constexpr int kRuns = 5;
constexpr int32_t kFacets = 1000000;

double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

std::string Folder() {
  static const std::string folder = [] {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zarn-toolkit-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    SilentMode = 1;
    ProgramFolder = WorkFolder = dir.string() + "/";
    return WorkFolder;
  }();
  return folder;
}

// --- Scan-line fill ----------------------------------------------------------------

// 200000 records on a 4000 x 4000 raster of 0.1 mm cells (400 mm square):
// 2020 "C" outlines of 98 points (99 records each, closed) in 51 rows of
// 40, and one closed 19-gon (20 records) to make the count even.
std::vector<TElementRec>& Letters() {
  static std::vector<TElementRec> records = [] {
    std::vector<TElementRec> r;
    auto contour = [&r](const bench::Outline& o) {
      r.push_back({kOpMove, float(o[0].first), float(o[0].second), 0});
      for (size_t i = 1; i < o.size(); ++i)
        r.push_back({kOpDraw, float(o[i].first), float(o[i].second), 0});
      r.push_back({kOpDraw, float(o[0].first), float(o[0].second), 0});
    };
    for (int n = 0; n < 2020; ++n)
      contour(bench::LetterOutline(5 + 10 * (n % 40), 4 + 7.8 * (n / 40), n, 98));
    bench::Outline polygon;
    for (int k = 0; k < 19; ++k)
      polygon.push_back({200 + 150 * std::cos(k * 2 * std::numbers::pi / 19),
                         200 + 150 * std::sin(k * 2 * std::numbers::pi / 19)});
    contour(polygon);
    return r;
  }();
  return records;
}

void BM_ScanFillContour(benchmark::State& state) {
  TReliefRaster raster;
  FillReliefHeader(raster.Header, 4000, 4000, 0, 100, 0.1f, 0.1f, 0.01f, 0, 0, 0, "bench");
  AllocReliefRaster(raster);
  std::vector<TElementRec>& records = Letters();
  TPointBoxRec box{};
  ElementBufferBox(records, int32_t(records.size()), box);
  for (auto _ : state) {
    int32_t row = 0;
    ScanFillContour(raster, row, records, int32_t(records.size()), box, 7, true, false);
    benchmark::DoNotOptimize(raster.Rows[0].get());
  }
  state.counters["records"] = double(records.size());
}

// --- STL ---------------------------------------------------------------------------

// A binary STL of 1,000,000 facets: a 1000 x 500 grid of square cells, two
// facets each, over a wavy surface of 100 x 50 mm.
const std::string& StlFile() {
  static const std::string name = [] {
    const std::string n = Folder() + "bench.stl";
    FILE* f = std::fopen(n.c_str(), "wb");
    char header[80] = "zarn toolkit benchmark";
    std::fwrite(header, 1, 80, f);
    const uint32_t count = kFacets;
    std::fwrite(&count, 4, 1, f);
    auto z = [](int i, int j) { return float(2 + std::sin(i * 0.02) * std::cos(j * 0.03)); };
    std::vector<char> rec(50, 0);
    auto put = [&](int k, float x, float y, float h) {
      const float v[3] = {x, y, h};
      std::memcpy(rec.data() + 12 + 12 * k, v, 12);
    };
    for (int j = 0; j < 500; ++j)
      for (int i = 0; i < 1000; ++i) {
        const float x0 = i * 0.1f, y0 = j * 0.1f, x1 = x0 + 0.1f, y1 = y0 + 0.1f;
        put(0, x0, y0, z(i, j));
        put(1, x1, y0, z(i + 1, j));
        put(2, x1, y1, z(i + 1, j + 1));
        std::fwrite(rec.data(), 1, 50, f);
        put(0, x0, y0, z(i, j));
        put(1, x1, y1, z(i + 1, j + 1));
        put(2, x0, y1, z(i, j + 1));
        std::fwrite(rec.data(), 1, 50, f);
      }
    std::fclose(f);
    return n;
  }();
  return name;
}

void BM_ConvertStlFile(benchmark::State& state) {
  const std::string& stl = StlFile();
  for (auto _ : state) {
    TBox3DRec box{};
    std::string status;
    ConvertStlFile(stl, Folder() + "FACETS.TMP", box, 255, status);
    benchmark::DoNotOptimize(box);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * (84 + int64_t(50) * kFacets));
}

#ifdef ZARN_HAVE_ADMESH
void BM_AdmeshStlOpen(benchmark::State& state) {
  std::string stl = StlFile();
  for (auto _ : state) {
    stl_file file;
    std::memset(&file, 0, sizeof file);
    stl_open(&file, stl.data());
    if (stl_get_error(&file)) state.SkipWithError("stl_open");
    benchmark::DoNotOptimize(file.stats.number_of_facets);
    stl_close(&file);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * (84 + int64_t(50) * kFacets));
}
#endif

// The facets into 2000 x 2000 cells of 0.05 mm (100 x 100 mm).
void BM_RasterizeFacetFile(benchmark::State& state) {
  const std::string facets = Folder() + "RASTER.TMP";
  {
    TBox3DRec box{};
    std::string status;
    ConvertStlFile(StlFile(), facets, box, 255, status);
  }
  TReliefRaster raster;
  FillReliefHeader(raster.Header, 2000, 2000, 0, 1000, 0.05f, 0.05f, 0.01f, 0, 0, 0, "bench");
  AllocReliefRaster(raster);
  const TElementRec centre{0, 50, 25, 2};
  for (auto _ : state) {
    ClearReliefRaster(raster, kEmptyReliefCell);
    RasterizeFacetFile(facets, raster, centre, false, 0.1f, 0.0f, 0.0f);
    benchmark::DoNotOptimize(raster.Rows[0].get());
  }
  state.counters["facets"] = kFacets;
}

#define TOOLKIT_BENCH(fn)                                                         \
  BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)     \
      ->Repetitions(kRuns)->ComputeStatistics("best", Best)->ReportAggregatesOnly(true)

TOOLKIT_BENCH(BM_ScanFillContour);
TOOLKIT_BENCH(BM_ConvertStlFile);
#ifdef ZARN_HAVE_ADMESH
TOOLKIT_BENCH(BM_AdmeshStlOpen);
#endif
TOOLKIT_BENCH(BM_RasterizeFacetFile);

}  // namespace
