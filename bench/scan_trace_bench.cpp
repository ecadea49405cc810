// Tracing an A4 page of text scanned at 1200 dpi (9,921 x 14,031 pixels),
// set in the Hershey simplex stroke font with strokes half a millimetre
// wide: each of the four tracers, potrace on the same bitmap as the
// yardstick, and one thinning pass and the doubling of the page.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "raster/scan/scan_filters.h"
#include "raster/scan/scan_raster.h"
#include "raster/scan/scan_trace.h"

#ifdef ZARN_HAVE_POTRACE
#include <potracelib.h>
#endif

namespace {

using namespace zarn;

// The integer division drops the remainder before 8 is added back: 9921 / 8 is 1240, times 8 is
// 9920, plus 8 is 9928 pixels, or 1241 bytes a row. A width already divisible by 8 would still
// gain a byte.
constexpr int32_t kWidth = 9921 / 8 * 8 + 8;  // 210 mm at 1200 dpi, whole bytes
constexpr int32_t kHeight = 14031;           // 297 mm
constexpr double kPixelsPerMm = 1200.0 / 25.4;

// Glyph strokes of the printable ASCII characters (32 to 126) of a .jhf
// file: each glyph a list of polylines in font units, and its advance.
struct Glyph {
  // Points are offsets from the glyph's origin; a new inner list begins wherever the pen lifts.
  std::vector<std::vector<std::pair<int, int>>> strokes;
  int left = 0, right = 0;
};

// Walks the file as one run of characters, each glyph an eight-character header followed by its
// coordinate pairs, and stops after 95 glyphs. The order in the file is kept, so a glyph's index
// is its character code minus 32.
std::vector<Glyph> LoadFont(const std::string& path) {
  std::ifstream in(path);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  // Line breaks go first because the pair count in a header takes no account of them, and a glyph
  // may run over several lines.
  for (char c : all)
    if (c != '\n' && c != '\r') text += c;
  std::vector<Glyph> glyphs;
  size_t at = 0;
  while (at + 8 <= text.size() && glyphs.size() < 95) {
    // The count includes the leading left and right pair: a count of 3 means six characters, the
    // bounds and two more pairs.
    const int count = std::stoi(text.substr(at + 5, 3));
    const std::string data = text.substr(at + 8, size_t(2 * count));
    at += 8 + size_t(2 * count);
    Glyph g;
    // Coordinates are letters measured from 'R' as zero, so 'M' gives -5 and 'W' gives 5.
    g.left = data[0] - 'R';
    g.right = data[1] - 'R';
    g.strokes.emplace_back();
    for (size_t i = 2; i + 1 < data.size(); i += 2) {
      // A space followed by 'R' is the pen-up mark, not a point; it opens the next polyline.
      if (data[i] == ' ' && data[i + 1] == 'R') {
        g.strokes.emplace_back();
        continue;
      }
      g.strokes.back().push_back({data[i] - 'R', data[i + 1] - 'R'});
    }
    glyphs.push_back(g);
  }
  return glyphs;
}

// Fills the pixels whose coordinates lie within r of the centre. The bounds test drops whatever
// falls off the image.
void Disc(TScanImage& img, double cx, double cy, double r) {
  for (int32_t y = int32_t(cy - r); y <= int32_t(cy + r); ++y)
    for (int32_t x = int32_t(cx - r); x <= int32_t(cx + r); ++x)
      if (x >= 0 && y >= 0 && x < img.width && y < img.height &&
          (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
        img.Set(x, y, true);
}

// Lines of 5 mm letters 8 mm apart inside 15 mm margins.
const TScanImage& Page() {
  // Drawn once, on the first call, and shared by the benchmarks, which fetch it before their
  // timing loops.
  static const TScanImage page = [] {
    TScanImage img;
    img.Resize(kWidth, kHeight);
    const auto font = LoadFont(std::string(ZARN_BENCH_HERSHEY) + "/rowmans.jhf");
    const std::string words =
        "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG. Signs, plates and stamps 0123456789 ";
    const double unit = 5.0 / 21.0 * kPixelsPerMm;  // cap height 21 font units
    // This is the disc's radius, about 11.8 pixels, so a stroke comes out half a millimetre wide.
    const double pen = 0.25 * kPixelsPerMm;
    size_t k = 0;
    for (double base = 15.0 * kPixelsPerMm; base < kHeight - 15.0 * kPixelsPerMm;
         base += 8.0 * kPixelsPerMm) {
      double x = 15.0 * kPixelsPerMm;
      while (true) {
        const char c = words[k % words.size()];
        const Glyph& g = font[size_t(c - 32)];
        const double advance = (g.right - g.left) * unit;
        // Leaving before k advances makes the letter that did not fit the first one of the next
        // line.
        if (x + advance > kWidth - 15.0 * kPixelsPerMm) break;
        ++k;
        for (const auto& stroke : g.strokes)
          for (size_t i = 0; i + 1 < stroke.size(); ++i) {
            // Subtracting the left bound puts the glyph's left edge at x; heights need no shift,
            // as base stands for font height zero.
            const double x1 = x + (stroke[i].first - g.left) * unit, y1 = base + stroke[i].second * unit;
            const double x2 = x + (stroke[i + 1].first - g.left) * unit;
            const double y2 = base + stroke[i + 1].second * unit;
            // The added 1 keeps discs less than a third of the radius apart and avoids dividing by
            // zero on a segment of no length. A 100-pixel segment gets 26 steps of about 3.85
            // pixels.
            const int steps = int(std::hypot(x2 - x1, y2 - y1) / (pen / 3)) + 1;
            for (int s = 0; s <= steps; ++s)
              Disc(img, x1 + (x2 - x1) * s / steps, y1 + (y2 - y1) * s / steps, pen);
          }
        x += advance;
      }
    }
    return img;
  }();
  return page;
}

// The offsets are half a pixel and the steps one pixel, in millimetres: about 0.0106 and 0.0212.
const TTraceScale kScale{-0.5 / kPixelsPerMm, 0.5 / kPixelsPerMm, 1.0 / kPixelsPerMm,
                         1.0 / kPixelsPerMm};

// Counts contours by their move records, so draw records add only to the total.
void Report(benchmark::State& state, const std::vector<TElementRec>& recs) {
  size_t moves = 0;
  for (const TElementRec& r : recs) moves += r.Op == kOpMove;
  state.counters["contours"] = double(moves);
  state.counters["records"] = double(recs.size());
}

// One tracer on the page; the counters give what it wrote.
template <typename Trace>
void TracePage(benchmark::State& state, Trace trace) {
  const TScanImage& page = Page();
  std::vector<TElementRec> recs;
  bool stopped = false;
  // Each run replaces the previous result, so the counters describe the last one.
  for (auto _ : state) recs = trace(page, stopped);
  Report(state, recs);
}

void BM_TraceEdges(benchmark::State& state) {
  TracePage(state, [](const TScanImage& p, bool& s) { return TraceImageEdges(p, 1, 0, kScale, s); });
}
BENCHMARK(BM_TraceEdges)->Unit(benchmark::kMillisecond);

void BM_TraceCentres(benchmark::State& state) {
  TracePage(state, [](const TScanImage& p, bool& s) {
    return TraceImageCentres(p, true, 1, 0, kScale, s);
  });
}
BENCHMARK(BM_TraceCentres)->Unit(benchmark::kMillisecond);

void BM_TraceCorners(benchmark::State& state) {
  TracePage(state, [](const TScanImage& p, bool& s) { return TraceImageCorners(p, kScale, s); });
}
BENCHMARK(BM_TraceCorners)->Unit(benchmark::kMillisecond);

void BM_TraceSmooth(benchmark::State& state) {
  TracePage(state, [](const TScanImage& p, bool& s) {
    // The converted argument is half a pixel in millimetres, the same length as the offsets in
    // kScale.
    return TraceImageSmooth(p, 200000, 0.52f, 0.75f, 40, float(0.5 / kPixelsPerMm), 6, kScale, s);
  });
}
BENCHMARK(BM_TraceSmooth)->Unit(benchmark::kMillisecond);

#ifdef ZARN_HAVE_POTRACE
void BM_TracePotrace(benchmark::State& state) {
  const TScanImage& page = Page();
  // potrace keeps rows of machine words, most significant bit leftmost,
  // bottom row first.
  const int wordBits = 8 * int(sizeof(potrace_word));
  // Rounds up to whole words: with 64-bit words, 9928 pixels take 156 words, the last partly
  // unused.
  const int dy = (page.width + wordBits - 1) / wordBits;
  std::vector<potrace_word> map(size_t(dy) * size_t(page.height), 0);
  for (int32_t r = 0; r < page.height; ++r) {
    // Image row 0 lands in the last row of the map.
    potrace_word* row = map.data() + size_t(page.height - 1 - r) * size_t(dy);
    for (int32_t c = 0; c < page.width; ++c)
      if (page.Get(c, r)) row[c / wordBits] |= potrace_word(1) << (wordBits - 1 - c % wordBits);
  }
  // The bitmap only points at map's storage, so map must outlive the traces.
  potrace_bitmap_t bm{page.width, page.height, dy, map.data()};
  potrace_param_t* param = potrace_param_default();
  double paths = 0;
  for (auto _ : state) {
    potrace_state_t* st = potrace_trace(param, &bm);
    paths = 0;
    // A null state counts as no paths. The walk and the release below are inside the timed loop.
    for (potrace_path_t* p = st ? st->plist : nullptr; p; p = p->next) ++paths;
    potrace_state_free(st);
  }
  potrace_param_free(param);
  state.counters["contours"] = paths;
}
BENCHMARK(BM_TracePotrace)->Unit(benchmark::kMillisecond);
#endif

void BM_ThinningPass(benchmark::State& state) {
  const TScanImage& page = Page();
  // The result is a temporary, so its release is timed too; handing its data pointer to
  // DoNotOptimize keeps the work from being discarded.
  for (auto _ : state) benchmark::DoNotOptimize(ThinImagePass(page).bits.data());
}
BENCHMARK(BM_ThinningPass)->Unit(benchmark::kMillisecond);

void BM_Doubling(benchmark::State& state) {
  const TScanImage& page = Page();
  // Every iteration doubles the same unchanged page, so results do not feed into one another.
  for (auto _ : state) benchmark::DoNotOptimize(DoubleImage(page).bits.data());
}
BENCHMARK(BM_Doubling)->Unit(benchmark::kMillisecond);

}  // namespace
