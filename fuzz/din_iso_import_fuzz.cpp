// libFuzzer target of the DIN/ISO reader: the first byte chooses the
// options, the rest is the program. The reader must neither crash, hang nor
// read out of bounds, and every record it builds holds finite numbers.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "exchange/ncimport/din_iso_import.h"
#include "nc_import_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::fuzzing::EnterScratchFolder("zarn-din-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  zarn::fuzzing::WriteInput("in.nc", data + 1, size - 1);
  std::vector<zarn::TElementRec> records;
  zarn::ReadDinIsoProgram("in.nc", data[0], records);
  for (const zarn::TElementRec& r : records)
    if (!std::isfinite(r.X) || !std::isfinite(r.Y) || !std::isfinite(r.Z)) std::abort();
  zarn::TidyFlatMoves(records);
  return 0;
}
