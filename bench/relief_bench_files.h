// The working folder and the relief files the relief benchmarks share: one
// folder per process (the benchmarks' current and working folder), and
// relief files of side x side cells with a gentle slope of counts.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/folders.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_header.h"

namespace zarn::bench {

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

}  // namespace zarn::bench
