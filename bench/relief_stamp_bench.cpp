// The relief stamp, the slice of a relief into a 1-bit raster and the
// height-contour lines, each beside its yardstick:
// - StampReliefFile of a 2000 x 2000 relief file into a 4000 x 4000
//   construction raster at S = (2, 2, 1), theta = 30 degrees, beside
//   OpenCV's warpAffine with INTER_LINEAR of the same grid (goal: within 3
//   times, the stamp also reads its rows from the file);
// - SliceReliefToScan of a 4000 x 4000 relief (32 MB) beside fread of the
//   same file (goal: at least half the floor's MB/s);
// - ReliefContourLines of a 4000 x 4000 relief (reduced by 50 for tracing):
//   the time alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#ifdef ZARN_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

#include "foundation/checked_files.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "relief/construct/relief_stamp.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/module/relief_kind_routines.h"
#include "relief/texture/relief_slicing.h"

namespace {

using namespace zarn;

std::string Folder() {
  static const std::string folder = [] {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zarn-relief-stamp-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    SilentMode = 1;
    ProgramFolder = WorkFolder = dir.string() + "/";
    return WorkFolder;
  }();
  return folder;
}

// A dome over a ramp, rows top first, 1 mm cells, step 0.01.
std::vector<int16_t> Cells(int side) {
  std::vector<int16_t> cells(size_t(side) * size_t(side));
  const double half = side / 2.0;
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      const double dx = (c - half) / half, dy = (r - half) / half;
      const double dome = std::max(0.0, 1.0 - dx * dx - dy * dy);
      cells[size_t(r) * size_t(side) + size_t(c)] = int16_t(c + 6000.0 * std::sqrt(dome));
    }
  return cells;
}

const std::string& ReliefFile(int side) {
  static std::string names[2];
  std::string& name = names[side == 2000 ? 0 : 1];
  if (!name.empty()) return name;
  name = Folder() + "stamp" + std::to_string(side) + ".tmr";
  const std::vector<int16_t> cells = Cells(side);
  int16_t least = 32767, greatest = -32767;
  for (int16_t v : cells) {
    least = std::min(least, v);
    greatest = std::max(greatest, v);
  }
  TReliefHeader h{};
  FillReliefHeader(h, uint16_t(side), side, least, greatest, 1.0f, 1.0f, 0.01f, 0, 0, 0, "B");
  FILE* f = std::fopen(name.c_str(), "wb");
  std::fwrite(&h, sizeof h, 1, f);
  std::fwrite(cells.data(), 2, cells.size(), f);
  std::fclose(f);
  return name;
}

TElementRec Vec(float x, float y, float z) {
  TElementRec r{};
  r.X = x;
  r.Y = y;
  r.Z = z;
  return r;
}

constexpr float kTheta = float(std::numbers::pi / 6);
const TElementRec kP = Vec(1500, 100, 0);

void BM_StampReliefFile(benchmark::State& state) {
  const std::string& source = ReliefFile(2000);
  TReliefRaster target;
  FillReliefHeader(target.Header, 4000, 4000, 0, 0, 1.0f, 1.0f, 0.01f, 0, 0, 0, "T");
  AllocRasterRows(target);
  TReliefBox E;
  ReliefFileBox(source, E);
  for (auto _ : state) {
    FillRaster(target, kEmptyReliefCell);
    int32_t row = 0;
    StampReliefFile(target, row, kP, 0, E, source, Vec(2, 2, 1), kTheta);
    benchmark::DoNotOptimize(target.Rows[2000][2000]);
  }
  FreeRaster(target);
}
BENCHMARK(BM_StampReliefFile)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef ZARN_HAVE_OPENCV
void BM_WarpAffinePeer(benchmark::State& state) {
  const std::vector<int16_t> cells = Cells(2000);
  // The peer gets the grid in memory, bottom row first as the stamp sees it.
  cv::Mat source(2000, 2000, CV_16S);
  for (int r = 0; r < 2000; ++r)
    std::copy_n(cells.data() + size_t(1999 - r) * 2000, 2000, source.ptr<int16_t>(r));
  // Target cell (i, j) samples source ((R(-theta) (i - P) ) / 2).
  const double c = std::cos(kTheta), s = std::sin(kTheta);
  cv::Mat inverse = (cv::Mat_<double>(2, 3) << c / 2, s / 2, -(c * kP.X + s * kP.Y) / 2,
                     -s / 2, c / 2, (s * kP.X - c * kP.Y) / 2);
  cv::Mat target(4000, 4000, CV_16S);
  for (auto _ : state) {
    cv::warpAffine(source, target, inverse, target.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_CONSTANT, cv::Scalar(-32767));
    benchmark::DoNotOptimize(target.ptr<int16_t>(2000)[2000]);
  }
}
BENCHMARK(BM_WarpAffinePeer)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

void BM_SliceReliefToScan(benchmark::State& state) {
  const std::string& relief = ReliefFile(4000);
  const std::string scan = Folder() + "slice.tmp";
  for (auto _ : state) SliceReliefToScan(relief, scan, 0, 20.0f);
  state.SetBytesProcessed(int64_t(state.iterations()) * (128 + 4000LL * 4000 * 2));
}
BENCHMARK(BM_SliceReliefToScan)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SliceFreadFloor(benchmark::State& state) {
  const std::string& relief = ReliefFile(4000);
  std::vector<char> buffer(size_t(1) << 20);
  for (auto _ : state) {
    FILE* f = std::fopen(relief.c_str(), "rb");
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0)
      benchmark::DoNotOptimize(buffer[n - 1]);
    std::fclose(f);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * (128 + 4000LL * 4000 * 2));
}
BENCHMARK(BM_SliceFreadFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReliefContourLines(benchmark::State& state) {
  const std::string& relief = ReliefFile(4000);
  InstallReliefKindRoutines();
  for (auto _ : state) ReliefContourLines(relief);
}
BENCHMARK(BM_ReliefContourLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
