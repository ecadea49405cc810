// libFuzzer target of the packed-relief unpacker followed by the open
// check: any bytes as a packed relief file. Neither may crash, hang or read
// out of bounds; the unpacked file always has the size its header gives.
// Built only on request (see ZARN_BUILD_FUZZ in CMakeLists.txt), with clang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/folders.h"
#include "foundation/texts.h"
#include "relief/model/files/packed_relief.h"
#include "relief/model/files/relief_commands.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("zarn-zrp-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  zarn::ProgramFolder = zarn::WorkFolder = dir.string() + "/";
  zarn::SilentMode = 1;
  auto& routines = zarn::ReliefFileRoutines();
  routines.SetViewAndRedraw = [](const std::string&, const zarn::TBoxRec&, uint8_t) {};
  routines.RedrawDrawing = [](const std::string&, uint8_t) {};
  routines.UpdateWindowTitle = [] {};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out("IN.ZRP", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  zarn::UnpackPackedRelief("IN.ZRP", "OUT.TMR");
  zarn::OpenReliefFile("IN.ZRP");
  return 0;
}
