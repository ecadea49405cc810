// libFuzzer target of the two point-list readers (.DOC and .FIA).
#include <filesystem>

#include "exchange/ncimport/point_lists.h"
#include "nc_import_fuzz_common.h"

// Gives the same bytes to ReadDocPoints and then ReadFiaPoints with one spacing; out.TMP is
// removed once before the pair, so the second call follows on the first's output.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::fuzzing::EnterScratchFolder("zarn-points-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarn::fuzzing::WriteInput("in.txt", data, size);
  std::filesystem::remove("out.TMP");
  zarn::ReadDocPoints("in.txt", "out.TMP", zarn::kPointListSpacing);
  zarn::ReadFiaPoints("in.txt", "out.TMP", zarn::kPointListSpacing);
  return 0;
}
