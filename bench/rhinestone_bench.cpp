// Rhinestones: the overlap rule over 200,000 stones set along generated
// letter outlines, on the grid of cells against the comparison of every
// pair (the pairs on the first 20,000 stones only: their time grows with
// the square of the count), and the clip of a 200,000-point stone raster to
// an outline of letters, the even-odd test against GEOS's prepared polygon.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "letter_outline.h"

#include "foundation/element_records.h"
#include "foundation/texts.h"
#include "geometry/boolean_merge.h"
#include "signs/rhinestone/stone_fills.h"
#include "signs/rhinestone/stone_placement.h"

#ifdef ZARN_HAVE_GEOS
#include <geos_c.h>
#endif

namespace {

using namespace zarn;

constexpr int kLetterColumns = 40, kLetterPoints = 120;

// Letters in rows of 40, 10 mm apart, as closed contours.
std::vector<TElementRec> Letters(int count) {
  std::vector<TElementRec> r;
  for (int n = 0; n < count; ++n) {
    const auto o = zarn::bench::LetterOutline(10.0 * (n % kLetterColumns),
                                              10.0 * (n / kLetterColumns), n, kLetterPoints);
    for (size_t i = 0; i <= o.size(); ++i) {
      const auto& p = o[i % o.size()];
      r.push_back(TElementRec{uint8_t(i == 0 ? kOpMove : kOpDraw), float(p.first),
                              float(p.second), 0.0f});
    }
  }
  return r;
}

// 200,000 stones 0.2 apart along 1,200 letter outlines (the list's size
// ends it); the diameter 0.15 deletes only stones where outlines come close,
// so the pairwise rule has to look at nearly every later stone.
const std::vector<TStoneRec>& Stones() {
  static const std::vector<TStoneRec> stones = [] {
    SilentMode = 1;
    TStoneList list;
    PlaceStonesAlongContours(Letters(1200), 0.2f, 0, 1.0f, list);
    return list.Stones;
  }();
  return stones;
}

void BM_StoneOverlapGrid(benchmark::State& state) {
  const std::vector<TStoneRec>& all = Stones();
  std::vector<TStoneRec> s;
  for (auto _ : state) {
    s.assign(all.begin(), all.end());
    RemoveOverlappingStones(s, 0.15f);
  }
  int kept = 0;
  for (const TStoneRec& x : s) kept += x.Weight > 0 ? 1 : 0;
  state.counters["stones"] = double(s.size());
  state.counters["kept"] = kept;
}
BENCHMARK(BM_StoneOverlapGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_StoneOverlapPairwise20k(benchmark::State& state) {
  const std::vector<TStoneRec>& all = Stones();
  std::vector<TStoneRec> s;
  for (auto _ : state) {
    s.assign(all.begin(), all.begin() + 20000);
    RemoveOverlappingStonesPairwise(s, 0.15f);
  }
  state.counters["stones"] = double(s.size());
}
BENCHMARK(BM_StoneOverlapPairwise20k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_StoneOverlapGrid20k(benchmark::State& state) {
  const std::vector<TStoneRec>& all = Stones();
  std::vector<TStoneRec> s;
  for (auto _ : state) {
    s.assign(all.begin(), all.begin() + 20000);
    RemoveOverlappingStones(s, 0.15f);
  }
}
BENCHMARK(BM_StoneOverlapGrid20k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The outline: 80 letters (2 rows of 40); the raster over their box with
// the step that gives 200,000 points.
struct Clip {
  std::vector<TElementRec> outline = Letters(80);
  std::vector<TElementRec> raster;
  Clip() {
    TBoxRec box{};
    box.Min.X = -5;
    box.Min.Y = -5;
    box.Max.X = 395;
    box.Max.Y = 15;
    bool full = false;
    // 400 x 20 mm at 0.2 x 0.2: 2,000 columns by 100 rows.
    raster = BuildStoneRaster(box, 0, 0, 1, 1, 0.2f, 0.2f, full);
  }
};
const Clip& ClipCase() {
  static const Clip c;
  return c;
}

void BM_RasterClipEvenOdd(benchmark::State& state) {
  const Clip& c = ClipCase();
  int32_t inside = 0;
  for (auto _ : state) {
    std::vector<TElementRec> out;
    KeepPointsInside(c.raster.data(), int32_t(c.raster.size()), out, int32_t(c.outline.size()),
                     c.outline.data(), inside);
  }
  state.counters["points"] = double(c.raster.size());
  state.counters["inside"] = inside;
}
BENCHMARK(BM_RasterClipEvenOdd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

#ifdef ZARN_HAVE_GEOS
void BM_RasterClipGeosPrepared(benchmark::State& state) {
  const Clip& c = ClipCase();
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> polys;
  std::vector<double> xy;
  auto flush = [&] {
    if (xy.size() < 8) {
      xy.clear();
      return;
    }
    const unsigned n = unsigned(xy.size() / 2);
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, n, 2);
    for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_setXY_r(h, seq, i, xy[2 * i], xy[2 * i + 1]);
    polys.push_back(GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0));
    xy.clear();
  };
  for (const TElementRec& r : c.outline) {
    if (r.Op == kOpMove) flush();
    xy.push_back(r.X);
    xy.push_back(r.Y);
  }
  flush();
  GEOSGeometry* all =
      GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, polys.data(), unsigned(polys.size()));
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, all);
  int inside = 0;
  for (auto _ : state) {
    inside = 0;
    for (const TElementRec& p : c.raster) {
      GEOSGeometry* pt = GEOSGeom_createPointFromXY_r(h, p.X, p.Y);
      inside += GEOSPreparedContains_r(h, prepared, pt) == 1 ? 1 : 0;
      GEOSGeom_destroy_r(h, pt);
    }
  }
  state.counters["inside"] = inside;
  GEOSPreparedGeom_destroy_r(h, prepared);
  GEOSGeom_destroy_r(h, all);
  GEOS_finish_r(h);
}
BENCHMARK(BM_RasterClipGeosPrepared)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
#endif

}  // namespace
