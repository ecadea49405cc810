// libFuzzer target of the APT reader.
#include <filesystem>

#include "exchange/ncimport/apt_import.h"
#include "nc_import_fuzz_common.h"

// Passes each input to AptImport through a file in a per-process scratch folder, deleting the
// previous output first so that runs stay independent.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::fuzzing::EnterScratchFolder("zarn-apt-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarn::fuzzing::WriteInput("in.apt", data, size);
  std::filesystem::remove("out.TMP");
  zarn::AptImport("in.apt", "out.TMP");
  return 0;
}
