// libFuzzer target of the VN3 vector file reader.
#include <filesystem>
#include <string>

#include "exchange/machines/baublys_formats.h"
#include "nc_import_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::fuzzing::EnterScratchFolder("zarn-vn3-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarn::fuzzing::WriteInput("in.vn3", data, size);
  // The result of the previous input is deleted first, so that the import starts without an output
  // file left over from an earlier run.
  std::filesystem::remove("out.TMP");
  zarn::ImportVn3("in.vn3", "out.TMP");
  return 0;
}
