// libFuzzer target of the metafile reader.
#include <filesystem>

#include "exchange/vectors/wmf_import.h"
#include "nc_import_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::fuzzing::EnterScratchFolder("zarn-wmf-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarn::fuzzing::WriteInput("in.wmf", data, size);
  // A leftover out.TMP would let one input influence the next; remove just returns false when
  // there is no such file yet.
  std::filesystem::remove("out.TMP");
  zarn::ReadWmfFile("in.wmf", "out.TMP");
  return 0;
}
