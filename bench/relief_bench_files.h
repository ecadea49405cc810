// The working folder and the relief files the relief benchmarks share: one
// folder per process (the benchmarks' current and working folder), and
// relief files of side x side cells with a gentle slope of counts.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_header.h"
#include "relief/texture/new_relief.h"
#include "ui/field_dialogs.h"

namespace zarn::bench {

// The new-relief form of an import and its fit question, the user's part,
// answered as proposed.
inline void AcceptNewReliefForms() {
  NewReliefRoutines().RunForm = [](const std::string&, TFieldDescArray& f, uint16_t) {
    f[kFieldRecordCount - 1].Decimals = 2;  // OK
  };
  NewReliefRoutines().AskFit = [](const std::string&, const std::string&) { return int16_t(1); };
}

// The folder goes again when the benchmarks end: its relief files take
// tens of MB a run.
inline std::string ReliefBenchFolder() {
  struct Folder {
    std::filesystem::path dir;
    ~Folder() {
      std::error_code ec;
      std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
      std::filesystem::remove_all(dir, ec);
    }
  };
  static const Folder folder = [] {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zarn-relief-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    SilentMode = 1;
    ProgramFolder = WorkFolder = dir.string() + "/";
    return Folder{dir};
  }();
  return folder.dir.string() + "/";
}

inline TReliefHeader ReliefBenchHeader(uint16_t side) {
  TReliefHeader h{};
  FillReliefHeader(h, side, side, -1000, 1000, 0.1f, 0.1f, 0.01f, 0, 0, 0, "bench");
  return h;
}

inline void WriteReliefBenchFile(const std::string& name, uint16_t side) {
  const TReliefHeader h = ReliefBenchHeader(side);
  FILE* f = std::fopen(name.c_str(), "wb");
  std::fwrite(&h, 1, sizeof h, f);
  std::vector<int16_t> row(side);
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) row[size_t(c)] = int16_t((r + c) % 2000 - 1000);
    std::fwrite(row.data(), 2, row.size(), f);
  }
  std::fclose(f);
}

// The texture benchmarks' ground, in the current folder: a flat relief of
// side x side cells of the given size as the current relief, and a closed
// square of nearly 100 x 100 mm as the selection.
inline void WriteFlatReliefAndSquare(uint16_t side, float cell) {
  TReliefHeader h{};
  FillReliefHeader(h, side, side, 0, 0, cell, cell, 0.001f, 0.0f, 0.0f, 0.0f, "Flat");
  FILE* relief = std::fopen(CurrentReliefName().c_str(), "wb");
  std::fwrite(&h, 1, sizeof h, relief);
  const std::vector<int16_t> row(side, 0);
  for (int r = 0; r < side; ++r) std::fwrite(row.data(), 2, row.size(), relief);
  std::fclose(relief);
  const TElementRec square[5] = {{kOpMove, 0.01f, 0.01f, 0},
                                 {kOpDraw, 99.96f, 0.01f, 0},
                                 {kOpDraw, 99.96f, 99.96f, 0},
                                 {kOpDraw, 0.01f, 99.96f, 0},
                                 {kOpDraw, 0.01f, 0.01f, 0}};
  FILE* selection = std::fopen(kSelectionFile, "wb");
  std::fwrite(square, 1, sizeof square, selection);
  std::fclose(selection);
}

// The picture of the raster benchmarks as the current relief: rows x
// columns cells of 0.1 mm, soft rings about the middle over a ramp, counts
// 0..255 at 0.01 mm a count.
inline void WritePictureRelief(uint16_t rows, uint16_t columns) {
  TReliefHeader h{};
  FillReliefHeader(h, rows, columns, 0, 255, 0.1f, 0.1f, 0.01f, 0, 0, 0, "Bench");
  std::vector<int16_t> cells(size_t(rows) * columns);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const double x = (c - columns / 2) * 0.1, y = (r - rows / 2) * 0.1;
      const double v = 0.5 + 0.3 * std::sin(std::hypot(x, y) / 8) + 0.2 * (c / double(columns));
      cells[size_t(r) * columns + size_t(c)] = int16_t(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    }
  FILE* f = std::fopen(CurrentReliefName().c_str(), "wb");
  std::fwrite(&h, sizeof h, 1, f);
  std::fwrite(cells.data(), 2, cells.size(), f);
  std::fclose(f);
}

}  // namespace zarn::bench
