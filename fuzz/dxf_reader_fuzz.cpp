// libFuzzer target of the DXF reader: any bytes as a DXF file. The reader
// must neither crash, hang nor read out of bounds; its result is free.
// Built only on request (see ZARN_BUILD_FUZZ in CMakeLists.txt), with clang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "exchange/dxf_reader.h"
#include "foundation/texts.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto dir = std::filesystem::temp_directory_path() / ("zarn-dxf-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  zarn::SilentMode = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out("in.dxf", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  uint8_t warnings = 0, result = 0;
  zarn::DxfSkippedKinds skipped;
  zarn::ReadDxfFile("in.dxf", "VekAR3.TMP", "VekAR2.TMP", warnings, result, "Linetype.TMP", &skipped);
  return 0;
}
