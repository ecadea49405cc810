// libFuzzer target of the NCI reader, in 3D (tool blocks) and in 2D.
#include "exchange/ncimport/nci_exchange.h"
#include "nc_import_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::fuzzing::EnterScratchFolder("zarn-nci-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarn::fuzzing::WriteInput("in.nci", data, size);
  zarn::ReadNciProgram("in.nci", "out.TMP", zarn::kNci3D);
  zarn::ReadNciProgram("in.nci", "out.TMP", zarn::kNci2D);
  return 0;
}
