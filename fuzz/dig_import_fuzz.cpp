// libFuzzer target of the DIG point file reader.
#include <filesystem>
#include <string>

#include "exchange/machines/baublys_formats.h"
#include "nc_import_fuzz_common.h"

// Stores each input as in.dig for ImportDig to read, after removing out.TMP so that a result from
// the run before cannot influence this one.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::fuzzing::EnterScratchFolder("zarn-dig-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarn::fuzzing::WriteInput("in.dig", data, size);
  std::filesystem::remove("out.TMP");
  zarn::ImportDig("in.dig", "out.TMP");
  return 0;
}
