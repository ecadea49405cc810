// Drawing a drawing of 1,000,000 element records into the framebuffer, as
// every zoom, wheel step and repaint does for each visible layer.
//
// The drawing: 10,000 closed contours of 100 records each (a move and 99
// draws round a small polygon) spread over the 100 x 100 mm work area;
// every tenth contour starts with a lifted move, so that it is drawn as a
// dashed pen-up run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_window.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "platform/audio.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "ui/element_display.h"
#include "ui/screen_palette.h"
#include "ui/world_view.h"

namespace {

using namespace zarn;

constexpr int kContours = 10000;
constexpr int kPointsPerContour = 100;
constexpr TBoxRec kBox100{{1, 0.0f, 0.0f}, {5, 100.0f, 100.0f}};

class Drawing {
 public:
  Drawing() {
    namespace fs = std::filesystem;
    folder_ = fs::temp_directory_path() / ("zarn-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    fs::current_path(folder_);
    ProgramFolder = WorkFolder = folder_.string() + "/";

    // One main window a process, whichever benchmark opens it first.
    bench::EnsureMainWindow();
    GetClientSize(ScreenLastColumn, ScreenLastRow);
    SetFullViewPort();
    LayerListArea = TScreenAreaRec{0, 0, 51, 0, 51};
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
    PointSymbolMode = 1;
    FastPathPixelLimit = 16000;
    PolylineRunLimit = 8000;
    WorkArea = kBox100;
    HighestLayer = 31;
    BackgroundColour = 261;

    std::vector<TElementRec> records;
    records.reserve(size_t(kContours) * kPointsPerContour);
    uint32_t seed = 2024;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return float(seed >> 8) / float(1u << 24);
    };
    for (int c = 0; c < kContours; ++c) {
      const float cx = 5.0f + 90.0f * next(), cy = 5.0f + 90.0f * next();
      const float r = 0.5f + 4.0f * next();
      const float lift = c % 10 == 0 ? -1.0f : 0.0f;
      for (int i = 0; i < kPointsPerContour; ++i) {
        const float a = 6.2831853f * float(i) / float(kPointsPerContour - 1);
        records.push_back(TElementRec{uint8_t(i == 0 ? 11 : 10), cx + r * std::cos(a),
                                      cy + r * std::sin(a), i == 0 ? lift : -1.0f});
      }
    }
    LayerFileName(0, name_);
    std::ofstream out(name_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(records.data()),
              std::streamsize(records.size() * sizeof(TElementRec)));
  }
  ~Drawing() {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(folder_, ec);
  }
  const std::string& name() const { return name_; }

 private:
  std::filesystem::path folder_;
  std::string name_;
};

Drawing& TheDrawing() {
  static Drawing drawing;
  return drawing;
}

void Run(benchmark::State& state, const TBoxRec& view, uint8_t flags) {
  const std::string& name = TheDrawing().name();
  FitViewToBox(view);
  // An error a benchmark before left is not the drawing's.
  PendingErrorCode = 0;
  for (auto _ : state) {
    // The headless window rests 2 ms in a poll once 200 polls in a row found
    // nothing, as if the program were idle; a real window always has some
    // event. One message per drawing keeps the Escape tests at their cost.
    state.PauseTiming();
    platform::PostMessageTo(MainWindow, platform::kMsgMouseMove, 0, 0);
    PumpMessages();
    state.ResumeTiming();
    DrawElementFile(name, platform::kRop2CopyPen, 3, flags);
    benchmark::ClobberMemory();
  }
  if (PendingErrorCode != 0) state.SkipWithError("the drawing reported an error");
  state.SetItemsProcessed(state.iterations() * int64_t(kContours) * kPointsPerContour);
}

// The whole work area in view: whole runs as device polylines.
void BM_DrawMillionRecordsFast(benchmark::State& state) { Run(state, kBox100, 0); }
// The same through the clipped world pen, record by record.
void BM_DrawMillionRecordsPlain(benchmark::State& state) { Run(state, kBox100, 0x01); }
// Zoomed in on a 10 mm window: most segments are clipped away in world units.
void BM_DrawMillionRecordsZoomedPlain(benchmark::State& state) {
  Run(state, TBoxRec{{1, 45.0f, 45.0f}, {5, 55.0f, 55.0f}}, 0x01);
}

}  // namespace

BENCHMARK(BM_DrawMillionRecordsFast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawMillionRecordsPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawMillionRecordsZoomedPlain)->Unit(benchmark::kMillisecond);
