// libFuzzer target of the engraving-machine font reader: any bytes as a
// .BIN file, every glyph 0 to 255 decoded and normalised. Nothing may crash,
// hang or read out of bounds; the results are free.
#include "fonts/bin_font.h"
#include "fonts/text_line_file.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "nc_import_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::fuzzing::EnterScratchFolder("zarn-bin-fuzz");
  zarn::ProgramFolder = zarn::WorkFolder = std::filesystem::current_path().string() + "/";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  for (int32_t code = 0; code <= 255; ++code) {
    zarn::ReadBinGlyph(file, "VekAR3.TMP", code);
    zarn::NormaliseBinGlyph("VekAR3.TMP");
  }
  return 0;
}
