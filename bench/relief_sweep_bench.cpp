// The profile sweeps on a raster of 4000 x 4000 cells of 0.05 mm, along
// 400 letter outlines of 501 records each (200,400 records: the stream reads
// them in two blocks):
// - the centred sweep streamed from the path file, a ridge profile of 1 mm
//   reach, beside a naive reference written here that visits every cell of
//   each segment's box grown by the reach and works out the same heights;
//   the two rasters are compared cell for cell; and the sweep on its
//   threads beside the sweep on one thread, compared so too;
// - the one-sided band on the same outlines, with and without the grid of
//   segments; the rasters must be identical;
// - the contour offset relief with 20 rings on the letters, beside the
//   polygon clipper library's offset alone at the same 20 distances.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bench_window.h"
#include "cpu_time.h"
#include "letter_outline.h"
#include "relief_bench_files.h"

#include "foundation/element_records.h"
#include "foundation/error_report.h"
#include "drawing/selection.h"
#include "geometry/basic_geometry.h"
#include "geometry/engine_files.h"
#include "relief/construct/contour_offset_relief.h"
#include "relief/construct/profile_band.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/raster/scan_fill.h"

#ifdef ZARN_HAVE_POLYCLIPPING
#include <clipper.hpp>
#endif

namespace {

using namespace zarn;

constexpr uint16_t kSide = 4000;
constexpr float kCell = 0.05f;
constexpr float kHeightStep = 0.001f;
constexpr int kGrid = 20;          // 20 x 20 letters, 10 mm apart
constexpr double kPitch = 10.0;
constexpr int kLetterPoints = 500;
constexpr int16_t kEmpty = -32767;
constexpr const char* kPathFile = "LETTERS.TMP";
constexpr const char* kRingProfile = "RINGS.PLI";
constexpr int kRings = 20;
// 20 rings of step min(cell) / 2 = 0.025 from 0.00625: the last at 0.48125,
// the next would lie beyond the length.
constexpr float kRingLength = 0.5f;

std::vector<bench::Outline> Letters() {
  std::vector<bench::Outline> letters;
  for (int r = 0; r < kGrid; ++r)
    for (int c = 0; c < kGrid; ++c)
      letters.push_back(bench::LetterOutline(5 + c * kPitch, 5 + r * kPitch, r * kGrid + c,
                                             kLetterPoints));
  return letters;
}

// The outlines as closed contours: a move-to, the draws and the closing draw.
const std::vector<TElementRec>& LetterRecords() {
  static std::vector<TElementRec> records;
  if (!records.empty()) return records;
  for (const bench::Outline& o : Letters()) {
    for (size_t i = 0; i < o.size(); ++i)
      records.push_back({uint8_t(i == 0 ? kOpMove : kOpDraw), float(o[i].first),
                         float(o[i].second), 0.0f});
    records.push_back({kOpDraw, float(o[0].first), float(o[0].second), 0.0f});
  }
  return records;
}

// A rounded ridge of 1 mm reach: 2 mm high on the path, falling to 0.
std::vector<TElementRec> RidgeProfile(float reach) {
  std::vector<TElementRec> p;
  for (int i = 0; i <= 16; ++i) {
    const double d = reach * i / 16.0;
    const double h = 2.0 * std::sqrt(std::max(0.0, 1.0 - (d / reach) * (d / reach)));
    p.push_back({uint8_t(i == 0 ? kOpMove : kOpDraw), float(d), float(h), 0.0f});
  }
  return p;
}

void Prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  bench::ReliefBenchFolder();
  bench::EnsureMainWindow();
  SaveWorkRecords(kPathFile, LetterRecords());
  SaveWorkRecords(kProfilePreviewFile, RidgeProfile(1.0f));
  // A profile file of the profile editor: points, not element records.
  std::vector<TProfilePointRec> ring;
  for (const TElementRec& r : RidgeProfile(kRingLength)) ring.push_back({r.Op, r.X, r.Y});
  SaveWorkRecords(kRingProfile, ring);
}

std::unique_ptr<TReliefRaster> EmptyRaster() {
  auto r = std::make_unique<TReliefRaster>();
  FillReliefHeader(r->Header, kSide, kSide, 0, 0, kCell, kCell, kHeightStep, 0, 0, 0, "bench");
  if (!AllocRasterRows(*r)) return nullptr;
  FillRaster(*r, kEmpty);
  return r;
}

size_t FilledCells(const TReliefRaster& r) {
  size_t n = 0;
  for (const auto& row : r.Rows)
    for (int32_t i = 0; i < r.CellColumns; ++i) n += row[size_t(i)] != kEmpty;
  return n;
}

size_t DifferentCells(const TReliefRaster& a, const TReliefRaster& b) {
  size_t n = 0;
  for (size_t y = 0; y < a.Rows.size(); ++y)
    for (int32_t i = 0; i < a.CellColumns; ++i) n += a.Rows[y][size_t(i)] != b.Rows[y][size_t(i)];
  return n;
}

// --- The naive reference of the centred sweep ---------------------------------------

// Per segment it visits every cell of the segment's box grown by the reach
// and asks of each whether it lies in the segment's band (the span that the
// band's scan line gives that row) or in the disc at the joint, then works
// out its height from the profile as the Part defines it: the interpolated
// height at the distance from the segment in the band, the nearest sample
// at the distance from the joint in the disc. The greater value wins (a
// falling profile). Rows of the band lie on the row positions from the
// snapped top corner down; rows of a disc 0.1 cell above them.
class NaiveSweep {
 public:
  NaiveSweep(TReliefRaster& raster, const TProfileTableRec& profile)
      : r_(raster), p_(profile), h_(raster.Header) {}

  size_t Writes() const { return writes_; }

  void Contour(const std::vector<TElementRec>& c) {
    for (size_t i = 1; i < c.size(); ++i) {
      const bool discAtEnd = i + 1 < c.size() && c[i + 1].Op == kOpDraw;
      Segment(c[i - 1], c[i], discAtEnd);
    }
  }

 private:
  struct Span {
    int32_t First = 1, Last = 0;
    float Y = 0;
  };

  int32_t RowOf(float y) const {
    const double k = std::nearbyint((double(y) - h_.OriginY) / h_.CellY);
    return int32_t(std::clamp(k, 0.0, double(h_.Rows - 1)));
  }

  void Put(int16_t& cell, double height) {
    ++writes_;
    const int16_t v = HeightToCount(height, h_.HeightStep);
    if (v > cell) cell = v;
  }

  void Segment(const TElementRec& p0, const TElementRec& p1, bool discAtEnd) {
    const double dx = double(p1.X) - p0.X, dy = double(p1.Y) - p0.Y;
    const bool band = std::sqrt(dx * dx + dy * dy) > h_.CellX;
    if (!band && !discAtEnd) return;
    TElementRec centre = band ? p1 : p0;
    if (!band) centre.Z = std::max(p0.Z, p1.Z);
    const double reach = p_.Length;
    const int32_t lowRow = RowOf(float(std::min(p0.Y, p1.Y) - reach)) - 1;
    const int32_t highRow = RowOf(float(std::max(p0.Y, p1.Y) + reach)) + 1;
    const int32_t lowColumn =
        std::max(0, int32_t(std::floor((std::min(p0.X, p1.X) - reach - h_.OriginX) / h_.CellX)) - 1);
    const int32_t highColumn =
        std::min(int32_t(h_.Columns) - 1,
                 int32_t(std::ceil((std::max(p0.X, p1.X) + reach - h_.OriginX) / h_.CellX)) + 1);
    const size_t rows = size_t(std::max(0, highRow - lowRow + 1));
    bands_.assign(rows, Span{});
    discs_.assign(rows, Span{});
    if (band) BandSpans(p0, p1, lowRow);
    if (discAtEnd) DiscSpans(centre, lowRow);
    const double l2 = reach * reach;
    for (int32_t row = std::max(lowRow, 0); row <= std::min(highRow, int32_t(h_.Rows) - 1); ++row) {
      const Span& b = bands_[size_t(row - lowRow)];
      const Span& d = discs_[size_t(row - lowRow)];
      int16_t* cells = r_.Rows[size_t(row)].get();
      const double ddy = double(d.Y) - centre.Y;
      for (int32_t i = lowColumn; i <= highColumn; ++i) {
        const double x = double(h_.OriginX) + double(i) * h_.CellX;
        if (i >= b.First && i <= b.Last) Put(cells[i], BandHeight(p0, p1, x, b.Y));
        if (i >= d.First && i <= d.Last) {
          const double ex = x - centre.X;
          const double d2 = ex * ex + ddy * ddy;
          if (d2 <= l2)
            Put(cells[i], double(ProfileNearestHeight(p_, float(std::sqrt(d2)))) + centre.Z);
        }
      }
    }
  }

  double BandHeight(const TElementRec& p0, const TElementRec& p1, double x, double y) const {
    const double dx = double(p1.X) - p0.X, dy = double(p1.Y) - p0.Y, dz = double(p1.Z) - p0.Z;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? ((x - p0.X) * dx + (y - p0.Y) * dy) / len2 : -1.0;
    double d, z;
    if (t >= 0 && t <= 1) {
      d = std::hypot(x - (p0.X + t * dx), y - (p0.Y + t * dy));
      z = p0.Z + t * dz;
    } else {
      const double d0 = std::hypot(x - p0.X, y - p0.Y), d1 = std::hypot(x - p1.X, y - p1.Y);
      d = d0 < d1 ? d0 : d1;
      z = d0 < d1 ? p0.Z : p1.Z;
    }
    return double(float(z)) + double(ProfileHeightAt(p_, float(d)));
  }

  // The band's cells per row: those between the rounded crossings of the
  // row's scan line with the quad around the segment.
  void BandSpans(const TElementRec& p0, const TElementRec& p1, int32_t lowRow) {
    float nx = 0, ny = 0;
    NormalVector(p0.X, p0.Y, p1.X, p1.Y, p_.Length, nx, ny);
    const TQuadCorners quad{{{p0.X - nx, p0.Y - ny},
                             {p1.X - nx, p1.Y - ny},
                             {p1.X + nx, p1.Y + ny},
                             {p0.X + nx, p0.Y + ny}}};
    const int32_t columns = h_.Columns;
    ScanProfileQuad(r_, quad, h_.CellY / 20.0f, 6, [&](float xa, float xb, float y) {
      const float lo = std::min(xa, xb), hi = std::max(xa, xb);
      const int32_t first = std::max(0, RoundCellIndex((double(lo) - h_.OriginX) / h_.CellX));
      if (first >= columns - 1) return;
      const int32_t last = RoundCellIndex((double(hi) - h_.OriginX) / h_.CellX);
      if (last < 0) return;
      const size_t k = size_t(RowOf(y) - lowRow);
      if (k < bands_.size()) bands_[k] = Span{first, std::min(last, columns - 1), y};
    });
  }

  // The disc's cells per row: its scan lines start 0.1 cell above the row
  // of its top and step by a cell.
  void DiscSpans(const TElementRec& c, int32_t lowRow) {
    const double reach = p_.Length;
    TBoxRec box{};
    box.Min = {kOpBoxMin, float(c.X - reach), float(c.Y - reach)};
    box.Max = {kOpBoxMax, float(c.X + reach), float(c.Y + reach)};
    double top = 0, bottom = 0;
    ScanLineRange(top, bottom, r_, box);
    const double lines = std::floor((top - bottom) / h_.CellY);
    for (double k = 0; k <= lines; ++k) {
      const float y = float(top - k * h_.CellY);
      const double dy = double(y) - c.Y;
      if (dy * dy > reach * reach) continue;
      const double half = std::sqrt(reach * reach - dy * dy);
      const double firstReal = std::trunc((c.X - half - h_.OriginX) / h_.CellX);
      const int32_t first = firstReal < 0 ? 0 : int32_t(std::min(firstReal, 1e9));
      if (first >= h_.Columns - 1) continue;
      const int32_t last = RoundCellIndex((c.X + half - h_.OriginX) / h_.CellX);
      if (last < 0) continue;
      const size_t row = size_t(RowOf(y) - lowRow);
      if (row < discs_.size()) discs_[row] = Span{first, std::min<int32_t>(last, h_.Columns - 1), y};
    }
  }

  TReliefRaster& r_;
  const TProfileTableRec& p_;
  const TReliefHeader& h_;
  std::vector<Span> bands_, discs_;
  size_t writes_ = 0;
};

size_t NaiveSweepOfFile(TReliefRaster& raster) {
  auto profile = std::make_unique<TProfileTableRec>();
  LoadProfileHeights(kProfilePreviewFile, profile->Heights, profile->Length, profile->EndHeight,
                     profile->Step);
  NaiveSweep sweep(raster, *profile);
  std::vector<TElementRec> contour;
  for (const TElementRec& r : LetterRecords()) {
    if (r.Op == kOpMove && !contour.empty()) {
      sweep.Contour(contour);
      contour.clear();
    }
    TElementRec c = r;
    c.Z = 0;
    contour.push_back(c);
  }
  sweep.Contour(contour);
  return sweep.Writes();
}

void StreamSweepOfFile(TReliefRaster& raster) {
  int32_t row = 0;
  PendingErrorCode = 0;
  SweepProfileFileStream(kPathFile, 0, 0, TBoxRec{}, raster, row, 0, 0.0f);
}

// Wall and CPU seconds summed over the iterations.
struct Times {
  double Wall = 0, Cpu = 0;
};
template <typename F>
void Timed(Times& sum, F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = bench::ProcessCpuSeconds();
  f();
  sum.Wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  sum.Cpu += bench::ProcessCpuSeconds() - c0;
}
// The per-iteration figures of two timed parts, and the first's wall time
// over the second's.
void PairCounters(benchmark::State& state, const char* a, const Times& ta, const char* b,
                  const Times& tb, const char* ratio) {
  const double it = double(state.iterations());
  state.counters[std::string(a) + "_s"] = ta.Wall / it;
  state.counters[std::string(a) + "_cpu_s"] = ta.Cpu / it;
  state.counters[std::string(b) + "_s"] = tb.Wall / it;
  state.counters[std::string(b) + "_cpu_s"] = tb.Cpu / it;
  state.counters[ratio] = tb.Wall > 0 ? ta.Wall / tb.Wall : 0.0;
}

// The streamed sweep; cells written: every cell the sweep works out a
// height for (the reference counts them by the same rule).
void BM_SweepStreamLetters(benchmark::State& state) {
  Prepare();
  auto raster = EmptyRaster();
  if (!raster) return state.SkipWithError("raster refused");
  static size_t writes = [] {
    auto r = EmptyRaster();
    return r ? NaiveSweepOfFile(*r) : 0;
  }();
  for (auto _ : state) {
    state.PauseTiming();
    FillRaster(*raster, kEmpty);
    state.ResumeTiming();
    StreamSweepOfFile(*raster);
  }
  state.counters["Mcells_written_per_s"] =
      benchmark::Counter(double(writes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["filled_Mcells"] = double(FilledCells(*raster)) / 1e6;
}
BENCHMARK(BM_SweepStreamLetters)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Both in each iteration: the reference's time over the sweep's, and the
// cells in which the two rasters differ (0 when the sweep is right).
void BM_SweepStreamOverNaive(benchmark::State& state) {
  Prepare();
  auto streamed = EmptyRaster();
  auto naive = EmptyRaster();
  if (!streamed || !naive) return state.SkipWithError("raster refused");
  Times sweep, reference;
  size_t writes = 0;
  for (auto _ : state) {
    FillRaster(*streamed, kEmpty);
    FillRaster(*naive, kEmpty);
    Timed(sweep, [&] { StreamSweepOfFile(*streamed); });
    Timed(reference, [&] { writes = NaiveSweepOfFile(*naive); });
  }
  const double it = double(state.iterations());
  PairCounters(state, "naive", reference, "sweep", sweep, "speedup");
  state.counters["Mcells_written_per_s"] = sweep.Wall > 0 ? double(writes) * it / sweep.Wall / 1e6 : 0;
  state.counters["differing_cells"] = double(DifferentCells(*streamed, *naive));
  state.counters["filled_Mcells"] = double(FilledCells(*streamed)) / 1e6;
}
BENCHMARK(BM_SweepStreamOverNaive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The streamed sweep on its threads and on one thread: both times, and the
// cells in which the two rasters differ (0: the threads change nothing).
void BM_SweepStreamThreadsOverOne(benchmark::State& state) {
  Prepare();
  auto threaded = EmptyRaster();
  auto single = EmptyRaster();
  if (!threaded || !single) return state.SkipWithError("raster refused");
  Times many, one;
  for (auto _ : state) {
    FillRaster(*threaded, kEmpty);
    FillRaster(*single, kEmpty);
    Timed(many, [&] { StreamSweepOfFile(*threaded); });
    SweepThreads = 1;
    Timed(one, [&] { StreamSweepOfFile(*single); });
    SweepThreads = 0;
  }
  PairCounters(state, "one_thread", one, "threads", many, "thread_speedup");
  state.counters["differing_cells"] = double(DifferentCells(*threaded, *single));
}
BENCHMARK(BM_SweepStreamThreadsOverOne)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// --- The one-sided band ------------------------------------------------------------------

// The search over every segment visits all 200,400 for each cell, so the
// comparison of the two searches runs on the first row of letters.
void BM_SweepBandIndexedAndUnindexed(benchmark::State& state) {
  Prepare();
  std::vector<TElementRec> path = LetterRecords();
  const size_t letters = size_t(state.range(0));
  path.resize(std::min(path.size(), letters * (kLetterPoints + 1)));
  auto profile = std::make_unique<TProfileTableRec>();
  LoadProfileHeights(kProfilePreviewFile, profile->Heights, profile->Length, profile->EndHeight,
                     profile->Step);
  auto indexed = EmptyRaster();
  auto unindexed = EmptyRaster();
  if (!indexed || !unindexed) return state.SkipWithError("raster refused");
  Times a, b;
  for (auto _ : state) {
    FillRaster(*indexed, kEmpty);
    FillRaster(*unindexed, kEmpty);
    PendingErrorCode = 0;
    Timed(a, [&] {
      SweepProfileBand(path, int32_t(path.size()), 0, 0, 0.0f, 0, *profile, *indexed);
    });
    Timed(b, [&] {
      SweepProfileBandUnindexed(path, int32_t(path.size()), 0, 0, 0.0f, 0, *profile, *unindexed);
    });
  }
  PairCounters(state, "unindexed", b, "indexed", a, "index_speedup");
  state.counters["records"] = double(path.size());
  state.counters["differing_cells"] = double(DifferentCells(*indexed, *unindexed));
  state.counters["filled_Mcells"] = double(FilledCells(*indexed)) / 1e6;
}
BENCHMARK(BM_SweepBandIndexedAndUnindexed)->Arg(kGrid)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1);

void BM_SweepBandLetters(benchmark::State& state) {
  Prepare();
  const std::vector<TElementRec> path = LetterRecords();
  auto profile = std::make_unique<TProfileTableRec>();
  LoadProfileHeights(kProfilePreviewFile, profile->Heights, profile->Length, profile->EndHeight,
                     profile->Step);
  auto raster = EmptyRaster();
  if (!raster) return state.SkipWithError("raster refused");
  for (auto _ : state) {
    state.PauseTiming();
    FillRaster(*raster, kEmpty);
    PendingErrorCode = 0;
    state.ResumeTiming();
    SweepProfileBand(path, int32_t(path.size()), 0, 0, 0.0f, 0, *profile, *raster);
  }
  state.counters["filled_Mcells"] = double(FilledCells(*raster)) / 1e6;
}
BENCHMARK(BM_SweepBandLetters)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// --- The contour offset relief -------------------------------------------------------------

void WriteRingRelief() {
  TReliefHeader h{};
  FillReliefHeader(h, kSide, kSide, 0, 0, kCell, kCell, kHeightStep, 0, 0, 0, "bench");
  FILE* f = std::fopen(CurrentReliefName().c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&h, sizeof h, 1, f);
  const std::vector<int16_t> row(kSide, 0);
  for (int r = 0; r < kSide; ++r) std::fwrite(row.data(), 2, row.size(), f);
  std::fclose(f);
}

// The outlines as the command leaves them: reduced and oriented, outer
// contours counter-clockwise, so the rings grow outward. False when the
// outline could not be prepared.
bool PrepareRings() {
  static const bool ready = [] {
    Prepare();
    WriteRingRelief();
    SaveWorkRecords(kSelectionFileName, LetterRecords());
    if (!PrepareOffsetOutline(1)) return false;
    SaveWorkRecords("RINGOUTLINE.TMP", LoadWorkRecords<TElementRec>(kSelectionFileName));
    return true;
  }();
  return ready;
}

void RunRings() {
  // The engine works on the selection file; it gets the outline anew.
  SaveWorkRecords(kSelectionFileName, LoadWorkRecords<TElementRec>("RINGOUTLINE.TMP"));
  PendingErrorCode = 0;
  ComputeContourOffsetRelief(kRingProfile, 0, 1, 0, 0.0f, 4);
  if (PendingErrorCode != 0) std::abort();
}

// The ring distances of the profile as the command reads it.
std::vector<float> RingDistances() {
  auto table = std::make_unique<TProfileTableRec>();
  LoadProfileTable(kRingProfile, *table, 1.0f, 1.0f);
  return OffsetRingDistances(kCell, kCell, table->Length);
}

#ifdef ZARN_HAVE_POLYCLIPPING
constexpr double kScale = 100000.0;  // 0.01 micron units

ClipperLib::Paths ClipperLetters() {
  const std::vector<TElementRec> outline = LoadWorkRecords<TElementRec>("RINGOUTLINE.TMP");
  ClipperLib::Paths paths;
  for (const TElementRec& r : outline) {
    if (r.Op == kOpMove || paths.empty()) paths.emplace_back();
    paths.back().push_back({ClipperLib::cInt(std::llround(double(r.X) * kScale)),
                            ClipperLib::cInt(std::llround(double(r.Y) * kScale))});
  }
  return paths;
}

size_t RunClipperRings(const ClipperLib::Paths& paths) {
  size_t points = 0;
  for (const float d : RingDistances()) {
    // Round corners as fine as the engine's arcs (steps of at most 25
    // degrees at the ring's distance).
    const double tolerance = d * (1 - std::cos(12.5 * std::numbers::pi / 180)) * kScale;
    ClipperLib::ClipperOffset co(2.0, tolerance);
    co.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths out;
    co.Execute(out, double(d) * kScale);
    for (const auto& p : out) points += p.size();
    benchmark::DoNotOptimize(out.data());
  }
  return points;
}
#endif

// The cells of the current relief above 0: the rings merged (the relief
// starts flat at 0).
size_t RaisedReliefCells() {
  FILE* f = std::fopen(CurrentReliefName().c_str(), "rb");
  if (f == nullptr) return 0;
  std::vector<int16_t> row(kSide);
  size_t n = 0;
  if (std::fseek(f, kReliefHeaderBytes, SEEK_SET) == 0)
    while (std::fread(row.data(), 2, row.size(), f) == row.size())
      for (const int16_t c : row) n += c > 0;
  std::fclose(f);
  return n;
}

void BM_ContourOffsetReliefLetters(benchmark::State& state) {
  if (!PrepareRings()) return state.SkipWithError("the outline was not prepared");
  if (RingDistances().size() != size_t(kRings)) return state.SkipWithError("not 20 rings");
  for (auto _ : state) RunRings();
  state.counters["rings"] = double(RingDistances().size());
  state.counters["raised_Mcells"] = double(RaisedReliefCells()) / 1e6;
}
BENCHMARK(BM_ContourOffsetReliefLetters)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(2);

#ifdef ZARN_HAVE_POLYCLIPPING
void BM_ContourOffsetReliefOverClipper(benchmark::State& state) {
  if (!PrepareRings()) return state.SkipWithError("the outline was not prepared");
  const ClipperLib::Paths paths = ClipperLetters();
  Times relief, clipper;
  size_t points = 0;
  for (auto _ : state) {
    Timed(relief, RunRings);
    Timed(clipper, [&] { points = RunClipperRings(paths); });
  }
  PairCounters(state, "relief", relief, "clipper", clipper, "ratio");
  state.counters["clipper_points"] = double(points);
}
BENCHMARK(BM_ContourOffsetReliefOverClipper)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(2);
#endif

}  // namespace
