// libFuzzer target of the grey-picture import: any bytes as an 8-bit BMP.
// The import must neither crash, hang nor read out of bounds, and a picture
// it refuses must leave the relief file as it was.
// Built only on request (see ZARN_BUILD_FUZZ in CMakeLists.txt), with clang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "relief/model/raster/relief_imports.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto dir = std::filesystem::temp_directory_path() / ("zarn-bmp-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  zarn::SilentMode = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out("in.bmp", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  {
    std::ofstream keep("OLD.ZRS", std::ios::binary | std::ios::trunc);
    keep << "kept";
  }
  zarn::GreyBmpToFloatRelief("in.bmp", "OLD.ZRS");
  if (zarn::ReliefState == 3) {
    std::ifstream in("OLD.ZRS", std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), {});
    if (kept != "kept") std::abort();
  }
  return 0;
}
