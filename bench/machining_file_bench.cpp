// The machining file of a sign: 200 letters of the default stroke font in
// ten text lines on one layer, and a frame cut out around them on another,
// both with a V-cutter of a changer station, in three passes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_window.h"
#include "fonts/font_file.h"
#include "fonts/text_line_file.h"
#include "fonts/text_records.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/engine_files.h"
#include "machining/tool_table.h"
#include "platform/audio.h"
#include "platform/window.h"
#include "toolpaths/machining_file.h"

namespace {

using namespace zarn;

constexpr int kLines = 10;
constexpr int kLettersPerLine = 20;

class Sign {
 public:
  Sign() {
    namespace fs = std::filesystem;
    folder_ = fs::temp_directory_path() / ("zarn-bench-job-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    fs::current_path(folder_);
    ProgramFolder = WorkFolder = folder_.string() + "/";
    // One main window a process, whichever benchmark opens it first.
    bench::EnsureMainWindow();
    WriteDefaultSettings();
    // The texts (the status line shows them) and the default font.
    for (const char* name : {"ZARN.TX0", "G1500010.ZZE"})
      fs::copy_file(fs::path(ZARN_BENCH_SHIPPED) / name, folder_ / name);
    OpenTextFile();
    InitFontUnit();
    WorkArea = TBoxRec{{kOpBoxMin, -20, -20}, {kOpBoxMax, 220, 120}};
    HighestLayer = 15;

    // A V-cutter of 60 degrees with a small flat, 0.5 deep in passes of 0.2.
    TToolRec v{};
    InitToolRec(v, 1);
    v.Station = 1;
    v.TipRadius = 0.1f;
    v.FlankAngle = 30.0f;
    v.ShaftRadius = 3.0f;
    v.PlungeDepth = 0.5f;
    v.PassDepth = 0.2f;
    v.FeedXY = 1.0f;
    v.PlungeFeed = 0.5f;
    SetToolRec(v, 0);
    SetToolRec(v, 1);

    NewSign();
    const std::string text = "ZARN ENGRAVES SIGNS ";
    for (int k = 0; k < kLines; ++k) {
      TTextLineRec line{};
      ReadSection(38, &line, sizeof line);
      SetTextLineText(line, text.substr(0, kLettersPerLine));
      line.X = 100.0f;
      line.Y = 100.0f - 10.0f * float(k);
      line.Height = 7.0f;
      line.Layer = 1;
      StoreTextLine(int16_t(k + 1), line, TTextFrameRec{});
    }
    // The frame, cut out outside.
    std::string name;
    LayerFileName(0, name);
    SaveWorkRecords(name, std::vector<TElementRec>{{kOpMove, -10, -10, -2},
                                                   {kOpDraw, 210, -10, 0},
                                                   {kOpDraw, 210, 110, 0},
                                                   {kOpDraw, -10, 110, 0},
                                                   {kOpDraw, -10, -10, 0}});
    LayerFileName(1, name);
    SaveWorkRecords(name, std::vector<TElementRec>{});
  }
  ~Sign() {
    FreeFontData();
    CloseTextFile();
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(folder_, ec);
  }

 private:
  std::filesystem::path folder_;
};

void BM_MachiningFileOfASign(benchmark::State& state) {
  static Sign sign;
  uint8_t order[kLayerOrderSize];
  std::fill(std::begin(order), std::end(order), kLayerOrderEnd);
  order[0] = 0;
  order[1] = 1;
  int64_t records = 0;
  for (auto _ : state) {
    // The headless window rests 2 ms in a poll once 200 polls in a row found
    // nothing; a real window always has some event waiting now and then.
    state.PauseTiming();
    platform::PostMessageTo(MainWindow, platform::kMsgMouseMove, 0, 0);
    PumpMessages();
    state.ResumeTiming();
    BuildMachiningFile(kTextLineFileName, "JOB.TMP", order, true, true);
    records = CountElementRecords("JOB.TMP");
  }
  if (PendingErrorCode > 0) {
    const std::string why = "the machining file reported code " + std::to_string(PendingErrorCode);
    state.SkipWithError(why.c_str());
  }
  state.counters["records"] = double(records);
  state.counters["letters"] = kLines * kLettersPerLine;
}
BENCHMARK(BM_MachiningFileOfASign)->Unit(benchmark::kMillisecond);

}  // namespace
