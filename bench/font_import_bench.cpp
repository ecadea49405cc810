// The automatic kerning of the shipped font G1500010.ZZE, and the Type 1
// import of NimbusSans-Regular (fonts-urw-base35) beside FreeType loading
// every glyph of the same font as a yardstick.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench_window.h"
#include "fonts/auto_kerning.h"
#include "fonts/font_editor.h"
#include "fonts/font_file.h"
#include "fonts/type1_import.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "platform/audio.h"
#include "platform/window.h"

namespace {

namespace fs = std::filesystem;
using namespace zarn;

constexpr const char* kNimbus = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";

// The folder, window and settings are set up on the first call only; later calls just return the
// path. Being the current folder, it is also where the bare font name used below leads.
fs::path BenchFolder() {
  static fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / ("zarn-bench-fonts-" + std::to_string(::getpid()));
    fs::create_directories(f);
    fs::current_path(f);
    ProgramFolder = WorkFolder = f.string() + "/";
    // One main window a process, whichever benchmark opens it first.
    bench::EnsureMainWindow();
    WriteDefaultSettings();
    return f;
  }();
  return folder;
}

void BM_AutoKerningShippedFont(benchmark::State& state) {
  const fs::path folder = BenchFolder();
  for (auto _ : state) {
    state.PauseTiming();
    // The font is copied and loaded afresh, untimed, so that each pass kerns the shipped data and
    // not the result of the pass before. From the second pass on the copy already exists, and
    // without overwrite_existing copy_file would throw.
    fs::copy_file(fs::path(ZARN_BENCH_SHIPPED) / "G1500010.ZZE", folder / "G1500010.ZZE",
                  fs::copy_options::overwrite_existing);
    InitFontUnit();
    TFontEditState s;
    s.FontPath = "G1500010.ZZE";
    s.FontState = 1;
    LoadFontFile(s.FontPath);
    state.ResumeTiming();
    RunAutoKerning(s, 0.2f);
  }
}
BENCHMARK(BM_AutoKerningShippedFont)->Unit(benchmark::kMillisecond);

void BM_Type1ImportNimbusSans(benchmark::State& state) {
  BenchFolder();
  std::ifstream in(kNimbus, std::ios::binary);
  if (!in) {
    state.SkipWithError("fonts-urw-base35 is not installed");
    return;
  }
  // The file is read into memory once, so the loop times the import and not the disk. The extra
  // parentheses keep this from being parsed as a function declaration.
  const std::string pfb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state) {
    TType1Font font;
    ReadType1Metrics(font, nullptr, nullptr);
    ReadType1Outlines(font, pfb);
    benchmark::DoNotOptimize(Type1FontFileBytes(font, "NimbusSans", kType1FirstSpareSlot - 32));
  }
}
BENCHMARK(BM_Type1ImportNimbusSans)->Unit(benchmark::kMillisecond);

// The face is opened once outside the loop, so only glyph loading is timed, whereas the import
// above starts from the raw bytes in every pass.
void BM_FreeTypeLoadsEveryNimbusGlyph(benchmark::State& state) {
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, kNimbus, 0, &face) != 0) {
    state.SkipWithError("fonts-urw-base35 is not installed");
    return;
  }
  for (auto _ : state) {
    // FT_LOAD_NO_SCALE leaves outlines in font units, which is why no character size has to be set
    // on the face first.
    for (FT_Long g = 0; g < face->num_glyphs; ++g)
      benchmark::DoNotOptimize(FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING));
  }
  // The face goes before the library, since FT_Done_FreeType also destroys the faces still open in
  // it.
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeLoadsEveryNimbusGlyph)->Unit(benchmark::kMillisecond);

}  // namespace
