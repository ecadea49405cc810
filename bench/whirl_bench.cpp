// Whirl milling along 200 letters of the default stroke font (ten lines of
// twenty), and a spiral pocket in each closed letter contour, with a tool
// of tip radius 0.3.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_window.h"
#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "fonts/font_file.h"
#include "fonts/text_line_file.h"
#include "fonts/text_records.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/engine_files.h"
#include "platform/audio.h"
#include "platform/window.h"
#include "signs/sign_render.h"
#include "toolpaths/whirl_paths.h"

namespace {

using namespace zarn;

// Both benchmarks draw on one set of letter strokes that Sign() builds on its first call. The
// constructor prepares a scratch folder with settings and font files, stores the text lines,
// renders them into the selection file and reads the strokes back into memory. One benchmark hands
// the whole stroke list to a single trochoid call; the other writes each closed contour to the
// selection file and runs the pocket on it. The work passes through relative file names and global
// state, so Sign() comes first in each benchmark.
constexpr int kLines = 10;
constexpr int kLettersPerLine = 20;
constexpr float kTip = 0.3f;

class Letters {
 public:
  Letters() {
    namespace fs = std::filesystem;
    folder_ = fs::temp_directory_path() / ("zarn-bench-whirl-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    // Relative names such as WHIRL.TMP and SPIRAL.TMP resolve inside the scratch folder from here
    // on.
    fs::current_path(folder_);
    ProgramFolder = WorkFolder = folder_.string() + "/";
    // One main window a process, whichever benchmark opens it first.
    bench::EnsureMainWindow();
    WriteDefaultSettings();
    for (const char* name : {"ZARN.TX0", "G1500010.ZZE"})
      fs::copy_file(fs::path(ZARN_BENCH_SHIPPED) / name, folder_ / name);
    OpenTextFile();
    InitFontUnit();
    WorkArea = TBoxRec{{kOpBoxMin, -20, -20}, {kOpBoxMax, 220, 120}};
    HighestLayer = 15;
    NewSign();
    // Exactly 20 characters with the three spaces, so the substr below keeps it whole.
    const std::string text = "ZARN WHIRLS O0O DOB8";
    for (int k = 0; k < kLines; ++k) {
      TTextLineRec line{};
      ReadSection(38, &line, sizeof line);
      SetTextLineText(line, text.substr(0, kLettersPerLine));
      line.X = 100.0f;
      // Lines run downwards from Y 100 (k = 0) to Y 10 (k = 9).
      line.Y = 100.0f - 10.0f * float(k);
      line.Height = 7.0f;
      line.Layer = 1;
      StoreTextLine(int16_t(k + 1), line, TTextFrameRec{});
    }
    std::string name;
    LayerFileName(1, name);
    SaveWorkRecords(name, std::vector<TElementRec>{});
    CurrentLayer = 1;
    SelectionActive = 0;
    RenderSignToSelection();
    strokes = LoadWorkRecords<TElementRec>(kSelectionFile);
    // The closed contours of the letters.
    for (size_t i = 0; i < strokes.size(); ++i) {
      // A contour starts at a move and ends before the next one; j stops one past its last record.
      if (strokes[i].Op != kOpMove) continue;
      size_t j = i + 1;
      while (j < strokes.size() && strokes[j].Op != kOpMove) ++j;
      const TElementRec& a = strokes[i];
      const TElementRec& b = strokes[j - 1];
      // A triangle just qualifies: one move and three lines back to the start make 4 records. The
      // end may miss the start by less than 0.01 on each axis.
      if (j - i >= 4 && std::fabs(a.X - b.X) < 0.01f && std::fabs(a.Y - b.Y) < 0.01f)
        closed.emplace_back(strokes.begin() + long(i), strokes.begin() + long(j));
      // The loop's ++i then lands on j, the next move, so no contour is skipped.
      i = j - 1;
    }
  }
  ~Letters() {
    FreeFontData();
    CloseTextFile();
    std::error_code ec;
    // The process leaves the folder before deleting it, and ec takes file system errors that would
    // otherwise throw out of the destructor.
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(folder_, ec);
  }
  std::vector<TElementRec> strokes;
  std::vector<std::vector<TElementRec>> closed;

 private:
  std::filesystem::path folder_;
};

Letters& Sign() {
  static Letters letters;
  return letters;
}

void BM_WhirlMillingAlongLetters(benchmark::State& state) {
  Letters& l = Sign();
  const TWhirlValues v = WhirlValues(kTip, 1.5f, 50.0f, 20.0f, 10.0f, 20.0f);
  int64_t records = 0;
  for (auto _ : state) {
    // Emptied in each iteration, so the record count describes one pass and not their sum.
    CreateEmptyFile("WHIRL.TMP");
    TBoxRec box;
    TrochoidAlongContours(l.strokes.data(), int32_t(l.strokes.size()), 100, -1, box, "WHIRL.TMP",
                          'N', 0.5f, v.VerticalStep, true, v.HorizontalStep, v.LoopRadius);
    records = CountElementRecords("WHIRL.TMP");
  }
  state.counters["records"] = double(records);
  state.counters["input"] = double(l.strokes.size());
}
BENCHMARK(BM_WhirlMillingAlongLetters)->Unit(benchmark::kMillisecond);

void BM_SpiralPocketPerClosedLetter(benchmark::State& state) {
  Letters& l = Sign();
  TWhirlRun run;
  ReadSection(32, &run.Milling, sizeof run.Milling);
  run.Milling.FrameMode = 2;
  run.Milling.Strategy = 4;
  run.TipRadius = kTip;
  run.Depth = 0.5f;
  run.Helix = 'N';
  run.Finishing = 'J';
  run.Colour = -1;
  run.Values = WhirlValues(kTip, 1.5f, 50.0f, 20.0f, 10.0f, 20.0f);
  run.Target = "SPIRAL.TMP";
  int64_t refused = 0;
  for (auto _ : state) {
    CreateEmptyFile("SPIRAL.TMP");
    refused = 0;
    for (const auto& c : l.closed) {
      // The contour reaches the pocket through this file, not as an argument. Overwriting the
      // rendered selection is harmless because the strokes are already in memory. The write counts
      // towards the measured time.
      SaveWorkRecords(kSelectionFile, c);
      TBoxRec box;
      SpiralPocketPaths(run, box);
      if (PendingErrorCode != 0) ++refused;
    }
  }
  state.counters["closed"] = double(l.closed.size());
  state.counters["refused"] = double(refused);
  state.counters["records"] = double(CountElementRecords("SPIRAL.TMP"));
}
BENCHMARK(BM_SpiralPocketPerClosedLetter)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
