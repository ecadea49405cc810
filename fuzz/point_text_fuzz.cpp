// libFuzzer target of the point-list import: any bytes as a text of points,
// read under the row rule the first byte chooses. The import must neither
// crash, hang nor read out of bounds; its result is free.
// Built only on request (see ZARN_BUILD_FUZZ in CMakeLists.txt), with clang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/texts.h"
#include "relief/model/raster/relief_imports.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto dir = std::filesystem::temp_directory_path() / ("zarn-points-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  zarn::SilentMode = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  {
    std::ofstream out("points.txt", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
  }
  const int32_t rule = 1 + data[0] % 5;
  int32_t count = 0, lines = 0;
  zarn::ImportPointText("points.txt", "lines.tmp", rule, 1.5f, 2.0f, 0.5f, count);
  zarn::ImportPointTextByAxis("points.txt", "lines.tmp", 1 + data[0] % 3, 2.0f, count, lines);
  return 0;
}
