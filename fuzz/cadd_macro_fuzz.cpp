// libFuzzer target of the macro file reader.
#include <filesystem>

#include "exchange/vectors/cadd_macro.h"
#include "nc_import_fuzz_common.h"

// Feeds each input to ReadMcrFile by way of in.mcr; the old out.TMP goes first, so every run
// starts without an output file.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::fuzzing::EnterScratchFolder("zarn-mcr-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarn::fuzzing::WriteInput("in.mcr", data, size);
  std::filesystem::remove("out.TMP");
  zarn::ReadMcrFile("in.mcr", "out.TMP");
  return 0;
}
