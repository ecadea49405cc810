// The line-driven kinds on a relief of 4000 x 4000 cells of 0.05 mm:
// - the sculpting brush, elliptical 2 x 1 mm, 3D method 2 (the height by
//   the line's |Z|), along a 200 mm line whose Z varies, beside its floor:
//   the same number of stamps writing one precomputed footprint;
// - the polygon profile of a 40 mm square with 50 ridge segments of 20
//   pieces each, column step 3, in Mcells/s of the cells it sets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/element_records.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "relief/construct/polygon_profile.h"
#include "relief/construct/sculpt_brush.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_raster.h"
#include "relief_bench_files.h"

namespace {

using namespace zarn;

constexpr uint16_t kSide = 4000;
constexpr float kCell = 0.05f;

void WriteRecords(const std::string& name, const std::vector<TElementRec>& records) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(records.data()),
            std::streamsize(records.size() * sizeof(TElementRec)));
}

void Prepare() {
  static const bool done = [] {
    bench::ReliefBenchFolder();
    CurveQuality = 20;
    bench::WriteFlatReliefAndSquare(kSide, kCell);
    return true;
  }();
  (void)done;
}

// A 200 mm line across the relief, its Z waving between -0.5 and -1.5.
void WriteBrushLine() {
  std::vector<TElementRec> line{{kOpMove, 0, 100, 0}};
  for (int i = 0; i <= 400; ++i)
    line.push_back({kOpDraw3D, 0.5f * float(i), 100, float(-1 + 0.5 * std::sin(i * 0.05))});
  WriteRecords(kSelectionFile, line);
}

TSculptBrush Brush() {
  TSculptBrush b;
  b.Kind = kBrushEllipse;
  b.Method = kMethodHeight;
  b.SizeX = 2;
  b.SizeY = 1;
  b.Height = 1;
  b.Turn = 1;
  b.Profile = 1;
  return b;
}

void BM_SculptElliptical(benchmark::State& state) {
  Prepare();
  WriteBrushLine();
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  for (auto _ : state) {
    FillRaster(raster, kEmptyReliefCell);
    SculptIntoRaster(raster, Brush(), false);
    benchmark::ClobberMemory();
  }
  state.counters["stamps"] = double(BrushPathPoints(
      {{kOpMove, 0, 100, 0}, {kOpDraw3D, 200, 100, 0}}, 2 * kCell).size());
  FreeRaster(raster);
}
BENCHMARK(BM_SculptElliptical)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: as many stamps of one footprint (the brush's cells with their
// heights, worked out once) kept as maxima along the same positions.
void BM_SculptFootprintFloor(benchmark::State& state) {
  Prepare();
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  const int32_t rx = int32_t(2 / kCell), ry = int32_t(1 / kCell);
  std::vector<int16_t> footprint(size_t(2 * rx + 1) * size_t(2 * ry + 1), kEmptyReliefCell);
  for (int32_t j = -ry; j <= ry; ++j)
    for (int32_t i = -rx; i <= rx; ++i) {
      const double u = i * kCell / 2, v = j * kCell / 1, e = u * u + v * v;
      if (e <= 1) footprint[size_t(j + ry) * size_t(2 * rx + 1) + size_t(i + rx)] = int16_t(100 * (1 - e));
    }
  const std::vector<TBrushPoint> path =
      BrushPathPoints({{kOpMove, 0, 100, 0}, {kOpDraw3D, 200, 100, 0}}, 2 * kCell);
  for (auto _ : state) {
    FillRaster(raster, kEmptyReliefCell);
    for (const TBrushPoint& p : path) {
      const int32_t c0 = int32_t(std::lround(p.Point.X / kCell)), r0 = int32_t(std::lround(p.Point.Y / kCell));
      for (int32_t j = -ry; j <= ry; ++j) {
        const int32_t r = r0 + j;
        if (r < 0 || r >= kSide) continue;
        int16_t* cells = raster.Rows[size_t(r)].get();
        const int16_t* f = &footprint[size_t(j + ry) * size_t(2 * rx + 1)];
        for (int32_t i = std::max(-rx, -c0); i <= rx && c0 + i < kSide; ++i)
          cells[c0 + i] = std::max(cells[c0 + i], f[i + rx]);
      }
    }
    benchmark::ClobberMemory();
  }
  state.counters["stamps"] = double(path.size());
  FreeRaster(raster);
}
BENCHMARK(BM_SculptFootprintFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// A square of 40 mm with 50 gently bent ridges across it, heights 1 to 5.
void WritePolygon() {
  WriteRecords(kSelectionFile, {{kOpMove, 80, 80, 0},
                                {kOpDraw, 120, 80, 0},
                                {kOpDraw, 120, 120, 0},
                                {kOpDraw, 80, 120, 0},
                                {kOpDraw, 80, 80, 0}});
  TRidgeList list;
  for (int i = 0; i < 50; ++i) {
    const float y = 80.4f + 0.78f * float(i), z = 1 + float(i % 5);
    list.Segments.push_back({TElementRec{kOpDraw3D, 82, y, z}, TElementRec{kOpDraw3D, 95, y + 0.3f, z},
                             TElementRec{kOpDraw3D, 105, y - 0.3f, z},
                             TElementRec{kOpDraw3D, 118, y, z}});
  }
  SaveRidgeSegments(list);
}

void BM_PolygonProfile50Ridges(benchmark::State& state) {
  Prepare();
  WritePolygon();
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  int64_t cells = 0;
  for (auto _ : state) {
    FillRaster(raster, kEmptyReliefCell);
    RaisePolygonProfile(raster, 0, 3, 0, false, 2, 0.0f);
    benchmark::ClobberMemory();
  }
  for (const auto& row : raster.Rows)
    for (int32_t c = 0; c < raster.CellColumns; ++c) cells += row[size_t(c)] != kEmptyReliefCell;
  state.counters["Mcells/s"] =
      benchmark::Counter(double(cells) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  FreeRaster(raster);
}
BENCHMARK(BM_PolygonProfile50Ridges)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
