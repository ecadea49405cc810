// The boolean merge on two large sets: the union of two sets of 10,000
// circles (64 points each; the circles of one set do not overlap each
// other, every circle overlaps circles of the other set), and a plate less
// the letters of a sign. Beside the union the same work through the GEOS
// C API, and the ratio of the two times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

#include "cpu_time.h"
#include "letter_outline.h"

#include "foundation/checked_files.h"
#include "foundation/element_records.h"
#include "foundation/texts.h"
#include "geometry/boolean_merge.h"
#include "geometry/record_lists.h"

#ifdef ZARN_HAVE_GEOS
#include <geos_c.h>
#endif

namespace {

using namespace zarn;

// Two kinds of contour sets, circles and plate with letters, are built as rings of double points,
// and each set goes two ways. Save writes it as a record file in a folder of this process, and the
// merge gets only file names, while MultiPolygon turns the same rings into GEOS geometry in
// memory. EnsureFiles has to run before a merge, because it writes the inputs and also makes their
// folder the current one, against which the bare names resolve. Inputs are made outside the timed
// loops, so the times cover the boolean work and what the merge does with its files.
constexpr int kGrid = 100;  // 100 x 100 circles per set
constexpr double kPitch = 10.0;
constexpr double kCircleRadius = 4.0;  // 8 < 10: one set's circles stay apart
constexpr int kCirclePoints = 64;
constexpr int kLetterColumns = 50, kLetterRows = 40, kLetterPoints = 60;

using Ring = std::vector<std::pair<double, double>>;

// The points run counter-clockwise from angle 0, and the first is not repeated at the end: i = 16
// gives a quarter turn and the point (cx, cy + 4). Closing the ring is left to Save and
// MultiPolygon.
Ring Circle(double cx, double cy) {
  Ring r;
  for (int i = 0; i < kCirclePoints; ++i) {
    const double a = 2 * std::numbers::pi * i / kCirclePoints;
    r.push_back({cx + kCircleRadius * std::cos(a), cy + kCircleRadius * std::sin(a)});
  }
  return r;
}

// Set B sits half a pitch off set A on both axes: each of its circles
// overlaps up to four of A's (centre distance 7.07 < 8).
std::vector<Ring> CircleSet(double offset) {
  // With offset 0 the centres run from 0 to 990 on both axes, with offset 5 from 5 to 995. At the
  // rim there are fewer partners: the circle at (0, 0) meets only the one at (5, 5).
  std::vector<Ring> set;
  for (int j = 0; j < kGrid; ++j)
    for (int i = 0; i < kGrid; ++i) set.push_back(Circle(offset + i * kPitch, offset + j * kPitch));
  return set;
}

Ring Letter(double cx, double cy, int n) {
  return zarn::bench::LetterOutline(cx, cy, n, kLetterPoints);
}

// The third argument numbers the letters row by row from 0 to 1999, so no two share a number.
std::vector<Ring> Letters() {
  std::vector<Ring> set;
  for (int r = 0; r < kLetterRows; ++r)
    for (int c = 0; c < kLetterColumns; ++c)
      set.push_back(Letter(c * kPitch, r * kPitch, r * kLetterColumns + c));
  return set;
}

// One counter-clockwise ring from (-10, -10) to (500, 400). The letters' positions end at (490,
// 390), which leaves one pitch around them on each side.
std::vector<Ring> Plate() {
  return {{{-10, -10}, {kLetterColumns * kPitch, -10}, {kLetterColumns * kPitch, kLetterRows * kPitch},
           {-10, kLetterRows * kPitch}}};
}

// A ring of n points becomes n + 1 records: a move, n - 1 draws and a closing draw. Rings must not
// be empty, since the first point is read again for the closing. Coordinates are narrowed to float
// here, while GEOS receives the doubles.
void Save(const std::string& name, const std::vector<Ring>& set) {
  std::vector<TElementRec> records;
  for (const Ring& ring : set) {
    for (size_t i = 0; i < ring.size(); ++i)
      records.push_back({uint8_t(i == 0 ? kOpMove : kOpDraw), float(ring[i].first),
                         float(ring[i].second), 0.0f});
    // The same cast as for the move makes the closing point equal the start exactly.
    records.push_back({kOpDraw, float(ring[0].first), float(ring[0].second), 0.0f});
  }
  SaveRecordList(name, records);
}

// The process id in the folder name keeps two runs at the same time apart. The current folder
// changes before the first Save, as the files are named without a path.
struct WorkFolder {
  WorkFolder() {
    const auto dir =
        std::filesystem::temp_directory_path() / ("zarn-merge-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    SilentMode = 1;
    Save("CIRCLESA.TMP", CircleSet(0));
    Save("CIRCLESB.TMP", CircleSet(kPitch / 2));
    Save("PLATE.TMP", Plate());
    Save("LETTERS.TMP", Letters());
  }
};
// The static object does its work on the first call only, so each benchmark can call this and
// still run alone under a filter.
void EnsureFiles() { static WorkFolder folder; }

// False when the merge could not write its result.
bool RunUnion() {
  PendingErrorCode = 0;
  return MergeContourSets("CIRCLESA.TMP", "CIRCLESB.TMP", "UNION.TMP", false, kMergeKeepOutside,
                   kMergeKeepOutside);
}

bool RunPlateLessLetters() {
  PendingErrorCode = 0;
  // Besides the files, only the first of the two keep flags differs from the union. The order of
  // the files matters here: the plate comes first, the letters are taken from it.
  return MergeContourSets("PLATE.TMP", "LETTERS.TMP", "PLATE-LESS.TMP", false, kMergeKeepInside,
                   kMergeKeepOutside);
}

#ifdef ZARN_HAVE_GEOS
// Owns the GEOS context that every call below needs. Pass it by reference: a copy would finish the
// same handle twice. Geometries must be destroyed before it.
struct Geos {
  GEOSContextHandle_t h = GEOS_init_r();
  ~Geos() { GEOS_finish_r(h); }

  // Ownership moves upward: the ring takes the coordinate sequence, the polygon the ring, the
  // collection the polygons. The caller destroys only the geometry returned.
  GEOSGeometry* MultiPolygon(const std::vector<Ring>& set) const {
    std::vector<GEOSGeometry*> polys;
    for (const Ring& ring : set) {
      GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, unsigned(ring.size() + 1), 2);
      // GEOS wants closed rings, so the index runs one past the end and wraps: for a circle, i =
      // 64 fetches point 0 again as the 65th coordinate.
      for (size_t i = 0; i <= ring.size(); ++i) {
        const auto& p = ring[i % ring.size()];
        GEOSCoordSeq_setXY_r(h, seq, unsigned(i), p.first, p.second);
      }
      polys.push_back(GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0));
    }
    return GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, polys.data(), unsigned(polys.size()));
  }
};

const Geos& GeosContext() {
  static Geos g;
  return g;
}
#endif

void BM_MergeUnionOfCircleSets(benchmark::State& state) {
  EnsureFiles();
  for (auto _ : state)
    if (!RunUnion()) {
      // SkipWithError does not leave the loop by itself, hence the break.
      state.SkipWithError("the union was not written");
      break;
    }
  // Read after the loop, so loading the result is not timed.
  state.counters["result_records"] = double(LoadRecordList("UNION.TMP").size());
}
BENCHMARK(BM_MergeUnionOfCircleSets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_MergePlateLessLetters(benchmark::State& state) {
  EnsureFiles();
  for (auto _ : state)
    if (!RunPlateLessLetters()) {
      state.SkipWithError("the difference was not written");
      break;
    }
  state.counters["result_records"] = double(LoadRecordList("PLATE-LESS.TMP").size());
}
BENCHMARK(BM_MergePlateLessLetters)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

#ifdef ZARN_HAVE_GEOS
void BM_GeosUnionOfCircleSets(benchmark::State& state) {
  const Geos& g = GeosContext();
  GEOSGeometry* a = g.MultiPolygon(CircleSet(0));
  GEOSGeometry* b = g.MultiPolygon(CircleSet(kPitch / 2));
  for (auto _ : state) {
    GEOSGeometry* u = GEOSUnion_r(g.h, a, b);
    benchmark::DoNotOptimize(u);
    // Freeing the result counts in the time here, unlike in BM_MergeUnionOverGeos, where the clock
    // has stopped before it.
    GEOSGeom_destroy_r(g.h, u);
  }
  GEOSGeom_destroy_r(g.h, a);
  GEOSGeom_destroy_r(g.h, b);
}
BENCHMARK(BM_GeosUnionOfCircleSets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_GeosPlateLessLetters(benchmark::State& state) {
  const Geos& g = GeosContext();
  GEOSGeometry* a = g.MultiPolygon(Plate());
  GEOSGeometry* b = g.MultiPolygon(Letters());
  for (auto _ : state) {
    GEOSGeometry* d = GEOSDifference_r(g.h, a, b);
    benchmark::DoNotOptimize(d);
    GEOSGeom_destroy_r(g.h, d);
  }
  GEOSGeom_destroy_r(g.h, a);
  GEOSGeom_destroy_r(g.h, b);
}
BENCHMARK(BM_GeosPlateLessLetters)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Both unions in each iteration: GEOS's time over the merge's (above 1 the
// merge is faster).
void BM_MergeUnionOverGeos(benchmark::State& state) {
  EnsureFiles();
  const Geos& g = GeosContext();
  GEOSGeometry* a = g.MultiPolygon(CircleSet(0));
  GEOSGeometry* b = g.MultiPolygon(CircleSet(kPitch / 2));
  double merge = 0, geos = 0, mergeCpu = 0, geosCpu = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = zarn::bench::ProcessCpuSeconds();
    if (!RunUnion()) {
      state.SkipWithError("the union was not written");
      break;
    }
    // This reading ends the merge's span and begins that of GEOS.
    const auto t1 = std::chrono::steady_clock::now();
    const double c1 = zarn::bench::ProcessCpuSeconds();
    GEOSGeometry* u = GEOSUnion_r(g.h, a, b);
    const auto t2 = std::chrono::steady_clock::now();
    const double c2 = zarn::bench::ProcessCpuSeconds();
    GEOSGeom_destroy_r(g.h, u);
    merge += std::chrono::duration<double>(t1 - t0).count();
    geos += std::chrono::duration<double>(t2 - t1).count();
    mergeCpu += c1 - c0;
    geosCpu += c2 - c1;
  }
  GEOSGeom_destroy_r(g.h, a);
  GEOSGeom_destroy_r(g.h, b);
  state.counters["merge_s"] = merge / double(state.iterations());
  state.counters["geos_s"] = geos / double(state.iterations());
  state.counters["merge_cpu_s"] = mergeCpu / double(state.iterations());
  state.counters["geos_cpu_s"] = geosCpu / double(state.iterations());
  // A ratio of sums, not a mean of ratios: 2 s for the merge and 6 s for GEOS give 3. It stays 0
  // when no iteration was completed.
  state.counters["geos_over_merge"] = merge > 0 ? geos / merge : 0.0;
}
BENCHMARK(BM_MergeUnionOverGeos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
#endif

}  // namespace
