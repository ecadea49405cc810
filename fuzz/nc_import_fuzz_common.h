// The set-up the NC import fuzz targets share: a scratch folder of their
// own as the current folder, message boxes silent (without a window every
// question is answered as Escape would), and the input written to a file.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/texts.h"

namespace zarn::fuzzing {

inline void EnterScratchFolder(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  SilentMode = 1;
}

inline void WriteInput(const std::string& file, const uint8_t* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace zarn::fuzzing
