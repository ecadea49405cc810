// libFuzzer target of the rotary plot read-back: any bytes as a plot file,
// read into one target file (as the import does) and into two.
#include <filesystem>

#include "exchange/device/rotary_read_back.h"
#include "nc_import_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::fuzzing::EnterScratchFolder("zarn-rotary-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarn::fuzzing::WriteInput("in.plt", data, size);
  for (const char* name : {"zero.TMP", "half.TMP"}) std::filesystem::remove(name);
  zarn::ReadRotaryPlotFile("in.plt", "zero.TMP", "half.TMP");
  zarn::ReadRotaryPlotFile("in.plt", "zero.TMP", "zero.TMP");
  return 0;
}
