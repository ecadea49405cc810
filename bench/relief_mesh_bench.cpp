// The relief's mesh exchange:
// (a) WriteReliefFacets of kinds 0 (plain STL) and 11 (closed STL) on a
//     2000 x 2000 dome at tolerance 0.01 mm: Mcells/s and the facets;
// (b) the closed post-pass alone (each quad meets the quads on its edges) on a 500 x 500
//     dome: the quad count and the rounds until no corner moved;
// (c) RasterizeStlFacets of 100,000 facets into about 2000 x 2000 cells:
//     facets/s.
// Yardstick: admesh reading the written closed STL (the floor for STL I/O).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifdef ZARN_HAVE_ADMESH
#include <admesh/stl.h>
#endif

#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "relief/exchange/dxf_faces.h"
#include "relief/exchange/relief_tessellation.h"
#include "relief/exchange/stl_relief.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/facet_raster.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief_bench_files.h"

namespace {

using namespace zarn;

std::string Folder() {
  static const std::string folder = [] {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zarn-relief-mesh-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    SilentMode = 1;
    ProgramFolder = WorkFolder = dir.string() + "/";
    return WorkFolder;
  }();
  return folder;
}

// A dome of radius side / 2 cells, 20 mm high, on 0.1 mm cells, step 0.001.
TReliefRaster Dome(int32_t side) {
  TReliefRaster raster;
  FillReliefHeader(raster.Header, uint16_t(side), side, 0, 20000, 0.1f, 0.1f, 0.001f, 0, 0, 0,
                   "DOME");
  AllocReliefRaster(raster);
  const double c = (side - 1) / 2.0, r = side / 2.0;
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      const double d2 = ((x - c) * (x - c) + (y - c) * (y - c)) / (r * r);
      raster.Rows[size_t(y)][size_t(x)] = d2 < 1 ? int16_t(std::lround(20000 * std::sqrt(1 - d2))) : 0;
    }
  return raster;
}

void BM_WriteReliefFacets(benchmark::State& state) {
  Folder();
  static const TReliefRaster dome = Dome(2000);
  const uint8_t kind = uint8_t(state.range(0));
  int32_t facets = 0;
  for (auto _ : state) {
    if (!WriteReliefFacets(dome, "dome.stl", 6, [&](int32_t n) { facets = n; }, kind, 0.01f))
      state.SkipWithError("write");
  }
  state.counters["Mcells/s"] = benchmark::Counter(4.0 * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["facets"] = facets;
}

void BM_ClosedPostPass(benchmark::State& state) {
  Folder();
  static const TReliefRaster dome = Dome(500);
  int32_t quads = 0, rounds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TFacetExport out;
    out.Raster = &dome;
    out.Kind = kExportStlClosed;
    out.Draw = false;
    out.Out = OpenExportFile("post.stl", "wb");
    out.Records = OpenExportFile(QuadRecordFileName(), "w+b");
    TTessellation t{out};
    t.Tolerance = 0.01 / 0.001;
    const int32_t side = TessellationBlockSide(500, 500, 6);
    for (int32_t r = 0; r < 500; r += side)
      for (int32_t c = 0; c < 500; c += side) t.TessellateRect(c, r, c + side, r + side);
    quads = int32_t(std::ftell(out.Records) / 32);
    state.ResumeTiming();
    rounds = WriteClosedMesh(out, t.DeepestLevel + 2);
    state.PauseTiming();
    std::fclose(out.Out);
    std::fclose(out.Records);
    state.ResumeTiming();
  }
  state.counters["quads"] = quads;
  state.counters["rounds"] = rounds;
}

// 100,000 facets: a wavy sheet of 224 x 224 squares, two facets each.
void BM_RasterizeStlFacets(benchmark::State& state) {
  Folder();
  const int n = 224;
  std::vector<TFacetRec> facets;
  auto p = [&](int i, int j) {
    return TElementRec{12, float(i), float(j), float(5 * std::sin(i * 0.1) * std::cos(j * 0.1))};
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (facets.size() < 100000) {
        facets.push_back({{p(i, j), p(i + 1, j), p(i + 1, j + 1)}});
        facets.push_back({{p(i, j), p(i + 1, j + 1), p(i, j + 1)}});
      }
  facets.resize(100000);
  TStlImport s;
  s.WorkName = FacetWorkFileName();
  std::FILE* f = std::fopen(s.WorkName.c_str(), "wb");
  std::fwrite(facets.data(), sizeof(TFacetRec), facets.size(), f);
  std::fclose(f);
  // The size form is the user's part; the import's redraw has no screen.
  bench::AcceptNewReliefForms();
  ReliefFileRoutines().RedrawDrawing = [](const std::string&, uint8_t) {};
  // The work area shown again should the size form be cancelled.
  const TBoxRec areaBefore = WorkArea;
  for (auto _ : state)
    if (!RasterizeStlFacets(s, areaBefore)) state.SkipWithError("no relief made of the facets");
  state.counters["facets/s"] =
      benchmark::Counter(1e5 * double(state.iterations()), benchmark::Counter::kIsRate);
}

#ifdef ZARN_HAVE_ADMESH
void BM_AdmeshReadsTheClosedStl(benchmark::State& state) {
  Folder();
  static const TReliefRaster dome = Dome(2000);
  WriteReliefFacets(dome, "closed.stl", 6, nullptr, kExportStlClosed, 0.01f);
  std::string stl = Folder() + "closed.stl";
  uint32_t facets = 0;
  for (auto _ : state) {
    stl_file file;
    std::memset(&file, 0, sizeof file);
    stl_open(&file, stl.data());
    if (stl_get_error(&file)) state.SkipWithError("stl_open");
    facets = file.stats.number_of_facets;
    stl_close(&file);
  }
  state.counters["facets"] = facets;
}
#endif

BENCHMARK(BM_WriteReliefFacets)->Arg(0)->Arg(11)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ClosedPostPass)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RasterizeStlFacets)->Unit(benchmark::kMillisecond)->Iterations(2);
#ifdef ZARN_HAVE_ADMESH
BENCHMARK(BM_AdmeshReadsTheClosedStl)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace
