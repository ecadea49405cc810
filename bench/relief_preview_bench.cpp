// The preview reliefs: a zig-zag tool path of 10,000 segments cut with a
// ball of 3 mm diameter into 2000 x 2000 cells of 0.05 mm, beside the floor
// of writing every cell the tool sweeps once; and 1,000,000 facets
// rasterised into 400 x 400 cells.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_window.h"
#include "foundation/checked_files.h"
#include "foundation/folders.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "relief/construct/toolpath_preview.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/relief_raster.h"

namespace {

using namespace zarn;

// 2000 cells of 0.05 mm span 100 mm. The path's literals 0.5 and 99.5 and its 100 rows are fitted
// to that span, so a change to either constant has to be carried through to them.
constexpr int kCells = 2000;
constexpr float kCell = 0.05f;
constexpr int kRows = 100;          // zig-zag rows, 1 mm apart
constexpr int kSegmentsPerRow = 99; // plus one step to the next row

// Keeps a benchmark's files in a temporary directory for as long as the object lives. Declare it
// before the paths are built and pass it by reference: the destructor of a copy would delete the
// directory while the original still uses it.
class Folder {
 public:
  Folder() {
    namespace fs = std::filesystem;
    folder_ = fs::temp_directory_path() / ("zarn-bench-preview-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    // The old folders are saved before anything is changed, since the destructor puts back exactly
    // these values.
    previous_ = fs::current_path();
    savedProgram_ = ProgramFolder;
    savedWork_ = WorkFolder;
    fs::current_path(folder_);
    ProgramFolder = WorkFolder = folder_.string() + "/";
    bench::EnsureMainWindow();
    WriteDefaultSettings();
  }
  ~Folder() {
    // Errors go into ec because an exception leaving a destructor would end the program. The
    // working directory is left before it is removed.
    std::error_code ec;
    // The benchmarks after this one find the folders as they were.
    std::filesystem::current_path(previous_, ec);
    ProgramFolder = savedProgram_;
    WorkFolder = savedWork_;
    std::filesystem::remove_all(folder_, ec);
  }
  std::string Path(const char* name) const { return (folder_ / name).string(); }

 private:
  std::filesystem::path folder_, previous_;
  std::string savedProgram_, savedWork_;
};

void MakeRaster(TReliefRaster& raster) {
  FillReliefHeader(raster.Header, kCells, kCells, 0, 0, kCell, kCell, 0.001f, 0, 0, 0, "B");
  AllocRasterRows(raster);
  FillRaster(raster, kEmptyReliefCell);
}

// Writes the path as bare records and returns the file's name. The rows run alternately right and
// left, so the tool never travels back without cutting.
std::string ZigZag(const Folder& f) {
  std::vector<TElementRec> path = {
      {150, 1.5f, 0, 0}, {151, 1.5f, 0, 0}, {156, 100, 1.0f, 5}, {157, 10000, 0, 1}};
  path.push_back({kOpMove, 0.5f, 0.5f, 5});
  for (int r = 0; r < kRows; ++r) {
    const float y = 0.5f + r;
    for (int s = 1; s <= kSegmentsPerRow; ++s) {
      // Row 0 draws x from 1.5 to 99.5, row 1 from 98.5 back to 0.5; each starts where the step
      // before it ended.
      const float x = (r % 2 == 0) ? 0.5f + s : 99.5f - s;
      path.push_back({kOpDraw, x, y, 0});
    }
    // The last row has no step after it, which gives 100 * 100 - 1 = 9999 segments.
    if (r + 1 < kRows) path.push_back({kOpDraw, (r % 2 == 0) ? 99.5f : 0.5f, y + 1, 0});
  }
  const std::string name = f.Path("zigzag.tmp");
  // The stream is a temporary, so the file is flushed and closed by the end of this statement,
  // before a reader opens it.
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(path.data()),
             std::streamsize(path.size() * sizeof(TElementRec)));
  return name;
}

void BM_ToolPathToRelief(benchmark::State& state) {
  Folder f;
  const std::string path = ZigZag(f);
  for (auto _ : state) {
    state.PauseTiming();
    TReliefRaster raster;
    // A fresh raster each round, made with the clock stopped: a second cut into the same cells
    // would start from finished work.
    MakeRaster(raster);
    TToolRec tool{};
    bool abort = false;
    int32_t row = 0;
    state.ResumeTiming();
    ToolPathToRelief(raster, tool, path, abort, 0, 0, TBoxRec{}, row);
    // A walk cut short would pass for a fast one.
    if (abort) state.SkipWithError("the walk was aborted");
  }
  state.counters["segments"] = kRows * (kSegmentsPerRow + 1) - 1;
}
BENCHMARK(BM_ToolPathToRelief)->Unit(benchmark::kMillisecond);

// The floor: every cell the ball sweeps (the whole 100 x 100 mm) written
// once with the greater of its value and a height.
void BM_SweptCellsWrittenOnce(benchmark::State& state) {
  TReliefRaster raster;
  // One raster serves all rounds, because repeating the same maximum leaves the cells unchanged.
  MakeRaster(raster);
  for (auto _ : state) {
    for (int r = 0; r < kCells; ++r) {
      int16_t* cells = raster.Rows[size_t(r)].get();
      // The heights repeat every 1024 columns: column 1500 gets 476.
      for (int c = 0; c < kCells; ++c) cells[c] = std::max<int16_t>(cells[c], int16_t(c & 1023));
    }
    // Nothing reads the raster afterwards, so this keeps the compiler from dropping the stores.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SweptCellsWrittenOnce)->Unit(benchmark::kMillisecond);

void BM_FacetPreviewRelief(benchmark::State& state) {
  Folder f;
  // A wavy surface over 100 x 100 mm of 707 x 707 squares: 999,698 facets.
  constexpr int kGrid = 707;
  std::vector<TElementRec> facets;
  facets.reserve(size_t(kGrid - 1) * (kGrid - 1) * 6);
  // Heights run from 0 to 4.9 and so stay inside the box's 0 to 5; i = 10, j = 0 gives 70 % 50 /
  // 10 = 2.0.
  auto z = [](int i, int j) { return float((i * 7 + j * 3) % 50) / 10.0f; };
  // kGrid counts points, so a side has 706 squares of about 0.14 mm.
  const float s = 100.0f / (kGrid - 1);
  for (int i = 0; i + 1 < kGrid; ++i)
    for (int j = 0; j + 1 < kGrid; ++j) {
      const TElementRec a{kOpDraw3D, i * s, j * s, z(i, j)};
      const TElementRec b{kOpDraw3D, (i + 1) * s, j * s, z(i + 1, j)};
      const TElementRec c{kOpDraw3D, (i + 1) * s, (j + 1) * s, z(i + 1, j + 1)};
      const TElementRec d{kOpDraw3D, i * s, (j + 1) * s, z(i, j + 1)};
      // Both facets share the diagonal a-c and turn the same way round.
      for (const TElementRec& v : {a, b, c, a, c, d}) facets.push_back(v);
    }
  const std::string name = f.Path("facets.tmp");
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(facets.data()),
             std::streamsize(facets.size() * sizeof(TElementRec)));
  const TBox3DRec box{{kOpBoxMin, 0, 0, 0}, {kOpBoxMax, 100, 100, 5}};
  const TElementRec centre{kOpDraw3D, 50, 50, 2.5f};
  for (auto _ : state) {
    FacetPreviewRelief(name, box, centre, 400, 400, 0, 0, 0, f.Path("PREV.TMR"));
    if (PendingErrorCode != 0) state.SkipWithError("the facet preview failed");
  }
  state.counters["facets"] = double(facets.size() / 3);
}
BENCHMARK(BM_FacetPreviewRelief)->Unit(benchmark::kMillisecond);

}  // namespace
