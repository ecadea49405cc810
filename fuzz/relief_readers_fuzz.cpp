// libFuzzer target of the relief readers of outside files: the same bytes
// as a TIFF picture, a RAW answer, a LANG relief and a BFF depth grid. None
// may crash, hang or read out of bounds; their results are free.
// Built only on request (see ZARN_BUILD_FUZZ in CMakeLists.txt), with clang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/folders.h"
#include "foundation/texts.h"
#include "relief/model/files/grey_pictures.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_exchange.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("zarn-relief-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  zarn::ProgramFolder = zarn::WorkFolder = dir.string() + "/";
  zarn::SilentMode = 1;
  zarn::ReliefFileRoutines().ClearDrawingArea = [] {};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out("IN.BIN", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  int16_t status = 0;
  zarn::ReadTiffRelief("IN.BIN", "TIFF.TMR", "in", status);
  zarn::RawToRelief("IN.BIN", "RAW.TMR", "in", true);
  zarn::ReadRlfFile("IN.BIN", "RLF.TMR");
  zarn::ReadBffFile("IN.BIN", "in");
  return 0;
}
