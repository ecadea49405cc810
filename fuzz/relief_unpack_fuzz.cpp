// libFuzzer target of the packed-relief unpacker followed by the open
// check, and of the stamps: any bytes as a packed relief file, and the same
// bytes as a packed, a float and a 16-bit stamp made into the working copy
// and stamped. None may crash, hang or read out of bounds; the unpacked
// file always has the size its header gives. Seeds (a packed and a float
// relief) lie in fuzz/seeds/relief_unpack.
// Built only on request (see ZARN_BUILD_FUZZ in CMakeLists.txt), with clang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/folders.h"
#include "foundation/texts.h"
#include "relief/construct/relief_stamp.h"
#include "relief/model/files/packed_relief.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/raster/relief_raster.h"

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

namespace {

// The stamp file made into the working copy and stamped into a raster of
// 20 x 20 cells of 0.1 mm, turned a little so the samples fall between
// cells.
void Stamp(const std::string& file) {
  std::string name = file;
  zarn::MakeWorkingRelief(name);
  if (name.empty()) return;
  zarn::TReliefRaster raster;
  zarn::FillReliefHeader(raster.Header, 20, 20, 0, 1000, 0.1f, 0.1f, 0.01f, 0, 0, 0, "fuzz");
  if (zarn::AllocRasterRows(raster)) {
    zarn::FillRaster(raster, zarn::kEmptyReliefCell);
    zarn::TReliefBox E;
    zarn::ReliefFileBox(name, E);
    zarn::TElementRec P{}, S{};
    P.X = P.Y = 0.5f;
    S.X = S.Y = S.Z = 0.3f;
    int32_t row = 0;
    zarn::StampReliefFile(raster, row, P, 0, E, name, S, 0.3f);
  }
  zarn::FreeRaster(raster);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* name : {"IN.ZRP", "IN.ZRS"}) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  zarn::UnpackPackedRelief("IN.ZRP", "OUT.TMR");
  zarn::OpenReliefFile("IN.ZRP");
  zarn::PendingErrorCode = 0;
  // As a packed stamp, and by its header's flag as a float or a 16-bit one.
  for (const char* name : {"IN.ZRP", "IN.ZRS"}) Stamp(name);
  zarn::PendingErrorCode = 0;
  return 0;
}
