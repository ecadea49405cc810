// The relief files on a 4000 x 4000 relief (32 MB), smooth (a dome over a
// ramp with flat margins) and noisy, each beside its yardstick:
// - PackRelief and UnpackPackedRelief beside zlib's compress2 at level 1
//   and uncompress on the same cell bytes (goals: packing at least as fast
//   as zlib level 1, unpacking at least half as fast as inflate; the
//   counters give both file sizes);
// - ReliefToTiff and TiffToRelief (own methods) beside libtiff writing and
//   reading the same 16-bit picture by scanlines (goal: within 1.5 times);
// - DrawCurrentRelief on a 1280 x 800 drawing area in view modes 1, 2 and 3
//   (goals: modes 1 and 2 under 50 ms, mode 3 under 1.5 s).
#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifdef ZARN_HAVE_ZLIB
#include <zlib.h>
#endif

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "relief/model/files/grey_pictures.h"
#include "relief/model/files/packed_relief.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_views.h"
#include "foundation/drawing_device.h"
#include "ui/world_view.h"

namespace {

using namespace zarn;

constexpr uint16_t kSide = 4000;

// The folder is made and entered at the first call only. The name ends in a slash, so callers
// append file names directly.
std::string Folder() {
  static const std::string folder = [] {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zarn-relief-files-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    SilentMode = 1;
    ProgramFolder = WorkFolder = dir.string() + "/";
    return WorkFolder;
  }();
  return folder;
}

// The cells of the two reliefs, rows top first.
std::vector<int16_t> Cells(bool noisy) {
  std::vector<int16_t> cells(size_t(kSide) * kSide);
  // The fixed seed gives the same noise at every call, so the packer and zlib work on identical
  // cells.
  uint32_t seed = 12345;
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) {
      int32_t v = 0;
      if (noisy) {
        // Unsigned arithmetic wraps at 32 bits by definition, which this generator relies on. The
        // next line drops the low eight bits, whose pattern repeats soonest, and maps the rest to
        // -10000..10000.
        seed = seed * 1103515245u + 12345u;
        v = int32_t((seed >> 8) % 20001) - 10000;
      } else if (r >= 400 && r < 3600 && c >= 400 && c < 3600) {
        const double dx = c - 2000.0, dy = r - 2000.0;
        // Outside the radius of 1200 cells the term would turn negative and the root fail; held at
        // 0, it leaves the bare ramp. At the centre the sum is 3200 + 8000 = 11200, well within 16
        // bits.
        const double dome = std::max(0.0, 1.0 - (dx * dx + dy * dy) / (1200.0 * 1200.0));
        v = int32_t((c - 400) * 2 + 8000.0 * std::sqrt(dome));
      }
      cells[size_t(r) * kSide + size_t(c)] = int16_t(v);
    }
  return cells;
}

// An empty name means that the relief is not written yet. The first call for each kind writes the
// file and later calls return the stored name, so benchmarks call this before their loop to keep
// the writing out of the time.
const std::string& ReliefFile(bool noisy) {
  static std::string names[2];
  std::string& name = names[noisy ? 1 : 0];
  if (name.empty()) {
    name = Folder() + (noisy ? "NOISY.ZRL" : "SMOOTH.ZRL");
    TReliefHeader h{};
    FillReliefHeader(h, kSide, kSide, -10000, 16000, 0.1f, 0.1f, 0.01f, 0, 0, 0, "bench");
    const std::vector<int16_t> cells = Cells(noisy);
    FILE* f = std::fopen(name.c_str(), "wb");
    std::fwrite(&h, 1, sizeof h, f);
    std::fwrite(cells.data(), 2, cells.size(), f);
    std::fclose(f);
  }
  return name;
}

void BM_PackRelief(benchmark::State& state) {
  const std::string& source = ReliefFile(state.range(0) != 0);
  const std::string target = Folder() + "OUT.ZRP";
  for (auto _ : state) PackRelief(source, target);
  state.counters["file_bytes"] = double(GetFileSize(target));
  // Counts the unpacked cell bytes, 32,000,000 a pass, as the zlib benchmarks do, so the rates
  // compare whatever the packed size. The cast comes first so that the product is formed in 64
  // bits.
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kSide * kSide);
}
BENCHMARK(BM_PackRelief)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_UnpackPackedRelief(benchmark::State& state) {
  const std::string& source = ReliefFile(state.range(0) != 0);
  const std::string packed = Folder() + (state.range(0) ? "N.ZRP" : "S.ZRP");
  // Packed here under a name of its own, so the benchmark also works when it is run alone.
  PackRelief(source, packed);
  const std::string target = Folder() + "UNPACKED.TMR";
  for (auto _ : state) UnpackPackedRelief(packed, target);
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kSide * kSide);
}
BENCHMARK(BM_UnpackPackedRelief)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#ifdef ZARN_HAVE_ZLIB
// Works from memory to memory, whereas PackRelief also reads and writes files within its time.
void BM_ZlibCompressLevel1(benchmark::State& state) {
  const std::vector<int16_t> cells = Cells(state.range(0) != 0);
  const uLong size = uLong(cells.size() * 2);
  std::vector<Bytef> out(compressBound(size));
  uLongf outSize = 0;
  for (auto _ : state) {
    // On entry this is the room in the buffer, on return the packed length. It is set again for
    // each pass, or the next call would be offered only the length of the last result.
    outSize = uLongf(out.size());
    compress2(out.data(), &outSize, reinterpret_cast<const Bytef*>(cells.data()), size, 1);
  }
  state.counters["file_bytes"] = double(outSize);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_ZlibCompressLevel1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ZlibUncompress(benchmark::State& state) {
  const std::vector<int16_t> cells = Cells(state.range(0) != 0);
  const uLong size = uLong(cells.size() * 2);
  std::vector<Bytef> packed(compressBound(size));
  uLongf packedSize = uLongf(packed.size());
  compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(cells.data()), size, 1);
  std::vector<Bytef> out(size);
  for (auto _ : state) {
    // Room on entry and length on return, as with compress2; the buffer holds exactly the raw cell
    // bytes.
    uLongf outSize = size;
    uncompress(out.data(), &outSize, packed.data(), packedSize);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_ZlibUncompress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

void BM_ReliefToTiff(benchmark::State& state) {
  const std::string& source = ReliefFile(false);
  for (auto _ : state) ReliefToTiff(source, Folder() + "OWN.TIF", 1);
}
BENCHMARK(BM_ReliefToTiff)->Unit(benchmark::kMillisecond);

void BM_TiffToRelief(benchmark::State& state) {
  // Writes the input first, untimed, so that the reading doesn't depend on BM_ReliefToTiff having
  // run.
  ReliefToTiff(ReliefFile(false), Folder() + "OWN.TIF", 1);
  int16_t status = 0;
  for (auto _ : state) TiffToRelief(Folder() + "OWN.TIF", Folder() + "FROMTIFF.TMR", 1, status);
}
BENCHMARK(BM_TiffToRelief)->Unit(benchmark::kMillisecond);

void BM_LibtiffWriteScanlines(benchmark::State& state) {
  const std::vector<int16_t> cells = Cells(false);
  // The cells are already in memory, so the loop times only the conversion and libtiff's writing,
  // without reading a relief.
  std::vector<uint16_t> line(kSide);
  for (auto _ : state) {
    TIFF* t = TIFFOpen((Folder() + "LIB.TIF").c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(kSide));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(kSide));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    // All rows go into one strip.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(kSide));
    for (uint32_t y = 0; y < kSide; ++y) {
      // The shift by 32768 maps signed heights to unsigned grey and keeps their order: -10000
      // becomes 22768 and 0 becomes 32768.
      for (uint32_t x = 0; x < kSide; ++x)
        line[x] = uint16_t(int32_t(cells[size_t(y) * kSide + x]) + 32768);
      TIFFWriteScanline(t, line.data(), y, 0);
    }
    // Closing flushes the data and writes the picture's directory, so it belongs to the time
    // measured.
    TIFFClose(t);
  }
}
BENCHMARK(BM_LibtiffWriteScanlines)->Unit(benchmark::kMillisecond);

// Reads the LIB.TIF that BM_LibtiffWriteScanlines leaves in the folder, so that benchmark must
// have run earlier in the same process. A filter that picks only this one ends in the error below.
void BM_LibtiffReadScanlines(benchmark::State& state) {
  std::vector<uint16_t> line(kSide);
  for (auto _ : state) {
    TIFF* t = TIFFOpen((Folder() + "LIB.TIF").c_str(), "r");
    if (t == nullptr) {
      state.SkipWithError("run the libtiff writer first");
      break;
    }
    for (uint32_t y = 0; y < kSide; ++y) TIFFReadScanline(t, line.data(), y, 0);
    TIFFClose(t);
  }
}
BENCHMARK(BM_LibtiffReadScanlines)->Unit(benchmark::kMillisecond);

void BM_DrawCurrentRelief(benchmark::State& state) {
  std::filesystem::copy_file(ReliefFile(false), CurrentReliefName(),
                             std::filesystem::copy_options::overwrite_existing);
  ScreenLeft = 0;
  ScreenTop = 0;
  ScreenRight = 1280;
  ScreenBottom = 800;
  // Two pixels a millimetre: the relief of 4000 cells of 0.1 mm is 400 mm high and fills the 800
  // pixels, five cells to a pixel. The view limits must match the scale, 1280 / 2 = 640 and 800 /
  // 2 = 400.
  ScaleX = ScaleY = 800.0f / 400.0f;
  ViewLeft = ViewBottom = 0.0f;
  ViewRight = 640.0f;
  ViewTop = 400.0f;
  TReliefSettings s = ReliefSettings();
  // The benchmark's argument is the view mode. DrawCurrentRelief takes no arguments, so the mode
  // is stored with the settings before the loop.
  s[6] = uint8_t(state.range(0));
  WriteReliefSettings(s);
  for (auto _ : state) DrawCurrentRelief();
}
BENCHMARK(BM_DrawCurrentRelief)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
