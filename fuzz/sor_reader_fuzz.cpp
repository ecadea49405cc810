// libFuzzer target of the SOR contour-program reader, with its subprogram calls.
#include <filesystem>
#include <string>

#include "exchange/machines/sor_reader.h"
#include "nc_import_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::fuzzing::EnterScratchFolder("zarn-sor-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarn::fuzzing::WriteInput("in.sor", data, size);
  std::filesystem::remove("out.TMP");
  std::string unknown;
  int16_t code = 0;
  zarn::ReadSorProgram("in.sor", "out.TMP", unknown, code, 255);
  return 0;
}
