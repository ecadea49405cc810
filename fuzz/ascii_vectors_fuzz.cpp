// libFuzzer target of the ASCII vector reader.
#include <filesystem>

#include "exchange/vectors/ascii_vectors.h"
#include "nc_import_fuzz_common.h"

// Writes each input to in.txt and has ReadAsciiVectors convert it, with out.TMP removed beforehand
// so no earlier result is left over.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::fuzzing::EnterScratchFolder("zarn-ascii-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarn::fuzzing::WriteInput("in.txt", data, size);
  std::filesystem::remove("out.TMP");
  zarn::ReadAsciiVectors("in.txt", "out.TMP");
  return 0;
}
