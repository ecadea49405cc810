// Reading a DXF file of about 70 MB (R2000 form: lines, arcs and compact
// polylines) with the program's DXF reader into its work files, beside the
// dxflib library reading the same file into counting callbacks. Both report
// bytes per second; the ratio is the reader's speed over the library's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "exchange/dxf_reader.h"
#include "foundation/texts.h"

#ifdef ZARN_HAVE_DXFLIB
#include <dl_creationadapter.h>
#include <dl_dxf.h>
#endif

namespace {

using namespace zarn;

// The writing loop stops once flushed and pending text together reach this size, so the finished
// file runs over it by at most one entity and the closing lines.
constexpr size_t kTargetBytes = 70u * 1000u * 1000u;

// The file, made once per run in a folder of its own.
struct BigDxf {
  // The path is absolute, but the constructor also makes the folder current, because the reader is
  // given bare work file names such as VekAR3.TMP.
  std::string path;
  size_t bytes = 0;
  BigDxf() {
    const auto dir = std::filesystem::temp_directory_path() / ("zarn-dxf-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    SilentMode = 1;  // no version warning box
    path = (dir / "big.dxf").string();
    std::ofstream out(path, std::ios::binary);
    std::string s;
    s.reserve(1 << 20);
    s += "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
         "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n1\n"
         "  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n  0\nENDTAB\n  0\nENDSEC\n"
         "  0\nSECTION\n  2\nENTITIES\n";
    char buf[512];
    unsigned handle = 0x100;
    // bytes counts only what has been flushed and s holds the rest, so their sum is the length so
    // far.
    for (int i = 0; bytes + s.size() < kTargetBytes; ++i) {
      // Entities fill rows of 1,000 at a pitch of 1.25: i = 2500 lands at x = 625, y = 2.5, and
      // 2500 % 3 = 1 makes it an arc.
      const double x = (i % 1000) * 1.25, y = (i / 1000) * 1.25;
      int n = 0;
      switch (i % 3) {
        case 0:
          n = std::snprintf(buf, sizeof buf,
                            "  0\nLINE\n  5\n%X\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n%.4f\n 20\n%.4f\n"
                            " 30\n0.0\n 11\n%.4f\n 21\n%.4f\n 31\n0.0\n",
                            handle++, x, y, x + 1.0, y + 0.5);
          break;
        case 1:
          n = std::snprintf(buf, sizeof buf,
                            "  0\nARC\n  5\n%X\n100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 10\n%.4f\n 20\n%.4f\n"
                            " 30\n0.0\n 40\n0.5\n100\nAcDbArc\n 50\n15.0\n 51\n165.0\n",
                            handle++, x, y);
          break;
        default:
          // A closed square of four vertices. The bulge (code 42) follows the second vertex and so
          // bends the edge from there to the third; 0.4142 is tan(22.5°), a quarter circle.
          n = std::snprintf(buf, sizeof buf,
                            "  0\nLWPOLYLINE\n  5\n%X\n100\nAcDbEntity\n  8\n0\n100\nAcDbPolyline\n 90\n4\n 70\n1\n"
                            " 10\n%.4f\n 20\n%.4f\n 10\n%.4f\n 20\n%.4f\n 42\n0.4142\n 10\n%.4f\n 20\n%.4f\n"
                            " 10\n%.4f\n 20\n%.4f\n",
                            handle++, x, y, x + 1, y, x + 1, y + 1, x, y + 1);
          break;
      }
      s.append(buf, size_t(n));
      // An entity is shorter than the 512 bytes of buf, so flushing at this mark keeps s within
      // its reserved 1 MiB and it never reallocates.
      if (s.size() > (1 << 20) - 512) {
        out << s;
        bytes += s.size();
        s.clear();
      }
    }
    s += "  0\nENDSEC\n  0\nEOF\n";
    out << s;
    // The closing lines count too, so bytes equals the file size that both benchmarks report their
    // rate from.
    bytes += s.size();
  }
};

// Built on the first call, which both benchmarks make ahead of their timed loop, so writing the
// file is never measured.
const BigDxf& File() {
  static BigDxf file;
  return file;
}

void BM_DxfReader(benchmark::State& state) {
  const BigDxf& f = File();
  for (auto _ : state) {
    uint8_t warnings = 0, result = 0;
    ReadDxfFile(f.path, "VekAR3.TMP", "VekAR2.TMP", warnings, result, "Linetype.TMP");
    if (result != kDxfDone) state.SkipWithError("the reader failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes));
}
BENCHMARK(BM_DxfReader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

#ifdef ZARN_HAVE_DXFLIB
// A polyline counts once for itself and once per vertex, so a line, an arc and a four-vertex
// polyline add 1 + 1 + 5 = 7.
struct Counting : DL_CreationAdapter {
  long entities = 0;
  void addLine(const DL_LineData&) override { ++entities; }
  void addArc(const DL_ArcData&) override { ++entities; }
  void addPolyline(const DL_PolylineData&) override { ++entities; }
  void addVertex(const DL_VertexData&) override { ++entities; }
};

void BM_Dxflib(benchmark::State& state) {
  const BigDxf& f = File();
  for (auto _ : state) {
    // A new counter and parser for each pass, so no state carries over from the previous read.
    Counting counting;
    DL_Dxf dxf;
    if (!dxf.in(f.path, &counting)) state.SkipWithError("dxflib failed");
    benchmark::DoNotOptimize(counting.entities);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes));
}
BENCHMARK(BM_Dxflib)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
#endif

}  // namespace
