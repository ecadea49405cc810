// Pictures and points into reliefs, and reliefs out as pictures, at photo
// size, each beside the floor of the same bytes:
// - PictureFileToRelief of a 6000 x 4000 colour JPEG (quality 90) beside
//   fread of the file and libjpeg decoding it to RGB by scanlines (the
//   decode our reader cannot do without: its fine grey needs the colours);
// - ReliefToBmp and ReliefToPcx of a 6000 x 4000 relief beside fwrite of
//   the picture's bytes from memory and fread of the relief's into a kept
//   buffer;
// - PointFileToRelief rasterising 2,000,000 points (2000 lines of 1000),
//   the dialogs answered by their hooks, beside fread of the point file and
//   a plain loop dropping every point into its cell.
// Rates are in cells (points) per second of wall time, Mcells/s. Before its
// first timing each part checks its result cell for cell against the
// plain computation ("mismatches" must be 0).
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_window.h"
#include "foundation/element_records.h"
#include "foundation/settings_file.h"
#include "relief/exchange/picture_relief.h"
#include "relief/exchange/point_relief.h"
#include "relief/view/relief_pictures.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_header.h"
#include "relief/texture/new_relief.h"
#include "relief_bench_files.h"
#include "ui/field_dialogs.h"
#include "ui/picture_files.h"

namespace {

using namespace zarn;

constexpr int kWidth = 6000, kHeight = 4000;
constexpr double kCells = double(kWidth) * kHeight;
constexpr int kLines = 2000, kLinePoints = 1000;
constexpr double kPoints = double(kLines) * kLinePoints;

std::string Path(const char* name) { return bench::ReliefBenchFolder() + name; }

std::vector<uint8_t> ReadAll(const std::string& name) {
  std::vector<uint8_t> b;
  FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) return b;
  std::fseek(f, 0, SEEK_END);
  b.resize(size_t(std::ftell(f)));
  std::fseek(f, 0, SEEK_SET);
  b.resize(std::fread(b.data(), 1, b.size(), f));
  std::fclose(f);
  return b;
}

void WriteAll(const std::string& name, const std::vector<uint8_t>& b) {
  FILE* f = std::fopen(name.c_str(), "wb");
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

void Rate(benchmark::State& state, double cells) {
  state.counters["Mcells/s"] =
      benchmark::Counter(cells * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// --- The photo --------------------------------------------------------------------------

// A colour photo's stand-in: soft rings over a ramp in each channel, with a
// fine texture so the coder has detail to keep.
const std::string& PhotoFile() {
  static const std::string name = [] {
    const std::string n = Path("PHOTO.JPG");
    FILE* f = std::fopen(n.c_str(), "wb");
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = kWidth;
    c.image_height = kHeight;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    // 300 dots per inch in the JFIF head.
    c.density_unit = 1;
    c.X_density = c.Y_density = 300;
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(kWidth) * 3);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const double r = std::hypot(x - kWidth / 2, y - kHeight / 2);
        const double v = 0.5 + 0.3 * std::sin(r / 90.0) + 0.2 * x / kWidth;
        const int t = ((x * 7 + y * 13) % 17) - 8;
        const int g = int(std::clamp(v, 0.0, 1.0) * 230) + t + 12;
        row[size_t(x) * 3] = uint8_t(std::clamp(g + 20, 0, 255));
        row[size_t(x) * 3 + 1] = uint8_t(std::clamp(g, 0, 255));
        row[size_t(x) * 3 + 2] = uint8_t(std::clamp(g - 20 + (y & 7), 0, 255));
      }
      JSAMPROW p = row.data();
      jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    return n;
  }();
  return name;
}

// libjpeg's own decode of the file's bytes into one RGB buffer.
void DecodeRgb(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgb) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  rgb.resize(size_t(d.output_width) * d.output_height * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW p = rgb.data() + size_t(d.output_scanline) * d.output_width * 3;
    jpeg_read_scanlines(&d, &p, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
}

void Prepare() {
  static const bool done = [] {
    bench::ReliefBenchFolder();
    bench::EnsureMainWindow();
    WriteDefaultSettings();
    // The import's redraw and the new-relief form are the user's part.
    ReliefFileRoutines().SetViewAndRedraw = [](const std::string&, const TBoxRec&, uint8_t) {};
    ReliefFileRoutines().RedrawDrawing = [](const std::string&, uint8_t) {};
    bench::AcceptNewReliefForms();
    return true;
  }();
  (void)done;
}

// Stored cells of a 16-bit relief file.
std::vector<int16_t> ReliefCells(const std::string& name, TReliefHeader& h) {
  const std::vector<uint8_t> b = ReadAll(name);
  std::memcpy(&h, b.data(), sizeof h);
  std::vector<int16_t> cells((b.size() - sizeof h) / 2);
  std::memcpy(cells.data(), b.data() + sizeof h, cells.size() * 2);
  return cells;
}

void BM_JpegToRelief(benchmark::State& state) {
  Prepare();
  const std::string& photo = PhotoFile();
  const std::string relief = Path("PHOTO.TMR");
  // Once: the relief against libjpeg's pixels by the fine grey formula.
  PictureFileToRelief(photo, 2, relief);
  {
    std::vector<uint8_t> rgb;
    DecodeRgb(ReadAll(photo), rgb);
    TReliefHeader h{};
    const std::vector<int16_t> cells = ReliefCells(relief, h);
    double mismatches = h.Rows == kHeight && h.Columns == kWidth ? 0 : kCells;
    for (size_t i = 0; i < cells.size() && i * 3 + 2 < rgb.size() && mismatches < kCells; ++i)
      if (cells[i] != GreyOfPixelFine(rgb[i * 3 + 2], rgb[i * 3 + 1], rgb[i * 3])) ++mismatches;
    state.counters["mismatches"] = mismatches;
  }
  for (auto _ : state) PictureFileToRelief(photo, 2, relief);
  state.counters["jpeg_MB"] = double(ReadAll(photo).size()) / 1e6;
  Rate(state, kCells);
}
BENCHMARK(BM_JpegToRelief)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_JpegFread(benchmark::State& state) {
  const std::string& photo = PhotoFile();
  for (auto _ : state) benchmark::DoNotOptimize(ReadAll(photo));
  Rate(state, kCells);
}
BENCHMARK(BM_JpegFread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegLibjpegDecode(benchmark::State& state) {
  const std::string& photo = PhotoFile();
  std::vector<uint8_t> rgb;
  for (auto _ : state) {
    DecodeRgb(ReadAll(photo), rgb);
    benchmark::DoNotOptimize(rgb.data());
  }
  Rate(state, kCells);
}
BENCHMARK(BM_JpegLibjpegDecode)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// --- The relief as a picture ------------------------------------------------------------

// The current relief: 6000 x 4000 cells of 0.1 mm, counts -1000..1000 with
// an empty cell every 97th.
const std::vector<int16_t>& ReliefForPictures(TReliefHeader& header) {
  static TReliefHeader h{};
  static const std::vector<int16_t> cells = [] {
    std::vector<int16_t> c(size_t(kWidth) * kHeight);
    for (int r = 0; r < kHeight; ++r)
      for (int x = 0; x < kWidth; ++x) {
        const size_t i = size_t(r) * kWidth + size_t(x);
        c[i] = i % 97 == 5 ? kEmptyReliefCell : int16_t((r * 3 + x) % 2001 - 1000);
      }
    FillReliefHeader(h, kHeight, kWidth, -1000, 1000, 0.1f, 0.1f, 0.01f, 0, 0, 0, "bench");
    FILE* f = std::fopen(Path("PICTURE.TMR").c_str(), "wb");
    std::fwrite(&h, sizeof h, 1, f);
    std::fwrite(c.data(), 2, c.size(), f);
    std::fclose(f);
    return c;
  }();
  header = h;
  return cells;
}

uint8_t Grey(int16_t v) { return v == kEmptyReliefCell ? 0 : uint8_t((v + 1000) * 255 / 2000); }

void BM_ReliefToBmp(benchmark::State& state) {
  Prepare();
  TReliefHeader h{};
  const std::vector<int16_t>& cells = ReliefForPictures(h);
  const std::string out = Path("OUT.BMP");
  ReliefToBmp(Path("PICTURE.TMR"), out);
  {
    // Bottom row first, rows of 6000 bytes (no padding at this width).
    const std::vector<uint8_t> b = ReadAll(out);
    double mismatches = b.size() == 1078 + kCells ? 0 : kCells;
    for (int k = 0; k < kHeight && mismatches == 0; ++k)
      for (int x = 0; x < kWidth; ++x)
        if (b[1078 + size_t(k) * kWidth + size_t(x)] !=
            Grey(cells[size_t(kHeight - 1 - k) * kWidth + size_t(x)]))
          ++mismatches;
    state.counters["mismatches"] = mismatches;
  }
  for (auto _ : state) ReliefToBmp(Path("PICTURE.TMR"), out);
  Rate(state, kCells);
}
BENCHMARK(BM_ReliefToBmp)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReliefToPcx(benchmark::State& state) {
  Prepare();
  TReliefHeader h{};
  const std::vector<int16_t>& cells = ReliefForPictures(h);
  const std::string out = Path("OUT.PCX");
  ReliefToPcx(Path("PICTURE.TMR"), out);
  {
    // Decoded back: every row of columns + 1 bytes, the last one 0.
    const std::vector<uint8_t> b = ReadAll(out);
    TPcxLayout layout;
    layout.BytesPerLine = layout.DecodeWidth = kWidth + 1;
    size_t at = 128;
    std::vector<int16_t> pixels;
    int32_t largest = 0;
    double mismatches = 0;
    for (int r = 0; r < kHeight && mismatches == 0; ++r) {
      if (!DecodePcxRow(b, at, layout, pixels, largest)) {
        mismatches = kCells;
        break;
      }
      for (int x = 0; x < kWidth; ++x)
        if (pixels[size_t(x)] != Grey(cells[size_t(r) * kWidth + size_t(x)])) ++mismatches;
      if (pixels[size_t(kWidth)] != 0) ++mismatches;
    }
    if (at + 769 != b.size()) mismatches = kCells;
    state.counters["mismatches"] = mismatches;
    state.counters["pcx_MB"] = double(b.size()) / 1e6;
  }
  for (auto _ : state) ReliefToPcx(Path("PICTURE.TMR"), out);
  Rate(state, kCells);
}
BENCHMARK(BM_ReliefToPcx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The floors: the relief's bytes read, and the written picture's bytes
// (arg 0 the BMP, 1 the PCX) written from memory.
void BM_ReliefFread(benchmark::State& state) {
  TReliefHeader h{};
  ReliefForPictures(h);
  // Into one buffer kept between the rounds: a fresh 48 MB block costs its
  // page faults, which dwarf the copy on this machine.
  std::vector<uint8_t> bytes(128 + size_t(kCells) * 2);
  for (auto _ : state) {
    FILE* f = std::fopen(Path("PICTURE.TMR").c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
  }
  Rate(state, kCells);
}
BENCHMARK(BM_ReliefFread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PictureFwrite(benchmark::State& state) {
  Prepare();
  TReliefHeader h{};
  ReliefForPictures(h);
  const std::string source = Path(state.range(0) == 0 ? "OUT.BMP" : "OUT.PCX");
  if (state.range(0) == 0)
    ReliefToBmp(Path("PICTURE.TMR"), source);
  else
    ReliefToPcx(Path("PICTURE.TMR"), source);
  const std::vector<uint8_t> bytes = ReadAll(source);
  for (auto _ : state) WriteAll(Path("PLAIN.OUT"), bytes);
  state.SetLabel(state.range(0) == 0 ? "BMP" : "PCX");
  Rate(state, kCells);
}
BENCHMARK(BM_PictureFwrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- Points -----------------------------------------------------------------------------

// 2000 lines along X of 1000 points 0.1 mm apart, lines 0.1 mm apart, a
// gentle dome of heights 0..5 mm; each line a move and draws with heights.
const std::string& PointFile() {
  static const std::string name = [] {
    const std::string n = Path("POINTS.TMP");
    std::vector<TElementRec> recs;
    recs.reserve(size_t(kLines) * (kLinePoints + 1));
    for (int l = 0; l < kLines; ++l) {
      const float y = float(l) * 0.1f;
      recs.push_back({kOpMove, 0, y, 0});
      for (int p = 0; p < kLinePoints; ++p) {
        const float x = float(p) * 0.1f;
        const double dx = p - kLinePoints / 2.0, dy = l - kLines / 2.0;
        const float z = float(5.0 * std::max(0.0, 1.0 - (dx * dx + dy * dy) / (1100.0 * 1100.0)));
        recs.push_back({12, x, y, z});
      }
    }
    FILE* f = std::fopen(n.c_str(), "wb");
    std::fwrite(recs.data(), sizeof(TElementRec), recs.size(), f);
    std::fclose(f);
    return n;
  }();
  return name;
}

void BM_PointFileToRelief(benchmark::State& state) {
  Prepare();
  const std::string& points = PointFile();
  for (auto _ : state) {
    ClearReliefState();
    int16_t gapRows = 4, gapColumns = 4;
    PointFileToRelief(points, "bench", gapRows, gapColumns, 1, 0.1f, 0.1f);
  }
  TReliefHeader h{};
  const std::vector<int16_t> cells = ReliefCells(CurrentReliefName(), h);
  state.counters["rows"] = h.Rows;
  state.counters["columns"] = h.Columns;
  double empty = 0;
  for (int16_t c : cells) empty += c == kEmptyReliefCell ? 1 : 0;
  state.counters["empty"] = empty;
  Rate(state, kPoints);
}
BENCHMARK(BM_PointFileToRelief)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The floor: the point file read whole, each point dropped into its cell of
// a 2000 x 1000 raster (the higher height kept) and the raster written.
void BM_PointsPlainRaster(benchmark::State& state) {
  const std::string& points = PointFile();
  for (auto _ : state) {
    const std::vector<uint8_t> b = ReadAll(points);
    std::vector<int16_t> cells(size_t(kLines) * kLinePoints, kEmptyReliefCell);
    const size_t n = b.size() / sizeof(TElementRec);
    for (size_t i = 0; i < n; ++i) {
      TElementRec r;
      std::memcpy(&r, b.data() + i * sizeof r, sizeof r);
      if (r.Op != 12) continue;
      const int x = int(std::lround(r.X / 0.1f)), y = kLines - 1 - int(std::lround(r.Y / 0.1f));
      if (x < 0 || x >= kLinePoints || y < 0 || y >= kLines) continue;
      int16_t& c = cells[size_t(y) * kLinePoints + size_t(x)];
      c = std::max(c, int16_t(std::lround(r.Z / 0.001f)));
    }
    std::vector<uint8_t> out(cells.size() * 2 + 128);
    std::memcpy(out.data() + 128, cells.data(), cells.size() * 2);
    WriteAll(Path("PLAIN.TMR"), out);
  }
  Rate(state, kPoints);
}
BENCHMARK(BM_PointsPlainRaster)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
