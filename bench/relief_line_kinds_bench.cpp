// The line-driven kinds on a relief of 4000 x 4000 cells of 0.05 mm:
// - the sculpting brush, elliptical 2 x 1 mm, 3D method 2 (the height by
//   the line's |Z|), along a 200 mm line whose Z varies, beside its floor:
//   the same number of stamps writing one precomputed footprint; its label
//   tells whether every cell equals the plain per-cell reference;
// - the polygon profile of a 40 mm square with 50 ridge segments of 20
//   pieces each, column step 3, in Mcells/s of the cells it sets;
// - the surface over a 20 x 20 control grid filling the 100 mm square,
//   linear and spline, in Mcells/s of the cells it sets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/element_records.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "relief/construct/control_grid.h"
#include "relief/construct/grid_surface.h"
#include "relief/construct/polygon_profile.h"
#include "relief/construct/sculpt_brush.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/profiles/profile_curves.h"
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
std::vector<TElementRec> BrushLine() {
  std::vector<TElementRec> line{{kOpMove, 0, 100, 0}};
  for (int i = 0; i <= 400; ++i)
    line.push_back({kOpDraw3D, 0.5f * float(i), 100, float(-1 + 0.5 * std::sin(i * 0.05))});
  return line;
}

void WriteBrushLine() { WriteRecords(kSelectionFile, BrushLine()); }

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

// The reference: the brush stamped the plain way, the profile table built
// afresh at every position and every cell of a row's span worked on its own
// (the span as the quadratic of the turned ellipse gives it).
bool SameAsReference(const TReliefRaster& result, const std::vector<TElementRec>& line) {
  const TSculptBrush b = Brush();
  TReliefRaster r;
  int32_t keep = 0;
  ReliefRasterCreate(r, keep);
  FillRaster(r, kEmptyReliefCell);
  const TReliefHeader& h = r.Header;
  const double cx = h.CellX, cy = h.CellY, step = h.HeightStep;
  auto table = std::make_unique<TProfileTableRec>();
  for (const TBrushPoint& p : BrushPathPoints(line, h.CellX + h.CellY)) {
    const float height = b.Height * std::max(std::fabs(p.Point.Z), 0.01f);
    BuildStandardProfileTable(b.Profile, *table, 1.0f, b.Plateau, 1 / (b.Plateau + 1), height);
    const double u = double(b.Angle) * std::numbers::pi / 180 + p.Angle;
    const double c = std::cos(u), s = std::sin(u), rx = b.SizeX, ry = b.SizeY;
    const double irx = 1 / (rx * rx), iry = 1 / (ry * ry), a = c * c * irx + s * s * iry;
    const double reach = std::sqrt(rx * rx * s * s + ry * ry * c * c);
    for (int32_t row = int32_t(std::ceil((p.Point.Y - reach) / cy));
         row <= int32_t(std::floor((p.Point.Y + reach) / cy)); ++row) {
      const double dy = row * cy - p.Point.Y;
      const double bq = 2 * dy * c * s * (irx - iry), cq = dy * dy * (s * s * irx + c * c * iry) - 1;
      const double disc = bq * bq - 4 * a * cq;
      if (disc < 0 || row < 0 || row >= kSide) continue;
      const double xl = p.Point.X + (-bq - std::sqrt(disc)) / (2 * a);
      const double xr = p.Point.X + (-bq + std::sqrt(disc)) / (2 * a);
      for (int32_t col = std::max(0, int32_t(std::nearbyint(xl / cx)));
           col <= std::min(kSide - 1, int32_t(std::nearbyint(xr / cx))); ++col) {
        const double dx = col * cx - p.Point.X;
        const float v = EllipseBrushHeight(*table, b.SizeX, b.SizeY, b.PeakX, b.PeakY,
                                           dx * c + dy * s, -dx * s + dy * c);
        const double count = (double(v) + b.Level) / step;
        const int16_t k = std::fabs(count) < 32767 ? int16_t(std::nearbyint(count))
                                                    : int16_t(count > 0 ? 32767 : -32767);
        int16_t& cell = r.Rows[size_t(row)][size_t(col)];
        cell = std::max(cell, k);
      }
    }
  }
  bool same = true;
  for (int32_t row = 0; row < kSide; ++row)
    same = same && std::equal(r.Rows[size_t(row)].get(), r.Rows[size_t(row)].get() + kSide,
                              result.Rows[size_t(row)].get());
  FreeRaster(r);
  return same;
}

// The argument is the number of threads (0: as the program picks them).
void BM_SculptElliptical(benchmark::State& state) {
  Prepare();
  WriteBrushLine();
  SculptThreads = int32_t(state.range(0));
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
  state.SetLabel(SameAsReference(raster, BrushLine()) ? "identical to the reference"
                                                      : "DIFFERENT from the reference");
  FreeRaster(raster);
  SculptThreads = 0;
}
BENCHMARK(BM_SculptElliptical)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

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

// A 20 x 20 grid a little beyond the 100 mm square, its heights waving
// between 0 and 4 mm.
void WriteGrid() {
  bench::WriteFlatReliefAndSquare(kSide, kCell);
  std::vector<TElementRec> grid;
  for (int r = 0; r < 20; ++r) {
    const float y = -2.5f + 5.5f * float(r);
    grid.push_back({kOpMove, -2.5f, y, 0});
    for (int c = 0; c < 20; ++c)
      grid.push_back({kOpDraw3D, -2.5f + 5.5f * float(c), y,
                      float(2 + std::sin(c * 0.7) + std::cos(r * 0.5))});
  }
  WriteRecords(kGridFile, grid);
}

void BM_GridSurface20x20(benchmark::State& state) {
  Prepare();
  WriteGrid();
  const uint8_t interpolation = uint8_t(state.range(0));
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  int64_t cells = 0;
  for (auto _ : state) {
    FillRaster(raster, kEmptyReliefCell);
    FillGridSurface(raster, 20, 20, interpolation, 0, false);
    benchmark::ClobberMemory();
  }
  for (const auto& row : raster.Rows)
    for (int32_t c = 0; c < raster.CellColumns; ++c) cells += row[size_t(c)] != kEmptyReliefCell;
  state.counters["Mcells/s"] =
      benchmark::Counter(double(cells) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  FreeRaster(raster);
}
// 0 linear, 1 spline.
BENCHMARK(BM_GridSurface20x20)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
