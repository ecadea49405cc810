// libFuzzer target of the LOG engraving-machine file reader.
#include <filesystem>
#include <string>

#include "exchange/machines/log_format.h"
#include "nc_import_fuzz_common.h"

// Hands each input to ImportLog as the file in.log, in a folder named after the process id, and
// clears out.TMP before every import.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::fuzzing::EnterScratchFolder("zarn-log-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarn::fuzzing::WriteInput("in.log", data, size);
  std::filesystem::remove("out.TMP");
  zarn::ImportLog("in.log", "out.TMP");
  return 0;
}
