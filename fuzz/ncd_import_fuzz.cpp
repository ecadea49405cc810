// libFuzzer target of both NC drill readers.
#include <filesystem>

#include "exchange/ncimport/ncd_import.h"
#include "foundation/element_file_utils.h"
#include "nc_import_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::fuzzing::EnterScratchFolder("zarn-ncd-fuzz");
  zarn::HighestLayer = 15;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarn::fuzzing::WriteInput("in.ncd", data, size);
  std::filesystem::remove("out.TMP");
  zarn::ReadNcdExcellon("in.ncd", "out.TMP");
  // The first reader appends to the layer files: they start empty each run.
  for (int n = 0; n <= 15; ++n) {
    std::string name;
    zarn::LayerFileName(int16_t(n), name);
    std::filesystem::remove(name);
  }
  zarn::ReadNcdGerber("in.ncd");
  return 0;
}
