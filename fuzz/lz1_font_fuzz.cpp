// libFuzzer target of the .LZ1 font reader: any bytes as an .LZ1 file, its
// directory read and every character 32 to 255 taken out. Nothing may
// crash, hang or read out of bounds; the results are free.
#include "fonts/lz1_font.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "nc_import_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::fuzzing::EnterScratchFolder("zarn-lz1-fuzz");
  zarn::ProgramFolder = zarn::WorkFolder = std::filesystem::current_path().string() + "/";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarn::fuzzing::WriteInput("IN.LZ1", data, size);
  zarn::TLz1Directory directory;
  if (!zarn::ReadLz1Directory("IN.LZ1", directory)) return 0;
  for (int32_t c = 32; c <= 255; ++c) zarn::ExtractLz1Character("VekAR3.TMP", c, directory);
  return 0;
}
