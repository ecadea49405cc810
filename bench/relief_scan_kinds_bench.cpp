// The scan-filled construction kinds on a 2000 x 2000 relief of 0.05 mm
// cells: the profile line over letter outlines of 2000 segments in all,
// with column steps 1 and 4, against the floor of the same scan setting a
// constant per cell (ScanFillContour); and the line blend over the relief.
// Each run creates the construction raster, fills it and merges it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/folders.h"
#include "foundation/texts.h"
#include "relief/construct/line_blend.h"
#include "relief/construct/profile_line.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/raster/scan_fill.h"
#include "bench_window.h"
#include "letter_outline.h"

namespace {

using namespace zarn;

// The relief measures 2000 * 0.05 = 100 mm each way, which is the range the letter centres and the
// blend line below are placed in.
constexpr uint16_t kSide = 2000;
constexpr float kCell = 0.05f;
constexpr uint8_t kAdd = 4;

// Set by Prepare with a closing slash, so that a file name can be appended directly; empty until
// then.
std::string folder;

void WriteRelief() {
  TReliefHeader h{};
  FillReliefHeader(h, kSide, kSide, 0, 0, kCell, kCell, 0.001f, 0, 0, 0, "bench");
  const std::vector<int16_t> row(kSide, 0);
  FILE* f = std::fopen(CurrentReliefName().c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&h, sizeof h, 1, f);
  for (int r = 0; r < kSide; ++r) std::fwrite(row.data(), 2, row.size(), f);
  std::fclose(f);
}

// Opening with "wb" drops the previous selection, so each benchmark writes its own records before
// its loop.
void WriteRecords(const std::vector<TElementRec>& records) {
  FILE* f = std::fopen(kSelectionFile, "wb");
  if (f == nullptr) return;
  std::fwrite(records.data(), sizeof(TElementRec), records.size(), f);
  std::fclose(f);
}

// 20 letters of 100 segments each, twice the shared letter's size, on a
// grid of 5 x 4 over the relief.
std::vector<TElementRec> Letters() {
  std::vector<TElementRec> r;
  for (int n = 0; n < 20; ++n) {
    // n % 5 gives the column and the integer division n / 5 the row: letter 7 gets the offset (50,
    // 37).
    const double cx = 10 + 20 * (n % 5), cy = 12 + 25 * (n / 5);
    const bench::Outline o = bench::LetterOutline(0, 0, n, 100);
    // Counting up to and including o.size() wraps the last step back to the first point and closes
    // the outline: 100 points give one move and 100 draws.
    for (size_t i = 0; i <= o.size(); ++i) {
      const auto& [x, y] = o[i % o.size()];
      r.push_back({uint8_t(i == 0 ? kOpMove : kOpDraw), float(cx + 2 * x), float(cy + 2 * y), 0});
    }
  }
  return r;
}

// The profile is one straight fall from top at distance 0 to height 0 at length. The file lands in
// the current directory, which Prepare has switched to folder by then, so the returned path names
// the same file.
std::string WriteProfile(const std::string& name, float top, float length) {
  const TProfilePointRec p[2] = {{kOpMove, 0, top}, {kOpDraw, length, 0}};
  FILE* f = std::fopen(name.c_str(), "wb");
  if (f != nullptr) {
    std::fwrite(p, sizeof p, 1, f);
    std::fclose(f);
  }
  return folder + name;
}

// The library may enter a benchmark function several times, hence the guard; a second copy_file
// would throw because its target exists. The directory and the folder names are set before the
// relief and the profiles are written, since those writes rely on them.
void Prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("zarn-scan-kinds-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  folder = dir.string() + "/";
  SilentMode = 1;
  ProgramFolder = WorkFolder = folder;
  FileMode = 2;
  bench::EnsureMainWindow();
  std::filesystem::copy_file(std::filesystem::path(ZARN_BENCH_SHIPPED) / "ZARN.TX0",
                             dir / "ZARN.TX0");
  OpenTextFile();
  WriteRelief();
  WriteProfile("P0.PLI", 2, 20);
  WriteProfile("P1.PLI", 4, 10);
}

void BM_ProfileLine(benchmark::State& state) {
  Prepare();
  WriteRecords(Letters());
  TRidgeLine ridge;
  ridge.P1 = {10, 10, 50};
  ridge.P2 = {10, 90, 50};
  for (auto _ : state) {
    PendingErrorCode = 0;
    ComputeProfileLine(kAdd, 0, ridge, uint8_t(state.range(0)), 0, 2.0f);
  }
}

// Creation of the raster, loading of the selection and the finish stay inside the loop, because
// the profile line's time contains the same work; what differs is how the height of a cell is
// found.
void BM_ScanFillFloor(benchmark::State& state) {
  Prepare();
  const std::vector<TElementRec> letters = Letters();
  WriteRecords(letters);
  for (auto _ : state) {
    PendingErrorCode = 0;
    TReliefRaster raster;
    int32_t keep = 0;
    ReliefRasterCreate(raster, keep);
    std::vector<TElementRec> records;
    TBoxRec box{};
    int32_t count = 0;
    LoadSelectionWithBox(records, box, count);
    int32_t row = 0;
    ScanFillContour(raster, row, records, count, box, 100, true, false);
    ReliefRasterFinish(raster, keep, kAdd);
  }
}

void BM_LineBlend(benchmark::State& state) {
  Prepare();
  // Replaces the letters in the selection file with a single segment of 90 mm, halfway up the
  // relief.
  WriteRecords({{kOpMove, 5, 50, 0}, {kOpDraw, 95, 50, 0}});
  for (auto _ : state) {
    PendingErrorCode = 0;
    ComputeLineBlend(folder + "P0.PLI", folder + "P1.PLI", kAdd, 0, 0.0f);
  }
}

}  // namespace

// One iteration per repetition: each column step is reported from three single runs.
BENCHMARK(BM_ProfileLine)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ScanFillFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_LineBlend)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
