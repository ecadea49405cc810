// libFuzzer target of the STL reader: any bytes as an STL file, read in the
// text form when they start like one and in the binary form otherwise (the
// first input byte chooses a text prefix, so both forms are reached). The
// reader must neither crash, hang nor read out of bounds.
// Built only on request (see ZARN_BUILD_FUZZ in CMakeLists.txt), with clang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/element_records.h"
#include "foundation/texts.h"
#include "relief/model/raster/facet_raster.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto dir = std::filesystem::temp_directory_path() / ("zarn-stl-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  zarn::SilentMode = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out("in.stl", std::ios::binary | std::ios::trunc);
    if (size > 0 && data[0] % 2 == 1) out << "solid fuzz\nfacet normal 0 0 1\n";
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  zarn::TBox3DRec box{};
  std::string status;
  zarn::ConvertStlFile("in.stl", "FACETS.TMP", box, 255, status);
  return 0;
}
