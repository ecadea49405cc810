// libFuzzer target of the Illustrator and EPS path reader, with curves
// flattened and kept.
#include <filesystem>

#include "exchange/vectors/ai_eps_import.h"
#include "nc_import_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::fuzzing::EnterScratchFolder("zarn-eps-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarn::fuzzing::WriteInput("in.ai", data, size);
  std::filesystem::remove("out.TMP");
  if (!zarn::CheckNotPdf("in.ai")) return 0;
  zarn::ReadAiPaths("in.ai", "out.TMP", size % 2 ? 8 : 0);
  return 0;
}
